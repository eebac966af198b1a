// state/FilesState.h
#pragma once
#include <string>

namespace quib {

// Program-wide state of the settings and data files.
struct TFilesState {
    // The calibration files: the comment the next save offers ("CalComment="), the comment of the
    // file read last, the file last saved or retrieved with its comment ("LastCalName=",
    // "LastCalComment=") and the folder of the save dialog ("CalDir=", with its final separator).
    std::string CalComment;
    std::string CalFileComment;
    std::string LastCalName;
    std::string LastCalComment;
    std::string CalDir;

    void Reset() { *this = TFilesState{}; }
};

inline TFilesState Files;

}  // namespace quib
