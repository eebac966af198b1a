// The misc tab: the default master calibration, data logging, the post-processing library,
// sweep and debug options, a signal generator that sets both DDS directly, and the
// instrument's temperature with its offset correction.
#include "app/FormSetUp.h"

#include "app/FormMain.h"
#include "app/SetupRules.h"
#include "calibration/MasterCal.h"
#include "core/FileUtils.h"
#include "core/FrequencyPlan.h"
#include "core/LibraryFiles.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/gui/WindowHelpers.h"
#include "files/CalFileCommands.h"
#include "instrument/PostProcessLibrary.h"
#include "instrument/USBMaintenance.h"
#include "instrument/UUSB.h"
#include "measure/SignalGenerator.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace quib {

namespace {

// A field's number times its factor is the frequency in Hz: 5 with the third entry is 5000000 Hz.
// The order must match the entries of the unit boxes.
constexpr double UnitFactors[3] = {1, 1e3, 1e6};
// Steps in Hz, independent of the unit shown in the field.
constexpr double WheelSteps[9] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

}  // namespace

double TFormSetUp::SigGenUnitFactor(const QComboBox* combo) const {
    // The clamp also covers an empty selection: index -1 becomes 0 and gives the factor 1.
    return UnitFactors[std::clamp(combo->currentIndex(), 0, 2)];
}

void TFormSetUp::RefreshMiscTab() {
    // A negative kind has no slot in the list of names, so the single current name is shown
    // instead.
    const int32_t kind = MasterCalKindIndex();
    SetEditText(EditMC, kind >= 0 ? Calibration.MasterCalFileNames[size_t(kind)] : Calibration.MasterCalFileName);
    SetEditText(EditDelay, IntToStr(App.SwitchDelayMs));
    // Here and below, a stored value outside the list is shown as the nearest entry, so a bad
    // setting cannot select a missing one.
    ComboLog->setCurrentIndex(std::clamp(App.DataLogging, 0, 5));
    ComboDataLoggingMode->setCurrentIndex(App.DataLoggingMode == 0 ? 0 : 1);
    SetEditText(EditLogDir, App.DataLoggingPath);
    ComboPost->setCurrentIndex(std::clamp(Instrument.PostProcessingMode, 0, 5));
    SetEditText(EditDLL, Instrument.PostDLL);
    // The library name can be edited only while post-processing is off, as in ComboPostChange. A
    // loaded library thus keeps the name it was loaded under.
    EditDLL->setEnabled(Instrument.PostProcessingMode == 0);
    ButtonDLL->setEnabled(Instrument.PostProcessingMode == 0);
    CheckAutoSave->setChecked(App.NoAutoState);
    CheckGraph->setChecked(Sweep.NoGraphUpdate);
    CheckSync->setChecked(Instrument.SyncFStart);
    ComboSync->setCurrentIndex(std::clamp(App.SyncInf, 0, 3));
    CheckBox3->setChecked(App.SlowLPTOption);
}

// ---- Temperature -------------------------------------------------------------------------------

void TFormSetUp::TabMiscShow() {
    // Without a calibration there is no correction to show or send.
    if (Instrument.TemperatureOffset <= NoTemperatureCalibration) {
        EditTOffs->setText("-");
    } else {
        SetEditText(EditTOffs, TemperatureCorrectionText(Instrument.TemperatureOffset));
        // Reads the text just written back in, so the stored offset matches what is shown, and
        // passes it to the instrument if one with a sensor is connected over USB.
        EditTOffsChange();
    }
    // Rounds the IF to hundredths of a hertz before applying the injection: 12000.1234 Hz becomes
    // 12000.12, or -12000.12 with an injection of -1.
    LOOffset = std::round(App.IFFrequency * 100) * Core.LOInjection / 100;
    // While this is set, Edit2Change and Edit6Change return at once. Otherwise filling one field
    // could retune the DDS before the other is up to date.
    UpdatingControls = true;
    SetEditText(Edit6, FloatToStr(LOOffset / SigGenUnitFactor(ComboBox4)));
    SetEditText(Edit2, FloatToStr(Core.DDS2Freq / SigGenUnitFactor(ComboBox2)));
    UpdatingControls = false;
    EnableMainWindow(false);
    SetEditText(EditMC, Calibration.MasterCalFileName);
    const bool sensor = Instrument.TemperatureSensor != 0;
    GroupBoxTemp->setVisible(sensor);
    if (sensor)
        TimerTemp->start();
    else
        TimerTemp->stop();
    // Showing the tab starts the generator with the displayed frequencies, except during a test
    // capture, whose tuning it would disturb. In USB mode the device must be open as well.
    if (!CaptureRunning && (IsParallelPortControl(App.ControlMode) || Instrument.USBDeviceOpen))
        Edit2Change();
}

// Ends the temperature polling, which is of use only while the tab is visible.
void TFormSetUp::TabMiscHide() { TimerTemp->stop(); }

void TFormSetUp::TimerTempTimer() {
    if (!Instrument.USBDeviceOpen || Instrument.TemperatureOffset <= NoTemperatureCalibration) return;
    // Rounds to one decimal: 23.46 becomes 235 tenths and shows as 23.5. Dividing by 10.0 rather
    // than 10 keeps the fraction.
    LabelTemp->setText(AnsiToQString(FloatToStr(SafeRound(GetUSBTemperature() * 10) / 10.0)));
}

void TFormSetUp::EditTOffsChange() {
    double correction = 0;
    if (!ReadEditFloat(EditTOffs, correction)) {
        RefuseEdit(EditTOffs);
        return;
    }
    // The stored offset runs opposite to the correction: a correction of 5 is kept as 335, and a
    // larger correction gives a smaller offset.
    Instrument.TemperatureOffset = 340 - correction;
    // The offset is stored in any case but sent only to an open USB instrument with a sensor. The
    // text 340, which makes the offset 0, is not sent.
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen && Instrument.TemperatureSensor != 0 &&
        QStringToAnsi(EditTOffs->text()) != "340")
        SetUSBTemperatureOffset();
}

void TFormSetUp::ResetTemperatureCalibration1Click() {
    // No reading may be taken while the calibration is being cleared and the message is open.
    TimerTemp->stop();
    ResetUSBTemperatureOffset();
    ShowMessage(
        "QUIB temperature calibration cleared.\r\rShut down QUIB software, unplug your QUIB, let it cool down to room "
        "temperature and replug it.\rThis calibration assumes that room temperature is 20 deg. Celsius.\rCorrect "
        "manually later on if this is not the case.");
    // Marks the calibration as absent: TimerTempTimer then takes no readings and TabMiscShow
    // displays a dash.
    Instrument.TemperatureOffset = NoTemperatureCalibration;
}

// ---- Master calibration, logging, post-processing ----------------------------------------------

void TFormSetUp::EditMCChange() {
    const std::string text = QStringToAnsi(EditMC->text());
    const int32_t kind = MasterCalKindIndex();
    if (kind >= 0) Calibration.MasterCalFileNames[size_t(kind)] = text;
    if (IsReservedCalFileName(text)) {
        MessageBox("Reserved filename! Select a different name!", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    // A reserved name has returned above, so the current calibration file name keeps its last
    // accepted value.
    Calibration.MasterCalFileName = text;
}

void TFormSetUp::Button2Click() { Mastercalibration1Click(); }

void TFormSetUp::ComboLogChange() {
    App.DataLogging = ComboLog->currentIndex();
    // Entry 0 means logging is off and hides the sign on the main window, which may not exist yet.
    if (FormMain) FormMain->LLogging->setVisible(App.DataLogging > 0);
}

void TFormSetUp::EditLogDirChange() {
    const std::string folder = QStringToAnsi(EditLogDir->text());
    // Only an existing folder is stored. While a path is being typed, the last valid one stays in
    // force and the status line shows the warning.
    if (FolderExists(folder)) {
        App.DataLoggingPath = folder;
        ClearStatus();
    } else {
        ShowStatus("Warning: Logging directory " + folder + " does not exist!");
    }
}

// Checks once more on leaving the field and adds a beep, which would be a nuisance at every
// keystroke.
void TFormSetUp::EditLogDirExit() {
    EditLogDirChange();
    if (!FolderExists(QStringToAnsi(EditLogDir->text()))) ErrorBeep();
}

void TFormSetUp::Button10Click() {
    std::string folder;
    BrowseForFolder("Select a folder for data logging!", QStringToAnsi(EditLogDir->text()), false, folder);
    // An empty result means no folder was picked, and the old one remains.
    if (folder.empty()) return;
    SetEditText(EditLogDir, folder);
    EditLogDirChange();
}

void TFormSetUp::ComboDataLoggingModeChange() { App.DataLoggingMode = ComboDataLoggingMode->currentIndex(); }

// Entry 0 turns post-processing off and unloads the library; the others need it loaded. Failure to
// load takes the mode back to 0.
void TFormSetUp::ComboPostChange() {
    const int index = ComboPost->currentIndex();
    Instrument.PostProcessingMode = index;
    EditDLL->setEnabled(index == 0);
    ButtonDLL->setEnabled(index == 0);
    int32_t result = 0;
    // Changing between two active modes keeps the library that is already loaded, so a new name
    // takes effect only after passing through entry 0.
    if (index > 0) {
        // The library lies in the program folder; a name with a folder part is no such library.
        if (!PostProcessDLLLoaded())
            result = IsBareFileName(Instrument.PostDLL) ? LoadPostProcessDLL(ProgramFolder() + Instrument.PostDLL) : -1;
    } else if (PostProcessDLLLoaded()) {
        UnloadPostProcessDLL();
    }
    if (result == 0) return;
    // Besides the two codes tested here, any other nonzero result is reported as not found,
    // including the -1 for a name with a folder part.
    const char* why = result == -2               ? " missing functions, cannot be used!"
                      : result == LibraryRefused ? " could have been written by another user, not loaded!"
                                                 : " not found. Browse for DLL first!";
    MessageBox("DLL \"" + Instrument.PostDLL + "\"" + why,
               "Error!", MB_OK | MB_ICONERROR);
    // The mode was stored before loading was tried, so it is undone here, and the name is opened
    // again for choosing another file.
    Instrument.PostProcessingMode = 0;
    ComboPost->setCurrentIndex(0);
    EditDLL->setEnabled(true);
    ButtonDLL->setEnabled(true);
}

void TFormSetUp::ButtonDLLClick() {
    OpenDLL.InitialDir = ProgramFolder();
    OpenDLL.FileName.clear();
    if (!OpenDLL.Execute()) return;
    const std::string chosen = OpenDLL.FileName;
    if (!OfferIntoProgramFolder(chosen)) return;
    // The folder is dropped because ComboPostChange looks in the program folder and turns down a
    // name with a folder part.
    const std::string name = ExtractFileName(chosen);
    SetEditText(EditDLL, name);
    Instrument.PostDLL = name;
}

// Typed text is stored as it stands; whether it is a bare file name is tested when the library is
// loaded.
void TFormSetUp::EditDLLChange() { Instrument.PostDLL = QStringToAnsi(EditDLL->text()); }

// ---- Options -----------------------------------------------------------------------------------

void TFormSetUp::CheckAutoSaveClick() { App.NoAutoState = CheckAutoSave->isChecked(); }
void TFormSetUp::CheckGraphClick() { Sweep.NoGraphUpdate = CheckGraph->isChecked(); }
void TFormSetUp::CheckSyncClick() { Instrument.SyncFStart = CheckSync->isChecked(); }
void TFormSetUp::ComboSyncChange() { App.SyncInf = ComboSync->currentIndex(); }
void TFormSetUp::CheckFileClick() { Sweep.Debug = CheckFile->isChecked(); }
void TFormSetUp::CheckNoNormClick() { Sweep.NoRef = CheckNoNorm->isChecked(); }
// This and the next handler store a flag and send nothing to the instrument themselves.
void TFormSetUp::CheckRFOffClick() { Core.DDS2Off = CheckRFOff->isChecked(); }
void TFormSetUp::CheckLOOffClick() { Core.DDS1Off = CheckLOOff->isChecked(); }
void TFormSetUp::CheckBox3Click() { App.SlowLPTOption = CheckBox3->isChecked(); }

void TFormSetUp::BSweepClick() {
    ShowMessage(SweepStatisticsText(Sweep.SeriesSweepCount, Sweep.SyncSampleMin, Sweep.SyncSampleMax, App.SampleRate,
                                    Sweep.MeanSweepTime));
}

// ---- Signal generator --------------------------------------------------------------------------

void TFormSetUp::Edit2Change() {
    if (UpdatingControls) return;
    double value = 0;
    if (!ReadEditFloat(Edit2, value)) {
        RefuseEdit(Edit2);
        return;
    }
    // The LO follows the RF at a fixed distance: 10 MHz with an LOOffset of 12000 Hz sets DDS1 to
    // 10012000 Hz.
    Core.DDS2Freq = value * SigGenUnitFactor(ComboBox2);
    Core.DDS1Freq = Core.DDS2Freq + LOOffset;
    SetDDSFrequencies();
}

void TFormSetUp::Edit6Change() {
    if (UpdatingControls) return;
    double value = 0;
    if (!ReadEditFloat(Edit6, value)) {
        RefuseEdit(Edit6);
        return;
    }
    // Here the RF stays and the LO moves. A negative entry puts the LO below the RF.
    LOOffset = value * SigGenUnitFactor(ComboBox4);
    Core.DDS1Freq = Core.DDS2Freq + LOOffset;
    SetDDSFrequencies();
}

void TFormSetUp::ComboBox2Change() {
    // A new unit keeps the frequency and rewrites the number: 5 in MHz becomes 5000 in kHz.
    // Edit2Change then reads it back with the new factor.
    SetEditText(Edit2, FloatToStr(Core.DDS2Freq / SigGenUnitFactor(ComboBox2)));
    Edit2Change();
}

void TFormSetUp::ComboBox4Change() {
    // Rounding to hundredths of a hertz first removes tiny remainders from earlier unit
    // conversions, which would otherwise show up as long decimals.
    SetEditText(Edit6, FloatToStr(std::round(LOOffset * 100) / 100 / SigGenUnitFactor(ComboBox4)));
    Edit6Change();
}

void TFormSetUp::StepSigGen(double deltaHz) {
    double value = 0;
    if (!ReadEditFloat(Edit2, value)) {
        RefuseEdit(Edit2);
        return;
    }
    const double factor = SigGenUnitFactor(ComboBox2);
    double stepped = 0;
    // If no stepped value results, the field and both DDS stay as they are.
    if (!SteppedFrequency(value, factor, deltaHz, stepped)) return;
    // The step is made in Hz and converted back to the shown unit: 5 MHz plus 1000 Hz gives 5.001.
    SetEditText(Edit2, FloatToStr(stepped / factor));
    Edit2Change();
}

void TFormSetUp::Edit2MouseWheel(bool up) { StepSigGen(up ? WheelStep : -WheelStep); }

// Index 3 selects 1000 Hz; an index beyond the table takes the nearest end.
void TFormSetUp::WheelStepClick(int index) { WheelStep = WheelSteps[std::clamp(index, 0, 8)]; }

}  // namespace quib
