// A full two-port calibration as a user makes it: the main window's "Calibrate" opens the
// calibration window, the keys measure the standards of both directions, and each prompt is
// answered by connecting that standard to the emulated analyzer (its emulator.ini). The analyzer
// has its typical error box, which the calibration must take away: a two-port measured
// afterwards reads as the file it is made of. The calibration then goes to a file and comes back
// into a program started afresh, with the same result.
#include "app/FormMain.h"

#include "calibration/gui/FormCalFull.h"
#include "calibration/gui/USlidingLoad.h"
#include "calibration/gui/XYGraphics.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/TextFiles.h"
#include "files/CalFile.h"
#include "measure/DataSpaces.h"
#include "platform/Dialogs.h"
#include "state/DisplayState.h"
#include "state/SweepRequesters.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/support/EmulatedCalibrator.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <complex>
#include <cstdlib>
#include <memory>
#include <utility>

using namespace quib;
using namespace quib::test;

namespace {

const std::string TwoPort = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

// The user at the analyzer: every connect prompt of the calibration is answered by connecting
// the standard it names. Any other prompt is a failure.
class TStandardConnector : public TPromptResponder {
public:
    explicit TStandardConnector(const TProgramHome& home) : Home(home) { Previous = SetPromptResponder(this); }
    ~TStandardConnector() override { SetPromptResponder(Previous); }

    TPromptReply Respond(const TPrompt& prompt) override {
        static const std::pair<const char*, const char*> Standards[] = {
            {"Connect SHORT to NWA output!", "short"},
            {"Connect OPEN to NWA output!", "open"},
            {"Connect LOAD to NWA output!", "load"},
            {"Connect NWA input with output!", "thru"},
            // Nothing connected: both ports open.
            {"Disconnect all NWA ports!", "open"},
        };
        TPromptReply reply;
        if (std::find(Expected.begin(), Expected.end(), prompt.Text) != Expected.end()) {
            Prompts.push_back(prompt.Text);
            reply.Answer = mrOk;
            return reply;
        }
        if (prompt.Caption == "Calibration" && prompt.Text == "Connect/adjust SLIDING LOAD to NWA output!" &&
            !SlidingPositions.empty()) {
            Home.WriteEmulatorIni({{"DUT", SlidingPositions.front()}});
            SlidingPositions.erase(SlidingPositions.begin());
            Prompts.push_back(prompt.Text);
            reply.Answer = mrOk;
            return reply;
        }
        for (const auto& [text, standard] : Standards) {
            if (prompt.Caption == "Calibration" && prompt.Text == text) {
                Home.WriteEmulatorIni({{"DUT", standard}});
                Prompts.push_back(prompt.Text);
                reply.Answer = mrOk;
                return reply;
            }
        }
        ADD_FAILURE() << "unexpected prompt: " << prompt.Caption << ": " << prompt.Text;
        reply.Answer = prompt.EscapeAnswer;
        return reply;
    }

    std::vector<std::string> Prompts;
    // The one-port files the slider's next positions present, in turn.
    std::vector<std::string> SlidingPositions;
    // Messages the test expects besides the prompts to connect.
    std::vector<std::string> Expected;

private:
    const TProgramHome& Home;
    TPromptResponder* Previous = nullptr;
};

class FullCalibration : public TEmulatedMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TEmulatedMainWindow::SetUp());
        Home.WriteEmulatorIni({{"ErrorBox", "typical"}, {"NoiseDb", "-90"}, {"Speed", "fast"}, {"DUT", "open"}});
    }
    void Start() {
        ASSERT_NO_FATAL_FAILURE(StartForm());
        ASSERT_NE(FormCalFull, nullptr);
    }

    // Traces 1..4 show S21, S11, S12, S22, so that a sweep measures all four.
    static void ShowFourTraces() {
        Traces.TraceEnabled = {};
        for (int32_t n = 1; n <= 4; ++n) {
            Traces.TraceEnabled[static_cast<size_t>(n)] = true;
            Traces.TraceType[static_cast<size_t>(n)] = n - 1;
        }
    }

    bool Idle() const { return !Form->SpeedButtonSweep->isChecked() && Sweep.SweepIdle; }

    // One step by its key in the calibration window, until its standard is stored.
    void Measure(char key, uint32_t bit) {
        const size_t slot = static_cast<size_t>(Sweep.MeasDirection);
        QTest::keyClick(FormCalFull, key);
        ASSERT_TRUE(PumpUntil([&] { return (Calibration.MeasuredStandards[slot] & bit) && Idle() && FormCalFull->FormEnabled(); }))
            << "key " << key << ": " << Form->StatusBar1->currentMessage().toStdString();
        EXPECT_FALSE(Sweep.NoSyncFlag) << "key " << key;
    }

    void CalibrateDirection() {
        Measure('s', CalShort);
        Measure('o', CalOpen);
        Measure('l', CalLoad);
        Measure('c', CalIsolation);
        Measure('t', CalThru);
        Measure('r', CalThruMatch);
    }

    // A sweep of all four S-parameters of the DUT file; each reads as the file within the limits
    // (by default 0.05 dB and 0.5 degree) at every point.
    void ExpectTheDutCorrected(const std::string& when, double dbLimit = 0.05, double degLimit = 0.5) {
        Home.WriteEmulatorIni({{"DUT", TwoPort}});
        ShowFourTraces();
        Form->SpeedButtonSweep->click();
        ASSERT_TRUE(PumpUntil([&] { return Idle(); })) << Form->StatusBar1->currentMessage().toStdString();
        ASSERT_TRUE(Sweep.S2PBufferValid) << when << ": the sweep was not corrected as a two-port";
        const std::vector<TSParameters> dut = DutOnGrid(TwoPort);
        const std::pair<int32_t, TPhasor TSParameters::*> blocks[] = {
            {0, &TSParameters::S21}, {1, &TSParameters::S11}, {2, &TSParameters::S12}, {3, &TSParameters::S22}};
        for (const auto& [block, which] : blocks) {
            const TComplex* data = DataSpaceBlock(block);
            ASSERT_NE(data, nullptr);
            int wrong = 0;
            for (int32_t i = 0; i < Sweep.NumPoints && wrong < 5; ++i) {
                const TCx expected = dut[static_cast<size_t>(i)].*which;
                const double db = Db(ToCx(data[i])) - Db(expected);
                const double deg = DegreesBetween(ToCx(data[i]), expected);
                if (std::abs(db) > dbLimit || std::abs(deg) > degLimit) {
                    ++wrong;
                    ADD_FAILURE() << when << ": block " << block << " point " << i << " at " << Sweep.Frequencies[i]
                                  << " Hz: " << db << " dB, " << deg << " degrees off";
                }
            }
        }
    }

};

TEST_F(FullCalibration, SOLTOfBothDirectionsCorrectsTheErrorBoxAndComesBackFromItsFile) {
    Start();
    SetSweep(41, 10e6, 60e6);  // the DUT file's range
    TStandardConnector user(Home);

    Form->Calibrate1Click();
    ASSERT_TRUE(FormCalFull->isVisible());
    EXPECT_FALSE(FormCalFull->GroupDir->isHidden()) << "the emulated analyzer has a test set";
    FormCalFull->RadioFWD->click();
    CalibrateDirection();
    QTest::keyClick(FormCalFull, '<');
    ASSERT_EQ(Sweep.MeasDirection, 2);
    CalibrateDirection();

    constexpr uint32_t Full = CalReflect | CalIsolation | CalThru | CalThruMatch;
    EXPECT_EQ(Calibration.CalStatus[0], Full);
    EXPECT_EQ(Calibration.CalStatus[2], Full);
    EXPECT_EQ(user.Prompts.size(), 12u);
    // Every group measured in both directions: every circle green, every term switched on.
    for (TShape* shape : {FormCalFull->ShapeS, FormCalFull->ShapeO, FormCalFull->ShapeL, FormCalFull->ShapeAll,
                          FormCalFull->ShapeIso, FormCalFull->ShapeThru, FormCalFull->ShapeMatch})
        EXPECT_EQ(shape->BrushColor(), MakeColor(0, 255, 0));
    EXPECT_TRUE(FormCalFull->CheckTM->isChecked());
    EXPECT_EQ(Form->LabelCal->text(), "Cal");
    QTest::keyClick(FormCalFull, Qt::Key_Escape);
    EXPECT_FALSE(FormCalFull->isVisible());

    ExpectTheDutCorrected("calibrated");
    const std::string file = ProgramFolder() + "twoport-e2e.cal";
    ASSERT_TRUE(WriteCalFile(file, "full calibration"));

    // A program that starts afresh knows nothing of it until the file is read: without the
    // calibration the end of the last run kept for the mode.
    StopForm();
    ASSERT_TRUE(CheckFileExists(ProgramFolder() + "QUIB.cal"));
    DeleteFileForced(ProgramFolder() + "QUIB.cal");
    ResetProgramState();
    Home.WriteEmulatorIni({{"ErrorBox", "typical"}, {"NoiseDb", "-90"}, {"Speed", "fast"}, {"DUT", "open"}});
    Start();
    EXPECT_EQ(Calibration.CalStatus[0], 0u);
    ASSERT_TRUE(ReadCalFile(file));
    EXPECT_EQ(Sweep.NumPoints, 41);
    EXPECT_EQ(Calibration.CalStatus[0], Full);
    EXPECT_EQ(Calibration.CalStatus[2], Full);
    EXPECT_EQ(Form->LabelCal->text(), "Cal");
    ExpectTheDutCorrected("reloaded");
}

// The user who only starts the calibration: the electronic calibrator connects the standards.
// Every box is recorded and confirmed; none may ask to connect anything.
class TBoxRecorder : public TPromptResponder {
public:
    TBoxRecorder() { Previous = SetPromptResponder(this); }
    ~TBoxRecorder() override { SetPromptResponder(Previous); }
    TPromptReply Respond(const TPrompt& prompt) override {
        Texts.push_back(prompt.Text);
        EXPECT_EQ(prompt.Text.find("Connect"), std::string::npos) << prompt.Text;
        TPromptReply reply;
        reply.Answer = mrOk;
        return reply;
    }
    std::vector<std::string> Texts;

private:
    TPromptResponder* Previous = nullptr;
};

TEST_F(FullCalibration, ElectronicCalibratorSOLTOfBothDirectionsWithItsOwnModels) {
    TEmulatedCalibrator calibrator;  // Zentrim.so in the program folder, attached
    Start();
    SetSweep(41, 10e6, 60e6);
    TBoxRecorder boxes;

    Form->Calibrate1Click();
    ASSERT_TRUE(FormCalFull->isVisible());
    EXPECT_EQ(FormCalFull->windowTitle(), "Full Calibration - Zentrim auto-calibrator ONLINE!");
    ASSERT_TRUE(FormCalFull->AutoCal->menuAction()->isVisible());

    // The kit takes the calibrator's models: five splines of its own standards.
    ASSERT_TRUE(FormCalFull->DownloadMC->isVisible());
    FormCalFull->DownloadMC->trigger();
    EXPECT_EQ(Calibration.CalStandardModel, 2);
    EXPECT_EQ(Calibration.CalStdName, "Zentrim V1");
    EXPECT_EQ(Calibration.CalExtModelExpr[1], "spline0");

    FormCalFull->AutoSOLTBoth->trigger();
    ASSERT_TRUE(PumpUntil([&] { return Calibration.AutoCalStep == 255 && Idle() && FormCalFull->FormEnabled(); }))
        << Form->StatusBar1->currentMessage().toStdString();

    constexpr uint32_t SOLT = CalReflect | CalThru | CalThruMatch;
    EXPECT_EQ(Calibration.CalStatus[0] & SOLT, SOLT);
    EXPECT_EQ(Calibration.CalStatus[2] & SOLT, SOLT);
    ASSERT_FALSE(boxes.Texts.empty());
    EXPECT_EQ(boxes.Texts.back(), ZentrimSuccessText);
    // Every standard of both directions was switched by the calibrator, none by a hand, and the
    // calibrator went back to its thru at the end.
    for (const char* line : {"_SetSOLT 0", "_SetSOLT 1", "_SetSOLT 2"}) EXPECT_GE(calibrator.Count(line), 2) << line;
    EXPECT_GE(calibrator.Count("_SetSOLT 3"), 4);
    EXPECT_NE(FormCalFull->StatusBar1->currentMessage().toStdString().find("successfully"), std::string::npos)
        << FormCalFull->StatusBar1->currentMessage().toStdString();
    QTest::keyClick(FormCalFull, Qt::Key_Escape);

    ExpectTheDutCorrected("calibrated by the electronic calibrator", 0.1, 1.0);
}

// The analyzer unplugged while the electronic calibrator's sequence waits for its first
// standard, before that standard's sweep starts or while it runs: the sweep ends with the status
// naming the analyzer, and the sequence ends with it instead of leaving the window waiting for a
// sweep that will not come. Nothing is taken for a measured standard, and once the analyzer is
// back an ordinary sweep measures and is not stored as a standard.
TEST_F(FullCalibration, UnpluggedAnalyzerEndsTheCalibratorsSequenceThatWaitedForItsSweep) {
    const std::string unplugged = "Could not find USB device QX7MRL-QUIB 3 with vid=$20A0 and pid=$4118 !";
    struct Case {
        const char* name;
        bool duringTheSweep;
    } cases[] = {{"unplugged before the standard's sweep", false}, {"unplugged during the standard's sweep", true}};
    TEmulatedCalibrator calibrator;
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Home.WriteEmulatorIni({{"Connected", "1"}, {"Speed", c.duringTheSweep ? "realtime" : "fast"}, {"DUT", "open"}});
        SetSweep(c.duringTheSweep ? 2001 : 41, 10e6, 60e6);
        Calibration.MeasuredStandards = {};
        Form->Calibrate1Click();
        ASSERT_TRUE(FormCalFull->isVisible());
        ASSERT_TRUE(FormCalFull->AutoCal->menuAction()->isVisible());
        {
            TBoxRecorder boxes;
            if (!c.duringTheSweep) {
                Home.WriteEmulatorIni({{"Connected", "0"}});
                ASSERT_TRUE(Instrument.USBDeviceOpen) << "the program learns of it only from the sweep";
            }
            FormCalFull->AutoSOLTBoth->trigger();
            if (c.duringTheSweep) {
                ASSERT_TRUE(PumpUntil([] { return Sweep.SweepPoint > 0; }))
                    << Form->StatusBar1->currentMessage().toStdString();
                ASSERT_EQ(Sweep.SweepRequester, RequesterShort);
                Home.WriteEmulatorIni({{"Connected", "0"}});
            }
            ASSERT_TRUE(PumpUntil([&] { return Calibration.AutoCalStep == 255 && Idle() && FormCalFull->FormEnabled(); }))
                << "the window still waits at step " << int(Calibration.AutoCalStep) << ": "
                << Form->StatusBar1->currentMessage().toStdString();
            EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString(), unplugged);
            EXPECT_EQ(Calibration.MeasuredStandards[0], 0u);
            EXPECT_EQ(Calibration.MeasuredStandards[2], 0u);
            EXPECT_TRUE(std::find(boxes.Texts.begin(), boxes.Texts.end(), ZentrimSuccessText) == boxes.Texts.end());
        }

        Home.WriteEmulatorIni({{"Connected", "1"}, {"Speed", "fast"}});
        SetSweep(41, 10e6, 60e6);
        Form->SpeedButtonSweep->click();
        ASSERT_TRUE(PumpUntil([&] { return Idle(); })) << Form->StatusBar1->currentMessage().toStdString();
        EXPECT_TRUE(Instrument.USBDeviceOpen);
        EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString().find("Could not find"), std::string::npos);
        EXPECT_EQ(Calibration.MeasuredStandards[0], 0u) << "an ordinary sweep stored as a standard";
        EXPECT_EQ(Calibration.MeasuredStandards[2], 0u) << "an ordinary sweep stored as a standard";

        QTest::keyClick(FormCalFull, Qt::Key_Escape);
        ASSERT_FALSE(FormCalFull->isVisible());
    }
}

// A one-port of constant reflection over the sweep's range, as the emulator's device.
std::string OnePortFile(const std::string& file, TCx reflection) {
    std::string text = "# MHz S RI R 50\n";
    for (const char* mhz : {"1", "100"})
        text += std::string(mhz) + " " + FloatToStr(reflection.real()) + " " + FloatToStr(reflection.imag()) + "\n";
    WriteFileBytes(file, text);
    return file;
}

// The LOAD of a one-port calibration from a sliding load: five slider positions whose
// reflections lie on a circle around a perfect load, measured through the sliding-load window,
// whose "Apply" makes the circles' centres the LOAD standard. A device measured afterwards reads
// as it is, and a perfect load as nothing: had any single position been taken for the load it
// would read 0.04.
TEST_F(FullCalibration, SlidingLoadPositionsBecomeTheLoadStandard) {
    Start();
    SetSweep(21, 10e6, 60e6);
    TStandardConnector user(Home);
    for (int k = 0; k < 5; ++k)
        user.SlidingPositions.push_back(OnePortFile(Home.Folder + "slider" + std::to_string(k) + ".s1p",
                                                    std::polar(0.04, 2 * 3.14159265358979 * k / 5 + 0.2)));

    Form->Calibrate1Click();
    FormCalFull->RadioFWD->click();
    Measure('s', CalShort);
    Measure('o', CalOpen);
    QTest::keyClick(FormCalFull, 'S');
    ASSERT_NE(SlidingLoadForm, nullptr);
    ASSERT_TRUE(SlidingLoadForm->isVisible());
    EXPECT_FALSE(FormCalFull->FormEnabled()) << "the calibration window waits while the slider is measured";

    user.Expected = {"Not enough measurements (n=0<3)!"};
    SlidingLoadForm->Apply1->trigger();  // nothing measured yet: refused
    EXPECT_EQ(user.Prompts.back(), "Not enough measurements (n=0<3)!");
    EXPECT_EQ(Calibration.MeasuredStandards[0] & CalLoad, 0u);
    for (size_t k = 1; k <= 5; ++k) {
        SlidingLoadForm->Sweep1->trigger();
        ASSERT_TRUE(PumpUntil([&] { return Calibration.SlidingLoadData[0].size() == k && Idle(); }))
            << "position " << k << ": " << Form->StatusBar1->currentMessage().toStdString();
    }
    EXPECT_TRUE(user.SlidingPositions.empty());
    // The chart shows the point's five positions and the circle fitted through them, centred on
    // their fitted centre.
    const TXYGraphics& chart = *SlidingLoadForm->G;
    ASSERT_EQ(chart.Traces.size(), 4u);
    EXPECT_EQ(chart.Traces[0].Points.size(), 5u);
    ASSERT_EQ(chart.Traces[1].Points.size(), 1u);
    const TXYPoint centre = chart.Traces[1].Points[0];
    for (const TXYPoint& p : chart.Traces[0].Points)
        EXPECT_NEAR(std::hypot(p.X - centre.X, p.Y - centre.Y), Calibration.SlidingLoadRadius[0], 1e-3);
    EXPECT_FALSE(SlidingLoadForm->G->grab().isNull());
    SlidingLoadForm->Apply1->trigger();
    ASSERT_TRUE(PumpUntil([] { return SlidingLoadForm == nullptr || !SlidingLoadForm->isVisible(); }));
    EXPECT_NE(Calibration.MeasuredStandards[0] & CalLoad, 0u);
    EXPECT_EQ(Calibration.CalStatus[0] & CalReflect, CalReflect);
    QTest::keyClick(FormCalFull, Qt::Key_Escape);

    const std::pair<const char*, TCx> devices[] = {{"load", TCx(0, 0)}, {"device", TCx(0.3, -0.25)}};
    for (const auto& [name, reflection] : devices) {
        const std::string dut = name == std::string("load") ? "load" : OnePortFile(Home.Folder + "dut.s1p", reflection);
        Home.WriteEmulatorIni({{"DUT", dut}});
        ShowFourTraces();
        Form->SpeedButtonSweep->click();
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
        const TComplex* s11 = DataSpaceBlock(1);
        ASSERT_NE(s11, nullptr);
        for (int32_t i = 0; i < Sweep.NumPoints; ++i)
            EXPECT_LT(std::abs(ToCx(s11[i]) - reflection), 0.005) << name << " point " << i;
    }
}

}  // namespace
