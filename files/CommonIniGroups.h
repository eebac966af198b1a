// files/CommonIniGroups.h: the groups of keys of the common settings file, for files/CommonIni.cpp.
#pragma once
#include "files/SettingsFile.h"
#include "state/FontSetting.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// What the reading of one file has found out so far.
struct TCommonIniReading {
    int32_t LayoutVersion = 1;  // "IniFiletype="; 0 for the older layout
};

// Key of an indexed family: prefix, index in decimal, suffix.
std::string IndexedKey(const char* prefix, int index, const char* suffix = "=");

// Groups of the file, each in its own order; together, in this order, the whole file.
// Display, traces, markers and sweep range (files/CommonIniDisplay.cpp).
void GeneralKeys(TSettingsIO& io, TCommonIniReading& reading);  // groups 1 to 8
void MarkerKeys(TSettingsIO& io);                                // groups 12 to 15
void SmithGridKeys(TSettingsIO& io);                             // groups 21, 22
void VersionKeys(TSettingsIO& io);                               // groups 27, 28
// Windows and tools (files/CommonIniWindows.cpp).
void WindowKeys(TSettingsIO& io);                                // groups 9 to 11
void ToolKeys(TSettingsIO& io);                                  // groups 16 to 20
void LabelKeys(TSettingsIO& io);                                 // groups 23 to 26
// Groups 29 to 40; False when the reading stops at group 29 (a file of a version without it).
bool KitAndToolKeys(TSettingsIO& io);

// A list of integers under Prefix + index + "=" for indices 0 .. N-1.
template <size_t N>
void IntList(TSettingsIO& io, const char* prefix, std::array<int32_t, N>& values) {
    for (size_t i = 0; i < N; ++i) io.Int(IndexedKey(prefix, int(i)), values[i]);
}

// A font as its three or four keys Prefix + "Name=", "Size=", "Style=" (and "Color=").
void FontKeys(TSettingsIO& io, const std::string& prefix, TFontSetting& font, bool withColor);

}  // namespace quib
