// app/FormMainMarkers.cpp
// The markers from the mouse and the menus: the adders of the diagram's pop-up menu at the
// press position, the removal from a symbol's or the caption's menu, and the presses on a
// symbol. The marker model is display/traces/MarkerModel.h's; the next redraw places the markers.
#include "app/FormMain.h"

#include "core/TraceLabels.h"
#include "display/diagrams/MarkerPlacement.h"
#include "display/diagrams/MarkerSymbols.h"
#include "display/gui/FormMarker.h"
#include "display/traces/MarkerEditing.h"
#include "display/traces/MarkerModel.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QStatusBar>

#include <algorithm>

namespace quib {

// Shared last step of the marker handlers here. The labels are refreshed at once, while the
// diagram is only flagged for redrawing, so it has to run after the marker model has been changed.
void TFormMain::AfterMarkerCommand() {
    UpdateLabels();
    Display.RedrawRequested = true;
}

// The model gets the press position together with the width of the paint box, since MouseX alone
// does not say how far across the diagram the press was.
void TFormMain::AddMarker1Click() {
    AddMarker(MouseX, PaintBox1->width());
    AfterMarkerCommand();
}

void TFormMain::AddDeltaMarker1Click() {
    AddDeltaMarker(MouseX, PaintBox1->width());
    AfterMarkerCommand();
}

void TFormMain::AddMaximumMarker1Click() {
    AddSearchMarker(2);
    AfterMarkerCommand();
}

void TFormMain::AddMinimumMarker1Click() {
    AddSearchMarker(4);
    AfterMarkerCommand();
}

void TFormMain::Zero1Click() {
    AddSearchMarker(5);
    AfterMarkerCommand();
}

// This and the following level handlers differ only in the group they pass; placing the markers of
// the group is left to AddLevelMarkers.
void TFormMain::AddBandwidthMarker1Click() {
    AddLevelMarkers(TLevelGroup::Bandpass);
    AfterMarkerCommand();
}

void TFormMain::Bandstop1Click() {
    AddLevelMarkers(TLevelGroup::Bandstop);
    AfterMarkerCommand();
}

void TFormMain::LeftDownClick() {
    AddLevelMarkers(TLevelGroup::MaxLeftDown);
    AfterMarkerCommand();
}

void TFormMain::RightDownClick() {
    AddLevelMarkers(TLevelGroup::MaxRightDown);
    AfterMarkerCommand();
}

void TFormMain::LeftUp1Click() {
    AddLevelMarkers(TLevelGroup::MinLeftUp);
    AfterMarkerCommand();
}

void TFormMain::RightUp1Click() {
    AddLevelMarkers(TLevelGroup::MinRightUp);
    AfterMarkerCommand();
}

void TFormMain::AbsoluteLeft1Click() {
    AddLevelMarkers(TLevelGroup::AbsoluteLeft);
    AfterMarkerCommand();
}

void TFormMain::AbsoluteRight1Click() {
    AddLevelMarkers(TLevelGroup::AbsoluteRight);
    AfterMarkerCommand();
}

// LabelTr is hidden unconditionally here, whereas RemoveMarker keeps it visible as long as a
// tracked marker remains.
void TFormMain::ClearlastMarker1Click() {
    ClearLastMarker();
    LabelTr->hide();
    AfterMarkerCommand();
}

void TFormMain::ClearallMarkers1Click() {
    ClearAllMarkers();
    LabelTr->hide();
    // The caption columns are emptied before AfterMarkerCommand, so UpdateLabels starts from blank
    // captions.
    for (QLabel* column : CaptionLabels) column->clear();
    AfterMarkerCommand();
}

void TFormMain::RemoveMarker(int32_t pos) {
    // The qualifier selects the free function of the marker model; without it the name would find
    // this member again and recurse without end.
    quib::RemoveMarker(pos);
    // Read after the removal, so the label follows the tracked marker that the model is left with;
    // 0 hides it.
    LabelTr->setVisible(Traces.TrackedMarker >= 1);
    AfterMarkerCommand();
}

// Relies on DragMarker as ControlMouseDown stored it. ControlMouseUp clears the drag flags but not
// this number, so it is still there once the button has been released.
void TFormMain::ClearMarkerClick() {
    // The symbol that opened the menu.
    if (Traces.DragMarker >= 1) RemoveMarker(Traces.DragMarker);
}

// The caption line is found from the height of the press and that of the first caption column; a
// result of 0 removes nothing.
void TFormMain::ClearMarker1Click() {
    if (const int32_t m = CaptionLineMarker(MouseY, CaptionLabels[0]->height())) RemoveMarker(m);
}

// Starts a drag by recording the state it is measured from. Both numbers index the arrays
// directly, so the caller must pass a valid trace and marker.
void TFormMain::ControlMouseDown(int32_t trace, int32_t marker) {
    TTraceState& s = Traces;
    s.DragTrace = trace;
    s.DragMarker = marker;
    s.MarkerRightPressed = false;
    // Every move step measures from here: the symbol's place, the marker's x and its level.
    s.DragStartLeft = s.MarkerSymbols[size_t(trace)][size_t(marker)].Left;
    s.DragStartValue = s.MarkerFreq[size_t(marker)];
    // A null pointer means that this kind of marker has no level; the start level is then 0.
    const double* level = LevelOfKind(s.MarkerKind[size_t(marker)]);
    s.DragStartLevel = level ? *level : 0;
    const int32_t format = s.DisplayType[size_t(trace)];
    // These two formats show a separate symbol during the drag, which ControlMouseUp hides again.
    if (format == 25 || format == 26) s.RadarDragSymbols[size_t(trace)][size_t(marker)].Visible = true;
    // The event filter forwards mouse moves only while both flags are set.
    s.MarkerGrabbed = true;
    s.Dragging = true;
    ShowMarkerDragStatus();
}

// Ends any drag, also one without a grabbed marker; the status text is therefore written only if
// MarkerGrabbed is set, and before the flag is cleared.
void TFormMain::ControlMouseUp() {
    if (Traces.MarkerGrabbed) {
        Traces.MarkerRightPressed = false;
        ShowMarkerStatus(MarkerStatusText(Traces.DragTrace, Traces.DragMarker));
    }
    Traces.Dragging = false;
    Traces.MarkerGrabbed = false;
    PressedControl = nullptr;
    // Hides the drag symbols of all traces, so it need not know which one the press made visible.
    for (auto& trace : Traces.RadarDragSymbols)
        for (TMarkerSymbol& symbol : trace) symbol.Visible = false;
    if (Display.LeftScaleTrace > 0) {
        BuildPointValueTexts();
        Display.RedrawRequested = true;
    }
}

// The free function decides which window fits, and its request supplies the trace and marker to
// open. Any other Window value opens nothing.
void TFormMain::MarkerDoubleClick(int32_t trace, int32_t marker) {
    const TMarkerWindowRequest request = quib::MarkerDoubleClick(trace, marker);
    if (request.Window == TMarkerWindowRequest::MarkerReadout)
        FormMarker->ShowMarker(request.Trace, request.Marker, request.EditEnabled);
    else if (request.Window == TMarkerWindowRequest::TimeMarker)
        OpenTimeMarkerWindow(request.Trace, request.Marker);
}

void TFormMain::DiagramDoubleClick(QPoint inClient) {
    const TMarkerHit hit = MarkerSymbolAt(inClient);
    // Trace 0 means that no symbol lies under the pointer.
    if (hit.Trace) MarkerDoubleClick(hit.Trace, hit.Marker);
}

// ---- Events of the client area and the labels ----------------------------------------------

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // Each branch for the client area returns false, so the widget still receives the event after
    // the work done here.
    if (watched == Client) {
        if (event->type() == QEvent::Paint) {
            PaintClientFrame(static_cast<QPaintEvent*>(event));
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            // Only a press on the bare client area: one that a label let through belongs to it.
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (!Client->childAt(at))
                DiagramPress(at, mouse->globalPosition().toPoint(), mouse->button(), false, mouse->modifiers());
            return false;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Symbols reach beyond the diagram onto the bare client area.
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (mouse->button() == Qt::LeftButton && !Client->childAt(at)) DiagramDoubleClick(at);
            return false;
        }
        if (event->type() == QEvent::MouseMove && Traces.Dragging && Traces.MarkerGrabbed) {
            ControlMarkerMove(static_cast<QMouseEvent*>(event)->position().toPoint());
            return false;
        }
        // Tests Dragging alone, unlike the move above, so that a drag without a grabbed marker
        // also ends on release.
        if (event->type() == QEvent::MouseButtonRelease && Traces.Dragging) {
            ControlMouseUp();
            return false;
        }
        return false;
    }
    // Must stay ahead of the QLabel test, which would otherwise send any of these four that is a
    // label to LabelEvent.
    if (watched == RefLine || watched == RefLine_ || watched == GateL || watched == GateR)
        return MarkerLabelEvent(static_cast<QWidget*>(watched), event);
    // The handler's result is passed on to Qt: true stops the event before it reaches the label.
    if (auto* label = qobject_cast<QLabel*>(watched)) return LabelEvent(label, event);
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace quib
