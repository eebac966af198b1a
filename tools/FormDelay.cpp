// tools/FormDelay.cpp
#include "tools/FormDelay.h"

#include "calibration/PortExtensions.h"
#include "calibration/UDeembed.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/gui/EditEvents.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace quib {

namespace {

// Edits the port-extension delays of three device terminals and stores each valid entry at once.
// FormActivate divides the stored delays by the factor of the current time unit to fill the edits,
// and ReadDelay multiplies by the same factor on the way back. The change signals also fire when
// code fills the edits, so showing the window can itself store values. ReadDelay sets InputError,
// and done refuses to close while it is set.
std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

// Terminal 3's delay counts only from this value up; below it, it has none of its own yet.
constexpr double UnsetDelayLimit = -1e4;

}  // namespace

TFormDelay::TFormDelay(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Proposed Port Extensions"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Label2 = new QLabel(QStringLiteral("ps"), this);
    Label4 = new QLabel(QStringLiteral("ps"), this);
    Label6 = new QLabel(QStringLiteral("ps"), this);
    const char* captions[3] = {"DUT Port 1:", "DUT Port 2:", "DUT Port 3:"};
    QLineEdit* edits[3] = {Edit1, Edit2, Edit3};
    QLabel* units[3] = {Label2, Label4, Label6};
    for (int k = 0; k < 3; ++k) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[k]), this), k, 0);
        grid->addWidget(edits[k], k, 1);
        grid->addWidget(units[k], k, 2);
        SetOnKeyPress(edits[k], [](char& key) { FilterKey(nullptr, key, 3); });
    }
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit3Change(); });
    // Leaving an edit changes no text and so sends no textChanged; this extra call refuses a bad
    // entry again and takes the focus back.
    SetOnExit(Edit1, [this] { Edit1Change(); });
    SetOnExit(Edit2, [this] { Edit2Change(); });
    FormCreate();
    FormDelay = this;
}

TFormDelay::~TFormDelay() {
    DetachControls(this);
    if (FormDelay == this) FormDelay = nullptr;
}

void TFormDelay::FormCreate() {
    // The place is shared with the port extensions' window; the size is this window's own.
    if (WindowBoundsStored(Calibration.PortExtBounds)) move(Calibration.PortExtBounds.Left, Calibration.PortExtBounds.Top);
    adjustSize();
    setFixedSize(sizeHint());
}

void TFormDelay::FormActivate() {
    const int32_t unit = Calibration.PortExtTimeUnit;
    const double factor = PortTimeUnitFactor(unit);
    // The clamp keeps the index inside the five unit names.
    const QString unitName = AnsiToQString(PortTimeUnitNames[size_t(std::clamp(unit, 0, 4))]);
    for (QLabel* label : {Label2, Label4, Label6}) label->setText(unitName);
    Edit1->setText(AnsiToQString(FloatToStr(Calibration.PortExtDelay1 / factor)));
    Edit2->setText(AnsiToQString(FloatToStr(Calibration.PortExtDelay2 / factor)));
    const double third = Sweep.TerminalPortExtension[3];
    // Zero counts as a delay of its own; only values of -1e4 or less fall back to port 2's. When
    // this changes the text, Edit3Change stores the borrowed value as terminal 3's own.
    Edit3->setText(AnsiToQString(FloatToStr((third > UnsetDelayLimit ? third : Calibration.PortExtDelay2) / factor)));
    InputError = false;
}

// On failure the caller's delay is untouched, and the callers then store nothing. With a unit
// factor of 1e-12, the text "25" gives 2.5e-11.
bool TFormDelay::ReadDelay(QLineEdit* edit, double& delay) {
    InputError = false;
    double value = 0;
    if (Text(edit).empty() || !TryStrToFloat(Text(edit), value)) {
        InputError = true;
        ErrorBeep();
        // A hidden window must not pull the focus, since the edits are also filled and read by
        // code.
        if (isVisible() && !edit->hasFocus()) edit->setFocus();
        return false;
    }
    delay = value * PortTimeUnitFactor(Calibration.PortExtTimeUnit);
    return true;
}

void TFormDelay::Edit1Change() {
    double delay = 0;
    if (!ReadDelay(Edit1, delay)) return;
    Sweep.TerminalPortExtension[1] = delay;
    Calibration.PortExtDelay1 = delay;
    // Runs after both stores, so that it sees the new delay.
    BuildDelayPhaseTable();
}

void TFormDelay::Edit2Change() {
    double delay = 0;
    if (!ReadDelay(Edit2, delay)) return;
    Sweep.TerminalPortExtension[2] = delay;
    Calibration.PortExtDelay2 = delay;
    BuildDelayPhaseTable();
}

// Writes terminal 3's entry alone; no analyzer port's delay changes, so the phase table is not
// rebuilt.
void TFormDelay::Edit3Change() {
    double delay = 0;
    if (ReadDelay(Edit3, delay)) Sweep.TerminalPortExtension[3] = delay;
}

void TFormDelay::Execute() {
    if (!PromptsScripted()) {
        exec();
        return;
    }
    // Showing the window runs FormActivate through showEvent, so this must come before the edits'
    // texts are put into the prompt. exec() would wait here for a user to close the window.
    show();
    TPrompt prompt;
    prompt.Caption = "Proposed Port Extensions";
    const std::string unit = PortTimeUnitNames[size_t(std::clamp(Calibration.PortExtTimeUnit, 0, 4))];
    prompt.Text = "DUT Port 1: " + Text(Edit1) + " " + unit + "\r\nDUT Port 2: " + Text(Edit2) + " " + unit +
                  "\r\nDUT Port 3: " + Text(Edit3) + " " + unit;
    // There is no cancel answer, because valid entries are already stored while they are typed.
    prompt.Answers = {mrOk};
    prompt.DefaultAnswer = mrOk;
    prompt.EscapeAnswer = mrOk;
    ShowPrompt(prompt);
    // Whatever the edits hold now has been stored; an edit left without a number keeps the
    // delay it had.
    InputError = false;
    done(Accepted);
}

void TFormDelay::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    KeepOnScreen(this);
    FormActivate();
}

void TFormDelay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and the close button end here too, since closing a QDialog leads through reject to done.
// Returning without the base call keeps the window open.
void TFormDelay::done(int result) {
    if (InputError) {
        ErrorBeep();
        return;
    }
    // Only the place is written; the other bounds stay as they are.
    Calibration.PortExtBounds.Left = x();
    Calibration.PortExtBounds.Top = y();
    QDialog::done(result);
}

}  // namespace quib
