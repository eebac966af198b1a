// The measurement engine sweeping the emulated analyzer as the sweep buttons drive it: single and
// continuous sweeps, the stop rules, and a series that loses its sync pulse.
#include "tests/integration/EmulatedSweepHarness.h"

#include "core/Rounding.h"
#include "core/TextFiles.h"
#include "measure/SweepGroups.h"

#include <cstdlib>

using namespace quib;
using namespace quib::test;

namespace {

const std::string OnePort = std::string(QUIB_TEST_FIXTURES) + "/oneport.s1p";
const std::string TwoPort = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

std::vector<TCx> Parameter(const std::vector<TSParameters>& points, TCx TSParameters::*which) {
    std::vector<TCx> values;
    for (const TSParameters& p : points) values.push_back(p.*which);
    return values;
}

// Data space Block, NumPoints values.
TComplexArray Block(int32_t block) {
    const TComplex* first = DataSpaceBlock(block);
    return first ? TComplexArray(first, first + Sweep.NumPoints) : TComplexArray{};
}

// The start position of the running main capture, which changes only with a new recording.
int64_t MainCaptureStart() { return CaptureThreadMain ? CaptureThreadMain->GetStartPosition() : -1; }

class SweepEngine : public EmulatedSweep {
protected:
    void SetUp() override {
        EmulatedSweep::SetUp();
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-integration-test", 1);
    }
    void TearDown() override {
        unsetenv("PULSE_SERVER");
        EmulatedSweep::TearDown();
    }

    // The two-port in the emulator, a sweep of 101 points showing S21 only, so that every sweep
    // is one pass; TimerPrescaler 63 makes the instrument's sweep one that cannot be interrupted.
    void TwoPortSeries(const std::string& more = "", uint8_t prescaler = 125) {
        WriteEmulatorIni("DUT=" + TwoPort + "\nErrorBox=none\nNoiseDb=off\nSpeed=fast\n" + more);
        OpenAnalyzer();
        SetUpSweep(101, 10e6, 60e6);
        if (prescaler != 125) {
            Sweep.TimerPrescaler = prescaler;
            Sweep.TimePerPointCount = 6;
            Sweep.TimePerPointMs = prescaler * 6 / 187.5;
        }
        ShowOneTrace(0);
    }

    void ExpectS21OfTheTwoPort() { ExpectReadings(Block(0), Parameter(DutOnGrid(TwoPort), &TSParameters::S21), "S21"); }

    TStandInMainWindow Window;
};

TEST_F(SweepEngine, SingleS11SweepOfAOnePortFile) {
    WriteEmulatorIni("DUT=" + OnePort + "\nErrorBox=none\nNoiseDb=off\nSpeed=fast\n");
    OpenAnalyzer();
    SetUpSweep(151, 5e6, 80e6);
    ShowOneTrace(1);
    const int starts = EmulatorRequestCount(13);

    Window.PressSweep();
    ASSERT_TRUE(PumpUntil([&] { return Window.Idle(); })) << Window.LastStatus();
    EXPECT_EQ(Sweep.SweepMaskAtStart, 1);
    EXPECT_EQ(Sweep.SeqState, 1);
    EXPECT_EQ(EmulatorRequestCount(13) - starts, 1) << "one pass, one start of the instrument";
    // Uncalibrated, the shown S11 is the reading itself.
    ExpectReadings(Block(1), Parameter(DutOnGrid(OnePort), &TSParameters::S11), "S11");
    EXPECT_EQ(Sweep.SeriesSweepCount, 1);
    EXPECT_EQ(Window.Redraws, 1);
    EXPECT_FALSE(Window.SweepDown);
    EXPECT_FALSE(Instrument.CaptureMainRunning);
    EXPECT_EQ(CaptureThreadMain, nullptr);
    EXPECT_EQ(Sweep.CaptureStartPhase, 0);
}

TEST_F(SweepEngine, ContinuousRunKeepsItsCaptureUntilAStopRequest) {
    TwoPortSeries();
    Window.PressCont();
    EXPECT_TRUE(Sweep.ContinuousCapture);
    EXPECT_FALSE(Window.SweepEnabled) << "the single-sweep button waits while the series runs";
    ASSERT_TRUE(PumpUntil([] { return Sweep.SeriesSweepCount >= 1; }));
    const int64_t recording = MainCaptureStart();
    ASSERT_TRUE(PumpUntil([] { return Sweep.SeriesSweepCount >= 3; }));
    EXPECT_EQ(MainCaptureStart(), recording) << "the sweeps of a series share one recording";
    EXPECT_TRUE(Window.SweepDown);
    ExpectS21OfTheTwoPort();

    // A stop request (the sweep button released, as a remote client does) ends it at once.
    const int sweeps = Sweep.SeriesSweepCount;
    Window.ReleaseSweep();
    EXPECT_TRUE(Window.Idle());
    EXPECT_EQ(Window.LastStatus(), "Sweep stopped incomplete!");
    EXPECT_FALSE(Sweep.ContinuousCapture);
    EXPECT_FALSE(Window.ContDown);
    EXPECT_EQ(CaptureThreadMain, nullptr);
    EXPECT_EQ(EmulatorRunState(), QUIBEMU_IDLE) << "the instrument was told to stop";
    // A sweep-done message still on its way changes nothing.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Sweep.SeriesSweepCount, sweeps);
    EXPECT_TRUE(Window.Idle());
}

TEST_F(SweepEngine, ReleasingContinuousLetsTheRunningSweepFinish) {
    TwoPortSeries();
    Window.PressCont();
    ASSERT_TRUE(PumpUntil([] { return Sweep.SeriesSweepCount >= 2; }));
    const int sweeps = Sweep.SeriesSweepCount;
    Window.ReleaseCont();
    EXPECT_TRUE(Window.SweepEnabled);
    ASSERT_TRUE(PumpUntil([&] { return Window.Idle(); }));
    EXPECT_EQ(Sweep.SeriesSweepCount, sweeps + 1) << "the running sweep is completed and logged";
    EXPECT_NE(Window.LastStatus(), "Sweep stopped incomplete!");
    ExpectS21OfTheTwoPort();
}

TEST_F(SweepEngine, AStopOfASweepThatCannotBeInterruptedWaitsForItsEnd) {
    TwoPortSeries("", 63);
    ASSERT_TRUE(UninterruptibleSweep());
    Window.PressCont();
    ASSERT_TRUE(PumpUntil([] { return Sweep.SeriesSweepCount >= 1; }));
    const int sweeps = Sweep.SeriesSweepCount;
    Window.ReleaseSweep();
    EXPECT_EQ(Window.LastStatus(), "Please wait until sweep has terminated!");
    EXPECT_TRUE(Sweep.StopAfterSweep);
    EXPECT_FALSE(Sweep.SweepIdle);
    Window.PressSweep();  // further clicks are ignored until the sweep ends
    EXPECT_TRUE(Sweep.StopAfterSweep);

    ASSERT_TRUE(PumpUntil([&] { return Sweep.SweepIdle && !Sweep.StopAfterSweep; }));
    EXPECT_EQ(Sweep.SeriesSweepCount, sweeps) << "the sweep that ends the series is not logged";
    EXPECT_FALSE(Window.SweepDown);
    EXPECT_FALSE(Window.ContDown);
    EXPECT_EQ(Window.LastStatus(), "");
}

// With the automatic premultiplier's table of 60 rows a linear sweep to 1 GHz crosses more rows
// than the instrument has segment slots: the sweep ends before anything reaches the
// instrument, naming what it needs and what fits, instead of sweeping zeros. A span that fits
// measures.
TEST_F(SweepEngine, ASweepOfMoreSegmentsThanTheInstrumentHoldsIsRefused) {
    WriteEmulatorIni("DUT=" + TwoPort + "\nErrorBox=none\nNoiseDb=off\nSpeed=fast\n");
    OpenAnalyzer();
    Core.PremultiplierIndex = 10;
    Core.AutoPremultiplier = true;
    Core.Premultiplier = Core.PremultiplierTable[10];
    SelectMultiplierTable();
    SetUSBPreMult();
    UpdateFrequencyPlan();
    ASSERT_EQ(Core.ActiveMultipliers.size(), 60u);
    ASSERT_EQ(Instrument.SegmentCapacity, 39);
    ShowOneTrace(0);
    const int starts = EmulatorRequestCount(13), segments = EmulatorRequestCount(73);
    TRecordingInstrumentView settings;
    SetUpSweep(201, 1e6, 1e9);
    ASSERT_EQ(Instrument.USBSegmentCount, 42);
    const std::string refusal = "Error: Sweep needs 42 frequency segments, the instrument holds 40 (up to 900.1 MHz)!";
    EXPECT_EQ(settings.Status, std::vector<std::string>{refusal}) << "the settings already say so";

    Window.PressSweep();
    EXPECT_TRUE(Window.Idle());
    EXPECT_EQ(Window.LastStatus(), refusal);
    EXPECT_EQ(EmulatorRequestCount(13), starts) << "the instrument never sweeps";
    EXPECT_EQ(EmulatorRequestCount(73), segments) << "no part of the table is loaded";
    EXPECT_EQ(CaptureThreadMain, nullptr);

    SetUpSweep(201, 1e6, 500e6);
    Window.PressSweep();
    ASSERT_TRUE(PumpUntil([&] { return Window.Idle(); })) << Window.LastStatus();
    EXPECT_EQ(EmulatorRequestCount(13), starts + 1);
    ExpectS21OfTheTwoPort();
}

// The first sweep of the series gets no sync pulse; the no-sync choice of the hardware setup
// decides whether the series goes on.
TEST_F(SweepEngine, LostSyncRestartsOrEndsTheSeries) {
    struct Case {
        const char* choice;
        bool stopOnNosync, restartOnNosync;
        bool seriesGoesOn;
    } cases[] = {
        {"restart on no sync", true, true, true},
        {"stop on no sync", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        // The emulator counts the dropped sweeps from the setting's last change.
        WriteEmulatorIni("DropSync=0\n");
        ASSERT_TRUE(Find_USB_Devices());
        TwoPortSeries("DropSync=1\n");
        Sweep.StopOnNosync = c.stopOnNosync;
        Sweep.RestartOnNosync = c.restartOnNosync;
        std::remove((ProgramFolder() + "statistics").c_str());
        const int64_t beeps = ErrorBeepCount();

        Window.PressCont();
        ASSERT_TRUE(PumpUntil([] { return Sweep.SeriesSweepCount >= 1; }));
        EXPECT_NE(ReadFileBytes(ProgramFolder() + "statistics").find("No Sync Found: Main"), std::string::npos);
        if (c.seriesGoesOn) {
            ASSERT_TRUE(PumpUntil([] { return Sweep.SeriesSweepCount >= 2; }));
            EXPECT_FALSE(Sweep.NoSyncFlag) << "the next sweep has its pulse";
            ExpectS21OfTheTwoPort();
            Window.ReleaseSweep();
            EXPECT_EQ(ErrorBeepCount(), beeps);
        } else {
            ASSERT_TRUE(PumpUntil([&] { return Window.Idle(); }));
            EXPECT_EQ(Sweep.SeriesSweepCount, 1);
            EXPECT_TRUE(Sweep.NoSyncFlag);
            EXPECT_EQ(ErrorBeepCount(), beeps + 1);
        }
        EXPECT_TRUE(Window.Idle());
    }
}

}  // namespace
