// files/MemorySpaces.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quib {

// The memory-space file: every data space, the two-port buffer, the corrected and raw readings
// of the four measurement slots, the buffer flags and the ten plot slots, kept from one run to
// the next and inside instrument states. The binary layout (8-byte blocks, little-endian, tag
// "MEMSPC01", plot section "PLOT0003"; "PLOT0001" and "PLOT0002" read too) is the normal form;
// the text layout is an export that the same loader accepts.

inline constexpr const char* MemorySpacesFileName = "MemorySpaces.dat";

// The binary layout of the current data. Empty when a plot slot's sweep type or point count
// does not fit the file's 16-bit tables (nothing can be written then). The two-port halves and
// the slot arrays are brought to their sizes for NumPoints first, as a save does.
std::string FormatMemorySpacesBinary();
// Writes the binary layout, replacing the file only when it is complete. False, with Error
// saying why, when nothing could be written.
bool SaveMemorySpaces(const std::string& fileName, std::string* error = nullptr);

// Loads a file of either layout, told apart by its first 8 bytes. A missing file, one shorter
// than 8 bytes, or one that is refused leaves every array as it was. True when it was loaded.
bool LoadMemorySpaces(const std::string& fileName);
// The two readers behind it. The binary reader takes a file only when its point count equals
// NumPoints, its last data-space index is at most 98 and every section it names is complete.
// The text reader passes the file's point count to the sweep dialog and refuses the file when
// the sweep does not take it, or when any of its parts is damaged or cut short before the
// measurement slots (which older files do not have).
bool ReadMemorySpacesBinary(const std::string& fileName);
bool ReadMemorySpacesText(const std::string& fileName);
// The binary reader on bytes in memory, for the file reader and the fuzz target.
bool ReadMemorySpacesBinaryBytes(std::string_view bytes);

// The text layout of the current data, and its file. The short listing of what was written
// (data spaces and measurement slots with data, plot slot lengths) goes to
// "SaveMemorySpacesASCII.txt" in the program's temporary folder; it never fails the export.
std::string FormatMemorySpacesText(std::string* listing = nullptr);
bool SaveMemorySpacesASCII(const std::string& fileName, std::string* error = nullptr);

// The point count through the sweep dialog of the operation mode, whose change handler checks
// and applies it.
void SetSweepDialogPoints(int32_t count);

// The auto-save and auto-retrieve switches: turning auto-retrieve on turns auto-save on, turning
// auto-save off turns auto-retrieve off. Each returns the status-bar text of the change.
std::string SetAutosaveMemorySpaces(bool on);
std::string SetAutoretrieveMemorySpaces(bool on);

}  // namespace quib
