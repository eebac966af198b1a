// instrument/gui/FPower.cpp
#include "instrument/gui/FPower.h"

#include "core/InstrumentLevels.h"
#include "core/gui/ScreenHelpers.h"
#include "instrument/PowerLevels.h"
#include "instrument/UUSB.h"
#include "measure/SweepView.h"
#include "platform/AnsiText.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QWheelEvent>

namespace quib {

namespace {

constexpr int GroupLeft = 8;
constexpr int GroupWidth = 420;
constexpr int GroupHeight = 96;
constexpr int SliderWidth = 360;

// The single-sweep button is down: the sweep programs the levels itself.
bool SingleSweepDown() {
    const TSweepView* view = SweepView();
    return view && view->SweepButtonDown();
}

// A group with a slider over the level range, its attenuation and code labels and "max" at the
// slider's right end.
QSlider* AddLevelGroup(QGroupBox* group, QLabel*& level, QLabel*& code) {
    auto* slider = new QSlider(Qt::Horizontal, group);
    slider->setRange(LevelSliderMin, LevelSliderMax);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setGeometry(8, 22, SliderWidth, 24);
    auto* max = new QLabel("max", group);
    max->move(8 + SliderWidth + 6, 26);
    level = new QLabel("Attenuation = ", group);
    level->setGeometry(8, 52, 200, 18);
    code = new QLabel(group);
    code->setGeometry(220, 52, 150, 18);
    return slider;
}

}  // namespace

TFPower::TFPower(QWidget* parent) : QWidget(parent) {
    CreateParams();
    setWindowTitle("QUIB Power Levels");
    GroupTX = new QGroupBox("TX Level", this);
    GroupTX->setGeometry(GroupLeft, 8, GroupWidth, GroupHeight);
    TrackTX = AddLevelGroup(GroupTX, LTX, LDTX);
    LTX->setCursor(Qt::PointingHandCursor);
    LTX->setContextMenuPolicy(Qt::CustomContextMenu);
    GroupLO = new QGroupBox("LO Level", this);
    GroupLO->setGeometry(GroupLeft, 8 + GroupHeight + 8, GroupWidth, GroupHeight);
    TrackLO = AddLevelGroup(GroupLO, LLO, LDLO);
    CheckBox1 = new QCheckBox(this);
    CheckBox1->hide();

    PopupLevel = new QMenu(this);
    QMenu* save = PopupLevel->addMenu("Save Level");
    QMenu* recall = PopupLevel->addMenu("Recall Level");
    for (int n = 1; n <= 9; ++n) {
        sl[size_t(n)] = save->addAction(QString::number(n));
        rl[size_t(n)] = recall->addAction(QString::number(n));
        connect(sl[size_t(n)], &QAction::triggered, this, [this, n] { sl1Click(n); });
        connect(rl[size_t(n)], &QAction::triggered, this, [this, n] { rl1Click(n); });
    }
    PopupLevel->addSeparator();
    hlres = PopupLevel->addAction("high resolution");
    hlres->setCheckable(true);
    // The handler decides whether the tick changes.
    connect(hlres, &QAction::triggered, this, [this](bool checked) {
        hlres->setChecked(!checked);
        hlresClick();
    });
    connect(LTX, &QLabel::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupLevel->popup(LTX->mapToGlobal(at)); });

    connect(TrackTX, &QSlider::valueChanged, this, [this] { TrackTXChange(); });
    connect(TrackLO, &QSlider::valueChanged, this, [this] { TrackLOChange(); });
    // The wheel belongs to the window wherever the pointer is, the sliders included.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    FormCreate();
    FPower = this;
}

TFPower::~TFPower() {
    if (FPower == this) FPower = nullptr;
}

void TFPower::CreateParams() { setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint); }

void TFPower::FormCreate() {
    MouseLabel = nullptr;
    resize(GroupLeft * 2 + GroupWidth, 2 * GroupHeight + 24);
}

void TFPower::FormShow() { KeepOnScreen(this); }

void TFPower::FormActivate() {
    setGeometry(Instrument.FPWLeft, Instrument.FPWTop, Instrument.FPWWidth, Instrument.FPWHeight);
    KeepOnScreen(this);
    Instrument.FillingControls = true;
    TrackTX->setValue(AttCodeToLevel(Core.DDS2Amp));
    ShowTXTexts();
    TrackLO->setValue(AttCodeToLevel(Core.DDS1Amp));
    ShowLOTexts();
    hlres->setChecked(Sweep.SigGenAmpRes == 1000);
    UpdateLevelMemoryCaptions();
    Instrument.FillingControls = false;
    if (!SingleSweepDown()) SendUSBPowerLevels();
}

void TFPower::FormDeactivate() {
    Instrument.FPWLeft = x();
    Instrument.FPWTop = y();
    Instrument.FPWWidth = width();
    Instrument.FPWHeight = height();
}

void TFPower::FormKeyPress(int key) {
    if (key == Qt::Key_Escape) close();
}

void TFPower::TrackTXChange() {
    if (Instrument.FillingControls) return;
    ApplyTXLevelCode(LevelSliderToCode(TrackTX->value()), SingleSweepDown());
    ShowTXTexts();
}

void TFPower::TrackLOChange() {
    if (Instrument.FillingControls) return;
    ApplyLOLevelCode(LevelSliderToCode(TrackLO->value()), SingleSweepDown());
    ShowLOTexts();
}

void TFPower::LTXMouseEnter(QLabel* label) {
    MouseLabel = label;
    // Away from the sliders, so that the wheel cannot move them.
    CheckBox1->show();
    CheckBox1->setFocus();
    CheckBox1->hide();
}

void TFPower::LTXMouseLeave() { MouseLabel = nullptr; }

void TFPower::FormMouseWheelUp() { Wheel(true); }

void TFPower::FormMouseWheelDown() { Wheel(false); }

void TFPower::Wheel(bool up) {
    if (MouseLabel == LTX) {
        const int32_t code = StepLevelCode(Core.DDS2Amp, up);
        SetSliderFromCode(TrackTX, code);
        ApplyTXLevelCode(code, SingleSweepDown());
        ShowTXTexts();
    } else if (MouseLabel == LLO) {
        const int32_t code = StepLevelCode(Core.DDS1Amp, up);
        SetSliderFromCode(TrackLO, code);
        ApplyLOLevelCode(code, SingleSweepDown());
        ShowLOTexts();
    }
}

void TFPower::sl1Click(int n) {
    StoreTXLevelMemory(n);
    UpdateLevelMemoryCaptions();
}

void TFPower::rl1Click(int n) {
    if (!RecallTXLevelMemory(n, SingleSweepDown())) return;
    SetSliderFromCode(TrackTX, Core.DDS2Amp);
    ShowTXTexts();
}

void TFPower::hlresClick() {
    if (Instrument.FillingControls) return;
    hlres->setChecked(!hlres->isChecked());
    Sweep.SigGenAmpRes = hlres->isChecked() ? 1000 : 10;
    emit HighResolutionChanged(hlres->isChecked());
}

void TFPower::UpdateLevelMemoryCaptions() {
    for (int n = 1; n <= 9; ++n) {
        const QString caption = AnsiToQString(LevelMemoryCaption(n, Instrument.TXLevelMemories[size_t(n)]));
        sl[size_t(n)]->setText(caption);
        rl[size_t(n)]->setText(caption);
    }
}

void TFPower::ShowTXTexts() {
    LTX->setText(AnsiToQString(AttenuationText(Core.DDS2Amp)));
    LDTX->setText(AnsiToQString(LevelCodeText(Core.DDS2Amp)));
}

void TFPower::ShowLOTexts() {
    LLO->setText(AnsiToQString(AttenuationText(Core.DDS1Amp)));
    LDLO->setText(AnsiToQString(LevelCodeText(Core.DDS1Amp)));
}

void TFPower::SetSliderFromCode(QSlider* slider, int32_t code) {
    Instrument.FillingControls = true;
    slider->setValue(AttCodeToLevel(code));
    Instrument.FillingControls = false;
}

bool TFPower::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    if (event->type() == QEvent::WindowDeactivate) FormDeactivate();
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->angleDelta().y() > 0) FormMouseWheelUp();
        if (wheel->angleDelta().y() < 0) FormMouseWheelDown();
        return true;
    }
    return QWidget::event(event);
}

bool TFPower::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter && (watched == LTX || watched == LLO)) LTXMouseEnter(static_cast<QLabel*>(watched));
    if (event->type() == QEvent::Leave && (watched == LTX || watched == LLO)) LTXMouseLeave();
    if (event->type() == QEvent::Wheel) return TFPower::event(event);
    return QWidget::eventFilter(watched, event);
}

void TFPower::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TFPower::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(Qt::Key_Escape);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quib
