#include "measure/SweepDriver.h"

#include "measure/DataSpaces.h"
#include "measure/SweepControl.h"
#include "measure/SweepDone.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepRequesters.h"
#include "state/SweepState.h"
#include "tests/support/StandInMainWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

class SweepDriver : public ::testing::Test {
protected:
    void SetUp() override {
        App.StartingUp = false;
        Sweep.NumPoints = 11;
        AllocatePointArrays();
        // A timing the parallel-port sweep accepts: 10 ms per point at 48 kHz.
        Sweep.PointTimeMs = 10;
        App.SampleRate = 48000;
        Sweep.SamplesPerPeriod = 4;
    }
    void Select(int32_t type, int32_t controlMode) {
        App.InstrumentType = type;
        App.ControlMode = controlMode;
    }
    TStandInMainWindow Window;
    TRecordingRemote Remote;
};

// A pass that cannot start (no parallel port here, a family whose sweeps the program does not
// run) ends at its start with its own text, gives the buttons back and tells the remote client;
// only the instruments detected through the audio analysis prepare that detection first.
TEST_F(SweepDriver, PassesThatCannotStartEndWithTheirText) {
    const std::string ParallelPortText = "Error: Parallel port sweep not available!";
    const std::string NoPortText = "Error: Driver or connection problem!";
    // A library instrument whose library is not loaded cannot start a sweep either.
    const std::string LibraryText = "Error: DLL device unable to sweep.";
    struct Case {
        const char* name;
        int32_t type, controlMode;
        std::string status;
        bool detectionPrepared;
        int32_t qf6tInterface = 0;
    } cases[] = {
        {"parallel port, mode 0", BuiltInModel1, ControlModeLPT0, NoPortText, true},
        {"parallel port, mode 1", BuiltInModel2, ControlModeLPT1, NoPortText, true},
        {"second family without detectors", InstrumentTypeQF6T, ControlModeNone, "Error: QF6T-VNA not found!", true},
        {"second family on USB without detectors", InstrumentTypeQF6T, ControlModeNone, "Error: QF6T-VNA not found!", true, 1},
        {"instrument library", InstrumentTypeLibraryFirst, ControlModeUSB, LibraryText, false},
        {"a type no family has", 1000, ControlModeUSB, ParallelPortText, true},
    };
    for (const Case& c : cases) {
        Select(c.type, c.controlMode);
        Instrument.QF6TInterface = c.qf6tInterface;
        Instrument.QF6TDetectorMask = 0;
        Window.SweepDown = true;
        Window.Status.clear();
        Remote.Events.clear();
        Remote.Ends.clear();
        Sweep.SweepIdle = false;
        Sweep.LastPointIndex = 99;
        InitSweep();
        EXPECT_EQ(Window.LastStatus(), c.status) << c.name;
        EXPECT_FALSE(Window.SweepDown) << c.name;
        EXPECT_TRUE(Sweep.SweepIdle) << c.name;
        EXPECT_EQ(Remote.Events, std::vector<int32_t>{3}) << c.name << ": no start, only the end of the data";
        EXPECT_EQ(Remote.Ends, std::vector<int32_t>{2}) << c.name;
        EXPECT_EQ(Sweep.LastPointIndex, c.detectionPrepared ? Sweep.NumPoints - 1 : 99) << c.name;
    }
}

// The user's stop reaches the hardware of the selected family: the parallel port's sweep bit and
// timer, the second family's timer; a library and a type without a family have nothing to stop.
TEST_F(SweepDriver, AStopReachesTheSelectedFamilysHardware) {
    struct Case {
        const char* name;
        int32_t type, controlMode;
        uint8_t controlByte;
        int32_t timer;
    } cases[] = {
        {"parallel port", BuiltInModel1, ControlModeLPT0, 0x13, -1},
        {"second family", InstrumentTypeQF6T, ControlModeNone, 0x93, -1},
        {"instrument library", InstrumentTypeLibraryFirst, ControlModeUSB, 0x93, 5},
        {"a type no family has", 1000, ControlModeLPT0, 0x93, 5},
    };
    for (const Case& c : cases) {
        Select(c.type, c.controlMode);
        Core.ControlByte = 0x93;
        Sweep.SweepTimerId = 5;
        Sweep.SweepIdle = false;
        Window.SweepDown = true;
        Window.ReleaseSweep();
        EXPECT_EQ(Window.LastStatus(), "Sweep stopped incomplete!") << c.name;
        EXPECT_EQ(Core.ControlByte, c.controlByte) << c.name;
        EXPECT_EQ(Sweep.SweepTimerId, c.timer) << c.name;
    }
}

// Only a running USB sweep with a fast timer (or on the old systems) waits for its end.
TEST_F(SweepDriver, OnlyTheFastUSBSweepRunsToItsEnd) {
    struct Case {
        int32_t type, controlMode, prescaler;
        bool win9x, waits;
    } cases[] = {
        {BuiltInModel3, ControlModeUSB, 63, false, true},
        {BuiltInModel3, ControlModeUSB, 125, false, false},
        {BuiltInModel3, ControlModeUSB, 125, true, true},
        {BuiltInModel0, ControlModeUSB, 63, false, false},  // the first model runs no USB sweep
        {BuiltInModel1, ControlModeLPT0, 63, false, false},
        {InstrumentTypeQF6T, ControlModeNone, 63, false, false},
        {InstrumentTypeLibraryFirst, ControlModeUSB, 63, false, false},
        {1000, ControlModeUSB, 63, false, true},
        {1000, ControlModeLPT1, 63, false, false},
    };
    for (const Case& c : cases) {
        Select(c.type, c.controlMode);
        Sweep.TimerPrescaler = static_cast<uint8_t>(c.prescaler);
        Core.IsWin9xFlag = c.win9x;
        EXPECT_EQ(UninterruptibleSweep(), c.waits) << c.type << " " << c.controlMode << " " << c.prescaler;
        EXPECT_EQ(ActiveSweepDriver().CanStopAtOnce(), !c.waits);
    }
}

// An instrument library reports a failed sweep with LParam -99: the series ends with its text.
// The same LParam from another family ends a pass as any other (here the crystal tool's).
TEST_F(SweepDriver, OnlyALibraryReportsAFailedPass) {
    TRecordingTools tools;
    Select(InstrumentTypeLibraryFirst, ControlModeUSB);
    Window.SweepDown = true;
    WMSweepDone(0, -99);
    EXPECT_EQ(Window.LastStatus(), "Sweep error in DLL Device. Sweep terminated.");
    EXPECT_FALSE(Window.SweepDown);
    // The tools that waited for the sweep let go, as when the instrument is offline.
    EXPECT_EQ(tools.Calls, (std::vector<std::string>{"CrystalStopped", "EndSpec(true)", "StopPowerSweep(1)"}));

    tools.Calls.clear();
    Select(InstrumentTypeQF6T, ControlModeNone);
    Window.Status.clear();
    Window.SweepDown = true;
    Sweep.SweepRequester = RequesterCrystalTool;
    Sweep.SweepMask = 0;
    WMSweepDone(0, -99);
    EXPECT_TRUE(Window.Status.empty());
    EXPECT_EQ(tools.Calls, std::vector<std::string>{"CrystalDone"});
}

// A standard's pass that the instrument does not run (no parallel port here, the second family
// without its detectors, a library that is not loaded, a type no family has) or whose data the
// library reports lost ends the calibrator's sequence that waits for it, and the calibration
// window shows the standards it has: no later sweep-done may be taken for the sequence's next
// step. An ordinary sweep's refusal leaves a sequence alone.
TEST_F(SweepDriver, AStandardsPassThatTheInstrumentDoesNotRunEndsTheCalibratorsSequence) {
    TRecordingCalibrationWindow calibration;
    struct Case {
        const char* name;
        int32_t type, controlMode;
        int32_t requester;
        bool passFailure;
        bool sequenceEnds;
    } cases[] = {
        {"parallel port", BuiltInModel1, ControlModeLPT0, RequesterShort, false, true},
        {"second family without detectors", InstrumentTypeQF6T, ControlModeNone, RequesterOpen, false, true},
        {"instrument library not loaded", InstrumentTypeLibraryFirst, ControlModeUSB, RequesterLoad, false, true},
        {"a type no family has", 1000, ControlModeUSB, RequesterThru, false, true},
        {"library pass failed", InstrumentTypeLibraryFirst, ControlModeUSB, RequesterShort, true, true},
        {"ordinary sweep on the parallel port", BuiltInModel1, ControlModeLPT0, RequesterSweepButtons, false, false},
    };
    for (const Case& c : cases) {
        Select(c.type, c.controlMode);
        Instrument.QF6TInterface = 0;
        Instrument.QF6TDetectorMask = 0;
        Calibration.AutoCalStep = 1;
        Calibration.InternalCalStep = 2;
        calibration.Shown.clear();
        Sweep.SweepRequester = c.requester;
        Window.SweepDown = true;
        Sweep.SweepIdle = false;
        if (c.passFailure)
            WMSweepDone(0, -99);
        else
            InitSweep();
        EXPECT_TRUE(Sweep.SweepIdle) << c.name;
        EXPECT_EQ(Calibration.AutoCalStep, c.sequenceEnds ? 255 : 1) << c.name;
        EXPECT_EQ(Calibration.InternalCalStep, c.sequenceEnds ? 255 : 2) << c.name;
        EXPECT_EQ(!calibration.Shown.empty(), c.sequenceEnds) << c.name;
    }
    Calibration.AutoCalStep = Calibration.InternalCalStep = 255;
}
}  // namespace
