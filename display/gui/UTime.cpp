// display/gui/UTime.cpp
#include "display/gui/UTime.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/EditEvents.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "display/timedomain/TimeDomain.h"
#include "display/timedomain/TimeDomainView.h"
#include "display/timedomain/TimeSettings.h"
#include "display/traces/TraceModel.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace quib {

// Starts as null, and the destructor sets it back to null if it still points at the window being
// destroyed; code using it has to test it.
TFormTime* FormTime = nullptr;

namespace {

// The items pass through AnsiToQString because some hold single bytes above 127, such as "\xB5s",
// which are not valid UTF-8. Handlers store an item's position and not its text, so the order of a
// list is part of the meaning of the stored settings.
QComboBox* NewCombo(QWidget* parent, std::initializer_list<const char*> items) {
    auto* combo = new QComboBox(parent);
    for (const char* item : items) combo->addItem(AnsiToQString(item));
    return combo;
}

QLineEdit* NewTimeEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    InstallKeyFilter(edit, 3);
    return edit;
}

// The number of seconds in one shown unit: an edit's value times this factor is the stored time,
// and a stored time divided by it is the shown one. With ns selected (index 2), 5 stands for 5e-9
// s. The index is clamped to the six units before the table is read.
double UnitFactor() { return TimeUnitFactors[std::clamp(Core.TimeUnitIndex, 0, 5)]; }
std::string UnitName() { return TimeUnitNames[std::clamp(Core.TimeUnitIndex, 0, 5)]; }

void SetText(QLineEdit* edit, double v) { edit->setText(AnsiToQString(FloatToStr(v))); }
std::string TextOf(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

// Beeps and puts the focus back into the edit. It returns nothing, so the handlers can leave with
// "return RefuseEdit(...)"; the stored value stays the last one that could be read.
void RefuseEdit(QLineEdit* edit) {
    ErrorBeep();
    edit->setFocus();
}

}  // namespace

// Builds the rows and connects the handlers. Times are stored in seconds in Display and shown in
// the unit of Core.TimeUnitIndex: the edit handlers convert one way, WriteTimeEdits the other.
// Settings of one trace are filled in later by LoadTraceSettings, when the window is shown or
// activated.
TFormTime::TFormTime(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Time Domain Settings"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Adds one caption and control per grid row and moves on to the next row. The label is
    // returned because the "Window" row must be hidden together with its caption.
    auto addRow = [&](const char* caption, QWidget* control, QWidget* extra = nullptr) {
        auto* label = new QLabel(AnsiToQString(caption), this);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
        return label;
    };
    ComboSource = new QComboBox(this);
    // An item's position is translated to the stored source by FFTSourceOfItem and back by
    // ItemOfFFTSource, so list and stored numbers need not have the same order.
    for (int32_t item = 0; item <= 13; ++item) ComboSource->addItem(AnsiToQString(TraceSourceName(FFTSourceOfItem(item))));
    addRow("Source", ComboSource);
    ComboMode = NewCombo(this, {"Impulse FFT", "Step FFT", "Impulse DFT", "Step DFT", "Impulse FFT interpolated",
                                "Step FFT interpolated", "Impulse cosine DFT"});
    addRow("Mode", ComboMode);
    // Item 0 corresponds to FFT_TPF being true; ShowLowPass and ComboTPFChange both rely on this
    // order.
    ComboTPF = NewCombo(this, {"Lowpass", "Bandpass"});
    addRow("Type", ComboTPF);
    ComboWindow = NewCombo(this, {"Rectangular", "Hamming", "Hanning", "Blackman", "Blackman\xB2"});
    Label4 = addRow("Window", ComboWindow);
    ComboScale = NewCombo(this, {"normalized to impulse height", "unnormalized [1/secs]"});
    addRow("Scale", ComboScale);
    ComboTU = NewCombo(this, {"fs", "ps", "ns", "\xB5s", "ms", "s"});
    addRow("Time Unit", ComboTU);
    EditST = NewTimeEdit(this);
    EditET = NewTimeEdit(this);
    addRow("Start Time", EditST);
    addRow("Stop Time", EditET);
    Label10 = new QLabel(this);
    Label11 = new QLabel(this);
    grid->addWidget(Label10, row, 0, 1, 2);
    // The row advances only here, because both length labels share one row.
    grid->addWidget(Label11, row++, 2);
    EditK = NewTimeEdit(this);
    CheckBox1 = new QCheckBox(QStringLiteral("/2"), this);
    addRow("Velocity Factor", EditK, CheckBox1);
    LNyquist = new QLabel(this);
    grid->addWidget(LNyquist, row++, 0, 1, 3);

    Panel1 = new QFrame(this);
    auto* gate = new QGridLayout(Panel1);
    CheckGate = new QCheckBox(QStringLiteral("Gate"), Panel1);
    // The box just displays whether the trace's gate is on. The user cannot click it;
    // LoadTraceSettings sets it and then calls CheckGateClick itself.
    CheckGate->setEnabled(false);
    gate->addWidget(CheckGate, 0, 0);
    Label5 = new QLabel(QStringLiteral("Gate Start"), Panel1);
    Label7 = new QLabel(QStringLiteral("Gate Stop"), Panel1);
    EditSG = NewTimeEdit(Panel1);
    EditEG = NewTimeEdit(Panel1);
    Label8 = new QLabel(Panel1);
    LabelStopUnit = new QLabel(Panel1);
    gate->addWidget(Label5, 1, 0);
    gate->addWidget(EditSG, 1, 1);
    gate->addWidget(Label8, 1, 2);
    gate->addWidget(Label7, 2, 0);
    gate->addWidget(EditEG, 2, 1);
    gate->addWidget(LabelStopUnit, 2, 2);
    grid->addWidget(Panel1, row++, 0, 1, 3);

    PopupNyquist = new QMenu(this);
    setNyquistlimit1 = PopupNyquist->addAction(QStringLiteral("Set Nyquist Range"));
    for (QLineEdit* edit : {EditST, EditET}) {
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        // This menu takes the place of the edits' standard context menu. exec returns the chosen
        // action, or null when the menu is dismissed, which matches nothing and changes nothing.
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
            if (PopupNyquist->exec(edit->mapToGlobal(at)) == setNyquistlimit1) setNyquistlimit1Click(edit);
        });
    }

    connect(ComboSource, &QComboBox::activated, this, [this] { ComboSourceChange(); });
    connect(ComboMode, &QComboBox::activated, this, [this] { ComboModeChange(); });
    connect(ComboTPF, &QComboBox::activated, this, [this] { ComboTPFChange(); });
    connect(ComboWindow, &QComboBox::activated, this, [this] { ComboWindowChange(); });
    connect(ComboScale, &QComboBox::activated, this, [this] { ComboScaleChange(); });
    connect(ComboTU, &QComboBox::activated, this, [this] { ComboTUChange(); });
    // Pairs each edit with its handler, so that the loop can connect typing and leaving the edit
    // to the same method.
    const std::pair<QLineEdit*, void (TFormTime::*)()> edits[] = {{EditST, &TFormTime::EditSTChange},
                                                                  {EditET, &TFormTime::EditETChange},
                                                                  {EditSG, &TFormTime::EditSGChange},
                                                                  {EditEG, &TFormTime::EditEGChange},
                                                                  {EditK, &TFormTime::EditKChange}};
    for (auto [edit, handler] : edits) {
        connect(edit, &QLineEdit::textEdited, this, [this, handler = handler] { (this->*handler)(); });
        SetOnExit(edit, [this, handler = handler] { (this->*handler)(); });
    }
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    ApplyWindowBounds(this, Files.WindowBounds[wtFTI]);
    // The time-marker window changes the unit through this window before it was ever shown:
    // its edits hold the stored times from the start.
    WriteTimeEdits();
    ComboTU->setCurrentIndex(Core.TimeUnitIndex);
}

// The test keeps the destruction of one window from clearing the pointer to another.
TFormTime::~TFormTime() {
    if (FormTime == this) FormTime = nullptr;
}

// Fills the window for the trace in TraceIndex, clamped to 1 to 6. NyquistRange must be up to
// date, because the highlights and the text below use it; FormShow sets it just before.
void TFormTime::LoadTraceSettings() {
    const int32_t n = std::clamp(TraceIndex, 1, 6);
    const size_t t = size_t(n);
    setWindowTitle(QStringLiteral("Time Domain Settings - Trace %1").arg(n));
    // The plain time-domain view has no gate: the window ends above the gate part.
    const bool plain = Traces.TraceType[t] == TimeDomainBlock(n);
    Panel1->setVisible(!plain);
    // The mode can be chosen just in the plain time-domain view; with the gate part visible it is
    // shown but fixed.
    ComboMode->setEnabled(plain);
    ComboSource->setCurrentIndex(ItemOfFFTSource(Traces.FFTSource[t]));
    ComboMode->setCurrentIndex(Traces.FFTMode[t]);
    ComboWindow->setCurrentIndex(Traces.FFTWindow[t]);
    ComboTU->setCurrentIndex(Core.TimeUnitIndex);
    ComboScale->setCurrentIndex(Traces.TimeImpulsNorm);
    // Has to come before the view's labels are updated at the end, since those are built from the
    // texts of the gate edits.
    WriteTimeEdits();
    SetEditHighlight(EditST, std::fabs(Display.TStart) > NyquistRange);
    SetEditHighlight(EditET, std::fabs(Display.TStop) > NyquistRange);
    for (QLabel* unit : {Label8, LabelStopUnit}) unit->setText(AnsiToQString(UnitName()));
    CheckGate->setChecked(Traces.GateOn[t]);
    // CheckGateClick also shows or hides the window function's combo according to the gate.
    // ShowDftControls follows it so that the mode has the last word; swapped, a gate that is off
    // would hide the combo in the DFT modes too.
    CheckGateClick();
    // The exact comparison works because CheckBox1Click stores 0.5 or 1.0, which a double holds
    // without rounding.
    CheckBox1->setChecked(Core.ShorteningFactorMultiplier == 0.5);
    ShowDftControls();
    ShowLowPass();
    LNyquist->setText(AnsiToQString(NyquistText(NyquistRange)));
    ShowLengths();
    // The height is fitted after all rows have been shown or hidden, then fixed, so the user can
    // change just the width.
    adjustSize();
    setFixedHeight(sizeHint().height());
    if (TTimeDomainView* view = TimeDomainView())
        view->UpdateTimeLabels(TextOf(EditSG) + " " + UnitName(), TextOf(EditEG) + " " + UnitName());
}

void TFormTime::WriteTimeEdits() {
    // UnitIndex records the unit in which the edits' texts are written. ComboTUChange needs it to
    // convert them, so it must change together with the texts.
    UnitIndex = Core.TimeUnitIndex;
    const double f = UnitFactor();
    // The lock keeps the edit handlers from reading values back while only some of the texts are
    // new. For example, a stored 2.5e-9 s is written as 2.5 when the unit is ns.
    Display.TimeEditUpdateLock = true;
    SetText(EditSG, Display.GateStart / f);
    SetText(EditEG, Display.GateStop / f);
    SetText(EditST, Display.TStart / f);
    SetText(EditET, Display.TStop / f);
    SetText(EditK, Core.ShorteningFactor);
    Display.TimeEditUpdateLock = false;
}

void TFormTime::ShowLengths() {
    Label10->setText(AnsiToQString("Length:        Start = " + FormatLength(Display.TStart)));
    Label11->setText(AnsiToQString("Stop = " + FormatLength(Display.TStop)));
}

void TFormTime::ShowDftControls() {
    const int32_t mode = ComboMode->currentIndex();
    const bool dft = mode == ImpulseDFT || mode == StepDFT;
    ComboWindow->setVisible(dft);
    Label4->setVisible(dft);
}

void TFormTime::ShowLowPass() {
    const int32_t n = std::clamp(TraceIndex, 1, 6);
    const int32_t mode = ComboMode->currentIndex();
    // The rule is applied to the stored setting first and the combo filled from it afterwards, so
    // the list shows the type that holds for this mode. It is enabled just where the mode leaves
    // the choice free.
    ApplyLowPassRule(n, mode);
    ComboTPF->setCurrentIndex(Traces.FFT_TPF[size_t(n)] ? 0 : 1);
    ComboTPF->setEnabled(LowPassChoiceFree(mode));
}

// Passes on the gate texts as they stand in the edits, so these must be written before the call.
// The redraw is only requested through a flag, and several changes in a row cost no more than
// setting it again.
void TFormTime::UpdateFormMain() {
    if (TTimeDomainView* view = TimeDomainView())
        view->UpdateTimeLabels(TextOf(EditSG) + " " + UnitName(), TextOf(EditEG) + " " + UnitName());
    Display.RedrawRequested = true;
}

void TFormTime::ComboSourceChange() {
    const int32_t n = std::clamp(TraceIndex, 1, 6);
    Traces.FFTSource[size_t(n)] = FFTSourceOfItem(ComboSource->currentIndex());
    if (TTimeDomainView* view = TimeDomainView()) view->ComputeTimeDomainTrace(n);
}

void TFormTime::ComboModeChange() {
    const int32_t n = std::clamp(TraceIndex, 1, 6);
    Traces.FFTMode[size_t(n)] = ComboMode->currentIndex();
    ShowDftControls();
    // The low-pass setting is brought into line with the new mode before the trace is computed
    // from it.
    ShowLowPass();
    if (TTimeDomainView* view = TimeDomainView()) view->ComputeTimeDomainTrace(n);
}

void TFormTime::ComboTPFChange() {
    Traces.FFT_TPF[size_t(std::clamp(TraceIndex, 1, 6))] = ComboTPF->currentIndex() == 0;
    Display.RedrawRequested = true;
}

void TFormTime::ComboWindowChange() {
    Traces.FFTWindow[size_t(std::clamp(TraceIndex, 1, 6))] = ComboWindow->currentIndex();
    Display.RedrawRequested = true;
}

void TFormTime::ComboScaleChange() {
    Traces.TimeImpulsNorm = ComboScale->currentIndex();
    Display.RedrawRequested = true;
}

// Rewrites the four time edits in the new unit and leaves the stored times in seconds untouched.
// All four are parsed before anything is changed; if one fails, the combo goes back to UnitIndex
// and that edit gets the focus.
void TFormTime::ComboTUChange() {
    if (Display.TimeEditUpdateLock) return;
    const int32_t now = std::clamp(ComboTU->currentIndex(), 0, 5);
    // Every edit must read as a number, or the unit stays as it was: a half-converted set of
    // edits would store wrong times at their next change.
    QLineEdit* edits[] = {EditST, EditET, EditSG, EditEG};
    double values[4];
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<double> v = ParseTimeEdit(TextOf(edits[i]));
        if (!v) {
            ComboTU->setCurrentIndex(UnitIndex);
            RefuseEdit(edits[i]);
            return;
        }
        values[i] = *v;
    }
    // Neighbouring units differ by a factor of 1000. From ns (2) to ps (1) k is 10^3, so 5 becomes
    // 5000; from ns to \xB5s (3) it is 10^-3, so 5 becomes 0.005. This must be worked out before
    // UnitIndex takes the new value.
    const double k = std::pow(10.0, 3 * (UnitIndex - now));
    Core.TimeUnitIndex = now;
    UnitIndex = now;
    Display.TimeEditUpdateLock = true;
    for (size_t i = 0; i < 4; ++i) SetText(edits[i], values[i] * k);
    Display.TimeEditUpdateLock = false;
    for (QLabel* unit : {Label8, LabelStopUnit}) unit->setText(AnsiToQString(UnitName()));
    UpdateFormMain();
}

// Shared by the start and stop edits. It stores the time in seconds, updates the lengths, takes in
// the gate edits again and then recomputes the trace. An unreadable text ends it before anything
// is stored.
void TFormTime::EditTimeChange(QLineEdit* edit, bool stop) {
    if (Display.TimeEditUpdateLock) return;
    const std::optional<double> v = ParseTimeEdit(TextOf(edit));
    if (!v) return RefuseEdit(edit);
    const double seconds = *v * UnitFactor();
    (stop ? Display.TStop : Display.TStart) = seconds;
    ShowLengths();
    EditSGChange();
    EditEGChange();
    UpdateFormMain();
    // Both sides are in seconds and the magnitude is compared, so a start of -12 ns is marked when
    // the range is 10 ns. The value is accepted all the same.
    SetEditHighlight(edit, std::fabs(seconds) > NyquistRange);
    // During program start the time is stored and shown, but the trace is not computed.
    if (!App.StartingUp)
        if (TTimeDomainView* view = TimeDomainView()) view->ComputeTimeDomainTrace(std::clamp(TraceIndex, 1, 6));
}

void TFormTime::EditGateChange(QLineEdit* edit, bool stop) {
    if (Display.TimeEditUpdateLock) return;
    const std::optional<double> v = ParseTimeEdit(TextOf(edit));
    if (!v) return RefuseEdit(edit);
    (stop ? Display.GateStop : Display.GateStart) = *v * UnitFactor();
    // The main window places the gate edges over the diagram from the stored times.
    UpdateFormMain();
}

void TFormTime::EditSTChange() { EditTimeChange(EditST, false); }
void TFormTime::EditETChange() { EditTimeChange(EditET, true); }
void TFormTime::EditSGChange() { EditGateChange(EditSG, false); }
void TFormTime::EditEGChange() { EditGateChange(EditEG, true); }

void TFormTime::EditKChange() {
    if (Display.TimeEditUpdateLock) return;
    const std::optional<double> v = ParseTimeEdit(TextOf(EditK));
    if (!v) return RefuseEdit(EditK);
    // The factor has no unit, so unlike the times it is stored without UnitFactor.
    Core.ShorteningFactor = *v;
    ShowLengths();
    Display.RedrawRequested = true;
}

void TFormTime::CheckBox1Click() {
    Core.ShorteningFactorMultiplier = CheckBox1->isChecked() ? 0.5 : 1.0;
    ShowLengths();
    Display.RedrawRequested = true;
}

// Stores the box's state for the trace and shows the gate controls accordingly. No signal is
// connected to it: LoadTraceSettings calls it after setting the box.
void TFormTime::CheckGateClick() {
    const bool on = CheckGate->isChecked();
    Traces.GateOn[size_t(std::clamp(TraceIndex, 1, 6))] = on;
    for (QWidget* w : std::initializer_list<QWidget*>{EditSG, EditEG, Label5, Label7, Label8, LabelStopUnit, ComboWindow, Label4})
        w->setVisible(on);
}

// From the start edit both ends are set, so a limit of 10 gives -10 to 10; from the stop edit just
// the stop time changes. The handlers are called explicitly because setText does not emit
// textEdited.
void TFormTime::setNyquistlimit1Click(QLineEdit* from) {
    const double r = NyquistInUnit(NyquistRange);
    // Setting the texts runs their handlers, as typing them would.
    if (from == EditST) {
        SetText(EditST, -r);
        EditSTChange();
    }
    SetText(EditET, r);
    EditETChange();
}

// Takes a new copy of the settings when the window is hidden or holds none. While it is visible
// the old copy stays, so a cancel goes back to the state at opening; trace n is then added to that
// copy.
void TFormTime::KeepSettingsForCancel(int32_t n) {
    if (!isVisible() || !SettingsBeforeOpen) SettingsBeforeOpen = CopyTimeDomainSettings();
    KeepTraceTimeDomainSettings(*SettingsBeforeOpen, n);
}

// Puts back the kept settings, unit included, and then rewrites edits and combo from them.
// UpdateFormMain comes after that because it reads the edits' texts. Without a kept copy the
// window simply closes.
void TFormTime::CancelClick() {
    if (SettingsBeforeOpen) {
        RestoreTimeDomainSettings(*SettingsBeforeOpen);
        SettingsBeforeOpen.reset();
        WriteTimeEdits();
        ComboTU->setCurrentIndex(Core.TimeUnitIndex);
        Label8->setText(AnsiToQString(UnitName()));
        UpdateFormMain();
    }
    close();
}

void TFormTime::FormShow() {
    // Whatever trace the window shows, its edits can be cancelled.
    if (SettingsBeforeOpen) KeepTraceTimeDomainSettings(*SettingsBeforeOpen, std::clamp(TraceIndex, 1, 6));
    // The qualifier is needed because the member of the same name hides the free function. The
    // value is refreshed before LoadTraceSettings compares the times with it.
    NyquistRange = quib::NyquistRange();
    LoadTraceSettings();
    KeepOnScreen(this);
}

void TFormTime::showEvent(QShowEvent* event) {
    // Shown without the main window's command: what a cancel returns to is the state now.
    if (!SettingsBeforeOpen) SettingsBeforeOpen = CopyTimeDomainSettings();
    QWidget::showEvent(event);
    // Must follow the copying above, since filling the window also writes settings: CheckGateClick
    // stores the gate state and ShowLowPass applies the low-pass rule.
    FormShow();
}

void TFormTime::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event comes on gaining and on losing activation; only gaining it reloads the window.
    // Changes made elsewhere meanwhile, such as another trace index, then show up here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormShow();
}

void TFormTime::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget does not react to Escape as a QDialog does, so the key is tied to the cancel
    // here.
    if (event->key() == Qt::Key_Escape) {
        CancelClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormTime::closeEvent(QCloseEvent* event) {
    // Closing by the title bar keeps the changes: the copy is dropped, and the next opening takes
    // a new one. CancelClick has already restored the settings by the time it gets here.
    SettingsBeforeOpen.reset();
    Files.WindowBounds[wtFTI] = WindowBoundsOf(this);
    Display.RedrawRequested = true;
    QWidget::closeEvent(event);
}

}  // namespace quib
