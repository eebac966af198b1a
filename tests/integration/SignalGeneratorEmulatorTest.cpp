// The signal generator and the frequency counter of the main window on the emulated analyzer:
// what the instrument does after the user's clicks (fixed frequencies, levels, modulation) and
// what the counter reads from a zero-span sweep.
#include "app/FormMain.h"

#include "core/NumberFormat.h"
#include "measure/DataSpaces.h"
#include "state/DisplayState.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/support/ProgramHome.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <memory>
#include <sstream>

using namespace quib;
using namespace quib::test;

namespace {

double EmulatorFixedFrequency(int which) {
    auto* f = EmulatorExport<double(int)>("quibemu_cw_frequency");
    return f ? f(which) : -1;
}
int EmulatorLevel(int which) {
    auto* f = EmulatorExport<int(int)>("quibemu_level");
    return f ? f(which) : -2;
}
int EmulatorModulationRunning() {
    auto* f = EmulatorExport<int()>("quibemu_modulation_running");
    return f ? f() : -2;
}

class SignalGeneratorOnEmulator : public TEmulatedMainWindow {
protected:
    TTestDialogs Dialogs;
};

}  // namespace

TEST_F(SignalGeneratorOnEmulator, CarrierLevelAndModulationReachTheInstrument) {
    Home.WriteEmulatorIni({{"Speed", "fast"}});
    StartForm();
    ASSERT_TRUE(Instrument.ModulationAvailable);
    Form->SignalGenerator->trigger();
    Form->WSG->setText("10");
    EXPECT_NE(EmulatorRunState(), QUIBEMU_CW) << "the output is still off";

    Form->SGON->click();
    EXPECT_EQ(EmulatorRunState(), QUIBEMU_CW);
    // The tuning word resolves the RF clock in 2^32 steps: well below a hertz.
    EXPECT_NEAR(EmulatorFixedFrequency(QUIBEMU_RF), 10e6, 0.5);
    EXPECT_EQ(EmulatorFixedFrequency(QUIBEMU_LO), 0) << "LO off";
    EXPECT_EQ(EmulatorLevel(QUIBEMU_RF), 16383);
    EXPECT_EQ(EmulatorLevel(QUIBEMU_LO), 0);

    Form->LO_on->trigger();
    Form->WSG->setText("12.5");
    EXPECT_NEAR(EmulatorFixedFrequency(QUIBEMU_RF), 12.5e6, 0.5);
    EXPECT_NEAR(EmulatorFixedFrequency(QUIBEMU_LO), 12.5e6 + App.IFFrequency, 0.5);

    const int levelRequests = EmulatorRequestCount(88);
    Form->TrackTXL->setValue(790);
    EXPECT_EQ(EmulatorRequestCount(88), levelRequests + 1);
    EXPECT_EQ(EmulatorLevel(QUIBEMU_RF), 8210);

    // AM: the 50 ms timer stops nothing yet, sends the settings and starts the modulation.
    const int starts = EmulatorRequestCount(144);
    Form->RadioAM->click();
    ASSERT_TRUE(PumpUntil([] { return EmulatorModulationRunning() == 1; }, 5000));
    EXPECT_EQ(EmulatorRequestCount(144), starts + 1);
    // Without changes the timer leaves the modulation running.
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(200);
    PumpUntil([&] { return !wait.isActive(); });
    EXPECT_EQ(EmulatorRequestCount(144), starts + 1);
    EXPECT_EQ(EmulatorModulationRunning(), 1);

    Form->RadioNoMod->click();
    EXPECT_EQ(EmulatorModulationRunning(), 0);
    EXPECT_EQ(EmulatorRunState(), QUIBEMU_CW) << "the plain carrier";

    Form->SGON->click();
    EXPECT_EQ(EmulatorLevel(QUIBEMU_RF), 0);
    EXPECT_EQ(EmulatorLevel(QUIBEMU_LO), 0);
    Form->SignalGenerator->trigger();  // closed: the instrument is ready to sweep again
    EXPECT_EQ(EmulatorRunState(), QUIBEMU_IDLE);
    EXPECT_EQ(EmulatorLevel(QUIBEMU_RF), Core.DDS2Amp);
    EXPECT_TRUE(Form->Sweep1->isEnabled());
}

TEST_F(SignalGeneratorOnEmulator, CounterReadsAZeroSpanSweepAndLogsIt) {
    Home.WriteEmulatorIni({{"DUT", "thru"}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    Traces.TraceEnabled = {};
    Traces.TraceEnabled[1] = true;
    StartForm();
    Sweep.SweepType = 1;
    Sweep.FStart = Sweep.FStop = Display.DispFStart = Display.DispFStop = 10e6;
    Sweep.NumPoints = Display.DispPoints = 40;
    AllocatePointArrays();
    Sweep.USBReloadNeeded = true;

    Form->FrequencyMeter->trigger();
    ASSERT_FALSE(Form->GroupFMeter->isHidden());
    const std::string log = ProgramFolder() + "counter-log.dat";
    Dialogs.AnswerSave(log);
    Form->autolog->trigger();
    ASSERT_TRUE(Form->autolog->isChecked());

    Form->SpeedButtonSweep->click();
    ASSERT_TRUE(PumpUntil([&] { return !Form->SpeedButtonSweep->isChecked() && Sweep.SweepIdle; }))
        << Form->StatusBar1->currentMessage().toStdString();
    EXPECT_FALSE(Sweep.NoSyncFlag);
    const TComplex* s21 = DataSpaceBlock(0);
    EXPECT_NEAR(std::hypot(s21[0].Re, s21[0].Im), 1, 0.05) << "the counter's source holds the thru";
    EXPECT_NEAR(std::hypot(s21[39].Re, s21[39].Im), 1, 0.05);
    // The thru turns no phase from point to point: the counter reads the DDS's own miss.
    EXPECT_LT(std::abs(Sweep.TXOffset), 0.1);
    EXPECT_NE(Sweep.TXOffset, 0) << "the tuning word misses 10 MHz by a little";
    EXPECT_NEAR(Sweep.MeasuredOffset, Sweep.TXOffset, 1e-3);
    double shown = 0;
    ASSERT_TRUE(TryStrToFloat(Form->LabelCount->text().toStdString(), shown)) << Form->LabelCount->text().toStdString();
    EXPECT_NEAR(shown, 10e6 + Sweep.MeasuredOffset, 1e-6);

    std::istringstream lines(ReadFileBytes(log));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream fields(line);
    double seconds = -1, value = 0;
    fields >> seconds >> value;
    EXPECT_GE(seconds, 0);
    EXPECT_LT(seconds, 60);
    EXPECT_NEAR(value, 10e6 + Sweep.MeasuredOffset, 1e-6);
    EXPECT_FALSE(std::getline(lines, line)) << "one line per sweep";
}
