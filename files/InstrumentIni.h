// files/InstrumentIni.h
#pragma once
#include "files/SettingsFile.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quib {

// "QUIB.ini": the instrument and hardware settings (the selected instrument and operation mode,
// its USB identity, the two DDS generators and the frequency plan, the sound devices and capture
// parameters, sweep timing, the test set, the master calibration files of the modes, the signal
// generator with its modulation, the frequency meter, the auxiliary audio channel, USB options).
// Some keys are required: a file that lacks one is incomplete (Files.InstrumentIniComplete),
// and the main window then offers the hardware setup.

inline constexpr const char* InstrumentIniName = "QUIB.ini";

std::string FormatInstrumentIni();
// Writes it to FileName (default: the program folder's file), replacing the file only once it is
// complete. False, with Error saying why, when it could not be written.
bool WriteInstrumentIni(const std::string& fileName = "", std::string* error = nullptr);
// Reads FileName (default: the program folder's file) when it exists. True when it was read;
// Files.InstrumentIniComplete tells whether every required key was there. The derived values
// (sample rates, capture buffer, switch codes, premultiplier, level factor) follow the keys.
bool ReadInstrumentIni(const std::string& fileName = "");

// Every key in the file's order, written or read.
void InstrumentIniKeys(TSettingsIO& io);

// The position of a slider (Min .. Max) whose change handler makes CountAt(position) Wanted,
// found by bisection: from the middle, up to 16 positions tried, each step half the one before
// (at least 1), up while the count is below Wanted and down otherwise, stopping at an exact hit.
// The last position tried when none hits. The signal generator panel places its low-phase
// slider with it.
int32_t SetPositionByValue(int32_t wanted, int32_t min, int32_t max, const std::function<int32_t(int32_t)>& countAt);

}  // namespace quib
