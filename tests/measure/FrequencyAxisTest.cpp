#include "measure/FrequencyAxis.h"

#include "core/MultiplierFiles.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

void Units(int32_t f, int32_t c, int32_t s) {
    Core.fUnit = f;
    Core.cUnit = c;
    Core.sUnit = s;
}

void Range(int32_t points, double start, double stop) {
    Sweep.NumPoints = points;
    Sweep.FStart = start;
    Sweep.FStop = stop;
    AllocatePointArrays();
}

}  // namespace

TEST(FrequencyAxis, EditsOfARange) {
    Units(2, 2, 2);
    TAxisTexts t = AxisTextsForRange(1e6, 2e6);
    EXPECT_EQ(t.Start, "1");
    EXPECT_EQ(t.Stop, "2");
    EXPECT_EQ(t.Center, "1.5");
    EXPECT_EQ(t.Span, "1");
    Units(1, 0, 3);
    t = AxisTextsForRange(1e6, 2e6);
    EXPECT_EQ(t.Start, "1000");
    EXPECT_EQ(t.Center, "1500000");
    EXPECT_EQ(t.Span, "0.001");
    // 13 significant digits: the binary residue of the sum does not show.
    Units(2, 2, 2);
    EXPECT_EQ(AxisTextsForRange(0.1e6, 0.2e6).Center, "0.15");
}

TEST(FrequencyAxis, RefusedFieldValues) {
    struct Case {
        const char* text;
        int32_t unit;
        bool isStop;
        bool accepted;
    } cases[] = {
        {"", 2, false, false},     {"abc", 2, false, false}, {"0", 2, true, false},   {"0", 2, false, true},
        {"1e13", 0, false, false}, {"1e12", 0, true, true},  {"1001", 3, false, false}, {"-1000", 3, false, true},
    };
    for (const Case& c : cases) {
        double hz = -1;
        EXPECT_EQ(ReadAxisField(c.text, c.unit, c.isStop, hz), c.accepted) << c.text << " unit " << c.unit;
    }
}

TEST(FrequencyAxis, DependentEditsFollowTheEditedOne) {
    Units(2, 2, 2);
    TAxisTexts t{"1", "2", "", ""};
    ASSERT_TRUE(UpdateDependentAxisTexts(t, TAxisField::Stop));
    EXPECT_EQ(t.Center, "1.5");
    EXPECT_EQ(t.Span, "1");

    t = {"", "", "10", "4"};
    ASSERT_TRUE(UpdateDependentAxisTexts(t, TAxisField::Center));
    EXPECT_EQ(t.Start, "8");
    EXPECT_EQ(t.Stop, "12");

    // The span edit gives whole hertz.
    t = {"", "", "10.0000001", "1"};
    ASSERT_TRUE(UpdateDependentAxisTexts(t, TAxisField::Span));
    EXPECT_EQ(t.Start, "9.5");
    EXPECT_EQ(t.Stop, "10.5");

    // Centre in kHz, span in Hz, start and stop in MHz.
    Units(2, 1, 0);
    t = {"", "", "1500", "1000000"};
    ASSERT_TRUE(UpdateDependentAxisTexts(t, TAxisField::Span));
    EXPECT_EQ(t.Start, "1");
    EXPECT_EQ(t.Stop, "2");

    // A refused or unreadable field changes nothing.
    Units(2, 2, 2);
    t = {"1", "0", "x", "y"};
    EXPECT_FALSE(UpdateDependentAxisTexts(t, TAxisField::Stop));
    EXPECT_EQ(t.Center, "x");
    t = {"1", "oops", "x", "y"};
    EXPECT_FALSE(UpdateDependentAxisTexts(t, TAxisField::Start));
    EXPECT_EQ(t.Span, "y");
}

TEST(FrequencyAxis, UnitChangeKeepsTheFrequency) {
    EXPECT_EQ(RescaleUnitText("1.5", 2, 1), "1500");
    EXPECT_EQ(RescaleUnitText("1500", 1, 3), "0.0015");
    EXPECT_EQ(RescaleUnitText("abc", 1, 3), "abc");
}

TEST(FrequencyAxis, AppliedRangeInvalidatesOnlyARealChange) {
    Units(2, 2, 2);
    Range(11, 1e6, 2e6);
    Calibration.CalStatus[0] = 7;
    // The start edit that leaves the start as it was keeps the calibration, even when the stop
    // edit's text differs (that edit has not been applied yet).
    ASSERT_TRUE(ApplyAxisTexts({"1", "2", "", ""}, TAxisField::Start));
    EXPECT_EQ(Calibration.CalStatus[0], 7u);
    ASSERT_TRUE(ApplyAxisTexts({"1", "3", "", ""}, TAxisField::Start));
    EXPECT_EQ(Calibration.CalStatus[0], 7u) << "only the start counts for the start edit";
    EXPECT_EQ(Sweep.FStop, 3e6);
    EXPECT_EQ(Display.DispFStop, 3e6);
    EXPECT_EQ(Sweep.Frequencies.back(), 3e6);
    ASSERT_TRUE(ApplyAxisTexts({"1.5", "3", "", ""}, TAxisField::Span));
    EXPECT_EQ(Calibration.CalStatus[0], 0u);
    EXPECT_EQ(Sweep.Frequencies.front(), 1.5e6);
    EXPECT_FALSE(ApplyAxisTexts({"", "3", "", ""}, TAxisField::Start));
}

TEST(FrequencyAxis, TicksOfTheLogarithmicAxis) {
    for (auto [logXDivs, index] : {std::pair{1, 0}, {2, 1}, {5, 1}, {10, 2}, {20, 2}})
        EXPECT_EQ(TicksIndexOfLOGxDivs(logXDivs), index) << logXDivs;
    EXPECT_EQ(LOGxDivsOfTicksIndex(0), 1);
    EXPECT_EQ(LOGxDivsOfTicksIndex(1), 2);
    EXPECT_EQ(LOGxDivsOfTicksIndex(2), 10);
}

TEST(FrequencyAxis, SweepTypeItemsOfTheMainWindow) {
    struct Case {
        int32_t type;
        TSweepTypeMenus m;
    } cases[] = {
        {1, {false, true, true, false, true, false, false}},
        {2, {true, false, true, false, false, true, false}},
        {3, {true, true, false, true, false, false, true}},
    };
    for (const Case& c : cases) {
        const TSweepTypeMenus m = SweepTypeMenus(c.type);
        EXPECT_EQ(m.LinearVisible, c.m.LinearVisible) << c.type;
        EXPECT_EQ(m.LogarithmicVisible, c.m.LogarithmicVisible) << c.type;
        EXPECT_EQ(m.ListedVisible, c.m.ListedVisible) << c.type;
        EXPECT_EQ(m.ListEditorVisible, c.m.ListEditorVisible) << c.type;
        EXPECT_EQ(m.LinearChecked, c.m.LinearChecked) << c.type;
        EXPECT_EQ(m.LogarithmicChecked, c.m.LogarithmicChecked) << c.type;
        EXPECT_EQ(m.ListedChecked, c.m.ListedChecked) << c.type;
    }
}

TEST(FrequencyAxis, SweepTypeChange) {
    Range(5, 1e6, 2e6);
    Sweep.SweepType = 1;
    Calibration.CalStatus[0] = 7;
    EXPECT_FALSE(ChangeSweepType(1));
    EXPECT_EQ(Calibration.CalStatus[0], 7u);

    // Under remote control the calibration stays.
    Scripting.RemoteMode = true;
    EXPECT_TRUE(ChangeSweepType(2));
    EXPECT_EQ(Sweep.SweepType, 2);
    EXPECT_EQ(Calibration.CalStatus[0], 7u);
    Scripting.RemoteMode = false;

    // The data of the old grid goes, the plot data spaces stay; not while a data file's reader
    // adopts the grid of its data.
    TComplex* memory = DataSpaceBlock(4);
    TComplex* plot = DataSpaceBlock(23);
    memory[1] = plot[1] = {1, 2};
    Sweep.ClearDataOnSweepTypeChange = false;
    EXPECT_TRUE(ChangeSweepType(1));
    EXPECT_EQ(memory[1].Re, 1);
    Sweep.ClearDataOnSweepTypeChange = true;
    EXPECT_TRUE(ChangeSweepType(2));
    EXPECT_EQ(memory[1].Re, 0);
    EXPECT_EQ(plot[1].Im, 2);
    EXPECT_EQ(Calibration.CalStatus[0], 0u);
}

TEST(FrequencyAxis, SpikeFreeGridOnMultiplesOfTheClockStep) {
    Core.DDS2Clock = 36e6;  // q = 3 MHz
    Range(101, 1e6, 301e6);
    TSpikeFreeGrid g = SpikeFreeGrid();
    ASSERT_TRUE(g.Possible);
    EXPECT_EQ(g.Refusal, "");
    EXPECT_DOUBLE_EQ(g.Step, 3e6);
    EXPECT_EQ(g.Points, 101);
    EXPECT_DOUBLE_EQ(g.Start, 1.7e6);
    EXPECT_DOUBLE_EQ(g.Stop, 301.7e6);
    EXPECT_EQ(g.Notice,
              "Grid spacing will be changed from 3MHz to 3MHz\r\n"
              "Number of points will be changed from 101 to 101\r\n"
              "Start will be changed from 1MHz to 1.7MHz\r\n"
              "Stop will be changed from 301MHz to 301.7MHz\r\n");

    // A spacing below half the clock step: a decade fraction of it, 1, 2 or 5 times.
    Range(101, 1e6, 21e6);  // 200 kHz: 1 x 300 kHz
    g = SpikeFreeGrid();
    EXPECT_DOUBLE_EQ(g.Step, 300e3);
    EXPECT_DOUBLE_EQ(g.Start, 950e3);  // 750 kHz moved up by 200 kHz
    EXPECT_EQ(g.Points, 69);           // 67.5 rounds to 68 intervals
    EXPECT_DOUBLE_EQ(g.Stop, 21.35e6);

    Range(101, 1e6, 2e6);  // 10 kHz: 5 x 3 kHz, too fine
    g = SpikeFreeGrid();
    EXPECT_EQ(g.Refusal, "Grid spacing 10kHz too small for avoiding spikes!\rMust be >= 50kHz!");

    Range(1, 1e6, 2e6);
    EXPECT_FALSE(SpikeFreeGrid().Possible);
    Range(11, 1e6, 1e6);
    EXPECT_FALSE(SpikeFreeGrid().Possible);
}

TEST(FrequencyAxis, MasterCalibrationGridSplitsAtTheTableEdges) {
    Core.DDS1Clock = 35.9e6;  // the first edges of the table at 359 kHz and 107.7 MHz
    Core.ActiveMultipliers = BuiltInMultipliers(0);
    Range(100, 10e3, 1e6);
    TMasterCalGrid g = MasterCalGrid();
    ASSERT_EQ(g.Segments.size(), 3u);
    struct Expected {
        double start, stop;
        int32_t points;
    } expected[] = {{30e3, 196e3, 41}, {200e3, 358999, 16}, {359e3, 1e6, 64}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(g.Segments[k].Start, expected[k].start) << k;
        EXPECT_DOUBLE_EQ(g.Segments[k].Stop, expected[k].stop) << k;
        EXPECT_EQ(g.Segments[k].Points, expected[k].points) << k;
        EXPECT_EQ(g.Segments[k].UnitFactor, 1e6) << k;
    }
    EXPECT_EQ(g.TotalPoints, 121);
    EXPECT_EQ(g.Notice,
              "A master cal frequency grid will be proposed with the following settings:\r"
              "Your selected start frequency:     10kHz\r"
              "Your selected stop frequency:      1MHz\r"
              "Approximate number of grid points: 100\r"
              "=> approximate grid spacing:       9.9kHz");

    // Within one row of the table there is nothing to split.
    Range(100, 400e3, 1e6);
    EXPECT_TRUE(MasterCalGrid().Segments.empty());
    Range(100, 10e3, 150e3);
    EXPECT_TRUE(MasterCalGrid().Segments.empty());
}
