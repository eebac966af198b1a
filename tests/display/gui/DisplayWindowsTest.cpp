// tests/display/gui/DisplayWindowsTest.cpp
#include "display/gui/FGrid.h"
#include "display/gui/FormMeas.h"

#include "core/Rounding.h"
#include "display/diagrams/DiagramCanvas.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/DisplayViews.h"
#include "tests/support/TestDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <vector>

namespace quib {
namespace {

class DisplayWindows : public ::testing::Test {
protected:
    test::TRecordingDisplayWindowsView Window;
    void TearDown() override {
        DestroyFormMeas();
        DestroyFGrid();
    }
    static void Press(QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    static void Choose(QComboBox* combo, int item, void (TFormMeas::*handler)(int32_t), int32_t trace) {
        combo->setCurrentIndex(item);
        (FormMeasWindow()->*handler)(trace);
    }
};

// ---- Display Settings --------------------------------------------------------------------------

TEST_F(DisplayWindows, SourceItemsMapToTheirCodes) {
    Sweep.SweepType = 1;
    TFormMeas* f = FormMeasWindow();
    ASSERT_EQ(f->ComboT[1]->count(), 87);
    ASSERT_EQ(f->ComboDB[1]->count(), 36);
    EXPECT_EQ(f->ComboT[3]->itemText(39), "Time");
    EXPECT_EQ(f->ComboT[3]->itemText(40), "Gated");
    Traces.GateOn[3] = true;
    Choose(f->ComboT[3], 39, &TFormMeas::ComboTChange, 3);
    EXPECT_EQ(Traces.TraceType[3], 41);
    EXPECT_FALSE(Traces.GateOn[3]);
    Traces.FFTMode[2] = 1;
    Choose(f->ComboT[2], 40, &TFormMeas::ComboTChange, 2);
    EXPECT_EQ(Traces.TraceType[2], 46);
    EXPECT_EQ(Traces.FFTMode[2], 0);
    EXPECT_TRUE(Traces.GateOn[2]);
    Choose(f->ComboT[1], 78, &TFormMeas::ComboTChange, 1);
    EXPECT_EQ(Traces.TraceType[1], 88);
    // Reloaded, the boxes show the items of the stored codes.
    f->ComboT[3]->setCurrentIndex(0);
    f->FormShow();
    EXPECT_EQ(f->ComboT[3]->currentIndex(), 39);
    EXPECT_EQ(f->ComboT[1]->currentIndex(), 78);
    EXPECT_GE(Window.Labels, 3);
}

TEST_F(DisplayWindows, TimeDomainOnALogarithmicSweepWarnsAndACustomSourceOpensTheEditor) {
    Sweep.SweepType = 2;
    TFormMeas* f = FormMeasWindow();
    f->show();
    Choose(f->ComboT[1], 39, &TFormMeas::ComboTChange, 1);
    EXPECT_EQ(Window.Status.back(), "Warning: Time Domain only meaningful for linear frequency grid!");
    Choose(f->ComboT[1], 1, &TFormMeas::ComboTChange, 1);
    EXPECT_EQ(Window.Status.back(), "");
    Choose(f->ComboT[5], 35, &TFormMeas::ComboTChange, 5);
    EXPECT_EQ(Window.Editors, 1);
    EXPECT_EQ(Traces.CustomTraceNumber, 3);
    EXPECT_TRUE(f->isHidden());
}

TEST_F(DisplayWindows, FormatChangeKeepsEachFormatsScale) {
    TFormMeas* f = FormMeasWindow();
    Traces.DisplayType[1] = 0;
    Traces.YPerDiv[1] = 3;
    Traces.YRefLevel[1] = -7;
    Choose(f->ComboDB[1], 1, &TFormMeas::ComboDBChange, 1);
    EXPECT_EQ(Traces.DisplayType[1], 1);
    Traces.YPerDiv[1] = 0.5;
    Choose(f->ComboDB[1], 0, &TFormMeas::ComboDBChange, 1);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 3);
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], -7);
    EXPECT_EQ(Window.Bandwidth, 2);
    EXPECT_EQ(Window.Resizes, 2);
}

TEST_F(DisplayWindows, TraceSwitchesAndColours) {
    TFormMeas* f = FormMeasWindow();
    f->CheckT[4]->setChecked(true);
    f->CheckTClick(4);
    EXPECT_TRUE(Traces.TraceEnabled[4]);
    EXPECT_EQ(Window.Shown, std::vector<int32_t>{4});
    f->CM[4]->setChecked(false);
    f->CMClick(4);
    EXPECT_FALSE(Traces.TraceMarkersEnabled[4]);

    // A trace colour chosen here closes the grid options window.
    TFGrid* grid = FGridWindow();
    grid->show();
    TTestDialogs dialogs;
    dialogs.AnswerColor(0x00112233);
    Press(f->ColorShape[2]);
    EXPECT_EQ(Traces.TraceColor[2], 0x00112233u);
    EXPECT_TRUE(grid->isHidden());
    EXPECT_EQ(Window.Repaints, 1);
    dialogs.CancelColor();
    Press(f->L[2]);
    EXPECT_EQ(Traces.TraceColor[2], 0x00112233u);
}

TEST_F(DisplayWindows, AnnotationTextsSwitchesAndReset) {
    TFormMeas* f = FormMeasWindow();
    f->M[2]->setPlainText(QString(300, QLatin1Char('a')));
    EXPECT_EQ(Display.Annotations[2].Caption.size(), 255u);
    f->Button1->click();
    for (int32_t i = 0; i <= 6; ++i) EXPECT_TRUE(Display.Annotations[size_t(i)].Shown);
    f->HideAnnotation(3);
    EXPECT_FALSE(Display.Annotations[3].Shown);
    EXPECT_FALSE(f->C[3]->isChecked());
    Display.Annotations[5].Left = 400;
    f->BPos->click();
    EXPECT_EQ(Display.Annotations[5].Left, 30);
    EXPECT_EQ(Display.Annotations[5].Top, 110);
    f->BReset->click();
    EXPECT_EQ(Display.Annotations[0].Caption, "Annotation Title");
    EXPECT_EQ(Display.Annotations[4].Caption, "Annotation Trace4");
    EXPECT_EQ(f->M[4]->toPlainText(), "Annotation Trace4");
    EXPECT_FALSE(Display.Annotations[1].Shown);
}

TEST_F(DisplayWindows, MiscellaneousColoursAndTheirNoneBoxes) {
    TFormMeas* f = FormMeasWindow();
    struct Case {
        QFrame* Shape;
        QCheckBox* None;
        TColor* Color;
    } cases[] = {{f->Shape5, f->CheckGrid, &Display.GridColor},    {f->Shape7, f->CheckSmith, &Display.SmithGridColor},
                 {f->Shape6, f->CheckRef, &Display.RefColor},      {f->Shape2, f->CheckCirc, &Display.RefCircColor},
                 {f->Shape8, f->CheckBack, &Display.DiagramBackColor}, {f->Shape1, nullptr, &Display.TextColor}};
    Display.RefLineThere = Display.RefCircleThere = false;
    TTestDialogs dialogs;
    const int labelsBefore = Window.Labels;
    TColor next = 0x00102030;
    for (const Case& c : cases) {
        if (c.None) c.None->setChecked(true);
        Display.RedrawRequested = false;
        dialogs.AnswerColor(++next);
        Press(c.Shape);
        EXPECT_EQ(*c.Color, next);
        EXPECT_EQ(c.Shape->palette().color(QPalette::Window), QColorOf(next));
        if (c.None) {
            EXPECT_FALSE(c.None->isChecked());
        }
        EXPECT_TRUE(Display.RedrawRequested);
    }
    // A colour chosen for a line that was off switches it on; the background is also the one
    // the user chose.
    EXPECT_TRUE(Display.RefLineThere);
    EXPECT_TRUE(Display.RefCircleThere);
    EXPECT_EQ(Display.BackColor, Display.DiagramBackColor);
    EXPECT_EQ(Window.Resizes, 1);
    EXPECT_EQ(Window.Labels, labelsBefore + 1);  // the text colour is on the labels too

    for (QCheckBox* none : {f->CheckGrid, f->CheckSmith, f->CheckRef, f->CheckCirc, f->CheckBack}) {
        none->setChecked(true);
        f->MiscNoneClick(none);
    }
    EXPECT_EQ(Display.GridColor, clBtnFace);
    EXPECT_EQ(Display.SmithGridColor, clBtnFace);
    EXPECT_FALSE(Display.RefLineThere);
    EXPECT_FALSE(Display.RefCircleThere);
    EXPECT_EQ(Display.DiagramBackColor, clBtnFace);
    EXPECT_EQ(Display.BackColor, clBtnFace);
    // The lines switched off keep their colour for when they come back.
    EXPECT_EQ(Display.RefColor, 0x00102033u);
    f->CheckRef->setChecked(false);
    f->MiscNoneClick(f->CheckRef);
    EXPECT_TRUE(Display.RefLineThere);
    dialogs.CancelColor();
    Press(f->Shape5);
    EXPECT_EQ(Display.GridColor, clBtnFace);
    EXPECT_TRUE(f->CheckGrid->isChecked());
}

TEST_F(DisplayWindows, MiscellaneousWidthsFrameAndCircleRadius) {
    TFormMeas* f = FormMeasWindow();
    f->ComboTraceWidth->setCurrentIndex(2);
    f->ComboTraceWidthChange();
    f->ComboGridwidth->setCurrentIndex(8);
    f->ComboGridwidthChange();
    EXPECT_EQ(Display.TraceLineWidth, 3);
    EXPECT_EQ(Display.GridLineWidth, 9);
    f->CheckFrame->setChecked(true);
    f->CheckFrameClick();
    EXPECT_TRUE(Display.ExtendBackColor);
    EXPECT_EQ(Window.Resizes, 1);

    f->ERCirc->setText(QStringLiteral("0.75"));
    f->ERCircChange();
    EXPECT_DOUBLE_EQ(Display.RefCircR, 0.75);
    // Text that is no number: the radius stays, and the diagrams are redrawn anyway.
    Display.RedrawRequested = false;
    f->ERCirc->setText(QStringLiteral("0.7.5"));
    f->ERCircChange();
    EXPECT_DOUBLE_EQ(Display.RefCircR, 0.75);
    EXPECT_TRUE(Display.RedrawRequested);
}

TEST_F(DisplayWindows, MiscellaneousShowsTheSettingsWhenShown) {
    TFormMeas* f = FormMeasWindow();
    f->CheckGrid->setChecked(true);
    Display.GridColor = 0x00FF0000;
    Display.SmithGridColor = clBtnFace;
    Display.DiagramBackColor = clBtnFace;
    Display.RefLineThere = false;
    Display.RefCircleThere = true;
    Display.ExtendBackColor = true;
    Display.RefCircR = 0.25;
    Display.TraceLineWidth = 4;
    Display.GridLineWidth = 42;  // out of range: the widest item
    f->FormShow();
    // Unlike the grid options, all three "none" boxes follow their colour both ways.
    EXPECT_FALSE(f->CheckGrid->isChecked());
    EXPECT_TRUE(f->CheckSmith->isChecked());
    EXPECT_TRUE(f->CheckBack->isChecked());
    EXPECT_TRUE(f->CheckRef->isChecked());
    EXPECT_FALSE(f->CheckCirc->isChecked());
    EXPECT_TRUE(f->CheckFrame->isChecked());
    EXPECT_EQ(f->ERCirc->text(), "0.25");
    EXPECT_EQ(f->ComboTraceWidth->currentIndex(), 3);
    EXPECT_EQ(f->ComboGridwidth->currentIndex(), 8);
    EXPECT_EQ(f->Shape5->palette().color(QPalette::Window), QColorOf(0x00FF0000));
}

TEST_F(DisplayWindows, DisplaySettingsKeepTheirBoundsAndOpenOnTheAnnotations) {
    TFormMeas* f = FormMeasWindow();
    f->show();
    f->move(123, 77);
    f->close();
    const TWindowBounds stored = Files.WindowBounds[wtFM];
    EXPECT_EQ(stored.Left, f->geometry().x());
    EXPECT_EQ(stored.Width, f->width());
    EXPECT_TRUE(Display.RedrawRequested);
    DestroyFormMeas();
    Files.WindowBounds[wtFM].Left = 211;
    f = FormMeasWindow();
    EXPECT_EQ(f->geometry().x(), 211);
    // An edge stored off the desktop brings the window back onto it.
    DestroyFormMeas();
    Files.WindowBounds[wtFM].Left = -5000;
    EXPECT_GE(FormMeasWindow()->frameGeometry().x(), 0);
    DestroyFormMeas();
    Files.WindowBounds[wtFM].Left = 211;
    f = FormMeasWindow();

    f->ShowAnnotationPage(5);
    EXPECT_EQ(f->PageControl->currentIndex(), 1);
    EXPECT_EQ(f->focusWidget(), f->M[5]);
    // The limit tester's annotation has no memo here: only the page is opened.
    f->ShowTracesPage();
    f->ShowAnnotationPage(7);
    EXPECT_EQ(f->PageControl->currentIndex(), 1);
    EXPECT_EQ(f->focusWidget(), f->M[5]);
}

// ---- Grid Options ------------------------------------------------------------------------------

TEST_F(DisplayWindows, DivisionEditsRefuseValuesOutside1To100) {
    TFGrid* g = FGridWindow();
    Display.yDivs = 10;
    const int64_t beeps = ErrorBeepCount();
    for (const char* text : {"0", "101"}) {
        g->Edit4->setText(text);
        g->Edit4Change();
    }
    EXPECT_EQ(Display.yDivs, 10);
    EXPECT_EQ(ErrorBeepCount(), beeps + 2);
    g->Edit4->setText("100");
    g->Edit4Change();
    EXPECT_EQ(Display.yDivs, 100);
    g->ERN->setText("7");
    g->ERNChange();
    EXPECT_EQ(Display.rDivs, 7);
}

TEST_F(DisplayWindows, NoneBoxesAndColourShapes) {
    TFGrid* g = FGridWindow();
    g->CheckGrid->setChecked(true);
    g->NoneClick(g->CheckGrid);
    EXPECT_EQ(Display.GridColor, clBtnFace);
    TTestDialogs dialogs;
    dialogs.AnswerColor(0x00FF0000);
    Press(g->Shape5);
    EXPECT_EQ(Display.GridColor, 0x00FF0000u);
    EXPECT_FALSE(g->CheckGrid->isChecked());
    // The reference line's "none" switches the line off, not its colour.
    g->CheckRef->setChecked(true);
    g->NoneClick(g->CheckRef);
    EXPECT_FALSE(Display.RefLineThere);
    EXPECT_NE(Display.RefColor, clBtnFace);
    // A trace colour closes the display settings window.
    TFormMeas* meas = FormMeasWindow();
    meas->show();
    dialogs.AnswerColor(0x00000080);
    Press(g->S[3]);
    EXPECT_EQ(Traces.TraceColor[3], 0x00000080u);
    EXPECT_TRUE(meas->isHidden());
}

TEST_F(DisplayWindows, CircleTableCommitsAndChangesItsUnit) {
    Display.CircType = 0;
    TFGrid* g = FGridWindow();
    g->ShowCircleTable();
    EXPECT_EQ(g->SG->horizontalHeaderItem(3)->text(), "|S|");
    g->SG->item(0, 1)->setText("0");
    g->SG->item(1, 1)->setText("2");
    g->SG->item(2, 1)->setText("");
    g->SG->item(3, 1)->setText("5");
    g->SG->item(0, 3)->setText("0.5");
    g->SG->item(1, 3)->setText("");
    g->SG->item(0, 4)->setText("abc");
    g->CommitCircleTable();
    EXPECT_EQ(Display.ReSmithLines, (TFloatArray{1e-6, 2}));
    EXPECT_EQ(Display.VSWRCircles, (TFloatArray{3}));
    EXPECT_EQ(g->SB->currentMessage(), "Error: Not a number!");
    g->VSWR1->trigger();
    EXPECT_EQ(Display.CircType, 1);
    EXPECT_EQ(g->SG->item(0, 3)->text(), "3");
    EXPECT_EQ(g->SG->horizontalHeaderItem(3)->text(), "VSWR 1:x");
    g->dB->trigger();
    EXPECT_EQ(g->SG->item(0, 3)->text(), "6.021");
    EXPECT_EQ(Display.VSWRCircles, (TFloatArray{3}));
}

TEST_F(DisplayWindows, DefaultSizeAndBooleanSettings) {
    TFGrid* g = FGridWindow();
    g->EW->setText("800");
    g->EH->setText("600");
    EXPECT_EQ(Display.DefaultW, 800);
    EXPECT_EQ(Display.DefaultH, 600);
    g->EW->setText("8x");
    EXPECT_EQ(Display.DefaultW, 800);
    g->C_Y_Grid->click();
    EXPECT_EQ(Display.YGridOn, g->C_Y_Grid->isChecked());
    g->ComboTraceWidth->setCurrentIndex(3);
    emit g->ComboTraceWidth->activated(3);
    EXPECT_EQ(Display.TraceLineWidth, 4);
    g->ComboTicks->setCurrentIndex(0);
    emit g->ComboTicks->activated(0);
    EXPECT_EQ(Display.LOGxDivs, 1);
}

}  // namespace
}  // namespace quib
