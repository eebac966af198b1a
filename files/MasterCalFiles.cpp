#include "files/MasterCalFiles.h"

#include "calibration/CalibrationView.h"
#include "calibration/MasterCal.h"
#include "calibration/UDeembed.h"
#include "core/BusyWait.h"
#include "core/FileUtils.h"
#include "core/FrequencyPlan.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "files/CalFile.h"
#include "files/MemorySpaces.h"
#include "instrument/DLLDevices.h"
#include "measure/DataSpaces.h"
#include "measure/SweepControl.h"
#include "measure/SweepSequences.h"
#include "measure/SweepSettings.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <array>

namespace quib {

namespace {

const std::array<const char*, 5> ModeCalFileNames{"QUIB.cal", "QUEB.cal", "QUIV.cal", "SA.cal", "QU2B.cal"};

// How long the test set is given at start between switching to the other direction and back.
constexpr double TestSetSwitchMs = 100;

}  // namespace

std::string CalModeFileName() {
    const int32_t type = App.InstrumentType;
    if (IsInstrumentLibrary(type)) return GetDLLDeviceName() + ".cal";
    if (IsQF6TFamily(type)) return "QF6T.cal";
    if (IsBuiltInModel(type) && App.OperationMode >= OperationModeNetworkAnalyzer &&
        App.OperationMode < OperationModeCount)
        return ModeCalFileNames[static_cast<size_t>(App.OperationMode)];
    return "";
}

void LoadMasterCalibration() {
    const std::string& name = Calibration.MasterCalFileName;
    const std::string path = ProgramFolder() + name;
    if (!IsBareFileName(name) || !CheckFileExists(path)) {
        Calibration.MasterCalFreqs.clear();
        return;
    }
    if (ReadCalFile(path)) CopyCalToMasterCal();
}

void ReloadCalibrationState() {
    const bool builtIn = IsBuiltInModel(App.InstrumentType);
    if (builtIn) Sweep.USBReloadNeeded = true;
    // The data of the last run, when the user asked for it; a remote-controlled run starts empty.
    const bool retrieve = App.StartingUp && Files.AutoretrieveMemorySpaces && !Scripting.RemoteMode;
    const std::string memorySpaces = ProgramFolder() + MemorySpacesFileName;
    if (retrieve) LoadMemorySpaces(memorySpaces);

    LoadMasterCalibration();
    const std::string modeFile = CalModeFileName();
    if (!modeFile.empty() && CheckFileExists(ProgramFolder() + modeFile)) {
        ReadCalFile(ProgramFolder() + modeFile);
        UpdateCalLabel();
    }
    if (!Calibration.MasterCalFreqs.empty()) ActivateMasterCal();
    // The sweep timing of the mode's time slider, which the calibration's point count may have
    // left behind.
    if (builtIn) {
        const bool spectrum = App.OperationMode == OperationModeSpectrumAnalyzer;
        ApplyTimeSliderPosition(spectrum ? Sweep.SASliderPos : Sweep.NetworkSliderPos,
                                spectrum ? TSweepDialogKind::SpectrumAnalyzer : TSweepDialogKind::Network);
    }
    UpdateFrequencyPlan();
    UpdateDeembedding();
    Sweep.TXOffset = GetDDSFrequencyError();

    if (App.StartingUp) {
        // The test set is switched over and back once, which it needs after power-up; the pause
        // between lets it settle, and without a test set nothing moved that would need it. The
        // calibration files read above emptied the readings of both directions, so the memory
        // spaces are loaded again: the last run's measurement is what the program starts with.
        const bool forward = Sweep.MeasDirection == 0;
        if (forward)
            SelectReverse();
        else
            SelectForward();
        if (TestSetSwitches()) WaitMs(TestSetSwitchMs);
        if (retrieve) LoadMemorySpaces(memorySpaces);
        if (forward)
            SelectForward();
        else
            SelectReverse();
    }
}

bool DeleteMasterCalibrationAndOff() {
    const bool ok = DeleteMasterCalibration();
    MasterCalibrationOff();
    return ok;
}

bool SaveCalibrationAsMaster() {
    std::string chosen;
    for (;;) {
        if (!HasCalibrationToCapture()) {
            ShowMessage("No valid calibration to convert to a mastercal!\r\nAborting!");
            return false;
        }
        TSaveDialog openMC;
        openMC.Filter = "Calibration files (*.cal)|*.cal";
        openMC.DefaultExt = "*.cal";
        openMC.InitialDir = ProgramFolder();
        openMC.FileName = Calibration.MasterCalFileName;
        if (!openMC.Execute() || openMC.FileName.empty()) return false;
        chosen = openMC.FileName;
        if (IsReservedCalFileName(chosen)) {
            MessageBox("Reserved filename! Select a different name!", "Error", MB_OK | MB_ICONERROR);
            continue;
        }
        if (!IsInProgramFolder(chosen)) {
            MessageBox("Illegal Directory!\r\nMust be " + ProgramFolder(), "Error", MB_OK | MB_ICONERROR);
            continue;
        }
        break;
    }
    const std::string name = ExtractFileName(chosen);
    Calibration.MasterCalFileName = name;
    const int32_t kind = MasterCalKindIndex();
    if (kind >= 0) Calibration.MasterCalFileNames[static_cast<size_t>(kind)] = name;
    CopyCalToMasterCal();
    if (!WriteCalFile(ProgramFolder() + name, Files.CalComment)) {
        MessageBox("The master calibration could not be written to " + ProgramFolder() + name + "!", "Error",
                   MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

}  // namespace quib
