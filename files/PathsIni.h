// files/PathsIni.h
#pragma once
#include "files/SettingsFile.h"

#include <string>

namespace quib {

// Two small settings files of the main window: "IStates.ini" with the nine default instrument
// states (Files.DefaultStates, "IState1=" .. "IState9=") and "Paths.ini" with the folder and
// file mask each kind of file dialog opens with (Files.StateDir .. Files.ModelDir, for example
// "/home/me/data/*.s2p").

inline constexpr const char* IStatesIniName = "IStates.ini";
inline constexpr const char* PathsIniName = "Paths.ini";

std::string FormatIStatesIni();
// All nine lines, empty names included. False, with Error, when it could not be written.
bool WriteIStatesIni(const std::string& fileName = "", std::string* error = nullptr);
// The keys found replace their states; False when the file does not exist.
bool ReadIStatesIni(const std::string& fileName = "");

std::string FormatPathsIni();
bool WritePathsIni(const std::string& fileName = "", std::string* error = nullptr);
// First the program folder with each dialog's own mask, then what the file holds when it exists.
bool ReadPathsIni(const std::string& fileName = "");

}  // namespace quib
