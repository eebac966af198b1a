// tools/CustomPlotFile.h
#pragma once
#include <string>

namespace quib {

// Custom-plot setup files (".cps"): the 36 plot settings of Tools, one "key" + value line each
// (CR LF), in the order the common settings file keeps them, "CPExprX=" first and
// "CP_LineWidth=" last. Texts stand as they are, flags as 0 or 1, integers and colours as signed
// decimals, the six range values in the 23-character real form.

// The file's text for the current settings.
std::string CustomPlotSettingsText();

// Writes the file through a temporary one; False, with Error saying why, when it failed.
bool WriteCustomPlotSettings(const std::string& fileName, std::string* error = nullptr);

// Reads the settings a file holds into Tools: a key that is missing or whose value does not
// convert leaves its setting as it was; a flag is set exactly when its number is 1. False when
// the file could not be opened (nothing changes then).
bool ReadCustomPlotSettings(const std::string& fileName);

}  // namespace quib
