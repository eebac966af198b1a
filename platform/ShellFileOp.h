// platform/ShellFileOp.h
#pragma once
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace quib {

// A file operation on a list of files as the desktop does it: deleting moves the files to the
// desktop's trash (whence the user can restore them) when undo is allowed, after asking unless
// told not to; copying, moving and renaming go to a destination.

enum TSHFileAction { faCopy, faDelete, faMove, faRename };

enum TSHFileOPOption : uint32_t {
    ofAllowUndo = 1 << 0,  // deleting moves to the trash
    ofConfirmMouse = 1 << 1,
    ofFilesOnly = 1 << 2,          // folders in the list are left alone
    ofNoConfirmation = 1 << 3,     // no question before deleting or replacing
    ofNoConfirmMKDir = 1 << 4,     // a missing destination folder is made without asking
    ofRenameOnCollision = 1 << 5,  // a copy or move onto a taken name gets a new name
    ofSilent = 1 << 6,
    ofSimpleProgress = 1 << 7,
};
using TSHFileOPOptions = uint32_t;

class ESHFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TSHFileOp {
public:
    TSHFileAction Action = faDelete;
    std::string Destination;
    std::set<std::string> FileList;  // sorted, duplicates ignored
    TSHFileOPOptions SHOptions = 0;
    std::string Title;

    // Carries out Action on every file of FileList. True when the list was empty or the user
    // declined the question (nothing was done); False otherwise. A file that could not be
    // handled is named in a message box and listed in Failed; the others are handled. Throws
    // ESHFileError "Destination must not be blank." (copy and rename without a destination) and
    // "Options must be selected." (no option).
    bool Execute();
    std::vector<std::string> Failed;
};

// Moves one file to the desktop's trash; False when it could not (the file stays).
bool MoveToTrash(const std::string& fileName);

}  // namespace quib
