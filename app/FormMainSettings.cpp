// app/FormMainSettings.cpp
// The main window's side of the settings files: loading them while the window is created,
// autosaving them with the instrument state when it closes, and its own bounds.
#include "app/FormMain.h"

#include "core/ProgramFolder.h"
#include "files/AllSettings.h"
#include "files/CalFile.h"
#include "files/MasterCalFiles.h"
#include "files/PathsIni.h"
#include "platform/Dialogs.h"
#include "platform/ScreenSaver.h"
#include "state/AppState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"

namespace quib {

void TFormMain::LoadAllSettings() {
    // The dialogs' folders and the default states are read once, before the other files. The
    // trace controls, created next, show the traces as the files left them.
    if (App.StartingUp) {
        ReadPathsIni();
        ReadIStatesIni();
    }
    quib::LoadAllSettings();
    // "Screen saver OFF": held off for the whole run.
    if (Traces.ScreenSaverMode == 1) HoldOffScreenSaver(true);
}

bool TFormMain::SaveAllSettings() {
    std::string failures;
    if (quib::SaveAllSettings(&failures)) return true;
    MessageBox("The settings could not be saved:\r\n" + failures, "Error", MB_OK | MB_ICONERROR);
    return false;
}

void TFormMain::AutosaveInstrumentState() {
    // The bounds a maximised window returns to: the frame's place, the client area's size, as
    // move and resize take them.
    Files.WasMaximized = isMaximized() ? 1 : 0;
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QPoint frame = normal.topLeft() - (geometry().topLeft() - pos());
    Files.WindowBounds[wtMainF] = {frame.x(), frame.y(), normal.width(), normal.height()};
    const std::string calFile = CalModeFileName();
    if (!calFile.empty() && !WriteCalFile(ProgramFolder() + calFile, "Autosave Instrument State"))
        MessageBox("The calibration could not be saved to " + ProgramFolder() + calFile + "!", "Error",
                   MB_OK | MB_ICONERROR);
    SaveAllSettings();
}

void TFormMain::ApplyMainWindowBounds() {
    const TWindowBounds& b = Files.WindowBounds[wtMainF];
    move(b.Left, b.Top);
    if (b.Width > 0 && b.Height > 0) resize(b.Width, b.Height);
    // Maximised once, as it was when the state was saved.
    if (Files.WasMaximized == 1) {
        Files.WasMaximized = 0;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TFormMain::SaveSettingsOnClose() {
    AutosaveInstrumentState();
    std::string why;
    if (!WritePathsIni("", &why))
        MessageBox("The settings could not be saved:\r\nPaths.ini: " + why, "Error", MB_OK | MB_ICONERROR);
}

}  // namespace quib
