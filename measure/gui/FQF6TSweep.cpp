// measure/gui/FQF6TSweep.cpp
#include "measure/gui/FQF6TSweep.h"

#include "calibration/CalibrationView.h"
#include "core/Rounding.h"
#include "core/gui/KeyFilter.h"
#include "measure/QF6TSweepSettings.h"
#include "platform/AnsiText.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quib {

TFQF6TSweep::TFQF6TSweep(QWidget* parent) : TSweepDialog(TSweepDialogKind::Network, parent) {
    setWindowTitle("QF6T Sweep Settings");
    setObjectName("FQF6TSweep");
    // The converter settings make the time per point: no slider.
    TrackTime->hide();
    LTperPoint->hide();
    Label2->hide();

    EditAverage = new QLineEdit(GroupSweep);
    InstallKeyFilter(EditAverage, 1);
    ComboRate = new QComboBox(GroupSweep);
    ComboRate->addItems({"10 (fastest)", "9", "8", "7", "6", "5", "4", "3", "2", "1 (LTC2410 compatibility mode)"});
    ComboFFT = new QComboBox(GroupSweep);
    ComboFFT->addItems({"none (basic mode)", "4 (CDS)", "8", "16", "32"});
    EditSettling = new QLineEdit(GroupSweep);
    InstallKeyFilter(EditSettling, 1);
    ComboHarmonic = new QComboBox(GroupSweep);
    ComboHarmonic->addItems({"fundamental", "2nd harmonic", "3rd harmonic", "4th harmonic", "5th harmonic",
                             "6th harmonic", "7th harmonic"});
    LabelSweep = new QLabel(GroupSweep);
    int row = FirstFreeRow;
    const auto addRow = [&](const char* caption, QWidget* control) {
        SweepLayout->addWidget(new QLabel(caption, GroupSweep), row, 0);
        SweepLayout->addWidget(control, row++, 1);
    };
    addRow("ADC Averaging Cycles", EditAverage);
    addRow("ADC Rate", ComboRate);
    addRow("FFT order", ComboFFT);
    addRow("DUT settling time (milliseconds)", EditSettling);
    addRow("Detect", ComboHarmonic);
    SweepLayout->addWidget(LabelSweep, row, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupSweep);
    layout->addWidget(GroupProgress);
    layout->addWidget(StatusBar1);

    connect(EditAverage, &QLineEdit::textEdited, this, [this] { EditAverageChange(); });
    connect(EditAverage, &QLineEdit::editingFinished, this, [this] { EditAverageChange(); });
    connect(EditSettling, &QLineEdit::textEdited, this, [this] { EditSettlingChange(); });
    connect(EditSettling, &QLineEdit::editingFinished, this, [this] { EditSettlingChange(); });
    connect(ComboRate, &QComboBox::activated, this, [this] { ComboRateChange(); });
    connect(ComboFFT, &QComboBox::activated, this, [this] { ComboFFTChange(); });
    connect(ComboHarmonic, &QComboBox::activated, this, [this] { ComboHarmonicChange(); });
    FQF6TSweep = this;
}

TFQF6TSweep::~TFQF6TSweep() {
    if (FQF6TSweep == this) FQF6TSweep = nullptr;
}

void TFQF6TSweep::FormShow() {
    RestorePlace(false);
    Filling = true;
    EditNPts->setText(QString::number(Sweep.NumPoints));
    EditSettling->setText(QString::number(Instrument.QF6TDUTSettling));
    ComboRate->setCurrentIndex(std::clamp<int>(Instrument.QF6TADCRate, 1, 10) - 1);
    EditAverage->setText(QString::number(Instrument.QF6TAverage));
    ComboFFT->setCurrentIndex(std::clamp(Instrument.QF6TFFT, 0, 4));
    ComboHarmonic->setCurrentIndex(std::clamp(Instrument.QF6THarmonic, 1, 7) - 1);
    FillProgressControls();
    Filling = false;
    Valid = true;
    UpdateSweepTime();
}

void TFQF6TSweep::FormClose() { FinishClose(false); }

void TFQF6TSweep::Refuse(QLineEdit* edit, const std::string& status) {
    edit->setFocus();
    ErrorBeep();
    Valid = false;
    ShowStatus(status);
}

void TFQF6TSweep::EditAverageChange() {
    if (Filling) return;
    std::string status;
    if (!SetQF6TAverageText(QStringToAnsi(EditAverage->text()), status)) return Refuse(EditAverage, status);
    Valid = true;
    UpdateSweepTime();
}

void TFQF6TSweep::EditSettlingChange() {
    if (Filling) return;
    std::string status;
    if (!SetQF6TSettlingText(QStringToAnsi(EditSettling->text()), status)) return Refuse(EditSettling, status);
    Valid = true;
    UpdateSweepTime();
}

void TFQF6TSweep::ComboRateChange() {
    Instrument.QF6TADCRate = static_cast<uint8_t>(ComboRate->currentIndex() + 1);
    UpdateSweepTime();
}

void TFQF6TSweep::ComboFFTChange() {
    // Entering or leaving the basic mode changes what a reading holds: the calibration goes.
    if (SelectQF6TFFTOrder(ComboFFT->currentIndex())) InvalidateCalibration();
    UpdateSweepTime();
}

void TFQF6TSweep::ComboHarmonicChange() { SelectQF6THarmonic(ComboHarmonic->currentIndex()); }

void TFQF6TSweep::UpdateSweepTime() {
    const TQF6TSweepTime t = UpdateQF6TSweepTime();
    LabelSweep->setText(AnsiToQString(t.Label));
    ShowStatus(t.Status);
}

}  // namespace quib
