// app/FormMainTraces.cpp
// The traces' controls on the main window: their check boxes and labels, the source and format
// menus, the scale labels' menus, and the refresh of every label around the diagrams. The rules
// are display/traces/TraceModel.h's and LabelRefresh.h's, the scale arithmetic
// display/diagrams/ScaleCommands.h's.
#include "app/FormMain.h"

#include "core/TraceLabels.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/DiagramZoom.h"
#include "display/diagrams/ScaleCommands.h"
#include "display/gui/FormMeas.h"
#include "display/gui/UTime.h"
#include "display/traces/LabelRefresh.h"
#include "display/traces/MarkerModel.h"
#include "display/traces/TraceModel.h"
#include "measure/FrequencyGrid.h"
#include "measure/TraceValues.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace quib {

namespace {

// Label texts carry the program's line breaks (CR LF, and LF CR in a polar division label); a
// label breaks at LF alone.
QString LabelText(const std::string& text) {
    return AnsiToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n\r"),
                                                                                              QStringLiteral("\n"));
}

// Only the WindowText role of a copy of the widget's palette changes, so the other colours stay as
// they were.
void SetFontColor(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColorOf(color));
    widget->setPalette(palette);
}

// Each label is sized to its own text, so a longer text is not cut off and a shorter one leaves no
// empty strip that would still take mouse events. Callers that change texts lay the window out
// again with FormResize.
void SetLabel(QLabel* label, const std::string& text) {
    label->setText(LabelText(text));
    label->adjustSize();
}

// The format menu's items by format code, named after their handlers.
constexpr const char* FormatItemNames[36] = {
    "d1",     "Smith1",  "P_VSWR",  "Real2",  "Imag1", "Mag1",       "Phase1",   "cPhase1",  "P_CPhasedivF",
    "Delay1", "P_RealZ", "P_ImagZ", "P_MagZ", "P_C2",  "P_L2",       "P_RealY1", "P_ImagY1", "P_Z1",
    "P_XP",   "P_C1",    "P_L1",    "P_QC1",  "P_QL1", "P_Smithren", "P_Pol",    "P_AngMag", "P_AngDB",
    "P_LCR",  "P_SVSWR", "P_MagY",  "P_RdB",  "P_IdB", "P_dF",       "P_DFR",    "P_F",      "P_LogMag"};

}  // namespace

// One tick of the display timer at once, so that a trace command shows without waiting; while a
// sweep has stopped the timer (it redraws when it is done) the request waits for the sweep.
void TFormMain::DisplayTimerTick() {
    if (Timer2->isActive()) Timer2Timer();
}

// ---- Menus --------------------------------------------------------------------------------------

void TFormMain::CreateTraceMenus() {
    // The menus are built once and shared by all six traces. No item knows its trace: the scale
    // and reference items find it through PressedControl, the source and format items through
    // PopupTrace, and LabelEvent sets both before a menu opens.
    PopupY = new QMenu(this);
    QMenu* times = PopupY->addMenu(QStringLiteral("/_ *"));
    QMenu* divided = PopupY->addMenu(QStringLiteral("/_  :"));
    // The tags index ScaleFactors.
    const std::pair<const char*, int32_t> up[] = {{"10", 0}, {"4", 8}, {"5", 1}, {"2.5", 2}, {"2", 3}};
    // Each dividing tag is the multiplying tag of the same number plus 4, as 1 and 5 for "5". The
    // pair for "4" breaks this pattern with 8 and 9, so a tag can't be computed from its position
    // in the menu.
    const std::pair<const char*, int32_t> down[] = {{"10", 4}, {"4", 9}, {"5", 5}, {"2.5", 6}, {"2", 7}};
    // The init capture copies the tag into the lambda. A structured binding can't be captured
    // plainly in C++17, and a reference would dangle once the loop has moved on.
    for (const auto& [caption, tag] : up) times->addAction(caption, this, [this, tag = tag] { Halve1Click(tag); });
    for (const auto& [caption, tag] : down) divided->addAction(caption, this, [this, tag = tag] { Halve1Click(tag); });
    Autoscale1 = PopupY->addAction(QStringLiteral("Autoscale"), this, [this] { Autoscale1Click(); });
    ScaletoRef1 = PopupY->addAction(QStringLiteral("Scale to Ref"), this, [this] { ScaletoRef1Click(); });
    PopupY->addAction(QStringLiteral("Change Color"), this, [this] { Color1Click(); });
    PopupRef = new QMenu(this);
    oneunit2 = PopupRef->addAction(QStringLiteral("Increment RefLevel"), this, [this] { oneunit2Click(); });
    oneunit1 = PopupRef->addAction(QStringLiteral("Decrement RefLevel"), this, [this] { oneunit1Click(); });
    PopupRef->addAction(QStringLiteral("Change Color"), this, [this] { Color1Click(); });

    // The source menu: every item is the display settings' combo item it selects.
    PopupLTrace = new QMenu(this);
    // The combo number is captured by value, since the action fires long after this method has
    // returned. All entries made here end in SourceItemClick, which applies the number to the
    // trace in PopupTrace.
    auto item = [this](QMenu* menu, const QString& caption, int32_t combo) {
        return menu->addAction(caption, this, [this, combo] { SourceItemClick(combo); });
    };
    item(PopupLTrace, QStringLiteral("S21"), 0);
    item(PopupLTrace, QStringLiteral("S11"), 1);
    item(PopupLTrace, QStringLiteral("S12"), 2);
    item(PopupLTrace, QStringLiteral("S22"), 3);
    QMenu* memory = PopupLTrace->addMenu(QStringLiteral("Memory"));
    for (int32_t k = 1; k <= 4; ++k) item(memory, QStringLiteral("Mem%1").arg(k), 3 + k);
    // The memories' numbers are not contiguous: Mem1 to Mem4 are items 4 to 7, while Mem5 to Mem10
    // are 72 to 77 (k = 5 gives 5 - 4 + 71 = 72).
    for (int32_t k = 5; k <= 10; ++k) item(memory, QStringLiteral("Mem%1").arg(k), k - 4 + 71);
    item(memory, QStringLiteral("Mem3/Mem4"), 9)->setObjectName(QStringLiteral("Mem3Mem41"));
    QMenu* plot = PopupLTrace->addMenu(QStringLiteral("Plot"));
    for (int32_t k = 0; k <= 9; ++k) item(plot, QString::number(k + 1), k + 23);
    QMenu* other = PopupLTrace->addMenu(QStringLiteral("Other"));
    item(other, QStringLiteral("Unitarity"), 8);
    item(other, QStringLiteral("S21/Mem3"), 10);
    item(other, QStringLiteral("S11/Mem4"), 11);
    QMenu* threePort = other->addMenu(QStringLiteral("3-Port"));
    for (int32_t k = 0; k < 9; ++k)
        item(threePort, AnsiToQString(std::string(TraceSourceNames[size_t(14 + k)])), 14 + k);
    item(other, QStringLiteral("Time-Domain"), 39);
    item(other, QStringLiteral("Frequency-Domain Gated "), 40);
    QMenu* custom = other->addMenu(QStringLiteral("Custom"));
    // Items 33 to 38, the range SourceItemClick tests before it commits the expression editor. The
    // actions are kept because UpdateLabels rewrites their captions with the current source names.
    for (int32_t k = 1; k <= 6; ++k) P_Cus[size_t(k)] = item(custom, QString::number(k), 32 + k);
    QMenu* subexpressions = custom->addMenu(QStringLiteral("Sub-Expression"));
    // Items 62 to 71. The number is only the first caption: PopupLTracePopup puts an alias in its
    // place where there is one.
    for (int32_t k = 1; k <= 10; ++k) CS[size_t(k)] = item(subexpressions, QString::number(k), k + 61);
    QMenu* optimizer = other->addMenu(QStringLiteral("Optimizer"));
    item(optimizer, QStringLiteral("Expression"), 41);
    QMenu* optimizerSubs = optimizer->addMenu(QStringLiteral("Sub"));
    // Items 42 to 61, kept for the same renaming when the menu opens.
    for (int32_t k = 1; k <= 20; ++k) OS_[size_t(k)] = item(optimizerSubs, QString::number(k), k + 41);
    item(other, QStringLiteral("Spline"), 78);
    QMenu* embed = other->addMenu(QStringLiteral("Embed"));
    QMenu* input = embed->addMenu(QStringLiteral("Input"));
    QMenu* output = embed->addMenu(QStringLiteral("Output"));
    for (int32_t k = 0; k < 4; ++k) {
        // Captions are looked up ten places past the item number: item 79 takes name 89, item 83
        // name 93. That matches the time domain, where the two items 39 and 40 stand for twelve
        // trace codes, 39 to 50. Item numbers and trace codes must therefore not be mixed from 39
        // on.
        item(input, AnsiToQString(std::string(TraceSourceNames[size_t(89 + k)])), 79 + k);
        item(output, AnsiToQString(std::string(TraceSourceNames[size_t(93 + k)])), 83 + k);
    }
    ExpFGrid = PopupLTrace->addAction(QStringLiteral("Export Frequency Grid to QUIB"));
    ExpFGrid->setVisible(false);
    ExpFGrid->setEnabled(false);
    PopupLTrace->addAction(QStringLiteral("Off"), this, [this] { off1Click(); });
    // aboutToShow is emitted just before the menu appears, so captions and visibility are brought
    // up to date at each opening and need no refresh when an alias or a source changes.
    connect(PopupLTrace, &QMenu::aboutToShow, this, [this] { PopupLTracePopup(); });

    // The format menu.
    PopupLTrace_ = new QMenu(this);
    // Each action is stored under its format code, whatever its place in the menu.
    // PopupLTrace_Popup calls setVisible on all 36 entries, so each code from 0 to 35 has to pass
    // through here once; a new format needs both a name and a place below.
    auto format = [this](QMenu* menu, int32_t f) {
        FormatItems[size_t(f)] =
            menu->addAction(AnsiToQString(std::string(DisplayFormatMenuNames[size_t(f)])), this, [this, f] { FormatItemClick(f); });
        FormatItems[size_t(f)]->setObjectName(QString::fromLatin1(FormatItemNames[f]));
    };
    format(PopupLTrace_, 0);
    format(PopupLTrace_, 1);
    QMenu* otherFormats = PopupLTrace_->addMenu(QStringLiteral("Other"));
    for (int32_t f : {3, 4, 5, 35, 30, 31, 6, 7, 8, 9}) format(otherFormats, f);
    P_Freq = otherFormats->addMenu(QStringLiteral("Frequency"));
    for (int32_t f : {34, 32, 33}) format(P_Freq, f);
    QMenu* polar = PopupLTrace_->addMenu(QStringLiteral("Other Polar"));
    format(polar, 23);
    format(polar, 24);
    polar->addSeparator();
    format(polar, 26);
    format(polar, 25);
    P_Impedances = PopupLTrace_->addMenu(QStringLiteral("Impedances"));
    for (int32_t f : {10, 11, 12, 13, 14, 15, 16, 29, 17, 18, 19, 20, 21, 22, 2, 28}) format(P_Impedances, f);
    P_Impedances->addSeparator();
    format(P_Impedances, 27);
    connect(PopupLTrace_, &QMenu::aboutToShow, this, [this] { PopupLTrace_Popup(); });

    QMenu* timeDomain = Settings1->addMenu(QStringLiteral("Time Domain Settings"));
    for (int32_t n = 1; n <= 6; ++n)
        TT[size_t(n)] = timeDomain->addAction(QStringLiteral("Trace %1").arg(n), this, [this, n] { OpenTimeDomainSettings(n); });
}

void TFormMain::PopupLTracePopup() {
    ExpFGrid->setVisible(false);
    // PopupTrace is tested before it is used as an index, as it may name no trace.
    if (PopupTrace >= 1 && PopupTrace <= 6) {
        const int32_t code = Traces.TraceType[size_t(PopupTrace)];
        if (code >= 23 && code <= 32) ExpFGrid->setVisible(true);
    }
    for (int32_t k = 1; k <= 20; ++k) {
        const std::string& alias = Tools.OptimizerSubAliases[size_t(k - 1)];
        OS_[size_t(k)]->setText(alias.empty() ? QString::number(k) : AnsiToQString(alias));
    }
    for (int32_t k = 1; k <= 10; ++k) {
        // The sub-expressions' aliases start at index 7 of CustomAliases: k = 1 reads entry 7 and
        // k = 10 entry 16. An empty alias falls back to the plain number, which also undoes a
        // caption whose alias has since been removed.
        const std::string& alias = Scripting.CustomAliases[size_t(k + 6)];
        CS[size_t(k)]->setText(alias.empty() ? QString::number(k) : AnsiToQString(alias));
    }
}

void TFormMain::PopupLTrace_Popup() {
    for (int32_t f = 0; f < 36; ++f) FormatItems[size_t(f)]->setVisible(FormatOffered(PopupTrace, f));
    // The Impedances submenu follows item 10 alone, so this has to come after the loop that sets
    // the item's visibility. It is the menu's action in its parent that is hidden, since a QMenu's
    // own visibility only says whether it is popped up.
    P_Impedances->menuAction()->setVisible(FormatItems[10]->isVisible());
    P_Freq->menuAction()->setVisible(FrequencyFormatsOffered());
}

// ---- Source and format --------------------------------------------------------------------------

void TFormMain::SourceItemClick(int32_t item) {
    // PopupTrace comes from the right press on a trace label in LabelEvent, or from LTraceDblClick
    // when it selects a custom source again.
    const int32_t n = PopupTrace;
    if (n < 1 || n > 6) return;
    // A refused time-domain source returns before ChangeTraceSource, so the trace keeps its source
    // and the status bar gives the reason.
    if (item == 39 || item == 40) {
        if (const std::optional<std::string> refusal = TimeDomainRefusal()) {
            StatusBar1->showMessage(AnsiToQString(*refusal));
            return;
        }
        StatusBar1->clearMessage();
    }
    // The expression being edited is taken over before the editor turns to another trace.
    if (item >= 33 && item <= 38) CommitExpressionEditor();
    const TSourceChange change = ChangeTraceSource(n, item);
    if (change.Status.empty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(AnsiToQString(change.Status));
    // The labels are refreshed before the editor opens, so the window comes up over a display that
    // already names the new source.
    UpdateLabels();
    if (change.OpenExpressionWindow) OpenExpressionEditor();
}

void TFormMain::FormatItemClick(int32_t format) {
    const int32_t n = PopupTrace;
    if (n < 1 || n > 6) return;
    if (format == 23) StatusBar1->clearMessage();
    // The scale is stored while the trace still has its old format; after ChangeTraceFormat it
    // could no longer be told which format the scale belonged to.
    StoreTraceScale(n);
    ChangeTraceFormat(n, format);
    UpdateLabels();
    // These two formats show no reference or division text. The clearing comes after UpdateLabels,
    // which writes both labels whenever they count as shown, and the layout is then done again for
    // the emptied labels.
    if (format == 1 || format == 23) {
        RefLabels[size_t(n)]->clear();
        DivLabels[size_t(n)]->clear();
        FormResize();
    }
    DisplayTimerTick();
}

void TFormMain::off1Click() {
    const int32_t n = PopupTrace;
    if (n < 1 || n > 6 || !TraceCheckBoxes[size_t(n)]) return;
    // As the display settings' enable box does it: the trace goes, with its controls.
    if (TFormMeas* meas = FormMeasIfCreated()) {
        meas->CheckT[size_t(n)]->setChecked(false);
        meas->CheckTClick(n);
        return;
    }
    // Without that window the state is changed directly; UpdateLabels then copies TraceEnabled
    // into the main window's check box.
    Traces.TraceEnabled[size_t(n)] = false;
    TraceShownChanged(n);
    UpdateLabels();
}

void TFormMain::OpenTimeDomainSettings(int32_t trace) {
    if (trace < 1 || trace > 6) return;
    // Escape in the window undoes the gated view chosen here as well.
    if (FormTime) FormTime->KeepSettingsForCancel(trace);
    const TSourceChange change = ChangeTraceSource(trace, TimeDomainSettingsItem(trace));
    if (change.Status.empty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(AnsiToQString(change.Status));
    UpdateLabels();
    // The source change above stands even when there is no settings window to open.
    if (!FormTime) return;
    // The trace index is set before the window is shown, because loading on show reads the trace
    // to edit from it.
    FormTime->TraceIndex = trace;
    // A window already shown gets no show event: it loads the trace itself.
    if (FormTime->isVisible())
        FormTime->FormShow();
    else
        FormTime->show();
    FormTime->raise();
}

void TFormMain::LabelT0DblClick() {
    // A result of 0 means that no trace owns the time label, and the double click does nothing.
    if (const int32_t n = TimeLabelTrace()) OpenTimeDomainSettings(n);
}

// ---- Trace labels and check boxes ---------------------------------------------------------------

void TFormMain::LTraceClick(int32_t trace) {
    if (trace < 1 || trace > 6 || !TraceCheckBoxes[size_t(trace)]) return;
    // QCheckBox::toggle emits toggled but not clicked, so CTraceClick is called explicitly to
    // carry the new check into the trace state.
    TraceCheckBoxes[size_t(trace)]->toggle();
    CTraceClick(trace);
}

void TFormMain::LTrace_DblClick(int32_t trace) {
    // The click before the double click toggled the trace: it toggles back.
    LTraceClick(trace);
    Display1Click();
}

void TFormMain::LTraceDblClick(int32_t trace) {
    // Undoes the toggle made by the first click's release, so the trace's visibility is unchanged
    // before the source decides which window opens.
    LTraceClick(trace);
    const int32_t code = Traces.TraceType[size_t(trace)];
    if (IsCustomTraceCode(code)) {
        PopupTrace = trace;
        // Selecting the trace's own source again takes the full path of SourceItemClick: the
        // expression being edited is committed first, then the editor opens if the change asks for
        // it.
        SourceItemClick(code);
    } else if (IsCustomSubexprCode(code)) {
        // The editor needs a trace number of at least 1: 0 becomes 1, while 3 stays 3.
        Traces.CustomTraceNumber = std::max(1, Traces.CustomTraceNumber);
        OpenExpressionEditor();
    } else if (code == trace + 38 || code == trace + 44) {
        // Each trace has its own pair of time-domain codes, so trace 3 gets here with 41 or 47.
        // These are trace codes, not menu items: item 41 is the optimizer's expression.
        OpenTimeDomainSettings(trace);
    } else if (IsOptimizerSourceCode(code)) {
        ModelFittingTool1Click();
    } else {
        Display1Click();
    }
}

void TFormMain::LTraceEnter(int32_t trace) {
    // The hint is worked out as the mouse enters, before Qt shows the tool tip. Without a hint the
    // previous tool tip stays.
    if (const std::optional<std::string> hint = TracePointsHint(trace))
        TraceSourceLabels[size_t(trace)]->setToolTip(AnsiToQString(*hint));
}

void TFormMain::CTraceClick(int32_t trace) {
    // The flag keeps changes made by the program from being taken for the user's. The first check
    // box stands for all six: while it is null, none is read.
    if (Traces.MainControlsUpdating || !TraceCheckBoxes[1]) return;
    // All six boxes are read, not just the clicked one, so the state mirrors the window as a
    // whole. UpdateLabels copies the other way.
    for (size_t k = 1; k <= 6; ++k) Traces.TraceEnabled[k] = TraceCheckBoxes[k]->isChecked();
    UpdateMarkerVisibilities(trace);
    DisplayTimerTick();
    UpdateLabels();
    // The level texts follow the unit of the first shown trace.
    UpdateBandwidthStatus();
}

// ---- Scale commands -----------------------------------------------------------------------------

int32_t TFormMain::TraceOfControl(const QWidget* control, const std::array<QLabel*, 7>& labels) const {
    // Returns 0 for no trace, which callers use as false. The null test matters, since a null
    // control would otherwise match a label that has not been created yet.
    if (!control) return 0;
    for (int32_t n = 1; n <= 6; ++n)
        if (labels[size_t(n)] == control) return n;
    return 0;
}

void TFormMain::Halve1Click(int32_t tag) {
    if (const int32_t n = TraceOfControl(PressedControl, DivLabels)) MultiplyTraceScale(n, tag);
    UpdateLabels();
    // The pressed label is good for one command only; left in place, it could direct a later
    // command to the wrong trace.
    PressedControl = nullptr;
}

void TFormMain::oneunit2Click() {
    if (const int32_t n = TraceOfControl(PressedControl, RefLabels)) StepTraceRefLevel(n, true);
    UpdateLabels();
    PressedControl = nullptr;
}

void TFormMain::oneunit1Click() {
    if (const int32_t n = TraceOfControl(PressedControl, RefLabels)) StepTraceRefLevel(n, false);
    UpdateLabels();
    PressedControl = nullptr;
}

void TFormMain::Autoscale1Click() {
    const int32_t n = TraceOfControl(PressedControl, DivLabels);
    // Without a division label under the press nothing is refreshed, unlike in Halve1Click.
    if (!n) return;
    PressedControl = nullptr;
    AutoscaleTrace(n, DiagramData);
    UpdateLabels();
    FormResize();
}

void TFormMain::ScaletoRef1Click() {
    const int32_t n = TraceOfControl(PressedControl, DivLabels);
    if (!n) return;
    PressedControl = nullptr;
    ScaleTraceToRef(n, DiagramData);
    UpdateLabels();
    FormResize();
}

void TFormMain::Color1Click() {
    // Both scale menus offer this command, so the pressed label may be in either set.
    int32_t n = TraceOfControl(PressedControl, RefLabels);
    if (!n) n = TraceOfControl(PressedControl, DivLabels);
    if (!n) {
        RepaintMarkerSymbols();
        return;
    }
    // Cleared before the modal dialog runs, so cancelling it leaves no pressed label behind
    // either.
    PressedControl = nullptr;
    TColorDialog dialog;
    dialog.Color = Traces.TraceColor[size_t(n)];
    if (!dialog.Execute()) return;
    Traces.TraceColor[size_t(n)] = dialog.Color;
    UpdateLabels();
    RepaintMarkerSymbols();
}

void TFormMain::ET1Click(int32_t trace) {
    if (trace < 1 || trace > 6) return;
    // Only the state flips here; UpdateLabels sets the check mark of the menu item and the
    // markers' visibility from it.
    Traces.TraceMarkersEnabled[size_t(trace)] = !Traces.TraceMarkersEnabled[size_t(trace)];
    UpdateLabels();
}

// ---- Label refresh ------------------------------------------------------------------------------

void TFormMain::UpdateFrequencyStepHint() {
    // The step hint is derived from the centre label's tool tip text, so that tool tip has to be
    // current first. With no result the old hint stays.
    if (const std::optional<std::string> hint = FrequencyStepHint(QStringToAnsi(Labelfc->toolTip())))
        Labelfs->setToolTip(AnsiToQString(*hint));
}

void TFormMain::UpdateLabels() {
    if (Destroying) return;
    // The refresh may run before the trace controls exist; the parts that need them are skipped
    // then, and the others still run.
    const bool traceControls = TraceCheckBoxes[1] != nullptr;
    if (traceControls) ApplyAnnotationFonts();
    // The display settings show the trace colours too.
    if (TFormMeas* meas = FormMeasIfCreated()) meas->ShowTraceColors();
    if (traceControls)
        for (size_t i = 0; i <= 6; ++i) {
            const TAnnotation& a = Display.Annotations[i];
            QLabel* label = AnnotationLabels[i];
            bool shown = a.Shown;
            // Annotation 0 belongs to no trace: it keeps its colour and follows its own flag.
            // Annotations 1 to 6 also vanish with their trace, so number 3 is hidden while trace 3
            // is off.
            if (i >= 1) {
                SetFontColor(label, Traces.TraceColor[i]);
                shown = shown && Traces.TraceEnabled[i];
            }
            SetLabel(label, a.Caption);
            label->setVisible(shown);
        }

    const TSpecLabel spec = SpecLabelContent();
    SpecLabel->setVisible(!spec.Text.empty());
    if (!spec.Text.empty()) SetLabel(SpecLabel, spec.Text);
    if (spec.Color) SetFontColor(SpecLabel, *spec.Color);

    // The units come first because the reference and division texts below are built after them.
    UpdateTraceUnits();
    if (traceControls)
        for (size_t n = 1; n <= 6; ++n) {
            const int32_t t = int32_t(n);
            RefLabels[n]->setVisible(RefLabelShown(t));
            if (RefLabelShown(t)) {
                SetLabel(RefLabels[n], TraceReferenceText(t));
                SetFontColor(RefLabels[n], Traces.TraceColor[n]);
            }
            DivLabels[n]->setVisible(DivLabelShown(t));
            if (DivLabelShown(t)) {
                SetLabel(DivLabels[n], TraceDivisionText(t));
                SetFontColor(DivLabels[n], Traces.TraceColor[n]);
            }
        }

    const std::array<bool, 7> columns = CaptionColumnsShown();
    for (size_t t = 0; t <= 6; ++t) CaptionLabels[t]->setVisible(columns[t]);

    for (QLabel* label :
         {LabelTr, LabelCal, LabelDel, LabelDir, Labelfc, Labelfl, Labelfr, Labelfs, LabelImZ0, LabelReZ0, LabelS11,
          LabelZoom, LPower, L12term})
        SetFontColor(label, Display.TextColor);
    SetFontColor(GroupSigGen, Display.TextColor);
    UpdateRealtimeLabel();
    SetFontColor(LabelAv, LabelAv->text() == QStringLiteral("Sm") ? TColor(255) : Display.TextColor);

    if (Display.LeftScaleTrace > 0 || Display.RightScaleTrace > 0) BuildPointValueTexts();
    SetLabel(LabelT0, TimeAxisLabelText(false));
    SetLabel(LabelT1, TimeAxisLabelText(true));

    if (traceControls) {
        for (size_t n = 1; n <= 6; ++n) {
            SetFontColor(TraceSourceLabels[n], Traces.TraceColor[n]);
            SetFontColor(TraceFormatLabels[n], Traces.TraceColor[n]);
            SetLabel(TraceSourceLabels[n], TraceSourceName(Traces.TraceType[n]));
            const int32_t f = Traces.DisplayType[n];
            // A format outside the name table, such as -1 or 36, gives an empty label instead of a
            // read past the table's end.
            SetLabel(TraceFormatLabels[n], f >= 0 && f <= 35 ? std::string(DisplayFormatNames[size_t(f)]) : "");
            TraceCheckBoxes[n]->setChecked(Traces.TraceEnabled[n]);
        }
    }
    for (int32_t k = 1; k <= 6; ++k) P_Cus[size_t(k)]->setText(AnsiToQString(TraceSourceName(32 + k)));
    if (LPExts) UpdatePortExtLabels();

    UpdateFrequencyStepHint();
    ShowSweepRange();
    for (size_t n = 1; n <= 6; ++n) ET[n]->setChecked(Traces.TraceMarkersEnabled[n]);
    SetLabel(LabelReZ0, RenormZ0LabelText(false));
    SetLabel(LabelImZ0, RenormZ0LabelText(true));
    // The symbols are created before the loop sets their visibility for the enabled traces.
    CreateMarkerSymbols();
    for (int32_t n = 1; n <= 6; ++n)
        if (Traces.TraceEnabled[size_t(n)]) UpdateMarkerVisibilities(n);
    // The layout comes last because SetLabel has changed label sizes throughout. The flag only
    // requests a redraw; nothing is drawn here.
    FormResize();
    Display.RedrawRequested = true;
}

// ---- Label events -------------------------------------------------------------------------------

bool TFormMain::LabelEvent(QLabel* label, QEvent* event) {
    // A true result means the event is used up. Trace commands get it first, then the marker
    // labels, and only what both decline reaches the handling below.
    if (TraceCommandEvent(label, event)) return true;
    const QEvent::Type type = event->type();
    const int32_t source = TraceOfControl(label, TraceSourceLabels);
    const int32_t format = TraceOfControl(label, TraceFormatLabels);
    if (MarkerLabelEvent(label, event)) return true;
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress && mouse) {
        // The label is remembered for any button, ahead of the menus, whose commands look it up
        // later.
        PressedControl = label;
        // The press is the label's: the window behind it must not take it for its own.
        if (mouse->button() != Qt::RightButton) return true;
        // QMenu::popup returns at once and the chosen command runs later, which is why the label,
        // the trace and MouseY are kept in members.
        const QPoint global = mouse->globalPosition().toPoint();
        if (TraceOfControl(label, DivLabels)) PopupY->popup(global);
        else if (TraceOfControl(label, RefLabels)) PopupRef->popup(global);
        else if (label == LabelZoom) PopupLZoom->popup(global);
        else if (source || format) {
            PopupTrace = source ? source : format;
            (source ? PopupLTrace : PopupLTrace_)->popup(global);
        } else if (std::find(CaptionLabels.begin(), CaptionLabels.end(), label) != CaptionLabels.end()) {
            MouseY = int32_t(mouse->position().y());
            PopupMarCap->popup(global);
        } else {
            return false;
        }
        return true;
    }
    if (type == QEvent::MouseButtonRelease && mouse && mouse->button() == Qt::LeftButton && (source || format)) {
        // Qt delivers a double click as press, release, double click, release. A shown trace goes
        // off at the first release and on again in the double-click handler; the last release
        // would switch it off once more, so the flag swallows it.
        if (SuppressLabelClick)
            SuppressLabelClick = false;
        else
            LTraceClick(source ? source : format);
        return true;
    }
    if (type == QEvent::MouseButtonDblClick && mouse) {
        if (source || format) {
            // Set before the handler runs, as the handler may open a window and the second release
            // can arrive while it is still at work.
            SuppressLabelClick = true;
            if (source) LTraceDblClick(source);
            else LTrace_DblClick(format);
            return true;
        }
        if (label == LabelT0 || label == LabelT1) {
            LabelT0DblClick();
            return true;
        }
        if (label == LPExts) {
            LPExtsDblClick();
            return true;
        }
    }
    // The hint is only prepared here; the event goes on to the label's normal handling.
    if (type == QEvent::Enter && source) LTraceEnter(source);
    return false;
}

}  // namespace quib
