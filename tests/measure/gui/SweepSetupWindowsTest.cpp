// The sweep set-up windows offscreen, without a main window: a stand-in records what they ask
// of it, the tests type into the controls and check the program state and the texts.
#include "core/MultiplierFiles.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "measure/DataSpaces.h"
#include "measure/gui/FFList.h"
#include "measure/gui/FormAx.h"
#include "measure/gui/FormMult.h"
#include "measure/gui/FormSA.h"
#include "measure/gui/FormSettings.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "tests/support/MeasureViews.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace quib;
using quib::test::ReadFileBytes;
using quib::test::WriteFileBytes;

namespace {

// The windows as the main window creates them, over a parent of their own.
class SetupWindows : public ::testing::Test {
protected:
    void SetUp() override {
        App.InstrumentType = 3;
        App.ControlMode = 2;
        App.StartingUp = false;
        Core.fUnit = Core.cUnit = Core.sUnit = 2;
        Sweep.NumPoints = Sweep.NetworkNumPoints = 11;
        AllocatePointArrays();
        new TFormSettings(&Parent);
        new TFormAx(&Parent);
        new TFFList(&Parent);
        new TFormMult(&Parent);
        new TFormSA(&Parent);
    }

    // Types Text into Edit as a user does: the old text selected and replaced, key by key.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Runs Action as soon as the modal window about to open runs its loop.
    static void WhenModal(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

    static std::string Status(QStatusBar* bar) { return bar->currentMessage().toStdString(); }

    test::TRecordingSweepSetupView View;
    QWidget Parent;
};

}  // namespace

// ---- Sweep settings ------------------------------------------------------------------------

TEST_F(SetupWindows, SweepSettingsChecksAndAppliesThePointCount) {
    TFormSettings& f = *FormSettings;
    f.Open();
    EXPECT_FALSE(View.MainEnabled) << "the main window takes no input while the dialog is open";
    const int64_t beeps = ErrorBeepCount();
    Type(f.EditNPts, "0");
    EXPECT_EQ(Status(f.StatusBar1), "Not an allowed number of datapoints! 1<=n<=65000");
    EXPECT_GT(ErrorBeepCount(), beeps);
    EXPECT_EQ(Sweep.NumPoints, 11);

    Type(f.EditNPts, "2x5");  // the key filter lets digits only through
    EXPECT_EQ(f.EditNPts->text(), "25");
    EXPECT_EQ(Sweep.NumPoints, 25);
    EXPECT_EQ(Sweep.NetworkNumPoints, 25);
    EXPECT_EQ(Sweep.Frequencies.size(), 25u);
    EXPECT_EQ(Status(f.StatusBar1), "");

    Type(f.EditNPts, "70000");
    EXPECT_EQ(Sweep.NumPoints, 7000) << "the count typed so far stays";

    f.close();
    EXPECT_TRUE(View.MainEnabled);
    EXPECT_EQ(View.MeterUpdates, 1);
    EXPECT_TRUE(Sweep.USBReloadNeeded);
    EXPECT_GT(View.RangeShown, 0);
}

TEST_F(SetupWindows, SweepSettingsTimeSliderAndItsCorrection) {
    TFormSettings& f = *FormSettings;
    f.Open();
    f.TrackTime->setValue(25);
    EXPECT_EQ(f.LTperPoint->text(), "Time per data point =     1.00 ms");
    EXPECT_EQ(f.Label2->text(), "Time per sweep      =     0.01 secs");
    EXPECT_EQ(Sweep.NetworkSliderPos, 25);

    Sweep.Presamples = Sweep.Postsamples = 50;
    f.TrackTime->setValue(10);
    EXPECT_EQ(f.TrackTime->value(), 75) << "back to the fastest position that leaves enough samples";
    EXPECT_EQ(Status(f.StatusBar1), "Critical timing! Increase time per datapoint or decrease pre/postsamples.");
    EXPECT_EQ(f.LTperPoint->text(), "Time per data point =     1.00 ms") << "the texts stay";
    EXPECT_EQ(Sweep.TimePerPointCount, 4);
}

TEST_F(SetupWindows, SweepSettingsNumericInputAndStoredTimes) {
    App.ControlMode = 0;
    TFormSettings& f = *FormSettings;
    f.Open();
    EXPECT_TRUE(f.EWanted->isHidden());
    f.NION->trigger();
    EXPECT_FALSE(f.EWanted->isHidden());
    EXPECT_TRUE(Sweep.NumericTimeInput);
    EXPECT_EQ(Status(f.StatusBar1), "Press CR to complete numeric input.");

    Type(f.EWanted, "7");
    QTest::keyClick(f.EWanted, Qt::Key_Return);
    EXPECT_EQ(f.TrackTime->value(), 125);
    EXPECT_EQ(Sweep.PointTimeMs, 6);
    EXPECT_EQ(f.LTperPoint->text(), "Time per data point ~ 6 ms");

    f.SetFast->trigger();
    EXPECT_DOUBLE_EQ(Sweep.FastSweepTime, 6);
    Sweep.SlowSweepTime = 9.996;  // shown as 10
    f.Slow->trigger();
    EXPECT_EQ(f.EWanted->text(), "10");
    EXPECT_EQ(f.TrackTime->value(), 177);
    // A wanted time the slider meets exactly ends one position below it: the search moves down
    // when the time is not exceeded.
    f.Fast->trigger();
    EXPECT_EQ(f.TrackTime->value(), 109);
    EXPECT_EQ(Sweep.PointTimeMs, 5);

    Type(f.EWanted, "7,5");
    QTest::keyClick(f.EWanted, Qt::Key_Return);
    EXPECT_EQ(Status(f.StatusBar1), "Invalid numeric input!");
    EXPECT_EQ(f.TrackTime->value(), 109);
}

TEST_F(SetupWindows, SweepSettingsOffsetModeAndProgressDisplay) {
    TFormSettings& f = *FormSettings;
    f.Open();
    EXPECT_TRUE(f.COfs->isHidden());
    f.MOfsVis->trigger();
    EXPECT_TRUE(Sweep.OfsSweepVis);
    EXPECT_FALSE(f.COfs->isHidden());
    f.COfs->setCurrentIndex(1);
    f.COfsChange();
    EXPECT_TRUE(Sweep.NoRef);
    EXPECT_EQ(Status(f.StatusBar1), "Reference channel DEactivated!");

    f.CheckPText->setChecked(!f.CheckPText->isChecked());
    EXPECT_EQ(Sweep.ProgressTextOn, f.CheckPText->isChecked() ? 1 : 0);
    f.CheckPBar->click();
    EXPECT_EQ(Sweep.ProgressBarOn, f.CheckPBar->isChecked());
}

// ---- Frequency axis ------------------------------------------------------------------------

TEST_F(SetupWindows, AxisStartStopCentreSpan) {
    TFormAx& f = *FormAx;
    f.show();
    Type(f.EditL, "1");
    Type(f.EditR, "2");
    EXPECT_EQ(f.EditC->text(), "1.5");
    EXPECT_EQ(f.EditS->text(), "1");
    EXPECT_EQ(Sweep.FStart, 1e6);
    EXPECT_EQ(Sweep.FStop, 2e6);
    EXPECT_EQ(Sweep.Frequencies.back(), 2e6);

    // The start/stop unit from MHz to kHz: the texts change, the frequencies do not.
    f.ComboFU->setCurrentIndex(1);
    f.ComboFUChange();
    EXPECT_EQ(f.EditL->text(), "1000");
    EXPECT_EQ(f.EditR->text(), "2000");
    EXPECT_EQ(Sweep.FStart, 1e6);
    EXPECT_EQ(Core.fUnit, 1);

    // The span edit rounds start and stop to whole hertz.
    Type(f.EditC, "10.0000001");
    Type(f.EditS, "1");
    EXPECT_EQ(f.EditL->text(), "9500");
    EXPECT_EQ(Sweep.FStart, 9.5e6);
    EXPECT_EQ(Sweep.FStop, 10.5e6);
}

TEST_F(SetupWindows, AxisRefusesAStopOfZeroOrBeyondATerahertz) {
    TFormAx& f = *FormAx;
    f.show();
    Type(f.EditR, "5");
    const int64_t beeps = ErrorBeepCount();
    Type(f.EditR, "0");
    EXPECT_GT(ErrorBeepCount(), beeps);
    EXPECT_EQ(Sweep.FStop, 5e6);
    Type(f.EditR, "5");
    f.ComboFU->setCurrentIndex(0);
    f.ComboFUChange();
    EXPECT_EQ(f.EditR->text(), "5000000");
    f.EditR->setText("1e13");
    f.EditRExit();
    EXPECT_EQ(Sweep.FStop, 5e6);
    EXPECT_EQ(f.EditC->text().toStdString(), AxisTextsForRange(Sweep.FStart, 5e6).Center) << "nothing follows a refused edit";
}

TEST_F(SetupWindows, AxisFieldsSetFromOutsideStartFromTheSweepAsItIs) {
    // A range set elsewhere (a remote command, a file): the dialog's edits still show the old one.
    Sweep.FStart = 10e6;
    Sweep.FStop = 20e6;
    FormAx->SetAxisField(4, "0");  // the counter's zero span around the centre
    EXPECT_EQ(Sweep.FStart, 15e6);
    EXPECT_EQ(Sweep.FStop, 15e6);
    FormAx->SetAxisField(3, "30");  // the wheel on the centre label
    EXPECT_EQ(Sweep.FStart, 30e6);
    EXPECT_EQ(FormAx->EditR->text(), "30");
}

TEST_F(SetupWindows, AxisWheelStepsDivisionsAndTicks) {
    TFormAx& f = *FormAx;
    f.show();
    Type(f.EditCI, "0.25");
    EXPECT_DOUBLE_EQ(quib::Display.IncFC, 0.25e6);
    f.ComboSU->setCurrentIndex(1);
    f.ComboSUChange();
    EXPECT_EQ(f.LUS->text(), "kHz");
    Type(f.EditDivs, "12");
    QTest::keyClick(f.EditDivs, Qt::Key_Return);
    EXPECT_EQ(quib::Display.xDivs, 12);
    Type(f.EditDivs, "101");
    QTest::keyClick(f.EditDivs, Qt::Key_Return);
    EXPECT_EQ(quib::Display.xDivs, 12);
    f.ComboTicks->setCurrentIndex(0);
    f.ComboTicksChange();
    EXPECT_EQ(quib::Display.LOGxDivs, 1);
}

TEST_F(SetupWindows, AxisListedSweepHidesTheDialogAndOpensTheEditor) {
    TFormAx& f = *FormAx;
    f.show();
    Calibration.CalStatus[0] = 7;
    f.ComboSType->setCurrentIndex(0);
    f.ComboSTypeChange();
    EXPECT_EQ(Calibration.CalStatus[0], 7u) << "the type it already has changes nothing";

    bool editorShown = false;
    WhenModal([&] {
        editorShown = FFList->isVisible();
        FFList->SetRows({{"1", "2", "MHz", "3"}, {"5", "7", "MHz", "2"}});
        FFList->close();
    });
    f.ComboSType->setCurrentIndex(2);
    f.ComboSTypeChange();
    EXPECT_TRUE(editorShown);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Sweep.SweepType, 3);
    EXPECT_EQ(Calibration.CalStatus[0], 0u);
    EXPECT_TRUE(View.Menus.ListedChecked);
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{1e6, 1.5e6, 2e6, 5e6, 7e6}));
    EXPECT_EQ(Sweep.ListSegmentEnds, (std::vector<int32_t>{2}));
    EXPECT_EQ(Sweep.FStart, 1e6);
    EXPECT_EQ(Sweep.FStop, 7e6);
}

TEST_F(SetupWindows, AxisSpikeFreeGridAfterConfirmation) {
    Core.DDS2Clock = 36e6;
    Sweep.FStart = 1e6;
    Sweep.FStop = 301e6;
    ASSERT_TRUE(SetNumberOfPoints(100));
    TFormAx& f = *FormAx;
    f.show();
    EXPECT_TRUE(f.Adjustfrequencygridforminimumspikes1->isVisible());
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Number of points will be changed from 100 to 101", IDCANCEL, "IMPORTANT NOTICE!");
        f.Adjustfrequencygridforminimumspikes1->trigger();
        EXPECT_EQ(Sweep.FStart, 1e6);
    }
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Start will be changed from 1MHz to 1.7MHz", IDOK, "IMPORTANT NOTICE!");
    f.Adjustfrequencygridforminimumspikes1->trigger();
    EXPECT_DOUBLE_EQ(Sweep.FStart, 1.7e6);
    EXPECT_DOUBLE_EQ(Sweep.FStop, 301.7e6);
    EXPECT_EQ(Sweep.NumPoints, 101) << "through the sweep settings dialog";
    EXPECT_EQ(FormSettings->EditNPts->text(), "101");
}

TEST_F(SetupWindows, AxisMasterCalibrationGridGoesToTheListEditor) {
    Core.DDS1Clock = 35.9e6;
    Core.ActiveMultipliers = BuiltInMultipliers(0);
    Sweep.DDSAutoMult = true;
    Sweep.FStart = 10e3;
    Sweep.FStop = 1e6;
    ASSERT_TRUE(SetNumberOfPoints(100));
    TFormAx& f = *FormAx;
    f.show();
    EXPECT_TRUE(f.Generatefrequencygridformastercalibration1->isVisible());
    TTestDialogs dialogs;
    dialogs.AnswerMessage("A master cal frequency grid will be proposed", mrOk);
    TListRows shown;
    WhenModal([&] {
        shown = FFList->Rows();
        FFList->close();
    });
    f.Generatefrequencygridformastercalibration1->trigger();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], (TListRow{"0.03", "0.196", "MHz", "41"}));
    EXPECT_EQ(shown[2], (TListRow{"0.359", "1", "MHz", "64"}));
    EXPECT_EQ(Sweep.SweepType, 3);
    EXPECT_EQ(Sweep.NumPoints, 121);
    EXPECT_EQ(Sweep.Frequencies.front(), 30e3);
    EXPECT_EQ(Sweep.Frequencies.back(), 1e6);
}

// ---- Frequency list editor -----------------------------------------------------------------

TEST_F(SetupWindows, ListEditorStaysOpenOnAnInputError) {
    Sweep.SweepType = 3;
    bool keptOpen = false;
    std::string status;
    int currentRow = -1;
    WhenModal([&] {
        FFList->SetRows({{"1", "2", "MHz", "3"}, {"4", "5", "Mhz.", "2"}});
        FFList->close();
        keptOpen = FFList->isVisible();
        status = Status(FFList->StatusBar1);
        currentRow = FFList->SG->currentRow();
        FFList->SetRows({{"1", "2", "MHz", "3"}, {"4", "5", "MHz", "2"}});
        FFList->close();
    });
    FFList->exec();
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(status, "Input error in Line 2!");
    EXPECT_EQ(currentRow, 1);
    EXPECT_FALSE(FFList->isVisible());
    EXPECT_EQ(Sweep.NumPoints, 5);
    EXPECT_EQ(Sweep.ListFreqs, (TFloatArray{1e6, 1.5e6, 2e6, 4e6, 5e6}));
    EXPECT_EQ(Sweep.Frequencies, Sweep.ListFreqs);
}

TEST_F(SetupWindows, ListEditorFilesThroughTheDialogs) {
    FFList->SetRows({{"1", "30", "MHz", "100"}});
    {
        // Cancelled prompts change nothing and write nothing.
        TTestDialogs dialogs;
        dialogs.AnswerOpen("").AnswerSave("");
        FFList->Load1Click();
        FFList->SaveClick();
        EXPECT_EQ(FFList->Rows()[0], (TListRow{"1", "30", "MHz", "100"}));
        EXPECT_EQ(FFList->ListFileName, "");
    }
    const std::string saved = ProgramFolder() + "mine.csv";
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(saved);
        FFList->SaveClick();
    }
    EXPECT_EQ(ReadFileBytes(saved), "1,30,MHz,100\r\n");

    // A longer file than the grid: the grid grows.
    std::string text;
    for (int i = 1; i <= 30; ++i) text += IntToStr(i) + "," + IntToStr(i + 1) + ",MHz,2\r\n";
    const std::string longer = ProgramFolder() + "long.csv";
    WriteFileBytes(longer, text);
    TTestDialogs dialogs;
    dialogs.AnswerOpen(longer);
    FFList->Load1Click();
    ASSERT_GE(FFList->SG->rowCount(), 30);
    EXPECT_EQ(FFList->Rows()[29], (TListRow{"30", "31", "MHz", "2"}));
    EXPECT_EQ(FFList->ListFileName, longer);
}

// ---- Clock multipliers ---------------------------------------------------------------------

TEST_F(SetupWindows, MultiplierTableChecksEveryRowOnClose) {
    App.InstrumentType = 1;
    Core.DDS1Clock = 12e6;
    Core.ActiveMultipliers = BuiltInMultipliers(0);
    TFormMult& f = *FormMult;
    f.show();
    EXPECT_EQ(f.SG->columnCount(), 5);
    EXPECT_EQ(f.windowTitle(), "Auto Clock Multiplier Settings: Base-Clock = 12 MHz");
    EXPECT_EQ(f.SG->item(2, 1)->text(), "36 MHz");
    EXPECT_EQ(f.SG->item(12, 2)->text(), "36");
    EXPECT_EQ(f.SG->item(13, 2)->text(), "") << "the closing entry is not shown";

    f.SG->item(3, 3)->setText("3");
    const int64_t beeps = ErrorBeepCount();
    f.close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_GT(ErrorBeepCount(), beeps);
    EXPECT_EQ(Status(f.StatusBar1), "Input error in Line 4!");
    EXPECT_EQ(f.SG->currentRow(), 3);
    EXPECT_EQ(f.SG->currentColumn(), 3);

    f.SG->item(3, 3)->setText("4");
    f.SG->item(2, 2)->setText("3.5");
    EXPECT_EQ(f.SG->item(2, 1)->text(), "42 MHz") << "the start follows the typed ratio";
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Core.ActiveMultipliers[2].Frequency, 3.5);
    EXPECT_EQ(Core.ActiveMultipliers[3].LOMult, 4);
    EXPECT_EQ(Core.StoredMultipliers[0][2].Frequency, 3.5);
    EXPECT_NE(ReadFileBytes(ProgramFolder() + "QUIB.mul").find(" 3.50000000000000E+0000 20 19"), std::string::npos);
}

TEST_F(SetupWindows, MultiplierTableQuitDropsTheEditsAndDefaultsComeBack) {
    App.InstrumentType = 1;
    Core.ActiveMultipliers = BuiltInMultipliers(0);
    TFormMult& f = *FormMult;
    f.show();
    f.SG->item(1, 3)->setText("5");
    f.Quit1->trigger();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Core.ActiveMultipliers[1].LOMult, 10);

    f.show();
    f.SG->item(1, 3)->setText("5");
    f.Restoredefaultclockmultipliertable1->trigger();
    EXPECT_EQ(f.SG->item(1, 3)->text(), "10");
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder() + "QUIB.mul"));
}

TEST_F(SetupWindows, MultiplierTablePremultiplierColumn) {
    Core.AutoPremultiplier = true;
    Core.ActiveMultipliers = BuiltInMultipliers(2);
    Core.DDS2Clock = 12e6;
    TFormMult& f = *FormMult;
    f.show();
    ASSERT_EQ(f.SG->columnCount(), 7);
    ASSERT_GE(f.SG->rowCount(), 60) << "the grid holds the whole table";
    EXPECT_EQ(f.SG->item(58, 6)->text(), "750 MHz");
    EXPECT_TRUE(f.ComboPre->isHidden());
    f.SGMouseDown(1, 5);
    EXPECT_FALSE(f.ComboPre->isHidden());
    f.ComboPre->setCurrentIndex(f.ComboPre->findText("6.25"));
    f.ComboPreChange();
    EXPECT_TRUE(f.ComboPre->isHidden());
    EXPECT_EQ(f.SG->item(1, 5)->text(), "6.25");
    EXPECT_EQ(f.SG->item(1, 6)->text(), "525 MHz");  // 7 * 6.25 * 12 MHz
    f.close();
    EXPECT_EQ(Core.ActiveMultipliers.size(), 60u) << "no row of the table is lost";
    EXPECT_EQ(Core.ActiveMultipliers[1].Premult, 6.25);
    EXPECT_EQ(Core.ActiveMultipliers[1].PremultIndex, 7);
}

// ---- Spectrum analyzer ---------------------------------------------------------------------

TEST_F(SetupWindows, SpectrumAnalyzerBandwidthAndOffsets) {
    App.OperationMode = 3;
    Sweep.SA_SampleRate = 6000;
    Sweep.SANumPoints = 201;
    Sweep.FStart = 10e6;
    Sweep.FStop = 11e6;
    TFormSA& f = *FormSA;
    f.Open();
    EXPECT_EQ(f.ComboRes->count(), 11);
    EXPECT_EQ(f.ComboRes->currentText(), "5000 Hz");
    EXPECT_EQ(Sweep.NumPoints, 11) << "showing the dialog fills it without applying the count";
    Type(f.EditNPts, "201");
    EXPECT_EQ(Sweep.NumPoints, 201);
    EXPECT_EQ(Sweep.SANumPoints, 201);
    EXPECT_EQ(f.LResError->text(), "Point spacing = 4.975 kHz <= Res. Bandwidth = 5 kHz");

    f.ComboRes->setCurrentIndex(FindSampleRateIndex(3000));
    f.ComboResChange();
    EXPECT_EQ(f.LResError->text(), "Warning: Point spacing = 4.975 kHz > Res. Bandwidth = 2.5 kHz");
    EXPECT_EQ(f.LResError->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(Sweep.SA_SampleRate, 3000);

    Type(f.Edit2, "-100");
    EXPECT_DOUBLE_EQ(Sweep.SALevelFactor, 1e-5);
    Type(f.Edit1, "10.7");
    EXPECT_DOUBLE_EQ(Sweep.SA_F_Offset, 10.7e6);
    Type(f.Edit1, "1x");  // the key filter keeps the letter out
    EXPECT_EQ(f.Edit1->text(), "1");
}

TEST_F(SetupWindows, PointCountsBelongToTheDialogOfTheMode) {
    App.OperationMode = 0;
    FormSA->EditNPts->setText("50");
    FormSA->EditNPtsChange();
    EXPECT_EQ(Sweep.NumPoints, 11);
    SetNumPointsThroughDialogs(50);
    EXPECT_EQ(Sweep.NumPoints, 50);
    EXPECT_EQ(Sweep.NetworkNumPoints, 50);
    App.OperationMode = 3;
    SetNumPointsThroughDialogs(60);
    EXPECT_EQ(Sweep.SANumPoints, 60);
    EXPECT_EQ(Sweep.NetworkNumPoints, 50);
}
