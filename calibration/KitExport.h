// calibration/KitExport.h
#pragma once
#include <string>

namespace quib {

// The kit as a calibration kit file of another maker's analyzers (".kit"): the four standards as
// tables of complex values at the 201 points of the sweep, from the kit's present model. Lines
// end in CR LF; numbers are the 23-character real form, joined by "," alone.

inline constexpr int32_t KitExportPoints = 201;
inline constexpr const char* KitExportFilter = "PicoVNA call kit files (*.kit)|*.kit";

// The name after the last folder separator (a backslash counts as one), without its extension.
std::string ExtractBaseName(const std::string& path);

// The file's text for the sweep as it is: line 1 the quoted base name of FileName, the header,
// then the LOAD table, the THRU table (S11, S21, S12, S22: R, T, T, R), the SHORT and the OPEN
// table, one line per point, and "EOF". The caller makes the sweep 201 points long first.
std::string KitExportText(const std::string& fileName);

}  // namespace quib
