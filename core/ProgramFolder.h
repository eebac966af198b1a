// core/ProgramFolder.h
#pragma once
#include <string>

namespace quib {

// The folder of every file the program keeps beside itself: settings, calibrations, logs,
// "tmp", "dll_devices", "firmwares" and the marker files. It is $QUIB_HOME when that is set and
// not empty, else $XDG_DATA_HOME/quib (an absolute $XDG_DATA_HOME only), else
// ~/.local/share/quib. The folder is created when missing. The result always ends with "/", so
// callers append a file name directly: ProgramFolder() + "Debug.txt".
//
// The environment is read at every call (tests switch $QUIB_HOME between cases); creating the
// folder is attempted once per distinct path. When it cannot be created the path is still
// returned and the file operations that follow fail as they would for any missing folder.
std::string ProgramFolder();

}  // namespace quib
