// The main window's power-level commands: the level window, the TX reference level window,
// the wheel on the level label and its increment. The rules are instrument/PowerLevels.h's.
#include "app/FormMain.h"

#include "core/InstrumentLevels.h"
#include "instrument/PowerLevels.h"
#include "instrument/gui/FPower.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

namespace quib {

namespace {

// Double clicks and the wheel on a label of the main window, without a handler of the window's
// own for every label.
class TLabelHook : public QObject {
public:
    TLabelHook(QWidget* label, std::function<void()> doubleClick, std::function<void(bool)> wheel)
        : QObject(label), DoubleClick(std::move(doubleClick)), Wheel(std::move(wheel)) {
        label->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick && DoubleClick) {
            DoubleClick();
            return true;
        }
        if (event->type() == QEvent::Wheel && Wheel) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta != 0) Wheel(delta > 0);
            return true;
        }
        return false;
    }

private:
    std::function<void()> DoubleClick;
    std::function<void(bool)> Wheel;
};

}  // namespace

void TFormMain::CreatePowerLevelControls() {
    PowerWindow = std::make_unique<TFPower>();
    // The level window's "high resolution" and the panel's are one setting.
    connect(FPower, &TFPower::HighResolutionChanged, this, [this](bool on) { hlres->setChecked(on); });

    connect(PowerLevels, &QAction::triggered, this, [this] { PowerLevelsClick(); });
    connect(SetLevels1, &QAction::triggered, this, [this] { PowerLevelsClick(); });
    connect(SetLevels2, &QAction::triggered, this, [this] { PowerLevelsClick(); });
    DefineTXLevel1 = Settings1->addAction("Define TX Level");
    DefineTXLevel1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(DefineTXLevel1, &QAction::triggered, this, [this] { DefineTXLevel1Click(); });
    DefineTXLevel2 = PopupTXLevel->addAction("Define TX Level");
    connect(DefineTXLevel2, &QAction::triggered, this, [this] { DefineTXLevel2Click(); });
    WheelIncrement1 = PopupTXLevel->addMenu("Wheel Increment");
    N01dB1 = WheelIncrement1->addAction("+/- 0.1 dB");
    N1dB1 = WheelIncrement1->addAction("+/- 1 dB");
    N5dB1 = WheelIncrement1->addAction("+/- 5 dB");
    N10dB1 = WheelIncrement1->addAction("+/- 10 dB");
    connect(N01dB1, &QAction::triggered, this, [this] { N01dB1Click(); });
    connect(N1dB1, &QAction::triggered, this, [this] { N1dB1Click(); });
    connect(N5dB1, &QAction::triggered, this, [this] { N5dB1Click(); });
    connect(N10dB1, &QAction::triggered, this, [this] { N10dB1Click(); });

    LPower->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LPower, &QLabel::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupTXLevel->popup(LPower->mapToGlobal(at)); });
    new TLabelHook(LPower, [this] { PowerLevelsClick(); }, [this](bool up) { LPowerMouseWheel(up); });
}

void TFormMain::PowerLevelsClick() {
    // The second family and the libraries have no such levels; the generator sets its own.
    if (App.InstrumentType < BuiltInModelFirst || SigGenPanelVisible()) return;
    FPower->show();
    FPower->raise();
    FPower->activateWindow();
}

void TFormMain::DefineTXLevel1Click() {
    QWidget* window = TXLevelWindow();
    window->move(x() + LPower->x() + 200, y() + 150);
    window->show();
    window->raise();
}

void TFormMain::DefineTXLevel2Click() {
    QWidget* window = TXLevelWindow();
    window->move(x() + LPower->x() + 20, std::max(0, y() + LPower->y() - LPower->height() - 20));
    window->show();
    window->raise();
}

void TFormMain::N01dB1Click() { Instrument.TXLevelWheelStep = 0.1; }
void TFormMain::N1dB1Click() { Instrument.TXLevelWheelStep = 1; }
void TFormMain::N5dB1Click() { Instrument.TXLevelWheelStep = 5; }
void TFormMain::N10dB1Click() { Instrument.TXLevelWheelStep = 10; }

void TFormMain::LPowerMouseWheel(bool up) {
    ApplyTXLevelCode(WheelStepTXLevel(Core.DDS2Amp, Instrument.TXLevelWheelStep, up), SpeedButtonSweep->isChecked());
}

}  // namespace quib
