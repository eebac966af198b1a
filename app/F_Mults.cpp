// app/F_Mults.cpp
#include "app/F_Mults.h"

#include "app/DDSClockRules.h"
#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "instrument/USBSweepLoad.h"
#include "instrument/UUSB.h"
#include "measure/FrequencyGrid.h"
#include "measure/gui/FormMult.h"
#include "platform/AnsiText.h"
#include "state/AppCodes.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>

namespace quib {

TF_Mults::TF_Mults(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    F_Mults = this;
    setWindowTitle(QStringLiteral("Clock Multipliers Quick Change"));
    auto* grid = new QGridLayout(this);
    ComboBox5 = new QComboBox(this);
    ComboBox6 = new QComboBox(this);
    for (QComboBox* box : {ComboBox5, ComboBox6})
        for (int n = 1; n <= 20; ++n) box->addItem(QString::number(n));
    ComboPre = new QComboBox(this);
    Label4 = new QLabel(QStringLiteral("Maximum Clock = "), this);
    Label5 = new QLabel(this);
    StatusBar1 = new QStatusBar(this);
    grid->addWidget(new QLabel(QStringLiteral("LO Multiplier"), this), 0, 0);
    grid->addWidget(ComboBox5, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("RF Multiplier"), this), 1, 0);
    grid->addWidget(ComboBox6, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Premultiplier"), this), 2, 0);
    grid->addWidget(ComboPre, 2, 1);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(Label5, 3, 1);
    grid->addWidget(StatusBar1, 4, 0, 1, 2);
    connect(ComboBox5, &QComboBox::activated, this, [this] { ComboBox5Change(); });
    connect(ComboBox6, &QComboBox::activated, this, [this] { ComboBox6Change(); });
    connect(ComboPre, &QComboBox::activated, this, [this] { ComboPreChange(); });
    ApplyWindowBounds(this, Files.WindowBounds[wtFCM]);
}

TF_Mults::~TF_Mults() {
    DetachControls(this);
    if (F_Mults == this) F_Mults = nullptr;
}

void TF_Mults::CopyStopOverClock() {
    QGuiApplication::clipboard()->setText(AnsiToQString(
        StopOverClockText(Sweep.FStop, Core.DDS2Clock, Core.Premultiplier, Core.AutoPremultiplier)));
}

void TF_Mults::ShowMaximumClock(bool withAutoPremultiplier) {
    QPalette p = Label5->palette();
    if (Sweep.DDSAutoMult || (withAutoPremultiplier && Core.AutoPremultiplier)) {
        Label5->setText(QStringLiteral("auto"));
        p.setColor(QPalette::WindowText, Qt::black);
    } else {
        const int64_t mhz = MaximumClockMHz(Core.DDS1Mult, Core.DDS2Mult, Core.DDS2Clock, Core.Premultiplier);
        Label5->setText(AnsiToQString(IntToStr(mhz) + " MHz"));
        const uint32_t c = MaximumClockColor(mhz);
        p.setColor(QPalette::WindowText, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
    Label5->setPalette(p);
}

void TF_Mults::FormActivate() {
    CopyStopOverClock();
    Initialising = true;
    ComboPre->clear();
    for (int32_t i = 0; i <= ExternalPremultiplierIndex; ++i)
        ComboPre->addItem(AnsiToQString(PremultiplierItemText(i)));
    if (Instrument.AutoPremultAvailable) ComboPre->addItem(QStringLiteral("auto"));
    if (Core.PremultiplierIndex >= 0 && Core.PremultiplierIndex < ComboPre->count())
        ComboPre->setCurrentIndex(Core.PremultiplierIndex);
    ComboPre->setVisible(App.InstrumentType == BuiltInModel3);
    for (QComboBox* box : {ComboBox5, ComboBox6})
        if (box->count() <= 20) box->addItem(QStringLiteral("auto"));
    ComboBox5->setCurrentIndex(Sweep.DDSAutoMult ? AutoMultiplierIndex
                                                 : std::clamp(Core.DDS1Mult, 1, 20) - 1);
    ComboBox6->setCurrentIndex(Sweep.DDSAutoMult ? AutoMultiplierIndex
                                                 : std::clamp(Core.DDS2Mult, 1, 20) - 1);
    Initialising = false;
    ShowMaximumClock(true);
}

void TF_Mults::ShowAutoWindow() {
    if (!FormMult) return;
    FormMult->show();
    FormMult->raise();
}

void TF_Mults::MultiplierChange(bool lo) {
    if (Initialising) return;
    QComboBox* combo = lo ? ComboBox5 : ComboBox6;
    QComboBox* other = lo ? ComboBox6 : ComboBox5;
    CopyStopOverClock();
    Label5->setText(QStringLiteral("auto"));
    Sweep.USBReloadNeeded = true;
    const int index = combo->currentIndex();
    if (index == AutoMultiplierIndex) {
        Sweep.DDSAutoMult = true;
        other->setCurrentIndex(AutoMultiplierIndex);
        Core.DDS1Mult = Core.DDS2Mult = 1;
        ShowAutoWindow();
        return;
    }
    if (other->currentIndex() == AutoMultiplierIndex) other->setCurrentIndex(0);
    if (ComboPre->currentIndex() == AutoPremultiplierIndex) {
        ComboPre->setCurrentIndex(1);
        ComboPreChange();
    }
    Label5->setText(QStringLiteral("error"));
    Sweep.DDSAutoMult = false;
    StatusBar1->clearMessage();
    int32_t& mult = lo ? Core.DDS1Mult : Core.DDS2Mult;
    const std::string refusal = MultiplierRefusal(lo ? Core.DDS1Type : Core.DDS2Type, index + 1);
    if (!refusal.empty()) {
        StatusBar1->showMessage(AnsiToQString(refusal));
        ErrorBeep();
        combo->setFocus();
        return;
    }
    mult = index + 1;
    FillFrequencyGrid();
    ShowMaximumClock(false);
}

void TF_Mults::ComboBox5Change() {
    MultiplierChange(true);
}
void TF_Mults::ComboBox6Change() {
    MultiplierChange(false);
}

void TF_Mults::ApplyPremultiplier() {
    if (App.InstrumentType < BuiltInModel3) return;
    const std::string error = SelectPremultiplier(ComboPre->currentIndex());
    if (!error.empty()) StatusBar1->showMessage(AnsiToQString(error));
}

void TF_Mults::ComboPreChange() {
    if (Initialising || App.InstrumentType < BuiltInModel3) return;
    CopyStopOverClock();
    Label5->setText(QStringLiteral("auto"));
    ApplyPremultiplier();
    SelectMultiplierTable();
    if (ComboPre->currentIndex() == AutoPremultiplierIndex) {
        ComboBox6->setCurrentIndex(AutoMultiplierIndex);
        ComboBox6Change();
        ShowAutoWindow();
    }
    if (!App.StartingUp) {
        try {
            BuildUSBSegments();
        } catch (const EUSBError& e) {
            StatusBar1->showMessage(AnsiToQString(e.what()));
        }
    }
    Sweep.USBReloadNeeded = true;
    ShowMaximumClock(true);
}

void TF_Mults::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
    FormActivate();
}

void TF_Mults::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        Files.WindowBounds[wtFCM] = WindowBoundsOf(this);
}

void TF_Mults::closeEvent(QCloseEvent* event) {
    Files.WindowBounds[wtFCM] = WindowBoundsOf(this);
    QWidget::closeEvent(event);
}

void TF_Mults::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quib
