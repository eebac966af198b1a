// measure/InstrumentMaintenance.h
#pragma once
#include <cstdint>

namespace quib {

// Maintenance operations of the main window on the USB analyzer, outside a sweep.

// Switches the analyzer's supply off, waits 300 ms, and on again when the setting
// "USB_EnergyMode=" is not 0 (else it stays off).
void PowercycleUSBInstrument();

// Asks the analyzer to stop its modulation until it answers 115 (stopped): the number of
// requests when one of the first 500 reports the stop, else -1 after at most 502 requests. No
// events are processed between the requests; a failed request counts as not stopped.
int32_t WaitModulationStop(int32_t n);

}  // namespace quib
