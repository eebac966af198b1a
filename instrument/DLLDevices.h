// instrument/DLLDevices.h
#pragma once
#include <string>

namespace quib {

// The selected instrument library's name: its file name (Instrument.DLLDevicePath) without
// folder and extension. The library's own calibration and settings files carry this name.
std::string GetDLLDeviceName();

}  // namespace quib
