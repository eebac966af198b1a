#include "measure/BuiltInSweepDriver.h"

#include "core/BusyWait.h"
#include "core/DdsSerial.h"
#include "instrument/UUSB.h"
#include "measure/SweepControl.h"
#include "measure/SweepView.h"
#include "platform/ParallelPort.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"

#include <chrono>
#include <thread>

namespace quib {

void PlainSleepMs(int32_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void RepaintMainWindow() {
    if (TSweepView* view = SweepView()) view->RepaintMainWindow();
}

// The auxiliary receiver measures the transmission while the main one measures the reflection.
bool TBuiltInSweepDriver::PairedReadings() const { return App.AuxAudioAvailable; }

bool TBuiltInSweepDriver::RFIV() const { return App.OperationMode == OperationModeRFIV; }

std::string TBuiltInSweepDriver::OfflineText() const {
    return InterfaceReady() ? std::string() : "Error: Driver or connection problem!";
}

bool TBuiltInSweepDriver::InterfaceReady() const {
    return Instrument.USBDeviceOpen || Instrument.LPTDriverReady;
}

void TBuiltInSweepDriver::PrepareFirstPass() { PrepareSweepSwitches(); }

int32_t TBuiltInSweepDriver::FixedSweepMask() const {
    // RF-IV: both transmissions (the two channels of the impedance); the two bridges: the
    // forward pair.
    if (RFIV()) return 10;
    if (App.OperationMode == OperationModeTwoBridges) return 3;
    return 0;
}

int32_t TBuiltInSweepDriver::ReachableSweepMask(int32_t mask, int32_t directionBits) const {
    if (!(App.TestSetAvailable && App.TestSetAuto)) mask &= directionBits;
    return mask;
}

void TBuiltInSweepDriver::SettleFirstDirection() {
    RepaintMainWindow();
    WaitMs(App.SwitchDelayMs);
}

void TBuiltInSweepDriver::SettleDirectionSwitch() {
    if (App.TestSetAuto) PlainSleepMs(App.SwitchDelayMs);
}

bool TBuiltInSweepDriver::HasTestSet() const { return App.TestSetAvailable; }

void TBuiltInSweepDriver::SwitchTestSet(int32_t direction) {
    if (!HasTestSet()) return;
    const int32_t forward = App.ForwardSwitchBit, reverse = App.ReverseSwitchBit;
    const int32_t code = direction == 0 ? forward : reverse;
    if (IsParallelPortControl(App.ControlMode)) {
        // The test set hangs on the parallel port's control register: its other lines stay.
        if (!Instrument.LPTDriverReady) return;
        const auto control = static_cast<uint16_t>(Core.LPTAddress + LPTControlRegister);
        PortOut(control, static_cast<uint8_t>((PortReadB(control) & ~(forward | reverse)) | code));
    } else if (Instrument.USBDeviceOpen) {
        SetUSBSwitchBox(code);
    }
}

bool TBuiltInSweepDriver::TwoPortCompleteOnReflection(int32_t seqState, int32_t maskAtStart) const {
    // With the auxiliary receiver the reverse reflection arrives with the reverse transmission,
    // and is stored first.
    return seqState == 15 || (seqState == 3 && maskAtStart > 3 && App.AuxAudioAvailable);
}

}  // namespace quib
