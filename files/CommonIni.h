// files/CommonIni.h
#pragma once
#include "files/SettingsFile.h"

#include <string>

namespace quib {

// "QUCommon.ini": the settings that do not depend on the instrument (traces, diagrams, scales,
// time domain, custom traces, markers, averaging, the sweep range, the windows' bounds and the
// tool windows' settings), about two thousand lines in a fixed order beginning with
// "IniFiletype=1". Settings that belong to windows not open, or not built, are carried in the
// program state and applied by the window when it is created.

inline constexpr const char* CommonIniName = "QUCommon.ini";
// The built-in clock-multiplier tables' version tag.
inline constexpr const char* MultiplierTablesVersion = "QUIB3_v3";

// The complete file from the current settings.
std::string FormatCommonIni();
// Writes it to FileName (default: the program folder's file), replacing the file only once it is
// complete. False, with Error saying why, when it could not be written.
bool WriteCommonIni(const std::string& fileName = "", std::string* error = nullptr);
// Reads FileName (default: the program folder's file) through SettingsTextFile when it exists
// and applies what the file holds; a missing file or key keeps the setting. False when the file
// does not exist. Redraws nothing.
bool ReadCommonIni(const std::string& fileName = "");

// Every key in the file's order, written or read. The reader's special rules live here too: the
// older layout (no "IniFiletype=") had shorter tables of display formats and trace sources and
// is converted; a file without "NumLLCStandards=" ends there; one without "OptSN=" has no
// spline nodes.
void CommonIniKeys(TSettingsIO& io);

// Removes a leading "Disp.State: " (the mark of a display state) from Files.StateComment.
void StripDisplayStatePrefix();

// Switches the display to the mode of this size and depth. Not possible for a program on a
// Linux desktop: nothing changes and False is the answer.
bool ChangeDisplayResolution(int32_t width, int32_t height, int32_t bitsPerPixel);

// The largest list sizes the reader accepts from a file; a larger or negative count is taken as
// missing, so a damaged or foreign file cannot make the program allocate without bound.
inline constexpr int32_t MaxSmithLines = 100;
inline constexpr int32_t MaxPowerLevels = 1000;
inline constexpr int32_t MaxSplineNodes = 1000;

}  // namespace quib
