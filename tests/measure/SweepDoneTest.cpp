#include "measure/SweepDone.h"

#include "core/Rounding.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/StandInMainWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

constexpr int32_t Points = 4;

// The pointer leads into the shared data space, so writes through it change what UpdateAveraging
// reads. The blocks must have been allocated first, which the fixtures do in SetUp.
TComplex* Block(int32_t block) { return DataSpaceBlock(block); }

// Nothing checks the length here: a list longer than Points would write past the points allocated
// for the block.
void Fill(int32_t block, const std::vector<TComplex>& values) {
    for (size_t i = 0; i < values.size(); ++i) Block(block)[i] = values[i];
}

// Returns a copy, so a result taken before an update stays a valid reference after the block has
// been overwritten.
std::vector<TComplex> Values(int32_t block) { return {Block(block), Block(block) + Points}; }

// Compares only as many points as expected holds. An empty list would therefore pass without
// checking anything, and a list longer than Points would read beyond the copy.
void ExpectValues(int32_t block, const std::vector<TComplex>& expected) {
    const std::vector<TComplex> got = Values(block);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].Re, expected[i].Re) << "block " << block << " point " << i;
        EXPECT_DOUBLE_EQ(got[i].Im, expected[i].Im) << "block " << block << " point " << i;
    }
}

class AutoSaveAveraging : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = Points;
        // Allocation uses the point count, so NumPoints has to be set first.
        AllocatePointArrays();
    }
    // As a member it exists before SetUp runs, so it also records the count restart caused by the
    // allocation there.
    TStandInMainWindow Window;
};

TEST_F(AutoSaveAveraging, AveragingDividesTheSumByTheRunningCount) {
    Traces.AveragingOn = true;
    Traces.AverageSource = 1;
    Traces.AverageTarget = 5;
    Fill(1, {{1, 2}, {-4, 0}, {0, 0}, {3, -3}});
    UpdateAveraging();
    ExpectValues(5, Values(1));  // the first averaged sweep is the sweep itself
    Fill(1, {{3, 0}, {0, 4}, {2, 2}, {3, 3}});
    UpdateAveraging();
    // Mean of two sweeps: point 0 is (1+3)/2 = 2 and (2+0)/2 = 1, point 1 is (-4+0)/2 = -2 and
    // (0+4)/2 = 2.
    ExpectValues(5, {{2, 1}, {-2, 2}, {1, 1}, {3, 0}});
    // The third sweep equals the mean so far, so the result must not move: point 0 stays at
    // (1+3+2)/3 = 2. Weighting the old mean or the new sweep wrongly in the sum would shift it.
    Fill(1, {{2, 1}, {-2, 2}, {1, 1}, {3, 0}});
    UpdateAveraging();
    ExpectValues(5, {{2, 1}, {-2, 2}, {1, 1}, {3, 0}});
    EXPECT_EQ(Traces.AveragingCount, 3);
    // The 0 first: the data spaces made at set-up restart the count.
    EXPECT_EQ(Window.AveragingCounts, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(AutoSaveAveraging, PeakHoldKeepsTheLargestMagnitudeAsARealNumber) {
    Traces.PeakHoldOn = true;
    Traces.AverageSource = 0;
    Traces.AverageTarget = 4;
    // The target's earlier contents compete from the first update on, although the count is still
    // 0: at point 1 the held -5 has magnitude 5 and beats the new 1. At point 0 the new 3+4i,
    // magnitude 5, beats the held 2.
    Fill(4, {{0, 2}, {-5, 0}, {0, 0}, {1, 1}});
    Fill(0, {{3, 4}, {1, 0}, {0, -0.5}, {-1, 1}});
    UpdateAveraging();
    ExpectValues(4, {{5, 0}, {5, 0}, {0.5, 0}, {std::sqrt(2.0), 0}});
    EXPECT_EQ(Traces.AveragingCount, 1);
}

TEST_F(AutoSaveAveraging, AutoSaveSlotsRunInOrderBeforeTheAverage) {
    Fill(0, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    // Slot 1 copies S21 into Mem4, slot 3 Mem4 on into Mem2; slot 2 is off.
    Traces.AutoSave = {false, true, false, true, false};
    // Slot 3 reads block 7, which slot 1 has just filled, so running the slots in another order
    // would leave block 5 without the sweep. Slot 2 is off, but its source and target are valid,
    // so ignoring the switch would copy block 1 into block 6.
    Traces.AutoSaveSource = {0, 0, 1, 7, 3};
    Traces.AutoSaveTarget = {0, 7, 6, 5, 4};
    Traces.AveragingOn = true;
    Traces.AverageSource = 5;
    Traces.AverageTarget = 6;
    UpdateAveraging();
    ExpectValues(7, Values(0));
    ExpectValues(5, Values(0));
    ExpectValues(6, Values(0));  // the average reads what the copies wrote
}

TEST_F(AutoSaveAveraging, BlocksOutsideTheirRangesAreLeftAlone) {
    Fill(0, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    Fill(1, {{9, 9}, {9, 9}, {9, 9}, {9, 9}});
    // Taken before the cases run, because the first one names block 1 itself as a target.
    const std::vector<TComplex> s11 = Values(1);
    struct Case {
        const char* name;
        int32_t saveSource, saveTarget, averageSource, averageTarget;
    } cases[] = {
        {"targets that are no memories", 0, 1, 0, 1},
        {"targets beyond the data spaces", 0, 99, 0, -1},
        {"sources beyond the settings' range", 40, 4, 97, 4},
    };
    for (const Case& c : cases) {
        Traces.AutoSave[1] = true;
        Traces.AutoSaveSource[1] = c.saveSource;
        Traces.AutoSaveTarget[1] = c.saveTarget;
        Traces.AveragingOn = true;
        Traces.AverageSource = c.averageSource;
        Traces.AverageTarget = c.averageTarget;
        UpdateAveraging();
        ExpectValues(1, s11);
        // In the last case block 4 is a valid target, so it staying zero shows that a source out
        // of range cancels the copy and the average instead of writing something else.
        ExpectValues(4, {{}, {}, {}, {}});
        EXPECT_EQ(Traces.AveragingCount, 0) << c.name;
    }
}

// The sweep-done message in each state the handler tells apart.
class SweepDone : public ::testing::Test {
protected:
    // Also called from inside tests to put a new sweep under way. It does not set the requester,
    // the continuous button or the overload and sync flags, so a test that needs those sets them
    // after this call.
    void SetUp() override {
        // No device, no library: a restart ends at the device check.
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-measure-test", 1);
        Instrument.LibUSBLoaded = false;
        App.StartingUp = false;
        Sweep.NumPoints = Points;
        AllocatePointArrays();
        // A sweep runs.
        Window.SweepDown = true;
        // Together with the pressed button this is the running state. Mask 1 leaves a single pass
        // outstanding, so one message completes the sweep unless a test widens the mask.
        Sweep.SweepIdle = false;
        Sweep.SweepMask = Sweep.SweepMaskAtStart = 1;
        Sweep.SeqState = 0;
        Scripting.RemoteMode = true;
    }
    // The environment belongs to the whole process, so the variable is removed again before other
    // tests run.
    void TearDown() override { unsetenv("PULSE_SERVER"); }

    TStandInMainWindow Window;
    TRecordingTools Tools;
    TRecordingRemote Remote;
    TRecordingCalibrationWindow CalibrationWindow;
};

// With the sweep button already up, a late message is dropped: the mask keeps its 1, so the pass
// is not even counted as delivered.
TEST_F(SweepDone, AfterAManualStopNothingHappens) {
    Window.SweepDown = false;
    WMSweepDone(0, 0);
    EXPECT_EQ(Window.Stopped, 0);
    EXPECT_TRUE(Remote.Events.empty());
    EXPECT_EQ(Sweep.SweepMask, 1);
}

TEST_F(SweepDone, APendingStopEndsTheSeriesWithoutTheSweepsWork) {
    Sweep.StopAfterSweep = true;
    // A calibration standard is the requester, so the test can also show that a pending stop
    // discards the measurement and shows the calibration window again without recomputing.
    Sweep.SweepRequester = 16;
    Traces.AveragingOn = true;
    WMSweepDone(0, 0);
    EXPECT_FALSE(Sweep.StopAfterSweep);
    EXPECT_TRUE(Window.Idle());
    EXPECT_EQ(Window.LastStatus(), "");
    EXPECT_EQ(Tools.Calls, (std::vector<std::string>{"EndSpec(true)", "StopPowerSweep(3)"}));
    EXPECT_EQ(CalibrationWindow.Shown, std::vector<bool>{false});
    EXPECT_EQ(Calibration.MeasuredStandards[0], 0u) << "the standard is not stored";
    EXPECT_EQ(Sweep.SeriesSweepCount, 0);
    EXPECT_EQ(Traces.AveragingCount, 0);
    EXPECT_EQ(Window.Redraws, 0);
}

TEST_F(SweepDone, PendingFrequencyAxisRequests) {
    Core.fUnit = 2;
    // Both requests are pending at once. The edited field wins: the dialog request is cleared
    // without the dialog opening.
    Sweep.PendingAxisEdit = 2;
    Sweep.PendingAxisFrequency = 12.5e6;
    Sweep.AxisDialogPending = true;
    WMSweepDone(0, 0);
    // 12.5e6 appears as 12.5 because unit 2 scales the frequency by 1e6.
    EXPECT_EQ(Window.AxisFields, std::vector<std::string>{"2 12.5"});
    EXPECT_EQ(Sweep.PendingAxisEdit, -1);
    EXPECT_FALSE(Sweep.AxisDialogPending);
    EXPECT_EQ(Window.AxisDialogs, 0);
    EXPECT_TRUE(Window.Idle());

    // The first message released the button, and without pressing it again the second message
    // would be ignored.
    Window.SweepDown = true;
    Sweep.AxisDialogPending = true;
    WMSweepDone(0, 0);
    EXPECT_EQ(Window.AxisDialogs, 1);
    EXPECT_TRUE(Window.Idle());
}

TEST_F(SweepDone, ACompleteSingleSweepIsProcessedLoggedAndReported) {
    Sweep.ProgressTextOn = 1;
    Traces.AveragingOn = true;
    Tools.Measuring = true;
    WMSweepDone(0, 0);
    EXPECT_EQ(Sweep.SeqState, 1);
    EXPECT_EQ(Traces.AveragingCount, 1);
    EXPECT_EQ(Window.Redraws, 1);
    EXPECT_EQ(Sweep.SeriesSweepCount, 1);
    EXPECT_EQ(Tools.Calls, std::vector<std::string>{"SpecDone"});
    EXPECT_TRUE(Window.Idle());
    EXPECT_EQ(Window.LastStatus(), "Sweep Progress = 100%");
    EXPECT_EQ(Remote.Events, std::vector<int32_t>{2});
    EXPECT_EQ(Remote.Continued, std::vector<int32_t>{0});
    EXPECT_EQ(Remote.Ends, std::vector<int32_t>{5});
}

TEST_F(SweepDone, APassThatLeavesParametersStartsTheNextOneWithoutLoggingOrAveraging) {
    App.AuxAudioAvailable = false;
    Sweep.SweepMask = Sweep.SweepMaskAtStart = 3;
    Sweep.TimePerPointMs = 0;  // the next pass's start refuses: the proof that it was started
    Traces.AveragingOn = true;
    WMSweepDone(0, 0);
    // Mask 3 loses the delivered bit 1 and keeps 2, while SeqState gains that 1. The remaining bit
    // is what makes the handler start another pass.
    EXPECT_EQ(Sweep.SweepMask, 2);
    EXPECT_EQ(Sweep.SeqState, 1);
    EXPECT_EQ(Window.Running, 1);
    EXPECT_EQ(Window.LastStatus(), "Critical Timing! Change Samples Per Datapoint");
    EXPECT_EQ(Sweep.SeriesSweepCount, 0);
    EXPECT_EQ(Traces.AveragingCount, 0);
    // No completion after the first pass; the refused second pass ends the sweep as stopped.
    EXPECT_EQ(Remote.Ends, std::vector<int32_t>{2});
}

TEST_F(SweepDone, AllFourDeliveredCompleteTheSweepWhateverItsMask) {
    Sweep.SweepMask = Sweep.SweepMaskAtStart = 15;
    // An LParam of 15 marks all four parameters as delivered by one message, so mask 15 drops to 0
    // at once instead of pass by pass.
    WMSweepDone(0, 15);
    EXPECT_EQ(Sweep.SweepMask, 0);
    EXPECT_EQ(Sweep.SeqState, 15);
    EXPECT_EQ(Sweep.SeriesSweepCount, 1);
    EXPECT_EQ(Remote.Ends, std::vector<int32_t>{5});
}

TEST_F(SweepDone, TheLastPassOfACalibrationStepGoesBackToItsWindow) {
    struct Case {
        int32_t requester;
        int calibrationDone, slidingLoadDone;
        std::vector<bool> shown;  // after storing (recomputed), then at the hand-back
    } cases[] = {
        {20, 1, 0, {true, false}},
        {25, 0, 1, {false}},  // the sliding load keeps the status words and the window as they are
    };
    for (const Case& c : cases) {
        SetUp();
        // SetUp does not empty the recorders, so without this the second case would also see the
        // first one's entries.
        CalibrationWindow.Shown.clear();
        CalibrationWindow.CalibrationDone = CalibrationWindow.SlidingLoadDone = 0;
        Remote.Ends.clear();
        Remote.Continued.clear();
        App.TestSetAvailable = true;  // the step measures its own direction only
        Sweep.SweepRequester = c.requester;
        Sweep.OverloadFlag = true;  // reported, but with no overload stop chosen the step is kept
        // Each point has its own values, so the checks after the loop can tell a misplaced point:
        // 0.3 is the imaginary part of point 3, 0.4 the real part of point 1.
        Sweep.MeasS[1] = {{0.5, 0}, {0.4, 0.1}, {0.3, 0.2}, {0.2, 0.3}};
        WMSweepDone(0, 0);
        EXPECT_EQ(CalibrationWindow.CalibrationDone, c.calibrationDone) << c.requester;
        EXPECT_EQ(CalibrationWindow.SlidingLoadDone, c.slidingLoadDone) << c.requester;
        EXPECT_EQ(CalibrationWindow.Shown, c.shown) << c.requester;
        EXPECT_TRUE(Window.Idle());
        EXPECT_EQ(Remote.Continued, std::vector<int32_t>{4}) << "the overload reaches the script";
        EXPECT_EQ(Remote.Ends, std::vector<int32_t>{4});
        EXPECT_EQ(Sweep.SeriesSweepCount, 0) << "a calibration step is not logged";
        EXPECT_EQ(Window.Redraws, 0);
    }
    EXPECT_EQ(Calibration.MeasOpen[0].size(), size_t(Points));
    EXPECT_DOUBLE_EQ(Calibration.MeasOpen[0][3].Im, 0.3);
    EXPECT_DOUBLE_EQ(Calibration.SlidingLoadCentre[1].Re, 0.4);
}

TEST_F(SweepDone, CrystalToolAndTwoPortSequenceTakeOverTheirLastPass) {
    Sweep.SweepRequester = 64;
    WMSweepDone(0, 0);
    EXPECT_EQ(Tools.Calls, std::vector<std::string>{"CrystalDone"});
    EXPECT_TRUE(Window.Idle());

    SetUp();
    Sweep.SweepRequester = 128;
    WMSweepDone(0, 0);
    EXPECT_EQ(Window.SequenceSteps, 1);
    // SetUp does not reset this count, so the zero covers the crystal tool's pass as well as the
    // sequence's.
    EXPECT_EQ(Sweep.SeriesSweepCount, 0);
}

// The two-port sequence disables the main window between its prompts; a sweep of it that ends
// early must end the sequence too, or the window would stay disabled.
TEST_F(SweepDone, ASequenceSweepThatEndsEarlyEndsTheSequence) {
    struct Case {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"pending stop", [] {
             Sweep.StopAfterSweep = true;
             WMSweepDone(0, 0);
         }},
        {"manual stop", [this] { Window.ReleaseSweep(); }},
        {"next pass refused", [] {
             // Bit 2 remains after this pass, so the handler tries to start another one, and the
             // zero time per point makes that start fail.
             Sweep.SweepMask = 3;
             Sweep.TimePerPointMs = 0;
             WMSweepDone(0, 0);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        Window.SequenceInterruptions = 0;
        Sweep.SweepRequester = 128;
        c.end();
        EXPECT_EQ(Window.SequenceInterruptions, 1) << c.name;
        EXPECT_EQ(Window.SequenceSteps, 0) << c.name;
        EXPECT_TRUE(Window.Idle()) << c.name;
    }
}

TEST_F(SweepDone, ARestartRequestIsHonouredOnlyInContinuousMode) {
    WMSweepDone(-1, 0);  // continuous up: an ordinary sweep-done message
    EXPECT_EQ(Sweep.SeriesSweepCount, 1);
    EXPECT_EQ(Remote.Ends, std::vector<int32_t>{5});

    SetUp();
    Window.ContDown = true;
    // Cleared beforehand so that finding it set afterwards proves that the restart did it.
    Sweep.USBReloadNeeded = false;
    WMSweepDone(-1, 0);
    // The 1 is left from the first half of the test, since SetUp keeps the count; a restart that
    // logged a sweep would make it 2.
    EXPECT_EQ(Sweep.SeriesSweepCount, 1) << "not logged again";
    EXPECT_TRUE(Sweep.USBReloadNeeded) << "the restart loads the sweep anew";
    EXPECT_EQ(Window.Running, 1) << "the sweep started again";
}

TEST_F(SweepDone, ContinuousSeriesEndsOnOverloadOrLostSyncAsChosen) {
    struct Case {
        const char* name;
        // The series ends on overload with its stop option, or on lost sync with the stop option
        // and no restart option; restart takes precedence over stop. The first row sets both stop
        // options without either fault, so the options alone must not end anything.
        bool overload, stopOnOverload, noSync, stopOnNosync, restartOnNosync;
        bool ends;
    } cases[] = {
        {"clean sweep", false, true, false, true, false, false},
        {"overload, stop after sweep", true, true, false, false, false, true},
        {"overload ignored", true, false, false, false, false, false},
        {"no sync, stop", false, false, true, true, false, true},
        {"no sync, restart", false, false, true, true, true, false},
        {"no sync, continue", false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        Window.ContDown = true;
        Window.Running = 0;
        Remote.Ends.clear();
        Sweep.OverloadFlag = c.overload;
        Sweep.StopOnOvld = c.stopOnOverload;
        Sweep.NoSyncFlag = c.noSync;
        Sweep.StopOnNosync = c.stopOnNosync;
        Sweep.RestartOnNosync = c.restartOnNosync;
        // The beep counter keeps running across cases, so only its increase over this one message
        // is compared.
        const int64_t beeps = ErrorBeepCount();
        WMSweepDone(0, 0);
        EXPECT_EQ(ErrorBeepCount() - beeps, c.ends ? 1 : 0) << c.name;
        EXPECT_EQ(Window.Running, c.ends ? 0 : 1) << c.name << ": the next sweep starts";
        // No sweep of the series reports its completion; a next sweep that cannot start (no
        // capture here) ends the series as stopped.
        EXPECT_EQ(Remote.Ends, c.ends ? std::vector<int32_t>{} : std::vector<int32_t>{2}) << c.name;
    }
}

}  // namespace
