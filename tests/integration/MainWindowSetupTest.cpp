// The hardware setup dialog opened from the main window on the emulated analyzer: what the
// sweeps after it measure. A dialog closed without a change must leave the audio path, the
// device's options and the readings exactly as they were.
#include "app/FormMain.h"
#include "app/FormSetUp.h"

#include "instrument/CodecLibrary.h"

#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/support/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

using namespace quib;
using namespace quib::test;

namespace {

const std::string OnePort = std::string(QUIB_TEST_FIXTURES) + "/oneport.s1p";

class MainWindowSetup : public TEmulatedMainWindow {
protected:
    void TearDown() override {
        if (FormSetUp) Form->DestroySetupDialog();
        TEmulatedMainWindow::TearDown();
    }

    bool Idle() const { return !Form->SpeedButtonSweep->isChecked() && Sweep.SweepIdle; }

    // One single sweep through the window's button; S11 as it was measured.
    TComplexArray SweepS11() {
        Form->SpeedButtonSweep->click();
        EXPECT_TRUE(PumpUntil([&] { return Idle(); })) << Form->StatusBar1->currentMessage().toStdString();
        const TComplex* data = DataSpaceBlock(1);
        return TComplexArray(data, data + Sweep.NumPoints);
    }

    TTestDialogs Dialogs;
};

// Options, Setup, then Esc with nothing changed: the next sweep measures what the first one did,
// with no overload, and as often as the user sweeps.
TEST_F(MainWindowSetup, EscapeWithoutChangesLeavesTheReadingsAsTheyWere) {
    Home.WriteEmulatorIni({{"DUT", OnePort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    Traces.TraceEnabled = {};
    Traces.TraceEnabled[1] = true;
    Traces.TraceType[1] = 1;
    Instrument.CoreLevel = 100;  // the stored setting: the top of the codec's range
    ASSERT_NO_FATAL_FAILURE(StartForm());
    SetSweep(101, 10e6, 60e6);

    const TComplexArray before = SweepS11();
    ASSERT_FALSE(Sweep.OverloadFlag);
    std::vector<TCx> expected;
    for (const TComplex& z : before) expected.push_back(ToCx(z));
    const int32_t captureBuffer = App.CaptureBufferSamples;
    const int32_t device = Instrument.MainDeviceID;
    float gain = 99;
    ASSERT_TRUE(GetCodecVolume(Instrument.SoundDevice, gain));
    ASSERT_EQ(gain, 0) << "the codec records at unity gain";

    Form->Setup1->trigger();
    ASSERT_NE(FormSetUp, nullptr);
    ASSERT_TRUE(FormSetUp->isVisible());
    QApplication::setActiveWindow(FormSetUp);  // as the desktop activates the shown dialog
    // The level slider shows the codec's level, unity gain on its range of -34 .. +12 dB,
    // whatever the stored setting said.
    EXPECT_EQ(FormSetUp->TrackVol->value(), 30);
    EXPECT_EQ(FormSetUp->GroupVol->title().toStdString(), "Level = 30");
    QTest::keyClick(FormSetUp, Qt::Key_Escape);
    ASSERT_FALSE(FormSetUp->isVisible());
    ASSERT_TRUE(Form->isEnabled());
    EXPECT_EQ(App.CaptureBufferSamples, captureBuffer);
    EXPECT_EQ(Instrument.MainDeviceID, device);
    ASSERT_TRUE(GetCodecVolume(Instrument.SoundDevice, gain));
    EXPECT_EQ(gain, 0);

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const TComplexArray after = SweepS11();
        EXPECT_FALSE(Sweep.OverloadFlag);
        EXPECT_TRUE(Form->LOverload->isHidden());
        ExpectReadings(after, expected, "S11 after the setup");
    }

    // A move of the slider is what sets the level, and the setting.
    Form->Setup1->trigger();
    QApplication::setActiveWindow(FormSetUp);
    FormSetUp->TrackVol->setValue(10);
    ASSERT_TRUE(GetCodecVolume(Instrument.SoundDevice, gain));
    EXPECT_EQ(gain, -11);
    EXPECT_EQ(Instrument.CoreLevel, 10);
    QTest::keyClick(FormSetUp, Qt::Key_Escape);
}

}  // namespace
