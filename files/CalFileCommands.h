// files/CalFileCommands.h
#pragma once
#include <string>

namespace quib {

// The main window's calibration file commands: "Save" > "Calibration", "Retrieve" >
// "Calibration" and "Retrieve" > "Mastercalibration" (also reached from the calibration label's
// menu, the calibration window and the hardware setup). Prompts and message boxes go through
// platform/Dialogs.h.

// What the commands need of the windows above: the comment window, the calibration-file
// browser, the status bar and the zoom. The main window registers it; without one the comment
// stays as it is, the plain open dialog stands in for the browser, and there is no status text
// and no zoom to leave.
class TCalCommandView {
public:
    virtual ~TCalCommandView() = default;
    // The comment window "Enter Comment" with Comment (line breaks kept as "!!"); its modal
    // result: mrOk keeps the edited Comment, mrCancel and mrAbort stop the command.
    virtual int AskCalComment(std::string& comment) = 0;
    // The calibration-file browser, modal; true with FileName when the user chose a file.
    virtual bool BrowseCalFile(std::string& fileName) = 0;
    virtual void ShowStatusText(const std::string& text) = 0;
    virtual void LeaveZoom() = 0;
};
void SetCalCommandView(TCalCommandView* view);
// The registered view; null without one. The kit window asks its comment through it too.
TCalCommandView* CalCommandView();

// Saves the current calibration under a name the user chooses (asking before an existing file
// is replaced) with the comment the comment window gives; remembers the folder, the file and its
// comment. "No calibration to save" in the status bar when the current direction has none; a
// file that cannot be written is reported.
void SaveCalibration1Click();

// Loads a calibration file the user chooses; remembers it and its comment when it was read.
void RetrieveCalibration1Click();

// Makes a calibration file the master calibration of the running instrument and mode: the
// modes' own files are refused, a file of another folder is copied into the program folder
// first (asking before one of that name is replaced). The current calibration is saved to the
// mode's own file, and the calibration state is reloaded with the new master.
void Mastercalibration1Click();
// The same for a file already chosen, with Comment on the mode's own file (each setup dialog
// marks the file with its own). True when the master was taken and the calibration state
// reloaded; false when the file was refused, not brought in or the mode's file not written (each
// reported).
bool TakeMasterCalibration(const std::string& chosen, const std::string& comment);

// Brings a file the user chose into the program folder: a file of another folder is copied in
// under its own name once the user agrees, asking before a file of that name is replaced. False
// when the user declined or the copy failed (which is reported).
bool OfferIntoProgramFolder(const std::string& chosen);

}  // namespace quib
