// state/FilesState.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

    // The "!" header lines of the last Touchstone file read, after blank normalisation; absent
    // since the last clear (no Touchstone file read since).
    std::optional<std::vector<std::string>> TouchstoneComments;
    std::string LastTouchstoneFile;  // the last Touchstone file the reader opened

    bool SnpAuto = true;        // "snp_auto=": show the comment window after each load
    bool SnpUser = false;       // "snp_user=": the comment window shows only the user comments
    bool SnpKeepFUnit = false;  // "snp_keep_f_unit=": keep the shown frequency unit after a load

    // What the last two-port load is doing, or the block text of the last PLI block read.
    std::string FileReadStatus;

    void Reset() { *this = TFilesState{}; }
};

inline TFilesState Files;

}  // namespace quib
