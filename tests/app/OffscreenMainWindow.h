// tests/app/OffscreenMainWindow.h
#pragma once
#include "app/FormMain.h"
#include "core/ProgramFolder.h"
#include "instrument/LibUSBBinding.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "scripting/parser/CustomParser.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/instrument/USBTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace quib {

// A fixture base for the main window's tests: the window on the fake USB library and without a
// sound server, so that its start-up finds no device and no codec. Each fixture sets its own
// traces and sweep between UseFakeUSBWithoutSound and CreateForm.
class TOffscreenMainWindow : public ::testing::Test {
protected:
    // Call under ASSERT_NO_FATAL_FAILURE: a failed install ends the set-up.
    void UseFakeUSBWithoutSound() {
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-test-socket", 1);
        test::InstallLibUSB(QUIB_TEST_LIBUSB_FAKE);
    }
    void CreateForm(int width, int height) {
        Form = std::make_unique<TFormMain>();
        Form->resize(width, height);
        Form->show();
    }
    // Only trace 1 shown, S21 in dB on the rectangular diagram, on a 1000 x 700 window whose
    // start-up has made the data spaces.
    void CreateFormWithTrace1() {
        Traces.TraceEnabled = {false, true, false, false, false, false, false};
        Traces.TraceType[1] = 0;
        Traces.DisplayType[1] = 0;
        CreateForm(1000, 700);
        Form->InitLibUSBAndDataSpaces();
    }
    // A linear sweep from FStart to FStop, shown whole, with its frequency grid and data spaces.
    static void SetSweep(int32_t points, double fStart, double fStop) {
        Sweep.SweepType = 1;
        Sweep.FStart = Display.DispFStart = fStart;
        Sweep.FStop = Display.DispFStop = fStop;
        Sweep.NumPoints = Display.DispPoints = points;
        AllocatePointArrays();
        FillFrequencyGrid();
    }
    void TearDown() override {
        Form.reset();
        UnloadLibUSB();
        CustomParser.reset();
        std::remove((ProgramFolder() + LibUSBFileName).c_str());
        unsetenv("PULSE_SERVER");
    }
    std::unique_ptr<TFormMain> Form;
};

}  // namespace quib
