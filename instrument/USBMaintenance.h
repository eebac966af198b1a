#pragma once
#include <cstdint>

namespace quib {

// Maintenance routines of the USB analyzer that go beyond one request (the single requests are
// in instrument/UUSB.h). They follow the request layer's failure rule.

// Degrees Celsius with one decimal from request 133 and Instrument.TemperatureOffset; -300 when
// the reading fails.
double GetUSBTemperature();
// The highest IF the codec carries: min(18000, App.SampleRate / 2.6666666666) Hz.
double GetMaxIFFrequency();
// Asks the instrument to stop its modulation until it answers 115 (stopped), letting the
// application process its events between the requests. The number of tries, or -1 when more
// than 500 did not stop it. At Core.DebugLevel > 10 the status bar shows the time taken.
int32_t WaitUSBModulationStopped(int32_t n);
// Reads the flash into Core.FlashReadBuffer: 8 KB (128 pages) for App.InstrumentType < BuiltInModel3, else
// 32 KB (512 pages). Raises the no-device error without a device; False when a page could not
// be read.
bool ReadUSBFlash();
// Reads EEPROM bytes 0..511 into Core.FlashReadBuffer; False without a device or when a read fails.
bool ReadUSBEEPROM();

}  // namespace quib
