// The built-in analyzer on the parallel port, swept by the main window as a user sweeps it: the
// program folder's settings select parallel-port mode 0 or 1, the emulator's port carries the
// DDS pair and its codec the IF, and a click on the sweep button measures a device file.
#include "app/FormMain.h"

#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestFiles.h"

#include <QStatusBar>
#include <QToolButton>

#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

const std::string OnePort = std::string(QUIB_TEST_FIXTURES) + "/oneport.s1p";

class ParallelPortSweep : public TEmulatedMainWindow {
protected:
    void TearDown() override {
        TEmulatedMainWindow::TearDown();
        // The window's end saved the parallel-port settings: the next tests start on USB again.
        if (!SavedSettings.empty()) WriteFileBytes(Home.Folder + "QUIB.ini", SavedSettings);
    }

    // The instrument settings of the folder, with the interface and the audio delay of a
    // parallel-port mode and the reference on the left channel, where that instrument has it;
    // the window then starts on them.
    void StartInMode(int32_t controlMode, int32_t audioDelay) {
        SavedSettings = ReadFileBytes(Home.Folder + "QUIB.ini");
        WriteFileBytes(Home.Folder + "QUIB.ini", ParallelPortModel(SavedSettings) + "ControlMode=" +
                                                     std::to_string(controlMode) + "\r\nAudioDelay=" +
                                                     std::to_string(audioDelay) +
                                                     "\r\nLeftChannel=1\r\n");
        Form = std::make_unique<TFormMain>();
        Form->resize(1000, 700);
        Form->StartInstrument();
        Form->show();
        ASSERT_EQ(App.ControlMode, controlMode);
        ASSERT_TRUE(Instrument.LPTDriverReady) << Form->StatusBar1->currentMessage().toStdString();
    }

    // The parallel port drove the second model; it has no premultiplier.
    static std::string ParallelPortModel(std::string settings) {
        const size_t at = settings.find("QUIB=3");
        if (at != std::string::npos) settings.replace(at, 6, "QUIB=2");
        return settings;
    }

    bool Idle() const { return !Form->SpeedButtonSweep->isChecked() && Sweep.SweepIdle; }

    std::string SavedSettings;
    TTestDialogs Dialogs;
};

// Both modes measure the device: mode 0 on the audio delay of the settings (the emulator's
// 2.5 ms at 48 kHz), mode 1 on the burst it finds in the recording, whatever the settings hold.
TEST_F(ParallelPortSweep, BothModesMeasureAOnePortFile) {
    struct Case {
        const char* name;
        int32_t controlMode, audioDelay;
    } cases[] = {
        {"mode 0", ControlModeLPT0, 120},
        {"mode 1", ControlModeLPT1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home.WriteEmulatorIni(
            {{"DUT", OnePort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "realtime"}, {"LPTDevice", "builtin"}});
        Traces.TraceEnabled = {};
        Traces.TraceEnabled[1] = true;
        Traces.TraceType[1] = 1;
        Sweep.ProgressTextOn = 1;
        ASSERT_NO_FATAL_FAILURE(StartInMode(c.controlMode, c.audioDelay));
        SetSweep(41, 10e6, 70e6);
        Form->SpeedButtonSweep->click();
        ASSERT_TRUE(PumpUntil([&] { return Idle(); })) << Form->StatusBar1->currentMessage().toStdString();
        EXPECT_EQ(Form->StatusBar1->currentMessage(), "Sweep Progress = 100%");
        EXPECT_FALSE(Sweep.NoSyncFlag);
        EXPECT_FALSE(Sweep.OverloadFlag);
        EXPECT_EQ(Sweep.SweepTimerId, -1) << "the last point kills the timer";
        std::vector<TCx> expected;
        for (const TSParameters& p : DutOnGrid(OnePort)) expected.push_back(p.S11);
        const TComplex* data = DataSpaceBlock(1);
        ExpectReadings(TComplexArray(data, data + Sweep.NumPoints), expected, "S11", 0.05, 0.5);
        StopForm();
        WriteFileBytes(Home.Folder + "QUIB.ini", SavedSettings);
        SavedSettings.clear();
    }
}

// Without a port at the configured address the start says so and no sweep begins.
TEST_F(ParallelPortSweep, NoPortIsReported) {
    Home.WriteEmulatorIni({{"LPTDevice", "none"}});
    SavedSettings = ReadFileBytes(Home.Folder + "QUIB.ini");
    WriteFileBytes(Home.Folder + "QUIB.ini", SavedSettings + "ControlMode=1\r\n");
    Dialogs.AnswerMessage("Couldnt start parallel port driver", mrOk, "ERROR");
    Form = std::make_unique<TFormMain>();
    Form->resize(1000, 700);
    Form->StartInstrument();
    Form->show();
    EXPECT_FALSE(Instrument.LPTDriverReady);
    SetSweep(11, 10e6, 70e6);
    Form->SpeedButtonSweep->click();
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Error: Driver or connection problem!");
    Home.WriteEmulatorIni({{"LPTDevice", "builtin"}});
}

}  // namespace
