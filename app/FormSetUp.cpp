// The hardware setup dialog as a whole: creation, the refresh from the settings, activation and
// show, its messages, and the close with what it applies to the instrument and the sweep.
#include "app/FormSetUp.h"

#include "app/FormMain.h"
#include "app/SetupRules.h"
#include "calibration/MasterCal.h"
#include "core/BusyWait.h"
#include "core/DebugLog.h"
#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "core/OSInfo.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/gui/ScreenHelpers.h"
#include "instrument/CaptureThread.h"
#include "instrument/USBDevices.h"
#include "instrument/USBSweepLoad.h"
#include "instrument/UUSB.h"
#include "measure/FrequencyGrid.h"
#include "measure/SweepControl.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "platform/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <random>

namespace quib {

// Builds the window in a fixed order: the empty tab pages come first because the Create functions
// fill them, the handlers are connected once every control exists, and FormCreate runs last
// because it writes the settings into those controls. Adding the tabs makes the first one current
// before currentChanged is connected, so no page handler runs during construction until
// FormCreate.
TFormSetUp::TFormSetUp(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle("PC and Instrument Hardware Related Setup");
    ListMixers = &ListSoundMixers;
    // The generator is moved into the lambda and seeded once, so successive calls walk through one
    // random sequence. The lambda must be mutable because each call advances the generator's
    // state.
    EchoRandom = [generator = std::mt19937(std::random_device{}())]() mutable { return uint32_t(generator()); };

    PageControl1 = new QTabWidget(this);
    TabInterface = new QWidget;
    TabUSB = new QWidget;
    TabAudioSource = new QWidget;
    TabAudioLevel = new QWidget;
    TabAuxAudioLevel = new QWidget;
    TabCal = new QWidget;
    TabInstrument = new QWidget;
    TabMisc = new QWidget;
    PageControl1->addTab(TabInterface, "Interface Type");
    PageControl1->addTab(TabUSB, "USB Settings");
    PageControl1->addTab(TabAudioSource, "Audio Settings");
    PageControl1->addTab(TabAudioLevel, "Audio Level");
    PageControl1->addTab(TabAuxAudioLevel, "Aux. Audio Level");
    PageControl1->addTab(TabCal, "Calibrate System Timing");
    PageControl1->addTab(TabInstrument, "Instrument Settings");
    PageControl1->addTab(TabMisc, "Misc. Settings");
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(StatusBar1);

    TimerTestAudio = new QTimer(this);
    TimerTestAudio->setInterval(40);
    TimerUSBStartSweep = new QTimer(this);
    TimerUSBStartSweep->setSingleShot(true);
    TimerTemp = new QTimer(this);
    TimerTemp->setInterval(500);

    OpenProf.Filter = SaveProf.Filter = "profile files (*.prf)|*.prf";
    OpenProf.DefaultExt = SaveProf.DefaultExt = "prf";
    OpenHex.Filter = "Intel hex files|*.hex";
    OpenHex.DefaultExt = ".hex";
    OpenHex.InitialDir = ProgramFolder() + "firmwares";
    // The post-processing library is a shared object here.
    OpenDLL.Filter = "dynamic link libraries (*.dlll)|*.so";
    OpenDLL.DefaultExt = "*.so";

    CreateInterfaceTab();
    CreateUSBTab();
    CreateAudioTab();
    CreateLevelTabs();
    CreateInstrumentTab();
    CreateMiscTab();
    CreateCalTab();
    ConnectHandlers();

    // currentChanged arrives after the page has already switched, so a refused change is undone by
    // switching back to PreviousPage. PageChanging makes the handler ignore the second signal
    // which that switch raises; without it the leave and enter steps would run for a move that did
    // not happen.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageChanging) return;
        if (!PageControl1Changing()) {
            PageChanging = true;
            PageControl1->setCurrentIndex(PreviousPage);
            PageChanging = false;
            return;
        }
        QWidget* previous = PageControl1->widget(PreviousPage);
        // PreviousPage moves on before the leave handlers run, so a further page change started by
        // one of them is judged against the new page.
        PreviousPage = index;
        if (previous == TabMisc) TabMiscHide();
        if (previous == TabInstrument) TabInstrumentHide();
        if (previous == TabUSB) TabUSBExit();
        PageControl1Change();
        // FormCreate may restore a page while the dialog is still hidden. The leave handlers have
        // run by then, but the enter handlers wait for a visible window; showEvent makes up for
        // them on the interface, audio, instrument and misc pages.
        if (!isVisible()) return;
        QWidget* page = PageControl1->widget(index);
        if (page == TabInterface || page == TabAudioSource || page == TabInstrument) TabAudioShow();
        if (page == TabAudioLevel || page == TabAuxAudioLevel) TabAudioLevelShow();
        if (page == TabMisc) TabMiscShow();
        if (page == TabCal) TabCalShow();
        if (page == TabUSB) TabUSBShow();
    });
    PreviousPage = PageControl1->currentIndex();
    // Entering either audio group from outside refreshes the dialog, so the device lists show
    // what the system offers now.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The new focus widget is null when the whole application loses the focus, which is no
        // entry into a group.
        if (!now || CaptureRunning) return;
        // Only crossing a group's border counts: moving between two controls of one group does
        // nothing, while moving from the main group to the auxiliary group refreshes. The return
        // limits it to one refresh per focus change.
        for (QGroupBox* group : {GroupBoxAudio, GroupBoxAuxAudio})
            if (group->isAncestorOf(now) && !(old && group->isAncestorOf(old))) {
                FormCreate();
                return;
            }
    });

    new TMessageWindow(this, [this](TMessage& message) { HandleMessage(message); });
    WindowHandle = GetWindowHandle(this);
    FormSetUp = this;
    FormCreate();
}

TFormSetUp::~TFormSetUp() {
    StopSweepTimer();  // its callbacks reach into this window
    if (CaptureRunning) ShutdownCapture(3);
    // Cleared only when it still points here, so destroying this dialog does not wipe the pointer
    // to another one that has registered itself since.
    if (FormSetUp == this) FormSetUp = nullptr;
}

// ---- Small helpers -----------------------------------------------------------------------------

void TFormSetUp::SetTabShown(QWidget* tab, bool shown) { PageControl1->setTabVisible(PageControl1->indexOf(tab), shown); }

bool TFormSetUp::TabShown(QWidget* tab) const { return PageControl1->isTabVisible(PageControl1->indexOf(tab)); }

void TFormSetUp::ShowStatus(const std::string& text) { StatusBar1->showMessage(AnsiToQString(text)); }

void TFormSetUp::ClearStatus() { StatusBar1->clearMessage(); }

void TFormSetUp::SetEditText(QLineEdit* edit, const std::string& text) { edit->setText(AnsiToQString(text)); }

bool TFormSetUp::ReadEditFloat(QLineEdit* edit, double& value) {
    return TryStrToFloat(QStringToAnsi(edit->text()), value);
}

bool TFormSetUp::ReadEditInt(QLineEdit* edit, int32_t& value) {
    return TryStrToInt(QStringToAnsi(edit->text()), value);
}

// A text that does not convert: the beep, the focus back, the setting unchanged.
void TFormSetUp::RefuseEdit(QLineEdit* edit) {
    ErrorBeep();
    edit->setFocus();
}

// The lock spans several methods: TabAudioShow disables the main window and FormClose enables it
// again. A path that leaves the dialog without FormClose would keep the main window dead. Without
// a main window this does nothing.
void TFormSetUp::EnableMainWindow(bool enabled) {
    if (FormMain) FormMain->setEnabled(enabled);
}

// x() and y() include the window frame while width() and height() do not. move() and resize() in
// ApplyStoredBounds use the same conventions, so storing and restoring repeatedly does not make
// the window drift or grow.
void TFormSetUp::StoreBounds() {
    TWindowBounds& b = Files.WindowBounds[wtFPCS];
    b = {x(), y(), width(), height()};
}

void TFormSetUp::ApplyStoredBounds() {
    const TWindowBounds& b = Files.WindowBounds[wtFPCS];
    if (!WindowBoundsStored(b)) return;
    move(b.Left, b.Top);
    // A stored size below the minimum is raised to it: FormCreate sets a minimum height of at
    // least 480 before it calls this, so a stored height of 300 comes back as 480 or more.
    resize(std::max(b.Width, minimumWidth()), std::max(b.Height, minimumHeight()));
}

// The main window's own InitInterface is preferred. Without a main window the free function of the
// same name is called, and a USB error ends as text in the status bar instead of leaving this
// method; other exceptions pass through.
void TFormSetUp::ReopenInterface() {
    if (FormMain)
        FormMain->InitInterface(true);
    else
        try {
            InitInterface(true);
        } catch (const EUSBError& e) {
            ShowStatus(e.what());
        }
}

// The sweep's timing follows the interface and the audio settings; the sweep is loaded anew.
void TFormSetUp::RecomputeSweepTiming() {
    Sweep.USBReloadNeeded = true;
}

// ---- Refresh -----------------------------------------------------------------------------------

void TFormSetUp::FormCreate() {
    // Refreshing would rewrite the controls and device lists under a running capture, so the call
    // is dropped, not postponed; the next activation or entry into an audio group tries again.
    if (CaptureRunning) return;
    // The minimum size keeps the audio tab's groups side by side.
    setMinimumSize(GroupBoxAudio->sizeHint().width() + GroupBoxBufs->sizeHint().width() + 20,
                   std::max(480, PageControl1->minimumSizeHint().height()));
    ListBoxHeight = ListBox1->height();
    // Every refresh returns the wheel over the signal generator's frequency to 1 MHz per notch.
    WheelStep = 1e6;

    // The tabs that depend on the interface are shown or hidden before the stored page is
    // restored, so that a page hidden meanwhile gives way to the USB tab.
    SetTabShown(TabCal, App.ControlMode == ControlModeLPT0);
    SetTabShown(TabUSB, App.ControlMode == ControlModeUSB);
    // Done once per request: the flag is cleared below, so later activations leave the user on the
    // page in front. An index outside the tabs yields a null page and is treated like a hidden
    // one.
    if (App.RestoreSetupPage) {
        QWidget* page = PageControl1->widget(App.SetUpPanel);
        PageControl1->setCurrentWidget(page && TabShown(page) ? page : TabUSB);
        App.RestoreSetupPage = false;
    }

    ComboControlS11->setCurrentIndex(App.ControlS11S21 ? 1 : 0);
    // The two overload settings are packed into a number, 1 for StopOnOvld and 2 for
    // StopAtOnceOnOverload; with both set, OverloadIndexForBits gets 3.
    ComboOver->setCurrentIndex(
        OverloadIndexForBits((Sweep.StopOnOvld ? 1 : 0) | (Sweep.StopAtOnceOnOverload ? 2 : 0)));
    ComboNoSync->setCurrentIndex(NoSyncIndexForPolicy({Sweep.StopOnNosync, Sweep.RestartOnNosync, Sweep.SilentNoSync}));
    // setCurrentIndex raises no change signal when the index stays the same, so the handler is
    // called directly to run in either case.
    ComboNoSyncChange();

    if (App.RestoreSetupBounds) {
        ApplyStoredBounds();
        App.RestoreSetupBounds = false;
    }

    // The address is shown in hexadecimal with at least three digits: 888 appears as 378.
    SetEditText(EditLPT, IntToHex(uint32_t(Core.LPTAddress), 3));
    ComboEnergy->setCurrentIndex(std::clamp(Instrument.USB_EnergyMode, 0, 2));

    // The radio buttons always show the interface in use; a change of them is applied by their
    // handler at once.
    UpdatingControls = true;
    const std::array<QRadioButton*, 3> radios{R0, R1, R2};
    // The clamp keeps an unexpected stored mode inside the three-element array. It relies on the
    // mode constants running from 0 to 2 in the order of R0, R1, R2.
    radios[size_t(std::clamp(App.ControlMode, ControlModeLPT0, ControlModeUSB))]->setChecked(true);
    UpdatingControls = false;

    SetTabShown(TabCal, App.ControlMode == ControlModeLPT0);
    SetTabShown(TabUSB, App.ControlMode == ControlModeUSB);
    PanelLPT1->setVisible(IsParallelPortControl(App.ControlMode));
    PanelLPT2->setVisible(IsParallelPortControl(App.ControlMode));

    RefreshInstrumentTab();
    RefreshUSBTab();
    // On failure the refresh stops here, so the audio, test set and misc controls below keep what
    // they showed before. Closing the box reactivates the window; changeEvent recognises that and
    // does not refresh again, which would bring up the same box.
    if (!RefreshDeviceLists()) {
        ErrorBeep();
        MessageBox("No Audio Device Installed!", "ERROR", MB_OK | MB_ICONERROR);
        return;
    }
    RefreshAudioTab();
    CheckFile->setChecked(Sweep.Debug);
    ComboRef->setCurrentIndex(Sweep.LeftChannel ? 1 : 0);
    ComboAuxRef->setCurrentIndex(Sweep.AuxLeftChannel ? 1 : 0);
    if (!IsMixerInactive()) ComboRecConChange();
    CheckNoNorm->setChecked(Sweep.NoRef);
    CheckRFOff->setChecked(Core.DDS2Off);
    CheckLOOff->setChecked(Core.DDS1Off);
    RefreshTestSet();
    RefreshMiscTab();
}

// ---- Activation, show, deactivation -------------------------------------------------------------

void TFormSetUp::FormActivate() {
    // Flags left over from an earlier use are dropped before the refresh. FormCloseQuery refuses
    // to close while either of the two running flags is set, so a stale one would hold the window
    // open.
    App.SetupAbortRequested = false;
    App.USBTestRunning = false;
    App.USBRescanRunning = false;
    FormCreate();
    StatusPrefix.clear();

    ComboQUIBChange();
    CRFXout->setChecked(Core.DDS2XOut);
    CLOXout->setChecked(Core.DDS1XOut);
    // The crystal output boxes apply to one combination only, model 1 with an AD9951 as RF DDS.
    // Their checks are set in any case, and only the visibility depends on it.
    const bool crystalOut = App.InstrumentType == BuiltInModel1 && Core.DDS2Type == DDSTypeAD9951;
    CRFXout->setVisible(crystalOut);
    CLOXout->setVisible(crystalOut);

    // Resized only when needed: a timer thread of a running measurement may be writing to it.
    if (CalTimestamps.size() != 1001) CalTimestamps.assign(1001, 0);
    ShowStatus(Format("Real Sampling Rate = %7.1f samples/sec", {App.SampleRate}));
    // A new status message replaces the one before, so for an uncalibrated rate the request to
    // calibrate is what stays visible, not the rate shown just above.
    if (App.SampleRateUncalibrated) {
        LRSRate->setText("Sample Rate = UnCal.");
        LAuxRSRate->setText("Sample Rate = UnCal.");
        ShowStatus("Calibrate Sampling Rate!");
    } else {
        LRSRate->setText(AnsiToQString(Format("Measd. Sample Rate = %5.1f", {App.SampleRate})));
        LAuxRSRate->setText(AnsiToQString(Format("Measd. Sample Rate = %5.1f", {App.AuxSampleRate})));
    }

    ResetFrequencyPlan();
    if (PageControl1->currentWidget() == TabMisc)
        TimerTemp->start();
    else
        TimerTemp->stop();
    TabAudioLevelShow();
    // Posted instead of called, so the automatic setup starts from the message loop after this
    // activation has finished. HandleMessage receives it and presses the button.
    if (AutoSetupOnActivate) PostMessage(WindowHandle, WM_SETUP_AUTOSETUP, -1, -1);
}

// Runs from showEvent. When USB is selected for a model above BuiltInModel0 but no device is open,
// the bus is scanned first, so that the device list and the automatic setup button below reflect
// the result.
void TFormSetUp::FormShow() {
    if (App.InstrumentType > BuiltInModel0 && App.ControlMode == ControlModeUSB && !Instrument.USBDeviceOpen)
        ButtonScanClick();
    ShowKnownUSBDevices();
    ScanningDevices = false;
    AutoSetupBusy = false;
    KeepOnScreen(this);
    // The premultiplier belongs to the newest model only.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboPre, Label15, Label26})
        w->setVisible(App.InstrumentType > BuiltInModel2);
    Label16->setText(App.OperationMode == OperationModeRFIV ? "RF-IV Test Set Settings:"
                                                            : "S-Parameter Test Set:");
    ComboTestBox->setEnabled(App.OperationMode != OperationModeRFIV &&
                             App.OperationMode != OperationModeTwoBridges);
    TabAudioLevelShow();
    UpdateAutoSetupButton();
    STemp->setChecked(App.DispTemp);
    // The stored numbers serve directly as list positions, so the order of the entries in CW and
    // CWT must match the meaning of the settings.
    CW->setCurrentIndex(Sweep.AnalysisWindowing);
    CWT->setCurrentIndex(Sweep.AnalysisWindow);
}

void TFormSetUp::FormDeactivate() { StoreBounds(); }

void TFormSetUp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
    QWidget* page = PageControl1->currentWidget();
    if (page == TabInterface || page == TabAudioSource || page == TabInstrument) TabAudioShow();
    if (page == TabMisc) TabMiscShow();
}

void TFormSetUp::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (PageControl1->currentWidget() == TabMisc) TabMiscHide();
}

// Gaining activation refreshes the dialog, losing it stores the window bounds. Nothing happens
// while the window is hidden or FormClose is at work.
void TFormSetUp::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isVisible() || Closing) return;
    if (isActiveWindow()) {
        // Coming back from a message box of this window is no activation: the refresh would
        // show the same box again.
        if (!ReturningFromPrompt) FormActivate();
        ReturningFromPrompt = false;
    } else {
        // A modal widget being active at the moment of deactivation marks a message box. The next
        // activation then skips the refresh and clears the flag, so exactly one activation is
        // skipped.
        ReturningFromPrompt = QApplication::activeModalWidget() != nullptr;
        FormDeactivate();
    }
}

void TFormSetUp::keyPressEvent(QKeyEvent* event) {
    // Escape is caught before QDialog sees it. The base class would only call reject(); this path
    // also sets SetupAbortRequested, so that running work can notice the wish to stop.
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(27);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormSetUp::FormKeyPress(int key) {
    if (key != 27) return;
    App.SetupAbortRequested = true;
    close();
}

// QDialog's own reject() would hide the window without a close event, bypassing both
// FormCloseQuery and FormClose.
void TFormSetUp::reject() { close(); }

void TFormSetUp::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TFormSetUp::wheelEvent(QWheelEvent* event) {
    // The window itself never scrolls: a wheel turn that no control took ends here.
    event->accept();
}

// Labels have no click signal, so their mouse releases are picked up here, as is the focus
// entering the two device lists. The event is always handed on, so the controls still react
// normally.
bool TFormSetUp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == L0) L0Click();
        if (watched == L1) L1Click();
        if (watched == L2) L2Click();
        if (watched == LLeft || watched == LRight) LLeftClick();
        if (watched == LAuxLeft || watched == LAuxRight) LAuxLeftClick();
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == ComboAudioDevice) ComboAudioDeviceEnter();
        if (watched == ComboAuxAudioDevice) ComboAuxAudioDeviceEnter();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormSetUp::PageControl1Change() { ClearStatus(); }

void TFormSetUp::TabAudioShow() {
    EnableMainWindow(false);
    // Puts the instrument into its idle state: the sweep is stopped before the device is loaded
    // and the idle segment sent. While a capture of this window runs, its sweep is left alone.
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen && !CaptureRunning) {
        StopUSBSweep();
        LoadUSBDevice();
        SendUSBIdleSegment();
    }
    UpdateAutoSetupButton();
}

void TFormSetUp::UpdateAutoSetupButton() {
    const bool shown = App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen && IsMixerInactive();
    BAutoAudio->setVisible(shown);
    CAutoAudio->setVisible(shown);
}

// With busy and allowTest both true, everything listed is locked except the two test buttons, so a
// test capture can still be stopped with them. With busy true and allowTest false they are locked
// too. With busy false everything is enabled, whatever allowTest says.
void TFormSetUp::SetCaptureControlsEnabled(bool busy, bool allowTest) {
    for (QWidget* w : std::initializer_list<QWidget*>{ComboAudioDevice, ComboAuxAudioDevice, ComboSamplerate,
                                                      RadioGroup1, RadioGroup2, ComboRecCon, ComboAuxRecCon, ComboDest,
                                                      ComboAuxDest, GroupBoxBufs, GroupBoxAuxAudio, GroupBoxAux,
                                                      CheckAuxDevice, ComboInjection, BAutoAudio})
        w->setEnabled(!busy);
    for (QWidget* tab : {TabCal, TabInterface, TabInstrument, TabUSB})
        PageControl1->setTabEnabled(PageControl1->indexOf(tab), !busy);
    RecordSpeedButton->setEnabled(allowTest || !busy);
    SpeedButtonAudio2->setEnabled(allowTest || !busy);
    // Unlocking also recomputes whether the automatic setup button is visible, since the device or
    // mixer state may have changed meanwhile.
    if (!busy) UpdateAutoSetupButton();
}

void TFormSetUp::ReapplyBufferSize() { EditBufSzChange(); }

void TFormSetUp::RestoreRecordingSelection() {
    if (RecordingLineSelected < 0 || !MainMixer) return;
    MainMixer->SelectLine(MainDestination, RecordingLineSelected);
}

// ---- Messages ----------------------------------------------------------------------------------

void TFormSetUp::HandleMessage(TMessage& message) {
    switch (message.Msg) {
        case WM_SETUP_PROGRESS:
            ProgressBar1->setValue(int(message.WParam));
            break;
        case WM_SETUP_RATE_RESULT:
            WMRateCalResult(message);
            break;
        case WM_SETUP_DELAY_RESULT:
            WMDelayCalResult(message);
            break;
        case WM_SETUP_LEVEL_MAIN:
        case WM_SETUP_LEVEL_AUX:
            WMLevelBlock(message, message.Msg == WM_SETUP_LEVEL_AUX);
            break;
        case WM_SETUP_RATE_MAIN:
        case WM_SETUP_RATE_AUX:
            WMRateCalBlock(message, message.Msg == WM_SETUP_RATE_AUX);
            break;
        case WM_SETUP_DELAY_BLOCK:
            WMDelayCalBlock(message);
            break;
        case WM_SETUP_AUTODETECT:
            WMAutoDetect(message);
            break;
        case WM_SETUP_AUTOSETUP:
            // The flag is cleared before the setup starts, because the setup may cause further
            // activations, and each would post another start while the flag is set.
            AutoSetupOnActivate = false;
            BAutoAudioClick();
            break;
        default:
            break;
    }
}

// ---- Close -------------------------------------------------------------------------------------

void TFormSetUp::closeEvent(QCloseEvent* event) {
    // QDialog::closeEvent is deliberately not called: it calls reject(), which in this class calls
    // close() again.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// A refusal usually also begins the stop, so that a later attempt succeeds: a USB test and the
// automatic setup get an abort flag, a capture is shut down on the spot. A bus rescan cannot be
// interrupted and only yields a message.
bool TFormSetUp::FormCloseQuery() {
    if (App.USBRescanRunning) {
        ShowStatus("Cannot interrupt Rescan USB Bus. Try closing window again when done!");
        return false;
    }
    if (App.USBTestRunning) {
        App.SetupAbortRequested = true;
        ShowStatus("TestUSB aborted. Try closing window again!");
        return false;
    }
    // Set before the test below so that a running automatic setup sees the request even though
    // this attempt to close is refused.
    AutoSetupCancelled = true;
    if (AutoSetupBusy) {
        ShowStatus("AutoSetup aborted. Try closing window again!");
        return false;
    }
    bool canClose = true;
    if (CaptureRunning) {
        canClose = false;
        // Cleared before the shutdown, so code that asks for CaptureRunning from here on, such as
        // the refresh, no longer holds back. This attempt still fails; the next one takes the
        // other branch and checks the clocks.
        CaptureRunning = false;
        ShutdownCapture(1);
        StopSweepTimer();
        ShowStatus("Sound Device Stopped! Try to close the Window again!");
        ShowTestAudioButtons(false);
        TimerTestAudio->stop();
        SetCaptureControlsEnabled(false, true);
        // The delay measurement locks the device group too, and only its result frees it.
        GroupBoxAudio->setEnabled(true);
        ReapplyBufferSize();
        ProgressBar1->hide();
    } else {
        CheckOverclock();
    }
    ScanningDevices = canClose;
    // Also done when the close is refused because of a capture, so the instrument does not go on
    // with that capture's sweep.
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen) {
        StopUSBSweep();
        LoadUSBDevice();
        SendUSBIdleSegment();
    }
    const std::string masterCal = QStringToAnsi(EditMC->text());
    if (IsReservedCalFileName(masterCal)) {
        canClose = false;
        MessageBox(masterCal + " is a reserved filename! Select a different name!", "Error", MB_OK | MB_ICONERROR);
        // The page must come to the front before the field can take the focus.
        PageControl1->setCurrentWidget(TabMisc);
        EditMC->setFocus();
    }
    AutoSetupFinished = true;
    return canClose;
}

// Applies what the controls did not write at once. The order matters: clock and option word go out
// over the connection still open, then the interface is reopened, then power and premultiplier are
// sent, and last the sweep, capture and main window follow the new settings.
void TFormSetUp::FormClose() {
    Closing = true;
    // The guard clears Closing on every way out, an exception included; a flag left set would stop
    // changeEvent from refreshing the dialog ever again.
    struct TClosingGuard {
        bool& Flag;
        ~TClosingGuard() { Flag = false; }
    } closingGuard{Closing};
    StoreBounds();
    App.SetUpPanel = PageControl1->currentIndex();
    TimerTemp->stop();
    // Comes before the USB part, which looks at Core.Premultiplier to decide whether the clock is
    // written.
    ApplyPremultiplierSelection();
    EnableMainWindow(true);

    App.CaptureBufferSamples = CaptureBufferAfterSetup(App.BufferSamples, App.NominalSampleRate);

    Files.InstrumentIniComplete = true;
    // Puts away an unfinished clock calibration entry, so the dialog does not come back with it
    // open.
    for (QWidget* w : std::initializer_list<QWidget*>{LFCal1, EFCal, LFCal2, BFDone, BFCancel}) w->hide();
    ButtonSerial->show();

    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen && IsUSBReady()) {
        if (Core.Premultiplier > 1 || Core.AutoPremultiplier || App.InstrumentType == BuiltInModel2)
            WriteUSBClock(Core.DDS2Clock);
        TOptionWordSettings options;
        options.RFIVMode = App.OperationMode == OperationModeRFIV;
        // In RF-IV mode the device's present option word is read first and handed to
        // ComposeOptionWord; in the other modes DeviceWord keeps its default.
        if (options.RFIVMode) ReadUSBOptions(options.DeviceWord);
        options.TestSetAvailable = App.TestSetAvailable;
        options.TestSetAuto = App.TestSetAuto;
        options.ControlTestSet = App.ControlTestSet;
        options.ControlS11S21 = App.ControlS11S21;
        options.LeftChannel = Sweep.LeftChannel;
        options.TestSetDelay = App.SwitchDelayMs;
        WriteUSBOptions(ComposeOptionWord(options));
    }
    SetPowerLevelsAvailable(false);

    if (App.ControlMode == ControlModeUSB && Instrument.LibUSBLoaded)
        ButtonScanClick();
    else
        ReopenInterface();

    WaitMs(100);
    // Whether the device is open is asked again, because the reopening above may have changed it.
    // A USB error becomes a status text, and the rest of the close still runs.
    try {
        // Energy mode 0, always off, sends 0; modes 1 and 2 both send 1, since the software is
        // running at this point.
        if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen)
            SetUSBPower(Instrument.USB_EnergyMode > 0 ? 1 : 0);
        if (App.InstrumentType == BuiltInModel3 && App.ControlMode == ControlModeUSB &&
            Instrument.USBDeviceOpen)
            SetUSBPreMult();
    } catch (const EUSBError& e) {
        ShowStatus(e.what());
    }

    Display.RedrawRequested = true;
    RecomputeSweepTiming();
    UpdateFrequencyPlan();
    FillFrequencyGrid();

    // The capture is shut down before its thread objects are freed, as a thread still running
    // would use a deleted object.
    ShutdownCapture(2);
    FreeCaptureThreads();
    App.AuxAudioAvailable = App.AuxCodecAvailable && App.OperationMode != OperationModeRFIV;
    if (App.TestSetAuto) {
        Sweep.SweepMask = SelectSweepSParameters();
        PrepareSweepDirection();
    }
    if (FormMain) {
        FormMain->FormResize();
        // A signal generator left on is set up again through its click handler, because the
        // interface has been reopened since.
        if (FormMain->SignalGenerator->isChecked()) FormMain->SGONClick();
        FormMain->UpdateFrequencyMeter();
    }
}

}  // namespace quib
