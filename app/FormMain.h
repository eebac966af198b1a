// app/FormMain.h
#pragma once
#include "core/MainWindowView.h"
#include "instrument/InstrumentView.h"
#include "measure/AudioAnalysisView.h"
#include "measure/SweepView.h"

#include <QMainWindow>

#include <array>
#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolButton;

namespace quib {

// The main window. It carries the diagrams and, around them, the labels through which the
// other subsystems show the instrument's state; the client area is laid out by hand, as the
// layout rules place every label in pixels.
class TFormMain : public QMainWindow,
                  public TMainWindowView,
                  public TInstrumentView,
                  public TSweepView,
                  public TAudioAnalysisView {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    QWidget* Client;  // the client area (the status bar lies below it)
    // The caption of each trace, 1..6, beside its check box: the name of its data source.
    std::array<QLabel*, 7> TraceSourceLabels{};
    // The other controls of each trace, 1..6, created by InitLibUSBAndDataSpaces: its display
    // format's name, its check box, the reference level and the value per division of its
    // scale, and its annotation.
    std::array<QLabel*, 7> TraceFormatLabels{};
    std::array<QCheckBox*, 7> TraceCheckBoxes{};
    std::array<QLabel*, 7> RefLabels{};
    std::array<QLabel*, 7> DivLabels{};
    std::array<QLabel*, 7> AnnotationLabels{};
    QLabel* LPower;     // the transmit level (hint: the LO attenuation)
    QLabel* LAtt_qf6t;  // the QF6T attenuator step
    QGroupBox* GroupSigGen;  // " Signal Generator ", hidden until its menu opens it
    QGroupBox* GroupTX;      // its "Signal Generator RF Level" group
    QLabel* LTXL;            // the generator's output level
    QLabel* LDTXL;           // the generator's level code
    QStatusBar* StatusBar1;

    // The sweep (app/FormMainSweep.cpp). Both buttons latch: down while they run.
    QToolButton* SpeedButtonSweep = nullptr;  // "Single Sweep"; "sweeping" in red while down
    QToolButton* SpeedButtonCont;   // "Continuous"
    QLabel* LabelOff;               // "QUIB is OFF" in place of the buttons
    QWidget* PaintBox1;             // the diagram; its width is the progress shape's full width
    QFrame* ShapeProgress;          // green bar under the diagram, as long as the sweep has come
    QLabel* LOverload;              // the last sweep overloaded the audio input
    QLabel* LNoSync;                // the last sweep's sync pulse was missing
    QLabel* LabelAv;                // averaging: its hint counts the sweeps averaged
    QLabel* LabelCal;               // the calibration in force
    QMenu* PopupCal;
    // The sweep range: start, stop, centre, span, with the sweep-type menu.
    QLabel* Labelfl;
    QLabel* Labelfr;
    QLabel* Labelfc;
    QLabel* Labelfs;
    QMenu* PopupListType;
    QAction* linearsweep;              // "linear sweep"
    QAction* logarithmicsweep;         // "logarithmic sweep"
    QAction* listedsweep;              // "listed sweep"
    QAction* openfrequencylisteditor;  // "open frequency list editor"
    // Indicators.
    QLabel* LTemp;     // the instrument's temperature
    QLabel* LPost;     // post-processing threads
    QLabel* LLogging;  // "  Data logging activated!  "
    QLabel* LDebug;    // "  Debug file activated!  "
    QLabel* LOffset;   // "Offest freq. mode ON!  "
    QTimer* Timer1;    // 40 ms while a sweep reports no progress of its own
    QTimer* Timer2;    // the display timer: redraws what was asked for
    QTimer* Timer3;    // once after the first show

    // The main menu (app/FormMainMenus.cpp); the commands the sweep locks or hides.
    QMenu* File1;
    QMenu* ImportData1;        // "&Import Data"
    QMenu* Save1;              // "Sa&ve"
    QMenu* Retrieve1;          // "&Retrieve"
    QMenu* Preset1;            // "Preset"
    QAction* Exit1;            // "&Exit"
    QMenu* Measure1;           // "&Measure"
    QAction* Calibrate1;       // "&Calibrate"
    QAction* CalibrationKit1;  // "Calibration &Kit"
    QMenu* Direction1;         // "&Direction"
    QAction* Forwd;            // "&Forward (S11,S21)"
    QAction* Backwd;           // "&Reverse (S22,S12)"
    QMenu* SParameters1;       // "&S-Parameters"
    QMenu* TwoPort1;           // "&2-Port"
    QAction* toMemory1;        // "to &Memory   F2"
    QAction* toFile1;          // "to &File"
    QAction* N3Port2;          // "&3-Port    F3"
    QMenu* EnforceSweep1;      // "Enforce Sweep"
    QAction* PwrSweep;         // "Power Sweep"
    QAction* SpecificationTester1;
    QMenu* Settings1;          // "&Settings"
    QAction* Sweep1;           // "&Sweep": the sweep settings
    QMenu* FrequencyRange1;    // "&Frequency Range"
    QAction* LinearSweep1;
    QAction* LogarithmicSweep1;
    QAction* ListedSweep1;
    QMenu* Options1;           // "&Options"
    QMenu* SelectInstrument1;  // "Select Instrument"
    QMenu* ConfigureInstruments;  // "Add to / Remove from Select List"
    QMenu* OperationMode1;     // "&Operation Mode"
    QAction* PowercycleQUIB1;  // "&Powercycle QUIB", hidden unless the setup shows it
    QAction* HardresetDDS1;    // "Hardreset DDS"
    // Main menu "Power &Levels", shown only while the instrument offers programmable levels.
    QAction* PowerLevels;
    QMenu* PopupTXLevel;       // the TX level label's menu ...
    QAction* SetLevels1;       // ... "Set Levels"
    QMenu* PopupSetLevels;     // the one-item menu ...
    QAction* SetLevels2;       // ... "Set Levels"
    QMenu* Tools1;             // "&Tools"
    QAction* MatchingTool1;    // "&Matching Tool"
    QAction* Restoreu1;        // "Restore &Unmatched"
    QAction* CopyDisplayDatatoS2PBuffer1;  // "&Copy Display Data to S2P-Buffer"
    QAction* CrystalAnalyzer1;   // "Crystal &Analyzer"
    QAction* N3PortAnalyzer1;    // "&3-Port Analyzer"
    QMenu* DataClientMain;       // "Data Client"
    QMenu* Help1;
    QAction* About1;             // "A&bout..."

    // Lays out the window for its size and its labels' contents.
    void FormResize();

    // The USB analyzer (app/FormMainInstrument.cpp).
    void PowercycleQUIB1Click();
    void HardresetDDS1Click();
    bool Find_USB_Devices();
    bool InitInterface(bool quiet);

    // The start-up (app/FormMainStartup.cpp): binds the USB library and builds the custom
    // traces' parser and the trace controls; finds the capture devices of the instrument;
    // switches the power-level feature on or off.
    void InitLibUSBAndDataSpaces();
    // The instrument part of the window's creation: the settings files, the USB library and the
    // data, the search for the analyzer, its capture devices and supply; then the range labels,
    // the unlocked commands and the display timer. Ends the program's start-up.
    void StartInstrument();
    // The instrument part of the window's end: capture stopped, supply as the setting says,
    // the instrument state and settings autosaved, the USB library unloaded, the debug log
    // closed.
    void ShutdownInstrument();
    bool FindSoundDevices();
    void SetPowerLevelsAvailable(bool value);

    // The settings files (app/FormMainSettings.cpp). Loading, while the window is created: the
    // dialogs' folders and default states at start, then every settings file; the window takes
    // what it shows of them. Saving: every settings file, a failure shown in an error box.
    void LoadAllSettings();
    bool SaveAllSettings();
    // The window's normal bounds and whether it is maximised, the calibration into the mode's
    // own file, and all settings.
    void AutosaveInstrumentState();
    // The stored bounds, before the window is first shown; maximised when it was.
    void ApplyMainWindowBounds();
    // Closing: the autosave and the dialogs' folders.
    void SaveSettingsOnClose();

    // The four clock-multiplier table files: loaded at start (offering once the newer built-in
    // tables), written with the other settings; False when a file could not be written.
    void LoadMultiplierTables();
    bool SaveMultiplierFiles();

    // The sweep's looks (app/FormMainSweep.cpp). The sweeping look: sweep button down
    // "sweeping" in red, commands locked, progress from zero, the continuous button locked unless
    // it runs the series, the calibration label without its menu, the screen saver held off
    // when "Screensaver=" asks for it. The idle look undoes all of it and starts the display
    // timer.
    void MarkSweepRunning() override;
    void MarkSweepStopped() override;
    // Locks or unlocks the commands that must not run while the hardware sweeps.
    void EnableSweepControls(bool enable) override;
    // The progress text and shape (nothing while "NoGraphUpdate=" is on).
    void ShowSweepProgress() override;
    // The four frequency labels of the sweep range.
    void ShowSweepRange();
    // A sweep that cannot be interrupted takes the menus off the frequency labels until the
    // idle look.
    void RemoveFrequencyLabelMenus() override;
    void Timer1Timer();
    void Timer2Timer();
    // A USB sweep redraws only when it is done: the display timer rests until the idle look.
    void StopDisplayTimer() override;

    // The sweep buttons' handlers: the sweep engine's, for the button's new state.
    void SpeedButtonSweepClick();
    void SpeedButtonContClick();
    bool SweepButtonDown() const override;
    void SetSweepButtonDown(bool down) override;
    void SetSweepButtonEnabled(bool enabled) override;
    bool ContButtonDown() const override;
    void SetContButtonDown(bool down) override;
    void ShowStatus(const std::string& text) override;
    void HideOverloadAndNoSyncLabels() override;
    void SetTemperatureLabel(const std::string& text) override;
    void ShowAveragingCount(int32_t count) override;
    void ShowPostProcessingLabel(const std::string& text) override;
    void RepaintMainWindow() override;
    void UpdateLCRReadouts() override;
    void UpdateTimeDomainTraces() override;
    void StoreScreenTraces() override;
    void UpdateMarkerReadouts() override;
    void KillSweepTimer() override;
    void WriteTimingDump() override;
    // The direction commands (app/FormMainMeasure.cpp).
    void ForwdClick() override;
    void BackwdClick() override;
    void MeasureSParameters() override;
    void SParameterSequenceInterrupted() override;
    void SwitchSignalGeneratorOff() override;
    int32_t FrequencyCounterSource() const override;
    void UpdateFrequencyCounter() override;
    void SetAxisField(int32_t field, const std::string& text, bool apply) override;
    void OpenFrequencyAxisDialog() override;
    // The first tick after the window is shown: a redraw, and continuous sweeping when the
    // start asked for it.
    void Timer3Timer();
    // Repaints the diagrams and takes back the redraw request (app/FormMainDisplay.cpp).
    void RedrawDiagrams() override;
    void Exit1Click();

    bool SigGenPanelVisible() const override;  // both views ask it
    void ShowTXLevelLabels(const TTXLevelLabels& labels) override;
    void SetTraceCaptionHint(int32_t trace, const std::string& hint) override;
    void ShowInstrumentStatus(const std::string& text) override;
    bool SweepButtonsDown() const override;
    void ShowPowerLevelsItem(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateMainMenu();
    void CreateInstrumentMenu();
    void CreateSweepControls();
    void LayoutSweepControls();
    void SetFrequencyLabelMenus(bool on);
    void ShowSweepProgressLook(const std::optional<std::string>& statusText);
    void CreateTraceControls();
    void ShowTraceControls();
    void LayoutTraceControls();

    bool Destroying = false;  // no layout while the controls go away
    bool FirstShowDone = false;
    bool DisplayTimerStopped = false;  // someone stopped the display timer during its own tick
    int TemperatureSecond = -1;        // the clock second the temperature label last showed
};

// The one main window of the run, while it exists.
inline TFormMain* FormMain = nullptr;

}  // namespace quib
