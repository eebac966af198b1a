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
    // "SParComment=": the comment offered for the next Touchstone file, lines joined by "!!".
    std::string SParComment;
    // The remembered dialog folders of Paths.ini, each a folder + "*" + the extension last used
    // (MakeFileMask); the settings reader puts the program folder in front of the defaults.
    std::string S1PDir = "*.s1p";
    std::string S2PDir = "*.s2p";
    std::string S3PDir = "*.s3p";
    std::string DatDir = "*.dat";

    // Set by the data-file reader once it has taken the sweep type from a file: the next change
    // of the sweep type first clears every data space except the plot data spaces.
    bool FileGridLoaded = false;

    void Reset() { *this = TFilesState{}; }
};

inline TFilesState Files;

}  // namespace quib
