// tools/UTXLevel.cpp
#include "tools/UTXLevel.h"

#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/gui/KeyFilter.h"
#include "platform/AnsiText.h"
#include "state/InstrumentState.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace quib {

// A small window edits three fields of the shared Instrument state: a level in dBm and two display
// flags. FormActivate copies the state into the controls whenever the window is shown or
// activated. The edit and check box handlers write each change back and then call
// UpdateTXLevelLabels. Filling separates the two directions, so filling the controls is not taken
// for user input.
TFTXLevel::TFTXLevel(QWidget* parent) : QWidget(parent) {
    // Its own task-bar button, no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle("TX Reference Level");
    auto* grid = new QGridLayout(this);
    EPWR = new QLineEdit("-17", this);
    EPWR->setMaximumWidth(80);
    Label1 = new QLabel("dBm reference level for 0 dB attenuation", this);
    CheckAbs = new QCheckBox("Display relative attenuation only", this);
    CheckShow = new QCheckBox("Show level label in main window", this);
    grid->addWidget(EPWR, 0, 0);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(CheckAbs, 1, 0, 1, 2);
    grid->addWidget(CheckShow, 2, 0, 1, 2);
    InstallKeyFilter(EPWR, 3);
    connect(EPWR, &QLineEdit::textChanged, this, [this] { EPWRChange(); });
    connect(EPWR, &QLineEdit::editingFinished, this, [this] { EPWRChange(); });
    connect(CheckAbs, &QCheckBox::clicked, this, [this] { CheckAbsClick(); });
    connect(CheckShow, &QCheckBox::clicked, this, [this] { CheckShowClick(); });
    FTXLevel = this;
}

// With a second window built later, FTXLevel points to that one; the test keeps this destructor
// from clearing it.
TFTXLevel::~TFTXLevel() {
    if (FTXLevel == this) FTXLevel = nullptr;
}

void TFTXLevel::FormActivate() {
    Filling = true;
    // setText emits textChanged before it returns, so EPWRChange runs inside this call and must
    // find Filling set.
    EPWR->setText(AnsiToQString(FloatToStr(Instrument.MaxTX_Power)));
    CheckAbs->setChecked(Instrument.ShowAttenuation);
    CheckShow->setChecked(Instrument.ShowLevel);
    Filling = false;
}

void TFTXLevel::EPWRChange() {
    if (Filling) return;
    double level;
    if (!TryStrToFloat(QStringToAnsi(EPWR->text()), level)) {
        // The reference stays what it was; the user goes on typing.
        ErrorBeep();
        EPWR->setFocus();
        return;
    }
    // Typing has usually stored the value already when editingFinished arrives, so the second call
    // ends here without another label refresh.
    if (level == Instrument.MaxTX_Power) return;
    Instrument.MaxTX_Power = level;
    UpdateTXLevelLabels();
}

void TFTXLevel::CheckAbsClick() {
    if (Filling) return;
    Instrument.ShowAttenuation = CheckAbs->isChecked();
    UpdateTXLevelLabels();
}

void TFTXLevel::CheckShowClick() {
    if (Filling) return;
    Instrument.ShowLevel = CheckShow->isChecked();
    UpdateTXLevelLabels();
}

bool TFTXLevel::event(QEvent* event) {
    // Filling comes before the base class handles the event. Text that never parsed is replaced by
    // the stored level on the next activation.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) FormActivate();
    return QWidget::event(event);
}

void TFTXLevel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quib
