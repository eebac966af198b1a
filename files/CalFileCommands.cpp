// files/CalFileCommands.cpp
#include "files/CalFileCommands.h"

#include "calibration/MasterCal.h"
#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "files/CalFile.h"
#include "files/MasterCalFiles.h"
#include "files/SettingsFile.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"

#include <filesystem>
#include <system_error>

namespace quib {

namespace {

// Borrowed, not owned: nothing here deletes it. It may be null, so each command tests it before
// use.
TCalCommandView* View = nullptr;

const char* const CalFilter = "Calibration files (*.cal)|*.cal";

void ReportWriteFailure(const std::string& fileName) {
    MessageBox("The calibration could not be written to " + fileName + "!", "Error", MB_OK | MB_ICONERROR);
}

// With a view registered its browser decides alone, and the plain dialog is not shown. False means
// that no file was chosen.
bool ChooseCalFile(std::string& fileName) {
    if (View) return View->BrowseCalFile(fileName);
    TOpenDialog dialog;
    dialog.Filter = CalFilter;
    dialog.DefaultExt = "cal";
    dialog.InitialDir = Files.CalDir;
    if (!dialog.Execute()) return false;
    fileName = dialog.FileName;
    return true;
}

// symlink_status does not follow links, so a link whose target is gone still counts as an existing
// file.
bool FileExists(const std::string& fileName) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(fileName, error));
}

// The copy is tried first, and the question comes only if it failed while a file stands at the
// target. Declining returns false without a further message; a failed copy is reported.
bool CopyIntoProgramFolder(const std::string& source, const std::string& target) {
    if (CopyFileWritable(source, target, true)) return true;
    if (FileExists(target)) {
        if (MessageBox("File " + target + " already exists!\rOverwrite it?", "Warning",
                       MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return false;
        if (CopyFileWritable(source, target, false)) return true;
    }
    MessageBox("The file could not be copied to " + target + "!", "Error", MB_OK | MB_ICONERROR);
    return false;
}

}  // namespace

// A file already in the program folder passes without a question. The target is built by appending
// the name to ProgramFolder(), which must therefore end with its separator.
bool OfferIntoProgramFolder(const std::string& chosen) {
    if (IsInProgramFolder(chosen)) return true;
    if (MessageBox("File not in QUIB program directory!\rCopy it to " + ProgramFolder() + "    ?", "Warning",
                   MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return false;
    // The copy keeps the name's case: on this file system "A.cal" and "a.cal" are two files.
    return CopyIntoProgramFolder(chosen, ProgramFolder() + ExtractFileName(chosen));
}

// The pointer is kept as it is, so the view must outlive its registration or be replaced with null
// first.
void SetCalCommandView(TCalCommandView* view) { View = view; }
TCalCommandView* CalCommandView() { return View; }

void SaveCalibration1Click() {
    // The mask keeps the index within 0..3; zero means that no standard is measured in this
    // direction.
    if (Calibration.MeasuredStandards[static_cast<size_t>(Sweep.MeasDirection & 3)] == 0) {
        if (View) View->ShowStatusText("No calibration to save");
        return;
    }
    if (View) {
        // The window edits a copy, so cancelling it leaves the stored comment alone. Once
        // accepted, the comment stays even if the save dialog is then cancelled.
        std::string comment = Files.CalComment;
        const int answer = View->AskCalComment(comment);
        if (answer == mrCancel || answer == mrAbort) return;
        Files.CalComment = comment;
    }
    TSaveDialog saveCal;
    saveCal.Filter = CalFilter;
    saveCal.DefaultExt = "cal";
    saveCal.InitialDir = Files.CalDir;
    saveCal.FileName = Files.CalDir + "*.cal";
    if (!saveCal.Execute()) return;
    const std::string fileName = saveCal.FileName;
    // Remembered before the overwrite question, so the next dialog starts in this folder even when
    // the user declines.
    Files.CalDir = ExtractFilePath(fileName);
    if (!ConfirmOverwrite(fileName)) return;
    if (!WriteCalFile(fileName, Files.CalComment)) {
        ReportWriteFailure(fileName);
        return;
    }
    // Set only after a successful write, so a failed save keeps the previous name and comment.
    Files.LastCalName = fileName;
    Files.LastCalComment = Files.CalComment;
}

void RetrieveCalibration1Click() {
    if (View) View->LeaveZoom();
    std::string fileName;
    if (!ChooseCalFile(fileName) || !CheckFileExists(fileName)) return;
    // A failed read returns before the two assignments, so the last name and comment still belong
    // to the last file that was read.
    if (!ReadCalFile(fileName)) return;
    Files.LastCalName = fileName;
    Files.LastCalComment = Files.CalFileComment;
}

void Mastercalibration1Click() {
    if (View) View->LeaveZoom();
    std::string chosen;
    if (ChooseCalFile(chosen)) TakeMasterCalibration(chosen, "MasterCal FormSetup");
}

bool TakeMasterCalibration(const std::string& chosen, const std::string& comment) {
    // Fetched on entry, before the master names below are changed.
    const std::string modeFile = CalModeFileName();
    // Tested before the copy, so a reserved name is not brought into the program folder.
    if (IsReservedCalFileName(chosen)) {
        MessageBox("Reserved filename! Select a different name!", "Error", MB_OK | MB_ICONERROR);
        return false;
    }
    if (!OfferIntoProgramFolder(chosen)) return false;
    const std::string name = ExtractFileName(chosen);
    // The bare name is enough, because the file lies in the program folder by now.
    Calibration.MasterCalFileName = name;
    // A negative index means there is no entry for this mode in the table; only the current master
    // name is set then.
    const int32_t kind = MasterCalKindIndex();
    if (kind >= 0) Calibration.MasterCalFileNames[static_cast<size_t>(kind)] = name;
    // The reload reads the master over the current calibration and then the mode's own file:
    // that file must hold the current calibration, or it would be lost.
    if (!modeFile.empty() && !WriteCalFile(ProgramFolder() + modeFile, comment)) {
        ReportWriteFailure(ProgramFolder() + modeFile);
        return false;
    }
    ReloadCalibrationState();
    return true;
}

}  // namespace quib
