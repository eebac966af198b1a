// The trace scale dialog, the level entry and the averaging window, offscreen: what they show
// of the settings, what typing and choosing in them changes, and what they refuse.
#include "display/gui/FInput.h"
#include "display/gui/FTMarker.h"
#include "display/gui/FormAA.h"
#include "display/gui/FormAy.h"
#include "display/gui/FormMarker.h"

#include "core/Rounding.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>

using namespace quib;

namespace {

// Trace 2 shows real Z at 1 kohm per division, reference 2 kohm.
void RealZTrace() {
    Traces.DisplayType[2] = 10;
    quib::Display.TraceUnit[2] = "ohm";
    Traces.YMult[2] = 2;
    Traces.YPerDiv[2] = 1000;
    Traces.YRefLevel[2] = 2000;
    Traces.ScaleTrace = 2;
}

void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST(FormAy, ShowsTheTracesScaleInItsUnit) {
    RealZTrace();
    TFormAy dialog;
    EXPECT_EQ(dialog.windowTitle(), "Input: Trace 2");
    EXPECT_EQ(dialog.Edit1->text(), "1");
    EXPECT_EQ(dialog.Edit2->text(), "2");
    EXPECT_EQ(dialog.ComboBox2->count(), 3);
    EXPECT_EQ(dialog.ComboBox2->currentText(), "kohm/Div");
    EXPECT_EQ(dialog.ComboBox1->currentText(), "kohm");
    EXPECT_EQ(dialog.Label2->text(), "Y-Range = 10 kohm");
    EXPECT_FALSE(dialog.EditPhi1->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.Edit4->isVisibleTo(&dialog));
}

// A focused edit loses its focus while the dialog is destroyed: its exit handler must not run on
// the half-destroyed dialog (it once crashed the main window's scale-label click).
TEST(FormAy, NothingIsCommittedWhileTheDialogIsDestroyed) {
    RealZTrace();
    auto* dialog = new TFormAy;
    int changes = 0;
    dialog->Changed = [&](bool) { ++changes; };
    dialog->show();
    QApplication::setActiveWindow(dialog);
    dialog->Edit1->setFocus();
    ASSERT_TRUE(dialog->Edit1->hasFocus());
    const int before = changes;
    delete dialog;
    EXPECT_EQ(changes, before);
}

TEST(FormAy, ZeroPerDivisionBeepsAndKeepsTheScale) {
    RealZTrace();
    TFormAy dialog;
    int changes = 0;
    dialog.Changed = [&](bool) { ++changes; };
    const int64_t beeps = ErrorBeepCount();
    Type(dialog.Edit1, "0");
    EXPECT_GT(ErrorBeepCount(), beeps);
    EXPECT_EQ(Traces.YPerDiv[2], 1000);
    EXPECT_EQ(changes, 0);
    Type(dialog.Edit1, "2");
    EXPECT_EQ(Traces.YPerDiv[2], 2000);
    EXPECT_EQ(dialog.Label2->text(), "Y-Range = 20 kohm");
    EXPECT_GT(changes, 0);
}

TEST(FormAy, ChangingTheUnitKeepsTheNumbersAndScalesTheSettings) {
    RealZTrace();
    TFormAy dialog;
    dialog.ComboBox2->setCurrentIndex(1);  // ohm
    dialog.ComboBox2Change();
    EXPECT_EQ(Traces.YMult[2], 1);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[2], 1);
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[2], 2);
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(dialog.Edit1->text(), "1");
}

TEST(FormAy, RadarTracesShowTheAnglesAndPolarTracesDoNot) {
    Traces.ScaleTrace = 1;
    Traces.DisplayType[1] = 26;
    {
        TFormAy dialog;
        EXPECT_TRUE(dialog.EditPhi1->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.Edit4->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.EditR->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.Label5->text(), "Center Level");
        Type(dialog.EditPhi1, "-90");
        EXPECT_DOUBLE_EQ(Traces.AngStart[1], -std::numbers::pi / 2);
        Type(dialog.EditPhi, "365");
        EXPECT_EQ(quib::Display.phiDivs, 365);
    }
    Traces.DisplayType[1] = 24;
    TFormAy dialog;
    EXPECT_FALSE(dialog.EditPhi1->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.EditPhi->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.Label2->text().startsWith("R-Range = "));
}

TEST(FormAy, ExportToVisibleTracesGivesThemTheFormat) {
    RealZTrace();
    Traces.TraceEnabled = {false, true, true, true, false, false, false};
    TFormAy dialog;
    bool relayout = false;
    dialog.Changed = [&](bool r) { relayout = r; };
    dialog.allvisibletraces1Click();
    EXPECT_TRUE(relayout);
    EXPECT_EQ(Traces.DisplayType[1], 10);
    EXPECT_EQ(Traces.YPerDiv[3], 1000);
    EXPECT_EQ(Traces.DisplayType[4], 3);
}

TEST(FInput, UnitListValueAndUnitChange) {
    Traces.DisplayType[3] = 10;
    quib::Display.TraceUnit[3] = "ohm";
    Traces.YMult[3] = 1;
    TFInput input;
    input.Trace = 3;
    input.Value = 2500;
    input.TitleText = "Level";
    input.TraceChoice = 4;
    input.FormActivate();
    EXPECT_EQ(input.CUnit->count(), 3);
    EXPECT_EQ(input.CUnit->itemText(0), "mohm");
    EXPECT_EQ(input.EVal->text(), "2500");
    EXPECT_EQ(input.windowTitle(), "Level");
    EXPECT_EQ(input.CTrace->currentIndex(), 3);
    input.CUnit->setCurrentIndex(2);
    input.CUnitChange();
    EXPECT_EQ(input.EVal->text(), "2500");
    EXPECT_DOUBLE_EQ(input.Value, 2.5e6);
    // Another trace outside 1..6 leaves the window as it was.
    input.Trace = 9;
    input.Value = 1;
    input.FormActivate();
    EXPECT_EQ(input.EVal->text(), "2500");
}

TEST(FInput, MinusOnlyForAnAbsoluteLevel) {
    Traces.DisplayType[1] = 0;
    for (const char* title : {"Bandwidth", "Absolute Level"}) {
        TFInput input;
        input.Trace = 1;
        input.Value = 3;
        input.TitleText = title;
        input.FormActivate();
        Type(input.EVal, "-6");
        EXPECT_EQ(input.EVal->text(), std::string(title) == "Absolute Level" ? "-6" : "6") << title;
    }
}

TEST(FInput, AnEmptyEntryCannotBeConfirmed) {
    Traces.DisplayType[1] = 0;
    TFInput input;
    input.Trace = 1;
    input.Value = 3;
    input.show();
    input.EVal->clear();
    input.EValChange();
    EXPECT_TRUE(input.Invalid);
    QTest::keyClick(&input, Qt::Key_Return);
    input.BOKClick();
    EXPECT_TRUE(input.isVisible());
    Type(input.EVal, "4");
    EXPECT_FALSE(input.Invalid);
    QTimer::singleShot(0, [&] { QTest::keyClick(input.EVal, Qt::Key_Return); });
    EXPECT_EQ(input.exec(), 1);
    EXPECT_DOUBLE_EQ(input.Value, 4);
    QTimer::singleShot(0, [&] { QTest::keyClick(input.EVal, Qt::Key_Escape); });
    EXPECT_EQ(input.exec(), 3);
}

class FormAAWindow : public ::testing::Test {
protected:
    void SetUp() override {
        App.ControlMode = 0;
        Sweep.NumPoints = 1000;
        Sweep.FStart = 1e6;
        Sweep.FStop = 2e6;
        AllocatePointArrays();
    }
};

TEST_F(FormAAWindow, ShowsTheSettingsAndChangesThem) {
    Traces.AveragingOn = true;
    Traces.AverageSource = 1;
    Traces.AverageTarget = 6;
    Traces.AutoSave[2] = true;
    Traces.AutoSaveTarget[2] = 5;
    Sweep.DoSmooth[4] = -30;
    Traces.AveragingCount = 7;
    TFormAA window;
    int statusChanges = 0;
    window.StatusChanged = [&] { ++statusChanges; };
    window.show();
    EXPECT_EQ(window.ComboAP->currentIndex(), 1);
    EXPECT_EQ(window.ComboS->currentText(), "S11");
    EXPECT_EQ(window.ComboT->currentText(), "Mem3");
    EXPECT_TRUE(window.CheckA2->isChecked());
    EXPECT_EQ(window.ComboTA[2]->currentText(), "Mem2");
    EXPECT_FALSE(window.CS[4]->isChecked());
    EXPECT_EQ(window.TS[4]->value(), 30);
    EXPECT_EQ(window.LabelN->text(), "n = 7");
    EXPECT_EQ(window.LS[4]->text(), "90 Points");

    // Ticking the row turns its smoothing on at the kept position.
    window.CS[4]->click();
    EXPECT_EQ(Sweep.DoSmooth[4], 30);
    EXPECT_GT(statusChanges, 0);
    window.TS[4]->setValue(50);
    EXPECT_EQ(Sweep.DoSmooth[4], 50);
    EXPECT_EQ(window.LS[4]->text(), "250 Points");
}

TEST_F(FormAAWindow, AnotherSourceRestartsTheAverageButTheModeDoesNot) {
    Traces.AveragingOn = true;
    Traces.AveragingCount = 5;
    DataSpaceBlock(4)[0] = {9, 9};
    TFormAA window;
    window.ComboAP->setCurrentIndex(2);
    EXPECT_TRUE(Traces.PeakHoldOn);
    EXPECT_FALSE(Traces.AveragingOn);
    EXPECT_EQ(Traces.AveragingCount, 5);
    window.ComboS->setCurrentIndex(3);
    EXPECT_EQ(Traces.AverageSource, 3);
    EXPECT_EQ(Traces.AveragingCount, 0);
    EXPECT_EQ(DataSpaceBlock(4)[0].Re, 0);
    EXPECT_EQ(window.LabelN->text(), "n = 0");
    window.CHDest->setCurrentIndex(2);
    EXPECT_EQ(Traces.HDest, 2);
    window.ComboTA[1]->setCurrentIndex(0);
    EXPECT_EQ(Traces.AutoSaveTarget[1], 4);
}

// The averaging window keeps its place under "FAA", the marker readout under "FAM" (shared with
// the time-marker window): each opens where the settings put it and keeps where it was closed.
TEST_F(FormAAWindow, WindowsKeepTheirPlaceUnderTheirTags) {
    struct Case {
        TWindowTag tag;
        std::function<QWidget*()> create;
    } cases[] = {
        {wtFAA, [] { return new TFormAA; }},
        {wtFAM, [] { return new TFormMarker; }},
        {wtFAM, [] { return new TFTMarker; }},
    };
    for (const Case& c : cases) {
        Files.WindowBounds[c.tag] = {40, 50, 300, 200};
        std::unique_ptr<QWidget> window(c.create());
        window->show();
        EXPECT_EQ(window->geometry().topLeft(), QPoint(40, 50)) << WindowTagNames[c.tag];
        window->setGeometry(QRect(QPoint(70, 80), window->size()));
        window->close();
        EXPECT_EQ(Files.WindowBounds[c.tag].Left, 70) << WindowTagNames[c.tag];
        EXPECT_EQ(Files.WindowBounds[c.tag].Top, 80) << WindowTagNames[c.tag];
    }
}

}  // namespace
