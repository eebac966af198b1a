// core/Help.h
#pragma once
#include <string>

namespace quib {

// Chooses the help document at start. Both paths are cleared; "QUIB_HELP.pdf" in the program
// folder makes Core.HelpMode 2 with Core.HelpPDFPath, "QUIB_HELP.html" there makes it 1 with
// Core.HelpViewerPath (the HTML help wins when both lie there). With neither, HelpMode keeps its
// value. There is no system help viewer on Linux to prefer over them.
void InitHelpSystem();

// The help the user chose in the help configuration, kept in the settings ("HelpByExe=" 1 with
// "HelpViewer=", the HTML manual, or 2 with "HelpPDF="): it stands when its file exists. Called
// once the settings are read.
void ApplyHelpSettings();

// The system's own help viewer is installed: never on Linux.
bool HasWinHelpViewer();

// Starts FileName and waits, processing events, until it ends or the program terminates. A
// program (an executable file) is run directly, without a shell; any other file is handed to
// the desktop (platform/Desktop.h), which opens it with the user's application and does not
// let anyone wait for that. When it cannot be started, the error box "Fehler beim Starten des
// Programms" (caption "Programm Starten") says so.
void RunAndWait(const std::string& fileName);

}  // namespace quib
