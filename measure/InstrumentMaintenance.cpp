// measure/InstrumentMaintenance.cpp
#include "measure/InstrumentMaintenance.h"

#include "core/BusyWait.h"
#include "instrument/UUSB.h"
#include "state/InstrumentState.h"

namespace quib {

namespace {

constexpr uint8_t ModulationStopped = 115;
constexpr int32_t MaxStopRequests = 500;

}  // namespace

void PowercycleUSBInstrument() {
    SetUSBPower(0);
    WaitMs(300);
    SetUSBPower(Instrument.USB_EnergyMode != 0 ? 1 : 0);
}

int32_t WaitModulationStop(int32_t n) {
    int32_t count = 0;
    bool done = false;
    do {
        // The count as it stood before this request decides.
        done = StopUSBModulation(n) == ModulationStopped || count > MaxStopRequests;
        ++count;
    } while (!done);
    return count > MaxStopRequests ? -1 : count;
}

}  // namespace quib
