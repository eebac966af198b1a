// The main window sweeping the emulated analyzer as a user drives it: a program folder prepared
// as the demo prepares one, the window's own start-up, clicks on its sweep buttons, and what the
// window then shows (buttons, locked commands, progress, labels, status) and what the data spaces
// hold.
#include "app/FormMain.h"

#include "measure/DataSpaces.h"
#include "core/InstrumentLevels.h"
#include "measure/SweepSequences.h"
#include "calibration/UDeembed.h"
#include "tools/FormDelay.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/support/ProgramHome.h"
#include "state/DisplayState.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace quib;
using namespace quib::test;

namespace {

const std::string OnePort = std::string(QUIB_TEST_FIXTURES) + "/oneport.s1p";
const std::string TwoPort = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

// Every width the progress shape takes and every text of the status bar, as they happen: the
// buffers of a fast emulator may all be worked off within one turn of the event loop.
class TSweepWatcher : public QObject {
public:
    explicit TSweepWatcher(TFormMain& form) : Form(form) {
        form.ShapeProgress->installEventFilter(this);
        connect(form.StatusBar1, &QStatusBar::messageChanged, this,
                [this](const QString& text) { Status.push_back(text.toStdString()); });
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize && !Form.ShapeProgress->isHidden())
            Widths.push_back(Form.ShapeProgress->width());
        return false;
    }
    // A width strictly between the start and the end of the sweep was shown.
    bool PartialProgressShown() const {
        const int full = Form.PaintBox1->width();
        return std::any_of(Widths.begin(), Widths.end(), [full](int w) { return w > 0 && w < full; });
    }
    bool StatusShown(const std::string& text) const {
        return std::find(Status.begin(), Status.end(), text) != Status.end();
    }

    TFormMain& Form;
    std::vector<int> Widths;
    std::vector<std::string> Status;
};

class MainWindowSweep : public TEmulatedMainWindow {
protected:

    // The window's start on the analyzer of the program folder.
    void Start() {
        ASSERT_NO_FATAL_FAILURE(StartForm());
        // The program folder carries the emulated codec's sample-rate calibration: a clean start.
        ASSERT_EQ(Form->StatusBar1->currentMessage(), "QUIB USB Mode started.");
    }

    static void ShowOneTrace(int32_t source) {
        Traces.TraceEnabled = {};
        Traces.TraceEnabled[1] = true;
        Traces.TraceType[1] = source;
    }

    bool Idle() const { return !Form->SpeedButtonSweep->isChecked() && Sweep.SweepIdle; }

    // Block Block of the data spaces against the DUT's parameter Which at every grid point.
    static void ExpectBlockIsTheDut(int32_t block, const std::string& dutFile, TPhasor TSParameters::*which,
                                    const std::string& what) {
        std::vector<TCx> expected;
        for (const TSParameters& p : DutOnGrid(dutFile)) expected.push_back(p.*which);
        const TComplex* data = DataSpaceBlock(block);
        ExpectReadings(TComplexArray(data, data + Sweep.NumPoints), expected, what);
    }

    void ExpectIdleLook() const {
        EXPECT_FALSE(Form->SpeedButtonSweep->isChecked());
        EXPECT_EQ(Form->SpeedButtonSweep->text(), "Single Sweep");
        EXPECT_TRUE(Form->SpeedButtonSweep->isEnabled());
        EXPECT_FALSE(Form->SpeedButtonCont->isChecked());
        EXPECT_TRUE(Form->SpeedButtonCont->isEnabled());
        EXPECT_TRUE(Form->Sweep1->isEnabled());
        EXPECT_TRUE(Form->Calibrate1->isEnabled());
        EXPECT_TRUE(Form->SParameters1->menuAction()->isEnabled());
        EXPECT_TRUE(Form->ShapeProgress->isHidden());
        EXPECT_TRUE(Form->Timer2->isActive());
        EXPECT_FALSE(Sweep.ContinuousCapture);
    }

    TTestDialogs Dialogs;  // nothing may be asked: not at the start, not while sweeping
};

TEST_F(MainWindowSweep, StartAsksForTheSampleRateCalibrationOnlyWhereItIsMissing) {
    // The folder the demo prepares starts clean (Start() checks it); without the calibration in
    // its settings the start asks for it.
    const std::string settings = Home.Folder + "QUIB.ini";
    const std::string prepared = ReadFileBytes(settings);
    std::string text = prepared;
    const size_t at = text.find("SampleRateCalibrated=1");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 22, "SampleRateCalibrated=0");
    WriteFileBytes(settings, text);
    ASSERT_NO_FATAL_FAILURE(StartForm());
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "QUIB USB Mode started.    Recalibrate Sampling Rate!");
    // The window's end saves its settings: the folder is left as the other tests expect it.
    StopForm();
    WriteFileBytes(settings, prepared);
}

TEST_F(MainWindowSweep, SingleS11SweepOfAOnePortFile) {
    Home.WriteEmulatorIni({{"DUT", OnePort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    ShowOneTrace(1);
    Sweep.ProgressTextOn = 1;
    Start();
    SetSweep(121, 10e6, 70e6);
    EXPECT_EQ(Form->Labelfl->text(), "Start = 10 MHz");
    EXPECT_EQ(Form->Labelfr->text(), "Stop = 70 MHz");
    EXPECT_EQ(Form->Labelfc->text(), "Center = 40 MHz");
    EXPECT_EQ(Form->Labelfs->text(), "Span = 60 MHz");

    TSweepWatcher watcher(*Form);
    Form->SpeedButtonSweep->click();
    ASSERT_TRUE(PumpUntil([&] { return Idle(); })) << Form->StatusBar1->currentMessage().toStdString();

    EXPECT_TRUE(watcher.PartialProgressShown());
    EXPECT_TRUE(std::any_of(watcher.Status.begin(), watcher.Status.end(), [](const std::string& s) {
        return s.starts_with("Sweep Progress = ") && s != "Sweep Progress = 0%" && s != "Sweep Progress = 100%";
    }));
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Sweep Progress = 100%");
    ExpectIdleLook();
    EXPECT_FALSE(Sweep.NoSyncFlag);
    EXPECT_FALSE(Sweep.OverloadFlag);
    EXPECT_TRUE(Form->LNoSync->isHidden());
    EXPECT_EQ(Sweep.SeqState, 1) << "only S11 was swept";
    EXPECT_FALSE(Instrument.CaptureMainRunning) << "a single sweep ends its capture";
    ExpectBlockIsTheDut(1, OnePort, &TSParameters::S11, "S11");
}

TEST_F(MainWindowSweep, ContinuousRunLocksTheCommandsUntilTheStopButton) {
    Home.WriteEmulatorIni({{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    ShowOneTrace(0);
    Start();
    SetSweep(51, 10e6, 60e6);

    Form->SpeedButtonCont->click();
    ASSERT_TRUE(PumpUntil([] { return Sweep.SeriesSweepCount >= 3; })) << Form->StatusBar1->currentMessage().toStdString();
    // Between and during the sweeps of the series: the sweeping look, the commands locked, the
    // single-sweep button held down by the series.
    EXPECT_TRUE(Form->SpeedButtonCont->isChecked());
    EXPECT_TRUE(Form->SpeedButtonCont->isEnabled());
    EXPECT_TRUE(Form->SpeedButtonSweep->isChecked());
    EXPECT_FALSE(Form->SpeedButtonSweep->isEnabled());
    EXPECT_EQ(Form->SpeedButtonSweep->text(), "sweeping");
    for (QAction* item : {Form->Sweep1, Form->Calibrate1, Form->CalibrationKit1, Form->Options1->menuAction(),
                          Form->FrequencyRange1->menuAction(), Form->Direction1->menuAction(),
                          Form->SParameters1->menuAction(), Form->Save1->menuAction(), Form->About1})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    EXPECT_EQ(Form->LabelCal->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(Sweep.ContinuousCapture);
    EXPECT_FALSE(Form->Timer2->isActive()) << "a USB sweep redraws only when it is done";
    ExpectBlockIsTheDut(0, TwoPort, &TSParameters::S21, "S21");

    // Released, "Continuous" lets the running sweep end; the single-sweep button, free again,
    // stops it at once.
    Form->SpeedButtonCont->click();
    EXPECT_TRUE(Form->SpeedButtonSweep->isEnabled());
    EXPECT_TRUE(Form->SpeedButtonSweep->isChecked());
    Form->SpeedButtonSweep->click();
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Sweep stopped incomplete!");
    ExpectIdleLook();
    EXPECT_FALSE(Instrument.CaptureMainRunning);

    // Nothing sweeps any more, whatever was still on its way.
    const int32_t count = Sweep.SeriesSweepCount;
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(300);
    PumpUntil([&] { return !wait.isActive(); });
    EXPECT_EQ(Sweep.SeriesSweepCount, count);
    ExpectIdleLook();
}

TEST_F(MainWindowSweep, SweepWithoutSyncPulseStartsAgain) {
    // The next sweep's audio lacks its sync pulse; the default policy sweeps again.
    Home.WriteEmulatorIni(
        {{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}, {"DropSync", "1"}});
    ShowOneTrace(0);
    Start();
    SetSweep(51, 10e6, 60e6);

    Form->SpeedButtonCont->click();
    ASSERT_TRUE(PumpUntil([] { return Sweep.SeriesSweepCount >= 2; })) << Form->StatusBar1->currentMessage().toStdString();
    EXPECT_NE(ReadFileBytes(ProgramFolder() + "statistics").find("No Sync Found: Main"), std::string::npos);
    EXPECT_TRUE(Form->SpeedButtonCont->isChecked()) << "the series goes on";
    ExpectBlockIsTheDut(0, TwoPort, &TSParameters::S21, "S21");

    Form->SpeedButtonCont->click();
    Form->SpeedButtonSweep->click();
    ExpectIdleLook();
}

// ---- The two- and three-port sequences ---------------------------------------------------------

constexpr const char* SequenceCaption = "Multiport S-Parameter Measurement";

// The emulated analyzer switches its direction with the test-set word: the user answers the
// prompts and leaves the device where it is, the analyzer's switch reverses it.
class MainWindowSequence : public MainWindowSweep {
protected:
    // The emulated analyzer reports an automatic test set; without AutoTestSet its option word
    // says that the test set is switched by hand, so that the sequence prompts for each direction.
    void StartOnTheTwoPort(bool autoTestSet) {
        Home.WriteEmulatorIni({{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
        ShowOneTrace(0);
        Start();
        if (!autoTestSet) {
            uint32_t options = 0;
            ASSERT_TRUE(ReadUSBOptions(options));
            ASSERT_TRUE(WriteUSBOptions(options & ~uint32_t(2)));
            App.TestSetAuto = false;
        }
        ASSERT_TRUE(App.TestSetAvailable);
        ASSERT_EQ(HasAutoTestSet(), autoTestSet);
        SetSweep(41, 10e6, 60e6);
    }
    void AnswerPrompts(std::initializer_list<const char*> prompts) {
        for (const char* text : prompts) Dialogs.AnswerMessage(text, mrOk, SequenceCaption);
    }
    // Runs the event loop until the sequence has ended; meanwhile the window must be disabled
    // and the acquisition's calibration option in force.
    bool RunSequence(const std::function<bool()>& done) {
        return PumpUntil([&] {
            if (SequenceRunning()) {
                DisabledMeanwhile = DisabledMeanwhile && !Form->isEnabled();
                OptionMeanwhile = OptionMeanwhile && Calibration.DisplayCalOption == Calibration.AcquisitionCalOption;
            }
            return !SequenceRunning() && done();
        });
    }
    void ExpectTheTwoPortInBlocksAndBuffer() {
        ExpectBlockIsTheDut(0, TwoPort, &TSParameters::S21, "S21");
        ExpectBlockIsTheDut(1, TwoPort, &TSParameters::S11, "S11");
        ExpectBlockIsTheDut(2, TwoPort, &TSParameters::S12, "S12");
        ExpectBlockIsTheDut(3, TwoPort, &TSParameters::S22, "S22");
        const TComplex* blocks = DataSpaceBlock(0);
        const size_t n = size_t(Sweep.NumPoints);
        auto same = [](const TComplex& a, const TComplex& b) { return a.Re == b.Re && a.Im == b.Im; };
        EXPECT_TRUE(std::equal(blocks, blocks + 2 * n, Sweep.S2PForward.begin(), same));
        EXPECT_TRUE(std::equal(blocks + 2 * n, blocks + 4 * n, Sweep.S2PReverse.begin(), same));
    }
    bool DisabledMeanwhile = true;
    bool OptionMeanwhile = true;
};

// Two prompts, the device reversed between them (SeqState 0, 3, 15).
TEST_F(MainWindowSequence, TwoPortForwardThenReverseGivesAllFourParameters) {
    StartOnTheTwoPort(false);
    Calibration.DisplayCalOption = 3;
    Calibration.AcquisitionCalOption = 1;
    AnswerPrompts({"Terminal 1 => Terminal 2", "Terminal 2 => Terminal 1"});
    Form->toMemory1->trigger();
    ASSERT_TRUE(RunSequence([] { return Sweep.S2PBufferValid; })) << Form->StatusBar1->currentMessage().toStdString();

    EXPECT_TRUE(DisabledMeanwhile);
    EXPECT_TRUE(OptionMeanwhile);
    EXPECT_EQ(Sweep.SeqState, 15);
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "S-parameters acquired successfully");
    ExpectTheTwoPortInBlocksAndBuffer();
    EXPECT_TRUE(Form->isEnabled());
    EXPECT_EQ(Calibration.DisplayCalOption, 3);
    EXPECT_TRUE(Form->Forwd->isChecked()) << "back to the direction of the start";
    EXPECT_EQ(Form->LabelDir->text(), "=>");
    ExpectIdleLook();
}

// With an automatic test set one prompt (SeqState 0, 15); the buffer goes to a file.
TEST_F(MainWindowSequence, TwoPortToFileWritesTheBuffer) {
    StartOnTheTwoPort(true);
    const std::string file = ProgramFolder() + "sequence.s2p";
    AnswerPrompts({"Terminal 1 <=> Terminal 2"});
    Dialogs.AnswerSave(file);
    Form->toFile1->trigger();
    ASSERT_TRUE(RunSequence([] { return Sweep.S2PBufferValid; })) << Form->StatusBar1->currentMessage().toStdString();

    EXPECT_EQ(Files.S2PDir, ProgramFolder() + "*.s2p");
    TTouchstone written;
    std::string error;
    ASSERT_TRUE(ReadTouchstoneFile(file, written, error)) << error;
    ASSERT_EQ(written.Points.size(), size_t(Sweep.NumPoints));
    const std::vector<TSParameters> dut = DutOnGrid(TwoPort);
    std::vector<TCx> got, expected;
    for (size_t i = 0; i < dut.size(); ++i) {
        for (TPhasor TSParameters::*p : {&TSParameters::S11, &TSParameters::S21, &TSParameters::S12, &TSParameters::S22}) {
            got.push_back(written.Points[i].*p);
            expected.push_back(dut[i].*p);
        }
    }
    TComplexArray gotValues;
    for (const TCx& z : got) gotValues.push_back({z.real(), z.imag()});
    ExpectReadings(gotValues, expected, "file");
}

// A stop from outside the disabled window (a script, the calibration window) during a pass ends
// the sequence; the window and the calibration option come back.
TEST_F(MainWindowSequence, StopDuringAPassGivesTheWindowBack) {
    StartOnTheTwoPort(false);
    Calibration.DisplayCalOption = 4;
    Calibration.AcquisitionCalOption = 0;
    AnswerPrompts({"Terminal 1 => Terminal 2"});
    Form->toMemory1->trigger();
    ASSERT_TRUE(PumpUntil([] { return Sweep.SweepPoint > 0; }));
    ASSERT_FALSE(Form->isEnabled());
    Form->SpeedButtonSweep->setChecked(false);
    Form->SpeedButtonSweepClick();
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Sweep stopped incomplete!");
    EXPECT_FALSE(SequenceRunning());
    EXPECT_TRUE(Form->isEnabled());
    EXPECT_EQ(Calibration.DisplayCalOption, 4);
    EXPECT_FALSE(Sweep.S2PBufferValid);
    ExpectIdleLook();
}

// Three two-port sequences, one per terminal pair, in the order (1, 2), (1, 3), (2, 3). The
// emulator's device sits between whichever two terminals are measured, so that terminal i of
// pair (i, j) shows its S11 and terminal j its S22; a later pair's reflection replaces an
// earlier one's.
TEST_F(MainWindowSequence, ThreePortSequenceAssemblesTheMatrix) {
    StartOnTheTwoPort(false);
    AnswerPrompts({"Terminal 1 => Terminal 2", "Terminal 2 => Terminal 1", "Terminal 1 => Terminal 3",
                   "Terminal 3 => Terminal 1", "Terminal 2 => Terminal 3", "Terminal 3 => Terminal 2"});
    Form->N3Port2->trigger();
    ASSERT_TRUE(RunSequence([] { return Sweep.S3PBufferValid && Sweep.PortSequence.empty(); }))
        << Form->StatusBar1->currentMessage().toStdString();
    EXPECT_TRUE(DisabledMeanwhile);

    const struct {
        int32_t block;
        TPhasor TSParameters::*p;
        const char* name;
    } matrix[] = {
        {14, &TSParameters::S11, "S(1,1)"}, {15, &TSParameters::S12, "S(1,2)"}, {16, &TSParameters::S12, "S(1,3)"},
        {17, &TSParameters::S21, "S(2,1)"}, {18, &TSParameters::S11, "S(2,2)"}, {19, &TSParameters::S12, "S(2,3)"},
        {20, &TSParameters::S21, "S(3,1)"}, {21, &TSParameters::S21, "S(3,2)"}, {22, &TSParameters::S22, "S(3,3)"},
    };
    for (const auto& m : matrix) ExpectBlockIsTheDut(m.block, TwoPort, m.p, m.name);
    EXPECT_TRUE(Form->isEnabled());
    ExpectIdleLook();
}

// With port extensions on, the sequence first proposes the delay of each device terminal (port 3
// starting from port 2's); each pair is then measured with the delays of the two terminals on
// the analyzer's ports, so every entry of the matrix carries the extensions of its own terminals.
// Afterwards the analyzer ports have the extensions of terminals 1 and 2 again.
TEST_F(MainWindowSequence, ThreePortSequenceAppliesTheProposedExtensionsPerTerminal) {
    StartOnTheTwoPort(false);
    Calibration.PortExtOn = true;
    Calibration.PortExtMode = 0;
    Calibration.PortExtTimeUnit = 0;  // ps
    Calibration.PortExtDelay1 = 100e-12;
    Calibration.PortExtDelay2 = 250e-12;
    UpdateDeembedding();

    // The proposal is answered as the user would: terminal 3 gets 400 ps typed into its field.
    class TProposal : public TTestDialogs {
    public:
        TPromptReply Respond(const TPrompt& prompt) override {
            if (prompt.Caption != "Proposed Port Extensions") return TTestDialogs::Respond(prompt);
            Shown = prompt.Text;
            if (FormDelay) FormDelay->Edit3->setText("400");
            TPromptReply reply;
            reply.Answer = mrOk;
            return reply;
        }
        std::string Shown;
    } dialogs;
    for (const char* text : {"Terminal 1 => Terminal 2", "Terminal 2 => Terminal 1", "Terminal 1 => Terminal 3",
                             "Terminal 3 => Terminal 1", "Terminal 2 => Terminal 3", "Terminal 3 => Terminal 2"})
        dialogs.AnswerMessage(text, mrOk, SequenceCaption);
    Form->N3Port2->trigger();
    EXPECT_EQ(dialogs.Shown, "DUT Port 1: 100 ps\r\nDUT Port 2: 250 ps\r\nDUT Port 3: 250 ps");
    ASSERT_TRUE(RunSequence([] { return Sweep.S3PBufferValid && Sweep.PortSequence.empty(); }))
        << Form->StatusBar1->currentMessage().toStdString();
    EXPECT_DOUBLE_EQ(Sweep.TerminalPortExtension[3], 400e-12);

    const std::array<double, 4> tau{0, 100e-12, 250e-12, 400e-12};
    const struct {
        int32_t row, col;
        TPhasor TSParameters::*p;
    } matrix[] = {
        {1, 1, &TSParameters::S11}, {1, 2, &TSParameters::S12}, {1, 3, &TSParameters::S12},
        {2, 1, &TSParameters::S21}, {2, 2, &TSParameters::S11}, {2, 3, &TSParameters::S12},
        {3, 1, &TSParameters::S21}, {3, 2, &TSParameters::S21}, {3, 3, &TSParameters::S22},
    };
    const std::vector<TSParameters> dut = DutOnGrid(TwoPort);
    for (const auto& m : matrix) {
        // A reflection turns by twice its terminal's delay, a transmission by the sum of both.
        const double delay = tau[size_t(m.row)] + tau[size_t(m.col)];
        std::vector<TCx> expected;
        for (size_t i = 0; i < dut.size(); ++i)
            expected.push_back(dut[i].*m.p * std::polar(1.0, 2 * 3.141592653589793 * Sweep.Frequencies[i] * delay));
        const TComplex* data = DataSpaceBlock(10 + 3 * m.row + m.col);
        ExpectReadings(TComplexArray(data, data + Sweep.NumPoints), expected,
                       "S(" + std::to_string(m.row) + "," + std::to_string(m.col) + ")");
    }
    EXPECT_DOUBLE_EQ(Calibration.PortExtDelay1, 100e-12);
    EXPECT_DOUBLE_EQ(Calibration.PortExtDelay2, 250e-12);
    ExpectIdleLook();
}

TEST_F(MainWindowSweep, InstrumentTemperatureOnceASecondWhenAsked) {
    Home.WriteEmulatorIni({{"Speed", "fast"}});
    App.DispTemp = true;
    Start();
    Form->Timer2Timer();
    EXPECT_TRUE(Form->LTemp->text().startsWith("T=")) << Form->LTemp->text().toStdString();
    EXPECT_TRUE(Form->LTemp->text().endsWith(QString::fromUtf8("\u00B0C")));
    App.DispTemp = false;
    Form->Timer2Timer();
    EXPECT_EQ(Form->LTemp->text(), "");

    // The instrument's supply switched off: "QUIB is OFF" in place of the sweep buttons.
    Instrument.USB_EnergyMode = 0;
    Form->Timer2Timer();
    EXPECT_FALSE(Form->LabelOff->isHidden());
    EXPECT_TRUE(Form->SpeedButtonSweep->isHidden());
    EXPECT_TRUE(Form->SpeedButtonCont->isHidden());
    Instrument.USB_EnergyMode = 1;
    Form->Timer2Timer();
    EXPECT_TRUE(Form->LabelOff->isHidden());
    EXPECT_FALSE(Form->SpeedButtonSweep->isHidden());
}

}  // namespace

// The analyzer unplugged in the middle of a sweep: its codec goes with it. The sweep ends, the
// status bar names the analyzer (not the sound device), nothing is asked, and whoever waits for
// the sweep learns that it ended; once the analyzer is back the next sweep measures.
TEST_F(MainWindowSweep, UnpluggedAnalyzerEndsTheSweepAndTheNextOneMeasuresAfterReplugging) {
    Home.WriteEmulatorIni({{"DUT", OnePort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "realtime"}});
    ShowOneTrace(1);
    Sweep.ProgressTextOn = 1;
    Start();
    TRecordingRemote remote;
    SetSweep(2001, 10e6, 60e6);

    Form->SpeedButtonSweep->click();
    ASSERT_TRUE(PumpUntil([] { return Sweep.SweepPoint > 0; })) << Form->StatusBar1->currentMessage().toStdString();
    Home.WriteEmulatorIni({{"Connected", "0"}});
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString(),
              "Could not find USB device QX7MRL-QUIB 3 with vid=$20A0 and pid=$4118 !");
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    ExpectIdleLook();
    EXPECT_EQ(remote.Ends, std::vector<int32_t>{2}) << "the command client's sweep_stopped";
    EXPECT_EQ(remote.Events.back(), 3) << "the data stream's sweep_stopped";

    Home.WriteEmulatorIni({{"Connected", "1"}, {"Speed", "fast"}});
    SetSweep(121, 10e6, 70e6);
    Form->SpeedButtonSweep->click();
    ASSERT_TRUE(PumpUntil([&] { return Idle(); })) << Form->StatusBar1->currentMessage().toStdString();
    EXPECT_TRUE(Instrument.USBDeviceOpen);
    EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString(), "Sweep Progress = 100%");
    ExpectBlockIsTheDut(1, OnePort, &TSParameters::S11, "S11 after replugging");
    ASSERT_EQ(remote.Ends.size(), 2u);
    EXPECT_NE(remote.Ends[1], 2) << "the second sweep completed";

    // Unplugged while idle: the next sweep cannot record, and the status names the analyzer, not
    // the sound device's settings.
    Home.WriteEmulatorIni({{"Connected", "0"}});
    Form->SpeedButtonSweep->click();
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString(),
              "Could not find USB device QX7MRL-QUIB 3 with vid=$20A0 and pid=$4118 !");
    EXPECT_EQ(remote.Ends, (std::vector<int32_t>{2, remote.Ends[1], 2}));
}
