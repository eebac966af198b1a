// The annotation labels' commands on the main window, driven offscreen through the labels and
// their menu: editing opens the display settings on the label's text, "OFF" hides the label, and
// the font commands change or reset the title's, the traces' and the specification tester's
// fonts; the tester's label opens the tester.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "display/gui/FormMeas.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"
#include "tests/support/TestDialogs.h"
#include "state/ToolsState.h"
#include "tools/FormSpec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace quib {
namespace {

class FormMainAnnotations : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        Traces.TraceEnabled = {false, true, true, true, true, true, true};
        for (size_t i = 0; i <= 6; ++i) {
            Display.Annotations[i].Shown = true;
            Display.Annotations[i].Caption = "Note " + std::to_string(i);
        }
        CreateForm(1000, 700);
        Form->InitLibUSBAndDataSpaces();
        Form->UpdateLabels();
    }
    void TearDown() override {
        DestroyFormMeas();
        TOffscreenMainWindow::TearDown();
    }
    // The annotation menu opened on a label, as a right click opens it (the specification tester's label
    // may be hidden, so the event goes to the label itself).
    void OpenMenuOn(QLabel* label) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(label, &event);
        EXPECT_TRUE(Form->PopupAnno->isVisible());
        Form->PopupAnno->close();
    }
    QLabel* Label(int i) const { return Form->AnnotationLabels[size_t(i)]; }
};

TEST_F(FormMainAnnotations, DoubleClickAndEditOpenTheLabelsText) {
    ASSERT_TRUE(Label(3)->isVisible());
    QTest::mouseDClick(Label(3), Qt::LeftButton);
    TFormMeas* meas = FormMeasIfCreated();
    ASSERT_NE(meas, nullptr);
    EXPECT_TRUE(meas->isVisible());
    EXPECT_EQ(meas->PageControl->currentIndex(), 1);
    EXPECT_EQ(meas->focusWidget(), meas->M[3]);

    meas->ShowTracesPage();
    OpenMenuOn(Label(0));
    Form->Edit3->trigger();
    EXPECT_EQ(meas->PageControl->currentIndex(), 1);
    EXPECT_EQ(meas->focusWidget(), meas->M[0]);
}

TEST_F(FormMainAnnotations, DisplaySettingsFollowTheTraceColoursOfTheLabels) {
    TFormMeas* meas = FormMeasWindow();
    Traces.TraceColor[4] = 0x00FF00;
    Form->UpdateLabels();
    EXPECT_EQ(meas->ColorShape[4]->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(meas->L[4]->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

TEST_F(FormMainAnnotations, SpecificationLabelOpensTheTestersAnnotationPage) {
    TFormSpec tester;
    Tools.SpecSResult = Tools.SpecSPF = true;
    Tools.SpecResultText = "*     1:     0.0000 ";
    Form->UpdateLabels();
    ASSERT_TRUE(Form->SpecLabel->isVisible());
    EXPECT_TRUE(Form->SpecificationTester1->isEnabled());
    // The tester keeps its label's texts: a double click, or "Edit", opens its annotation page,
    // not the display settings.
    QTest::mouseDClick(Form->SpecLabel, Qt::LeftButton);
    EXPECT_TRUE(tester.isVisible());
    EXPECT_EQ(tester.PageControl1->currentWidget(), tester.TabAnno);
    tester.PageControl1->setCurrentWidget(tester.TabEval);
    OpenMenuOn(Form->SpecLabel);
    Form->Edit3->trigger();
    EXPECT_EQ(tester.PageControl1->currentWidget(), tester.TabAnno);
    EXPECT_EQ(FormMeasIfCreated(), nullptr);
    // "OFF" switches what the label shows off, and the label goes.
    OpenMenuOn(Form->SpecLabel);
    Form->OFF7->trigger();
    EXPECT_FALSE(Tools.SpecSResult || Tools.SpecSPF);
    EXPECT_FALSE(tester.CPF->isChecked());
    EXPECT_FALSE(Form->SpecLabel->isVisible());
    EXPECT_EQ(Form->AnnotationIndex(nullptr), 7);
    // "default position" of the tester puts the label back in its place.
    Form->SpecLabel->move(300, 300);
    tester.defaultposition1->trigger();
    EXPECT_EQ(Form->SpecLabel->pos(), QPoint(30, 170));
    tester.close();
    // The menu item brings the tester back.
    Form->SpecificationTester1->trigger();
    EXPECT_TRUE(tester.isVisible());
    // A command from no label (the menu's label gone) does nothing.
    Form->PopupAnnoLabel = nullptr;
    EXPECT_EQ(Form->AnnotationIndex(Form->PaintBox1), -1);
    Form->Edit3->trigger();
    Form->default3->trigger();
    EXPECT_EQ(FormMeasIfCreated(), nullptr);
}

TEST_F(FormMainAnnotations, OffHidesOnlyThatLabelAndUnticksItsBox) {
    OpenMenuOn(Label(2));
    Form->OFF7->trigger();
    EXPECT_FALSE(Display.Annotations[2].Shown);
    EXPECT_TRUE(Display.Annotations[1].Shown);
    EXPECT_TRUE(Label(2)->isHidden());
    EXPECT_FALSE(Label(1)->isHidden());
    ASSERT_NE(FormMeasIfCreated(), nullptr);
    EXPECT_FALSE(FormMeasIfCreated()->C[2]->isChecked());
    // The window made for the command shows the others as they are.
    EXPECT_TRUE(Display.Annotations[0].Shown);
    EXPECT_TRUE(FormMeasIfCreated()->C[0]->isChecked());
}

TEST_F(FormMainAnnotations, FontChangeOfATraceLabelSetsAllSixAndKeepsTheirColours) {
    Traces.TraceColor[1] = 0x0000FF;
    Form->UpdateLabels();
    TTestDialogs dialogs;
    dialogs.AnswerFont("DejaVu Serif", 14, 1 | 2, 0x00FF00).CancelFont();
    OpenMenuOn(Label(4));
    Form->change2->trigger();
    EXPECT_EQ(Display.AnnotationFont.Name, "DejaVu Serif");
    EXPECT_EQ(Display.AnnotationFont.Size, 14);
    EXPECT_EQ(Display.AnnotationFont.Style, 3);
    EXPECT_NE(Display.AnnotationFont.Color, 0x00FF00u);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(Label(i)->font().pointSize(), 14) << i;
        EXPECT_TRUE(Label(i)->font().bold() && Label(i)->font().italic()) << i;
    }
    EXPECT_EQ(Label(1)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_NE(Label(0)->font().pointSize(), 14);
    // A cancelled prompt changes nothing; each prompt began with the trace labels' font.
    Form->change2->trigger();
    EXPECT_EQ(Display.AnnotationFont.Size, 14);
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].FontSize, 8);
    EXPECT_EQ(dialogs.Shown()[1].FontName, "DejaVu Serif");
}

TEST_F(FormMainAnnotations, FontChangeOfTheTitleTakesItsColour) {
    TTestDialogs dialogs;
    dialogs.AnswerFont("DejaVu Sans Mono", 12, 0, 0x0000FF);
    OpenMenuOn(Label(0));
    Form->change2->trigger();
    EXPECT_EQ(Display.AnnotationTitleFont.Name, "DejaVu Sans Mono");
    EXPECT_EQ(Display.AnnotationTitleFont.Color, 0x0000FFu);
    EXPECT_EQ(Label(0)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(Label(0)->font().pointSize(), 12);
    EXPECT_EQ(Label(1)->font().pointSize(), Label(2)->font().pointSize());
    EXPECT_NE(Label(1)->font().pointSize(), 12);
}

TEST_F(FormMainAnnotations, DefaultFontPerLabel) {
    Display.TextColor = 0x808000;
    const TFontSetting big{"DejaVu Serif", 20, 1, 1, 0x0000FF};
    struct Case {
        int Label;
        const char* Family;
    } cases[] = {{0, "MS Sans Serif"}, {3, "MS Sans Serif"}, {7, "Courier"}};
    for (const Case& c : cases) {
        Display.AnnotationTitleFont = Display.AnnotationFont = big;
        Form->ApplyAnnotationFonts();
        QLabel* label = c.Label == 7 ? Form->SpecLabel : Label(c.Label);
        OpenMenuOn(label);
        Form->default3->trigger();
        // The stored family stays as named; the desktop draws the nearest font it has.
        EXPECT_EQ(label->font().family(), QString::fromLatin1(c.Family)) << c.Label;
        EXPECT_EQ(label->font().pointSize(), 8) << c.Label;
        EXPECT_FALSE(label->font().bold()) << c.Label;
        if (c.Label == 0) {
            EXPECT_EQ(Display.AnnotationTitleFont.Name, "MS Sans Serif");
            EXPECT_EQ(Display.AnnotationTitleFont.Color, 0x808000u);
            EXPECT_EQ(Display.AnnotationTitleFont.Charset, 0);
            EXPECT_EQ(Display.AnnotationFont.Size, 20);  // the trace labels keep theirs
        }
        if (c.Label == 3) {
            EXPECT_EQ(Display.AnnotationFont.Name, "MS Sans Serif");
            for (int i = 1; i <= 6; ++i) EXPECT_EQ(Label(i)->font().pointSize(), 8) << i;
            EXPECT_EQ(Display.AnnotationTitleFont.Size, 20);
        }
        if (c.Label == 7) {
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 128, 128));
            EXPECT_EQ(Display.AnnotationTitleFont.Size, 20);
            EXPECT_EQ(Display.AnnotationFont.Size, 20);
        }
    }
}

}  // namespace
}  // namespace quib
