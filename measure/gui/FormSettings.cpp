// measure/gui/FormSettings.cpp
#include "measure/gui/FormSettings.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "instrument/USBSweepLoad.h"
#include "measure/SweepView.h"
#include "measure/gui/SweepSetupView.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quib {

namespace {

constexpr int SliderWidth = 260;
constexpr int ShapeSize = 16;

}  // namespace

TFormSettings::TFormSettings(QWidget* parent) : TSetupWindow(Sweep.SettingsPlace, parent) {
    setWindowTitle("QUIB Sweep Settings");

    GroupSweep = new QGroupBox("Sweep Control", this);
    auto* sweepLayout = new QGridLayout(GroupSweep);
    EditNPts = new QLineEdit("100", GroupSweep);
    InstallKeyFilter(EditNPts, 1);
    TrackTime = new QSlider(Qt::Horizontal, GroupSweep);
    TrackTime->setRange(0, NetworkTimeSliderMax);
    TrackTime->setTickPosition(QSlider::NoTicks);
    TrackTime->setMinimumWidth(SliderWidth);
    LTperPoint = new QLabel(GroupSweep);
    Label2 = new QLabel(GroupSweep);
    LWanted = new QLabel("Time per point [ms]:", GroupSweep);
    EWanted = new QLineEdit(GroupSweep);
    LWanted->hide();
    EWanted->hide();
    COfs = new QComboBox(GroupSweep);
    COfs->addItems({"normal QUIB mode", "offset frequency mode"});
    COfs->setToolTip("See Setup-Instrument Settings");
    sweepLayout->addWidget(new QLabel("Number of points:", GroupSweep), 0, 0);
    sweepLayout->addWidget(EditNPts, 0, 1);
    sweepLayout->addWidget(TrackTime, 1, 0, 1, 2);
    sweepLayout->addWidget(LTperPoint, 2, 0, 1, 2);
    sweepLayout->addWidget(Label2, 3, 0, 1, 2);
    sweepLayout->addWidget(LWanted, 4, 0);
    sweepLayout->addWidget(EWanted, 4, 1);
    sweepLayout->addWidget(COfs, 5, 0, 1, 2);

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
    layout->addWidget(GroupProgress);
    layout->addWidget(StatusBar1);

    PopupSweep = new QMenu(this);
    MOfsVis = PopupSweep->addAction("Offset frequency menu visible");
    MOfsVis->setCheckable(true);
    NION = PopupSweep->addAction("Numeric input ON");
    NION->setCheckable(true);
    QMenu* timeTo = PopupSweep->addMenu("Time per Point to");
    SetFast = timeTo->addAction("Fast");
    SetSlow = timeTo->addAction("Slow");
    Fast = PopupSweep->addAction("Fast");
    Slow = PopupSweep->addAction("Slow");
    Fast->setShortcut(QKeySequence(Qt::Key_F));
    Slow->setShortcut(QKeySequence(Qt::Key_S));
    // The form sees the keys first: F and S work wherever the focus is.
    for (QAction* action : {Fast, Slow}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }

    connect(EditNPts, &QLineEdit::textEdited, this, [this] { EditNPtsChange(); });
    connect(EditNPts, &QLineEdit::editingFinished, this, [this] { EditNPtsChange(); });
    connect(TrackTime, &QSlider::valueChanged, this, [this] { TrackTimeChange(); });
    connect(EWanted, &QLineEdit::returnPressed, this, [this] { EWantedKeyPress(); });
    connect(COfs, &QComboBox::activated, this, [this] { COfsChange(); });
    connect(CheckPBar, &QCheckBox::clicked, this, [this] { CheckPBarClick(); });
    connect(CheckPText, &QCheckBox::toggled, this, [this] { CheckPTextClick(); });
    connect(MOfsVis, &QAction::triggered, this, [this] { MOfsVisClick(); });
    connect(NION, &QAction::triggered, this, [this] { NIONClick(); });
    connect(SetFast, &QAction::triggered, this, [this] { SetFastClick(); });
    connect(SetSlow, &QAction::triggered, this, [this] { SetSlowClick(); });
    connect(Fast, &QAction::triggered, this, [this] { FastClick(); });
    connect(Slow, &QAction::triggered, this, [this] { SlowClick(); });

    FormCreate();
    RestorePlace(false);
    FormSettings = this;
}

TFormSettings::~TFormSettings() {
    if (FormSettings == this) FormSettings = nullptr;
}

void TFormSettings::Open() {
    if (TSweepSetupView* view = SweepSetupView()) view->SetMainWindowEnabled(false);
    show();
    raise();
}

void TFormSettings::FormCreate() {
    Filling = true;
    TrackTime->setValue(Sweep.NetworkSliderPos);
    EditNPts->setText(AnsiToQString(IntToStr(Sweep.NetworkNumPoints)));
    CheckPBar->setChecked(Sweep.ProgressBarOn);
    CheckPText->setChecked(Sweep.ProgressTextOn > 0);
    QColor color(0, 128, 0);
    if (TSweepSetupView* view = SweepSetupView()) color = view->ProgressColor();
    QPalette palette = ShapeC->palette();
    palette.setColor(QPalette::Window, color);
    ShapeC->setPalette(palette);
    NION->setChecked(Sweep.NumericTimeInput);
    LWanted->setVisible(Sweep.NumericTimeInput);
    EWanted->setVisible(Sweep.NumericTimeInput);
    COfs->setVisible(Sweep.OfsSweepVis);
    COfs->setCurrentIndex(Sweep.OfsSweepMode == 1 ? 1 : 0);
    MOfsVis->setChecked(Sweep.OfsSweepVis);
    Filling = false;
    // The size fits the controls and stays.
    adjustSize();
    setFixedSize(sizeHint());
}

void TFormSettings::FormActivate() {
    FormCreate();
    KeepOnScreen(this);
    TrackTimeChange();
}

void TFormSettings::FormShow() {
    KeepOnScreen(this);
    // A listed sweep takes its point count from the list.
    EditNPts->setEnabled(Sweep.SweepType != 3);
    FormActivate();
}

void TFormSettings::FormClose() {
    EditNPts->setEnabled(true);
    SavePlace();
    TSweepSetupView* view = SweepSetupView();
    if (view) view->SetMainWindowEnabled(true);
    Display.RedrawRequested = true;
    if (!App.StartingUp) BuildUSBSegments();
    Sweep.USBReloadNeeded = true;
    if (TSweepView* sweepView = SweepView()) sweepView->UpdateFrequencyCounter();
    if (view) view->ShowSweepRange();
}

void TFormSettings::ShowStatus(const std::string& text) {
    if (text.empty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(AnsiToQString(text));
}

void TFormSettings::SetSlider(int32_t position) {
    Filling = true;
    TrackTime->setValue(position);
    Filling = false;
}

void TFormSettings::ShowTiming(const TTimeSliderResult& r) {
    ShowStatus(r.Status);
    if (r.Critical) {
        SetSlider(r.Position);
        return;
    }
    if (r.TimePerPointText.empty()) return;
    LTperPoint->setText(AnsiToQString(r.TimePerPointText));
    Label2->setText(AnsiToQString(r.SweepTimeText));
}

void TFormSettings::TrackTimeChange() {
    if (Filling) return;
    ShowTiming(ApplyTimeSliderPosition(TrackTime->value(), TSweepDialogKind::Network));
}

void TFormSettings::EditNPtsChange() {
    if (!PointCountDialogActive(TSweepDialogKind::Network)) return;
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
    if (ApplyPointCount(n, TSweepDialogKind::Network)) TrackTimeChange();
    if (TSweepSetupView* view = SweepSetupView()) view->RelayoutMainWindow();
}

void TFormSettings::EWantedKeyPress() {
    double wanted = 0;
    if (!TryStrToFloat(QStringToAnsi(EWanted->text()), wanted)) {
        ErrorBeep();
        EWanted->selectAll();
        ShowStatus("Invalid numeric input!");
        return;
    }
    const TTimeSliderResult r = SearchTimeSliderPosition(wanted, TrackTime->value());
    SetSlider(r.Position);
    ShowTiming(r);
}

void TFormSettings::CompleteNumericInput() { EWantedKeyPress(); }

void TFormSettings::NIONClick() {
    const bool on = NION->isChecked();
    LWanted->setVisible(on);
    EWanted->setVisible(on);
    if (on) ShowStatus("Press CR to complete numeric input.");
    Sweep.NumericTimeInput = on;
    setFixedSize(sizeHint());
}

void TFormSettings::SetFastClick() { Sweep.FastSweepTime = Sweep.DialogTimePerPoint; }

void TFormSettings::SetSlowClick() { Sweep.SlowSweepTime = Sweep.DialogTimePerPoint; }

void TFormSettings::FastClick() {
    EWanted->setText(AnsiToQString(FloatToStr(RoundStoredTime(Sweep.FastSweepTime))));
    CompleteNumericInput();
}

void TFormSettings::SlowClick() {
    EWanted->setText(AnsiToQString(FloatToStr(RoundStoredTime(Sweep.SlowSweepTime))));
    CompleteNumericInput();
}

void TFormSettings::MOfsVisClick() {
    Sweep.OfsSweepVis = MOfsVis->isChecked();
    COfs->setVisible(Sweep.OfsSweepVis);
    setFixedSize(sizeHint());
}

void TFormSettings::COfsChange() { ShowStatus(SelectOffsetSweepMode(COfs->currentIndex())); }

void TFormSettings::CheckPBarClick() { Sweep.ProgressBarOn = CheckPBar->isChecked(); }

void TFormSettings::CheckPTextClick() {
    if (Filling) return;
    Sweep.ProgressTextOn = CheckPText->isChecked() ? 1 : 0;
}

void TFormSettings::ShapeCMouseDown() {
    QColor color = ShapeC->palette().color(QPalette::Window);
    color = QColorDialog::getColor(color, this);
    if (!color.isValid()) return;
    if (TSweepSetupView* view = SweepSetupView()) view->SetProgressColor(color);
    QPalette palette = ShapeC->palette();
    palette.setColor(QPalette::Window, color);
    ShapeC->setPalette(palette);
    CheckPBar->setChecked(true);
    CheckPBarClick();
}

void TFormSettings::contextMenuEvent(QContextMenuEvent* event) { PopupSweep->popup(event->globalPos()); }

bool TFormSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ShapeC && event->type() == QEvent::MouseButtonPress) {
        ShapeCMouseDown();
        return true;
    }
    return TSetupWindow::eventFilter(watched, event);
}

}  // namespace quib
