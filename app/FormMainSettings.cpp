// The main window's side of the settings files: loading them while the window is created,
// autosaving them with the instrument state when it closes, and its own bounds.
#include "app/FormMain.h"

#include "core/Help.h"
#include "platform/WindowPlacement.h"

#include "core/ProgramFolder.h"
#include "files/AllSettings.h"
#include "files/CalFile.h"
#include "files/InstrumentIni.h"
#include "files/MasterCalFiles.h"
#include "files/MemorySpaces.h"
#include "files/PathsIni.h"
#include "measure/SignalGenerator.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <array>

namespace quib {

namespace {

// An item index from the settings, when the box has that item.
void SetItemIndex(QComboBox* box, int32_t index) {
    const QSignalBlocker quiet(box);
    if (index >= 0 && index < box->count()) box->setCurrentIndex(index);
}

}  // namespace

void TFormMain::LoadAllSettings() {
    // The dialogs' folders and the default states are read once, before the other files. The
    // trace controls, created next, show the traces as the files left them.
    if (App.StartingUp) {
        ReadPathsIni();
        ReadIStatesIni();
    }
    quib::LoadAllSettings();
    ApplyHelpSettings();
    ShowLoadedSettings();
}

void TFormMain::ShowLoadedSettings() {
    // The screen-saver option's own command: its menu and the desktop follow the setting ("OFF"
    // holds it off for the whole run).
    switch (Traces.ScreenSaverMode) {
        case 0: scrs_onClick(); break;
        case 1: scrs_offClick(); break;
        default: scrs_autoClick(); break;
    }
    // Averaging counts from the start; its label shows what the settings switched on.
    Traces.AveragingCount = 0;
    UpdateAveragingLabel();
    // An index outside the boxes (a hand-edited file) leaves the box's own choice.
    if (Traces.ComboFromIndex >= 0 && Traces.ComboFromIndex < ComboFrom->count())
        ComboFrom->setCurrentIndex(Traces.ComboFromIndex);
    if (Traces.ComboToIndex >= 0 && Traces.ComboToIndex < ComboTo->count()) ComboTo->setCurrentIndex(Traces.ComboToIndex);
    switch (Display.ZoomMode) {
        case 0: XOClick(); break;
        case 1: YClick(); break;
        default: XYClick(); break;
    }
    OverlayUnzoomed->setChecked(Display.OverlayUnzoomed);
    ApplyCursorFont();
    ApplyMarkerCaptionFont();
    ApplyRealtimeLabelFont();
    ApplyProgressBarColor();
    ShowStorageScreenState();

    // The panels' corners, through their menus.
    const std::array<void (TFormMain::*)(), 4> meterCorners{&TFormMain::TL_Click, &TFormMain::TR_Click,
                                                            &TFormMain::BL_Click, &TFormMain::BR_Click};
    (this->*meterCorners[size_t(std::clamp(Sweep.FMeterPos, 0, 3))])();
    const std::array<void (TFormMain::*)(), 4> generatorCorners{&TFormMain::opLeft1Click, &TFormMain::opRight1Click,
                                                                &TFormMain::BottomLeft1Click, &TFormMain::BottomRight1Click};
    (this->*generatorCorners[size_t(std::clamp(Sweep.SigGenPos, 0, 3))])();

    // The frequency meter, which only the models from 2 on have.
    const bool meter = Sweep.FreqMeterOn && App.InstrumentType >= BuiltInModel2;
    FrequencyMeter->setChecked(meter);
    GroupFMeter->setVisible(meter);
    SetItemIndex(CF, Sweep.FreqDisp);
    SetItemIndex(CFUnit, Sweep.FreqUnit);
    SetItemIndex(CSource, Sweep.FreqSource);
    autolog->setChecked(Sweep.FreqLog);
    SaveFreq.FileName = Sweep.FreqLogFile;

    // The signal generator: its panel, the sliders' positions (the low phase's found from its
    // level code), the modulation controls and the memories' captions.
    const bool generator = Sweep.SigGenShown && App.InstrumentType >= BuiltInModelFirst;
    SignalGenerator->setChecked(generator);
    GroupSigGen->setVisible(generator);
    TrackRate->setValue(Sweep.ModPRate);
    TrackDC->setValue(Sweep.ModPDC >= 0 ? Sweep.ModPDC : TrackDC->maximum() / 2);
    TrackLow->setValue(SetPositionByValue(Sweep.ModPN_Low, TrackLow->minimum(), TrackLow->maximum(), LowLevelCodeAt));
    ShowModulationSettings();
    UpdateFrequencyMemoryCaptions();
    FormResize();
}

void TFormMain::TakeWindowSettings() {
    Display.OverlayUnzoomed = OverlayUnzoomed->isChecked();
    Sweep.SigGenShown = SignalGenerator->isChecked();
    Sweep.ModPRate = TrackRate->value();
    Sweep.ModPDC = TrackDC->value();
    Sweep.FreqMeterOn = FrequencyMeter->isChecked();
    Sweep.FreqDisp = CF->currentIndex();
    Sweep.FreqUnit = CFUnit->currentIndex();
    Sweep.FreqSource = CSource->currentIndex();
    Sweep.FreqLog = autolog->isChecked();
    Sweep.FreqLogFile = SaveFreq.FileName;
    Traces.ComboFromIndex = ComboFrom->currentIndex();
    Traces.ComboToIndex = ComboTo->currentIndex();
}

bool TFormMain::SaveAllSettings() {
    TakeWindowSettings();
    std::string failures;
    if (quib::SaveAllSettings(&failures)) return true;
    MessageBox("The settings could not be saved:\r\n" + failures, "Error", MB_OK | MB_ICONERROR);
    return false;
}

void TFormMain::AutosaveInstrumentState(bool withMemorySpaces) {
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
    std::string why;
    if (withMemorySpaces && !SaveMemorySpaces(ProgramFolder() + MemorySpacesFileName, &why))
        MessageBox("The memory spaces could not be saved:\r\n" + why, "Error", MB_OK | MB_ICONERROR);
}

void TFormMain::ApplyMainWindowBounds() {
    const TWindowBounds& b = Files.WindowBounds[wtMainF];
    // Without bounds of its own the window keeps its first size and opens centred on the screen.
    if (WindowBoundsStored(b)) {
        move(b.Left, b.Top);
        resize(b.Width, b.Height);
    }
    // Maximised once, as it was when the state was saved.
    if (Files.WasMaximized == 1) {
        Files.WasMaximized = 0;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TFormMain::SaveSettingsOnClose() {
    // The memory spaces are saved by the close itself (auto-save, not in remote mode).
    AutosaveInstrumentState(false);
    std::string why;
    if (!WritePathsIni("", &why))
        MessageBox("The settings could not be saved:\r\nPaths.ini: " + why, "Error", MB_OK | MB_ICONERROR);
}

}  // namespace quib
