// The diagram's mouse: the rubber band that zooms, the diagram's pop-up menu, the zoom menus and
// the mouse wheel on the labels. The arithmetic is display/diagrams/DiagramZoom.h's.
#include "app/FormMain.h"

#include "app/PaintBox.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "display/diagrams/DiagramZoom.h"
#include "display/diagrams/MarkerSymbols.h"
#include "instrument/UUSB.h"
#include "measure/SweepControl.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRubberBand>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdlib>

namespace quib {

namespace {

// A drag shorter than this in both directions is a click.
constexpr int MinZoomDrag = 15;
// Put into both coordinates of ZoomStart once a drag has been used up. It lies far outside any
// widget, so no real press can be mistaken for it.
constexpr int NoDragPending = -65536;

}  // namespace

// Builds the menus once. Settings1, Display.ZoomMode and Traces.TraceMarkersEnabled must be ready
// before the call, because the submenu is hung on the first and the check marks are read from the
// other two.
void TFormMain::CreateDiagramMenus() {
    PopupMarker = new QMenu(this);
    Undolast1 = PopupMarker->addAction(QStringLiteral("Undo last Zoom"), this, [this] { Undolast1Click(); });
    Unzoom1 = PopupMarker->addAction(QStringLiteral("Unzoom"), this, [this] { Unzoom1Click(); });
    LeaveZoomModekeepyScale1 = PopupMarker->addAction(QStringLiteral("Leave Zoom Mode, keep y-Scale"), this,
                                                      [this] { LeaveZoomModekeepyScale1Click(); });
    N10 = PopupMarker->addSeparator();
    ZoomMode1 = PopupMarker->addMenu(QStringLiteral("Zoom Mode"));
    XO = ZoomMode1->addAction(QStringLiteral("X &only (except timedomain)"), this, [this] { XOClick(); });
    Y = ZoomMode1->addAction(QStringLiteral("&Y only (except timedomain)"), this, [this] { YClick(); });
    XY = ZoomMode1->addAction(QStringLiteral("&X and Y"), this, [this] { XYClick(); });
    // Qt toggles a checkable item before its handler runs, so clicking the ticked mode would
    // untick it. The three click handlers therefore set all three ticks themselves, which keeps
    // exactly one mode chosen.
    for (QAction* item : {XO, Y, XY}) item->setCheckable(true);
    // ZoomMode is 0 for X only, 1 for Y only and 2 for both. The same codes are written back by
    // the click handlers.
    XY->setChecked(Display.ZoomMode == 2);
    XO->setChecked(Display.ZoomMode == 0);
    Y->setChecked(Display.ZoomMode == 1);
    OverlayUnzoomed = PopupMarker->addAction(QStringLiteral("Overlay unzoomed Traces"));
    OverlayUnzoomed->setCheckable(true);
    connect(OverlayUnzoomed, &QAction::toggled, this, [] { Display.RedrawRequested = true; });
    PopupMarker->addSeparator();

    AddFrequencyMarker = PopupMarker->addMenu(QStringLiteral("Add Frequency Marker"));
    AddMarker1 = AddFrequencyMarker->addAction(QStringLiteral("Normal"), this, [this] { AddMarker1Click(); });
    AddMaximumMarker1 = AddFrequencyMarker->addAction(QStringLiteral("Maximum"), this, [this] { AddMaximumMarker1Click(); });
    AddMinimumMarker1 = AddFrequencyMarker->addAction(QStringLiteral("Minimum"), this, [this] { AddMinimumMarker1Click(); });
    Absolute1 = AddFrequencyMarker->addMenu(QStringLiteral("Absolute Level"));
    Zero1 = Absolute1->addAction(QStringLiteral("Zero"), this, [this] { Zero1Click(); });
    AbsoluteLeft1 = Absolute1->addAction(QStringLiteral("Left"), this, [this] { AbsoluteLeft1Click(); });
    AbsoluteRight1 = Absolute1->addAction(QStringLiteral("Right"), this, [this] { AbsoluteRight1Click(); });
    AddDeltaMarker1 = AddFrequencyMarker->addAction(QStringLiteral("Delta"), this, [this] { AddDeltaMarker1Click(); });
    Bandwidth1 = AddFrequencyMarker->addMenu(QStringLiteral("Bandwidth"));
    AddBandwidthMarker1 = Bandwidth1->addAction(QStringLiteral("Bandpass"), this, [this] { AddBandwidthMarker1Click(); });
    Bandstop1 = Bandwidth1->addAction(QStringLiteral("Bandstop"), this, [this] { Bandstop1Click(); });
    LeftDown = Bandwidth1->addAction(QStringLiteral("Max Left Down"), this, [this] { LeftDownClick(); });
    RightDown = Bandwidth1->addAction(QStringLiteral("Max Right Down"), this, [this] { RightDownClick(); });
    LeftUp1 = Bandwidth1->addAction(QStringLiteral("Min Left Up"), this, [this] { LeftUp1Click(); });
    RightUp1 = Bandwidth1->addAction(QStringLiteral("Min Right Up"), this, [this] { RightUp1Click(); });
    PopupMarker->addSeparator();
    ClearlastMarker1 = PopupMarker->addAction(QStringLiteral("Clear last Marker"), this, [this] { ClearlastMarker1Click(); });
    ClearallMarkers1 = PopupMarker->addAction(QStringLiteral("Clear all Markers"), this, [this] { ClearallMarkers1Click(); });

    PopupZoom = new QMenu(this);
    // The arrays count traces from 1, as elsewhere in this class. The lambda copies n, since the
    // loop variable is gone by the time an item is clicked. Which of the six items can be seen is
    // decided anew by ZoomChoice.
    for (int32_t n = 1; n <= 6; ++n)
        ZoomTraceItems[size_t(n)] =
            PopupZoom->addAction(QStringLiteral("Trace %1").arg(n), this, [this, n] { ZoomToBox(n, true); });
    allvisibletraces1 = PopupZoom->addAction(QStringLiteral("all visible traces"), this, [this] { allvisibletraces1Click(); });

    // These two actions are not kept in members, so SetZoomMenus does not hide them. Choosing them
    // outside zoom mode does nothing, because Undolast1Click returns at once.
    PopupLZoom = new QMenu(this);
    PopupLZoom->addAction(QStringLiteral("Undo last Zoom"), this, [this] { Undolast1Click(); });
    PopupLZoom->addAction(QStringLiteral("Unzoom"), this, [this] { Unzoom1Click(); });

    Diagrams1 = Settings1->addMenu(QStringLiteral("&Diagrams"));
    UndoLastZoom1 = Diagrams1->addAction(QStringLiteral("Undo last Zoom"), this, [this] { Undolast1Click(); });
    Unzoom2 = Diagrams1->addAction(QStringLiteral("Unzoom"), this, [this] { Unzoom1Click(); });
    unzoomkeepy = Diagrams1->addAction(QStringLiteral("Leave Zoom Mode, keep y-Scale"), this,
                                       [this] { LeaveZoomModekeepyScale1Click(); });
    N14 = Diagrams1->addSeparator();

    PopupMarkerIJ = new QMenu(this);
    ClearMarker = PopupMarkerIJ->addAction(QStringLiteral("Clear Marker"), this, [this] { ClearMarkerClick(); });
    PopupMarCap = new QMenu(this);
    ClearMarker1 = PopupMarCap->addAction(QStringLiteral("Clear Marker"), this, [this] { ClearMarker1Click(); });
    QMenu* showFor = PopupMarCap->addMenu(QStringLiteral("Show Marker for Trace"));
    for (int32_t n = 1; n <= 6; ++n) {
        ET[size_t(n)] = showFor->addAction(QString::number(n), this, [this, n] { ET1Click(n); });
        ET[size_t(n)]->setCheckable(true);
        // setChecked does not emit triggered, so taking over the stored state does not run
        // ET1Click.
        ET[size_t(n)]->setChecked(Traces.TraceMarkersEnabled[size_t(n)]);
    }
    // Must come last: SetZoomMenus uses the actions and separators made above without a null test.
    SetZoomMenus(false);
}

// ---- Rubber band --------------------------------------------------------------------------------

void TFormMain::PaintBoxMouseDown(QMouseEvent* event) {
    // DiagramPress expects the point in Client's coordinates, because it also serves presses that
    // did not land on PaintBox1.
    DiagramPress(PaintBox1->mapTo(Client, event->position().toPoint()), event->globalPosition().toPoint(),
                 event->button(), true, event->modifiers());
}

// Hands a press to the first taker: a marker symbol, then the right button's menu, then the rubber
// band. The chart, if it was hit, has its own position recorded before that, whichever of them
// takes the press.
void TFormMain::DiagramPress(QPoint inClient, QPoint global, Qt::MouseButton button, bool onDiagram,
                             Qt::KeyboardModifiers modifiers) {
    PressedControl = PaintBox1;
    MouseX = inClient.x() - PaintBox1->x();
    MouseY = inClient.y() - PaintBox1->y();
    // The zoom box is drawn in the rectangular diagram's terms, also under the chart.
    const QPoint inRect(MouseX, MouseY);
    // The chart diagram lies over the rectangular one where both are shown.
    const bool onChart = (Display.SmithShown || Display.PolarShown) && PaintBox2.contains(inClient);
    // This overwrites PressedControl, MouseX and MouseY with the chart's values, which is why the
    // rectangular position was copied to inRect beforehand.
    if (onChart)
        PaintBox2MouseDown(inClient - PaintBox2.topLeft(), modifiers & Qt::ShiftModifier);
    const TMarkerHit hit = MarkerSymbolAt(inClient);
    if (hit.Trace) {
        // SkipNextPress swallows one left press on a marker: the flag is cleared and the marker is
        // not grabbed. The press after it works normally.
        if (button == Qt::LeftButton && SkipNextPress)
            SkipNextPress = false;
        else if (button == Qt::LeftButton)
            ControlMouseDown(hit.Trace, hit.Marker);
        if (button == Qt::RightButton) {
            MarkerRightPress(hit.Trace, hit.Marker);
            PopupMarkerIJ->popup(global);
        }
        // A press on a marker ends here with either button, so it cannot also start a rubber band
        // or open the diagram's menu.
        return;
    }
    // The release handler zooms only while this is set. A left press beside the diagram, or a
    // press with another button, clears it.
    ZoomButtonDown = button == Qt::LeftButton && onDiagram;
    if (button == Qt::RightButton) {
        // Beside the diagrams the window's own menu opens.
        (onDiagram || onChart || !PopupMain ? PopupMarker : PopupMain)->popup(global);
        return;
    }
    if (!ZoomButtonDown) return;
    ZoomStart = inRect;
    // A QRect made of two corner points includes both, so equal corners already give a width and
    // height of 1. The release handler subtracts that 1 again. The visible box starts with an
    // empty size instead.
    ZoomRect = QRect(ZoomStart, ZoomStart);
    ZoomBox->setGeometry(QRect(ZoomStart, QSize()));
    ZoomBox->show();
}

// Records the press in the chart's own coordinates, measured from its top left corner, together
// with the state of Shift.
void TFormMain::PaintBox2MouseDown(QPoint at, bool shift) {
    PressShift = shift;
    PressedControl = Client;
    MouseX = at.x();
    MouseY = at.y();
}

void TFormMain::PaintBox1MouseMove(QMouseEvent* event) {
    // Moving a grabbed marker comes before the rubber band. Adding the diagram's position turns
    // the point into Client's coordinates, the same ones DiagramPress works in.
    if (Traces.Dragging && Traces.MarkerGrabbed) {
        ControlMarkerMove(event->position().toPoint() + PaintBox1->pos());
        return;
    }
    // buttons() gives the buttons held down; button() is empty in a move event. The second test
    // keeps a drag that is already used up from reshaping the box.
    if (!(event->buttons() & Qt::LeftButton) || ZoomStart.x() == NoDragPending) return;
    // ZoomRect keeps the press point as its first corner, so it has a negative size when dragged
    // up or left. Only the visible box gets the normalized form.
    ZoomRect = QRect(ZoomStart, event->position().toPoint());
    ZoomBox->setGeometry(ZoomRect.normalized());
}

void TFormMain::PaintBox1MouseUp(QMouseEvent* event) {
    UpdateTimeDomainTraces();
    // The release that ends a marker drag must not be taken for the end of a zoom as well.
    if (Traces.Dragging) {
        ControlMouseUp();
        return;
    }
    if (!ZoomButtonDown || event->button() != Qt::LeftButton) return;
    ZoomButtonDown = false;
    ZoomBox->hide();
    // With equal start and stop there is no frequency span to cut a part from, so the zoom is
    // refused in each mode, Y only included. The box is hidden by then.
    if (Sweep.FStart == Sweep.FStop) {
        StatusBar1->showMessage(QStringLiteral("Zoom not allowed in zero span mode!"));
        return;
    }
    // The release point is used rather than the last move's, which may lag behind it.
    ZoomRect = QRect(ZoomStart, event->position().toPoint());
    // The width counts both ends. From x = 100 to 114 it is 15, less 1 gives 14: a click. To 115
    // it gives 15: a zoom. Backwards from 100 to 80 it is -19, less 1 gives -20, hence the abs. A
    // flat drag of 200 by 2 pixels still zooms, as one long side is enough.
    if (std::abs(ZoomRect.width() - 1) < MinZoomDrag && std::abs(ZoomRect.height() - 1) < MinZoomDrag) return;
    if (ZoomStart.x() == NoDragPending && ZoomStart.y() == NoDragPending) return;
    // The drag is marked as used before a trace is chosen. ZoomRect must stay untouched, because a
    // menu item clicked later still reads it.
    ZoomStart = QPoint(NoDragPending, NoDragPending);
    ZoomChoice(event->globalPosition().toPoint());
}

void TFormMain::ZoomChoice(const QPoint& globalPos) {
    int32_t first = 0, count = 0;
    for (int32_t n = 1; n <= 6; ++n) {
        const bool eligible = ZoomableTrace(n);
        ZoomTraceItems[size_t(n)]->setVisible(eligible);
        // Keeps the lowest eligible number while counting them all: with traces 3 and 5 eligible,
        // first is 3 and count is 2.
        if (eligible && ++count == 1) first = n;
    }
    if (count == 0) return;
    // With one candidate there is nothing to ask. With X only the traces' own scales are not
    // involved, so the first eligible one stands for them all.
    if (count == 1 || XO->isChecked()) {
        ZoomToBox(first, true);
        return;
    }
    // popup() returns at once; the zoom itself runs later from the item's own handler.
    PopupZoom->popup(globalPos);
}

void TFormMain::ZoomToBox(int32_t trace, bool withX) {
    // The faded sweeps stored so far were drawn at the old scale.
    ClearStorageClick();
    const QPoint a = ZoomRect.topLeft();
    // Recovers the release point from the size. For a drag from x = 100 back to 80 the width is
    // -19, so b.x is 100 - 19 - 1 = 80. The corners may thus reach the calculation in reversed
    // order.
    const QPoint b = ZoomRect.topLeft() + QPoint(ZoomRect.width() - 1, ZoomRect.height() - 1);
    // The quib:: is needed: inside the class the plain name would find this method, not the free
    // function that does the arithmetic.
    const TZoomStep step =
        quib::ZoomToBox(trace, withX, a.x(), a.y(), b.x(), b.y(), PaintBox1->width(), PaintBox1->height());
    // The undo items appear only when the step was recorded and can be undone.
    if (step.Recorded) SetZoomMenus(true);
    if (step.FrequencyAxis) ShowSweepRange();
    UpdateLabels();
    if (step.Recorded) StatusBar1->showMessage(QStringLiteral("Entering Zoom Mode!"));
}

void TFormMain::race14Click() { ZoomToBox(1, true); }
void TFormMain::race24Click() { ZoomToBox(2, true); }
void TFormMain::race34Click() { ZoomToBox(3, true); }
void TFormMain::race44Click() { ZoomToBox(4, true); }
void TFormMain::race54Click() { ZoomToBox(5, true); }
void TFormMain::race64Click() { ZoomToBox(6, true); }

void TFormMain::allvisibletraces1Click() {
    // The axis once, with the first trace; every further trace only its own scale.
    bool withX = true;
    for (int32_t n = 1; n <= 6; ++n) {
        // The type test depends on the trace's number: trace 1 is passed over with type 39, trace
        // 2 with type 40. If trace 1 is passed over, the next one taken brings the axis, as withX
        // is cleared only after a zoom.
        if (!Traces.TraceEnabled[size_t(n)] || Traces.TraceType[size_t(n)] == n + 38) continue;
        ZoomToBox(n, withX);
        withX = false;
    }
}

void TFormMain::XOClick() {
    XO->setChecked(true);
    Y->setChecked(false);
    XY->setChecked(false);
    Display.ZoomMode = 0;
}

void TFormMain::YClick() {
    XO->setChecked(false);
    Y->setChecked(true);
    XY->setChecked(false);
    Display.ZoomMode = 1;
}

void TFormMain::XYClick() {
    XO->setChecked(false);
    Y->setChecked(false);
    XY->setChecked(true);
    Display.ZoomMode = 2;
}

// Takes back one step. UndoLastZoom returns true when zoom mode has ended with it, and only then
// do the menu items disappear.
void TFormMain::Undolast1Click() {
    if (!Display.ZoomActive) return;
    ClearStorageClick();
    const bool left = UndoLastZoom();
    UpdateLabels();
    ShowSweepRange();
    if (left) {
        SetZoomMenus(false);
        StatusBar1->showMessage(QStringLiteral("Leaving Zoom Mode!"));
    }
}

// Repeats the single undo until the last step clears ZoomActive. Outside zoom mode the body runs
// once without effect and the loop ends.
void TFormMain::Unzoom1Click() {
    do {
        Undolast1Click();
    } while (Display.ZoomActive);
}

void TFormMain::LeaveZoomModekeepyScale1Click() {
    if (!Display.ZoomActive) return;
    SetZoomMenus(false);
    LeaveZoomKeepYScale();
    UpdateLabels();
    ShowSweepRange();
}

// Used on entering and leaving zoom mode and at the start. It also clears the stored sweeps,
// whichever way it switches.
void TFormMain::SetZoomMenus(bool visible) {
    ClearStorageClick();
    LabelZoom->setVisible(visible);
    for (QAction* item : {Undolast1, UndoLastZoom1, Unzoom1, Unzoom2, LeaveZoomModekeepyScale1, unzoomkeepy, N10, N14})
        item->setVisible(visible);
    // Leaving with all scales sweeps the zoomed range anew: only for instruments that can.
    const bool keepAll = visible && ZoomCanKeepAllScales();
    // CreateDiagramMenus does not create these two actions, so they may still be null. The first
    // is additionally hidden for sweep type 3.
    if (LeaveZoomModekeepallScales) LeaveZoomModekeepallScales->setVisible(keepAll && Sweep.SweepType != 3);
    if (LeaveZoomModekeepallScales1) LeaveZoomModekeepallScales1->setVisible(keepAll);
}

// ---- Wheel ----------------------------------------------------------------------------------

void TFormMain::wheelEvent(QWheelEvent* event) {
    QWidget* target = childAt(mapFromGlobal(event->globalPosition().toPoint()));
    MouseWheel(target, event->angleDelta().y());
    event->accept();
}

// Finds the setting by comparing the widget under the mouse with the known labels. A vertical
// delta of 0, as from a purely horizontal wheel, is dropped, since the sign tests below would take
// it for a downward step.
void TFormMain::MouseWheel(QWidget* target, int32_t delta) {
    ControlUnderMouse = target;
    if (!target || delta == 0) return;
    const bool singleSweep = SpeedButtonSweep->isChecked();
    // A negative value means that no attenuator is present; the wheel must not switch one on.
    if (target == LAtt_qf6t && Instrument.QF6TAtten >= 0) {
        Instrument.QF6TAtten = WheelQF6TAttenuator(Instrument.QF6TAtten, delta);
        UpdateTXLevelLabels();
    }
    if (target == LPower) LPowerMouseWheel(delta > 0);
    if (target == LTXL) {
        // One step per event, however large the delta, and held at the ends: up from 16383 stays
        // 16383, down from 0 stays 0.
        Sweep.SigGenAmp = std::clamp(Sweep.SigGenAmp + (delta > 0 ? 1 : -1), 0, 16383);
        UpdateTXLevelLabels();
    }
    if (TraceCheckBoxes[1])
        for (int32_t n = 1; n <= 6; ++n) {
            if (target == DivLabels[size_t(n)]) WheelYPerDiv(n, delta);
            if (target == RefLabels[size_t(n)]) WheelYRefLevel(n, delta);
        }
    if (target == LabelReZ0) WheelRenormZ0(false, delta);
    if (target == LabelImZ0) WheelRenormZ0(true, delta);
    const bool frequencyLabel = target == Labelfc || target == Labelfs || target == Labelfl || target == Labelfr;
    if (frequencyLabel) {
        if (singleSweep && UninterruptibleSweep()) {
            // The sweep cannot be interrupted: its end stops the series and opens the range dialog.
            Sweep.AxisDialogPending = true;
            return;
        }
        const TAxisWheel step = WheelFrequencyLabel(target == Labelfc   ? TAxisLabel::Centre
                                                    : target == Labelfs ? TAxisLabel::Span
                                                    : target == Labelfl ? TAxisLabel::Start
                                                                        : TAxisLabel::Stop,
                                                    delta);
        // A Field of 0 or less means that the wheel step gives no axis field to set.
        if (step.Field > 0) SetAxisField(step.Field, step.Text, true);
    }
    UpdateLabels();
    Display.RedrawRequested = true;
}

}  // namespace quib
