// tests/integration/EmulatedMainWindow.h
#pragma once
#include "app/FormMain.h"
#include "measure/DataSpaces.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/support/ProgramHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace quib::test {

// A fixture base for the main window on the emulated analyzer of a program folder of its own.
// The session's sound server is kept out: the emulator's codec is the only capture device. Each
// fixture writes its emulator settings and its traces before StartForm.
class TEmulatedMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-emulated-window-test", 1);
        ASSERT_TRUE(Home.Prepared);
    }
    void TearDown() override {
        StopForm();
        unsetenv("PULSE_SERVER");
    }

    // The window's own start on the program folder's analyzer; call under ASSERT_NO_FATAL_FAILURE.
    void StartForm() {
        Form = std::make_unique<TFormMain>();
        Form->resize(1000, 700);
        Form->StartInstrument();
        Form->show();
        ASSERT_TRUE(Instrument.USBDeviceOpen);
    }
    void StopForm() {
        if (!Form) return;
        Form->ShutdownInstrument();
        Form.reset();
    }

    // A linear sweep from FStart to FStop, shown whole, as the sweep dialogs leave it.
    void SetSweep(int32_t points, double fStart, double fStop) {
        Sweep.SweepType = 1;
        Sweep.FStart = Display.DispFStart = fStart;
        Sweep.FStop = Display.DispFStop = fStop;
        Sweep.NumPoints = Display.DispPoints = points;
        AllocatePointArrays();
        Sweep.USBReloadNeeded = true;
        Form->ShowSweepRange();
    }

    TProgramHome Home;
    std::unique_ptr<TFormMain> Form;
};

}  // namespace quib::test
