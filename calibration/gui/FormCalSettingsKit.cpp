// calibration/gui/FormCalSettingsKit.cpp
// The thru standard, the velocity factor, the compatibility thru delay and the kit type; the
// kit-wide commands (save, load, "Clear ALL", "Clear Comment", the wheel step, the picture);
// and the measurement simulation page.
#include "calibration/gui/FormCalSettings.h"

#include "calibration/CalKitModel.h"
#include "calibration/KitCommands.h"
#include "calibration/MeasurementSimulation.h"
#include "calibration/gui/F_OpenCalStd.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/TextFiles.h"
#include "core/gui/WheelEdit.h"
#include "files/CalFileCommands.h"
#include "platform/AnsiText.h"
#include "scripting/parser/ComplexParser.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace quib {

namespace {

std::string Text(const QLineEdit* edit) {
    return QStringToAnsi(edit->text());
}

void SetLabel(QLabel* label, const std::string& text) {
    label->setText(AnsiToQString(text));
}

}  // namespace

// ---- Thru ------------------------------------------------------------------------------------

void TFormCalSettings::ETTChange() {
    // Entries 4 and 5 of the expressions belong to thru models 0 and 1. They follow the text as
    // typed; compiling waits for Enter or for leaving the edit.
    Calibration.CalExtModelExpr[4] = Text(ETT);
}
void TFormCalSettings::ETRChange() {
    Calibration.CalExtModelExpr[5] = Text(ETR);
}

// The text is stored first, as CompileThruModel is given only the model's number. ShowModelErrors
// runs after success and failure alike, so the labels follow the latest attempt.
void TFormCalSettings::ETTExit() {
    ETTChange();
    try {
        CompileThruModel(0, CheckGen->isChecked());
    } catch (const ECalibrationError&) {
        Refuse(ETT);
    }
    ShowModelErrors();
}

void TFormCalSettings::ETRExit() {
    ETRChange();
    try {
        CompileThruModel(1, CheckGen->isChecked());
    } catch (const ECalibrationError&) {
        Refuse(ETR);
    }
    ShowModelErrors();
}

void TFormCalSettings::ETTKeyPress(char& key) {
    ETTChange();
    if (key != '\r') return;
    // Setting the key to 0 uses up the Enter, so nothing else reacts to it.
    key = 0;
    ETTExit();
}

void TFormCalSettings::ETRKeyPress(char& key) {
    ETRChange();
    if (key != '\r') return;
    key = 0;
    ETRExit();
}

void TFormCalSettings::ETTClick() {
    GenerateThruModelTrace();
    WTChange();
}

void TFormCalSettings::WTChange() {
    // While a thru expression does not compile the delay waits.
    if (!ThruParser().IsCompiled(0) || !ThruParser().IsCompiled(1)) return;
    double value = 0;
    if (TryStrToFloat(Text(WT), value)) {
        // Typed in picoseconds, stored in seconds: 50 becomes 5e-11.
        Calibration.CalExtModelDelay[4] = value * 1e-12;
        SetLabel(LD5, ThruLengthText(Calibration.CalExtModelDelay[4]));
        const bool recalculated = Recalculate();
        if (CheckGen->isChecked()) GenerateThruModelTrace();
        // The refusal comes last: the new delay stays stored, and label and trace already follow
        // it, even if the recalculation failed.
        if (!recalculated) Refuse(WT);
    } else {
        Refuse(WT);
    }
    Display.RedrawRequested = true;
}

// Works like WTChange, but does not wait for the thru expressions and makes the trace whether or
// not CheckGen is set.
void TFormCalSettings::EditThruDelChange() {
    double value = 0;
    if (TryStrToFloat(Text(EditThruDel), value)) {
        Calibration.CalDelThru = value * 1e-12;
        SetLabel(LabelThru, ThruLengthText(Calibration.CalDelThru));
        const bool recalculated = Recalculate();
        GenerateThruModelTrace();
        if (!recalculated) Refuse(EditThruDel);
    } else {
        Refuse(EditThruDel);
    }
    Display.RedrawRequested = true;
}

void TFormCalSettings::EditThruDelClick() {
    GenerateThruModelTrace();
}

void TFormCalSettings::EditThruTransChange() {
    // The linear and the dB edit write each other. Changes made while Updating is set come from
    // the program and must not be sent back to the partner.
    if (Updating) return;
    double value = 0;
    if (TryStrToFloat(Text(EditThruTrans), value)) {
        // The linear edit keeps its text as typed; only the dB edit follows.
        SetEditText(EditThruDB, SetThruFactorLinear(value));
        const bool recalculated = Recalculate();
        GenerateThruModelTrace();
        if (!recalculated) Refuse(EditThruTrans);
    } else {
        Refuse(EditThruTrans);
    }
    Display.RedrawRequested = true;
}

// Text that is no number is refused, but the method does not end there: recalculation, trace and
// redraw still run with the factor as it was.
void TFormCalSettings::EditThruDBChange() {
    if (Updating) return;
    double db = 0;
    if (TryStrToFloat(Text(EditThruDB), db))
        SetEditText(EditThruTrans, SetThruFactorDb(db));
    else
        Refuse(EditThruDB);
    // Called directly and not through Recalculate, so that the reason for a failure can be shown
    // to the user.
    try {
        RecalculateCalibration(CheckRecal->isChecked());
    } catch (const std::exception& e) {
        MessageDlg(e.what(), mtError, {mbOK});
    }
    GenerateThruModelTrace();
    Display.RedrawRequested = true;
}

// ---- Velocity factor, compatibility delay, kit type ------------------------------------------

void TFormCalSettings::EVFChange() {
    double value = 0;
    if (!TryStrToFloat(Text(EVF), value)) {
        Refuse(EVF);
        return;
    }
    // Only the lengths shown change: no model is compiled again, nothing recalculated.
    Calibration.CVF = value;
    ShowLengthLabels();
}

void TFormCalSettings::Edit3Change() {
    double value = 0;
    if (Text(Edit3).empty() || !TryStrToFloat(Text(Edit3), value)) {
        Refuse(Edit3);
        return;
    }
    SetPortExtThruDelay(value * 1e-12);
    // The label text is built from the stored delay, so it has to follow the setting.
    SetLabel(LabelTru, ThruDelayLabelText());
    Display.RedrawRequested = true;
}

// Filling the edit from the program must not write back into the kit.
void TFormCalSettings::ETypeChange() {
    if (!Updating) Calibration.CalStdType = Text(EType);
}

// ---- Kit commands ----------------------------------------------------------------------------

void TFormCalSettings::BSaveClick() {
    // The question works on a copy, so cancelling leaves the kit's comment as it was. Once
    // confirmed, the comment is kept even if the file choice is then cancelled. Without a view the
    // old comment is saved unasked.
    std::string comment = Calibration.CalStdComment;
    if (TCalCommandView* view = CalCommandView()) {
        if (view->AskCalComment(comment) != mrOk) return;
    }
    Calibration.CalStdComment = comment;

    // Closes the download panel, should it be open.
    BDOKClick();
    SaveCK.FileName.clear();
    if (!SaveCK.Execute() || SaveCK.FileName.empty()) return;
    const std::string name = SaveCK.FileName;
    // The file written is the one asked about: the name with the kit's extension.
    const std::string kitFile = KitFileNameFor(name);
    if (CheckFileExists(kitFile) &&
        MessageBox("File " + kitFile + " exists.\n\rOk to overwrite?", "Warning", MB_OKCANCEL) != IDOK)
        return;
    SaveCK.InitialDir = OpenCK.InitialDir = ExtractFilePath(name);
    SetLabel(LComment, Calibration.CalStdComment);
    if (!SaveCalKit(name)) {
        MessageDlg("The calibration kit could not be written to " + kitFile + ".", mtError, {mbOK});
        return;
    }
    // The picture shown goes beside the kit as its own.
    if (!ImageFile.empty()) CopyFileWritable(ImageFile, ReplaceFileExt(kitFile, "jpg"), false);
    // Reached only after the kit was written, so the label never names a kit whose saving failed.
    SetLabel(LName, LastKitLabel + Calibration.CalStdName);
}

void TFormCalSettings::BLoadClick() {
    // The kit file manager chooses the kit file, starting where the last kit came from.
    TF_OpenCalStd* manager = F_OpenCalStd ? F_OpenCalStd : new TF_OpenCalStd(this);
    if (!OpenCK.InitialDir.empty()) manager->Folder = OpenCK.InitialDir;
    const std::string fileName = manager->Choose();
    if (fileName.empty()) return;
    OpenCK.FileName = fileName;
    // Loading and saving share the folder. It is remembered before the file is read, so even an
    // unreadable kit moves both there.
    SaveCK.InitialDir = OpenCK.InitialDir = ExtractFilePath(fileName);
    BDOKClick();
    // A kit can fail in two ways, by a false result or by an exception; either gives one message.
    try {
        if (!OpenKitFile(fileName))
            MessageDlg("The calibration kit " + fileName + " could not be read.", mtError, {mbOK});
    } catch (const std::exception& e) {
        MessageDlg(e.what(), mtError, {mbOK});
    }
}

// An error during the reset only beeps. The controls are still set from the state, so they show
// whatever the reset reached.
void TFormCalSettings::ClearALLClick() {
    try {
        ResetCalKit();
    } catch (const ECalibrationError&) {
        ErrorBeep();
    }
    // The ideal model was selected: as its selector item does, that ends the trace generation.
    ApplyModelControls(Calibration.CalStandardModel, true);
}

void TFormCalSettings::ClearComment1Click() {
    ForgetKitName();
    SetLabel(LName, LastKitLabel);
    LComment->clear();
}

void TFormCalSettings::SetWheelStep(double step) {
    Calibration.WheelStep = step;
}

// The picture is copied under a fixed name into the program folder and shown from there, so the
// chosen file may later be moved or deleted. The old picture is cleared only after the copy
// succeeded.
void TFormCalSettings::LoadImage1Click() {
    if (!OpenJPG.Execute()) return;
    const std::string inUse = ProgramFolder() + KitPictureInUse + ".jpg";
    if (!CopyFileWritable(OpenJPG.FileName, inUse, false)) {
        MessageDlg("The picture " + OpenJPG.FileName + " could not be copied.", mtError, {mbOK});
        return;
    }
    Image->clear();
    ShowKitPicture(inUse);
    FormResize();
}

void TFormCalSettings::ClearImage1Click() {
    DeleteFileForced(ProgramFolder() + KitPictureInUse + ".jpg");
    Image->clear();
    // With the name empty, BSaveClick puts no picture beside the next kit saved.
    ImageFile.clear();
}

// Unlike ClearImage1Click this leaves the picture file on disk and only empties the display, then
// shows the kit's comment again.
void TFormCalSettings::ClearKitPicture() {
    Image->clear();
    ImageFile.clear();
    SetLabel(LComment, Calibration.CalStdComment);
}

void TFormCalSettings::RefreshLayout() {
    FormResize();
}

// ---- Measurement simulation ------------------------------------------------------------------

void TFormCalSettings::BSimClick() {
    SBar->showMessage(SimNotAvailableText);
    const TSimulationResult r = SimulateTwoPortMeasurement();
    SBar->showMessage(AnsiToQString(r.Status));
    if (r.FailedExpression >= 0) {
        // The order must match the numbering of FailedExpression: 0 refuses ES11, 1 ES21, 2 ES12
        // and 3 ES22. A negative number means that no expression failed.
        QLineEdit* edits[4] = {ES11, ES21, ES12, ES22};
        SetLabel(LSErr1, r.Error.Text);
        SetLabel(LSErr2, r.Error.Message);
        Refuse(edits[r.FailedExpression]);
        return;
    }
    // A simulation that neither failed on an expression nor finished leaves the earlier error
    // texts standing.
    if (r.Done) {
        LSErr1->clear();
        LSErr2->clear();
    }
}

// Serves all four expression edits. Enter only checks the text; storing it is the work of
// ES11KeyUp.
void TFormCalSettings::ES11KeyPress(QLineEdit* sender, char& key) {
    if (key != '\r') return;
    key = 0;
    TModelError error;
    if (CheckSimExpression(Text(sender), error)) {
        LSErr1->clear();
        LSErr2->clear();
        return;
    }
    SetLabel(LSErr1, error.Text);
    SetLabel(LSErr2, error.Message);
    Refuse(sender);
}

// Stores the text after each key, compiled or not, in the string belonging to the sender. A sender
// other than the four edits changes nothing.
void TFormCalSettings::ES11KeyUp(QLineEdit* sender) {
    std::string* target = sender == ES11   ? &Calibration.Sim11
                          : sender == ES21 ? &Calibration.Sim21
                          : sender == ES12 ? &Calibration.Sim12
                          : sender == ES22 ? &Calibration.Sim22
                                           : nullptr;
    if (target) *target = Text(sender);
}

void TFormCalSettings::Label47Click() {
    CheckRecal->setChecked(!CheckRecal->isChecked());
    // setChecked emits no clicked, so the click's handler is called by hand.
    CheckRecalClick();
}

void TFormCalSettings::ShowSimulationTexts() {
    SetEditText(ES11, Calibration.Sim11);
    SetEditText(ES21, Calibration.Sim21);
    SetEditText(ES12, Calibration.Sim12);
    SetEditText(ES22, Calibration.Sim22);
}

}  // namespace quib
