// The main window as the shell runs it: its close refused while something is busy, its
// keyboard commands, the operation modes with their own parameters and calibration files, the
// picture commands, and what the desktop session tells it.
#include "app/DesktopSession.h"
#include "app/FormMain.h"
#include "app/OperationModes.h"
#include "app/ShellHooks.h"
#include "app/StartUp.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "display/gui/UPrint.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quib;

namespace {

class FormMainShell : public ::testing::Test {
protected:
    void SetUp() override {
        App.StartingUp = false;
        Form = std::make_unique<TFormMain>();
        Form->resize(900, 650);
        Form->show();
    }
    void TearDown() override {
        ShellHooks = TShellHooks{};
        if (Form && !App.Closing) Form->QuitWhenClosed = false;
        Form.reset();
    }
    std::string Status() const { return Form->StatusBar1->currentMessage().toStdString(); }
    // A key as the window system delivers it: to the control with the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == Form.get() ? focus : Form.get(), key, modifiers);
    }

    std::unique_ptr<TFormMain> Form;
};

// ---- Closing ------------------------------------------------------------------------------------

TEST_F(FormMainShell, EachBusyStateRefusesTheCloseAndSaysWhy) {
    struct TCase {
        const char* Name;
        std::function<void(TFormMain&)> Busy;
        std::string Status;
    };
    const std::vector<TCase> cases{
        {"update check", [](TFormMain&) { ShellHooks.VersionCheckBusy = [] { return true; }; },
         "Downloading software update info. Try again in a few seconds!"},
        {"help download", [](TFormMain&) { ShellHooks.HelpDownloadBusy = [] { return true; }; },
         "Downloading PDF. Try again in a few minutes!"},
        {"capture running", [](TFormMain&) { Instrument.CaptureMainRunning = true; },
         "Sound Device Stopped! Try to close the Window again!"},
        {"QF6T sweep",
         [](TFormMain& f) {
             App.InstrumentType = -1;
             f.SpeedButtonSweep->setChecked(true);
         },
         "Sweep Stopped! Try to close the Window again!"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Busy(*Form);
        Scripting.RemoteMode = true;
        Scripting.RemoteStatus = 0;
        EXPECT_FALSE(Form->close());
        EXPECT_TRUE(Form->isVisible());
        EXPECT_FALSE(App.Closing);
        EXPECT_EQ(Status(), c.Status);
        EXPECT_EQ(Scripting.RemoteStatus, 1) << "a script learns that the close failed";
        ShellHooks = TShellHooks{};
        Instrument.CaptureMainRunning = false;
        App.InstrumentType = 0;
    }
    // A QF6T sweep and the capture were stopped by the refusal: the next close goes through.
    EXPECT_FALSE(Form->SpeedButtonSweep->isChecked());
    Scripting.RemoteMode = false;
    EXPECT_TRUE(Form->close());
    EXPECT_TRUE(App.Closing);
}

TEST_F(FormMainShell, CloseSavesTheSettingsAndTheModesCalibration) {
    const std::string folder = ProgramFolder();
    for (const char* file : {"QUCommon.ini", "QUIB.ini", "IStates.ini", "Paths.ini", "QUIB.cal"})
        ASSERT_FALSE(CheckFileExists(folder + file)) << file;
    Sweep.FStart = 3.5e6;
    int memorySaves = 0;
    ShellHooks.SaveMemorySpaces = [&memorySaves] { return ++memorySaves > 0; };
    ASSERT_TRUE(Form->close());
    for (const char* file : {"QUCommon.ini", "QUIB.ini", "IStates.ini", "Paths.ini", "QUIB.cal"})
        EXPECT_TRUE(CheckFileExists(folder + file)) << file;
    EXPECT_NE(test::ReadFileBytes(folder + "QUCommon.ini").find("\r\nFStart=3500000.00\r\n"), std::string::npos);
    EXPECT_EQ(memorySaves, 1) << "\"MemAuto=\" bit 0 is on by default";
    // A second close (the event loop's end) does not run the close again.
    Form->FormClose();
    EXPECT_EQ(memorySaves, 1);
}

TEST_F(FormMainShell, EndOfSessionSavesWithoutClosing) {
    Files.AutosaveMemorySpaces = false;
    int memorySaves = 0;
    ShellHooks.SaveMemorySpaces = [&memorySaves] { return ++memorySaves > 0; };
    Form->WMQueryEndSession();
    EXPECT_EQ(Status(), "System requests to shut down, saving current state!");
    EXPECT_TRUE(CheckFileExists(ProgramFolder() + "QUCommon.ini"));
    EXPECT_EQ(memorySaves, 0) << "memory spaces only with \"MemAuto=\" bit 0";
    EXPECT_FALSE(App.Closing);
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(FormMainShell, PresetAskedFirstThenStoredAndTheWindowCloses) {
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Preset will clean up your QUIB installation folder", mrCancel, "IMPORTANT NOTICE!");
        Form->PresetItems[1]->trigger();  // "Hardware settings only"
    }
    EXPECT_EQ(App.PresetKind, 0);
    EXPECT_TRUE(Form->isVisible());
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Preset will clean up your QUIB installation folder", mrOk, "IMPORTANT NOTICE!");
        Form->PresetItems[3]->trigger();  // "FULL"
    }
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(App.Closing);
}

TEST_F(FormMainShell, DebugLogSwitchedOffOnlyWhenItIsOn) {
    const std::string folder = ProgramFolder();
    test::WriteFileBytes(folder + "Debug.txt", "DebugLevel=1\r\n");
    test::WriteFileBytes(folder + "Debug.bak", "older");
    Core.DebugLogOn = false;
    Form->dbgoff->trigger();
    EXPECT_EQ(test::ReadFileBytes(folder + "Debug.bak"), "older") << "no file is touched";
    EXPECT_TRUE(CheckFileExists(folder + "Debug.txt"));
}

TEST_F(FormMainShell, DirectionLabelClickSwitchesTheDirection) {
    Form->ForwdClick();
    QTest::mouseClick(Form->LabelDir, Qt::LeftButton);
    EXPECT_EQ(Sweep.MeasDirection, 2);
    EXPECT_EQ(Form->LabelDir->text(), "<=");
    QTest::mouseClick(Form->LabelDir, Qt::RightButton);
    EXPECT_EQ(Sweep.MeasDirection, 2) << "only the left button";
    QTest::mouseClick(Form->LabelDir, Qt::LeftButton);
    EXPECT_EQ(Sweep.MeasDirection, 0);
    EXPECT_EQ(Form->LabelDir->text(), "=>");
}

TEST_F(FormMainShell, ToolsMenuShowsAndRunsTheConfiguredTools) {
    Tools.ToolTable[2] = {true, "Smith plotter", ProgramFolder() + "plotter", "", false};
    Form->UpdateToolMenus();
    EXPECT_TRUE(Form->CustomTools[2]->isVisible());
    EXPECT_FALSE(Form->CustomTools[1]->isVisible());
    EXPECT_EQ(Form->CustomTools[2]->text(), "Smith plotter");
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Error: Application " + ProgramFolder() + "plotter does not exist!", mrOk, "Error");
    Form->CustomTools[2]->trigger();
}

// ---- The command line applied ------------------------------------------------------------------

TEST_F(FormMainShell, CommandLineReachesTheScriptWindowServersAndStateLoader) {
    struct TCase {
        std::vector<std::string> Params;
        std::string Calls;  // the parts of the program called, in order
        bool Silent;
        int32_t Port;
    };
    const std::vector<TCase> cases{
        {{"run.scr", "-debug"}, "script run.scr|window 1|remote|", false, 55555},
        {{"-remote", "-silent"}, "window 0|remote|", true, 55555},
        {{"-tcpip", "56100", "-silent"}, "window 0|servers 1|", true, 56100},
        {{"-loadstate", "bench.zis", "-full"}, "state bench.zis 1|", false, 55555},
        {{"-csweep"}, "", false, 55555},
        {{"trace.s1p", "3"}, "", false, 55555},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Params.front());
        Scripting = TScriptingState{};
        App.LoadCommandLineFile = true;
        App.ContinuousAtStart = false;
        std::string calls;
        ShellHooks.LoadScript = [&calls](const std::string& f) { calls += "script " + f + "|"; };
        ShellHooks.ShowScriptWindow = [&calls](bool v) { calls += "window " + std::to_string(v) + "|"; };
        ShellHooks.StartRemoteControl = [&calls] { calls += "remote|"; };
        ShellHooks.SetTCPServers = [&calls](bool on) {
            calls += "servers " + std::to_string(on) + "|";
            return true;
        };
        ShellHooks.LoadInstrumentState = [&calls](const std::string& f, bool full) {
            calls += "state " + f + " " + std::to_string(full) + "|";
            return true;
        };
        ApplyCommandLine(*Form, c.Params);
        EXPECT_EQ(calls, c.Calls);
        EXPECT_EQ(Scripting.SilentMode, c.Silent);
        EXPECT_EQ(Scripting.TCPBasePort, c.Port);
        EXPECT_EQ(App.ContinuousAtStart, c.Params.front() == "-csweep");
        // Only a data file named first is still to be loaded at the first activation.
        EXPECT_EQ(App.LoadCommandLineFile, c.Params.front() == "trace.s1p");
    }
}

// ---- Keys ---------------------------------------------------------------------------------------

TEST_F(FormMainShell, KeysReachTheirCommandsOnceWhereverTheFocusIs) {
    QTest::qWait(0);
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Calibration warning upon entering setup will be SUPPRESSED.", mrOk);
        Key(Qt::Key_W, Qt::ControlModifier);
    }
    EXPECT_FALSE(App.ShowCalWarning);

    // With the focus on a control the key passes the window's preview once, not once per parent.
    QLineEdit* edit = Form->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Calibration warning upon entering setup will be SHOWN.", mrOk);
        QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
    }
    EXPECT_TRUE(App.ShowCalWarning);

    Key(Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(Status(), "Default instrument state #3 not defined. Cannot load.");
    Files.DefaultStates[4] = ProgramFolder() + "missing.zis";
    Key(Qt::Key_4, Qt::AltModifier);
    EXPECT_EQ(Status(), "Instrument state file " + ProgramFolder() + "missing.zis not found. Cannot load.");

    Key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(quib::Display.GridColor, 0xFFFFFFu);
    EXPECT_EQ(quib::Display.PolarGridColor, 0xFFFFFFu);
    EXPECT_EQ(quib::Display.TraceLineWidth, 2);

    ShellHooks.SetTCPServers = [](bool on) { return on; };
    Key(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Status(), "TCP/IP servers running");
    EXPECT_TRUE(Scripting.TCPRemoteActive);
    Key(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Status(), "TCP/IP servers OFF");
}

TEST_F(FormMainShell, DebugFileKeyWritesTheLevelForTheNextStart) {
    const std::string file = ProgramFolder() + "Debug.txt";
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("A debug file with name Debug.txt will be created.", mrOk);
        Key(Qt::Key_D, Qt::ControlModifier);
    }
    EXPECT_EQ(test::ReadFileBytes(file), "DebugLevel=5\r\n");
}

TEST_F(FormMainShell, CalibratorKeySkipsTheNextEnter) {
    Form->SkipNextEnter = true;
    const bool continuous = Form->SpeedButtonCont->isChecked();
    Key(Qt::Key_Return);
    EXPECT_FALSE(Form->SkipNextEnter);
    EXPECT_EQ(Form->SpeedButtonCont->isChecked(), continuous) << "the skipped Enter left Continuous alone";
}

// ---- Operation modes ----------------------------------------------------------------------------

TEST_F(FormMainShell, ModeSwitchesKeepEachModesParametersAndCalibration) {
    App.InstrumentType = 2;
    App.OperationMode = 0;
    App.FrameRateFactor = 1;
    App.SampleRateUncalibrated = false;
    const TModeParameters network{4, 48000, 50, 30};
    ApplyModeParameters(network);
    SetSpectrumParameterSet({8, 96000, 120, 2});
    AllocatePointArrays();
    Calibration.CalStatus[0] = 1;  // something calibrated in the network analyzer

    Form->SwitchOperationMode(3);
    EXPECT_EQ(App.OperationMode, 3);
    EXPECT_TRUE(CheckFileExists(ProgramFolder() + "QUIB.cal")) << "the mode left kept its calibration";
    EXPECT_EQ(CurrentModeParameters(), (TModeParameters{8, 96000, 120, 2}));
    EXPECT_EQ(Sweep.NumPoints, 120);
    EXPECT_EQ(App.IFFrequency, 96000 / 8);
    EXPECT_EQ(Calibration.CalStatus[0], 0u) << "the spectrum analyzer has no calibration of its own yet";
    EXPECT_EQ(Calibration.MasterCalFileName, "SA_Mastercal.cal");
    EXPECT_TRUE(Form->MenuSA->isChecked());
    EXPECT_FALSE(Form->MenuQUIB->isChecked());
    EXPECT_TRUE(Form->windowTitle().endsWith(" - Spectrum Analyzer Mode"));

    // The spectrum analyzer's own changes stay with it.
    ApplyModeParameters({16, 96000, 80, 3});
    Form->SwitchOperationMode(0);
    EXPECT_TRUE(CheckFileExists(ProgramFolder() + "SA.cal"));
    EXPECT_EQ(CurrentModeParameters(), network);
    EXPECT_EQ(SpectrumParameterSet(), (TModeParameters{16, 96000, 80, 3}));
    EXPECT_EQ(Calibration.CalStatus[0], 1u) << "the network analyzer's calibration came back from its file";
    EXPECT_EQ(Calibration.MasterCalFileName, "QUIB_Mastercal.cal");
    EXPECT_EQ(Form->windowTitle(), "QX7MRL  -  Vector Network Analyzer Software");

    // The analyzer modes share one set; the RF-IV mode drops the auxiliary channel.
    App.AuxCodecAvailable = true;
    Form->SwitchOperationMode(2);
    EXPECT_EQ(CurrentModeParameters(), network);
    EXPECT_FALSE(App.AuxAudioAvailable);
    EXPECT_TRUE(App.TestSetAvailable);
    EXPECT_TRUE(Form->windowTitle().endsWith(" - RF-IV Mode"));
}

TEST_F(FormMainShell, FamilySwitchKeepsEachFamilysCalibrationAndTheModeToReturnTo) {
    // The switch creates the window's state again, settings files included: not a first start.
    test::WriteFileBytes(ProgramFolder() + "QUIB.ini", "QUIB=2\r\nControlMode=2\r\n");
    App.InstrumentType = 2;
    App.SecondFamilyOption = true;  // the QF6T family is offered
    AllocatePointArrays();
    Form->SwitchOperationMode(1);
    ASSERT_EQ(App.OperationMode, 1);

    {
        // No QF6T board answers on this machine's parallel port: its start asks to look again.
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Found 0 detectors, not number of expected detectors", mrCancel,
                              "QUIB: Available QF6T detectors");
        Form->QF6TVNA1Click();
    }
    EXPECT_EQ(App.InstrumentType, -1);
    EXPECT_EQ(App.OperationMode, 0);
    EXPECT_EQ(App.ReturnOperationMode, 1);
    EXPECT_TRUE(CheckFileExists(ProgramFolder() + "QUEB.cal")) << "the external bridge's calibration kept";
    EXPECT_FALSE(Form->OperationMode1->menuAction()->isVisible());
    EXPECT_TRUE(Form->QF6TVNA1->isChecked());
    EXPECT_EQ(App.ControlMode, 99);
    EXPECT_FALSE(Sweep.SweepLocked) << "sweeps are allowed again after the switch";

    Form->QUIB1Click();
    EXPECT_EQ(App.InstrumentType, 2);
    EXPECT_TRUE(CheckFileExists(ProgramFolder() + "QF6T.cal"));
    EXPECT_EQ(App.OperationMode, 1) << "back in the mode it left";
    EXPECT_TRUE(Form->MenuQUIB_EB->isChecked());
    EXPECT_TRUE(Form->QUIB1->isChecked());
    EXPECT_FALSE(Form->QF6TVNA1->isChecked());
}

TEST_F(FormMainShell, ModeSwitchThatCannotSaveItsCalibrationStays) {
    App.InstrumentType = 2;
    App.OperationMode = 0;
    AllocatePointArrays();
    // A folder where the calibration file would go.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ProgramFolder() + "QUIB.cal")));
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("The calibration could not be saved", mrOk, "Error");
        Form->SwitchOperationMode(3);
    }
    EXPECT_EQ(App.OperationMode, 0);
    EXPECT_TRUE(Form->MenuQUIB->isChecked());
}

TEST_F(FormMainShell, SetupGuardAsksOnlyWithACalibration) {
    int stateSaves = 0;
    ShellHooks.WriteInstrumentState = [&stateSaves](const std::string& name) {
        EXPECT_EQ(name, ProgramFolder() + "PreSetup.");
        return ++stateSaves > 0;
    };
    EXPECT_TRUE(Form->ConfirmSetupChange()) << "nothing calibrated: no question";
    EXPECT_EQ(stateSaves, 1);
    Calibration.CalStatus[2] = 4;
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Changing setup may invalidate your calibration.", mrCancel, "WARNING");
        EXPECT_FALSE(Form->ConfirmSetupChange());
    }
    EXPECT_EQ(stateSaves, 1) << "a cancelled setup saves nothing";
    // A script's setup never asks.
    Scripting.RemoteMode = true;
    ShellHooks.AutoSetup = [](int32_t arg) { return arg * 2; };
    EXPECT_EQ(Form->ApplySetupFromScript(21), 42);
    EXPECT_EQ(stateSaves, 2);
}

// ---- Pictures -----------------------------------------------------------------------------------

TEST_F(FormMainShell, PictureToFileHasTheHeaderAndLeavesTheControlsAsTheyWere) {
    const std::string file = ProgramFolder() + "shot.png";
    Files.PrintComment = "bench!!two";
    const bool sweepShown = !Form->SpeedButtonSweep->isHidden();
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(file);
        Form->SaveScreen1Click();
    }
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(file)));
    // The client area as it was without the status bar, under a 45-pixel header; its lowest
    // rows fall off.
    const QImage client = Form->ClientPicture();
    EXPECT_EQ(picture.size(), QSize(client.width(), client.height() + Form->StatusBar1->height() + 35));
    EXPECT_EQ(picture.pixelColor(5, 5), Form->palette().color(QPalette::Button));
    EXPECT_EQ(Files.BMPDir, ProgramFolder() + "*.png");
    EXPECT_EQ(Files.PrintComment, "bench!!two");
    EXPECT_EQ(!Form->SpeedButtonSweep->isHidden(), sweepShown);
    EXPECT_FALSE(Form->StatusBar1->isHidden());
}

TEST_F(FormMainShell, ClipboardAndPrinterTakeThePicture) {
    Form->StatusBar1->showMessage("old");
    Form->oClipBoard1Click();
    EXPECT_TRUE(Status().empty());
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), Form->ClientPicture().size());

    // The print command opens the preview; its printer set-up chooses a PDF file, its print
    // button prints the page there.
    const std::string pdf = ProgramFolder() + "print.pdf";
    {
        TTestDialogs dialogs;
        dialogs.AnswerPrint(pdf);
        QTimer::singleShot(0, [] {
            auto* preview = qobject_cast<TFPrint*>(QApplication::activeModalWidget());
            if (!preview) return;
            preview->SB_SetupClick();
            preview->BPrintClick();
        });
        Form->Print1Click();
    }
    EXPECT_EQ(test::ReadFileBytes(pdf).rfind("%PDF", 0), 0u);
}

// ---- The desktop session ------------------------------------------------------------------------

TEST(DesktopSession, LogindsSleepSignalSuspendsAndResumes) {
    test::TPrivateSessionBus bus;
    if (!bus.Running()) GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection logind = bus.Desktop();
    ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));
    std::vector<std::string> events;
    TDesktopSession session(SessionBusConnection());
    session.OnSuspend = [&events] { events.push_back("suspend"); };
    session.OnResume = [&events] { events.push_back("resume"); };
    ASSERT_TRUE(session.WatchingSleep());
    // The subscription travels to the bus without an answer; the bus serves a connection in
    // order, so one answered call on it makes sure the subscription stands before the signals.
    ASSERT_TRUE(SessionBusConnection().interface()->isServiceRegistered("org.freedesktop.login1").value());
    for (bool start : {true, false}) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << start;
        ASSERT_TRUE(logind.send(signal));
    }
    EXPECT_TRUE(test::ProcessEventsUntil([&events] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"suspend", "resume"}));
}

TEST(DesktopSession, WithoutABusNothingIsWatched) {
    TDesktopSession session(QDBusConnection(QStringLiteral("none")));
    EXPECT_FALSE(session.WatchingSleep());
}

}  // namespace
