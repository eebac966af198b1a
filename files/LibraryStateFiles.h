// files/LibraryStateFiles.h
#pragma once
#include <string>

namespace quib {

// The instrument libraries' own files in an instrument state: for every library of the list,
// its calibration "<name>.cal" and its settings "<name>.ini" of the program folder, kept as
// "<state base><name>.bck_dll_cal" and ".bck_dll_ini" (the base as files/InstrumentStates.h
// names it, "/m/filter." for "/m/filter.zis").

// Copies those that exist; False with Failures naming each copy that could not be written.
bool BackupDLLDeviceFiles(const std::string& stateFile, std::string* failures = nullptr);
// Copies every "<base><name>.bck_dll_cal" of the state's folder back as "<name>.cal", and with
// WithIni every ".bck_dll_ini" as "<name>.ini". A copy whose library name would be empty or
// not a plain file name is skipped. The number of files copied.
int RestoreDLLDeviceFiles(const std::string& stateFile, bool withIni);

}  // namespace quib
