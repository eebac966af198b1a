// The switches of averaging, peak hold, autosave, Hilbert and smoothing: the status label's
// rule, the restart of an average and the smoothing widths; the per-sweep work itself is the
// sweep engine's and runs here through it.
#include "display/traces/AveragingControls.h"

#include "measure/DataSpaces.h"
#include "measure/SweepDone.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

TEST(AveragingControls, StatusLabelTakesTheFirstRuleThatHolds) {
    struct Case {
        bool smooth, hilbert, autoSave, averaging, peak;
        TAveragingStatus want;
    } cases[] = {
        {true, true, true, true, false, {true, true, "Sm", "Trace smoothing activated!"}},
        {false, true, true, true, false, {true, false, "Hi", "Hilbert transform activated!"}},
        {false, false, true, true, false, {true, false, "AS", "Averaging n = 3 , AutoSaving On"}},
        {false, false, true, false, false, {true, false, "AS", "AutoSaving On"}},
        {false, false, false, true, false, {true, false, "Av", "Averaging n = 3"}},
        {false, false, false, false, true, {true, false, "PH", "Peak Hold n = 3"}},
        {false, false, false, false, false, {false, false, "", ""}},
    };
    for (const Case& c : cases) {
        Traces.Reset();
        Sweep.DoSmooth = {};
        Sweep.DoSmooth[5] = c.smooth ? 40 : -40;  // a negative aperture is off
        Traces.Hilbert = c.hilbert;
        Traces.AutoSave[3] = c.autoSave;
        Traces.AveragingOn = c.averaging;
        Traces.PeakHoldOn = c.peak;
        Traces.AveragingCount = 3;
        const TAveragingStatus s = AveragingStatus();
        EXPECT_EQ(s.Visible, c.want.Visible) << c.want.Caption;
        EXPECT_EQ(s.Red, c.want.Red) << c.want.Caption;
        EXPECT_EQ(s.Caption, c.want.Caption);
        EXPECT_EQ(s.Hint, c.want.Hint);
    }
}

class Averaging : public ::testing::Test {
protected:
    void SetUp() override {
        App.ControlMode = 0;
        Sweep.NumPoints = 4;
        Sweep.FStart = 1e6;
        Sweep.FStop = 4e6;
        AllocatePointArrays();
    }
    static void Measure(double value) {
        for (int32_t i = 0; i < 4; ++i) DataSpaceBlock(0)[i] = {value, -value};
        UpdateAveraging();
    }
};

TEST_F(Averaging, ClearRestartsTheMeanAndSwitchingOffKeepsTheCount) {
    SetAveragingMode(1);
    Traces.AverageSource = 0;
    Traces.AverageTarget = 5;
    Measure(2);
    EXPECT_EQ(DataSpaceBlock(5)[1].Re, 2);  // the first sweep is the source itself
    Measure(4);
    EXPECT_EQ(DataSpaceBlock(5)[1].Re, 3);
    EXPECT_EQ(Traces.AveragingCount, 2);
    SetAveragingMode(0);
    SetAveragingMode(1);
    Measure(6);  // the sum and count go on
    EXPECT_EQ(DataSpaceBlock(5)[1].Re, 4);
    ClearAveraging();
    EXPECT_EQ(Traces.AveragingCount, 0);
    EXPECT_EQ(DataSpaceBlock(5)[0].Re, 0);
    EXPECT_EQ(DataSpaceBlock(AveragingAccumulator)[0].Re, 0);
    EXPECT_EQ(AveragingCountText(), "n = 0");
    Measure(10);
    EXPECT_EQ(DataSpaceBlock(5)[2].Re, 10);
    EXPECT_EQ(DataSpaceBlock(5)[2].Im, -10);
}

// A new point count makes the data spaces anew, the accumulator with them: the mean must start
// again from one sweep, not divide the first new sweep by the sweeps summed before.
TEST_F(Averaging, ANewPointCountRestartsTheCount) {
    SetAveragingMode(1);
    Traces.AverageTarget = 5;
    Measure(2);
    Measure(4);
    ASSERT_EQ(Traces.AveragingCount, 2);
    ASSERT_TRUE(SetNumberOfPoints(6));
    EXPECT_EQ(Traces.AveragingCount, 0);
    for (int32_t i = 0; i < 6; ++i) DataSpaceBlock(0)[i] = {8, 0};
    UpdateAveraging();
    EXPECT_EQ(Traces.AveragingCount, 1);
    EXPECT_EQ(DataSpaceBlock(5)[5].Re, 8);
    // The same count again keeps the arrays and the running mean.
    Traces.AveragingCount = 3;
    AllocatePointArrays();
    EXPECT_EQ(Traces.AveragingCount, 3);
}

TEST_F(Averaging, ClearLeavesATargetOutsideTheMemoriesAlone) {
    Traces.AverageTarget = 0;  // from a damaged settings file
    DataSpaceBlock(0)[0] = {7, 7};
    ClearAveraging();
    EXPECT_EQ(DataSpaceBlock(0)[0].Re, 7);
}

TEST_F(Averaging, PeakHoldKeepsTheLargerMagnitude) {
    SetAveragingMode(2);
    EXPECT_TRUE(Traces.PeakHoldOn);
    EXPECT_FALSE(Traces.AveragingOn);
    Traces.AverageTarget = 4;
    DataSpaceBlock(4)[0] = {0, 5};  // old data: magnitude 5
    DataSpaceBlock(4)[1] = {0, 1};
    for (int32_t i = 0; i < 4; ++i) DataSpaceBlock(0)[i] = {3, 4};  // new data: magnitude 5
    DataSpaceBlock(0)[0] = {0, 3};                                  // below the old peak here
    UpdateAveraging();
    EXPECT_DOUBLE_EQ(DataSpaceBlock(4)[0].Re, 5);
    EXPECT_DOUBLE_EQ(DataSpaceBlock(4)[1].Re, 5);
    EXPECT_EQ(DataSpaceBlock(4)[1].Im, 0);
}

TEST(AveragingControls, SmoothingRowsKeepTheirPositionWhenOff) {
    SetSmoothing(2, true, 30);
    EXPECT_EQ(Sweep.DoSmooth[2], 30);
    SetSmoothing(2, false, 30);
    EXPECT_EQ(Sweep.DoSmooth[2], -30);
    SetSmoothing(3, true, 0);
    EXPECT_EQ(Sweep.DoSmooth[3], 0);  // ticked at 0 counts as off
    EXPECT_FALSE(AveragingStatus().Visible);
    SetSmoothing(7, true, 50);  // no such row
    struct Case { int32_t aperture, points, width; } cases[] = {{30, 1000, 90}, {-30, 1000, 90}, {100, 201, 201}, {10, 101, 1}, {0, 1000, 0}};
    for (const Case& c : cases) {
        Sweep.DoSmooth[1] = c.aperture;
        EXPECT_EQ(SmoothingWidth(1, c.points), c.width) << c.aperture << " " << c.points;
    }
}

}  // namespace
