// platform/ShellFileOp.cpp
#include "platform/ShellFileOp.h"

#include "platform/Dialogs.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace quib {

namespace fs = std::filesystem;

namespace {

std::string TargetFor(const std::string& file, const std::string& destination, bool single) {
    std::error_code error;
    if (fs::is_directory(destination, error))
        return (fs::path(destination) / fs::path(file).filename()).string();
    return single ? destination : (fs::path(destination) / fs::path(file).filename()).string();
}

// Name (2), Name (3) ... beside a taken name.
std::string FreeName(const std::string& target) {
    const fs::path p(target);
    std::error_code error;
    for (int n = 2;; ++n) {
        const fs::path candidate =
            p.parent_path() / (p.stem().string() + " (" + std::to_string(n) + ")" + p.extension().string());
        if (!fs::exists(candidate, error)) return candidate.string();
    }
}

}  // namespace

bool MoveToTrash(const std::string& fileName) {
    QFile file(QFile::decodeName(QByteArray::fromStdString(fileName)));
    return file.moveToTrash();
}

bool TSHFileOp::Execute() {
    Failed.clear();
    if (FileList.empty()) return true;
    if ((Action == faCopy || Action == faRename) && Destination.empty())
        throw ESHFileError("Destination must not be blank.");
    if (SHOptions == 0) throw ESHFileError("Options must be selected.");

    const bool ask = !(SHOptions & ofNoConfirmation);
    std::error_code error;
    if (Action == faDelete && ask) {
        std::string names;
        for (const std::string& f : FileList) names += "\r\n" + fs::path(f).filename().string();
        const std::string question =
            (SHOptions & ofAllowUndo ? "Move these files to the trash?" : "Delete these files for good?") +
            names;
        if (MessageDlg(question, mtConfirmation, {mbYes, mbNo}) != mrYes) return true;
    }
    const bool single = FileList.size() == 1;
    for (const std::string& file : FileList) {
        if ((SHOptions & ofFilesOnly) && fs::is_directory(file, error)) continue;
        bool ok = false;
        if (Action == faDelete) {
            ok = SHOptions & ofAllowUndo ? MoveToTrash(file) : fs::remove(file, error);
        } else {
            std::string target = TargetFor(file, Destination, single);
            if (fs::exists(target, error)) {
                if (SHOptions & ofRenameOnCollision)
                    target = FreeName(target);
                else if (ask && MessageDlg("File " + target + " exists.\r\nOk to overwrite?", mtWarning,
                                           {mbYes, mbNo}) != mrYes)
                    continue;
            }
            if (Action == faCopy) {
                ok = fs::copy_file(file, target, fs::copy_options::overwrite_existing, error);
            } else {
                fs::rename(file, target, error);
                ok = !error;
            }
        }
        if (!ok) Failed.push_back(file);
    }
    if (!Failed.empty() && !(SHOptions & ofSilent)) {
        std::string names;
        for (const std::string& f : Failed) names += "\r\n" + f;
        MessageBox((Action == faDelete ? "Could not move to the trash:" : "Could not handle:") + names,
                   Title.empty() ? "Error" : Title, MB_OK | MB_ICONERROR);
    }
    return false;
}

}  // namespace quib
