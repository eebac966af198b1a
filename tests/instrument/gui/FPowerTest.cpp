#include "instrument/gui/FPower.h"

#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/StandInMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace quib;
using quib::test::TFakeUSBDevice;
using quib::test::TStandInMainWindow;

namespace {

class FPowerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Device.Open();
        Window = std::make_unique<TFPower>();
        // A user meets the window activated, its sliders at the codes.
        Window->FormActivate();
        Device.Fake->Transfers.clear();
    }
    // The level requests (88) since the last call: transmit and LO code of each.
    std::vector<std::pair<int, int>> TakeLevelRequests() {
        std::vector<std::pair<int, int>> sent;
        for (const auto& t : Device.Fake->TransfersOf(88)) sent.push_back({t.Value, t.Index});
        Device.Fake->Transfers.clear();
        return sent;
    }
    // A wheel turn with the pointer over a widget of the window.
    static void Turn(QWidget* over, int delta) {
        QWheelEvent wheel(QPointF(2, 2), over->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &wheel);
    }
    static void Enter(QWidget* label) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), label->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(label, &enter);
    }

    TFakeUSBDevice Device;
    std::unique_ptr<TFPower> Window;
};

}  // namespace

TEST_F(FPowerWindow, SlidersSetTheCodesAndTheInstrument) {
    EXPECT_EQ(Window->windowTitle(), "QUIB Power Levels");
    EXPECT_EQ(Window->TrackTX->minimum(), 351);
    EXPECT_EQ(Window->TrackTX->maximum(), 850);
    Window->TrackTX->setValue(351);
    EXPECT_EQ(Core.DDS2Amp, 52);
    EXPECT_EQ(Window->LTX->text(), "Attenuation = 50 dB");
    EXPECT_EQ(Window->LDTX->text(), "Level = 0034");
    Window->TrackTX->setValue(850);
    EXPECT_EQ(Core.DDS2Amp, 16383);
    EXPECT_EQ(Window->LTX->text(), "Attenuation = 0 dB");
    EXPECT_EQ(Window->LDTX->text(), "Level = 3FFF");
    Window->TrackLO->setValue(790);
    EXPECT_EQ(Core.DDS1Amp, 8210);
    EXPECT_EQ(Window->LDLO->text(), "Level = 2012");
    EXPECT_EQ(TakeLevelRequests(), (std::vector<std::pair<int, int>>{{52, 16383}, {16383, 16383}, {16383, 8210}}));
}

TEST_F(FPowerWindow, ActivationShowsTheCodesWithoutChangingThem) {
    Core.DDS2Amp = 52;
    Core.DDS1Amp = 8210;
    Instrument.FPWLeft = 30;
    Instrument.FPWTop = 40;
    Window->FormActivate();
    EXPECT_EQ(Window->TrackTX->value(), 351);
    EXPECT_EQ(Window->TrackLO->value(), 790);
    EXPECT_EQ(Core.DDS2Amp, 52) << "the slider's handler must not run";
    EXPECT_EQ(Core.DDS1Amp, 8210);
    EXPECT_EQ(Window->LDTX->text(), "Level = 0034");
    EXPECT_EQ(Window->pos(), QPoint(30, 40));
    // Activation sends the levels once, as they are.
    EXPECT_EQ(TakeLevelRequests(), (std::vector<std::pair<int, int>>{{52, 8210}}));

    Window->move(70, 80);
    Window->FormDeactivate();
    EXPECT_EQ(Instrument.FPWLeft, 70);
    EXPECT_EQ(Instrument.FPWTop, 80);
}

TEST_F(FPowerWindow, WheelStepsTheCodeOfTheLabelUnderThePointer) {
    // Not over a level label: the wheel is taken and changes nothing, not even a slider.
    Turn(Window->TrackTX, 120);
    EXPECT_EQ(Core.DDS2Amp, 16383);
    EXPECT_EQ(Window->TrackTX->value(), 850);

    Enter(Window->LTX);
    EXPECT_EQ(Window->LabelUnderMouse(), Window->LTX);
    Turn(Window->LTX, 120);
    EXPECT_EQ(Core.DDS2Amp, 16383) << "full scale is the top";
    Turn(Window->LTX, -120);
    Turn(Window->LTX, -120);
    EXPECT_EQ(Core.DDS2Amp, 16381);
    EXPECT_EQ(Window->LDTX->text(), "Level = 3FFD");

    Enter(Window->LLO);
    Core.DDS1Amp = 0;
    Turn(Window->LLO, -120);
    EXPECT_EQ(Core.DDS1Amp, 0) << "0 is the bottom";
    EXPECT_EQ(TakeLevelRequests(), (std::vector<std::pair<int, int>>{{16383, 16383}, {16382, 16383}, {16381, 16383}, {16381, 0}}));
}

TEST_F(FPowerWindow, NothingIsSentWhileASingleSweepRuns) {
    TStandInMainWindow main;
    main.SweepDown = true;
    Window->TrackTX->setValue(351);
    EXPECT_EQ(Core.DDS2Amp, 52);
    EXPECT_EQ(Window->LDTX->text(), "Level = 0034");
    EXPECT_TRUE(TakeLevelRequests().empty());
}

TEST_F(FPowerWindow, MemoriesStoreAndRecallTheTransmitLevel) {
    Instrument.MaxTX_Power = -17;
    Instrument.ShowAttenuation = false;
    Window->TrackTX->setValue(351);
    Window->sl[2]->trigger();
    EXPECT_EQ(Instrument.TXLevelMemories[2], 52);
    EXPECT_EQ(Window->sl[2]->text(), "2: -67 dBm");
    EXPECT_EQ(Window->rl[2]->text(), "2: -67 dBm");
    EXPECT_EQ(Window->rl[1]->text(), "1");

    Window->TrackTX->setValue(850);
    TakeLevelRequests();
    Window->rl[1]->trigger();  // empty: nothing happens
    EXPECT_EQ(Core.DDS2Amp, 16383);
    EXPECT_EQ(Window->TrackTX->value(), 850);
    EXPECT_TRUE(TakeLevelRequests().empty());

    Window->rl[2]->trigger();
    EXPECT_EQ(Core.DDS2Amp, 52);
    EXPECT_EQ(Window->TrackTX->value(), 351);
    EXPECT_EQ(Window->LDTX->text(), "Level = 0034");
    EXPECT_EQ(TakeLevelRequests(), (std::vector<std::pair<int, int>>{{52, 16383}}));
}

TEST_F(FPowerWindow, HighResolutionIsOneSettingWithTheMainWindow) {
    QSignalSpy changed(Window.get(), &TFPower::HighResolutionChanged);
    Window->hlres->trigger();
    EXPECT_TRUE(Window->hlres->isChecked());
    EXPECT_EQ(Sweep.SigGenAmpRes, 1000);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    // While the program fills the controls the item keeps its state.
    Instrument.FillingControls = true;
    Window->hlres->trigger();
    Instrument.FillingControls = false;
    EXPECT_TRUE(Window->hlres->isChecked());
    EXPECT_EQ(Sweep.SigGenAmpRes, 1000);
    Window->hlres->trigger();
    EXPECT_EQ(Sweep.SigGenAmpRes, 10);
    // Activation takes the main window's setting.
    Sweep.SigGenAmpRes = 1000;
    Window->FormActivate();
    EXPECT_TRUE(Window->hlres->isChecked());
}

TEST_F(FPowerWindow, EscapeHidesTheWindow) {
    Window->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Window.get(), &escape);
    EXPECT_TRUE(Window->isHidden());
    EXPECT_EQ(FPower, Window.get()) << "closing only hides it";
}
