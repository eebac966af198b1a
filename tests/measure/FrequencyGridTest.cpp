#include "measure/FrequencyGrid.h"

#include "core/FrequencyPlan.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "instrument/USBSegments.h"
#include "instrument/USBSweepLoad.h"
#include "tests/instrument/USBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quib;

namespace {

void Grid(int32_t n, double start, double stop, int32_t type) {
    Sweep.NumPoints = n;
    Sweep.Frequencies.assign(static_cast<size_t>(n), -1);
    Sweep.FStart = start;
    Sweep.FStop = stop;
    Sweep.SweepType = type;
}

// The identity frequency plan: the RF frequency of a point is the point's frequency.
void PlainPlan() {
    ResetFrequencyPlan();
    App.IFFrequency = 0;
    App.IFOffset = 0;
    Core.DDS1Clock = 10e6;
}

constexpr int32_t Closing = std::numeric_limits<int32_t>::max();

}  // namespace

TEST(FillFrequencyGrid, LinearEndsAreExact) {
    for (int32_t n : {2, 3, 201, 1001, 9999}) {
        Grid(n, 1e6, 2e6, 1);
        FillFrequencyGrid();
        EXPECT_EQ(Sweep.Frequencies.front(), 1e6) << n;
        EXPECT_EQ(Sweep.Frequencies.back(), 2e6) << n;
        EXPECT_NEAR(Sweep.Frequencies[1] - Sweep.Frequencies[0], 1e6 / (n - 1), 1e-6) << n;
    }
}

TEST(FillFrequencyGrid, LogarithmicFromOneHertzUp) {
    Grid(4, 1e3, 1e6, 2);
    FillFrequencyGrid();
    EXPECT_NEAR(Sweep.Frequencies[1], 1e4, 1e-9);
    EXPECT_NEAR(Sweep.Frequencies[3], 1e6, 1e-6);
    Grid(3, 0, 100, 2);  // below 1 Hz counts as 1 Hz
    FillFrequencyGrid();
    EXPECT_EQ(Sweep.Frequencies[0], 1);
    EXPECT_NEAR(Sweep.Frequencies[1], 10, 1e-12);
}

TEST(FillFrequencyGrid, ListedAndUnknownTypes) {
    Grid(3, 1e6, 2e6, 3);
    Sweep.ListFreqs = {5e6, 7e6, 11e6};
    FillFrequencyGrid();
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{5e6, 7e6, 11e6}));
    Sweep.ListFreqs = {1, 2};  // shorter than the grid: the grid stays
    FillFrequencyGrid();
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{5e6, 7e6, 11e6}));
    Sweep.SweepType = 7;
    FillFrequencyGrid();
    EXPECT_EQ(Sweep.Frequencies[0], 5e6);
}

TEST(FillFrequencyGrid, ScaledForTheQF6TFamilyExceptASinglePoint) {
    App.InstrumentType = -1;
    Sweep.fScale = 2;
    Sweep.fOffset = 1000;
    Grid(3, 1e6, 2e6, 1);
    FillFrequencyGrid();
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{2.001e6, 3.001e6, 4.001e6}));
    Sweep.USBReloadNeeded = false;
    Grid(1, 1e6, 2e6, 1);
    FillFrequencyGrid();
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{1e6}));
    EXPECT_FALSE(Sweep.USBReloadNeeded);  // no USB follow-up for the second family
}

TEST(FillFrequencyGrid, USBFollowUp) {
    // control mode, points, starting up -> segment table rebuilt, reload flag
    struct Case { int32_t control, n; bool starting, rebuilt, reload; } cases[] = {
        {2, 5, false, true, true},
        {2, 5, true, false, true},   // while starting only the flag
        {0, 5, false, false, false}, // parallel port: nothing
        {0, 1, false, true, true},   // one point: whatever the control mode
    };
    for (const auto& c : cases) {
        App.ControlMode = c.control;
        App.StartingUp = c.starting;
        Sweep.DDSAutoMult = false;
        Sweep.USBReloadNeeded = false;
        Instrument.USBSegments.clear();
        Grid(c.n, 1e6, 2e6, 1);
        FillFrequencyGrid();
        EXPECT_EQ(!Instrument.USBSegments.empty(), c.rebuilt) << c.control << "/" << c.n;
        EXPECT_EQ(Sweep.USBReloadNeeded, c.reload) << c.control << "/" << c.n;
    }
}

TEST(SelectSweepClockSegment, OneSegmentPerTableRowTheGridReaches) {
    PlainPlan();
    // Rows from 0, 2 and 3 times the 10 MHz base clock, closed by the 1e99 row.
    Core.ActiveMultipliers = {{0, 4, 5, 2, 0}, {2, 6, 7, 3, 1}, {3, 8, 9, 4, 3}, {1e99, 8, 9, 4, 3}};
    Sweep.NumPoints = 6;
    Sweep.Frequencies = {10e6, 15e6, 20e6, 25e6, 35e6, 36e6};
    SelectSweepClockSegment();
    const auto& s = Sweep.SweepClockSegments;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].StartPoint, 0);
    EXPECT_EQ(s[0].LOMult, 4);
    EXPECT_EQ(s[1].StartPoint, 2);  // a ratio equal to a row's edge belongs to that row
    EXPECT_EQ(s[1].RFMult, 7);
    EXPECT_EQ(s[2].StartPoint, 4);
    EXPECT_EQ(s[2].Premult, 4);
    EXPECT_EQ(s[2].PremultIndex, 3);
    EXPECT_EQ(s[3].StartPoint, Closing);
    EXPECT_EQ(s[3].LOMult, 0);
}

TEST(SelectSweepClockSegment, AtMostOneRowFurtherPerPoint) {
    PlainPlan();
    Core.ActiveMultipliers = {{0, 4, 5, 2, 0}, {2, 6, 7, 3, 1}, {3, 8, 9, 4, 3}, {1e99, 8, 9, 4, 3}};
    Sweep.NumPoints = 3;
    Sweep.Frequencies = {10e6, 40e6, 41e6};  // crosses two edges between points 0 and 1
    SelectSweepClockSegment();
    const auto& s = Sweep.SweepClockSegments;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1].StartPoint, 1);
    EXPECT_EQ(s[1].LOMult, 6);
    EXPECT_EQ(s[2].StartPoint, 2);
    EXPECT_EQ(s[2].LOMult, 8);

    Sweep.Frequencies = {40e6, 10e6, 5e6};  // descending: the first point's row throughout
    SelectSweepClockSegment();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].LOMult, 8);
    EXPECT_EQ(s[1].StartPoint, Closing);
}

TEST(SelectSweepClockSegment, OnePointAndEmptyTable) {
    PlainPlan();
    Core.ActiveMultipliers = {{0, 4, 5, 2, 0}, {1e99, 4, 5, 2, 0}};
    Sweep.NumPoints = 1;
    Sweep.Frequencies = {1e6};
    SelectSweepClockSegment();
    ASSERT_EQ(Sweep.SweepClockSegments.size(), 1u);  // no closing entry
    Core.ActiveMultipliers.clear();
    Sweep.SweepClockSegments.push_back({});
    SelectSweepClockSegment();
    EXPECT_EQ(Sweep.SweepClockSegments.size(), 2u);  // unchanged
}

TEST(SelectClockMultipliers, TableRowForOneFrequency) {
    PlainPlan();
    Core.ActiveMultipliers = {{0, 4, 5, 2, 0}, {2, 6, 7, 3, 1}, {1e99, 6, 7, 3, 1}};
    Core.DDS1Mult = Core.DDS2Mult = 1;
    Sweep.DDSAutoMult = false;
    SelectClockMultipliers(25e6);
    EXPECT_EQ(Core.DDS1Mult, 1);  // off: nothing changes

    Sweep.DDSAutoMult = true;
    App.InstrumentType = 1;
    SelectClockMultipliers(25e6);
    EXPECT_EQ(Core.DDS1Mult, 6);
    EXPECT_EQ(Core.DDS2Mult, 7);
    EXPECT_EQ(Core.Premultiplier, 3);
    EXPECT_EQ(Core.PremultiplierIndex, 1);

    // Model 3 with a fixed premultiplier of 3 divides by 30 MHz: 25 MHz lies in row 0.
    App.InstrumentType = 3;
    Core.AutoPremultiplier = false;
    Core.Premultiplier = 3;
    SelectClockMultipliers(25e6);
    EXPECT_EQ(Core.DDS1Mult, 4);
    EXPECT_EQ(Core.Premultiplier, 2);  // taken from the table all the same
    // Not positive counts as 1 Hz: row 0.
    SelectClockMultipliers(-5);
    EXPECT_EQ(Core.DDS2Mult, 5);
}

TEST(ResampleSParameters, StretchesTheZoomedPointsOverTheGrid) {
    Sweep.NumPoints = 201;
    Sweep.DataSpaces.assign(99 * 201, TComplex{});
    for (int32_t b = 0; b < 5; ++b)
        for (int32_t i = 0; i < 201; ++i) Sweep.DataSpaces[b * 201 + i] = {double(i), double(b)};
    ResampleSParameters(10, 51);
    for (int32_t b = 0; b < 4; ++b) {
        EXPECT_EQ(Sweep.DataSpaces[b * 201 + 0].Re, 10);
        EXPECT_DOUBLE_EQ(Sweep.DataSpaces[b * 201 + 100].Re, 35);   // halfway: value 35
        EXPECT_DOUBLE_EQ(Sweep.DataSpaces[b * 201 + 1].Re, 10.25);  // a quarter point further
        EXPECT_EQ(Sweep.DataSpaces[b * 201 + 200].Re, 60);           // exactly the last value
        EXPECT_EQ(Sweep.DataSpaces[b * 201 + 7].Im, b);
    }
    EXPECT_EQ(Sweep.DataSpaces[4 * 201 + 0].Re, 0);  // block 4 is no S-parameter
    ResampleSParameters(190, 20);                      // beyond the grid: nothing
    EXPECT_EQ(Sweep.DataSpaces[0].Re, 10);
}

TEST(StoreTraceScale, UnderTheTracesCurrentFormat) {
    Traces.DisplayType[4] = 9;
    Traces.YPerDiv[4] = 2.5;
    Traces.YMult[4] = -3;
    Traces.YRefLevel[4] = 1e-9;
    Traces.YRefPos[4] = 4;
    StoreTraceScale(4);
    const TScaleMemoryEntry& e = Traces.ScaleMemory[4][9];
    EXPECT_TRUE(e.valid);
    EXPECT_EQ(e.YpDiv, 2.5);
    EXPECT_EQ(e.Ymult, -3);
    EXPECT_EQ(e.YrefLevel, 1e-9);
    EXPECT_EQ(e.YRefPos, 4);
    EXPECT_FALSE(Traces.ScaleMemory[4][0].valid);
    Traces.DisplayType[1] = 36;  // no such format: nothing stored
    StoreTraceScale(1);
    StoreTraceScale(7);
}

TEST(SelectSweepClockSegment, RunsWhenTheUSBAnalyzerIsLoaded) {
    // The engine installs its choice of clock segments in the USB loading: loading a sweep
    // into the (stand-in) analyzer cuts the grid into the table's segments.
    test::TFakeUSBDevice device;
    device.Open();
    ASSERT_TRUE(Instrument.USBDeviceOpen);
    PlainPlan();
    App.StartingUp = true;
    Core.ActiveMultipliers = {{0, 4, 5, 2, 0}, {2, 6, 7, 3, 1}, {1e99, 6, 7, 3, 1}};
    Grid(3, 10e6, 30e6, 1);
    FillFrequencyGrid();
    Sweep.SweepClockSegments.clear();
    ASSERT_TRUE(BuildUSBSegmentTable());
    LoadUSBDevice();
    ASSERT_EQ(Sweep.SweepClockSegments.size(), 3u);
    EXPECT_EQ(Sweep.SweepClockSegments[1].StartPoint, 1);
}
