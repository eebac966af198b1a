// files/QF6TIni.h
#pragma once
#include "files/SettingsFile.h"

#include <string>

namespace quib {

// "QF6T.ini": the settings of the second analyzer family. Written with the other settings only
// while that family is the selected instrument, read at start after the other settings files
// when it is. Its required keys decide Files.InstrumentIniComplete like those of "QUIB.ini".

inline constexpr const char* QF6TIniName = "QF6T.ini";

std::string FormatQF6TIni();
// Writes it to FileName (default: the program folder's file) whole; False, with Error, when it
// could not be written.
bool WriteQF6TIni(const std::string& fileName = "", std::string* error = nullptr);
// Reads FileName (default: the program folder's file). False, with the file counted incomplete,
// when it does not exist.
bool ReadQF6TIni(const std::string& fileName = "");

void QF6TIniKeys(TSettingsIO& io);

}  // namespace quib
