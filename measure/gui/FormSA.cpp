// measure/gui/FormSA.cpp
#include "measure/gui/FormSA.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "instrument/USBSweepLoad.h"
#include "measure/DataSpaces.h"
#include "measure/gui/SweepSetupView.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quib {

namespace {

constexpr int SliderWidth = 260;
constexpr int ShapeSize = 16;

}  // namespace

TFormSA::TFormSA(QWidget* parent) : TSetupWindow(Sweep.SettingsPlace, parent) {
    setWindowTitle("Spectrum Analyzer Sweep Settings");

    GroupSweep = new QGroupBox("Sweep Control", this);
    auto* sweepLayout = new QGridLayout(GroupSweep);
    EditNPts = new QLineEdit("100", GroupSweep);
    InstallKeyFilter(EditNPts, 1);
    TrackTime = new QSlider(Qt::Horizontal, GroupSweep);
    TrackTime->setRange(0, SATimeSliderMax);
    TrackTime->setMinimumWidth(SliderWidth);
    LTperPoint = new QLabel(GroupSweep);
    Label2 = new QLabel(GroupSweep);
    Label6 = new QLabel("Resolution Bandwidth =", GroupSweep);
    ComboRes = new QComboBox(GroupSweep);
    LResError = new QLabel(GroupSweep);
    sweepLayout->addWidget(new QLabel("Number of points:", GroupSweep), 0, 0);
    sweepLayout->addWidget(EditNPts, 0, 1);
    sweepLayout->addWidget(TrackTime, 1, 0, 1, 2);
    sweepLayout->addWidget(LTperPoint, 2, 0, 1, 2);
    sweepLayout->addWidget(Label2, 3, 0, 1, 2);
    sweepLayout->addWidget(Label6, 4, 0);
    sweepLayout->addWidget(ComboRes, 4, 1);
    sweepLayout->addWidget(LResError, 5, 0, 1, 2);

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

    GroupProgress = new QGroupBox("Sweep Progress Display", this);
    auto* progressLayout = new QGridLayout(GroupProgress);
    CheckPBar = new QCheckBox("Progress Bar On", GroupProgress);
    CheckPText = new QCheckBox("Progress Text On", GroupProgress);
    ShapeC = new QFrame(GroupProgress);
    ShapeC->setFixedSize(ShapeSize, ShapeSize);
    ShapeC->setFrameShape(QFrame::Box);
    ShapeC->setAutoFillBackground(true);
    ShapeC->installEventFilter(this);
    progressLayout->addWidget(CheckPBar, 0, 0);
    progressLayout->addWidget(ShapeC, 0, 1);
    progressLayout->addWidget(CheckPText, 1, 0);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupSweep);
    layout->addWidget(GroupGeneral);
    layout->addWidget(GroupProgress);
    layout->addWidget(StatusBar1);

    connect(EditNPts, &QLineEdit::textEdited, this, [this] { EditNPtsChange(); });
    connect(EditNPts, &QLineEdit::editingFinished, this, [this] { EditNPtsChange(); });
    connect(TrackTime, &QSlider::valueChanged, this, [this] { TrackTimeChange(); });
    connect(ComboRes, &QComboBox::activated, this, [this] { ComboResChange(); });
    connect(ComboSA, &QComboBox::activated, this, [this] { ComboSAChange(); });
    connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { Edit1Change(); });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { Edit2Change(); });
    connect(Edit2, &QLineEdit::editingFinished, this, [this] { Edit2Change(); });
    connect(CheckPBar, &QCheckBox::clicked, this, [this] { CheckPBarClick(); });
    connect(CheckPText, &QCheckBox::toggled, this, [this] { CheckPTextClick(); });

    FormCreate();
    RestorePlace(false);
    FormSA = this;
}

TFormSA::~TFormSA() {
    if (FormSA == this) FormSA = nullptr;
}

void TFormSA::Open() {
    if (TSweepSetupView* view = SweepSetupView()) view->SetMainWindowEnabled(false);
    show();
    raise();
}

void TFormSA::FormCreate() {
    Filling = true;
    EditNPts->setText(AnsiToQString(IntToStr(Sweep.NumPoints)));
    TrackTime->setValue(Sweep.SASliderPos);
    CheckPBar->setChecked(Sweep.ProgressBarOn);
    CheckPText->setChecked(Sweep.ProgressTextOn > 0);
    QColor color(0, 128, 0);
    if (TSweepSetupView* view = SweepSetupView()) color = view->ProgressColor();
    QPalette palette = ShapeC->palette();
    palette.setColor(QPalette::Window, color);
    ShapeC->setPalette(palette);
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

void TFormSA::FormClose() {
    EditNPts->setEnabled(true);
    SavePlace();
    TSweepSetupView* view = SweepSetupView();
    if (view) view->SetMainWindowEnabled(true);
    Display.RedrawRequested = true;
    if (!App.StartingUp) BuildUSBSegments();
    Sweep.USBReloadNeeded = true;
    if (view) view->ShowSweepRange();
}

void TFormSA::ShowStatus(const std::string& text) {
    if (text.empty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(AnsiToQString(text));
}

void TFormSA::TrackTimeChange() {
    if (Filling) return;
    const TTimeSliderResult r = ApplyTimeSliderPosition(TrackTime->value(), TSweepDialogKind::SpectrumAnalyzer);
    ShowStatus(r.Status);
    if (r.Critical) {
        Filling = true;
        TrackTime->setValue(r.Position);
        Filling = false;
        return;
    }
    if (r.TimePerPointText.empty()) return;
    LTperPoint->setText(AnsiToQString(r.TimePerPointText));
    Label2->setText(AnsiToQString(r.SweepTimeText));
}

void TFormSA::EditNPtsChange() {
    if (Filling || !PointCountDialogActive(TSweepDialogKind::SpectrumAnalyzer)) return;
    Sweep.USBReloadNeeded = true;
    ShowStatus("");
    int32_t n = 0;
    std::string refusal;
    if (!CheckPointCountText(QStringToAnsi(EditNPts->text()), n, refusal)) {
        EditNPts->setFocus();
        ErrorBeep();
        ShowStatus(refusal);
        return;
    }
    if (ApplyPointCount(n, TSweepDialogKind::SpectrumAnalyzer)) {
        TrackTimeChange();
        ShowStatus("");
        Filling = true;
        ComboRes->setCurrentIndex(FindSampleRateIndex(Sweep.SA_SampleRate));
        Filling = false;
        ComboResChange();
    }
    if (TSweepSetupView* view = SweepSetupView()) view->RelayoutMainWindow();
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

void TFormSA::CheckPBarClick() { Sweep.ProgressBarOn = CheckPBar->isChecked(); }

void TFormSA::CheckPTextClick() {
    if (Filling) return;
    Sweep.ProgressTextOn = CheckPText->isChecked() ? 1 : 0;
}

void TFormSA::ShapeCMouseDown() {
    QColor color = QColorDialog::getColor(ShapeC->palette().color(QPalette::Window), this);
    if (!color.isValid()) return;
    if (TSweepSetupView* view = SweepSetupView()) view->SetProgressColor(color);
    QPalette palette = ShapeC->palette();
    palette.setColor(QPalette::Window, color);
    ShapeC->setPalette(palette);
    CheckPBar->setChecked(true);
    CheckPBarClick();
}

bool TFormSA::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ShapeC && event->type() == QEvent::MouseButtonPress) {
        ShapeCMouseDown();
        return true;
    }
    return TSetupWindow::eventFilter(watched, event);
}

}  // namespace quib
