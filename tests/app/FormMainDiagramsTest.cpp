// The main window's diagrams without an instrument: the redraw and its kept background, the
// rubber band and the zoom menus, the wheel on the labels, the scale, trace and marker menus,
// and the label refresh, driven through the window's own handlers and mouse events.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/MarkerSymbols.h"
#include "instrument/LibUSBBinding.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "scripting/FLParser.h"
#include "scripting/parser/CustomParser.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/support/TestDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <tuple>

using namespace quib;

namespace {

class FormMainDiagrams : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        // Trace 1: |S21| in dB, 10 dB per division from 0 dB at the top.
        CreateFormWithTrace1();
        Form->Timer2->start();  // the display timer runs once the start-up is done
        SetSweep(201, 1e6, 61e6);
        SetS21Db([](int32_t) { return -20.0; });
        Form->UpdateLabels();
    }

    // |S21| in dB at every point.
    template <class F>
    static void SetS21Db(F db) {
        TComplex* s21 = DataSpaceBlock(0);
        for (int32_t i = 0; i < Sweep.NumPoints; ++i) s21[i] = {std::pow(10.0, db(i) / 20), 0};
    }

    // Mouse events on the diagram, in its own pixels.
    void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseButtonPress, p, Form->PaintBox1->mapToGlobal(p), button, button, Qt::NoModifier);
        Form->PaintBoxMouseDown(&e);
    }
    void Move(QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, Form->PaintBox1->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        Form->PaintBox1MouseMove(&e);
    }
    void Release(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseButtonRelease, p, Form->PaintBox1->mapToGlobal(p), button, Qt::NoButton,
                      Qt::NoModifier);
        Form->PaintBox1MouseUp(&e);
    }
    void Drag(QPoint from, QPoint to) {
        Press(from);
        Move((from + to) / 2);
        Move(to);
        Release(to);
    }
    QString Status() const { return Form->StatusBar1->currentMessage(); }
};

TEST_F(FormMainDiagrams, RedrawShowsTheDiagramsOfTheShownTraces) {
    Form->RedrawDiagrams();
    EXPECT_FALSE(Display.RedrawRequested);
    EXPECT_FALSE(Form->PaintBox1->isHidden());
    EXPECT_FALSE(Form->RefLine->isHidden());
    EXPECT_EQ(Core.PixelMax, std::max(Form->width(), Form->height()) + 100);
    EXPECT_EQ(Form->DiagramImage.size(), Form->Client->size());
    // The chart's square at the diagram's top, centred.
    const QRect pb = Form->PaintBox1->geometry();
    EXPECT_EQ(Form->PaintBox2.top(), pb.top());
    EXPECT_EQ(Form->PaintBox2.width(), std::min(pb.width(), pb.height()));
    EXPECT_LE(std::abs(Form->PaintBox2.center().x() - pb.center().x()), 1);

    // Only a Smith trace: no rectangular diagram, no reference lines; the range labels stay.
    Traces.DisplayType[1] = 1;
    Form->UpdateLabels();
    Form->RedrawDiagrams();
    EXPECT_TRUE(Form->PaintBox1->isHidden());
    EXPECT_TRUE(Form->RefLine->isHidden());
    EXPECT_TRUE(Form->RefLine_->isHidden());
    EXPECT_FALSE(Form->Labelfc->isHidden());
    EXPECT_TRUE(Form->RefLabels[1]->isHidden());
    EXPECT_TRUE(Form->DivLabels[1]->isHidden());

    // No trace at all: every derived flag clear, both diagrams gone.
    Traces.TraceEnabled[1] = false;
    Form->RedrawDiagrams();
    EXPECT_FALSE(Display.SmithShown || Display.RectShown || Display.FreqShown);
    EXPECT_TRUE(Form->Labelfc->isHidden());
}

TEST_F(FormMainDiagrams, BackgroundIsPaintedAgainOnlyWhenTheGridChanges) {
    Form->RedrawDiagrams();
    const qint64 background = Form->BackgroundImage.cacheKey();
    const QRect pb = Form->PaintBox1->geometry();
    const int x = pb.left() + pb.width() / 2;
    const int row20 = pb.top() + SafeRound(pb.height() * 0.2);
    const QColor blue = QColorOf(Traces.TraceColor[1]);
    EXPECT_EQ(Form->DiagramImage.pixelColor(x, row20), blue);

    // New data: the traces move over the same background.
    SetS21Db([](int32_t) { return -45.0; });
    Form->RedrawDiagrams();
    EXPECT_EQ(Form->BackgroundImage.cacheKey(), background);
    EXPECT_NE(Form->DiagramImage.pixelColor(x, row20), blue);
    EXPECT_EQ(Form->DiagramImage.pixelColor(x, pb.top() + SafeRound(pb.height() * 0.45)), blue);

    // A grid setting paints it again.
    Display.yDivs = 8;
    Form->UpdateLabels();
    Form->RedrawDiagrams();
    EXPECT_NE(Form->BackgroundImage.cacheKey(), background);
}

TEST_F(FormMainDiagrams, RubberBandZoomsTheAxisAndTheScale) {
    Form->RedrawDiagrams();
    const int w = Form->PaintBox1->width(), h = Form->PaintBox1->height();
    // A click is no zoom.
    Drag({100, 100}, {110, 110});
    EXPECT_FALSE(Display.ZoomActive);

    Drag({w / 4, h / 10}, {w / 2, h / 2});
    ASSERT_TRUE(Display.ZoomActive);
    EXPECT_EQ(Display.ZoomHistory.size(), 1u);
    EXPECT_EQ(Status(), "Entering Zoom Mode!");
    EXPECT_FALSE(Form->LabelZoom->isHidden());
    EXPECT_TRUE(Form->Unzoom1->isVisible());
    EXPECT_NEAR(Display.ZoomStartIndex, 50, 1);
    EXPECT_NEAR(Display.DispPoints, 51, 2);
    EXPECT_LT(Traces.YPerDiv[1], 10);
    const auto zoomed = std::tuple{Display.ZoomStartIndex, Display.DispPoints, Traces.YPerDiv[1], Traces.YRefLevel[1]};

    // Dragged the other way round: the same step.
    Form->Undolast1Click();
    EXPECT_EQ(Status(), "Leaving Zoom Mode!");
    EXPECT_TRUE(Form->LabelZoom->isHidden());
    EXPECT_EQ(Display.DispPoints, 201);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 10);
    Drag({w / 2, h / 2}, {w / 4, h / 10});
    EXPECT_EQ(zoomed, std::tuple(Display.ZoomStartIndex, Display.DispPoints, Traces.YPerDiv[1], Traces.YRefLevel[1]));
    Form->Unzoom1Click();
    EXPECT_FALSE(Display.ZoomActive);

    // Zero span refuses.
    Sweep.FStop = Sweep.FStart;
    Drag({w / 4, h / 10}, {w / 2, h / 2});
    EXPECT_FALSE(Display.ZoomActive);
    EXPECT_EQ(Status(), "Zoom not allowed in zero span mode!");
}

TEST_F(FormMainDiagrams, SeveralTracesAskWhichOneToZoom) {
    Traces.TraceEnabled = {false, true, true, true, false, false, false};
    Traces.DisplayType = {0, 0, 6, 1, 0, 0, 0};  // dB, phase, Smith
    Form->UpdateLabels();
    Form->RedrawDiagrams();
    const int w = Form->PaintBox1->width(), h = Form->PaintBox1->height();
    Drag({w / 4, h / 10}, {w / 2, h / 2});
    EXPECT_FALSE(Display.ZoomActive) << "the choice is open";
    EXPECT_TRUE(Form->ZoomTraceItems[1]->isVisible());
    EXPECT_TRUE(Form->ZoomTraceItems[2]->isVisible());
    EXPECT_FALSE(Form->ZoomTraceItems[3]->isVisible()) << "no Smith chart";
    const double perDiv1 = Traces.YPerDiv[1];
    Form->ZoomTraceItems[2]->trigger();
    ASSERT_TRUE(Display.ZoomActive);
    EXPECT_EQ(Display.ZoomHistory.back().Trace, 2);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], perDiv1);
    Form->PopupZoom->hide();

    // "X only": the lowest trace at once, its scale untouched.
    Form->Unzoom1Click();
    Form->XOClick();
    EXPECT_EQ(Display.ZoomMode, 0);
    EXPECT_FALSE(Form->XY->isChecked());
    Drag({w / 4, h / 10}, {w / 2, h / 2});
    ASSERT_TRUE(Display.ZoomActive);
    EXPECT_EQ(Display.ZoomHistory.back().Trace, 1);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], perDiv1);
    EXPECT_LT(Display.DispPoints, 201);
}

TEST_F(FormMainDiagrams, WheelOnTheLabels) {
    Form->MouseWheel(Form->DivLabels[1], 120);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 11);
    EXPECT_EQ(Form->DivLabels[1]->text(), "11dB/");
    Traces.YRefLevel[1] = 0.3;
    Form->MouseWheel(Form->RefLabels[1], -120);
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], 0.3 - 1.1);
    Form->MouseWheel(Form->LabelReZ0, 120);
    EXPECT_DOUBLE_EQ(Display.RenormZ0.Re, 51);
    EXPECT_EQ(Form->LabelReZ0->text(), "Z0 =     51.0 Ohm ");
    // The transmit level one step of 1 dB down from full scale (no instrument: nothing is sent).
    Core.DDS2Amp = 16383;
    Instrument.TXLevelWheelStep = 1;
    Form->MouseWheel(Form->LPower, -120);
    EXPECT_EQ(Core.DDS2Amp, 14601);
    EXPECT_TRUE(Display.RedrawRequested);
    // The diagram itself is no wheel target.
    const double perDiv = Traces.YPerDiv[1];
    Form->MouseWheel(Form->PaintBox1, 120);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], perDiv);
}

TEST_F(FormMainDiagrams, ScaleMenusActOnTheLabelPressed) {
    // No label pressed: nothing changes.
    Form->Halve1Click(3);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 10);
    Form->PressedControl = Form->DivLabels[1];
    Form->Halve1Click(3);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 20);
    EXPECT_EQ(Form->PressedControl, nullptr);
    Form->PressedControl = Form->RefLabels[1];
    Form->oneunit1Click();
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], -20);

    // Autoscale over values from -23.4 to -1.2 dB.
    SetS21Db([](int32_t i) { return -23.4 + 22.2 * i / 200; });
    Form->PressedControl = Form->DivLabels[1];
    Form->Autoscale1Click();
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 3);
    EXPECT_NEAR(Traces.YRefLevel[1], 0, 1e-12);
    EXPECT_EQ(Form->DivLabels[1]->text(), "3dB/");
    Form->PressedControl = Form->DivLabels[1];
    Form->ScaletoRef1Click();
    EXPECT_NEAR(Traces.YRefLevel[1], -1.2, 1e-12);

    // The colour dialog: chosen, and cancelled.
    TTestDialogs dialogs;
    dialogs.AnswerColor(0x00008000).CancelColor();
    Form->PressedControl = Form->RefLabels[1];
    Form->Color1Click();
    EXPECT_EQ(Traces.TraceColor[1], 0x00008000u);
    EXPECT_EQ(Form->RefLabels[1]->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    Form->PressedControl = Form->DivLabels[1];
    Form->Color1Click();
    EXPECT_EQ(Traces.TraceColor[1], 0x00008000u);

    // "Show Marker for Trace".
    Form->ET1Click(1);
    EXPECT_FALSE(Traces.TraceMarkersEnabled[1]);
    EXPECT_FALSE(Form->ET[1]->isChecked());
}

TEST_F(FormMainDiagrams, TraceMenusChangeSourceAndFormat) {
    Form->PopupTrace = 1;
    Form->SourceItemClick(1);
    EXPECT_EQ(Traces.TraceType[1], 1);
    EXPECT_EQ(Form->TraceSourceLabels[1]->text(), "S11 ");

    Sweep.SweepType = 2;
    Form->SourceItemClick(39);
    EXPECT_EQ(Traces.TraceType[1], 1);
    EXPECT_EQ(Status(), "Error: Time Domain only meaningful for linear frequency grid!");
    Sweep.SweepType = 1;

    Form->FormatItemClick(24);  // polar: the division label gets the centre level
    EXPECT_EQ(Traces.DisplayType[1], 24);
    EXPECT_EQ(Form->TraceFormatLabels[1]->text(), "Polar");
    EXPECT_TRUE(Form->RefLabels[1]->isHidden());
    EXPECT_EQ(Form->DivLabels[1]->text(), "0.2/\n>0");
    EXPECT_FALSE(Display.RedrawRequested) << "redrawn at once";
    // While a sweep holds the display timer the redraw waits for the sweep's end.
    Form->StopDisplayTimer();
    Form->FormatItemClick(1);
    EXPECT_TRUE(Display.RedrawRequested);
    EXPECT_TRUE(Form->RefLabels[1]->isHidden());
    EXPECT_TRUE(Form->DivLabels[1]->isHidden());

    // "Time Domain Settings" of a trace that shows S21: its gated view.
    Traces.TraceType[4] = 0;
    Form->TT[4]->trigger();
    EXPECT_EQ(Traces.TraceType[4], 48);
    EXPECT_TRUE(Traces.GateOn[4]);

    // The unitarity is offered three formats only.
    Form->SourceItemClick(8);
    Form->PopupLTrace_Popup();
    int offered = 0;
    for (QAction* item : Form->FormatItems) offered += item->isVisible();
    EXPECT_EQ(offered, 3);
    EXPECT_FALSE(Form->P_Impedances->menuAction()->isVisible());

    // A click on a trace label switches the trace; "Off" from its menu switches it off.
    Form->LTraceClick(2);
    EXPECT_TRUE(Traces.TraceEnabled[2]);
    EXPECT_TRUE(Form->TraceCheckBoxes[2]->isChecked());
    Form->PopupTrace = 2;
    Form->off1Click();
    EXPECT_FALSE(Traces.TraceEnabled[2]);
}

TEST_F(FormMainDiagrams, MarkersFromTheDiagramsMenu) {
    Form->RedrawDiagrams();
    const int w = Form->PaintBox1->width();
    Press({w / 2, 40}, Qt::RightButton);
    EXPECT_TRUE(Form->PopupMarker->isVisible());
    Form->PopupMarker->hide();
    Form->AddMarker1Click();
    ASSERT_TRUE(Traces.MarkerEnabled[1]);
    EXPECT_NEAR(Traces.MarkerFreq[1], 31e6, 0.1e6);
    Form->RedrawDiagrams();
    ASSERT_TRUE(Traces.MarkerSymbols[1][1].Visible);
    EXPECT_FALSE(Form->CaptionLabels[0]->isHidden());
    EXPECT_EQ(Form->CaptionLabels[0]->text().toStdString(), "1: " + Traces.MarkerXText[1].substr(3));
    EXPECT_TRUE(Form->CaptionLabels[1]->text().endsWith("dB"));
    test::SaveForViewing(Form->grab().toImage(), "main-window-marker");

    // The symbol's tip on the trace (-20 dB, two divisions down); a press on it grabs it.
    const QRect pb = Form->PaintBox1->geometry();
    const QSize symbol = MarkerSymbolSize();
    const TMarkerSymbol& s = Traces.MarkerSymbols[1][1];
    EXPECT_NEAR(s.Top + symbol.height(), pb.top() + pb.height() * 0.2, 1.5);
    const QPoint inSymbol(s.Left + symbol.width() / 2, s.Top + symbol.height() - 2);
    EXPECT_EQ(MarkerSymbolAt(inSymbol).Marker, 1);
    Press(inSymbol - pb.topLeft());
    EXPECT_TRUE(Traces.MarkerGrabbed);
    EXPECT_TRUE(Status().startsWith("Trace 1 / Marker 1: ")) << Status().toStdString();
    Release(inSymbol - pb.topLeft());
    EXPECT_FALSE(Traces.MarkerGrabbed);
    EXPECT_FALSE(Display.ZoomActive);

    // Its menu removes it.
    Press(inSymbol - pb.topLeft(), Qt::RightButton);
    EXPECT_TRUE(Form->PopupMarkerIJ->isVisible());
    Form->PopupMarkerIJ->hide();
    Form->ClearMarkerClick();
    EXPECT_FALSE(Traces.MarkerEnabled[1]);

    // Twelve markers: the adders refuse with the limit message.
    for (int32_t m = 1; m <= 12; ++m) Form->AddMaximumMarker1Click();
    Form->AddMarker1Click();
    EXPECT_EQ(Status(), "Cannot add new marker! Maximum number of markers (12) reached!");
    Form->ClearallMarkers1Click();
    EXPECT_FALSE(Traces.MarkerEnabled[1]);
    EXPECT_TRUE(Form->CaptionLabels[0]->isHidden());
}

// The marker readouts are one box of columns without gaps (no line of the diagram shows between
// them), and the realtime value, which starts at the same corner, never covers them: not when it
// is switched on, not after its window closed, not when the readouts grow.
TEST_F(FormMainDiagrams, MarkerReadoutsAreOneBoxThatTheRealtimeValueKeepsClearOf) {
    Traces.TraceEnabled[2] = true;
    Traces.TraceType[2] = 1;
    Traces.DisplayType[2] = 0;
    Form->UpdateLabels();
    Form->RedrawDiagrams();
    const int w = Form->PaintBox1->width();
    for (int x : {w / 3, 2 * w / 3}) {
        Press({x, 40}, Qt::RightButton);
        Form->PopupMarker->hide();
        Form->AddMarker1Click();
    }
    Form->RedrawDiagrams();
    const auto& columns = Form->CaptionLabels;
    for (size_t t = 0; t < 2; ++t) {
        ASSERT_FALSE(columns[t + 1]->isHidden()) << t + 1;
        EXPECT_EQ(columns[t + 1]->x(), columns[t]->geometry().right() + 1) << t;
        EXPECT_EQ(columns[t + 1]->geometry().top(), columns[t]->geometry().top()) << t;
    }
    auto readouts = [&] { return columns[0]->geometry() | columns[1]->geometry() | columns[2]->geometry(); };

    Form->RealtimeExpressionEvaluator2->trigger();
    ASSERT_FALSE(Form->LParser->isHidden());
    EXPECT_FALSE(Form->LParser->geometry().intersects(readouts())) << Form->LParser->text().toStdString();
    ASSERT_NE(FLParser, nullptr);
    FLParser->close();
    Form->RedrawDiagrams();
    EXPECT_FALSE(Form->LParser->isHidden());
    EXPECT_FALSE(Form->LParser->geometry().intersects(readouts()));

    for (int k = 0; k < 3; ++k) Form->AddMaximumMarker1Click();
    Form->RedrawDiagrams();
    EXPECT_FALSE(Form->LParser->geometry().intersects(readouts()));
}

TEST_F(FormMainDiagrams, PressesOnLabelsAreTheLabels) {
    Form->RedrawDiagrams();
    auto press = [](QWidget* w, Qt::MouseButton button) {
        const QPoint p(2, 2);
        QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &r);
    };
    // The left click opens the trace's scale dialog, which is closed again at once.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QDialog* dialog : Form->findChildren<QDialog*>())
            if (dialog->isVisible()) dialog->reject();
    });
    closer.start();
    press(Form->DivLabels[1], Qt::LeftButton);
    closer.stop();
    EXPECT_EQ(Form->PressedControl, Form->DivLabels[1]);
    press(Form->DivLabels[1], Qt::RightButton);
    EXPECT_TRUE(Form->PopupY->isVisible());
    EXPECT_FALSE(Form->PopupMarker->isVisible());
    Form->PopupY->hide();
    // A range label's own menu, not the diagram's.
    press(Form->Labelfc, Qt::RightButton);
    EXPECT_FALSE(Form->PopupMarker->isVisible());
    // A click on a trace's format label switches the trace.
    press(Form->TraceFormatLabels[3], Qt::LeftButton);
    EXPECT_TRUE(Traces.TraceEnabled[3]);
    // The bare client area beside the diagram opens the window's own menu.
    const QPoint beside(2, Form->Client->height() / 2);
    ASSERT_EQ(Form->Client->childAt(beside), nullptr);
    QMouseEvent e(QEvent::MouseButtonPress, beside, Form->Client->mapToGlobal(beside), Qt::RightButton,
                  Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form->Client, &e);
    EXPECT_TRUE(Form->PopupMain->isVisible());
    EXPECT_FALSE(Form->PopupMarker->isVisible());
    Form->PopupMain->hide();
}

TEST_F(FormMainDiagrams, MarkerFaultsEndOnlyThatTracesMarkers) {
    Traces.MarkerEnabled[1] = true;
    Traces.MarkerKind[1] = 0;
    Traces.MarkerFreq[1] = 10e6;
    Form->RedrawDiagrams();
    Traces.YMult[1] = 50;  // a readout prefix beyond the table
    EXPECT_NO_THROW(Form->DrawTraceMarkersXY(1));
    EXPECT_NO_THROW(Form->RedrawDiagrams());
}

TEST_F(FormMainDiagrams, LabelRefreshShowsAnnotationsAndTheTimeAxis) {
    Display.Annotations[1].Shown = true;
    Display.Annotations[1].Caption = "DUT 7";
    Display.Annotations[2].Shown = true;  // trace 2 is off: its annotation too
    Display.TStart = 0;
    Display.TStop = 25e-9;
    Form->UpdateLabels();
    EXPECT_FALSE(Form->AnnotationLabels[1]->isHidden());
    EXPECT_EQ(Form->AnnotationLabels[1]->text(), "DUT 7");
    EXPECT_TRUE(Form->AnnotationLabels[2]->isHidden());
    EXPECT_EQ(Form->LabelT1->text(), "Stop Time= 25 ns");
    EXPECT_EQ(Form->TraceFormatLabels[1]->text(), "dB");
    EXPECT_EQ(Display.TraceUnit[1], "dB");
    EXPECT_TRUE(Display.RedrawRequested);
}

}  // namespace
