// display/gui/FInput.cpp
#include "display/gui/FInput.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/gui/EditEvents.h"
#include "display/traces/TraceScale.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quib {

TFInput::TFInput(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    EVal = new QLineEdit(this);
    CUnit = new QComboBox(this);
    BOK = new QPushButton(QStringLiteral("Ok"), this);
    BAbort = new QPushButton(QStringLiteral("Abort"), this);
    LBT = new QLabel(this);
    LBT->hide();
    CTrace = new QComboBox(this);
    for (int n = 1; n <= 6; ++n) CTrace->addItem(QString::number(n));
    CTrace->hide();
    // Enter and Escape are the window's own keys, not the buttons' defaults.
    BOK->setAutoDefault(false);
    BAbort->setAutoDefault(false);

    auto* rows = new QVBoxLayout(this);
    auto* entry = new QHBoxLayout;
    entry->addWidget(EVal);
    entry->addWidget(CUnit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BOK);
    buttons->addWidget(BAbort);
    rows->addWidget(LBT);
    rows->addWidget(CTrace);
    rows->addLayout(entry);
    rows->addLayout(buttons);

    connect(EVal, &QLineEdit::textEdited, this, &TFInput::EValChange);
    SetOnExit(EVal, [this] { EValChange(); });
    // A minus sign only for an absolute level; relative levels are magnitudes below a peak.
    SetOnKeyPress(EVal, [this](char& key) {
        // Escape is the window's key, not a character of the number.
        if (key != '\x1B') FilterKey(nullptr, key, TitleText == "Absolute Level" ? 3 : 2);
    });
    connect(CUnit, &QComboBox::activated, this, &TFInput::CUnitChange);
    connect(CTrace, &QComboBox::activated, this, &TFInput::CTraceChange);
    connect(BOK, &QPushButton::clicked, this, &TFInput::BOKClick);
    connect(BAbort, &QPushButton::clicked, this, &TFInput::BAbortClick);
}

void TFInput::FormActivate() {
    if (Trace < 1 || Trace > 6) return;
    const int32_t f = Traces.DisplayType[size_t(Trace)];
    LowestStep = f >= 0 && f <= 35 ? Display.FormatPrefixBase[size_t(f)] : 0;
    CUnit->clear();
    for (const std::string& item : TraceUnitItems(Trace)) CUnit->addItem(AnsiToQString(item));
    CUnit->setCurrentIndex(Traces.YMult[size_t(Trace)]);
    UnitFactor = TraceUnitFactor(Trace);
    EVal->setText(AnsiToQString(FloatToStr(TruncToSignificant(10, Value / UnitFactor))));
    setWindowTitle(AnsiToQString(TitleText));
    CTrace->setCurrentIndex(TraceChoice - 1);
    LBT->setText(AnsiToQString(LabelText));
    Invalid = false;
}

void TFInput::EValChange() {
    Invalid = true;
    const std::string text = QStringToAnsi(EVal->text());
    if (text.empty()) return;
    double x = 0;
    if (TryStrToFloat(text, x) && std::isfinite(x)) {
        Value = x * UnitFactor;
        Invalid = false;
        return;
    }
    ErrorBeep();
    EVal->setFocus();
}

void TFInput::CUnitChange() {
    UnitFactor = std::pow(10.0, 3 * (LowestStep + CUnit->currentIndex()));
    EValChange();
}

void TFInput::CTraceChange() { TraceChoice = CTrace->currentIndex() + 1; }

void TFInput::BOKClick() {
    if (!Invalid) done(1);
}

void TFInput::BAbortClick() { done(3); }

void TFInput::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TFInput::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            done(3);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            BOKClick();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace quib
