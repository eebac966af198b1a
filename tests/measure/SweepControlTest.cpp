#include "measure/SweepControl.h"

#include "measure/DataSpaces.h"
#include "measure/SweepGroups.h"
#include "measure/USBSweepStart.h"
#include "instrument/USBDDSHardware.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "state/TraceState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/StandInMainWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

// The switch bits as the default settings give them: transmission sets bit 0, forward bit 1,
// reflection and reverse clear them.
TEST(TestSetSwitches, WordPerMaskWithAndWithoutAuxiliaryReceiver) {
    // The low byte is the setting for the lowest S-parameter in the mask, the high byte that for
    // the next one, or the same again if there is only one. Mask 6 is S21 then S22: low byte 3,
    // high byte 0, so 0x0003. Masks with three or four bits still describe only the first two.
    const uint16_t withoutAux[16] = {0x0000, 0x0202, 0x0303, 0x0302, 0x0000, 0x0002, 0x0003, 0x0302,
                                     0x0101, 0x0102, 0x0103, 0x0302, 0x0100, 0x0002, 0x0003, 0x0302};
    // With the second receiver the transmission bit stays clear in both bytes, so each entry
    // equals the one above with bit 0 removed from either byte: 0x0302 becomes 0x0202.
    const uint16_t withAux[16] = {0x0000, 0x0202, 0x0202, 0x0202, 0x0000, 0x0002, 0x0002, 0x0202,
                                  0x0000, 0x0002, 0x0002, 0x0202, 0x0000, 0x0002, 0x0002, 0x0202};
    // Mask 0 is left out because it keeps the old word instead of computing one.
    for (int32_t mask = 1; mask <= 15; ++mask) {
        EXPECT_EQ(TestSetSwitchWordFor(mask, false, 0), withoutAux[mask]) << "mask " << mask;
        EXPECT_EQ(TestSetSwitchWordFor(mask, true, 0), withAux[mask]) << "mask " << mask << " with aux";
    }
}

// A switch setting of 0 means that its partner's bit is cleared. For the inverted forward pair,
// S11 sets bit 0 by reflection and S21 clears it, which gives low byte 1 and high byte 0.
TEST(TestSetSwitches, BitsSetOrClearTheirPartnerAndMaskZeroKeepsTheWord) {
    struct Case {
        const char* name;
        int32_t transmission, reflection, forward, reverse;
        int32_t mask;
        uint16_t before, expected;
    } cases[] = {
        // A reflection clears the transmission bit the word had; reverse clears forward.
        {"default bits, reverse reflection over a full word", 1, 0, 2, 0, 4, 0x0303, 0x0000},
        // Inverted switches: reflection and reverse set bits, the others clear them.
        {"inverted, forward pair", 0, 1, 0, 2, 3, 0x0000, 0x0001},
        {"inverted, reverse transmission", 0, 1, 0, 2, 8, 0x0101, 0x0202},
        {"mask 0 keeps the word", 1, 0, 2, 0, 0, 0x1234, 0x1234},
        {"a mask beyond 15 keeps the word", 1, 0, 2, 0, 16, 0x1234, 0x1234},
    };
    // The previous word is an argument, so these cases do not depend on what an earlier call left
    // in Sweep.TestSetSwitchWord.
    for (const Case& c : cases) {
        Sweep.TransmissionSwitchBit = c.transmission;
        Sweep.ReflectionSwitchBit = c.reflection;
        App.ForwardSwitchBit = c.forward;
        App.ReverseSwitchBit = c.reverse;
        EXPECT_EQ(TestSetSwitchWordFor(c.mask, false, c.before), c.expected) << c.name;
    }
}

TEST(TestSetSwitches, LowByteGoesToTheInstrumentAndTheWordIsKept) {
    TFakeUSBDevice analyzer;
    analyzer.Open();
    Sweep.SweepMask = 9;  // S11 forward, S12 reverse
    Sweep.TestSetSwitchWord = 0;
    SetTestSetSwitches();
    // The low byte 2 is S11 with forward set, the high byte 1 is S12 with transmission set and
    // forward cleared. Only the low byte goes out now, with request 97.
    EXPECT_EQ(Sweep.TestSetSwitchWord, 0x0102);
    const auto sent = analyzer.State().TransfersOf(97);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Value, 0x02);
}

// Trace sources 0 to 3 stand for S21, S11, S12 and S22, an order that differs from the mask bits.
// Without an automatic test set the wanted mask is cut down to the current direction: S21, S12 and
// an enforced S22 make 14, of which forward keeps 14 & 3 = 2.
TEST(SelectSweepSParameters, FromTheShownTracesAndWhatTheInstrumentMeasures) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> traces;  // shown trace, its data source
        int32_t enforced = 0;
        bool testSet = true, autoTestSet = true;
        int32_t direction = 0;
        int32_t expected = 0;
    } cases[] = {
        {"nothing shown", {}, 0, true, true, 0, 0},
        {"S21 and S11", {{1, 0}, {2, 1}}, 0, true, true, 0, 3},
        {"S12 and S22", {{1, 2}, {3, 3}}, 0, true, true, 0, 12},
        {"Unit needs S21 and S11", {{4, 8}}, 0, true, true, 0, 3},
        {"S21/M3 and S11/M4", {{1, 10}, {2, 11}}, 0, true, true, 0, 3},
        {"memories need nothing", {{1, 4}, {2, 33}}, 0, true, true, 0, 0},
        {"the time domain of trace 2 from S22", {{2, 40}}, 0, true, true, 0, 4},
        {"the gate of trace 3 from S12", {{3, 47}}, 0, true, true, 0, 8},
        {"another trace's transform adds nothing", {{2, 41}}, 0, true, true, 0, 0},
        {"enforced", {}, 15, true, true, 0, 15},
        {"without automatic test set, forward", {{1, 0}, {2, 2}}, 4, true, false, 0, 2},
        {"without automatic test set, reverse", {{1, 0}, {2, 2}}, 1, true, false, 2, 8},
        {"without any test set", {{1, 3}}, 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        Traces.TraceEnabled = {};
        for (auto [trace, source] : c.traces) {
            Traces.TraceEnabled[trace] = true;
            Traces.TraceType[trace] = source;
        }
        // Indexed by trace number: trace 2 transforms source 3, which is S22, and trace 3 source
        // 2, which is S12. A transform source counts only on the trace it belongs to, so 40 adds
        // S22 on trace 2 and 41 adds nothing there.
        Traces.FFTSource = {0, 0, 3, 2, 0, 0, 0};
        Sweep.EnfSweep = c.enforced;
        App.TestSetAvailable = c.testSet;
        App.TestSetAuto = c.autoTestSet;
        Sweep.MeasDirection = c.direction;
        EXPECT_EQ(SelectSweepSParameters(), c.expected) << c.name;
    }
}

TEST(SelectSweepSParameters, ModesCalibrationOptionAndCounter) {
    App.TestSetAvailable = App.TestSetAuto = true;
    Traces.TraceEnabled = {false, true, false, false, false, false, false};
    Traces.TraceType[1] = 1;
    EXPECT_EQ(SelectSweepSParameters(), 1);

    App.OperationMode = 2;  // RF-IV
    // The operation mode overrides the shown S11 trace: here S21 and S12 are needed, and in mode 4
    // below S11 and S21.
    EXPECT_EQ(SelectSweepSParameters(), 10);
    App.OperationMode = 4;
    EXPECT_EQ(SelectSweepSParameters(), 3);
    App.OperationMode = 0;

    // Full correction enforced takes all four, but only when both directions are calibrated.
    Calibration.DisplayCalOption = 4;
    EXPECT_EQ(SelectSweepSParameters(), 1);
    Sweep.BothDirectionsCalibrated = true;
    EXPECT_EQ(SelectSweepSParameters(), 15);
    // Back to an option that does not ask for four parameters, so the counter cases below start
    // from the trace's mask of 1 although both directions remain calibrated.
    Calibration.DisplayCalOption = 3;

    // The frequency counter's source is measured while its panel is shown.
    TStandInMainWindow window;
    // The counter source uses the same numbering as the traces, so 2 adds S12, bit 8.
    window.CounterSource = 2;
    EXPECT_EQ(SelectSweepSParameters(), 1 | 8);
    App.ControlMode = 0;  // on the parallel port the counter needs nothing
    EXPECT_EQ(SelectSweepSParameters(), 1);
}

// The passes of a sweep: which S-parameters each acquires and in which direction it runs.
TEST(SweepPasses, GroupsAndDirectionsOfEveryPass) {
    struct Case {
        const char* name;
        bool aux;
        int32_t mask;
        std::vector<std::pair<int32_t, int32_t>> passes;  // group, direction during the pass
        int32_t finalDirection;
    } cases[] = {
        {"all four, one receiver", false, 15, {{1, 0}, {2, 0}, {4, 2}, {8, 2}}, 0},
        {"all four, two receivers", true, 15, {{3, 0}, {12, 2}}, 0},
        {"reverse only", false, 12, {{4, 2}, {8, 2}}, 2},
        {"S21 and S12", false, 10, {{2, 0}, {8, 2}}, 0},
    };
    App.SwitchDelayMs = 0;
    for (const Case& c : cases) {
        App.AuxAudioAvailable = c.aux;
        Sweep.SweepMask = Sweep.SweepMaskAtStart = c.mask;
        Sweep.SeqState = 0;
        // A sweep starts forward if the mask holds S11 or S21, and in reverse, direction 2, only
        // if it has neither.
        Sweep.MeasDirection = Sweep.MeasSlot = (c.mask & 3) ? 0 : 2;
        std::vector<std::pair<int32_t, int32_t>> passes;
        // Plays the sweep loop: note the pass, remove its group from SweepMask, then turn the
        // direction for the next one. One receiver takes mask 15 through 14, 12 and 8 to 0; two
        // receivers go from 15 to 12 to 0. The size limit ends the loop if the mask never empties.
        while (Sweep.SweepMask != 0 && passes.size() < 8) {
            passes.push_back({CurrentSweepGroup(), Sweep.MeasDirection});
            AdvanceSweepGroup(0);
            SwitchDirectionForNextGroup();
        }
        EXPECT_EQ(passes, c.passes) << c.name;
        // The finished groups add up to the mask the sweep began with.
        EXPECT_EQ(Sweep.SeqState, c.mask) << c.name;
        // With SweepMask at 0 the direction is taken from SweepMaskAtStart, so a sweep that ended
        // in reverse turns back to forward if the series begins there.
        EXPECT_EQ(Sweep.MeasDirection, c.finalDirection) << c.name << ": the series' next sweep starts here";
        EXPECT_EQ(Sweep.MeasSlot, Sweep.MeasDirection) << c.name;
    }
}

TEST(SweepPasses, AllFourDeliveredAtOnceEndTheSweep) {
    Sweep.SweepMask = 3;
    Sweep.SeqState = 0;
    // A nonzero argument names the parameters that arrived, and it replaces the current group: the
    // mask held only S11 and S21, yet SeqState records four. Zero, as in the loop above, means the
    // current group.
    AdvanceSweepGroup(15);
    EXPECT_EQ(Sweep.SweepMask, 0);
    EXPECT_EQ(Sweep.SeqState, 15);
}

// With one receiver the detector has to be on reflection for S11 and S22, control byte 16, and on
// transmission for S21 and S12, control byte 0.
TEST(SweepPasses, DetectorSwitchFollowsThePassGroup) {
    TFakeUSBDevice analyzer;
    analyzer.Open();
    SetDDSHardware(&USBDDSHardware());
    struct Case {
        int32_t mask, maskAtStart;
        bool aux;
        uint8_t prepared;    // PrepareSweepSwitches
        int detectorSends;   // S11/S21 requests of SetDetectorSwitchForGroup
    } cases[] = {
        {1, 1, false, 16, 1}, {2, 3, false, 0, 1}, {4, 15, false, 16, 1}, {8, 8, false, 0, 1},
        {0, 2, false, 0, 0},   // after the last pass: the group the series starts with
        {2, 2, true, 0, 0},    // two receivers: always the reflection position, nothing sent
    };
    Sweep.SweepIdle = false;
    for (const Case& c : cases) {
        App.AuxAudioAvailable = c.aux;
        Sweep.SweepMask = c.mask;
        Sweep.SweepMaskAtStart = c.maskAtStart;
        // A pattern that matches none of the expected values, so a byte left unwritten is noticed.
        Core.ControlByte = 0xAA;
        PrepareSweepSwitches();
        EXPECT_EQ(Core.ControlByte, c.prepared) << "mask " << c.mask;
        EXPECT_EQ(Core.ControlByteRest, c.prepared) << "mask " << c.mask;

        // Drops what the preparation sent, so that only the requests of SetDetectorSwitchForGroup
        // are counted.
        analyzer.State().Transfers.clear();
        SetDetectorSwitchForGroup();
        EXPECT_EQ(int(analyzer.State().TransfersOf(97).size()), c.detectorSends) << "mask " << c.mask;
        if (c.aux) {
            EXPECT_EQ(Core.ControlByte, Sweep.ReflectionControlBits);
        }
    }
    // The fake analyzer ends with this test, so the global hardware pointer must not stay set.
    SetDDSHardware(nullptr);
}

// The count is 10 / ms + 1, or 300 / ms + 1 in mode 3: 2 ms gives 6 and 100 ms in mode 3 gives 4.
// The upper limit differs too, 254 in mode 3 and 255 otherwise.
TEST(USBSweepStart, PrePointsCoverTenMillisecondsOrThreeHundredInSpectrumMode) {
    struct Case {
        double ms;
        int32_t mode;
        int expected;
    } cases[] = {
        {1, 3, 254},   // 301 capped
        {1, 0, 11},
        {2, 0, 6},
        {10, 0, 2},
        {0.01, 0, 255},  // 1001 capped
        {0, 0, 255},     // no time per point: the truncation saturates
        {100, 3, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(USBPrePointCount(c.ms, c.mode), c.expected) << c.ms << " ms, mode " << c.mode;
}

// Runs the start path up to the sound device, which cannot open here. A start that passes the
// earlier checks therefore ends with the sound device error, and the tests use that message as
// proof of having got that far.
class SweepStart : public ::testing::Test {
protected:
    void SetUp() override {
        // No sound server and no emulated codec: a capture never starts.
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-measure-test", 1);
        App.StartingUp = false;
        Sweep.NumPoints = 11;
        // Has to follow NumPoints, which sets the size of the arrays.
        AllocatePointArrays();
    }
    void TearDown() override {
        ShutdownCapture(3);
        unsetenv("PULSE_SERVER");
    }
    TStandInMainWindow Window;
    TRecordingTools Tools;
    TRecordingRemote Remote;
};

TEST_F(SweepStart, TimingMustLeaveOnePeriodPerPoint) {
    // 48 kHz: samples per point 7 = 2 + 2 + 4 - 1 leave no whole period, 8 leave one.
    struct Case {
        int samples;
        bool reload;
        int32_t periods;
        const char* status;
        bool reloadAfter;  // a refused timing loads nothing; a failed load is tried again next time
    } cases[] = {
        {7, true, 0, "Critical Timing! Change Samples Per Datapoint", true},
        {8, true, 1, "USB Device Data Transfer Error!", true},  // no device to load
        {8, false, 1, "ERROR: Sound Device does not support chosen settings!", false},
    };
    for (const Case& c : cases) {
        Sweep.PeriodsPerPoint = 0;
        // Turns samples into milliseconds at 48 samples per millisecond.
        Sweep.TimePerPointMs = c.samples / 48.0;
        Sweep.USBReloadNeeded = c.reload;
        Window.SweepDown = true;
        Window.Status.clear();
        InitUSBSweep();
        // The period count is stored before the later steps can fail, so it is 1 even in the cases
        // that end with a device or sound error.
        EXPECT_EQ(Sweep.PeriodsPerPoint, c.periods) << c.samples;
        EXPECT_EQ(Window.LastStatus(), c.status) << c.samples;
        EXPECT_FALSE(Sweep.AnalysisActive);
        EXPECT_FALSE(Window.SweepDown);
        // The flag is cleared only by a successful load or stays clear if none was needed. A
        // refused start has to keep it, or the next one would run with settings the instrument
        // never received.
        EXPECT_EQ(Sweep.USBReloadNeeded, c.reloadAfter) << c.samples;
    }
}

// A segment table larger than the instrument's holds ends the sweep before anything of it is
// loaded, says what fits, and tells a waiting script or client that the sweep failed; a table
// that fills every slot is loaded. Each segment here is one point of 1, 2, 3 ... MHz.
TEST_F(SweepStart, SegmentTableBeyondTheInstrumentIsRefusedBeforeItIsLoaded) {
    TFakeUSBDevice analyzer;
    analyzer.Open();
    Scripting.RemoteMode = true;
    // The logarithmic count uses integer division: 75 div 18 is 4, plus 1 makes 5.
    Instrument.SegmentCapacity = 5;  // 6 linear slots, 5 * 15 div 18 + 1 = 5 logarithmic ones
    // Makes the limit in the message easy to follow: six usable slots of one point each end at the
    // sixth point, 6 MHz.
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) Sweep.Frequencies[size_t(i)] = (i + 1) * 1e6;
    const std::string soundError = "ERROR: Sound Device does not support chosen settings!";
    struct Case {
        const char* name;
        int32_t mode, segments;
        std::string status;
    } cases[] = {
        {"linear, one too many", 0, 7, "Error: Sweep needs 7 frequency segments, the instrument holds 6 (up to 6 MHz)!"},
        {"linear, every slot", 0, 6, soundError},
        {"logarithmic, one too many", 1, 6,
         "Error: Sweep needs 6 frequency segments, the instrument holds 5 (up to 5 MHz)!"},
        {"logarithmic, every slot", 1, 5, soundError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUSBSegment one;
        one.PointCount = 1;
        one.MultLO = one.MultRF = 1;
        one.Start = one.Stop = 0.5;
        Instrument.USBSegments.assign(size_t(c.segments), one);
        // The last segment takes the remaining points, so the table covers the 11 points of the
        // sweep: 7 segments are 6 single points and one of 5.
        Instrument.USBSegments.back().PointCount = Sweep.NumPoints - c.segments + 1;
        Instrument.USBSegmentCount = c.segments;
        Instrument.USBSegmentMode = c.mode;
        Sweep.USBReloadNeeded = true;
        analyzer.State().Transfers.clear();
        Remote.Events.clear();
        Remote.Ends.clear();
        Remote.Continued.clear();
        Tools.Calls.clear();

        Window.PressSweep();
        // A table that fits gets as far as the sound device and fails there, so its expected
        // status is the sound error.
        EXPECT_EQ(Window.LastStatus(), c.status);
        EXPECT_TRUE(Window.Idle());
        EXPECT_TRUE(analyzer.State().TransfersOf(13).empty()) << "the instrument never starts";
        EXPECT_EQ(std::count(Remote.Events.begin(), Remote.Events.end(), 0), 0) << "no data stream starts";
        EXPECT_EQ(Remote.Continued, std::vector<int32_t>{1});
        EXPECT_EQ(Remote.Ends, std::vector<int32_t>{2});
        // Both kinds of failure run the same cleanup, in this order, so tools and remote clients
        // need not tell them apart.
        EXPECT_EQ(Tools.Calls, (std::vector<std::string>{"CrystalStopped", "EndSpec(true)", "StopPowerSweep(1)"}));
        if (c.status == soundError) {
            // One request 73 is sent per segment.
            EXPECT_EQ(analyzer.State().TransfersOf(73).size(), size_t(c.segments));
        } else {
            EXPECT_TRUE(analyzer.State().TransfersOf(73).empty()) << "no part of the table is loaded";
            EXPECT_TRUE(Sweep.USBReloadNeeded);
        }
    }
}

TEST_F(SweepStart, NothingToSweep) {
    TFakeUSBDevice analyzer;
    analyzer.Open();
    // With no trace shown the mask is 0, and the start ends before the instrument is addressed.
    Traces.TraceEnabled = {};
    Scripting.RemoteMode = true;
    Window.PressCont();
    EXPECT_EQ(Window.LastStatus(), "Nothing to sweep!");
    EXPECT_TRUE(Window.Idle());
    EXPECT_FALSE(Window.ContDown);
    EXPECT_FALSE(Sweep.ContinuousCapture);
    // Differs from a failed start: EndSpec gets false, StopPowerSweep gets 4, and the remote end
    // code below is 3 instead of 2.
    EXPECT_EQ(Tools.Calls, (std::vector<std::string>{"EndSpec(false)", "StopPowerSweep(4)"}));
    EXPECT_EQ(Remote.Continued, std::vector<int32_t>{1});
    EXPECT_EQ(Remote.Ends, std::vector<int32_t>{3});
    EXPECT_TRUE(analyzer.State().TransfersOf(13).empty());
}

TEST_F(SweepStart, OfflineInstrumentStopsBothButtons) {
    Instrument.USBDeviceOpen = false;
    Instrument.LibUSBLoaded = false;  // nothing to search either
    Window.SweepDown = true;
    Window.ContDown = true;
    // Called directly with both buttons already down, so the test sees the handler itself release
    // them.
    SpeedButtonSweepClick();
    EXPECT_EQ(Window.LastStatus(), "Error: Driver or connection problem!");
    EXPECT_FALSE(Window.SweepDown);
    EXPECT_FALSE(Window.ContDown);
    EXPECT_EQ(Tools.Calls, (std::vector<std::string>{"EndSpec(true)", "StopPowerSweep(1)"}));
}

TEST_F(SweepStart, ClicksThatDoNothing) {
    TFakeUSBDevice analyzer;
    analyzer.Open();
    // While the instrument selection reconfigures, the buttons do not go down.
    Sweep.SweepLocked = true;
    Window.PressSweep();
    EXPECT_FALSE(Window.SweepDown);
    Window.PressCont();
    EXPECT_FALSE(Window.ContDown);
    Sweep.SweepLocked = false;
    // While a stop is pending every click is ignored.
    Sweep.StopAfterSweep = true;
    Window.PressSweep();
    EXPECT_EQ(Window.Running, 0);
    // The log was not cleared since the device was opened, so this covers the two locked clicks as
    // well.
    EXPECT_TRUE(analyzer.State().Transfers.empty());
}

TEST_F(SweepStart, AStopWhileIdleNeverLeavesAPendingStop) {
    // A sweep that cannot be interrupted: a stop pends only while one runs.
    App.InstrumentType = 3;
    Sweep.TimerPrescaler = 63;
    Sweep.SweepIdle = true;
    Window.ReleaseSweep();
    EXPECT_FALSE(Sweep.StopAfterSweep);
    EXPECT_EQ(Window.LastStatus(), "Sweep stopped incomplete!");

    Sweep.SweepIdle = false;
    // The same click with a sweep running only sets the flag and asks the user to wait.
    Window.ReleaseSweep();
    EXPECT_TRUE(Sweep.StopAfterSweep);
    EXPECT_EQ(Window.LastStatus(), "Please wait until sweep has terminated!");

    // The calibration window's stop says it in its own words.
    Sweep.StopAfterSweep = false;
    Window.SweepDown = true;
    StopSweep();
    EXPECT_TRUE(Sweep.StopAfterSweep);
    EXPECT_EQ(Window.LastStatus(), "Wait until sweep has terminated and try again!");
}

TEST_F(SweepStart, LaterSweepsOfASeriesFollowTheTrackedMarker) {
    TFakeUSBDevice analyzer;
    analyzer.Open();
    Traces.TrackedMarker = 2;
    Traces.MarkerFreq[2] = 12.3456789e6;
    Core.cUnit = 2;
    Window.PressSweep();  // a series starts: the centre stays
    EXPECT_TRUE(Window.AxisFields.empty());
    // Set by hand, because without a sound device the first press cannot leave a sweep running.
    // SweepIdle is what separates the first sweep of a series from a later one.
    Sweep.SweepIdle = false;  // the next sweep of the series
    Window.PressSweep();
    // The marker frequency is written in the unit chosen by cUnit, here MHz, with its digits kept,
    // and then applied.
    EXPECT_EQ(Window.AxisFields, std::vector<std::string>{"3 12.3456789 applied"});
}

TEST_F(SweepStart, ManualStopTellsEveryone) {
    TFakeUSBDevice analyzer;
    analyzer.Open();
    Scripting.RemoteMode = true;
    // Imitates a sweep in progress, since no real one can start in this fixture. This sweep can be
    // interrupted, so the stop takes effect at once and leaves the instrument idle.
    Sweep.SweepIdle = false;
    Sweep.AnalysisActive = true;
    Window.SweepDown = true;
    Window.ReleaseSweep();
    EXPECT_TRUE(Sweep.SweepIdle);
    EXPECT_FALSE(Sweep.AnalysisActive);
    EXPECT_EQ(analyzer.State().TransfersOf(14).size(), 1u) << "the instrument's sweep stopped";
    EXPECT_EQ(Window.LastStatus(), "Sweep stopped incomplete!");
    // StopPowerSweep receives 2 for a stop by the user, against 1 for a failed start and 4 for
    // nothing to sweep.
    EXPECT_EQ(Tools.Calls, (std::vector<std::string>{"CrystalStopped", "EndSpec(true)", "StopPowerSweep(2)"}));
    EXPECT_EQ(Remote.Events, std::vector<int32_t>{3});
    EXPECT_EQ(Remote.Continued, std::vector<int32_t>{1});
    EXPECT_EQ(Remote.Ends, std::vector<int32_t>{2});
}

// Which flag counts depends on the instrument and the control mode: the parallel port flag in mode
// 0, the USB flag for the USB analyzer. The QF6T needs a ready port and a nonzero detector mask,
// so either one alone still reads as not found. For the instrument library the two port flags do
// not help.
TEST(DeviceOffline, TextPerInstrumentKind) {
    struct Case {
        const char* name;
        int32_t type, controlMode;
        bool usbOpen, lptReady;
        uint8_t qf6tDetectors;
        std::string expected;
    } cases[] = {
        {"USB analyzer open", 3, 2, true, false, 0, ""},
        {"parallel port ready", 1, 0, false, true, 0, ""},
        {"built-in, nothing", 3, 2, false, false, 0, "Error: Driver or connection problem!"},
        {"QF6T without detectors", -1, 2, true, true, 0, "Error: QF6T-VNA not found!"},
        {"QF6T on a port that is not ready", -1, 2, false, false, 3, "Error: QF6T-VNA not found!"},
        {"instrument library that does not answer", -5, 2, true, true, 0, "Error: Device \"VNA-X\" is offline!"},
    };
    Instrument.DLLDeviceName = "VNA-X";
    for (const Case& c : cases) {
        App.InstrumentType = c.type;
        App.ControlMode = c.controlMode;
        Instrument.USBDeviceOpen = c.usbOpen;
        Instrument.LPTDriverReady = c.lptReady;
        Instrument.QF6TDetectorMask = c.qf6tDetectors;
        // The old text shows that an online device clears the string instead of leaving it as it
        // was.
        std::string text = "old";
        GetDeviceOfflineText(text);
        EXPECT_EQ(text, c.expected) << c.name;
        // Both functions must agree: online means exactly that the text is empty.
        EXPECT_EQ(CheckDeviceOnline(), c.expected.empty()) << c.name;
    }
}

}  // namespace
