// app/FormSetUp.h
#pragma once
#include "app/PaintBox.h"
#include "app/RadioGroup.h"
#include "app/SetupMixer.h"
#include "instrument/CaptureThread.h"
#include "state/AppState.h"
#include "core/gui/LineChart.h"
#include "core/gui/WheelEdit.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"

#include <QDialog>

#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;

namespace quib {

// Messages of the hardware setup dialog. The capture threads post their buffers under these
// numbers (the block is the buffer), the dialog posts the automatic setup's start to itself.
constexpr uint32_t WM_SETUP_PROGRESS = WM_USER + 0;     // rate measurement: buffer searched (WParam)
constexpr uint32_t WM_SETUP_RATE_RESULT = WM_USER + 1;  // rate measurement: a channel is done
constexpr uint32_t WM_SETUP_DELAY_RESULT = WM_USER + 3; // delay measurement: correlation computed
constexpr uint32_t WM_SETUP_LEVEL_MAIN = WM_USER + 4;   // test capture buffers, main device
constexpr uint32_t WM_SETUP_LEVEL_AUX = WM_USER + 5;    // the same, auxiliary device
constexpr uint32_t WM_SETUP_RATE_MAIN = WM_USER + 6;    // rate measurement buffers, main device
constexpr uint32_t WM_SETUP_RATE_AUX = WM_USER + 7;     // the same, auxiliary device
constexpr uint32_t WM_SETUP_DELAY_BLOCK = WM_USER + 8;  // delay measurement buffers
constexpr uint32_t WM_SETUP_AUTODETECT = WM_USER + 9;   // audio auto-detection
constexpr uint32_t WM_SETUP_AUTOSETUP = WM_USER + 10;   // start the automatic audio setup

// "PC and Instrument Hardware Related Setup": how the built-in analyzer is reached, which
// capture devices carry its audio and how that audio is timed, its DDS chips and clocks, and a
// set of run-time options. Created once, shown and hidden many times; every activation fills
// the controls from the program's settings again. Most controls write their setting at once;
// closing applies the rest to the instrument and the sweep.
//
// The handlers are spread over files by tab: FormSetUp.cpp (the window, refresh, activation,
// messages, close), FormSetUpInstrument.cpp (interface, model, test set, DDS clocks, profiles),
// FormSetUpAudio.cpp (capture devices and settings), FormSetUpLevel.cpp (test capture and level
// display), FormSetUpMisc.cpp (misc tab, signal generator, temperature), FormSetUpTiming.cpp
// (sample-rate measurement), FormSetUpSystemTiming.cpp (audio-delay measurement and its plots),
// FormSetUpUSB.cpp (USB maintenance, parallel-port test) and FormSetUpAutoSetup.cpp (audio
// auto-detection and the automatic setup); FormSetUpCreate.cpp builds the controls.
class TFormSetUp : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetUp(QWidget* parent = nullptr);
    ~TFormSetUp() override;

    // ---- The window ---------------------------------------------------------------------------
    QTabWidget* PageControl1;
    QWidget* TabInterface;      // "Interface Type"
    QWidget* TabUSB;            // "USB Settings"
    QWidget* TabAudioSource;    // "Audio Settings"
    QWidget* TabAudioLevel;     // "Audio Level"
    QWidget* TabAuxAudioLevel;  // "Aux. Audio Level"
    QWidget* TabCal;            // "Calibrate System Timing"
    QWidget* TabInstrument;     // "Instrument Settings"
    QWidget* TabMisc;           // "Misc. Settings"
    QStatusBar* StatusBar1;
    QTimer* TimerTestAudio;      // 40 ms while "Test Audio" runs
    QTimer* TimerUSBStartSweep;  // one-shot start of the rate measurement's sweep
    QTimer* TimerTemp;           // 500 ms while the misc tab shows
    TOpenDialog OpenProf;
    TSaveDialog SaveProf;
    TOpenDialog OpenHex;
    TOpenDialog OpenDLL;

    // ---- Interface tab ------------------------------------------------------------------------
    QRadioButton* R0;
    QRadioButton* R1;
    QRadioButton* R2;
    QLabel* L0;
    QLabel* L1;
    QLabel* L2;
    QFrame* PanelLPT1;
    QLabel* LabelAdr;  // "LPT IO Address ="
    QLineEdit* EditLPT;
    QLabel* LabelHex;  // "Hex"
    QPushButton* BLPT;  // "Test Speed"
    QFrame* PanelLPT2;  // the pin test
    // Output lines (check boxes write them) and input lines (shapes show them) of the port.
    QCheckBox* cbStrobe;
    std::array<QCheckBox*, 8> cbData{};  // "2 Data0" .. "9 Data7"
    QCheckBox* cbAutoFeed;
    QCheckBox* cbInit;
    QCheckBox* cbSelIn;
    QLabel* shAck;
    QLabel* shBusy;
    QLabel* shPE;
    QLabel* shSelect;
    QLabel* shError;

    // ---- USB tab ------------------------------------------------------------------------------
    QPushButton* ButtonScan;    // "Rescan USB Bus"
    QPushButton* ButtonTest;    // "Test USB Interface"
    QPushButton* ButtonVerify;  // "Verify Firmware"
    QPushButton* ButtonFlash;   // "Flash Firmware"
    QPushButton* Button11;      // hidden: switches the instrument on
    QListWidget* ListBox1;
    QProgressBar* Gauge1;
    QComboBox* ComboDevs;
    QLabel* Label20;            // "QUIB Energy Settings:"
    QLabel* Label2;             // "Firmware Energy Settings"
    QComboBox* ComboPowerUp;    // "OFF on power up", "ON on power up"
    QLabel* Label21;            // "Software Energy Settings"
    QComboBox* ComboEnergy;  // "QUIB always OFF", "QUIB always ON", "ON if software started"
    QPushButton* ButtonSerial;  // "Change QUIB USB Identifier", hidden until the first close
    QLabel* LSerial;
    QLabel* Label35;            // "New Serial Number (digits only!)"
    QLineEdit* MaskESerial;     // four digits
    QPushButton* ButtonSerialChange;  // "Change Now!"
    QPushButton* ButtonAbortSerial;   // "Abort"

    // ---- Audio tab ----------------------------------------------------------------------------
    QGroupBox* GroupBoxAudio;  // "Audio Capture Device"
    QComboBox* ComboAudioDevice;
    QComboBox* ComboDest;
    QComboBox* ComboRecCon;
    TRadioGroup* RadioGroup1;  // "ADC Resolution": "8 Bit", "16 Bit", "24 Bit"
    QComboBox* ComboSamplerate;
    QToolButton* RecordSpeedButton;  // "Test Audio", a toggle
    QLabel* LabelMin;
    QLabel* LabelMax;
    QCheckBox* CheckAuxDevice;  // "Auxiliary Audio Capture Device available"
    QGroupBox* GroupBoxBufs;    // "Misc Audio Settings"
    QLineEdit* EditBufSz;
    QLineEdit* EditSamples;
    QLabel* LabelIFCaption;  // "=> IF =", or the Shannon error
    QLabel* LabelIF;
    QLineEdit* EditOverhead;
    QLineEdit* EditPost;
    QLabel* LabelSampleTime;
    QPushButton* Button7;  // "Calibrate Sample Rate"
    QLabel* LRSRate;
    QComboBox* CW;   // analysis windowing: "none", "<40kHz", "always"
    QComboBox* CWT;  // "Rect.", "Blackman", "Blackman2", "Hanning", "Hamming"
    QComboBox* ComboRef;
    QComboBox* ComboOver;
    QComboBox* ComboNoSync;
    QGroupBox* GroupBoxAuxAudio;  // "Auxiliary Audio Capture Device"
    QComboBox* ComboAuxAudioDevice;
    QComboBox* ComboAuxDest;
    QComboBox* ComboAuxRecCon;
    TRadioGroup* RadioGroup2;
    QLabel* LabelAuxMin;
    QLabel* LabelAuxMax;
    QGroupBox* GroupBoxAux;  // "Auxiliary Audio Settings"
    QLabel* LAuxRSRate;
    QComboBox* ComboAuxRef;
    QPushButton* BAutoAudio;  // "Auto-Setup Audio Devices"
    QComboBox* CAutoAudio;    // "check USB codecs only", "check all codecs"
    QProgressBar* ProgressBar1;

    // ---- Level tabs ---------------------------------------------------------------------------
    QFrame* PAudioLevel;
    TPaintBox* PaintBox1;  // main left
    TPaintBox* PaintBox2;  // main right
    QLabel* LLeft;
    QLabel* LRight;
    QToolButton* SpeedButton1;       // "Thru" / "Reflect"
    QToolButton* SpeedButtonAudio2;  // "Test Audio" / "Stop"
    QPushButton* ButtonPP;  // hidden tuning buttons "++", "+", "--", "-", "Reset"
    QPushButton* ButtonP;
    QPushButton* ButtonMM;
    QPushButton* ButtonM;
    QPushButton* Button1;
    QGroupBox* GroupVol;  // "Level"
    QSlider* TrackVol;    // 1..100
    QGroupBox* GroupBoxLeft;   // "Volume L"
    QGroupBox* GroupBoxRight;  // "Volume R"
    QSlider* TrackBarLeft;     // 1..65535
    QSlider* TrackBarRight;
    QFrame* PAuxAudioLevel;
    TPaintBox* PaintBox3;  // auxiliary left
    TPaintBox* PaintBox4;  // auxiliary right
    QLabel* LAuxLeft;
    QLabel* LAuxRight;
    QGroupBox* GroupAuxVol;
    QSlider* TrackAuxVol;
    QGroupBox* AuxGroupBoxLeft;
    QGroupBox* AuxGroupBoxRight;
    QSlider* AuxTrackBarLeft;
    QSlider* AuxTrackBarRight;

    // ---- System timing tab --------------------------------------------------------------------
    TLineChart* PaintBoxKorr;  // the correlation curve over the lags
    TLineChart* PaintBoxData;  // the recorded reference channel with the switching times
    QPushButton* ButtonCal;    // "Recalibrate"

    // ---- Instrument tab -----------------------------------------------------------------------
    QGroupBox* GroupBoxDDS1;  // "LO DDS"
    QComboBox* ComboBox1;     // LO type
    QLineEdit* Edit1;         // LO clock, MHz
    QComboBox* ComboBox5;     // LO multiplier "1".."20", "auto"
    QCheckBox* CLOXout;       // "enable crystal out pin"
    QLabel* LClockLO;
    QGroupBox* GroupBoxDDS2;  // "RF DDS"
    QComboBox* ComboBox3;     // RF type
    QLineEdit* Edit3;         // RF clock, MHz
    QComboBox* ComboBox6;     // RF multiplier
    QCheckBox* CRFXout;
    QLabel* LClockRF;
    QComboBox* ComboPre;      // premultiplier
    QLabel* Label15;          // "x" before it
    QLabel* Label26;          // the premultiplier's text after it
    QToolButton* SpeedLevel;  // "low RF level" / "high RF level", a toggle
    QComboBox* ComboInjection;  // "high side injection", "low side injection"
    QLabel* LVType;           // "QUIB Type:"
    QComboBox* ComboQUIB_;    // the model
    QComboBox* ComboControlS11;  // "S11 = low", "S11 = high"
    QLabel* Label16;          // "S-Parameter Test Set:" / "RF-IV Test Set Settings:"
    QComboBox* ComboTestBox;  // "none", "manual control", "auto control"
    QComboBox* ComboControlTestBox;  // "forward = high", "forward = low"
    QLabel* Label18;          // "Switch Delay:"
    QLineEdit* EditDelay;
    QLabel* Label17;          // "ms"
    QPushButton* BSave;       // "save profile"
    QPushButton* BLoad;       // "load profile"
    QGroupBox* GroupCSweep;   // "Custom Sweep Scheme"
    QLineEdit* ERA;
    QLineEdit* ERB;
    QLineEdit* ERC;
    QLineEdit* ELA;
    QLineEdit* ELB;
    QLineEdit* ELC;
    QGroupBox* GroupCalF;     // "Calibrate Clock Frequency"
    QPushButton* BCalF;
    QLabel* LFCal1;           // "Enter measured frequency:"
    QLineEdit* EFCal;
    QLabel* LFCal2;           // "MHz"
    QPushButton* BFDone;
    QPushButton* BFCancel;

    // ---- Misc tab -----------------------------------------------------------------------------
    QGroupBox* GroupBox4;     // default master calibration, logging, post-processing
    QLineEdit* EditMC;
    QPushButton* Button2;     // "Browse and Load Master Cal."
    QComboBox* ComboLog;
    QComboBox* ComboDataLoggingMode;
    QLineEdit* EditLogDir;
    QPushButton* Button10;    // "Browse"
    QComboBox* ComboPost;
    QLineEdit* EditDLL;
    QPushButton* ButtonDLL;
    QGroupBox* GroupBox3;     // special and debug settings
    QCheckBox* CheckAutoSave;
    QCheckBox* CheckGraph;
    QCheckBox* CheckSync;
    QComboBox* ComboSync;
    QPushButton* BSweep;      // sweep statistics
    QCheckBox* CheckFile;
    QCheckBox* CheckNoNorm;
    QCheckBox* CheckRFOff;
    QCheckBox* CheckLOOff;
    QCheckBox* CheckBox3;
    QGroupBox* GroupBoxSG;    // "Signal Generator"
    TWheelEdit* Edit2;        // RF frequency in the unit of ComboBox2
    QComboBox* ComboBox2;
    QLineEdit* Edit6;         // "Frequency Offset LO - RF" in the unit of ComboBox4
    QComboBox* ComboBox4;
    QPushButton* Button3;     // "+M"
    QPushButton* Button4;     // "+k"
    QPushButton* Button5;     // "+"
    QPushButton* Button6;     // "-M"
    QPushButton* Button8;     // "-k"
    QPushButton* Button9;     // "-"
    QMenu* PopupRFGen;
    std::array<QAction*, 9> WheelStepItems{};  // N1, N10Hz1, ..., N100MHz1
    QGroupBox* GroupBoxTemp;  // "Instrument Monitoring"
    QLabel* LabelTemp;
    QLineEdit* EditTOffs;
    QMenu* PopupTemp;
    QAction* ResetTemperatureCalibration1;
    QAction* STemp;           // "Show Temperature on Main Screen"

    // ---- Window state -------------------------------------------------------------------------
    bool UpdatingControls = false;  // the dialog itself changes controls: handlers skip side effects
    bool CaptureRunning = false;    // a capture of this window (test audio, a timing calibration) runs
    bool AutoSetupOnActivate = false;
    bool AutoSetupBusy = false;
    bool AutoSetupCancelled = false;
    bool AutoSetupFinished = false;
    bool AutoSetupSucceeded = false;
    bool ScanningDevices = false;
    bool CaptureStarted = false;    // a test capture of the auto-detection runs
    std::string StatusPrefix;       // before the level readout in the status bar
    int ListBoxHeight = 0;
    int32_t MainDestination = 0;    // the selected mixer destinations
    int32_t AuxDestination = 0;
    int32_t RecordingLineSelected = -1;  // the line found selected at creation, -1 none
    double LOOffset = 0;            // Hz, the signal generator's LO - RF
    double WheelStep = 1e6;         // Hz per wheel notch over Edit2
    int32_t CalModelIndex = 0;      // the model when the clock calibration started
    double MeasuredCalFrequency = 10e6;  // Hz, the counter reading
    // Level display: the last block of each input, the sample count shown, the extremes.
    int32_t LevelSampleCount = 0;
    std::array<std::vector<int32_t>, 4> LevelArrays;  // main left, main right, aux left, aux right
    int32_t MainMin = 0, MainMax = 0, AuxMin = 0, AuxMax = 0;

    // ---- The window's handlers (FormSetUp.cpp) -------------------------------------------------
    // Fills every control from the settings ("refresh"); nothing while a capture runs.
    void FormCreate();
    void FormActivate();
    void FormShow();
    void FormDeactivate();
    // True when the window may close.
    bool FormCloseQuery();
    void FormClose();
    void FormKeyPress(int key);
    void FormResize();
    void PageControl1Change();
    void TabAudioShow();
    void UpdateAutoSetupButton();
    void SetCaptureControlsEnabled(bool busy, bool allowTest);
    void ReapplyBufferSize();
    void RestoreRecordingSelection();
    HWND Handle() const { return WindowHandle; }

    // ---- Interface, model, test set, sweep scheme (FormSetUpInstrument.cpp) -----------------
    void R0Click();
    void L0Click();
    void L1Click();
    void L2Click();
    void ComboQUIB_Change();
    void ComboQUIBChange();
    void QUIB10();
    void QUIB20();
    void QUIB2x();
    void QUIB30();
    void SpeedLevelClick();
    void ComboInjectionChange();
    void ComboControlS11Change();
    void ComboTestBoxChange();
    void ComboControlTestBoxChange();
    void EditDelayChange();
    void ERAChange();
    void ERBChange();
    void ERCChange();
    void ELAChange();
    void ELBChange();
    void ELCChange();
    // DDS clocks, multipliers, premultiplier and the clock calibration.
    void ComboBox1Change();
    void ComboBox3Change();
    void ComboBox5Change();
    void ComboBox6Change();
    void Edit1Exit();
    void Edit3Change();
    void ComboPreChange();
    void ApplyPremultiplierSelection();
    bool CheckOverclock();
    void CRFXoutClick();
    void CLOXoutClick();
    void BCalFClick();
    void EFCalChange();
    void BFDoneClick();
    void BFCancelClick();
    // Instrument profiles.
    void BSaveClick();
    void BLoadClick();

    // ---- Audio tab (FormSetUpAudio.cpp) --------------------------------------------------------
    void ComboAudioDeviceEnter();
    void ComboAudioDeviceChange();
    void ComboDestChange();
    void ComboRecConChange();
    void TrackBarLeftChange();
    void ComboSamplerateChange();
    void RadioGroup1Click();
    void EditSamplesExit();
    void EditOverheadChange();
    void EditPostChange();
    void EditBufSzChange();
    void ComboRefChange();
    void ComboOverChange();
    void ComboNoSyncChange();
    void CheckAuxDeviceClick();
    void ComboAuxAudioDeviceEnter();
    void ComboAuxAudioDeviceChange();
    void ComboAuxDestChange();
    void ComboAuxRecConChange();
    void AuxTrackBarLeftChange();
    void RadioGroup2Click();
    void ComboAuxRefChange();
    void ResetSampleRateCalibration();
    void SetMainMixerVolume(int32_t destination, int32_t line, int32_t right, int32_t left);
    void SetAuxMixerVolume(int32_t destination, int32_t line, int32_t right, int32_t left);

    // ---- Test capture and level display (FormSetUpLevel.cpp) ----------------------------------
    void RecordSpeedButtonClick();
    void SpeedButtonAudio2Click();
    void LPTTestAudio();
    void USBTestAudio();
    void TimerTestAudioTimer();
    void WMLevelBlock(TMessage& message, bool aux);
    void TabAudioLevelShow();
    void SpeedButton1Click();
    void LLeftClick();
    void LAuxLeftClick();
    void ButtonPPClick();
    void ButtonPClick();
    void ButtonMMClick();
    void ButtonMClick();
    void Button1Click();
    void PaintLevelBox(int box);

    // ---- Misc tab, signal generator, temperature (FormSetUpMisc.cpp) -------------------------
    void TabMiscShow();
    void TabMiscHide();
    void TimerTempTimer();
    void EditTOffsChange();
    void ResetTemperatureCalibration1Click();
    void EditMCChange();
    void Button2Click();
    void Button10Click();
    void ComboLogChange();
    void EditLogDirChange();
    void EditLogDirExit();
    void ComboDataLoggingModeChange();
    void ComboPostChange();
    void EditDLLChange();
    void ButtonDLLClick();
    void CheckAutoSaveClick();
    void CheckGraphClick();
    void CheckSyncClick();
    void ComboSyncChange();
    void BSweepClick();
    void CheckFileClick();
    void CheckNoNormClick();
    void CheckRFOffClick();
    void CheckLOOffClick();
    void CheckBox3Click();
    void Edit2Change();
    void Edit6Change();
    void ComboBox2Change();
    void ComboBox4Change();
    void StepSigGen(double deltaHz);  // the six step buttons
    void Edit2MouseWheel(bool up);
    void WheelStepClick(int index);   // N1Click .. N100MHz1Click

    // ---- The sample-rate measurement (FormSetUpTiming.cpp) -----------------------------------
    void Button7Click();
    void USBCalFrameRate();
    void LPTCalFrameRate();
    void StopRateCalibration();
    void TimerUSBStartSweepTimer();
    void WMRateCalResult(TMessage& message);
    void WMRateCalBlock(TMessage& message, bool aux);
    // Runs on the timer thread: sends the second time mark of the parallel-port measurement.
    void RateCalTimerTick();
    // ---- The audio-delay measurement (FormSetUpSystemTiming.cpp) ------------------------------
    void TabCalShow();
    void ButtonCalClick();
    // A delay measurement that cannot go on: capture stopped, the device groups given back.
    void AbandonDelayCalibration(const std::string& status);
    // Runs on the timer thread: one switching step of the delay measurement.
    void DelayStepTick();
    void WMDelayCalBlock(TMessage& message);
    void WMDelayCalResult(TMessage& message);
    void PaintBoxKorrPaint();
    void PaintBoxDataPaint();
    // Kills the multimedia timer Sweep.SweepTimerId when one runs.
    void StopSweepTimer();

    // The measurements' time-stamp table (1001 entries, sized at activation): rate measurement
    // [0], [1] main mark positions, [2], [3] the parallel-port marks' counter times, [4], [5]
    // aux mark positions; delay measurement [0] the capture start, [1] .. [51] the switching
    // steps, counter ticks until the correlation turns them into sample positions. The timer
    // thread writes the step entries; the GUI thread reads them only once DelayStepCounter shows
    // the timer finished (or after it killed the timer).
    std::vector<int64_t> CalTimestamps;
    int32_t DelayCalPass = 0;      // 0 or 123: every "Recalibrate" measures twice, keeps the second
    int32_t DelayStepCount = 51;
    std::atomic<int32_t> DelayStepCounter{-20};  // starts at -20: warm-up ticks without switching
    std::vector<int32_t> CorrelationCurve;  // sums of lags 0..200; after the result as plotted
    int32_t CorrelationMax = 0;
    bool DelayDataReady = false;
    double TimeWindowStart = 0, TimeWindowEnd = 0;  // s, the span of the data plot
    // The USB maintenance (FormSetUpUSB.cpp).
    void ButtonScanClick();
    void ComboDevsChange();
    void ButtonTestClick();
    void ButtonFlashClick();
    void ButtonVerifyClick();
    void ButtonSerialClick();
    void ButtonSerialChangeClick();
    void ButtonAbortSerialClick();
    void Button11Click();
    void TabUSBShow();
    // Fills an empty device list with the analyzers of the last bus scan.
    void ShowKnownUSBDevices();
    void TabUSBExit();
    void ComboEnergyChange();
    void ComboPowerUpChange();
    // The parallel port's address, speed test and pin test.
    void EditLPTExit();
    void BLPTClick();
    void PinClick(QCheckBox* box);  // cbStrobeClick, cbData0Click .. cbSelInClick
    void UpdateLPTStatusLights();
    // Picks the USB interface test's random value pairs; tests replace it.
    std::function<uint32_t()> EchoRandom;
    // The audio auto-detection, the automatic setup and the small handlers that belong to it
    // (FormSetUpAutoSetup.cpp).
    void WMAutoDetect(TMessage& message);
    void BAutoAudioClick();
    // The silent setup: 0 done; 1 not a model 1..3; 2 no instrument; 3 aborted while looking for
    // it; 4 model 3 on an external clock; 5 aborted during the detection; 6 detection failed;
    // 7 the sample-rate calibration failed.
    int32_t AutoSetup(int32_t calibrate);
    bool RunAudioAutoDetect(bool verbose);
    bool CalibrateSampleRateAndWait();
    bool CheckInstrumentPresent(bool verbose);
    void FreeCaptureThreads();
    bool PageControl1Changing();
    void TabInstrumentHide();
    void CAutoAudioChange();
    void CWChange();
    void TrackVolChange();
    void TrackAuxVolChange();
    void STempClick();

    // The mixers of the two inputs (the sound server's sources with the mixer option on); tests
    // install fakes before the first refresh.
    std::unique_ptr<TSetupMixer> MainMixer;
    std::unique_ptr<TSetupMixer> AuxMixer;
    // Lists the mixers of the system; tests replace it.
    std::function<std::vector<std::string>()> ListMixers;
    // Shows the clock-multiplier table window for the automatic multipliers, modeless; it calls
    // Done when it closes. The main window installs it; without one "auto" shows no window.
    std::function<void(std::function<void()> done)> OnShowMultiplierWindow;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // Escape and the window's close button go through the close request.
    void reject() override;

private:
    void CreateInterfaceTab();
    void CreateUSBTab();
    void CreateAudioTab();
    void CreateLevelTabs();
    void CreateInstrumentTab();
    void CreateMiscTab();
    void CreateCalTab();
    void LayoutCalTab();
    void ComputeDelayCorrelation();
    void WriteDelayDebugFiles(const std::vector<int32_t>& reference) const;
    void ConnectHandlers();
    void HandleMessage(TMessage& message);
    void SetTabShown(QWidget* tab, bool shown);
    bool TabShown(QWidget* tab) const;
    void ShowStatus(const std::string& text);
    void ClearStatus();
    void StoreBounds();
    void ApplyStoredBounds();
    void EnableMainWindow(bool enabled);
    void RecomputeSweepTiming();
    void ReopenInterface();
    // Parts of the refresh.
    void RefreshInstrumentTab();
    void RefreshAudioTab();
    bool RefreshDeviceLists();  // False: the mixer option is on and there is no mixer
    void RefreshUSBTab();
    void RefreshMiscTab();
    void RefreshTestSet();
    void ShowEffectiveClocks();
    void ProgramTestTone(double rfHz);
    void SetEditText(QLineEdit* edit, const std::string& text);
    bool ReadEditFloat(QLineEdit* edit, double& value);
    bool ReadEditInt(QLineEdit* edit, int32_t& value);
    void RefuseEdit(QLineEdit* edit);
    void CustomSchemeChange(QLineEdit* edit, int planIndex, double unit);
    void MultiplierChange(bool lo);
    void TypeChange(bool lo);
    void ClockEditChange(bool lo);
    void RecordingLineChange(bool aux);
    void SliderChange(bool aux);
    void DeviceChange(bool aux);
    void DestinationChange(bool aux);
    void ApplyPreset(int model);
    void ShowMultiplierWindow();
    bool IsUSBReady() const;
    double SigGenUnitFactor(const QComboBox* combo) const;
    void LayoutLevelTabs();
    void ShowSampleTime(double rate);
    bool StartTestCapture(bool withAux);
    void ShowTestCaptureRunning();  // the test capture started: its controls, status and timer
    void StopTestCapture();
    void ShowTestAudioButtons(bool down);
    void TuneLevelTab(double deltaF, bool showOffset);
    void ShowCodecLevel(const std::string& device, QSlider* slider, QGroupBox* group, int32_t& setting);

    // The auto-detection's steps.
    bool StartAutoCapture(int32_t deviceNumber);
    bool WaitCaptureStarted();
    void StopAutoCapture();
    void CheckCodecProperties();
    void RestoreCodecMixer(const TAutoDev& device);
    void KeepDetectedDevices();
    void ApplyUnityLevel(int channel);
    void PostAutoDetectPhase(int32_t phase);
    void FailAutoDetect(const std::string& message, const std::string& logLine);
    bool RecordNextDevice();
    void SetTestFrequencies(double rfHz, double loHz);
    void AutoDetectRecordPhase(int32_t phase, const char* errorLog);
    void AutoDetectStart();
    bool AutoDetectFormatCheck();
    void AutoDetectEvaluate();
    void ShowPage(QWidget* page);
    bool WaitAutoSetupFinished();
    void PrepareAutoSetup(bool verbose);
    void SelectNetworkAnalyzerMode();
    // The sample-rate measurement: the auxiliary input's part runs; the first mark of each input
    // was found; the last sample of each input's previous block; inputs done; the buffer numbers
    // that end the searches; the marks' positions (0, 1 main, 4, 5 aux); the marks' distance in
    // time; the optional data files.
    bool RateCalRunning = false;
    bool MainMarkFound = false, AuxMarkFound = false;
    int32_t MainLastSample = 0, AuxLastSample = 0;
    int32_t RateCalChannelsDone = 0;
    int32_t RateCalMaxBuffers = 0, FirstMarkBufferLimit = 0;
    double RateCalIntervalMs = 0;
    // The parallel-port timings: the LO that puts the tone into the audio band (the LO 160 kHz
    // higher takes it out again), the counter time of the second mark, the second mark sent; the
    // timer's identifier for its own callback.
    double ToneOnLO = 0;
    int64_t RateCalEndTime = 0;
    std::atomic<bool> RateCalSecondMarkSent{false};
    std::atomic<int32_t> TimerIdForTick{-1};
    // The delay measurement's recording (frames of the main device), buffers received, and the
    // reference channel reduced to one byte a frame for the data plot.
    TCapBuffer DelayCapture;
    int32_t DelayCalBuffers = 0;
    std::vector<int32_t> DelayReference;
    std::vector<int8_t> DelayReduced;
    std::ofstream MainRateCalFile, AuxRateCalFile;
    // The auto-detection's test captures, one at a time.
    std::vector<std::unique_ptr<TCaptureP>> AutoCaptureThreads;

    HWND WindowHandle = 0;
    // Set while the close applies the dialog: it waits with messages running, and an activation
    // that arrives meanwhile must not refresh the dialog or lock the main window again.
    bool Closing = false;
    int PreviousPage = -1;
    bool PageChanging = false;
    bool ReturningFromPrompt = false;     // the window lost the focus to a message box
    bool RecordingSelectionTaken = false;
    int32_t PreviousModelIndex = -1;
    int32_t PreviousDeviceIndex = -1;
    int32_t PreviousAuxDeviceIndex = -1;
};

// The one hardware setup dialog of the run, while it exists.
inline TFormSetUp* FormSetUp = nullptr;

}  // namespace quib
