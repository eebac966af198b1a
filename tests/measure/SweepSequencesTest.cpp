#include "measure/SweepSequences.h"

#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/CalibrationViews.h"
#include "tests/support/ErrorBox.h"
#include "tests/support/MeasureViews.h"
#include "tests/support/StandInMainWindow.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

constexpr const char* Caption = "Multiport S-Parameter Measurement";
constexpr int32_t Points = 4;

// The main window's sweep side: its sequence calls go to the engine with the test's window.
class TSequenceStandIn : public TStandInMainWindow {
public:
    explicit TSequenceStandIn(TRecordingSequenceWindow& window) : Window(window) {}
    void MeasureSParameters() override { quib::MeasureSParameters(Window); }
    void SParameterSequenceInterrupted() override { quib::SParameterSequenceInterrupted(); }
    TRecordingSequenceWindow& Window;
};

// What the program looks like whenever a prompt is shown.
struct TAtPrompt {
    std::string Text;
    bool WindowEnabled;
    int32_t CalOption;
    int32_t SeqState;
    int32_t Direction;
    double Port1Extension, Port2Extension;
};

class TWatchingDialogs : public TTestDialogs {
public:
    explicit TWatchingDialogs(const TRecordingSequenceWindow& window) : Window(window) {}
    TPromptReply Respond(const TPrompt& prompt) override {
        Seen.push_back({prompt.Text, Window.Enabled, Calibration.DisplayCalOption, Sweep.SeqState, Sweep.MeasDirection,
                        Calibration.PortExtDelay1, Calibration.PortExtDelay2});
        return TTestDialogs::Respond(prompt);
    }
    const TRecordingSequenceWindow& Window;
    std::vector<TAtPrompt> Seen;
};

class Sequences : public ::testing::Test {
protected:
    void SetUp() override {
        // No capture device: a pass the sequence starts fails at the capture start.
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-sequence-test", 1);
        App.StartingUp = false;
        Sweep.NumPoints = Points;
        AllocatePointArrays();
        Analyzer.Open();
    }
    void TearDown() override { unsetenv("PULSE_SERVER"); }

    TRecordingSequenceWindow Window;
    TSequenceStandIn Main{Window};
    TWatchingDialogs Dialogs{Window};
    TFakeUSBDevice Analyzer;
};

TEST(SequencePrompt, TerminalsWithOrWithoutAutomaticTestSet) {
    EXPECT_EQ(SequencePrompt(1, 2, false), "Terminal 1 => Terminal 2");
    EXPECT_EQ(SequencePrompt(2, 1, false), "Terminal 2 => Terminal 1");
    EXPECT_EQ(SequencePrompt(1, 2, true), "Terminal 1 <=> Terminal 2");
    EXPECT_EQ(SequencePrompt(123, 3, false), "Terminal 12 => Terminal 3") << "at most two characters";
}

// Cancel at the first prompt: the direction the sequence began with, the window and the
// calibration option come back; the buffers stay invalid.
TEST_F(Sequences, CancelAtTheFirstPromptRestoresWhatTheSequenceTook) {
    for (bool autoTestSet : {false, true}) {
        SCOPED_TRACE(autoTestSet ? "automatic test set" : "manual reversal");
        App.TestSetAvailable = App.TestSetAuto = autoTestSet;
        Calibration.DisplayCalOption = 4;
        Calibration.AcquisitionCalOption = 1;
        Sweep.S2PBufferValid = true;
        Main.BackwdClick();
        Dialogs.AnswerMessage(autoTestSet ? "Terminal 1 <=> Terminal 2" : "Terminal 1 => Terminal 2", mrCancel, Caption);
        StartTwoPortSequence();
        Main.MeasureSParameters();

        ASSERT_EQ(Dialogs.Seen.size(), 1u);
        const TAtPrompt& p = Dialogs.Seen[0];
        EXPECT_FALSE(p.WindowEnabled);
        EXPECT_EQ(p.CalOption, 1) << "the acquisition option is in force during the sequence";
        EXPECT_EQ(p.Direction, 0) << "the sequence starts forward";
        EXPECT_EQ(Sweep.SweepRequester, 128);
        EXPECT_EQ(Sweep.SweepMask, autoTestSet ? 15 : 3);

        EXPECT_TRUE(Window.Enabled);
        EXPECT_EQ(Calibration.DisplayCalOption, 4);
        EXPECT_EQ(Sweep.MeasDirection, 2) << "the direction of the start again";
        EXPECT_FALSE(Sweep.S2PBufferValid);
        EXPECT_FALSE(Main.SweepDown);
        EXPECT_FALSE(SequenceRunning());
        Dialogs.Seen.clear();
    }
}

TEST_F(Sequences, CancelAtTheSecondPromptLeavesTheDirectionReversed) {
    Calibration.DisplayCalOption = 2;
    Calibration.AcquisitionCalOption = 0;
    Sweep.SeqState = 3;
    Sweep.PortPair = {1, 3};
    Dialogs.AnswerMessage("Terminal 3 => Terminal 1", mrCancel, Caption);
    Main.MeasureSParameters();
    ASSERT_EQ(Dialogs.Seen.size(), 1u);
    EXPECT_EQ(Dialogs.Seen[0].Direction, 2);
    EXPECT_EQ(Dialogs.Seen[0].CalOption, 0);
    EXPECT_TRUE(Window.Enabled);
    EXPECT_EQ(Calibration.DisplayCalOption, 2);
    EXPECT_EQ(Sweep.MeasDirection, 2);
    EXPECT_FALSE(SequenceRunning());
}

// Neither the window nor the calibration option may stay taken when a step cannot go on: no
// instrument, a pass that does not start, a manual stop.
TEST_F(Sequences, EveryEarlyEndGivesTheWindowAndTheOptionBack) {
    Calibration.DisplayCalOption = 3;
    Calibration.AcquisitionCalOption = 2;

    Instrument.USBDeviceOpen = false;
    Dialogs.AnswerMessage("Error: Driver or connection problem!", mrOk, "Error");
    StartTwoPortSequence();
    Main.MeasureSParameters();
    EXPECT_TRUE(Window.Enabled);
    EXPECT_EQ(Calibration.DisplayCalOption, 3);
    EXPECT_FALSE(SequenceRunning());

    // The prompt is answered, but the pass cannot record: the sequence ends with the sweep.
    Instrument.USBDeviceOpen = true;
    Dialogs.AnswerMessage("Terminal 1 => Terminal 2", mrOk, Caption);
    StartTwoPortSequence();
    Main.MeasureSParameters();
    EXPECT_EQ(Main.LastStatus(), "ERROR: Sound Device does not support chosen settings!");
    EXPECT_FALSE(Dialogs.Seen.empty());
    EXPECT_FALSE(Dialogs.Seen.back().WindowEnabled);
    EXPECT_TRUE(Window.Enabled);
    EXPECT_EQ(Calibration.DisplayCalOption, 3);
    EXPECT_FALSE(SequenceRunning());
    EXPECT_EQ(Sweep.SweepRequester, 0);

    // A step for a state the sequence does not have does nothing, and takes nothing.
    Sweep.SeqState = 7;
    Main.MeasureSParameters();
    EXPECT_TRUE(Window.Enabled);
    EXPECT_EQ(Calibration.DisplayCalOption, 3);

    // An interruption without a running sequence touches nothing.
    Window.Enabled = false;
    SParameterSequenceInterrupted();
    EXPECT_FALSE(Window.Enabled);
}

// The last step: the twelve-term correction only with the acquisition option 3 and a complete
// current calibration of the direction (status 63, or 55 without isolation).
TEST_F(Sequences, AllFourAcquiredCorrectedByTwelveTermsOnlyWhenComplete) {
    struct Case {
        int32_t option;
        uint32_t status;
        bool corrected;
    } cases[] = {
        {3, 63, true}, {3, 55, true}, {3, 31, false}, {3, 7, false}, {2, 63, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("option " + std::to_string(c.option) + ", status " + std::to_string(c.status));
        SizeCalibrationArrays(Points);
        AllocatePointArrays();
        Calibration.CalStandardModel = 1;  // ideal thru
        Calibration.CalStatus = {c.status, 0, c.status, 0};
        Calibration.CalSourceSlots = {0, 0, 0, 2, 2, 2};
        Calibration.AcquisitionCalOption = c.option;
        Calibration.DisplayCalOption = 4;
        std::vector<TTwoPort> dut;
        for (int32_t i = 0; i < Points; ++i) {
            TPortErrors f = ForwardErrors(i), r = ReverseErrors(i);
            f.Ex = r.Ex = 0;  // so that the calibration without isolation is complete too
            InstallTwoPortCalibration(i, f, r, 1.0, 0.0);
            dut.push_back(SampleDevice(i));
            MeasureDevice(i, f, r, dut.back());
            for (int32_t k = 0; k < 4; ++k) Calibration.UndeembeddedS[k][i] = {0.1 * k, 0.01 * i};
        }
        Sweep.SeqState = 15;
        Sweep.SequenceStartForward = false;
        Main.MeasureSParameters();

        for (int32_t i = 0; i < Points; ++i) {
            const TTwoPort& s = dut[i];
            const TCx expected[4] = {s.S21, s.S11, s.S12, s.S22};
            for (int32_t k = 0; k < 4; ++k) {
                const TCx want = c.corrected ? expected[k] : TCx(0.1 * k, 0.01 * i);
                const TCx got = ToC(*(DataSpaceBlock(k) + i));
                EXPECT_NEAR(std::abs(got - want), 0, 1e-9) << "block " << k << " point " << i;
            }
            // The two-port buffer holds the result: S21, S11 forward, S12, S22 reverse.
            EXPECT_EQ(ToC(Sweep.S2PForward[i]), ToC(*(DataSpaceBlock(0) + i)));
            EXPECT_EQ(ToC(Sweep.S2PForward[Points + i]), ToC(*(DataSpaceBlock(1) + i)));
            EXPECT_EQ(ToC(Sweep.S2PReverse[i]), ToC(*(DataSpaceBlock(2) + i)));
            EXPECT_EQ(ToC(Sweep.S2PReverse[Points + i]), ToC(*(DataSpaceBlock(3) + i)));
        }
        EXPECT_TRUE(Sweep.S2PBufferValid);
        EXPECT_TRUE(Display.RedrawRequested);
        EXPECT_EQ(Main.LastStatus(), "S-parameters acquired successfully");
        EXPECT_EQ(Sweep.MeasDirection, 2) << "the sequence had started in reverse";
        EXPECT_TRUE(Window.Enabled);
        EXPECT_EQ(Calibration.DisplayCalOption, 4);
    }
}

TEST_F(Sequences, ARefusedOverwriteLeavesTheSavingToTheUser) {
    Window.ToFile = true;
    for (bool written : {true, false}) {
        Window.SaveAnswer = written;
        Sweep.S2PBufferValid = false;
        Sweep.SeqState = 15;
        Main.MeasureSParameters();
        EXPECT_EQ(Main.LastStatus(), written ? "S-parameters acquired successfully"
                                             : "S-parameters acquired successfully, save manually!");
        EXPECT_EQ(Sweep.S2PBufferValid, written);
        EXPECT_TRUE(Window.Enabled);
    }
    EXPECT_EQ(Window.Saves, 2);
}

// The three pairs come in the order (1, 2), (1, 3), (2, 3), each with the extensions of its
// terminals on the analyzer ports; every pair's result lands in the three-port blocks, a later
// pair's reflection over an earlier one's.
TEST_F(Sequences, ThreePortPairsInOrderAndTheLaterPairWins) {
    Calibration.PortExtDelay1 = 1e-9;
    Calibration.PortExtDelay2 = 2e-9;
    Sweep.TerminalPortExtension[3] = 3e-9;
    ASSERT_TRUE(StartThreePortSequence());
    EXPECT_EQ(Sweep.NumPorts, 3);
    const struct {
        const char* prompt;
        double port1, port2;
    } steps[] = {
        {"Terminal 1 => Terminal 2", 1e-9, 2e-9},
        {"Terminal 1 => Terminal 3", 1e-9, 3e-9},
        {"Terminal 2 => Terminal 3", 2e-9, 3e-9},
    };
    // Each pair's result: S21, S11, S12, S22 of pair p as p + 0.1 k.
    auto fillPair = [](int p) {
        for (int32_t k = 0; k < 4; ++k) std::fill_n(DataSpaceBlock(k), Points, TComplex{p + 0.1 * k, 0});
    };
    for (int p = 0; p < 3; ++p) {
        Dialogs.AnswerMessage(steps[p].prompt, mrCancel, Caption);
        WMNextPortPair(Window);
        ASSERT_EQ(Dialogs.Seen.size(), size_t(p + 1));
        EXPECT_EQ(Dialogs.Seen[p].Port1Extension, steps[p].port1) << steps[p].prompt;
        EXPECT_EQ(Dialogs.Seen[p].Port2Extension, steps[p].port2) << steps[p].prompt;
        EXPECT_FALSE(Sweep.S3PBufferValid);
        fillPair(p);
    }
    WMNextPortPair(Window);  // the last: nothing more to measure
    EXPECT_TRUE(Sweep.S3PBufferValid);
    EXPECT_EQ(Calibration.PortExtDelay1, 1e-9);
    EXPECT_EQ(Calibration.PortExtDelay2, 2e-9);

    // S(r, c) in block 10 + 3 r + c: {pair, k} of the value expected there.
    const struct { int32_t r, c, pair, k; } expected[] = {
        {1, 1, 1, 1}, {1, 2, 0, 2}, {1, 3, 1, 2}, {2, 1, 0, 0}, {2, 2, 2, 1},
        {2, 3, 2, 2}, {3, 1, 1, 0}, {3, 2, 2, 0}, {3, 3, 2, 3},
    };
    for (const auto& e : expected)
        EXPECT_DOUBLE_EQ(DataSpaceBlock(10 + 3 * e.r + e.c)[Points - 1].Re, e.pair + 0.1 * e.k)
            << "S" << e.r << e.c;
}

TEST_F(Sequences, ThreePortSequenceNeedsTheSweepButtonUp) {
    Main.SweepDown = true;
    EXPECT_FALSE(StartThreePortSequence());
    EXPECT_EQ(Sweep.NumPorts, 2);
}

// A terminal without an extension of its own takes that of analyzer port 2, never the marker
// value that says it has none.
TEST_F(Sequences, TerminalThreeWithoutExtensionTakesPortTwos) {
    Calibration.PortExtDelay1 = 5e-10;
    Calibration.PortExtDelay2 = 7e-10;
    ASSERT_TRUE(StartThreePortSequence());
    ASSERT_EQ(Sweep.PortSequence.size(), 3u);
    EXPECT_EQ(Sweep.PortSequence[0].ExtensionJ, 7e-10);
    EXPECT_EQ(Sweep.PortSequence[1].ExtensionI, 5e-10);
    EXPECT_EQ(Sweep.PortSequence[1].ExtensionJ, 7e-10);
}

// The test set follows the direction commands: the USB switch-box request, or on the parallel
// port its control register with the other lines kept.
TEST_F(Sequences, DirectionSwitchesTheTestSet) {
    App.TestSetAvailable = true;
    SwitchTestSetDirection(2);
    SwitchTestSetDirection(0);
    const auto sent = Analyzer.State().TransfersOf(98);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Value, App.ReverseSwitchBit);
    EXPECT_EQ(sent[1].Value, App.ForwardSwitchBit);

    App.TestSetAvailable = false;
    SwitchTestSetDirection(2);
    EXPECT_EQ(Analyzer.State().TransfersOf(98).size(), 2u) << "no test set, no request";
}

TEST(IsolationOff, BothCurrentSlotsLoseTheirIsolationAndTheSourcesFollow) {
    TRecordingCalibrationView view;
    Calibration.CalStatus = {0x3F, 0x3F, 0x1F, 0x0F};
    Calibration.MasterCalStoredStatus = {0, 0};
    IsolationOff();
    EXPECT_EQ(Calibration.CalStatus, (std::array<uint32_t, 4>{0x37, 0x3F, 0x17, 0x0F}));
    EXPECT_EQ(Calibration.CalSourceCode[0], 6) << "current thru, no isolation";
    EXPECT_EQ(view.Count("label"), 1);
    EXPECT_EQ(view.Count("window"), 1);
}

}  // namespace
