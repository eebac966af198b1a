// files/AllSettings.h
#pragma once
#include <string>

namespace quib {

// All settings files at once, in the order the program loads and saves them.

// Reads "QUIB.ini", then "QUCommon.ini"; loads the clock-multiplier tables for a built-in model
// above 0 whose first DDS is an AD9951; reads "QF6T.ini" when the second family is offered and
// selected; chooses the master calibration file of the instrument and mode. Without "QUIB.ini"
// (and not as a data client) this is the program's first start: it asks once whether the DDS
// chips may be overclocked with the automatic clock multipliers, then shows the hints for new
// users.
void LoadAllSettings();

// Writes "QUCommon.ini" and "IStates.ini"; for the second family "QF6T.ini", then "QUIB.ini"
// with the built-in models' hardware values it holds (read back first) and the family as the
// instrument, otherwise "QUIB.ini" from the current settings; last the clock-multiplier tables
// for a built-in model above 0 whose first DDS is an AD9951. Every file is written whole or not
// at all. False when any of them failed, with Failures naming each file and why.
bool SaveAllSettings(std::string* failures = nullptr);

}  // namespace quib
