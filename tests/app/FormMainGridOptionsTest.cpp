// The main window under the grid options: a background picture chosen on the picture page shows
// in the rendered diagrams, and the transparent screen makes the diagrams' background see-through.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "core/ProgramFolder.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/TransparentScreen.h"
#include "display/diagrams/U_SVG.h"
#include "display/gui/FGrid.h"
#include "measure/DataSpaces.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/TraceState.h"
#include "tests/support/TestDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <filesystem>

using namespace quib;

namespace {

// Each test gets a window with a level S21 trace, changes an option through the window or its grid
// dialog, redraws, and reads single pixels of DiagramImage or the state behind them.
class FormMainGridOptions : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        // A fatal failure inside the helper ends only the helper; the macro makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        CreateFormWithTrace1();
        // The sweep comes before the data, because the fill loop runs to Sweep.NumPoints.
        SetSweep(201, 1e6, 61e6);
        TComplex* s21 = DataSpaceBlock(0);
        for (int32_t i = 0; i < Sweep.NumPoints; ++i) s21[i] = {0.1, 0};  // -20 dB
        Form->UpdateLabels();
    }
    // Runs after tests that loaded no plug-in too, and before the base class takes its part down.
    void TearDown() override {
        UnloadSVGDLL();
        TOffscreenMainWindow::TearDown();
    }
    // A point of the rectangular diagram half a division from its top-left corner: no grid
    // line, no trace.
    QPoint Empty() const {
        // The box's place in the window serves directly as image coordinates: a box 400 wide at
        // left 10 gives x = 10 + 20 = 30.
        const QRect pb = Form->PaintBox1->geometry();
        return {pb.left() + pb.width() / 20, pb.top() + pb.height() / 20};
    }
};

TEST_F(FormMainGridOptions, PictureChosenOnThePageShowsUnderTheGrid) {
    const std::string plugin = ProgramFolder() + "fake_drawlet.so";
    // copy_file without options fails on an existing target, so a copy left by an earlier run is
    // kept.
    if (!std::filesystem::exists(plugin)) std::filesystem::copy_file(QUIB_FAKE_DRAWLET, plugin);
    Form->RedrawDiagrams();
    const QPoint probe = Empty();
    EXPECT_EQ(Form->DiagramImage.pixelColor(probe), QColorOf(Display.DiagramBackColor));

    TTestDialogs dialogs;
    // The answers stand in the order of the clicks below: B_DLL asks for the plug-in, then
    // ButtonSVG for the picture.
    dialogs.AnswerOpen(plugin).AnswerOpen(ProgramFolder() + "picture.fake");
    Form->Gridoptions1Click();
    TFGrid* g = FGridWindow();
    g->B_DLL->click();
    g->ButtonSVG->click();
    g->Fader->setValue(20);
    // Scaled to the rectangular diagram, it covers the probe.
    g->ComboBox->setCurrentIndex(0);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // itself.
    emit g->ComboBox->activated(0);
    Form->RedrawDiagrams();
    EXPECT_EQ(Form->DiagramImage.pixelColor(probe), QColor(0, 200, 0));

    // Faded out, the background is seen again.
    g->Fader->setValue(0);
    Form->RedrawDiagrams();
    EXPECT_EQ(Form->DiagramImage.pixelColor(probe), QColorOf(Display.DiagramBackColor));
    // Faded in again first, so that the background seen next comes from the unloading and not from
    // the fader.
    g->Fader->setValue(20);
    g->ButtonUnload->click();
    Form->RedrawDiagrams();
    EXPECT_EQ(Form->DiagramImage.pixelColor(probe), QColorOf(Display.DiagramBackColor));
}

TEST_F(FormMainGridOptions, TransparentScreenMakesTheBackgroundSeeThrough) {
    Display.BackColor = Display.DiagramBackColor = 0x00E0F0FF;
    Form->RedrawDiagrams();
    const QPoint probe = Empty();
    EXPECT_EQ(Form->DiagramImage.pixelColor(probe), QColorOf(0x00E0F0FF));
    const QColor trace = QColorOf(Traces.TraceColor[1]);

    Form->Trans->trigger();
    EXPECT_TRUE(Form->Trans->isChecked());
    EXPECT_TRUE(Display.TransScr);
    // The key colour takes the place of the chosen background in the display state; switching off
    // must bring back 0x00E0F0FF.
    EXPECT_EQ(Display.DiagramBackColor, TransparentKeyColor);
    EXPECT_TRUE(Form->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(Form->isVisible()) << "the window made again is shown again";
    Form->RedrawDiagrams();
    EXPECT_EQ(Form->DiagramImage.pixelColor(probe).alpha(), 0);
    // The trace stays opaque.
    const QRect pb = Form->PaintBox1->geometry();
    // The trace is level, so any x would do; a fifth of the height is two of the ten divisions
    // below the top, where -20 dB is drawn.
    const QPoint onTrace(pb.left() + pb.width() / 2, pb.top() + pb.height() / 5);
    EXPECT_EQ(Form->DiagramImage.pixelColor(onTrace), trace);

    Form->Trans->trigger();
    EXPECT_FALSE(Form->Trans->isChecked());
    EXPECT_FALSE(Display.TransScr);
    EXPECT_EQ(Display.DiagramBackColor, 0x00E0F0FFu);
    EXPECT_FALSE(Form->testAttribute(Qt::WA_TranslucentBackground));
    Form->RedrawDiagrams();
    EXPECT_EQ(Form->DiagramImage.pixelColor(probe), QColorOf(0x00E0F0FF));
}

TEST_F(FormMainGridOptions, BackgroundAndGridWidthReachTheWindow) {
    Form->Gridoptions1Click();
    TFGrid* g = FGridWindow();
    TTestDialogs dialogs;
    dialogs.AnswerColor(0x00203040);
    // The press alone opens the colour dialog, within sendEvent, so its answer has to be queued
    // before.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), g->ShapeBC->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g->ShapeBC, &press);
    Form->RedrawDiagrams();
    EXPECT_EQ(Form->DiagramImage.pixelColor(Empty()), QColorOf(0x00203040));
    // Kept to compare with after the second click on CheckFrame, which must restore this very
    // colour.
    const QColor face = Form->palette().color(QPalette::Window);
    EXPECT_NE(face, QColorOf(0x00203040)) << "the window keeps its own colour";
    // Extended, the background covers the whole window.
    g->CheckFrame->click();
    EXPECT_EQ(Form->palette().color(QPalette::Window), QColorOf(0x00203040));
    g->CheckFrame->click();
    EXPECT_EQ(Form->palette().color(QPalette::Window), face);

    g->ComboGridwidth->setCurrentIndex(4);
    emit g->ComboGridwidth->activated(4);
    EXPECT_EQ(Display.GridLineWidth, 5);
    EXPECT_EQ(Form->ShapeProgress->height(), 5);
}

TEST_F(FormMainGridOptions, LabelsReturnToTheirDefaultPlaces) {
    const QRect pb = Form->PaintBox1->geometry();
    // Moved well away first, so that a command doing nothing would fail the checks.
    Form->LCursor->move(500, 500);
    Form->defaultposition2Click();
    EXPECT_EQ(Form->LCursor->pos(), QPoint(pb.left(), pb.top() - Form->LCursor->height()));
    EXPECT_EQ(Traces.CursorLabelLeft, pb.left());
    Form->LParser->move(500, 500);
    Form->RestoreDefaultPosition3Click();
    // QRect's bottom is the last row inside. With pb.top() at 100 the parser label ends at row 98
    // and leaves row 99 free, while the cursor label above ends at 99 and touches the diagram.
    EXPECT_EQ(Form->LParser->geometry().bottom(), pb.top() - 2);
    EXPECT_EQ(Form->LParser->x(), pb.left());
    EXPECT_EQ(Scripting.RealtimePar.Left, pb.left());

    QFont big = Form->CaptionLabels[0]->font();
    // 17 differs from the default 8, so each of the two font commands has to change the label to
    // pass.
    big.setPointSize(17);
    Form->CaptionLabels[0]->setFont(big);
    Form->UseMarkerCaptionFont1Click();
    EXPECT_EQ(Form->LParser->font().pointSize(), 17);
    Form->DefaultFont1Click();
    EXPECT_EQ(Form->LParser->font().pointSize(), 8);
    EXPECT_TRUE(Display.RedrawRequested);
}

}  // namespace
