// The main window's life: its start-up steps (again at every family switch), the data
// initialisation that ends the program's start-up, showing and activating it, the close that
// may be refused and the close that saves and unloads, the end of the desktop session and the
// system's suspend and resume.
#include "app/FormMain.h"

#include "app/CloseQuery.h"
#include "app/CommandLine.h"
#include "app/ShellHooks.h"
#include "calibration/CalKitModel.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/FrequencyPlan.h"
#include "core/InstrumentLevels.h"
#include "core/Help.h"
#include "core/Links.h"
#include "core/NumberFormat.h"
#include "core/OSInfo.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "core/gui/ScreenHelpers.h"
#include "files/DataFileReader.h"
#include "files/MasterCalFiles.h"
#include "instrument/AnalyzerDLLInterface.h"
#include "instrument/CaptureThread.h"
#include "instrument/CodecLibrary.h"
#include "instrument/LibUSBBinding.h"
#include "instrument/PostProcessLibrary.h"
#include "instrument/ProcessLibraries.h"
#include "instrument/USBMaintenance.h"
#include "instrument/USBSweepLoad.h"
#include "instrument/UUSB.h"
#include "instrument/gui/F_FUW.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "measure/SweepControl.h"
#include "measure/RemoteSweepView.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/ScreenSaver.h"
#include "scripting/parser/CustomParser.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QSlider>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace quib {

namespace {

// Writes only when Core.DebugLevel is strictly above the given level: Log(-1, ...) already writes
// at debug level 0, Log(0, ...) needs at least 1 and Log(4, ...) at least 5.
void Log(int32_t aboveLevel, const std::string& text) {
    if (Core.DebugLevel > aboveLevel) WriteDebugLog(text);
}

// The built-in instrument answered: its parallel-port hardware or its USB device.
bool HardwareAnswered() {
    // The control mode picks the flag that counts, so an open USB device does not answer for a
    // program set to the parallel port, nor the other way round.
    return (IsParallelPortControl(App.ControlMode) && Instrument.LPTDriverReady) ||
           (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen);
}


// Waits after the system has resumed until the USB bus is back, and between the two direction
// switches that wake a test set.
constexpr int32_t ResumeWaitMs = 3000;
constexpr int32_t TestSetWakeMs = 500;

}  // namespace

// ---- Creation ----------------------------------------------------------------------------------

void TFormMain::FormCreate() {
    // App.StartingUp marks the parts that belong to the first run alone: the links, both library
    // scans, the stored libraries and the memory dump. InitializeData clears it, so a later run
    // passes them by and repeats the rest.
    GetCodePageInfo();
    App.ForceASCIIMode = CheckFileExists(ProgramFolder() + "ForceASCII");
    PwrSweep->setVisible(App.InstrumentType > BuiltInModel1);
    Core.OSCode = LogSystemInformation();
    InitHelpSystem();
    LoadCodecDLL();
    if (App.StartingUp) {
        LoadLinks();
        const size_t links = Core.LinkList.size();
        for (size_t i = 0; i < LinkItems.size(); ++i) {
            // Menu items beyond the list are hidden: with 3 links and 5 items, items 0 to 2 get a
            // caption and 3 and 4 disappear. Links beyond the last item are not shown.
            LinkItems[i]->setVisible(i < links);
            if (i < links) LinkItems[i]->setText(AnsiToQString(Core.LinkList[i].Caption));
        }
        Home2->menuAction()->setVisible(links > 0);
    }
    QF6TVNA2->setVisible(HasSecondFamilyFiles() != 0);
    SetZoomMenus(false);
    // The libraries are listed before the settings are read (a stored library is named by its
    // place in the list) and again after, when the settings have said which ones are listed.
    if (App.StartingUp) ScanDLLDeviceMenus(false);
    LoadAllSettings();
    if (App.StartingUp) {
        ScanDLLDeviceMenus(true);
        LoadSettingsLibraries();
    }

    LoadMultiplierTables();

    EnforceClick(-1);
    ApplyScreenDpi();
    CreateMarkerSymbols();
    ApplyTransparentScreen();

    HardresetDDS1->setVisible(App.EnableReset && App.InstrumentType == BuiltInModel3);
    PowercycleQUIB1->setVisible(App.EnableReset);
    // The order matters: the codec flag is first narrowed by the audio setting and the control
    // mode, and the audio flag is then derived from the narrowed value. Swapped, the audio could
    // be offered without USB control.
    App.AuxCodecAvailable = App.AuxCodecAvailable && App.AuxAudio && App.ControlMode == ControlModeUSB;
    App.AuxAudioAvailable = App.AuxCodecAvailable && App.OperationMode != OperationModeRFIV;
    UpdateToolMenus();
    InitLibUSBAndDataSpaces();

    // The background picture of the last session, when the settings ask for it.
    PictureLayer.Visible = AutoloadBackgroundPicture();

    OperationMode1->menuAction()->setVisible(App.InstrumentType >= BuiltInModelFirst);
    AutosaveMemorySpaces1->setChecked(Files.AutosaveMemorySpaces);
    AutoretrieveMemorySpaces1->setChecked(Files.AutoretrieveMemorySpaces);
    AllocatePointArrays();

    if (IsInstrumentLibrary(App.InstrumentType)) {
        // A library that is already loaded stays as it is; selecting happens only when none is.
        if (!AnalyzerDLLLoaded()) SelectDLLDevice();
    } else if (IsQF6TFamily(App.InstrumentType)) {
        // The QF6T family has no driver in this program: nothing answers.
        QF6TVNA1->setVisible(true);
        QF6TVNA1->setChecked(true);
        QUIB1->setChecked(false);
    } else if (IsBuiltInModel(App.InstrumentType)) {
        setWindowTitle(QStringLiteral("QX7MRL  -  Vector Network Analyzer Software"));
        Find_USB_Devices();
        // The search comes before the interface is set up, and the open flag is read only after
        // both, so that usbOpen tells the outcome of this attempt. The resume in WMPowerBroadcast
        // keeps the same order.
        InitInterface(false);
        const bool usbOpen = App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen;
        if (HardwareAnswered()) FindSoundDevices();
        // The request is used up here. Cleared together with setting the premultiplier, it cannot
        // overwrite a later choice at the next run of these steps.
        if (App.InstrumentType == BuiltInModel3 && App.DefaultPremultRequest) {
            Core.PremultiplierIndex = 10;
            Core.AutoPremultiplier = true;
            App.DefaultPremultRequest = false;
        }
        // The dump is made at debug level 5 exactly and during start-up only. Each memory is
        // logged only if its read succeeded, and the flash length depends on the model: 32768 from
        // BuiltInModel3 on, 8192 below it.
        if (usbOpen && Core.DebugLevel == 5 && App.StartingUp) {
            WriteDebugLog("Firmware v" + IntToStr(Instrument.FirmwareVersion[0]) + "." +
                          IntToStr(Instrument.FirmwareVersion[1]));
            if (ReadUSBFlash()) LogHexDump(App.InstrumentType >= BuiltInModel3 ? 32768 : 8192, "Flash");
            if (ReadUSBEEPROM()) LogHexDumpEnciphered(512, "EEPROM");
            WriteDebugLogRaw("END");
        }
        if (usbOpen) {
            // Energy modes 1 and 2 switch the power on here, any other value switches it off. Both
            // calls share one try, so a failing SetUSBPreMult skips the power command as well; the
            // error goes to the status display and the start-up continues.
            try {
                if (App.InstrumentType == BuiltInModel3) SetUSBPreMult();
                SetUSBPower(Instrument.USB_EnergyMode == 1 || Instrument.USB_EnergyMode == 2 ? 1 : 0);
            } catch (const EUSBError& e) {
                ShowInstrumentStatus(e.what());
            }
        }
        HideOverloadAndNoSyncLabels();
        if (App.SampleRateUncalibrated)
            StatusBar1->showMessage(StatusBar1->currentMessage() + QStringLiteral("    Recalibrate Sampling Rate!"));
        ForwdClick();
        if (!HardwareAnswered()) ShowInstrumentStatus("No QUIB hardware detected!");
    }
    Sweep.SweepRequester = RequesterSweepButtons;
}

bool TFormMain::IsDataClientInstance() const {
    if (App.DataClientMode) return true;
    TTextFile f;
    if (!f.Open(ProgramFolder() + "QUIB.ini")) return false;
    int32_t id = 0;
    return ReadKeyInteger(f, "DLL_ID=", id) && id == DLLIDDataClient;
}

// The frequency plan has to be up to date before the grid is filled. App.StartingUp is cleared
// only after that, and the segment build comes last because it has to run with the flag already
// down.
void TFormMain::InitializeData() {
    ReloadCalibrationState();
    // The generators' plan for the IF, with the reference clock the instrument reported.
    UpdateFrequencyPlan();
    FillFrequencyGrid();
    ShowSweepRange();
    EnableSweepControls(true);
    Log(-1, "Data initialized");
    Timer2->start();
    DeleteFileForced(ProgramFolder() + "statistics");
    App.StartingUp = false;
    CompileAllModels();
    UpdateFrequencyMeter();
    // The grid above was built while starting, without the instrument's segment table: the
    // first sweep needs it.
    if (IsBuiltInModel(App.InstrumentType) && App.ControlMode == ControlModeUSB) BuildUSBSegments();
}

// FormCreate has to come first: InitializeData works with the settings it loads and the instrument
// it opens.
void TFormMain::StartInstrument() {
    FormCreate();
    InitializeData();
}

// ---- Show and activation -----------------------------------------------------------------------

void TFormMain::FormShow() {
    Log(4, "Showing FormMain...");
    // The storage screen of the last run is shown as its setting says until the activation
    // loads its pictures; an inactive one has no pictures to keep.
    if (!FirstShowDone && StorageScreenToLoad) {
        if (Display.StorageScreenActive)
            ShowStorageScreenState();
        else
            Off3Click();
    }
    FirstShowDone = true;
    FillFrequencyGrid();
    if (IsBuiltInModel(App.InstrumentType) && App.InstrumentType > BuiltInModel1) UpdateFrequencyMeter();
    Timer3->start();
    Log(4, "FormMain shown.");
}

void TFormMain::FormActivate() {
    // The wizard, the question and the setup can take the activation away and give it back, which
    // brings changeEvent here again while the first call is still waiting. The flag turns such
    // nested calls away, so every way out below has to clear it.
    if (Activating) return;
    Activating = true;
    Log(4, "Activating FormMain...");
    KeepOnScreen(this);

    // An aborted wizard closes the program. The flag is lowered before close(), since a refused
    // close leaves the window in use and its next activation must not be ignored.
    if (Instrument.LaunchFirmwareWizard && F_FUW) {
        if (F_FUW->exec() == mrAbort) {
            Activating = false;
            close();
            return;
        }
    }

    // This method runs at every activation, so the request is cleared before the file is loaded:
    // the file named on the command line is taken once, even if loading it activates the window
    // again.
    if (App.LoadCommandLineFile && !App.CommandLineParams.empty()) {
        App.LoadCommandLineFile = false;
        if (const auto file = CommandLineDataFile(App.CommandLineParams)) {
            StatusBar1->showMessage(StatusBar1->currentMessage() +
                                    AnsiToQString("   File \"" + file->FileName + "\" loaded."));
            std::string name = file->FileName;
            LoadDataFile(file->Kind, file->Target, name);
        }
    }
    raise();

    // Settings the hardware needs are missing: the setup is offered, where the program has it.
    if (!Files.InstrumentIniComplete && ShellHooks.ShowSetupDialog) {
        if (IsQF6TFamily(App.InstrumentType)) {
            OpenSetup(false);
        } else if (HardwareAnswered()) {
            // A bypassed mixer leads to the offer of Auto-Setup instead of the plain setup.
            // Declining calls the CloseSetup hook where there is one. The question can return with
            // the next activation as long as the settings stay incomplete.
            const bool autoSetup = IsMixerBypassed();
            const std::string question = autoSetup ? "Want to run Auto-Setup?" : "Want to open Setup?";
            if (MessageBox("Informations missing in ini-Files.\n\r" + question, "WARNING", MB_OKCANCEL | MB_TOPMOST) ==
                IDOK)
                OpenSetup(autoSetup);
            else if (ShellHooks.CloseSetup)
                ShellHooks.CloseSetup();
        }
    }

    if (TCalibrationSweepView* calibration = CalibrationSweepView()) calibration->ShowCalibrationState(false);
    // setValue raises the slider's change signal just as a user's move does; the flag is up
    // meanwhile to mark the change as the program's own.
    Instrument.FillingControls = true;
    TrackTXL->setValue(AttCodeToLevel(Sweep.SigGenAmp));
    Instrument.FillingControls = false;

    if (App.ControlMode == ControlModeUSB && App.PowerLevelsAvailable && Instrument.USBDeviceOpen) {
        try {
            // Three cases: with the generator panel open and the generator off, the modulation is
            // waited out and both levels go to 0; with the generator on, nothing is sent and its
            // output stays untouched; without the panel, the normal levels are sent.
            if (SigGenPanelVisible() && !SGON->isChecked()) {
                if (Instrument.ModulationAvailable) WaitUSBModulationStopped(0);
                SetUSBPowerLevels(0, 0);
            } else if (!SigGenPanelVisible()) {
                SendUSBPowerLevels();
            }
        } catch (const EUSBError&) {
            // The levels are sent again with the next sweep.
        }
    }
    // Cleared before the load, so the pictures are loaded by one activation only. FormShow looks
    // at the same flag, which is why it has to stay set until here.
    if (StorageScreenToLoad) {
        StorageScreenToLoad = false;
        SS_LoadClick();
    }
    Log(4, "FormMain activated.");
    Activating = false;
}

// showNormal is called only for a minimized window, because it would also take a maximized one
// back to its normal size.
void TFormMain::BringToFront() {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

// ---- Closing -----------------------------------------------------------------------------------

bool TFormMain::FormCloseQuery() {
    if (Instrument.ModulationAvailable && SigGenPanelVisible()) {
        SetModulationMode(1);
        try {
            if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen) SendUSBPowerLevels();
        } catch (const EUSBError&) {
            // An instrument that is gone keeps no levels.
        }
        TSGA->stop();
    }

    // DecideClose judges a snapshot of the state; the code after it only carries the decision out.
    TCloseQueryState state;
    state.VersionCheckBusy = CallHook(ShellHooks.VersionCheckBusy, false);
    state.HelpDownloadBusy = CallHook(ShellHooks.HelpDownloadBusy, false);
    state.UninterruptibleSweepRunning = !Sweep.SweepIdle && UninterruptibleSweep();
    state.InstrumentType = App.InstrumentType;
    state.SweepButtonDown = SpeedButtonSweep->isChecked();
    state.SoundDeviceBusy = Instrument.CaptureMainRunning || Instrument.CaptureAuxRunning;
    const TCloseDecision decision = DecideClose(state);

    bool canClose = decision == TCloseDecision::Close;
    // The close is refused but the wish is remembered: the sweep is asked to stop at its end,
    // after which another attempt no longer meets it.
    if (decision == TCloseDecision::RefuseSweepRunning) Sweep.StopAfterSweep = true;
    // These three refusals leave the running work alone, so the sweep timer goes on. Every other
    // decision ends it, including the refusals that stop a sweep below.
    if (decision != TCloseDecision::RefuseVersionCheck && decision != TCloseDecision::RefuseHelpDownload &&
        decision != TCloseDecision::RefuseSweepRunning)
        KillSweepTimer();
    switch (decision) {
        // setChecked raises no clicked signal, so the handler is called by hand. The button is
        // then read again: if the handler has put it back down, the sweep did not stop and the
        // close is refused after all. Otherwise two rounds of about 10 ms let pending events
        // through.
        case TCloseDecision::StopLibrarySweep:
            SpeedButtonCont->setChecked(false);
            SpeedButtonSweep->setChecked(false);
            SpeedButtonSweepClick();
            canClose = !SpeedButtonSweep->isChecked();
            if (canClose) WaitProcessing(2);
            break;
        case TCloseDecision::RefuseQF6TSweep:
            MarkSweepStopped();
            break;
        case TCloseDecision::RefuseSoundDeviceBusy:
            SpeedButtonSweep->setChecked(false);
            SpeedButtonSweepClick();
            break;
        default:
            break;
    }
    if (!canClose) {
        if (*CloseDecisionText(decision)) ShowStatus(CloseDecisionText(decision));
        // A script may be waiting for the outcome, so a refusal sets the remote status to 1 and
        // lets the script continue.
        if (Scripting.RemoteMode) {
            Scripting.RemoteStatus = 1;
            if (TRemoteSweepView* remote = RemoteSweepView()) remote->ContinueScript();
        }
    }
    return canClose;
}

void TFormMain::FormClose() {
    // A second call returns at once, so nothing is saved or unloaded twice. The order below is
    // fixed: first the hardware, then whatever is saved, then the libraries, and the defaults
    // last.
    if (App.Closing) return;
    ShutdownCapture(3);
    App.Closing = true;
    // The zoom is undone before the settings are saved, so that they are not stored with the
    // zoomed view still active.
    if (Display.ZoomActive) Unzoom1Click();
    const bool usbOpen =
        IsBuiltInModel(App.InstrumentType) && App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen;
    // Only energy mode 2 switches the instrument off at the end; in the other modes its power is
    // left as it is.
    if (usbOpen && Instrument.USB_EnergyMode == 2) {
        try {
            SetUSBPower(0);
        } catch (const EUSBError&) {
            // An instrument that is gone is off anyway.
        }
    }
    // The entry is tested because it is an optional function pointer. It has to be called before
    // UnloadLibUSB, after which it would point into an unloaded library.
    if (LibUSB().usb_shutdown) LibUSB().usb_shutdown();
    CloseDataClients();
    Timer1->stop();
    Timer2->stop();
    CustomParser.reset();
    ForwdClick();
    if (Display.StorageScreenActive) SS_SaveClick();
    const bool saveMemorySpaces = Files.AutosaveMemorySpaces && !Scripting.RemoteMode;
    if (saveMemorySpaces && ShellHooks.SaveMemorySpaces && !ShellHooks.SaveMemorySpaces())
        Log(-1, "Memory spaces not saved");
    SaveFrequencyList();
    CloseToolWindows();
    // Has to stay ahead of ReleaseLibraries and ResetToDefaults, which deselect the instrument
    // library and replace the values being saved.
    SaveSettingsOnClose();
    HoldOffScreenSaver(false);
    ReleaseLibraries();
    StopDebugLog();
    UnloadLibUSB();
    ResetToDefaults(App.PresetKind);
}

void TFormMain::ReleaseLibraries() {
    UnloadSwitchDLL();
    UnloadPostProcessDLL();
    UnloadCounterDLL();
    // Before the defaults replace the instrument code, which would no longer name the library.
    if (AnalyzerDLLLoaded()) DeselectDLLDevice();
}

// Once App.Closing is set, the question is not asked again. An ignored event keeps the window
// open; an accepted one follows only after FormClose has saved and unloaded everything.
void TFormMain::closeEvent(QCloseEvent* event) {
    if (!App.Closing && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    if (QuitWhenClosed) QCoreApplication::quit();
}

// Qt sends ActivationChange both when the window gains and when it loses the activation, hence the
// isActiveWindow test. During the close, FormActivate must not work on state that is being taken
// down.
void TFormMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !App.Closing) FormActivate();
}

// Each round sleeps 10 ms and then handles the waiting events, so 300 rounds last at least 3
// seconds. User input and timers can run inside this call, and callers have to expect state to
// change across it.
void TFormMain::WaitProcessing(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        QThread::msleep(10);
        QApplication::processEvents();
    }
}

// ---- The desktop session -------------------------------------------------------------------------

void TFormMain::WMQueryEndSession() {
    // Saves what FormClose saves of pictures, memory spaces and settings, but unloads nothing and
    // leaves App.Closing alone, so the program can go on working if the session does not end after
    // all.
    Log(0, "WM_QUERYENDSESSION start");
    ShowStatus("System requests to shut down, saving current state!");
    if (Display.StorageScreenActive) SS_SaveClick();
    const bool saveMemorySpaces = Files.AutosaveMemorySpaces && !Scripting.RemoteMode;
    if (saveMemorySpaces && ShellHooks.SaveMemorySpaces) ShellHooks.SaveMemorySpaces();
    SaveSettingsOnClose();
    Log(0, "WM_QUERYENDSESSION end");
}

void TFormMain::WMPowerBroadcast(int32_t event) {
    Log(0, "WM_POWERBROADCAST " + IntToStr(event));
    if (!IsBuiltInModel(App.InstrumentType)) return;
    Log(0, "power message " + IntToStr(event));
    const bool usb = App.ControlMode == ControlModeUSB;
    // 4 announces the suspend and 7 the resume; other events are only logged.
    if (event == 4) {
        Log(0, "system going to suspend operation");
        if (usb && Instrument.USBDeviceOpen) {
            try {
                // The generator is stopped before the power goes, while the instrument can still
                // take commands. An error in any of these steps skips the remaining ones and is
                // logged.
                if (Instrument.ModulationAvailable && SigGenPanelVisible() && SGON->isChecked()) {
                    WaitUSBModulationStopped(0);
                    SGON->setChecked(false);
                    SGONClick();
                }
                SetUSBPower(0);
            } catch (const EUSBError& e) {
                Log(0, e.what());
            }
        }
    } else if (event == 7) {
        Log(0, "system resuming from suspend mode");
        if (usb) {
            // 3000 / 10 gives 300 rounds of 10 ms. Searching for devices only makes sense after
            // that, and the power is restored only if the device was opened again.
            WaitProcessing(ResumeWaitMs / 10);
            Find_USB_Devices();
            InitInterface(true);
            if (Instrument.USBDeviceOpen) {
                try {
                    SetUSBPower(Instrument.USB_EnergyMode != 0 ? 1 : 0);
                } catch (const EUSBError& e) {
                    Log(0, e.what());
                }
            }
        }
        if (App.TestSetAvailable) {
            // The test set wakes by one switch to the other side and back.
            const bool forward = Sweep.MeasDirection == 0;
            // The side in use was noted before the first switch, because the click changes it.
            // With direction 0 the set goes backward, waits 500 / 10 = 50 rounds and returns to
            // forward.
            if (forward)
                BackwdClick();
            else
                ForwdClick();
            WaitProcessing(TestSetWakeMs / 10);
            if (forward)
                ForwdClick();
            else
                BackwdClick();
        }
    }
}

}  // namespace quib
