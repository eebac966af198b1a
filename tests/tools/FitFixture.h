// tests/tools/FitFixture.h
#pragma once
#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/ModelFit.h"
#include "tools/SplineModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quib::test {

// The model-fitting engine from nothing (its evaluators and run state live beside the program
// state the test main resets) over a linear sweep of the tests' choosing.
class TFitEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFitEngine(); }
    void TearDown() override { ResetFitEngine(); }

    static void ResetFitEngine() {
        FreeFitParsers();
        FitRun = {};
        FitHooks = {};
        SplineMerits = {};
        SplineFitDone = false;
        FitSplines = {};
    }
    // A linear sweep of Points from F1 to F2 (Hz) with every data space zero.
    static void LinearSweep(int32_t points, double f1, double f2) {
        Sweep.SweepType = 1;
        Sweep.FStart = f1;
        Sweep.FStop = f2;
        Sweep.NumPoints = points;
        AllocatePointArrays();
        std::fill(Sweep.DataSpaces.begin(), Sweep.DataSpaces.end(), TComplex{});
    }
    static TComplex* Block(int32_t b) { return DataSpaceBlock(b); }
    // The reflection of a series R, L, C to ground at F, in a 50 ohm system.
    static TComplex SeriesRLC(double f, double r, double l, double c) {
        const double w = 2 * std::numbers::pi * f;
        const double x = w * l - 1 / (w * c);
        // (z - 50) / (z + 50) with z = r + jx
        const double nr = r - 50, dr = r + 50;
        const double d = dr * dr + x * x;
        return {(nr * dr + x * x) / d, (x * dr - nr * x) / d};
    }
};

}  // namespace quib::test
