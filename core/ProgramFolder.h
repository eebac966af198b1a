// core/ProgramFolder.h
#pragma once
#include <string>
#include <vector>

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

// The folders plug-in libraries are loaded from: the program folder, then the installation's
// library folder ("lib" beside the folder of the running program), each ending with "/".
std::vector<std::string> PluginFolders();
// The absolute path of plug-in Name: a bare file name is looked up in the plug-in folders in
// their order; a name with a folder is taken only when that folder is one of them. Empty when
// the plug-in is not there: a library from anywhere else is never loaded by its name alone.
std::string FindPlugin(const std::string& name);

}  // namespace quib
