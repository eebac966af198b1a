// tests/files/DataFileTestSupport.h
#pragma once
#include "files/DataFileView.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"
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

// Records what the readers show and hands the sweep changes to the readers' own headless
// handling, as a window would apply them.
class TRecordingDataFileView : public TDataFileView {
public:
    TRecordingDataFileView() { SetDataFileView(this); }
    ~TRecordingDataFileView() override { SetDataFileView(nullptr); }

    void ShowStatus(const std::string& text) override { Status = text; }
    void AppendStatus(const std::string& text) override { Status += text; }
    void SwitchPortExtensionsOff() override { ++PortExtOffCount; }
    void LeaveZoom() override { ++LeaveZoomCount; }
    void SelectSweepType(int32_t sweepType) override {
        SweepTypeCalls.push_back(sweepType);
        Headless([&] { quib::SelectSweepType(sweepType); });
    }
    void SetNumPoints(int32_t n) override {
        Headless([&] { quib::SetNumPoints(n); });
    }
    void SetSweepSettingsPoints(int32_t n) override {
        Headless([&] { quib::SetSweepSettingsPoints(n); });
    }
    void SetStartStop(int32_t unitIndex, bool keepUnit, double start, double stop) override {
        StartStopUnit = unitIndex;
        Headless([&] { quib::SetStartStop(unitIndex, keepUnit, start, stop); });
    }
    void SetStartStopHz(double startHz, double stopHz) override {
        Headless([&] { quib::SetStartStopHz(startHz, stopHz); });
    }
    void ShowTouchstoneComments() override { ++CommentWindowShown; }
    // The writers' part of the view: not asked of the readers.
    bool SingleSweepRunning() override { return false; }
    bool ResetThreePortTo50Ohm() override { return false; }
    std::string TraceSourceCaption(int32_t) override { return {}; }
    std::string TraceFormatCaption(int32_t) override { return {}; }
    int EditComment() override { return 1; }

    std::string Status;
    int PortExtOffCount = 0;
    int LeaveZoomCount = 0;
    int CommentWindowShown = 0;
    int32_t StartStopUnit = -1;
    std::vector<int32_t> SweepTypeCalls;

private:
    template <class F>
    void Headless(F f) {
        SetDataFileView(nullptr);
        f();
        SetDataFileView(this);
    }
};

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
        return {Sweep.NumPoints,  Sweep.SweepType,  Sweep.FStart,   Sweep.FStop,          Sweep.DataSpaces,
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
