// state/FilesState.h
#pragma once
#include <string>

namespace quib {

// Program-wide state of the settings and data files.
struct TFilesState {
    // "SParComment=": the comment offered for the next Touchstone file, lines joined by "!!".
    std::string SParComment;
    // The remembered dialog folders of Paths.ini, each a folder + "*" + the extension last used
    // (MakeFileMask); the settings reader puts the program folder in front of the defaults.
    std::string S1PDir = "*.s1p";
    std::string S2PDir = "*.s2p";
    std::string S3PDir = "*.s3p";
    std::string DatDir = "*.dat";

    void Reset() { *this = TFilesState{}; }
};

inline TFilesState Files;

}  // namespace quib
