// The markers beyond adding and removing them: the symbol's and the caption's menus (level,
// readout window, Smith readout, frequency transfer), the radar adders, dragging symbols, the
// caption and the reference labels, and the caption's clipboard copy and double click. The
// rules are display/traces/MarkerEditing.h's; the handlers pass positions and sizes.
#include "app/FormMain.h"

#include "core/gui/FontSettings.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "display/diagrams/MarkerPlacement.h"
#include "display/diagrams/MarkerSymbols.h"
#include "display/gui/FGrid.h"
#include "display/gui/FInput.h"
#include "display/gui/FormMarker.h"
#include "display/gui/FormMeas.h"
#include "display/gui/UTime.h"
#include "display/traces/LabelRefresh.h"
#include "display/traces/MarkerEditing.h"
#include "display/traces/MarkerModel.h"
#include "measure/SweepControl.h"
#include "measure/SweepDriver.h"
#include "core/TraceLabels.h"
#include "display/diagrams/DiagramCanvas.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

namespace quib {

namespace {

// Transfer targets in the order of the menu items.
constexpr int32_t TargetClipboard = 0, TargetSigGen = 1, TargetStart = 2, TargetStop = 3, TargetCenter = 4;

// Both ends count: 21 and 38 have a level, 20 and 39 do not. Having a level does not mean it can
// be dragged: ControlMarkerMove leaves out 36 and 37.
bool HasLevel(int32_t kind) { return kind >= 21 && kind <= 38; }

}  // namespace

// Builds the menus once, on top of the popups and items that must already exist. The actions are
// kept in members because the handlers below show or hide them according to the marker under the
// mouse.
void TFormMain::CreateMarkerCommands() {
    // The symbol's menu, before its "Clear Marker".
    QAction* clear = ClearMarker;
    // Everything here is inserted directly before "Clear Marker", so the order of the insertions
    // is the order in the menu: Smith display, bandwidth level, extended info, frequency transfer.
    QMenu* smith = new QMenu(QStringLiteral("Smith Markers show"), PopupMarkerIJ);
    PopupMarkerIJ->insertMenu(clear, smith);
    // The numbers 0, 1 and 2 stand for S, Z and Y. The caption's menu below uses the same ones,
    // since both end in Traces.MarkerSmith.
    S_menu = smith->addAction(QStringLiteral("S"), this, [this] { MarkerSmithClick(0); });
    Z_menu = smith->addAction(QStringLiteral("Z"), this, [this] { MarkerSmithClick(1); });
    Y_menu = smith->addAction(QStringLiteral("Y"), this, [this] { MarkerSmithClick(2); });
    SBWLevel = new QAction(QStringLiteral("Set Bandwidth Level"), PopupMarkerIJ);
    connect(SBWLevel, &QAction::triggered, this, [this] { SBWLevel2Click(); });
    PopupMarkerIJ->insertAction(clear, SBWLevel);
    ExtendedMarkerInfo1 = new QAction(QStringLiteral("Extended Marker Info"), PopupMarkerIJ);
    connect(ExtendedMarkerInfo1, &QAction::triggered, this, [this] { ExtendedMarkerInfo1Click(); });
    PopupMarkerIJ->insertAction(clear, ExtendedMarkerInfo1);
    MarkerFrequencyTo = new QMenu(QStringLiteral("Marker Frequency to ..."), PopupMarkerIJ);
    PopupMarkerIJ->insertMenu(clear, MarkerFrequencyTo);
    ToClipboard = MarkerFrequencyTo->addAction(QStringLiteral("Clipboard"), this, [this] { ToStartClick(TargetClipboard); });
    ToSigGen = MarkerFrequencyTo->addAction(QStringLiteral("Signal Generator"), this, [this] { ToStartClick(TargetSigGen); });
    ToStart = MarkerFrequencyTo->addAction(QStringLiteral("Start Frequency"), this, [this] { ToStartClick(TargetStart); });
    ToStop = MarkerFrequencyTo->addAction(QStringLiteral("Stop Frequency"), this, [this] { ToStartClick(TargetStop); });
    ToCenter = MarkerFrequencyTo->addAction(QStringLiteral("Center Frequency"), this, [this] { ToStartClick(TargetCenter); });
    // aboutToShow fires before each opening, so the items are matched to the marker pressed last
    // and not to the one of an earlier opening.
    connect(PopupMarkerIJ, &QMenu::aboutToShow, this, [this] { PopupMarkerIJPopup(); });

    // The caption's menu.
    SBWLevel2 = PopupMarCap->addAction(QStringLiteral("Set Bandwidth Level"), this, [this] { SBWLevel2Click(); });
    QMenu* capSmith = PopupMarCap->addMenu(QStringLiteral("Smith Marker shows"));
    S_men = capSmith->addAction(QStringLiteral("S"), this, [this] { MarkerSmithClick(0); });
    Z_men = capSmith->addAction(QStringLiteral("Z"), this, [this] { MarkerSmithClick(1); });
    Y_men = capSmith->addAction(QStringLiteral("Y"), this, [this] { MarkerSmithClick(2); });
    for (QAction* item : {S_menu, Z_menu, Y_menu, S_men, Z_men, Y_men}) item->setCheckable(true);
    QMenu* position = PopupMarCap->addMenu(QStringLiteral("Position"));
    LockPosition1 = position->addAction(QStringLiteral("Lock Position"), this, [this] { LockPosition1Click(); });
    QMenu* style = PopupMarCap->addMenu(QStringLiteral("Style"));
    QMenu* font = style->addMenu(QStringLiteral("Font"));
    change1 = font->addAction(QStringLiteral("change"), this, [this] { change1Click(); });
    default2 = font->addAction(QStringLiteral("default"), this, [this] { default2Click(); });
    transparent = style->addAction(QStringLiteral("Transparent"));
    transparent->setCheckable(true);
    // Set before the signal is connected, so that showing the stored choice does not already run
    // the handler.
    transparent->setChecked(Traces.MarCapTransparent);
    connect(transparent, &QAction::toggled, this, [this](bool on) {
        Traces.MarCapTransparent = on;
        UpdateMarkerReadouts();
    });

    // "Add RADAR Marker" after the frequency markers of the diagram's menu.
    AddRADARMarker = new QMenu(QStringLiteral("Add RADAR Marker"), PopupMarker);
    // Qt menus can only insert before an item. The radar menu therefore goes in front of the
    // frequency menu first, and the frequency menu is then taken out and put back in front of it,
    // which leaves frequency first and radar second.
    PopupMarker->insertMenu(AddFrequencyMarker->menuAction(), AddRADARMarker);
    PopupMarker->removeAction(AddFrequencyMarker->menuAction());
    PopupMarker->insertMenu(AddRADARMarker->menuAction(), AddFrequencyMarker);
    Normal1 = AddRADARMarker->addAction(QStringLiteral("Normal"), this, [this] { Normal1Click(); });
    Maximum1 = AddRADARMarker->addAction(QStringLiteral("Maximum"), this, [this] { Maximum1Click(); });
    Minimum1 = AddRADARMarker->addAction(QStringLiteral("Minimum"), this, [this] { Minimum1Click(); });
    Delta1 = AddRADARMarker->addAction(QStringLiteral("Delta"), this, [this] { Delta1Click(); });
    OpeningAngle1 = AddRADARMarker->addAction(QStringLiteral("Opening Angle"), this, [this] { OpeningAngle1Click(); });

    CreateReadoutControls();
    Settings1->addAction(QStringLiteral("&Traces"), this, [this] { Display1Click(); });
    Settings1->addAction(QStringLiteral("&Grid Options"), this, [this] { Gridoptions1Click(); });
    auto* gridItem = new QAction(QStringLiteral("Grid Options"), PopupMarker);
    connect(gridItem, &QAction::triggered, this, [this] { Gridoptions1Click(); });
    PopupMarker->insertAction(ClearlastMarker1, gridItem);
    SetDisplayWindowsView(this);
    // The reference lines and the gate's edges are pulled with the mouse like the labels.
    for (QWidget* control : std::initializer_list<QWidget*>{RefLine, RefLine_, GateL, GateR, LGL, LGR, SpecLabel, LParser}) {
        // A widget that is transparent for the mouse lets presses fall through to what lies below
        // it. With the attribute off they arrive here, and the event filter shows them to the main
        // window first.
        control->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        control->installEventFilter(this);
    }
    // The readout window is also the context of the connection below: should it be deleted first,
    // the connection goes with it and nothing is deleted twice.
    FormMarker = new TFormMarker(nullptr);
    // The readout window has no owner (its own task-bar entry) but ends with the main window, at
    // once: an activation of it still queued must not find it half gone later.
    connect(this, &QObject::destroyed, FormMarker, [readout = FormMarker] { delete readout; });
}

// ---- The symbol's menu ---------------------------------------------------------------------------

void TFormMain::PopupMarkerIJPopup() {
    // Runs after MarkerRightPress and has the last word on the level item, which needs a marker
    // that offers frequency items as well as a kind with a level. The clamp keeps the index within
    // 0 to 12, whatever DragMarker holds.
    const bool frequency = FrequencyItemsOffered(Traces.DragMarker);
    ExtendedMarkerInfo1->setVisible(frequency);
    MarkerFrequencyTo->menuAction()->setVisible(frequency);
    SBWLevel->setVisible(frequency && HasLevel(Traces.MarkerKind[size_t(std::clamp(Traces.DragMarker, 0, 12))]));
}

// Works on the marker remembered in Traces.DragMarker, and does nothing if that marker has no
// frequency to hand over. The clipboard and the generator are served first and return; only the
// three sweep targets go on to touch the range.
void TFormMain::ToStartClick(int32_t target) {
    const int32_t m = Traces.DragMarker;
    if (!FrequencyItemsOffered(m)) return;
    const double f = MarkerTransferFrequency(Traces.MarkerFreq[size_t(m)]);
    if (target == TargetClipboard) {
        QGuiApplication::clipboard()->setText(AnsiToQString(FloatToStr(f)));
        return;
    }
    if (target == TargetSigGen) {
        Sweep.SigGenFreq = f;
        // The edit would report the new text as if it had been typed; the blocker keeps it quiet,
        // as SigGenFreq already holds the value. The text is in the edit's unit: with a factor of
        // 1000000, 14200000 becomes 14.2.
        const QSignalBlocker quiet(WSG);
        WSG->setText(AnsiToQString(FloatToStr(f / SigGenUnitFactor())));
        return;
    }
    // A sweep that cannot be interrupted keeps its range.
    if (SpeedButtonSweep->isChecked() && UninterruptibleSweep()) return;
    // Some drivers cannot go on sweeping over a changed range; these are stopped before the field
    // is written.
    if (ActiveSweepDriver().RangeChangeStopsSweep()) ActiveSweepDriver().Stop();
    // Target less one is the number of the field: start 2 becomes 1, stop 3 becomes 2, center 4
    // becomes 3. The source is set for the time of the write only and goes back to -1, meaning no
    // field.
    Traces.SweepEditSource = target - 1;
    // The center field has a unit of its own, start and stop share the other. The clamp keeps a
    // stray unit inside the table of factors.
    const int32_t unit = std::clamp(target == TargetCenter ? Core.cUnit : Core.fUnit, 0, 3);
    SetAxisField(target - 1, FloatToStr(f / FreqUnitFactors[unit]), true);
    Traces.SweepEditSource = -1;
    UpdateLabels();
    Display.RedrawRequested = true;
}

// LevelInputRequest decides whether there is a level to edit and fills the dialog. Only a result
// of 1 applies the input; any other result leaves the level alone and shows the bandwidth status
// of the marker again.
void TFormMain::SBWLevel2Click() {
    const TLevelInputRequest request = LevelInputRequest();
    if (!request.Open) return;
    TFInput input(this);
    input.Trace = request.Trace;
    input.Value = request.Level;
    input.TitleText = request.Title;
    input.LabelText = request.Label;
    input.TraceChoice = request.TraceChoice;
    if (input.exec() == 1)
        ShowMarkerStatus(ApplyLevelInput(request, input.Value, input.TraceChoice));
    else
        ShowBandwidthStatus(request.Marker, request.Trace);
    Display.RedrawRequested = true;
}

void TFormMain::ExtendedMarkerInfo1Click() {
    const int32_t m = Traces.DragMarker;
    if (!FrequencyItemsOffered(m)) return;
    // A trace number below 1 is raised to 1, so the window always gets a real trace. The last
    // argument is true for markers of kind 0 only.
    FormMarker->ShowMarker(std::max(Traces.DragTrace, 1), m, Traces.MarkerKind[size_t(m)] == 0);
}

// Only the choice is stored here; the readouts follow with the requested redraw.
void TFormMain::MarkerSmithClick(int32_t mode) {
    Traces.MarkerSmith = mode;
    Display.RedrawRequested = true;
}

void TFormMain::Display1Click() {
    TFormMeas* form = FormMeasWindow();
    form->show();
    // Called by hand because show() does nothing for a window that is already open, while its
    // contents have to be brought up to date each time.
    form->FormShow();
    form->ShowTracesPage();
    form->raise();
}

void TFormMain::Gridoptions1Click() {
    TFGrid* form = FGridWindow();
    form->show();
    form->FormShow();
    form->raise();
}

void TFormMain::TraceShownChanged(int32_t trace) {
    // Traces count from 1 to 6. A call for another number, or before the check box exists, is
    // ignored.
    if (trace < 1 || trace > 6 || !TraceCheckBoxes[size_t(trace)]) return;
    const bool on = Traces.TraceEnabled[size_t(trace)];
    // setChecked raises the toggled signal if the state changes. The flag marks this as an update
    // from the program, so it is not taken for the user's click.
    Traces.MainControlsUpdating = true;
    TraceCheckBoxes[size_t(trace)]->setChecked(on);
    Traces.MainControlsUpdating = false;
    for (QWidget* control : {static_cast<QWidget*>(TraceCheckBoxes[size_t(trace)]),
                             static_cast<QWidget*>(TraceSourceLabels[size_t(trace)]),
                             static_cast<QWidget*>(TraceFormatLabels[size_t(trace)])})
        control->setVisible(on);
    UpdateMarkerVisibilities(trace);
    Display.RedrawRequested = true;
}

void TFormMain::SetMainWindowSize(int32_t width, int32_t height) { resize(width, height); }

void TFormMain::MainWindowSize(int32_t& width, int32_t& height) const {
    width = this->width();
    height = this->height();
}

void TFormMain::ShowTrackingIndicator(bool visible, const std::string& hint) {
    LabelTr->setVisible(visible);
    LabelTr->setToolTip(AnsiToQString(hint));
}

// ---- Levels ------------------------------------------------------------------------------------

void TFormMain::ShowBandwidthStatus(int32_t marker, int32_t trace) {
    std::string text;
    // Without a text for this marker and trace, the status line keeps what it shows.
    if (BandwidthStatusText(marker, trace, text)) ShowMarkerStatus(text);
}

void TFormMain::UpdateBandwidthStatus() {
    // An empty text leaves the status line alone, but the redraw is requested in either case.
    const std::string text = UpdateBandwidthStatusText();
    if (!text.empty()) ShowMarkerStatus(text);
    Display.RedrawRequested = true;
}

// ---- Radar markers -----------------------------------------------------------------------------

void TFormMain::Normal1Click() {
    // The angle has to be worked out separately for each trace, so it is passed as a function of
    // the trace. The press may have happened in the rectangular diagram or elsewhere; fromRect
    // tells which control the mouse coordinates belong to and so which conversion applies.
    const bool fromRect = PressedControl == PaintBox1;
    AddRadarMarker(200, [&](int32_t t) {
        return RadarPressAngle(t, MouseX, MouseY, PaintBox2.width(), PaintBox2.height(), fromRect, PaintBox1->width());
    });
    AfterMarkerCommand();
}

void TFormMain::Delta1Click() {
    // Like Normal1Click, a delta marker starts at the pressed angle; only the kind differs, 203
    // instead of 200.
    const bool fromRect = PressedControl == PaintBox1;
    AddRadarMarker(203, [&](int32_t t) {
        return RadarPressAngle(t, MouseX, MouseY, PaintBox2.width(), PaintBox2.height(), fromRect, PaintBox1->width());
    });
    AfterMarkerCommand();
}

void TFormMain::Maximum1Click() {
    // A maximum is found from the data, not from the mouse, so no angle function is passed. The
    // minimum below works the same way with kind 204.
    AddRadarMarker(202, nullptr);
    AfterMarkerCommand();
}

void TFormMain::Minimum1Click() {
    AddRadarMarker(204, nullptr);
    AfterMarkerCommand();
}

void TFormMain::OpeningAngle1Click() {
    AddOpeningAngleMarkers();
    AfterMarkerCommand();
}

// ---- Pressing and dragging a symbol ------------------------------------------------------------

void TFormMain::MarkerRightPress(int32_t trace, int32_t marker) {
    // The menu commands run later and get no arguments, so the trace and the marker are remembered
    // here for them. ToStartClick and ExtendedMarkerInfo1Click read them back.
    Traces.DragTrace = trace;
    Traces.DragMarker = marker;
    Traces.MarkerRightPressed = true;
    Traces.PopupMarkerIndex = marker;
    ShowMarkerStatus(MarkerStatusText(trace, marker));
    SBWLevel->setVisible(HasLevel(Traces.MarkerKind[size_t(marker)]));
}

void TFormMain::ControlMarkerMove(QPoint inClient) {
    if (!Traces.Dragging || !Traces.MarkerGrabbed || MarkerWindowActive()) return;
    Display.RedrawRequested = true;
    const int32_t t = Traces.DragTrace, m = Traces.DragMarker;
    // Checked before the arrays are indexed: a drag without a valid trace or marker moves nothing.
    if (t < 1 || t > 6 || m < 1 || m > MaxMarkers) return;
    const QRect pb = PaintBox1->geometry();
    // The press point is relative to the paint box and is first brought into client coordinates.
    // With the box at (10, 20), a press at (100, 50) is (110, 70), and a mouse now at (125, 70)
    // has travelled (15, 0). This is the whole way since the press, which is why the axis drag
    // starts from DragStartLeft and not from the current place.
    const QPoint travel = inClient - (pb.topLeft() + QPoint(MouseX, MouseY));
    const int32_t kind = Traces.MarkerKind[size_t(m)];
    // The kind decides the direction: these four move along the horizontal axis, 200 and 203 turn
    // on the radar diagram, and the level kinds except 36 and 37 move up and down. Other kinds
    // stay where they are.
    if (kind == 0 || kind == 3 || kind == 100 || kind == 103) {
        const TSymbolDrag d =
            DragSymbolAlongAxis(Traces.DragStartLeft, travel.x(), pb.left(), pb.width(), MarkerSymbolSize().width());
        Traces.MarkerSymbols[size_t(t)][size_t(m)].Left = d.Left;
        MoveDraggedMarker(m, d.Pos);
        ShowMarkerDragStatus();
    } else if (kind == 200 || kind == 203) {
        DragRadarMarker(t, m, travel.x(), PaintBox2.width());
        ShowMarkerDragStatus();
    } else if (LevelOfKind(kind) && kind != 36 && kind != 37) {
        DragMarkerLevel(t, m, travel.y(), pb.height());
    }
}

// ---- Caption and reference labels --------------------------------------------------------------

void TFormMain::ControlMarCapDown(int32_t y) {
    // All columns have the same lines, so the height of the first one serves to find the marker. 0
    // means that no marker's line was hit, and the previous choice is kept.
    const int32_t m = CaptionLineMarker(y, CaptionLabels[0]->height());
    if (m == 0) return;
    Traces.PopupMarkerIndex = m;
    SBWLevel2->setVisible(HasLevel(Traces.MarkerKind[size_t(m)]));
}

void TFormMain::CopyMarkerCaptionToClipboard() {
    // Column 0 describes the markers and is always copied; columns 1 to 6 only while their trace
    // is enabled. Line ends become carriage return and line feed, as Windows programs expect them
    // in text from the clipboard.
    std::array<std::string, 7> columns;
    std::array<bool, 7> shown{};
    for (size_t t = 0; t <= 6; ++t) {
        columns[t] = QStringToAnsi(CaptionLabels[t]->text().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
        shown[t] = t == 0 || Traces.TraceEnabled[t];
    }
    QGuiApplication::clipboard()->setText(AnsiToQString(MarkerCaptionClipboardText(columns, shown)));
    ShowMarkerStatus("Marker values written to Windows clipboard.");
}

void TFormMain::CaptionDoubleClick(int32_t column, int32_t y) {
    // Column 0 belongs to no trace, so a double click there opens nothing.
    if (column < 1 || column > 6) return;
    const int32_t m = CaptionLineMarker(y, CaptionLabels[0]->height());
    if (m == 0) return;
    const int32_t kind = Traces.MarkerKind[size_t(m)];
    // The time markers have a window of their own.
    if (kind <= 50)
        FormMarker->ShowMarker(column, m, kind == 0);
    else if (kind >= 100 && kind <= 109)
        OpenTimeMarkerWindow(column, m);
}

void TFormMain::LockPosition1Click() { LockMarker1Click(); }

void TFormMain::change1Click() {
    TFontSetting chosen = Traces.MarkerCaptionFont;
    const QFont shown = CaptionLabels[0]->font();
    // The dialog starts with the font really on screen, which may differ from the stored one if
    // the desktop has put another face in its place. The stored setting is replaced only once the
    // dialog has been accepted.
    chosen.Name = QStringToAnsi(shown.family());
    chosen.Size = shown.pointSize();
    chosen.Style = FontStyleOf(shown);
    if (!PromptFont(chosen)) return;
    // The columns keep their trace colours: face, style, character set and size are taken.
    chosen.Color = Traces.MarkerCaptionFont.Color;
    Traces.MarkerCaptionFont = chosen;
    ApplyMarkerCaptionFont();
    Display.RedrawRequested = true;
}

void TFormMain::default2Click() {
    // "MS Sans Serif" 8: the desktop's font matching puts its sans-serif face in.
    TFontSetting plain;
    plain.Name = "MS Sans Serif";
    plain.Size = 8;
    plain.Style = 0;
    plain.Charset = 0;
    // The color is carried over, so going back to the default changes the face, size, style and
    // character set only.
    plain.Color = Traces.MarkerCaptionFont.Color;
    Traces.MarkerCaptionFont = plain;
    ApplyMarkerCaptionFont();
    Display.RedrawRequested = true;
}

bool TFormMain::IsDraggableControl(const QWidget* control) const {
    if (!control) return false;
    // Of the caption, only the first column counts: it is the handle for the whole caption. For
    // the reference labels, a trace number other than 0 means the control is one of them.
    if (control == CaptionLabels[0] || TraceOfControl(control, RefLabels)) return true;
    for (const QWidget* w : {static_cast<const QWidget*>(RefLine), static_cast<const QWidget*>(RefLine_),
                             static_cast<const QWidget*>(GateL), static_cast<const QWidget*>(GateR),
                             static_cast<const QWidget*>(LGL), static_cast<const QWidget*>(LGR),
                             static_cast<const QWidget*>(LCursor), static_cast<const QWidget*>(LParser),
                             static_cast<const QWidget*>(SpecLabel)})
        if (w && w == control) return true;
    return std::find(AnnotationLabels.begin(), AnnotationLabels.end(), control) != AnnotationLabels.end();
}

void TFormMain::ControlRightPress(QWidget* control) {
    const bool refLine = control == RefLine || control == RefLine_;
    const bool gate = control == GateL || control == GateR || control == LGL || control == LGR;
    if (!refLine && !gate) return;
    TColorDialog dialog;
    dialog.Color = refLine ? Display.RefColor : Display.GateColor;
    // A cancelled dialog leaves the color as it is and asks for no redraw.
    if (!dialog.Execute()) return;
    if (refLine) {
        Display.RefColor = dialog.Color;
    } else {
        Display.GateColor = dialog.Color;
        for (QLabel* label : {LGL, LGR}) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, QColorOf(dialog.Color));
            // White labels get black letters.
            palette.setColor(QPalette::WindowText, dialog.Color == clWhite ? Qt::black : palette.color(QPalette::WindowText));
            label->setPalette(palette);
            // A label paints the window color of its palette only with this set; without it the
            // new gate color would not show behind the text.
            label->setAutoFillBackground(true);
        }
    }
    Display.RedrawRequested = true;
}

void TFormMain::ControlMouseMove(QWidget* control, QPoint at) {
    // The mouse position is relative to the control, which follows the mouse. With the control at
    // 200, a press at 5 and the mouse now at 12, the new place is 207; after the move the mouse is
    // at 5 again, so the press point stays valid throughout the drag.
    const QPoint pos = control->pos() + at - QPoint(MouseX, MouseY);
    const QRect pb = PaintBox1->geometry();
    const int32_t refTrace = TraceOfControl(control, RefLabels);
    const bool annotation = control == SpecLabel ||
                            std::find(AnnotationLabels.begin(), AnnotationLabels.end(), control) != AnnotationLabels.end();
    if (annotation) {
        // The label may go neither past the right edge of the picture nor within 8 pixels of the
        // window's edge. The outer max keeps the upper limit from falling below 0 in a small
        // window, since std::clamp requires its limits in order.
        const int left = std::clamp(pos.x(), 0, std::max(std::min(pb.left() + pb.width(), width() - control->width() - 8), 0));
        const int top = std::clamp(pos.y(), 0, std::max(pb.top() + pb.height() - fontMetrics().height(), 0));
        control->move(left, top);
        const auto i = std::find(AnnotationLabels.begin(), AnnotationLabels.end(), control);
        // SpecLabel is handled as an annotation but is not necessarily in the list, so the place
        // is stored only for a label that was found there.
        if (i != AnnotationLabels.end()) {
            Display.Annotations[size_t(i - AnnotationLabels.begin())].Left = left;
            Display.Annotations[size_t(i - AnnotationLabels.begin())].Top = top;
        }
        // The annotations lie over the picture: moving one needs no redraw.
        return;
    }
    if (control == CaptionLabels[0]) {
        // The lock holds the caption only; the other labels can still be moved.
        if (Traces.MarkerCaptionLocked) return;
        Traces.MarCapLeft += at.x() - MouseX;
        Traces.MarCapTop += at.y() - MouseY;
        control->move(Traces.MarCapLeft, Traces.MarCapTop);
    } else if (refTrace) {
        // The label stands half a text height plus 2 pixels above the value it marks. With the
        // picture's top at 100 and a text height of 16, the highest place is 100 - 2 - 8 = 90,
        // which counts as offset 0; the lowest is the picture's height further down.
        const int fh = fontMetrics().height() / 2;
        const int left = std::min(std::clamp(pos.x(), pb.left(), pb.left() + pb.width()), width() - control->width() - 8);
        const int top = std::clamp(pos.y(), pb.top() - 2 - fh, pb.top() + pb.height() - 2 - fh);
        control->move(left, top);
        Traces.YRefPos[size_t(refTrace)] = RefPosAtOffset(top - (pb.top() - 2 - fh), pb.height());
        ShowMarkerStatus("Reference Position = " + FloatToStr(Traces.YRefPos[size_t(refTrace)]));
    } else if (control == RefLine || control == RefLine_) {
        // The last row is the top plus the height less one, so the line stays inside the picture.
        // Only its height changes; the horizontal place is kept.
        const int top = std::clamp(pos.y(), pb.top(), pb.top() + pb.height() - 1);
        control->move(control->x(), top);
        const double value = RefLineAtOffset(top - pb.top(), pb.height());
        Display.YRefLine[control == RefLine ? 0 : 1] = value;
        ShowMarkerStatus("Line Position = " + FloatToStr(value));
    } else if (control == GateL || control == LGL || control == GateR || control == LGR) {
        // A line and its label act as one, whichever was caught. The start can move between the
        // left edge and the stop line, the stop between the start line and the right edge, so the
        // gate cannot be turned round by dragging.
        const bool start = control == GateL || control == LGL;
        QFrame* line = start ? GateL : GateR;
        QLabel* caption = start ? LGL : LGR;
        const int lo = start ? pb.left() : GateL->x();
        const int hi = start ? GateR->x() : pb.left() + pb.width() - 1;
        // Raising the upper limit to at least the lower one keeps the limits in the order
        // std::clamp requires, even if the lines do not lie inside the picture.
        const int left = std::clamp(line->x() + at.x() - MouseX, lo, std::max(lo, hi));
        line->move(left, line->y());
        const double t = GateTimeAtOffset(left - pb.left(), pb.width());
        (start ? Display.GateStart : Display.GateStop) = t;
        const std::string text = GateTimeText(t);
        caption->setText(AnsiToQString(text));
        caption->adjustSize();
        // The start label begins at its line. The stop label does too, until it would stick out of
        // the picture on the right; then it is held back so that its text stays readable.
        caption->move(start ? left : std::min(left, pb.left() + pb.width() - caption->width()), caption->y());
        // An open time-domain window shows the gate edge in its edit, without acting on it.
        if (FormTime) {
            Display.TimeEditUpdateLock = true;
            (start ? FormTime->EditSG : FormTime->EditEG)->setText(AnsiToQString(GateTimeValueText(t)));
            Display.TimeEditUpdateLock = false;
        }
        ShowMarkerStatus((start ? "Gate Start = " : "Gate Stop = ") + text);
    } else if (control == LCursor || control == LParser) {
        // These two may be pushed partly out of view but not lost: 30 pixels are kept from the
        // right edge, and about two thirds of the height stay above the bottom, for example 12
        // pixels of a label 18 high.
        control->move(std::clamp(pos.x(), 0, std::max(Client->width() - 30, 0)),
                      std::clamp(pos.y(), 0, std::max(Client->height() - 2 * control->height() / 3, 0)));
        if (control == LCursor) {
            // The place is written back to the state, as the label is only its display.
            Traces.CursorLabelLeft = control->x();
            Traces.CursorLabelTop = control->y();
        } else {
            Scripting.RealtimePar.Left = control->x();
            Scripting.RealtimePar.Top = control->y();
        }
    }
    Display.RedrawRequested = true;
}

// Returning true ends the handling of the event, false passes it on to the control. A drag goes
// through press, moves and release; MouseX and MouseY hold the press point, PressedControl its
// control and LabelDragMoved whether it turned into a drag.
bool TFormMain::MarkerLabelEvent(QWidget* control, QEvent* event) {
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse) return false;
    const auto column = std::find(CaptionLabels.begin(), CaptionLabels.end(), control);
    // -1 means not a caption column, 0 the caption's first column and 1 to 6 the columns of the
    // traces.
    const int32_t captionColumn = column == CaptionLabels.end() ? -1 : int32_t(column - CaptionLabels.begin());
    const QPoint at = mouse->position().toPoint();
    const QEvent::Type type = event->type();
    // The gate labels drag their lines: the press point is taken in the line's terms.
    const bool draggable = IsDraggableControl(control);

    if (type == QEvent::MouseButtonPress) {
        // The menus of a right press are not the press handler's: they still open.
        if (SkipNextPress && mouse->button() == Qt::LeftButton && (draggable || TraceOfControl(control, DivLabels))) {
            // The one press to be skipped is swallowed, but its point is still recorded.
            // PressedControl is not set, so no drag starts from it.
            MouseX = at.x();
            MouseY = at.y();
            SkipNextPress = false;
            return true;
        }
        // Done for every button: a right press must know the marker of the line before the
        // caption's menu opens.
        if (captionColumn >= 0) ControlMarCapDown(at.y());
        if (mouse->button() == Qt::RightButton && draggable) {
            ControlRightPress(control);
            // Consumed only for the lines and gate controls, where the color dialog has taken the
            // place of a menu. For the rest the event goes on, so that their menu can open.
            return control == RefLine || control == RefLine_ || control == GateL || control == GateR || control == LGL ||
                   control == LGR;
        }
        if (mouse->button() != Qt::LeftButton || (captionColumn < 0 && !draggable)) return false;
        MouseX = at.x();
        MouseY = at.y();
        PressedControl = control;
        // The trace columns of the caption are clicked, not dragged.
        Traces.Dragging = captionColumn <= 0;
        LabelDragMoved = false;
        return true;
    }
    // Only the control that received the press is dragged, even if the mouse passes over another
    // one.
    if (type == QEvent::MouseMove && Traces.Dragging && PressedControl == control) {
        LabelDragMoved = true;
        ControlMouseMove(control, at);
        return true;
    }
    // A trace column never sets Dragging, so its release has to be let in by its column number;
    // otherwise a click there would not copy the caption.
    if (type == QEvent::MouseButtonRelease && PressedControl == control && (Traces.Dragging || captionColumn >= 1)) {
        Traces.Dragging = false;
        PressedControl = nullptr;
        // A click without a move on the caption copies it.
        if (captionColumn >= 0 && !LabelDragMoved && mouse->button() == Qt::LeftButton) CopyMarkerCaptionToClipboard();
        // The labels are brought into line once at the end of the drag, not at each move.
        if (TraceOfControl(control, RefLabels)) UpdateLabels();
        // The gate's edges take effect on release.
        if (LabelDragMoved && (control == GateL || control == GateR || control == LGL || control == LGR))
            UpdateTimeDomainTraces();
        if (Display.LeftScaleTrace > 0) {
            BuildPointValueTexts();
            Display.RedrawRequested = true;
        }
        return true;
    }
    // Qt reports the second press of a double click as this event instead of a press, so it starts
    // no drag. The first click has already passed through press and release and has copied the
    // caption.
    if (type == QEvent::MouseButtonDblClick && captionColumn >= 1) {
        CaptionDoubleClick(captionColumn, at.y());
        return true;
    }
    return false;
}

}  // namespace quib
