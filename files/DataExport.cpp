// files/DataExport.cpp
#include "files/DataExport.h"

#include "core/FileUtils.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "files/DataFileView.h"
#include "files/SettingsFile.h"
#include "files/TouchstoneWriter.h"
#include "files/UBinDiskWriteThread.h"
#include "measure/DataSpaces.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"

#include <algorithm>

namespace quib {

namespace {

void ShowStatus(const std::string& text) {
    if (TDataFileView* view = DataFileView()) view->ShowStatus(text);
}

bool SweepRunning() {
    return DataFileView() && DataFileView()->SingleSweepRunning();
}

// A save dialog opened on a remembered mask; True with the chosen name.
bool ExecuteSaveDialog(const char* filter, const char* defaultExt, const std::string& preset,
                       std::string& name) {
    TSaveDialog dialog;
    dialog.Filter = filter;
    dialog.DefaultExt = defaultExt;
    dialog.FileName = preset;
    dialog.InitialDir = ExtractFilePath(preset);
    if (!dialog.Execute()) return false;
    name = dialog.FileName;
    return true;
}

void ReportWriteFailure(const std::string& fileName, const std::string& error) {
    MessageDlg("Could not write " + fileName + ": " + error, mtError, {mbOK});
}

// The display data (data spaces 0..3) into the two-port buffer; False when there are none.
bool FillTwoPortBufferFromDisplay() {
    const size_t n = size_t(std::max(Sweep.NumPoints, 0));
    if (!DataSpaceBlock(3)) return false;
    Sweep.S2PForward.resize(2 * n);
    Sweep.S2PReverse.resize(2 * n);
    std::copy_n(DataSpaceBlock(0), 2 * n, Sweep.S2PForward.begin());  // S21 then S11
    std::copy_n(DataSpaceBlock(2), 2 * n, Sweep.S2PReverse.begin());  // S12 then S22
    return true;
}

bool AskFillTwoPortBuffer() {
    return MessageBox("Do you want to save the display buffer data?",
                      "WARNING: No valid 2-port data in buffer!", MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

// The steps of both two-port saves up to the write: with a valid buffer the comment step (when
// Comment is given) and the dialog on the remembered mask with the file's extension; otherwise
// the offer to fill the buffer from the display, the comment step and the dialog on the mask as
// stored, the buffer marked valid meanwhile and invalid again when the dialog is cancelled. Then
// the remembered folder and the overwrite question. True with the name to write.
bool ChooseTwoPortFile(const char* filter, const char* ext, std::string* comment, std::string& name) {
    if (Sweep.S2PBufferValid) {
        if (comment && !RunCommentStep(*comment)) return false;
        if (!ExecuteSaveDialog(filter, ext, ReplaceFileExt(Files.S2PDir, ext), name)) return false;
    } else {
        if (!AskFillTwoPortBuffer() || !FillTwoPortBufferFromDisplay()) return false;
        if (comment && !RunCommentStep(*comment)) return false;
        Sweep.S2PBufferValid = true;
        if (!ExecuteSaveDialog(filter, ext, Files.S2PDir, name)) {
            Sweep.S2PBufferValid = false;
            return false;
        }
    }
    Files.S2PDir = MakeFileMask(name);
    return ConfirmOverwrite(name);
}

// The temperature and the binary job; a refused job is an error the user sees.
void QueueBinaryJob(const std::string& name, int32_t kind, double time) {
    const double temperature = LoggedTemperature();
    if (TBinDiskWriteThread::Create(name, kind, time, temperature, tpNormal) == TWriteJobStart::OutOfRange)
        MessageDlg("Range check error", mtError, {mbOK});
}

}  // namespace

bool RunCommentStep(std::string& expanded) {
    Calibration.CommentText = Files.SParComment;
    const int answer = DataFileView() ? DataFileView()->EditComment() : mrOk;
    if (answer == mrCancel || answer == mrAbort) return false;
    Files.SParComment = Calibration.CommentText;
    Calibration.CommentText = ExpandCommentLines(Calibration.CommentText);
    expanded = Calibration.CommentText;
    return true;
}

void ExportTraceToS1P(int32_t offset, int32_t format) {
    const size_t n = size_t(std::max(Sweep.NumPoints, 0));
    if (Sweep.DataSpaces.size() < 5 * n || n == 0 || offset < 0 ||
        Sweep.DataSpaces.size() < size_t(offset) + n) {
        ShowStatus("Nothing to export!");
        return;
    }
    std::string comment, name, error;
    if (!RunCommentStep(comment)) return;
    if (!ExecuteSaveDialog("Touchstone files (*.s1p)|*.s1p", "s1p", ReplaceFileExt(Files.S1PDir, ".s1p"),
                           name))
        return;
    Files.S1PDir = MakeFileMask(name);
    if (!ConfirmOverwrite(name)) return;
    if (!WriteTraceS1PFile(name, comment, offset, format, &error)) ReportWriteFailure(name, error);
}

void ExportPlotToS1P(int32_t row, int32_t format) {
    if (row < 0 || row > 9 || Sweep.PlotSpaces[size_t(row)].empty()) {
        ShowStatus("Nothing to export!");
        return;
    }
    std::string comment, name, error;
    if (!RunCommentStep(comment)) return;
    if (!ExecuteSaveDialog("Touchstone files (*.s1p)|*.s1p", "s1p", Files.S1PDir, name)) return;
    Files.S1PDir = MakeFileMask(name);
    if (!ConfirmOverwrite(name)) return;
    if (!WritePlotS1PFile(name, comment, row, format, &error)) ReportWriteFailure(name, error);
}

void SaveS2PFile(int32_t format) {
    if (SweepRunning()) return;
    std::string comment, name, error;
    if (!ChooseTwoPortFile("Touchstone files (*.s2p)|*.s2p", "s2p", &comment, name)) return;
    if (!WriteS2PFile(name, comment, format, &error)) ReportWriteFailure(name, error);
}

void SaveS3PFile(int32_t format) {
    if (SweepRunning()) return;
    if (!Sweep.S3PBufferValid) {
        MessageBox("No valid 3-port data in buffer, nothing to save!", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    if (std::any_of(Tools.ThreePortRefImpedance.begin(), Tools.ThreePortRefImpedance.end(),
                    [](double z) { return z != 50; })) {
        const std::string text = std::string("3-port S-parameter not normalized to 50 Ohms.") + LineEnd +
                                 "Cannot save in this format." + LineEnd +
                                 "Do you want to renormalize s3p-buffer to 50 Ohms?";
        if (MessageBox(text, "Warning", MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
        // Without the three-port tool the data cannot be renormalised: nothing is written.
        if (!DataFileView() || !DataFileView()->ResetThreePortTo50Ohm()) return;
    }
    std::string comment, name, error;
    if (!RunCommentStep(comment)) return;
    if (!ExecuteSaveDialog("Touchstone files (*.s3p)|*.s3p", "s3p", ReplaceFileExt(Files.S3PDir, ".s3p"),
                           name))
        return;
    Files.S3PDir = MakeFileMask(name);
    if (!ConfirmOverwrite(name)) return;
    if (!WriteS3PFile(name, comment, format, &error)) ReportWriteFailure(name, error);
}

TSequenceSave SaveSequenceTwoPortFile() {
    std::string name, error;
    if (!ExecuteSaveDialog("Touchstone files (*.s2p)|*.s2p", "s2p", Files.S2PDir, name)) return TSequenceSave::NotChosen;
    Files.S2PDir = MakeFileMask(name);
    if (!ConfirmOverwrite(name)) return TSequenceSave::OverwriteRefused;
    if (WriteS2PFile(name, "", 0, &error)) return TSequenceSave::Written;
    ReportWriteFailure(name, error);
    return TSequenceSave::Failed;
}

void SaveV1BFile(int32_t kind) {
    const double time = DateTimeToDays(QDateTime::currentDateTime());
    std::string name;
    if (!ExecuteSaveDialog("QUIB binary files (*.v1b)|*.v1b", "v1b", ReplaceFileExt(Files.S1PDir, ".v1b"),
                           name))
        return;
    Files.S1PDir = MakeFileMask(name);
    if (!ConfirmOverwrite(name)) return;
    QueueBinaryJob(name, kind, time);
}

void SaveV2BFile() {
    const double time = DateTimeToDays(QDateTime::currentDateTime());
    std::string name;
    if (!ChooseTwoPortFile("QUIB binary file (*.v2b)|*.v2b", "v2b", nullptr, name)) return;
    QueueBinaryJob(name, 200, time);
}

}  // namespace quib
