// Operation modes of the built-in analyzer and the choice of the instrument family: each mode and
// family keeps its own calibration, a switch saves the calibration it leaves and takes up the one
// it enters. The guard before the hardware setup and the setup run by a script.
#include "app/FormMain.h"

#include "app/OperationModes.h"
#include "app/ShellHooks.h"
#include "calibration/CalibrationView.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/MasterCal.h"
#include "core/FileUtils.h"
#include "core/FrequencyPlan.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "files/CalFile.h"
#include "files/MasterCalFiles.h"
#include "measure/DataSpaces.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>

namespace quib {

namespace {

// Writes the calibration of the state being left to its own file; a file that cannot be written
// is reported and ends the switch.
bool AutosaveCalibrationTo(const std::string& file) {
    if (file.empty()) return true;
    const std::string path = ProgramFolder() + file;
    if (WriteCalFile(path, "Autosave Mode Change")) return true;
    MessageBox("The calibration could not be saved to " + path + "!", "Error", MB_OK | MB_ICONERROR);
    return false;
}

// The instrument selection reconfigures the program: no sweep may start meanwhile.
class TSwitchInProgress {
public:
    TSwitchInProgress() { Sweep.SweepLocked = true; }
    ~TSwitchInProgress() { Sweep.SweepLocked = false; }
    TSwitchInProgress(const TSwitchInProgress&) = delete;
    TSwitchInProgress& operator=(const TSwitchInProgress&) = delete;
};

}  // namespace

void TFormMain::CreateModeMenus() {
    struct TModeItem {
        QAction** Item;
        const char* Caption;
        QKeySequence Key;
    } modes[OperationModeCount] = {
        {&MenuQUIB, "&QUIB", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {&MenuQUIB_EB, "QUIB, &external Bridge", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {&MenuQUIBRFIV, "QUIB, &RF-IV", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {&MenuSA, "&Spectrum Analyzer", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {&MenuQUIB_2BR, "QUIB, internal + external Bridge", QKeySequence()},
    };
    for (int32_t m = 0; m < OperationModeCount; ++m) {
        QAction* item = OperationMode1->addAction(modes[m].Caption, this, [this, m] { SwitchOperationMode(m); });
        item->setCheckable(true);
        item->setShortcut(modes[m].Key);
        *modes[m].Item = item;
    }

    QUIB1 = SelectInstrument1->addAction("QX7MRL QUIB", this, [this] { QUIB1Click(); });
    QF6TVNA1 = SelectInstrument1->addAction("QF6T VNA", this, [this] { QF6TVNA1Click(); });
    QUIB1->setCheckable(true);
    QF6TVNA1->setCheckable(true);
    QUIB1->setChecked(true);
    QF6TVNA1->setVisible(false);
    QUIB2 = ConfigureInstruments->addAction("QUIB", this, [this] { QUIB2Click(); });
    QF6TVNA2 = ConfigureInstruments->addAction("QF6T-VNA", this, [this] { QF6TVNA2Click(); });
    QUIB2->setCheckable(true);
    QF6TVNA2->setCheckable(true);
    QUIB2->setChecked(true);
    SelectAll1 = ConfigureInstruments->addAction("Add All", this, [this] { SelectAll1Click(); });
    RemoveAll1 = ConfigureInstruments->addAction("Remove All", this, [this] { RemoveAll1Click(); });
}

// ---- Operation modes ---------------------------------------------------------------------------

void TFormMain::MenuQUIBClick() {
    SwitchOperationMode(OperationModeNetworkAnalyzer);
}
void TFormMain::MenuQUIB_EBClick() {
    SwitchOperationMode(OperationModeExternalBridge);
}
void TFormMain::MenuQUIBRFIVClick() {
    SwitchOperationMode(OperationModeRFIV);
}
void TFormMain::MenuSAClick() {
    SwitchOperationMode(OperationModeSpectrumAnalyzer);
}
void TFormMain::MenuQUIB_2BRClick() {
    SwitchOperationMode(OperationModeTwoBridges);
}

void TFormMain::SwitchOperationMode(int32_t mode) {
    if (App.InstrumentType < BuiltInModelFirst || mode < OperationModeNetworkAnalyzer ||
        mode >= OperationModeCount) {
        ShowOperationMode();
        return;
    }
    if (SigGenPanelVisible()) RG_OFFClick();
    EnableSweepControls(true);
    if (GroupFMeter) GroupFMeter->hide();
    SignalGenerator->setChecked(false);
    FrequencyMeter->setChecked(false);
    if (App.OperationMode == mode) {
        ShowOperationMode();
        return;
    }

    Sweep.USBReloadNeeded = true;
    if (!AutosaveCalibrationTo(CalModeFileName())) {
        ShowOperationMode();
        return;
    }
    const TModeParameters parameters = ExchangeParameterSets(App.OperationMode, mode);
    App.OperationMode = mode;
    Calibration.MasterCalFileName = Calibration.MasterCalFileNames[size_t(2 + mode)];
    if (mode == OperationModeTwoBridges) {
        // The setup's test-set box on "auto control".
        App.TestSetAvailable = true;
        App.TestSetAuto = true;
    }
    ApplyModeParameters(parameters);
    ShowOperationMode();
    InvalidateCalibration();
    MasterCalibrationOff();
    SetModeCaptureBuffer(mode);
    ReloadCalibrationState();
    if (mode == OperationModeSpectrumAnalyzer) ClearMeasuredData();
    SetModeTestSetAndAuxAudio(mode);
    ShowSweepRange();
    Display.RedrawRequested = true;
}

void TFormMain::ShowOperationMode() {
    UpdateFrequencyPlan();
    const int32_t mode = App.OperationMode;
    const std::array<QAction*, OperationModeCount> items{MenuQUIB, MenuQUIB_EB, MenuQUIBRFIV, MenuSA, MenuQUIB_2BR};
    for (int32_t m = 0; m < OperationModeCount; ++m) items[size_t(m)]->setChecked(m == mode);
    SParameters1->menuAction()->setVisible(mode == OperationModeNetworkAnalyzer ||
                                           mode == OperationModeExternalBridge ||
                                           mode == OperationModeSpectrumAnalyzer);
    const char* suffix = mode >= OperationModeNetworkAnalyzer && mode < OperationModeCount
                             ? OperationModeCaptionSuffixes[size_t(mode)]
                             : "";
    if (App.InstrumentType >= BuiltInModelFirst)
        setWindowTitle(AnsiToQString(std::string(MainCaption) + suffix));
    SetReflectionSwitchCodes();
}

void TFormMain::AutosaveCalOnModeChange() {
    // An instrument library, the QF6T family, or the built-in model in its mode: each has its file.
    AutosaveCalibrationTo(CalModeFileName());
    // A library is let go with its calibration.
    if (IsInstrumentLibrary(App.InstrumentType)) DeselectDLLDevice();
}

// ---- Instrument families -------------------------------------------------------------------------

void TFormMain::QUIB1Click() {
    showNormal();
    if (App.InstrumentType >= BuiltInModelFirst) return;
    TSwitchInProgress switching;
    AutosaveCalOnModeChange();
    ShowStatus("Switched to QX7MRL Mode!");
    QUIB1->setChecked(true);
    QF6TVNA1->setChecked(false);
    Sweep.USBReloadNeeded = true;
    Sweep.AnalysisActive = false;
    Sweep.AuxAnalysisActive = false;
    App.KeepInstrumentOnce = true;
    App.InstrumentType = BuiltInModel2;
    InvalidateCalibration();
    MasterCalibrationOff();
    UpdateCalSourceCodes();
    FormCreate();
    FormActivate();
    ReloadCalibrationState();
    if (ShellHooks.CloseSetup) ShellHooks.CloseSetup();
    setWindowTitle(MainCaption);
    SwitchOperationMode(App.ReturnOperationMode);
    PaintNumberGlyphs();
    EnableSweepControls(true);
}

void TFormMain::QF6TVNA1Click() {
    showNormal();
    if (IsQF6TFamily(App.InstrumentType)) return;
    TSwitchInProgress switching;
    // The mode the built-in family returns to later.
    App.ReturnOperationMode = App.OperationMode;
    if (App.InstrumentType > BuiltInModel0 && App.InstrumentType <= BuiltInModelLast &&
        App.OperationMode != OperationModeNetworkAnalyzer)
        SwitchOperationMode(OperationModeNetworkAnalyzer);
    AutosaveCalOnModeChange();
    App.OperationMode = OperationModeNetworkAnalyzer;
    OperationMode1->menuAction()->setVisible(false);
    ShowStatus("Switched to QF6T VNA Mode!");
    if (GroupFMeter) GroupFMeter->hide();
    FrequencyMeter->setChecked(false);
    App.KeepInstrumentOnce = true;
    App.InstrumentType = InstrumentTypeQF6T;
    SetPowerLevelsAvailable(false);
    InvalidateCalibration();
    MasterCalibrationOff();
    UpdateCalSourceCodes();
    FormCreate();
    FormActivate();
    GroupSigGen->hide();
    SignalGenerator->setChecked(false);
    EnableSweepControls(true);
    Sweep.AnalysisActive = false;
    Sweep.AuxAnalysisActive = false;
    ReloadCalibrationState();
    ClearMeasuredData();
    SParameters1->menuAction()->setVisible(true);
    PaintNumberGlyphs();
    EnableSweepControls(true);
    App.ControlMode = ControlModeNone;
}

void TFormMain::QUIB2Click() {
    QUIB1->setVisible(QUIB2->isChecked());
    EnableSweepControls(true);
}

void TFormMain::QF6TVNA2Click() {
    const bool on = QF6TVNA2->isChecked();
    QF6TVNA1->setVisible(on);
    App.SecondFamilyOption = on;
    const std::string file = ProgramFolder() + "QF6T.ini";
    if (on && !CheckFileExists(file)) WriteFileAtomically(file, "");
    EnableSweepControls(true);
}

void TFormMain::SelectAll1Click() {
    SetDLLDeviceMenuItems(true);
    if (!QUIB2->isChecked()) {
        QUIB2->setChecked(true);
        QUIB2Click();
    }
    if (!QF6TVNA2->isChecked()) {
        QF6TVNA2->setChecked(true);
        QF6TVNA2Click();
    }
}

void TFormMain::RemoveAll1Click() {
    SetDLLDeviceMenuItems(false);
    if (QUIB2->isChecked()) {
        QUIB2->setChecked(false);
        QUIB2Click();
    }
    if (QF6TVNA2->isChecked()) {
        QF6TVNA2->setChecked(false);
        QF6TVNA2Click();
    }
}

// ---- The hardware setup --------------------------------------------------------------------------

bool TFormMain::ConfirmSetupChange() {
    bool calibrated = false;
    for (uint32_t word : Calibration.CalStatus) calibrated = calibrated || word != 0;
    if (App.ShowCalWarning && !Scripting.RemoteMode && calibrated) {
        std::string text = "Changing setup may invalidate your calibration.\r";
        if (!App.NoAutoState)
            text += "Current instrument state including calibrations is automatically being saved to \"PreSetup\".\r";
        text += "\rContinue?\r\rThis warning may be suppressed/restarted by pressing ctrl-w in the main window.";
        if (MessageBox(text, "WARNING", MB_OKCANCEL | MB_TOPMOST) != IDOK) return false;
    }
    if (!App.NoAutoState && ShellHooks.WriteInstrumentState) ShellHooks.WriteInstrumentState(ProgramFolder() + "PreSetup.");
    if (SigGenPanelVisible()) RG_OFFClick();
    Sweep.USBReloadNeeded = true;
    return true;
}

void TFormMain::OpenSetup(bool autoSetupOnActivate) {
    // Without the setup dialog the main window would wait for a dialog that never closes.
    if (!ShellHooks.ShowSetupDialog || !ConfirmSetupChange()) return;
    setEnabled(false);
    ShellHooks.ShowSetupDialog(autoSetupOnActivate);
}

int32_t TFormMain::ApplySetupFromScript(int32_t arg) {
    if (!ConfirmSetupChange()) return 1;
    const int32_t result = ShellHooks.AutoSetup ? ShellHooks.AutoSetup(arg) : 1;
    if (ShellHooks.CloseSetup) ShellHooks.CloseSetup();
    return result;
}

}  // namespace quib
