// measure/gui/SweepDialog.cpp
#include "measure/gui/SweepDialog.h"

#include "core/Rounding.h"
#include "core/gui/KeyFilter.h"
#include "instrument/USBSweepLoad.h"
#include "measure/gui/SweepSetupView.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>

namespace quib {

namespace {

constexpr int SliderWidth = 260;
constexpr int ShapeSize = 16;
// The progress shape's colour without a main window to take it from.
const QColor DefaultProgressColor(0, 128, 0);

void SetShapeColor(QFrame* shape, const QColor& color) {
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, color);
    shape->setPalette(palette);
}

}  // namespace

TSweepDialog::TSweepDialog(TSweepDialogKind kind, QWidget* parent)
    : TSetupWindow(Sweep.SettingsPlace, parent), Kind(kind) {
    GroupSweep = new QGroupBox("Sweep Control", this);
    SweepLayout = new QGridLayout(GroupSweep);
    EditNPts = new QLineEdit("100", GroupSweep);
    InstallKeyFilter(EditNPts, 1);
    TrackTime = new QSlider(Qt::Horizontal, GroupSweep);
    TrackTime->setRange(0, kind == TSweepDialogKind::Network ? NetworkTimeSliderMax : SATimeSliderMax);
    TrackTime->setTickPosition(QSlider::NoTicks);
    TrackTime->setMinimumWidth(SliderWidth);
    LTperPoint = new QLabel(GroupSweep);
    Label2 = new QLabel(GroupSweep);
    SweepLayout->addWidget(new QLabel("Number of points:", GroupSweep), 0, 0);
    SweepLayout->addWidget(EditNPts, 0, 1);
    SweepLayout->addWidget(TrackTime, 1, 0, 1, 2);
    SweepLayout->addWidget(LTperPoint, 2, 0, 1, 2);
    SweepLayout->addWidget(Label2, 3, 0, 1, 2);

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

    connect(EditNPts, &QLineEdit::textEdited, this, [this] { EditNPtsChange(); });
    connect(EditNPts, &QLineEdit::editingFinished, this, [this] { EditNPtsChange(); });
    connect(TrackTime, &QSlider::valueChanged, this, [this] { TrackTimeChange(); });
    connect(CheckPBar, &QCheckBox::clicked, this, [this] { CheckPBarClick(); });
    connect(CheckPText, &QCheckBox::toggled, this, [this] { CheckPTextClick(); });
}

void TSweepDialog::Open() {
    if (TSweepSetupView* view = SweepSetupView()) view->SetMainWindowEnabled(false);
    show();
    raise();
}

void TSweepDialog::FillProgressControls() {
    CheckPBar->setChecked(Sweep.ProgressBarOn);
    CheckPText->setChecked(Sweep.ProgressTextOn > 0);
    const TSweepSetupView* view = SweepSetupView();
    SetShapeColor(ShapeC, view ? view->ProgressColor() : DefaultProgressColor);
}

void TSweepDialog::FinishClose(bool updateFrequencyMeter) {
    EditNPts->setEnabled(true);
    SavePlace();
    TSweepSetupView* view = SweepSetupView();
    if (view) view->SetMainWindowEnabled(true);
    Display.RedrawRequested = true;
    if (!App.StartingUp) BuildUSBSegments();
    Sweep.USBReloadNeeded = true;
    if (updateFrequencyMeter && view) view->UpdateFrequencyMeter();
    if (view) view->ShowSweepRange();
}

void TSweepDialog::ShowStatus(const std::string& text) {
    if (text.empty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(AnsiToQString(text));
}

void TSweepDialog::SetSlider(int32_t position) {
    Filling = true;
    TrackTime->setValue(position);
    Filling = false;
}

void TSweepDialog::ShowTiming(const TTimeSliderResult& r) {
    ShowStatus(r.Status);
    if (r.Critical) {
        SetSlider(r.Position);
        return;
    }
    if (r.TimePerPointText.empty()) return;
    LTperPoint->setText(AnsiToQString(r.TimePerPointText));
    Label2->setText(AnsiToQString(r.SweepTimeText));
}

void TSweepDialog::TrackTimeChange() {
    if (Filling) return;
    ShowTiming(ApplyTimeSliderPosition(TrackTime->value(), Kind));
}

void TSweepDialog::EditNPtsChange() {
    if (Filling || !PointCountDialogActive(Kind)) return;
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
    if (ApplyPointCount(n, Kind)) {
        TrackTimeChange();
        PointCountChanged();
    }
    if (TSweepSetupView* view = SweepSetupView()) view->RelayoutMainWindow();
}

void TSweepDialog::CheckPBarClick() { Sweep.ProgressBarOn = CheckPBar->isChecked(); }

void TSweepDialog::CheckPTextClick() {
    if (Filling) return;
    Sweep.ProgressTextOn = CheckPText->isChecked() ? 1 : 0;
}

void TSweepDialog::ShapeCMouseDown() {
    const QColor color = QColorDialog::getColor(ShapeC->palette().color(QPalette::Window), this);
    if (!color.isValid()) return;
    if (TSweepSetupView* view = SweepSetupView()) view->SetProgressColor(color);
    SetShapeColor(ShapeC, color);
    CheckPBar->setChecked(true);
    CheckPBarClick();
}

bool TSweepDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ShapeC && event->type() == QEvent::MouseButtonPress) {
        ShapeCMouseDown();
        return true;
    }
    return TSetupWindow::eventFilter(watched, event);
}

}  // namespace quib
