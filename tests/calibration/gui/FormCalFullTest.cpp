#include "calibration/gui/FormCalFull.h"

#include "calibration/CalKitFile.h"
#include "calibration/CalibrationProcedure.h"
#include "calibration/gui/FormCalSettings.h"
#include "calibration/gui/UPort.h"
#include "calibration/gui/UZentrimDiag.h"
#include "core/CalibratorLibrary.h"
#include "core/ProgramFolder.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/support/CalibrationViews.h"
#include "tests/support/EmulatedCalibrator.h"
#include "tests/support/StandInMainWindow.h"
#include "tests/support/TestDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

constexpr uint32_t Full = CalReflect | CalIsolation | CalThru | CalThruMatch;

// The window on a built-in analyzer without its sweep hardware: its parallel port counts as
// present, so the steps start, and the sweep then refuses to run (nothing is measured). The
// tests play the sweep-done notification themselves.
class FormCalFull : public ::testing::Test {
protected:
    void SetUp() override {
        App.InstrumentType = 3;
        App.ControlMode = 0;
        App.TestSetAvailable = true;
        App.TestSetAuto = true;
        App.SwitchDelayMs = 0;
        Instrument.LPTDriverReady = true;
        Sweep.NumPoints = 3;
        Window = std::make_unique<TFormCalFull>();
        Window->show();
    }
    void TearDown() override {
        Window.reset();
        Calibrator.reset();
        std::filesystem::remove(ProgramFolder() + "emulator.ini");
    }

    // The emulated calibrator library in the program folder, with a calibrator attached.
    void AttachCalibrator() { Calibrator = std::make_unique<TEmulatedCalibrator>(true); }

    // Requesters of the steps a sequence starts, one sweep-done after the other.
    std::vector<int32_t> RunSequence(int steps) {
        std::vector<int32_t> requesters{Sweep.SweepRequester};
        for (int n = 1; n < steps; ++n) {
            Sweep.SweepRequester = 0;
            Window->WMCalSweepDone();
            requesters.push_back(Sweep.SweepRequester);
        }
        return requesters;
    }

    TStandInMainWindow MainWindow;
    std::unique_ptr<TFormCalFull> Window;
    std::unique_ptr<TEmulatedCalibrator> Calibrator;
};

TEST_F(FormCalFull, WithoutTheDeviceAStepSaysSoAndChangesNothing) {
    Instrument.LPTDriverReady = false;
    Calibration.CalStatus = {Full, 0, Full, 0};
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Error: Driver or connection problem!", mrOk);
        QTest::keyClick(Window.get(), 's');
    }
    EXPECT_EQ(Calibration.CalStatus[0], Full);
    EXPECT_EQ(Sweep.SweepRequester, 0);
    // A script's step fails without a message.
    TTestDialogs none;
    EXPECT_FALSE(Window->RunCalStep(0, false));
}

TEST_F(FormCalFull, RunCalStepByIndex) {
    struct Case {
        int32_t step;
        bool started;
        int32_t requester;
    } cases[] = {{0, true, 16}, {1, true, 20}, {2, true, 24}, {3, true, 1}, {4, true, 2}, {5, true, 32},
                 {6, false, 0}, {-1, false, 0}};
    for (const auto& c : cases) {
        Sweep.SweepRequester = 0;
        EXPECT_EQ(Window->RunCalStep(c.step, false), c.started) << c.step;
        EXPECT_EQ(Sweep.SweepRequester, c.requester) << c.step;
    }
}

TEST_F(FormCalFull, KeysAskForTheStandardAndAnAbortStartsNothing) {
    struct Case {
        char key;
        const char* prompt;
        int answer;
        int32_t requester;
    } cases[] = {
        {'s', "Connect SHORT to NWA output!", mrOk, 16},
        {'o', "Connect OPEN to NWA output!", mrAbort, 0},
        {'l', "Connect LOAD to NWA output!", mrOk, 24},
        {'c', "Disconnect all NWA ports!", mrOk, 1},
        {'t', "Connect NWA input with output!", mrOk, 2},
        {'r', "Connect NWA input with output!", mrOk, 32},
    };
    for (const auto& c : cases) {
        Sweep.SweepRequester = 0;
        TTestDialogs dialogs;
        dialogs.AnswerMessage(c.prompt, c.answer, "Calibration");
        QTest::keyClick(Window.get(), c.key);
        EXPECT_EQ(Sweep.SweepRequester, c.requester) << c.key;
    }
}

TEST_F(FormCalFull, EscClosesOrStopsTheStandardsSweep) {
    Calibration.AutoCalStep = 3;
    Window->EnableCalibrationWindow(false, true);
    Sweep.SweepIdle = false;
    MainWindow.SweepDown = true;
    QTest::keyClick(Window.get(), Qt::Key_Escape);
    EXPECT_TRUE(Window->isVisible()) << "a locked window stops the sweep instead";
    EXPECT_TRUE(Sweep.SweepIdle);
    EXPECT_FALSE(MainWindow.SweepDown);
    EXPECT_EQ(Calibration.AutoCalStep, 255);
    // The stop gives the window back; the next Esc closes it.
    EXPECT_TRUE(Window->FormEnabled());
    QTest::keyClick(Window.get(), Qt::Key_Escape);
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(FormCalFull, CirclesAndBoxesEditTheStatusAndTheWindowFollows) {
    App.TestSetAvailable = true;
    Calibration.MeasuredStandards = {Full, 0, Full, 0};
    Calibration.CalStatus = {Full, 0, Full, 0};
    Window->ShowCalibrationState(false);
    EXPECT_TRUE(Window->CheckTM->isChecked());
    EXPECT_EQ(Window->ShapeS->BrushColor(), MakeColor(0, 255, 0));

    // The short's "M" label lies on its circle: a click on it deletes the short, and the thru
    // match goes with it.
    QTest::mouseClick(Window->LabS, Qt::LeftButton);
    EXPECT_EQ(Calibration.MeasuredStandards[0], Full - CalShort);
    EXPECT_EQ(Calibration.CalStatus[0], Full - CalShort - CalThruMatch);
    EXPECT_EQ(Window->ShapeS->BrushColor(), MakeColor(255, 255, 0)) << "reverse only";
    EXPECT_FALSE(Window->CheckTM->isChecked());
    EXPECT_FALSE(Window->CheckRCal->isEnabled());

    QTest::mouseClick(Window->CheckT, Qt::LeftButton);
    EXPECT_EQ(Calibration.CalStatus[0], CalOpen | CalLoad | CalIsolation);
    EXPECT_FALSE(Window->CheckT->isChecked());
    EXPECT_FALSE(Window->CheckTM->isEnabled()) << "the thru match needs the thru in use";
}

TEST_F(FormCalFull, InvalidateAsksFirst) {
    Calibration.MeasuredStandards = {Full, Full, Full, Full};
    Calibration.CalStatus = {Full, Full, Full, Full};
    for (int answer : {mrCancel, mrOk}) {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Do you really want to INVALIDATE the current calibration?", answer, "Warning");
        Window->InvalidClick();
    }
    EXPECT_EQ(Calibration.MeasuredStandards, (std::array<uint32_t, 4>{0, Full, 0, Full}));
    EXPECT_EQ(Calibration.CalStatus, (std::array<uint32_t, 4>{0, Full, 0, Full}));
}

TEST_F(FormCalFull, OpeningForcesAStopOnNoSyncAndNoPortExtensionsClosingGivesThemBack) {
    TFormCalSettings settings;
    TFormPort port;
    Window->close();
    Sweep.StopOnNosync = false;
    Sweep.RestartOnNosync = true;
    Sweep.SilentNoSync = true;
    Calibration.PortExtOn = true;
    Calibration.PortExtMode = 2;
    Window->show();
    EXPECT_TRUE(Sweep.StopOnNosync);
    EXPECT_FALSE(Sweep.RestartOnNosync);
    EXPECT_FALSE(Calibration.PortExtOn);
    EXPECT_EQ(Calibration.PortExtMode, 0);
    // The window is activated again after every prompt: what it restores stays the user's.
    Window->FormActivate();
    Window->close();
    EXPECT_FALSE(Sweep.StopOnNosync);
    EXPECT_TRUE(Sweep.RestartOnNosync);
    EXPECT_TRUE(Sweep.SilentNoSync);
    EXPECT_TRUE(Calibration.PortExtOn);
    EXPECT_EQ(Calibration.PortExtMode, 2);
    EXPECT_TRUE(port.CheckPort->isChecked()) << "the port-extension window shows them in force";
}

TEST_F(FormCalFull, ElectronicCalibratorIsFoundAndShowsItsTemperatures) {
    Window->ScanClick();
    EXPECT_EQ(Window->windowTitle(), "Full Calibration");
    EXPECT_FALSE(Window->AutoCal->menuAction()->isVisible());

    AttachCalibrator();
    test::TRecordingCalibratorControl calibrators;
    Window->ScanClick();
    EXPECT_EQ(Window->windowTitle(), "Full Calibration - Zentrim auto-calibrator ONLINE!");
    EXPECT_TRUE(Window->AutoCal->menuAction()->isVisible());
    EXPECT_EQ(Window->AutoCal->title(), "Zentrim");
    ASSERT_TRUE(Window->PageControl1->isTabVisible(Window->PageControl1->indexOf(Window->TabZentrim)));
    Window->PageControl1->setCurrentWidget(Window->TabZentrim);
    Window->Timer1Timer();
    EXPECT_EQ(Window->Label2->text(), QString::fromUtf8("Temperature = 23.5 \u00B0C"));
    EXPECT_EQ(Window->Label3->text(), QString::fromUtf8("Reference Temperature = 25 \u00B0C"));

    // Detached: the library is let go again.
    Calibrator->SetMounted(false);
    Window->ScanClick();
    EXPECT_FALSE(ZentrimLoaded());
    EXPECT_FALSE(Window->AutoCal->menuAction()->isVisible());
    EXPECT_FALSE(Window->PageControl1->isTabVisible(Window->PageControl1->indexOf(Window->TabZentrim)));
}

// "Zentrim Diagnosis" of the window's calibrator menu: the raw switch lines go to the calibrator
// as they are set, and the picture shows the paths they close.
TEST_F(FormCalFull, CalibratorDiagnosisSetsTheRawSwitchLines) {
    AttachCalibrator();
    Window->ScanClick();
    ASSERT_TRUE(Window->ZentrimDiagnosis->isVisible());
    Window->ZentrimDiagnosis->trigger();
    ASSERT_NE(FZentrimDiag, nullptr);
    TFZentrimDiag& diag = *FZentrimDiag;
    ASSERT_TRUE(diag.isVisible());
    const auto lit = [&diag] {
        std::string on;
        for (size_t i = 0; i < 4; ++i) on += TFZentrimDiag::IndicatorOn(diag.Bank1[i]) ? "1" : "0";
        on += " ";
        for (size_t i = 0; i < 4; ++i) on += TFZentrimDiag::IndicatorOn(diag.Bank2[i]) ? "1" : "0";
        return on;
    };
    // Showing it sends the checked standard, LOAD: (CE, C02, C01, C1) = (0, 0, 1, 1).
    EXPECT_EQ(diag.windowTitle(), "Zentrim Diagnosis Tool (connected)");
    EXPECT_GE(Calibrator->Count("_SetSOLT_raw 0 0 1 1"), 1) << Calibrator->CallLog();
    EXPECT_EQ(lit(), "0001 0010");

    struct Case {
        QRadioButton* radio;
        const char* sent;
        const char* lit;
    } cases[] = {
        {diag.RShort, "_SetSOLT_raw 0 1 0 1", "0010 0001"},
        {diag.ROpen, "_SetSOLT_raw 1 0 1 0", "0000 0000"},
        {diag.RThru, "_SetSOLT_raw 0 1 0 0", "1000 0100"},
    };
    for (const Case& c : cases) {
        c.radio->click();
        EXPECT_EQ(Calibrator->Count(c.sent), 1) << c.sent << "\n" << Calibrator->CallLog();
        EXPECT_EQ(lit(), c.lit) << c.sent;
    }
    // A line set by hand: no standard stays chosen; CE opens every path.
    diag.CE->click();
    EXPECT_EQ(Calibrator->Count("_SetSOLT_raw 1 1 0 0"), 1) << Calibrator->CallLog();
    EXPECT_EQ(lit(), "0000 0000");
    EXPECT_TRUE(diag.RDummy->isChecked());

    // Detached: only the caption says so; the boxes keep what the user set.
    Calibrator->SetMounted(false);
    diag.C1->click();
    EXPECT_EQ(diag.windowTitle(), "Zentrim Diagnosis Tool (device not found)");
    EXPECT_TRUE(diag.C1->isChecked());
    EXPECT_EQ(Calibrator->Count("_SetSOLT_raw 1 1 0 1"), 0);
    diag.close();
}

TEST_F(FormCalFull, AutomaticSOLTMeasuresEveryStandardInItsCalibratorState) {
    AttachCalibrator();
    test::TRecordingCalibratorControl calibrators;
    Calibration.MeasuredStandards = {Full, 0, Full, 0};
    Window->AutoCalSOLTClick();
    EXPECT_EQ(Calibration.MeasuredStandards[0], 0u) << "the direction starts afresh";
    EXPECT_EQ(Calibration.MeasuredStandards[2], Full) << "the other direction stays";
    TTestDialogs dialogs;
    dialogs.AnswerMessage("QUIB successfully calibrated with Zentrim!", mrOk);
    EXPECT_EQ(RunSequence(6), (std::vector<int32_t>{16, 20, 24, 2, 32, 0}));
    EXPECT_EQ(calibrators.ElectronicStates, (std::vector<int32_t>{0, 1, 2, 3, 3}));
    EXPECT_EQ(Calibration.AutoCalStep, 255);
}

TEST_F(FormCalFull, SOLTBothDirectionsWithoutAnAutomaticTestSetStopsAfterTheForwardOne) {
    struct Case {
        bool testSet;
        const char* message;
    } cases[] = {
        {true, "One way calibrated."},
        {false, "QUIB successfully calibrated with Zentrim!"},  // one direction is all there is
    };
    AttachCalibrator();
    test::TRecordingCalibratorControl calibrators;
    for (const auto& c : cases) {
        App.TestSetAvailable = c.testSet;
        App.TestSetAuto = false;
        Window->AutoCalSOLTBothClick();
        TTestDialogs dialogs;
        dialogs.AnswerMessage(c.message, mrOk);
        EXPECT_EQ(RunSequence(6), (std::vector<int32_t>{16, 20, 24, 2, 32, 0})) << c.testSet;
    }
}

TEST_F(FormCalFull, AStepThatFailsEndsTheSequence) {
    AttachCalibrator();
    test::TRecordingCalibratorControl calibrators;
    Window->AutoCalSOLClick();
    ASSERT_EQ(Calibration.AutoCalStep, 20);
    Instrument.LPTDriverReady = false;
    Window->WMCalSweepDone();
    EXPECT_EQ(Calibration.AutoCalStep, 255);
    // A later step of the user's is no part of it: its end shows no message.
    Instrument.LPTDriverReady = true;
    TTestDialogs none;
    EXPECT_TRUE(Window->RunCalStep(2, false));
    Window->WMCalSweepDone();
    EXPECT_EQ(Calibration.AutoCalStep, 255);
}

TEST_F(FormCalFull, BuiltInCalibrator) {
    Window->QUIB5SOLClick();
    EXPECT_EQ(Window->StatusBar1->currentMessage(), "QUIB5 not online, cannot calibrate!");
    test::TRecordingCalibratorControl calibrators;
    calibrators.InternalOnline = true;
    Window->QUIB5ShortClick(2);
    EXPECT_EQ(Window->StatusBar1->currentMessage(), "Error: No calibrator available!");

    calibrators.InternalPresent = true;
    Window->QUIB5ShortClick(3);
    EXPECT_EQ(Sweep.SweepRequester, 24);
    calibrators.InternalStates.clear();
    Window->QUIB5SOLClick();
    EXPECT_EQ(RunSequence(4), (std::vector<int32_t>{16, 20, 24, 0}));
    EXPECT_EQ(calibrators.InternalStates, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Calibration.InternalCalStep, 255);
    // Closing the window switches the calibrator off.
    Window->close();
    EXPECT_EQ(calibrators.InternalStates.back(), 0);
}

TEST_F(FormCalFull, DirectionKeysSwitchTheMeasurementDirection) {
    QTest::keyClick(Window.get(), '<');
    EXPECT_EQ(Sweep.MeasDirection, 2);
    EXPECT_TRUE(Window->RadioBWD->isChecked());
    QTest::keyClick(Window.get(), '>');
    EXPECT_EQ(Sweep.MeasDirection, 0);
    EXPECT_TRUE(Window->RadioFWD->isChecked());
}

// The calibrator's model download and the sliding-load window as far as the calibration window
// uses them.
class TFakeCompanions : public TCalibrationCompanions {
public:
    TFakeCompanions() { SetCalibrationCompanions(this); }
    ~TFakeCompanions() override { SetCalibrationCompanions(nullptr); }
    std::string LoadZentrimModel() override { return "model read"; }
    void ShowSlidingLoad(int32_t direction) override { Calls.push_back("sliding load " + std::to_string(direction)); }
    void SlidingLoadSweepDone() override { Calls.push_back("position measured"); }
    std::vector<std::string> Calls;
};

TEST_F(FormCalFull, KitCommandsGoToTheKitWindow) {
    EXPECT_FALSE(Window->LoadKit->isVisible()) << "no kit window: no kit commands";
    const std::string kit = ProgramFolder() + "Loaded Kit.ckf";
    ASSERT_TRUE(WriteCalKitFile(kit, "a comment"));
    TFormCalSettings settings;
    Window->FormActivate();
    EXPECT_TRUE(Window->LoadKit->isVisible());
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(kit);
        Window->LoadKit->trigger();
    }
    EXPECT_EQ(Calibration.CalStdName, kit);
    EXPECT_EQ(Window->LKit->text(), "Loaded Kit");
    EXPECT_EQ(Window->LKit->toolTip(), "Cal Kit = Loaded Kit");
    TTestDialogs dialogs;
    const std::string info = "Cal Kit:\r\n\r\n" + kit + "\r\n\r\na comment";
    dialogs.AnswerMessage(info, mrOk).AnswerMessage(info, mrOk);
    Window->Info1->trigger();
    QTest::mouseDClick(Window->LKit, Qt::LeftButton);
}

TEST_F(FormCalFull, SlidingLoadIsMeasuredForItsWindow) {
    TFakeCompanions companions;
    Window->FormActivate();
    // "S": the LOAD button offers the sliding load, whose window measures while this one waits.
    Sweep.MeasDirection = 2;
    QTest::keyClick(Window.get(), 'S');
    EXPECT_TRUE(Calibration.SlidingLoadEnabled);
    EXPECT_FALSE(Window->FormEnabled());
    EXPECT_TRUE(Window->MeasureSlidingLoad(false));
    EXPECT_EQ(Sweep.SweepRequester, 25);
    Window->SlidingLoadSweepDone();
    EXPECT_EQ(companions.Calls, (std::vector<std::string>{"sliding load 2", "position measured"}));
}

TEST_F(FormCalFull, LowLossCapacitorStandardsOfTheKit) {
    Calibration.CalStandardModel = 2;
    Calibration.LLCStandards.resize(2);
    Calibration.LLCStandards[0].Name = "LLC 1";
    Calibration.LLCStandards[1].Name = "LLC 2";
    Calibration.LLCStandards[1].InUse = true;
    Window->FormActivate();
    Window->ShowCalibrationState(false);
    EXPECT_FALSE(Window->GroupBox3->isHidden());
    EXPECT_TRUE(Window->LLCSelectors[0]->isHidden());
    EXPECT_FALSE(Window->LLCSelectors[1]->isHidden());
    EXPECT_TRUE(Window->LLCSelectors[1]->font().underline()) << "the standard in use is selected";
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Connect LLC standard LLC 2 to NWA output!", mrOk, "Calibration");
        Window->ButtonLLC->click();
    }
    EXPECT_EQ(Sweep.SweepRequester, 33);

    const uint32_t bit = CalLLCFirst << 1;
    Calibration.MeasuredStandards = {CalReflect | bit, 0, CalReflect | bit, 0};
    Calibration.LLCMeasured[0][1].assign(3, TComplex{1, 0});
    QTest::mouseClick(Window->LLCStatus[1], Qt::LeftButton);
    EXPECT_EQ(Calibration.MeasuredStandards[0], CalReflect);
    EXPECT_TRUE(Calibration.LLCMeasured[0][1].empty());

    // Without a standard in use the group is not offered.
    Calibration.LLCStandards[1].InUse = false;
    Window->FormActivate();
    EXPECT_TRUE(Window->GroupBox3->isHidden());
}

}  // namespace
