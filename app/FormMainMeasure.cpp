// app/FormMainMeasure.cpp
// The main window's measurement commands: the direction of the measurement.
#include "app/FormMain.h"

#include "instrument/UUSB.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>

namespace quib {

namespace {

// The test set of a built-in USB analyzer switches to the direction's switch-box code.
void SwitchTestSet(int32_t code) {
    if (App.InstrumentType < 0 || App.InstrumentType > 999 || !App.TestSetAvailable) return;
    if (App.ControlMode == 2 && Instrument.USBDeviceOpen) SetUSBSwitchBox(code);
}

}  // namespace

void TFormMain::ForwdClick() {
    Sweep.MeasDirection = 0;
    Sweep.MeasSlot = 0;
    Forwd->setChecked(true);
    Backwd->setChecked(false);
    SwitchTestSet(App.ForwardSwitchBit);
}

void TFormMain::BackwdClick() {
    Sweep.MeasDirection = 2;
    Sweep.MeasSlot = 2;
    Forwd->setChecked(false);
    Backwd->setChecked(true);
    SwitchTestSet(App.ReverseSwitchBit);
}

// The window has no two-port sequence or frequency-axis dialog yet: the engine's calls for them
// find nothing to do.
void TFormMain::MeasureSParameters() {}
void TFormMain::SParameterSequenceInterrupted() {}
void TFormMain::SetAxisField(int32_t, const std::string&, bool) {}
void TFormMain::OpenFrequencyAxisDialog() {}

}  // namespace quib
