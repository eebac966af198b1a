// measure/gui/FormSA.cpp
#include "measure/gui/FormSA.h"

#include "core/NumberFormat.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "measure/DataSpaces.h"
#include "measure/gui/SweepSetupView.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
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

TFormSA::TFormSA(QWidget* parent) : TSweepDialog(TSweepDialogKind::SpectrumAnalyzer, parent) {
    setWindowTitle("Spectrum Analyzer Sweep Settings");
    Label6 = new QLabel("Resolution Bandwidth =", GroupSweep);
    ComboRes = new QComboBox(GroupSweep);
    LResError = new QLabel(GroupSweep);
    SweepLayout->addWidget(Label6, FirstFreeRow, 0);
    SweepLayout->addWidget(ComboRes, FirstFreeRow, 1);
    SweepLayout->addWidget(LResError, FirstFreeRow + 1, 0, 1, 2);

    GroupGeneral = new QGroupBox("General", this);
    auto* generalLayout = new QGridLayout(GroupGeneral);
    ComboSA = new QComboBox(GroupGeneral);
    ComboSA->addItems({"RX frequency = displayed frequency (Spectrum Analyzer)",
                       "TX frequency = displayed frequency (Tracking Generator)",
                       "custom  frequency scheme (see Setup - Instrument Settings)"});
    Edit1 = new QLineEdit("0", GroupGeneral);
    Edit2 = new QLineEdit("-100", GroupGeneral);
    InstallKeyFilter(Edit1, 3);
    InstallKeyFilter(Edit2, 3);
    generalLayout->addWidget(ComboSA, 0, 0, 1, 2);
    generalLayout->addWidget(new QLabel("Frequency Offset TX to RX", GroupGeneral), 1, 0);
    generalLayout->addWidget(Edit1, 1, 1);
    generalLayout->addWidget(new QLabel("Level Offset ", GroupGeneral), 2, 0);
    generalLayout->addWidget(Edit2, 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupSweep);
    layout->addWidget(GroupGeneral);
    layout->addWidget(GroupProgress);
    layout->addWidget(StatusBar1);

    connect(ComboRes, &QComboBox::activated, this, [this] { ComboResChange(); });
    connect(ComboSA, &QComboBox::activated, this, [this] { ComboSAChange(); });
    connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { Edit1Change(); });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { Edit2Change(); });
    connect(Edit2, &QLineEdit::editingFinished, this, [this] { Edit2Change(); });

    FormCreate();
    RestorePlace(false);
    FormSA = this;
}

TFormSA::~TFormSA() {
    if (FormSA == this) FormSA = nullptr;
}

void TFormSA::FormCreate() {
    Filling = true;
    EditNPts->setText(AnsiToQString(IntToStr(Sweep.NumPoints)));
    TrackTime->setValue(Sweep.SASliderPos);
    FillProgressControls();
    ComboRes->clear();
    for (const std::string& item : ResolutionBandwidthItems()) ComboRes->addItem(AnsiToQString(item));
    ComboRes->setCurrentIndex(FindSampleRateIndex(App.NominalSampleRate));
    ComboSA->setCurrentIndex(App.SASubMode >= 0 && App.SASubMode <= 2 ? App.SASubMode : 0);
    Filling = false;
    adjustSize();
    setFixedSize(sizeHint());
}

void TFormSA::FormShow() {
    KeepOnScreen(this);
    Filling = true;
    ComboRes->setCurrentIndex(FindSampleRateIndex(Sweep.SA_SampleRate));
    TrackTime->setValue(Sweep.TimeSliderPos);
    EditNPts->setText(AnsiToQString(IntToStr(Sweep.SANumPoints)));
    Edit1->setText(AnsiToQString(FloatToStr(Sweep.SA_F_Offset / 1e6)));
    Edit2->setText(AnsiToQString(FloatToStr(Sweep.SA_Offset_dB)));
    Filling = false;
    EditNPts->setEnabled(Sweep.SweepType != 3);
    ComboResChange();
}

void TFormSA::FormClose() { FinishClose(false); }

void TFormSA::PointCountChanged() {
    ShowStatus("");
    ComboRes->setCurrentIndex(FindSampleRateIndex(Sweep.SA_SampleRate));
    ComboResChange();
}

void TFormSA::ComboResChange() {
    if (Filling) return;
    const int32_t index = ComboRes->currentIndex();
    // In place of the hardware setup's rate box, which takes the same index.
    SelectCaptureSampleRate(index);
    const TPointSpacingText spacing = PointSpacingText(index);
    LResError->setText(AnsiToQString(spacing.Text));
    SetTextColor(LResError, spacing.Warning ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    TrackTimeChange();
    TrackTimeChange();
    ApplyResolutionBandwidth();
}

void TFormSA::ComboSAChange() {
    if (!SelectSASubMode(ComboSA->currentIndex())) return;
    if (TSweepSetupView* view = SweepSetupView()) view->ShowSweepRange();
}

void TFormSA::Edit1Change() {
    if (Filling) return;
    if (!SetSAFrequencyOffsetText(QStringToAnsi(Edit1->text()))) Edit1->setFocus();
}

void TFormSA::Edit2Change() {
    if (Filling) return;
    if (!SetSALevelOffsetText(QStringToAnsi(Edit2->text()))) Edit2->setFocus();
    Display.RedrawRequested = true;
}

}  // namespace quib
