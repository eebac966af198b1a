// tests/files/DataFileTestSupport.h
#pragma once
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/FileViews.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quib {
// Exact comparisons, for values that must pass through a reader unchanged.
inline bool operator==(const TComplex& a, const TComplex& b) { return a.Re == b.Re && a.Im == b.Im; }
inline bool operator==(const TMemPoint& a, const TMemPoint& b) { return a.Freq == b.Freq && a.Value == b.Value; }
}  // namespace quib

namespace quib::test {

// A program with allocated point arrays and a folder for fixture files.
class TDataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        App.StartingUp = true;  // no USB segments are built for the grids of these tests
        Sweep.NumPoints = 11;
        AllocatePointArrays();
    }

    std::string Path(const std::string& name) const { return Dir.path().toStdString() + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const {
        WriteFileBytes(Path(name), bytes);
        return Path(name);
    }

    // Everything a failed load must leave as it was.
    struct TSnapshot {
        int32_t NumPoints, SweepType;
        double FStart, FStop;
        TComplexArray DataSpaces, S2PForward, S2PReverse;
        std::array<TComplexArray, 4> UndeembeddedS;
        std::array<TMemArray, 11> PlotSpaces;
        bool S2PValid, S3PValid;
        bool operator==(const TSnapshot&) const = default;
    };
    static TSnapshot Snapshot() {
        return {Sweep.NumPoints,  Sweep.SweepType,  Sweep.FStart,   Sweep.FStop,          Sweep.DataSpaces.Copy(),
                Sweep.S2PForward, Sweep.S2PReverse, Calibration.UndeembeddedS, Sweep.PlotSpaces, Sweep.S2PBufferValid,
                Sweep.S3PBufferValid};
    }
    // Marks every data space, so that clearing or overwriting shows.
    static void FillDataSpaces(double value) {
        for (size_t k = 0; k < Sweep.DataSpaces.size(); ++k) Sweep.DataSpaces[k] = {value, double(k)};
        for (auto& slot : Calibration.UndeembeddedS)
            for (auto& v : slot) v = {value, -value};
    }

    QTemporaryDir Dir;
};

}  // namespace quib::test
