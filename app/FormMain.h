// app/FormMain.h
#pragma once
#include "app/FormMainCounterControls.h"
#include "app/FormMainDiagramControls.h"
#include "app/FormMainDiagramMenus.h"
#include "app/FormMainDisplayCommandItems.h"
#include "app/FormMainFileItems.h"
#include "app/FormMainMarkerItems.h"
#include "app/FormMainMenuItems.h"
#include "app/FormMainShellItems.h"
#include "app/FormMainSigGenControls.h"
#include "app/FormMainStateItems.h"
#include "app/FormMainSweepControls.h"
#include "app/FormMainTraceCommandItems.h"
#include "calibration/CalibrationView.h"
#include "core/MainWindowView.h"
#include "display/diagrams/DiagramRender.h"
#include "display/diagrams/EngineDiagramData.h"
#include "display/diagrams/MainLayout.h"
#include "display/diagrams/MarkerPlacement.h"
#include "display/diagrams/StorageScreen.h"
#include "display/diagrams/U_SVG.h"
#include "display/gui/DisplayWindowsView.h"
#include "display/timedomain/TimeDomain.h"
#include "display/timedomain/TimeDomainView.h"
#include "display/traces/MarkerReadouts.h"
#include "display/traces/MarkerView.h"
#include "files/CalFileCommands.h"
#include "instrument/InstrumentView.h"
#include "measure/AudioAnalysisView.h"
#include "measure/SignalGenerator.h"
#include "measure/SweepView.h"
#include "plugins/PluginCommon.h"
#include "platform/Dialogs.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QWheelEvent;
class QStatusBar;

namespace quib {

class TMyInstanceControl;
struct TLibraryGrid;

// The main window. It carries the diagrams and, around them, the labels through which the
// other subsystems show the instrument's state; the client area is laid out by hand, as the
// layout rules place every label in pixels. Its controls are grouped by topic into the parts it
// derives from (app/FormMain*Items.h, FormMain*Controls.h, FormMainDiagramMenus.h), so that
// every handler reaches them as its own members.
class TFormMain : public QMainWindow,
                  public TMainWindowView,
                  public TInstrumentView,
                  public TSweepView,
                  public TAudioAnalysisView,
                  public TMarkerView,
                  public TDisplayWindowsView,
                  public TCalibrationView,
                  public TCalCommandView,
                  public TTimeDomainView,
                  public TFormMainMenuItems,
                  public TFormMainStateItems,
                  public TFormMainSweepControls,
                  public TFormMainDiagramControls,
                  public TFormMainDiagramMenus,
                  public TFormMainTraceCommandItems,
                  public TFormMainDisplayCommandItems,
                  public TFormMainMarkerItems,
                  public TFormMainSigGenControls,
                  public TFormMainCounterControls,
                  public TFormMainFileItems,
                  public TFormMainShellItems {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // Memory spaces and instrument states (app/FormMainStates.cpp).
    void CreateStateMenus();
    void AutosaveMemorySpaces1Click();
    void AutoretrieveMemorySpaces1Click();
    void MemorySpaces1Click();
    void MemorySpaces2Click();
    void ASCIIFile1Click();
    void binaryFile1Click();
    void MemorySpacesfromFile1Click();
    // After a state load: the storage screen the state brought, when it is still to be loaded.
    void ReloadPendingStorageScreen();
    // Saves a state under StateFile's base; False (reported) when a copy could not be written.
    bool WriteInstrumentState(const std::string& stateFile, bool withMemorySpaces);
    // Loads a state (".zis" archives unpacked into a private folder first); an empty name asks
    // for the state. A state that names libraries or programs other than those in use is loaded
    // only when the user agrees. False when nothing was loaded.
    bool LoadInstrumentState(const std::string& stateFile, bool full);
    // The remote save: no questions, comment "saved via RC command".
    bool SaveInstrumentState(const std::string& fileName);
    void RefreshDisplayLabels();
    void InstrumentState1Click();
    void DisplayState1Click();
    void InstrumentState2Click();
    void nohardwaresettings1Click();
    void DisplayState2Click();
    // Before a load without the hardware settings: the instrument settings file is written from
    // the settings in force, so that the re-initialisation keeps them. False (reported) when it
    // could not be written.
    bool KeepHardwareSettings();
    // What Alt+N does: loads the default state N, or says why it cannot.
    void LoadDefaultState(int32_t n);
    // The state file the user chooses for a load; False when cancelled.
    bool ChooseStateFile(std::string& fileName);
    void ShowGateLabels();

    QWidget* Client;  // the client area (the status bar lies below it)
    QStatusBar* StatusBar1;

    // Lays out the window for its size and its labels' contents.
    void FormResize();
    // The size the window opens at when no size of it is stored (the screen permitting).
    static constexpr QSize FirstStartSize{1024, 720};

    // The instrument's setup (app/FormMainSetup.cpp): the hardware setup dialog for the
    // built-in models or the second family's, created on first use and kept for the run.
    void SetupClick();
    void DestroySetupDialog();

    // The USB analyzer (app/FormMainInstrument.cpp).
    void PowercycleQUIB1Click();
    void HardresetDDS1Click();
    bool Find_USB_Devices();
    bool InitInterface(bool quiet);

    // The start-up (app/FormMainStartup.cpp): binds the USB library and builds the custom
    // traces' parser and the trace controls; finds the capture devices of the instrument;
    // switches the power-level feature on or off.
    void InitLibUSBAndDataSpaces();
    // The window's start-up as the program runs it (FormCreate with the settings files, the
    // USB library and the search for the analyzer; then InitializeData), for a window that
    // is used on its own.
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
    // own file, all settings and, when asked, the memory spaces.
    void AutosaveInstrumentState(bool withMemorySpaces);
    // The stored bounds, before the window is first shown; maximised when it was.
    void ApplyMainWindowBounds();
    // Closing: the autosave and the dialogs' folders.
    void SaveSettingsOnClose();
    // The settings that the window's own controls show (menus' check marks, the generator's and
    // the counter's panels): into the controls after loading, back into the settings before
    // saving.
    void ShowLoadedSettings();
    void TakeWindowSettings();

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

    // ---- Measurement commands and sequences (app/FormMainMeasure.cpp) -------------------------
    QLabel* LabelDir = nullptr;        // the measurement direction: "=>" forward, "<=" reverse
    bool SaveTwoPortToFile = false;    // the running two-port sequence ends with a Touchstone file
    // The calibration label's double click opens the calibration window; not while sweeping.
    bool LabelCalDblClickOn = true;
    // Menu "&S-Parameters": "&2-Port" "to &Memory   F2" and "to &File", "&3-Port    F3".
    void toMemory1Click();
    void toFile1Click();
    void N3Port2Click();
    // The window's messages (the struct is platform/Messages.h's TMessage): each to its handler,
    // the engine's own to the sweep engine. WM_USER+2 runs the three-port sequence's next pair,
    // the capture's buffers go to the audio analysis, WM_USER+6 is an audio error that ends the
    // program.
    void WindowMessage(struct TMessage& message);
    void WMNextPortPair(struct TMessage& message);
    void WMMainAudio(struct TMessage& message);
    void WMAuxAudio(struct TMessage& message);
    void WMAudioError(struct TMessage& message);
    // Message 1032: the status bar shows the instrument library's status text.
    void WMLibraryStatus(struct TMessage& message);
    // The desktop's screen saver held off while a sweep runs ("Screensaver=" 2).
    void DisableScreenSaver();
    void EnableScreenSaver();
    // The controls and views of this block; the constructor calls it once.
    void CreateMeasureControls();
    // ---- end of the measurement block ----------------------------------------------------------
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

    // The calibration (app/FormMainCalibration.cpp): the calibration windows, created with the
    // main window and kept for the run; the calibration label and its menu; the calibration file
    // commands.
    QAction* PortExtensions1 = nullptr;  // "&Port Extensions"
    void CreateCalibrationWindows();
    void DestroyCalibrationWindows();
    void CalKitSettings1Click();
    void PortExtensions1Click();
    void Calibrate1Click();
    void LabelCalDblClick();
    void Reflectoff1Click();
    void Isolationoff1Click();
    void hruoff1Click();
    void alloff1Click();
    void MasterCaloffClick();
    void SaveCalibration1Click();
    void RetrieveCalibration1Click();
    void Mastercalibration1Click();
    void UpdateCalLabel() override;
    void ShowTwelveTermIndicator(bool visible) override;
    void RefreshCalibrationWindow() override;
    void ClearCalibrationDescription() override;
    int AskCalComment(std::string& comment) override;
    bool BrowseCalFile(std::string& fileName) override;
    void ShowStatusText(const std::string& text) override;
    void LeaveZoom() override;
    // The calibration window's progress shape follows the sweep.
    void ShowCalibrationProgress();

    bool SigGenPanelVisible() const override;  // both views ask it
    void ShowTXLevelLabels(const TTXLevelLabels& labels) override;
    void SetTraceCaptionHint(int32_t trace, const std::string& hint) override;
    void ShowInstrumentStatus(const std::string& text) override;
    bool SweepButtonsDown() const override;
    void ShowPowerLevelsItem(bool visible) override;

    // ---- The sweep set-up (app/FormMainSweepSetup.cpp) ----
    // Creates the set-up windows (sweep settings, spectrum-analyzer settings, frequency axis,
    // frequency list editor, clock-multiplier table) and connects the sweep set-up commands.
    void CreateSweepSetup();
    // The mouse over a frequency label: it becomes the unit items' target; the centre of a sweep
    // that is not linear offers no unit. Leaving offers the unit again.
    void LabelMouseEnter(QLabel* label);
    void LabelMouseLeave();
    void Sweep1Click();
    void LinearSweep1Click();
    void LogarithmicSweep1Click();
    void ListedSweep1Click();
    void linearsweepClick();
    void logarithmicsweepClick();
    void listedsweepClick();
    void openfrequencylisteditor1Click();
    void Hz1Click();
    void kHz1Click();
    void MHz1Click();
    void GHz1Click();
    void SetFrequencyLabelUnit(QLabel* label, int32_t unitIndex);
    // Double click on a frequency label: the range input (the axis dialog, or the list editor
    // of a listed sweep).
    void LabelflDblClick(QLabel* label);
    // The point count through the sweep dialog of the operation mode.
    void SetNumPoints(int32_t n);
    // "FList.csv": the frequency list kept for the next run.
    void SaveFrequencyList();

    // ---- The diagrams (app/FormMainDisplay.cpp, FormMainZoom.cpp, FormMainTraces.cpp,
    // FormMainMarkers.cpp) ---------------------------------------------------------------------
    // PaintBox1 is the rectangular diagram; the Smith / polar diagram is the square PaintBox2 at
    // its top, centred (client coordinates). Both are rendered into one offscreen picture of the
    // client area (DiagramImage), which PaintBox1 and the client area blit; its background,
    // picture and grid layers are kept in BackgroundImage until something they show changes.
    QRect PaintBox2;
    QImage DiagramImage;
    QImage BackgroundImage;
    TMainLayout Layout;
    // The right edge of the trace controls on the bottom edge (client coordinates).
    int TraceControlsRight = 0;
    // The client size below which the controls around the diagrams would run into each other.
    QSize ClientMinimumSize() const;

    // The control the last mouse press on the window hit, the one under the wheel, the trace of
    // an open trace menu, and the press position of the last right-click on a diagram (client
    // coordinates).
    // A press on the chart diagram (PaintBox2, drawn on the client area) records Client here.
    QWidget* PressedControl = nullptr;
    // The next press on a marker symbol or a draggable label is ignored once: the scale labels'
    // click sets it, so the press that follows their dialog starts no drag.
    bool SkipNextPress = false;
    bool PressShift = false;  // Shift was held at the last press on the chart diagram
    // A press on the chart diagram at At (PaintBox2's own coordinates): what the RADAR marker
    // commands take the press point from.
    void PaintBox2MouseDown(QPoint at, bool shift);
    QWidget* ControlUnderMouse = nullptr;
    int32_t PopupTrace = 0;
    int32_t MouseX = 0;
    int32_t MouseY = 0;

    // Redraw and layout.
    void PaintBox1Paint();
    void CreateMarkerSymbols();
    void RepaintMarkerSymbols();
    void LayoutBackgroundPicture();
    // The marker placement of one trace between redraws; a fault ends that trace's markers.
    void DrawTraceMarkersXY(int32_t trace);
    void ShowMarkerStatus(const std::string& text) override;
    // Labels.
    void UpdateLabels();
    void UpdateFrequencyStepHint();

    // Zoom and wheel.
    void PaintBoxMouseDown(QMouseEvent* event);
    void PaintBox1MouseMove(QMouseEvent* event);
    void PaintBox1MouseUp(QMouseEvent* event);
    void MouseWheel(QWidget* target, int32_t delta);
    void ZoomToBox(int32_t trace, bool withX);
    void race14Click();
    void race24Click();
    void race34Click();
    void race44Click();
    void race54Click();
    void race64Click();
    void allvisibletraces1Click();
    void XOClick();
    void YClick();
    void XYClick();
    void Undolast1Click();
    void Unzoom1Click();
    void LeaveZoomModekeepyScale1Click();
    void SetZoomMenus(bool visible);

    // Scale commands.
    void Halve1Click(int32_t tag);
    void Autoscale1Click();
    void ScaletoRef1Click();
    void Color1Click();
    void oneunit2Click();
    void oneunit1Click();
    void ET1Click(int32_t trace);

    // Trace controls.
    void LTraceClick(int32_t trace);
    void LTraceDblClick(int32_t trace);
    void LTrace_DblClick(int32_t trace);
    void LTraceEnter(int32_t trace);
    void CTraceClick(int32_t trace);
    void PopupLTracePopup();
    void PopupLTrace_Popup();
    // A source item (the display settings' combo numbering) or a format of the trace menus.
    void SourceItemClick(int32_t item);
    void FormatItemClick(int32_t format);
    void off1Click();
    void OpenTimeDomainSettings(int32_t trace);

    // ---- The time domain and printing (app/FormMainTimeDomain.cpp, FormMainPrint.cpp) ----
    // The Fourier engine every time-domain computation reuses.
    TDSXFastFourier FourierEngine;
    void CreateTimeDomainControls();
    void ComputeTimeDomainTrace(int32_t n) override;
    void UpdateTimeLabels(const std::string& gateStartText, const std::string& gateStopText) override;
    void TimeMarkerMoved() override;
    void AddTimeMarker1Click();
    void AddMaximumTimeMarker1Click();
    void AddTimeDeltaMarker1Click();
    // A double click on the symbol or caption line of a time marker opens it in the time-marker
    // window.
    void OpenTimeMarkerWindow(int32_t trace, int32_t marker);
    void LabelT0DblClick();

    // Markers.
    void AddMarker1Click();
    void AddDeltaMarker1Click();
    void AddMaximumMarker1Click();
    void AddMinimumMarker1Click();
    void Zero1Click();
    void AddBandwidthMarker1Click();
    void Bandstop1Click();
    void LeftDownClick();
    void RightDownClick();
    void LeftUp1Click();
    void RightUp1Click();
    void AbsoluteLeft1Click();
    void AbsoluteRight1Click();
    void ClearlastMarker1Click();
    void ClearallMarkers1Click();
    void ClearMarkerClick();
    void ClearMarker1Click();
    void RemoveMarker(int32_t pos);
    void ControlMouseDown(int32_t trace, int32_t marker);
    void ControlMouseUp();
    // ---- Data spaces, scales, averaging (app/FormMainTraceCommands.cpp) -----------------------
    void ButtonMem_Click();
    void ComboFromChange();
    // The copy tool on the bottom line of the client area, left of the sweep buttons.
    void LayoutCopyTool();
    void CreateTraceCommandMenus();
    void RefreshShownTraceMarkers();
    void S1Click();
    void SijandS2Pbuffer1Click();
    void Memdataspaces1Click();
    void PlotdataspacesClick();
    void AllexceptPlotdataspaces1Click();
    void Clearalldataspaces1Click();
    void ClearTrace1Click();
    void CopyTraceData1Click();
    void PasteTraceData1Click();
    void ExpFGridClick();
    // The copy menu's commands.
    void CopyS11S11to1Click();
    void CS21_S11Click();
    void CS21_S22Click();
    void CS21S11M5Click();
    void CS21S11M1Click();
    void CM58S21S11Click();
    void CopyPlot14toS21S11S12S221Click();
    void CopyPlot14toMem141Click();
    void CopyS21S11S12S22toPlot141Click();
    void CopyMem14toPlot141Click();
    void N3PortAnalyzer1Click();
    void MatchingTool1Click();
    // A left click on the reference or division label of Trace: the scale dialog, again until
    // the trace has a value per division above zero.
    void yLabelClick(int32_t trace);
    void AverageandAutosave1Click();
    void averagingoff1Click();
    void averagingclear1Click();
    void autosavingoff1Click();
    void smoothingoff1Click();
    // LabelAv from the averaging switches.
    void UpdateAveragingLabel();
    // "Get Scales from" Trace K for the trace of the label the menu opened on (Target).
    void GetScalesClick(int32_t target, int32_t k);
    // "Export Scales to" all traces (or the visible ones) from Source.
    void ExportScalesClick(int32_t source, bool visibleOnly);
    // The export items of the division and the format labels' menus: the source is the trace of
    // the label the menu opened on.
    void ExpAllClick(QAction* item);
    void ExpVisibleClick(QAction* item);
    // The menu items of "Get Scales from": each trace's source and format, ">" before a shown one.
    void UpdateScaleMenuItems();
    bool TraceCommandEvent(QLabel* label, QEvent* event);
    // ---- end of the data-space block ----------------------------------------------------------
    // ---- Option and display commands (app/FormMainDisplayCommands.cpp) ------------------------
    void CreateDisplayCommandMenus();
    void AttachAnnotationMenu();
    // A double click on the tracking indicator: the readout window on the tracked marker.
    void LabelTrDblClick();
    void scrs_onClick();
    void scrs_offClick();
    void scrs_autoClick();
    void ShowScreenSaverMode();
    void RestoreMarkerCaptionPosition1Click();
    void RestoreDefaultPosition1Click();
    void LockMarker1Click();
    void transparentClick();
    void SetMyquistRange1Click();
    void WMShowFreqMarker(struct TMessage& message);
    void Hz2Click(int32_t unit);
    void P1Click(int32_t tag);
    void font1Click();
    void default1Click();
    void ApplyCursorFont();
    // A double click on the data-logging or the post-processing label: the hardware setup on
    // its logging page.
    void LLoggingDblClick();
    // ---- end of the option block --------------------------------------------------------------
    // ---- Annotation labels (app/FormMainAnnotations.cpp) ----------------------------------------
    // The specification tester's menu item and what the tester needs of this window.
    void CreateSpecTesterCommands();
    void SpecificationTester1Click();
    void CreateAnnotationCommands();
    // The annotation labels made with the trace controls get their double click and their menu.
    void AttachAnnotationCommands();
    // The annotation a command acts on: 0 the title, 1..6 the traces', 7 the limit tester's
    // label; the sender when it is one of them, else the label the menu opened on; -1 for none.
    int32_t AnnotationIndex(const QObject* sender) const;
    void LAnnoTitleDblClick(const QObject* sender);
    void Edit3Click();
    void OFF7Click();
    void change2Click();
    void default3Click();
    // The labels take the annotation fonts of the settings.
    void ApplyAnnotationFonts();
    // ---- end of the annotation block ----------------------------------------------------------
    // ---- Owner-drawn scale and zoom menus (app/FormMainScaleMenus.cpp) ------------------------
    void CreateScaleMenuDrawing();
    // Item sizes in the main window's font, and the items drawn: a "Get Scales from" item, a
    // trace item of the zoom menu, and the zoom menu's item for all visible traces.
    QSize race13MeasureItem(const QAction* item) const;
    void race13DrawItem(const QAction* item, QPainter& canvas, const QRect& rect, bool selected) const;
    QSize race64MeasureItem(const QAction* item) const;
    void race64DrawItem(const QAction* item, QPainter& canvas, const QRect& rect, bool selected) const;
    QSize allvisibletraces1MeasureItem(const QAction* item) const;
    void allvisibletraces1DrawItem(const QAction* item, QPainter& canvas, const QRect& rect, bool selected) const;
    // ---- end of the scale menu block ----------------------------------------------------------
    // ---- The storage screen (app/FormMainStorage.cpp) -----------------------------------------
    // Store and SStore: faded copies of earlier sweeps over the two diagrams, painted over the
    // traces while "StorageScreen=" (Display.StorageScreenActive) is on.
    TStorageScreen Storage;
    void CreateStorageMenus();
    // The menu and the check mark follow Display.StorageScreenActive.
    void ShowStorageScreenState();
    void SSactiveClick();
    void Off3Click();
    void clear1Click();
    void ClearStorageClick();
    void SS_SaveClick();
    void SS_LoadClick();
    void StorageScreenChanged() override;
    // The layout's step: the pictures follow the diagrams' sizes unless they already fit.
    void LayoutStorageScreen();
    // ---- end of the storage block -------------------------------------------------------------
    // ---- Marker commands and readouts (app/FormMainMarkerCommands.cpp, FormMainReadouts.cpp) --
    TLCRValues LCRResult;  // the last LCR computation

    void CreateMarkerCommands();
    void PopupMarkerIJPopup();
    void ToStartClick(int32_t target);
    void SBWLevel2Click();
    void ExtendedMarkerInfo1Click();
    void MarkerSmithClick(int32_t mode);
    void Normal1Click();
    void Maximum1Click();
    void Minimum1Click();
    void Delta1Click();
    void OpeningAngle1Click();
    void LockPosition1Click();
    void change1Click();
    void default2Click();
    // A right press on the symbol of marker M on trace T: its status and the menu's level item.
    void MarkerRightPress(int32_t trace, int32_t marker);
    // A move while a symbol is dragged, at a point of the client area.
    void ControlMarkerMove(QPoint inClient);
    int32_t TraceOfControl(const QWidget* control, const std::array<QLabel*, 7>& labels) const;
    // Presses, moves and releases on the caption columns, the reference labels and the cursor
    // label; True when the event was theirs.
    bool MarkerLabelEvent(QWidget* control, QEvent* event);
    bool IsDraggableControl(const QWidget* control) const;
    // A move of the pressed control while Dragging: it follows the mouse within its limits and
    // sets what its place stands for.
    void ControlMouseMove(QWidget* control, QPoint at);
    // A right press on a reference line or a gate edge: its colour.
    void ControlRightPress(QWidget* control);
    void ControlMarCapDown(int32_t y);
    void CopyMarkerCaptionToClipboard();
    void CaptionDoubleClick(int32_t column, int32_t y);
    void ShowBandwidthStatus(int32_t marker, int32_t trace);
    void UpdateBandwidthStatus();
    void ShowTrackingIndicator(bool visible, const std::string& hint) override;
    // The display settings and grid options windows (created on first use).
    void Display1Click();
    void Gridoptions1Click();
    void TraceShownChanged(int32_t trace) override;
    void SetMainWindowSize(int32_t width, int32_t height) override;
    void MainWindowSize(int32_t& width, int32_t& height) const override;
    // Cursor and LCR readouts (app/FormMainReadouts.cpp).
    void CreateReadoutControls();
    void race15Click(int32_t trace);
    void SelectCursorTrace(int32_t trace);
    void CurOffClick();
    void CTimerTimer();
    // The cursor text for the pointer at a screen position (the timer's tick without its
    // foreground test).
    void UpdateCursorReadout(QPoint global);
    void ShowLCRReadout();
    void LCRDigitsClick(int32_t digits);
    void nofractionaldigits1Click() { LCRDigitsClick(0); }
    void N1fractionaldigit1Click() { LCRDigitsClick(1); }
    void N2fractionaldigits1Click() { LCRDigitsClick(2); }
    void N3fractionaldigits1Click() { LCRDigitsClick(3); }
    void N4fractionaldigits1Click() { LCRDigitsClick(4); }
    void N5fractionaldigits1Click() { LCRDigitsClick(5); }
    // "Cursor on" of a reference label's menu: the cursor for that label's trace.
    void CursorOn1Click();
    // "&Optimizer": the model-fitting window.
    void ModelFittingTool1Click();
    // What the model-fitting tool asks of this window (app/FormMainTools.cpp).
    void CreateModelFitView();
    // "LCR-Meter" of the format menu; "Add Trace" of the trace and diagram menus.
    void P_LCRClick();
    void AddTrace1Click();
    void AddTrace2Click();
    // "&Virtual Keyboard" of "&Tools": the desktop's on-screen keyboard.
    void VirtualKeyboard1Click();
    // ---- end of the marker commands block ------------------------------------------------------
    // ---- Power levels (app/FormMainPower.cpp) ----
    void PowerLevelsClick();
    void DefineTXLevel1Click();
    void DefineTXLevel2Click();
    void N01dB1Click();
    void N1dB1Click();
    void N5dB1Click();
    void N10dB1Click();
    // The wheel on the level label LPower steps the transmit level by TXLevelWheelStep.
    void LPowerMouseWheel(bool up);

    // ---- The signal generator panel (app/FormMainSigGen.cpp) ----
    void SignalGeneratorClick();
    void SGONClick();
    void WSGChange();
    // The key filter of the frequency and modulation edits: digits and the number characters
    // pass, anything else becomes NUL.
    void WSGKeyPress(QObject* sender, char& key);
    void WSGMouseWheelUp();
    void WSGMouseWheelDown();
    void CSGUChange();
    void BMPClick();
    void BMMClick();
    void BKPClick();
    void BKMClick();
    void BHPClick();
    void BHMClick();
    void RG0Click(int index);  // RG0 .. RG8
    void RG_OFFClick();
    void RadioNoModClick();
    void RadioAMClick();
    void RadioFMClick();
    void RadioPulseClick();
    void EModFreqChange();
    void EAMChange();
    void EFMChange();
    void TrackRateChange();
    void TrackDCChange();
    void TrackLowChange();
    void TrackTXLChange();
    void TSGATimer();
    void LO_onClick();
    void GenThruClick();
    void GenReflClick();
    void SF1Click(int n);
    void RF1Click(int n);
    void sl1Click(int n);
    void rl1Click(int n);
    void hlresClick();
    void SetSigGenPosition(int32_t position);
    void opLeft1Click();
    void opRight1Click();
    void BottomLeft1Click();
    void BottomRight1Click();
    void Button2Click();
    void Button3Click();
    // The panel's controls from the settings just read.
    void ShowModulationSettings();
    // Stops the modulation; a stop the instrument never confirms ends the program (after the
    // settings are saved). False then, and once that happened.
    bool SetModulationMode(int32_t mode);
    void UpdateFrequencyMemoryCaptions();
    void UpdateLowLevelLabel();

    // ---- The frequency counter panel (app/FormMainCounter.cpp) ----
    TSaveDialog SaveFreq;      // the log file
    void FrequencyMeterClick();
    void FCOffClick();
    void CFChange();
    void CFUnitChange();
    void CSourceChange();
    void autologClick();
    void TL_Click();
    void TR_Click();
    void BL_Click();
    void BR_Click();
    void DisplayAllanDeviation1Click();
    void CalibrateSystemClockonthisFrequency1Click();
    void LTimeDblClick();
    void UpdateFrequencyMeter();

    // ---- Data files (app/FormMainFiles.cpp) ----
    void DropTargetClick();
    void ignorehardwaresettings1Click();
    void loadfullinstrumentstate1Click();
    std::string DroppedFileName;     // the dropped file waiting for its target
    void CreateDataFileCommands();
    // A one-port file through the open dialog into Target (the "s&1p" items).
    void ImportOnePortClick(int32_t target);
    void Imports2p1Click();
    void s3p1Click();
    void dispcmtsClick();
    void autocommClick();
    void ufromsxpClick();
    void Imports1p1Click();
    void fromClipboard1Click();
    void ExportTracetos1p1Click();
    // Files dropped on the window, in the order given, at the global mouse position.
    void WMDropFiles(const std::vector<std::string>& fileNames, const QPoint& mousePos);
    // For the two-port sequence and the full calibration: the direction they found selected
    // again (Sweep.DirectionWasForward).
    void UpdateSweepDirection();
    // The sweep-time track bar of the mode's sweep dialog (spectrum-analyser dialog in mode 3,
    // else the sweep settings dialog) at Position, its change handler run once.
    void SetSweepTimeTrack(int32_t position);
    // ---- The application shell (app/FormMainLifecycle.cpp, FormMainModes.cpp,
    // FormMainCommands.cpp, FormMainKeys.cpp, FormMainPicture.cpp) ---------------------------
    // The window's life. FormCreate runs the window's start-up steps after it is built, and
    // again when the instrument family changes; InitializeData finishes the program's start-up
    // once every window exists. Showing runs FormShow once, each activation FormActivate; a close
    // asks FormCloseQuery and then runs FormClose.
    void FormCreate();
    void InitializeData();
    // The QF6T hardware on its parallel port (app/FormMainQF6T.cpp): the detectors found and
    // reported in the status bar, both DDS at the sweep start.
    void StartQF6TLPTMode();
    // The same on its USB interface: 0 started, -1 no library, -2 a function missing, -3 no
    // instance or no firmware string, -4 not plugged in, -5 switched off, -6 no detector.
    int32_t StartQF6TUSBMode();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    // Count times: 10 ms pause, then the pending events.
    void WaitProcessing(int32_t count);
    // The desktop session ends: the state is saved as at a close.
    void WMQueryEndSession();
    // The system suspends (4) or resumes (7).
    void WMPowerBroadcast(int32_t event);
    // This copy may run beside a first one: a data client.
    bool IsDataClientInstance() const;
    // The single-instance guard found a copy running: a data client may run beside it.
    void MyInstanceControlMaxInstancesReachedException(TMyInstanceControl& sender, bool& raiseLimit);
    // Restored and brought to the front (another copy of the program was started).
    void BringToFront();
    // Closing the window ends the program's event loop (the program's own window).
    bool QuitWhenClosed = false;

    void MenuQUIBClick();
    void MenuQUIB_EBClick();
    void MenuQUIBRFIVClick();
    void MenuSAClick();
    void MenuQUIB_2BRClick();
    // Switches to operation mode Mode (0..4) of a built-in instrument.
    void SwitchOperationMode(int32_t mode);
    void ShowOperationMode();
    void AutosaveCalOnModeChange();
    void QUIB1Click();
    void QF6TVNA1Click();
    void QUIB2Click();
    void QF6TVNA2Click();
    void SelectAll1Click();
    void RemoveAll1Click();
    // Before the hardware setup opens: the warning and the "PreSetup" state. False when the
    // user cancelled.
    bool ConfirmSetupChange();
    // The hardware setup dialog in front, after the guard (the QF6T family's own setup too).
    void OpenSetup(bool autoSetupOnActivate);
    int32_t ApplySetupFromScript(int32_t arg);

    // Commands of the menus and labels.
    void UpdateToolMenus();
    // Runs external tool N (1..4); a missing folder or program is reported in an error box.
    void RunExternalTool(int32_t n);
    void custom11Click();
    void custom21Click();
    void custom31Click();
    void custom41Click();
    // A click on the direction label: the other measurement direction.
    void LabelDirClick();
    void Help2Click();
    void Home1Click(int32_t link);
    // The two-port file in format 0 (real-imaginary), 1 (magnitude-phase), 2 (dB-phase).
    void RealImag7Click();
    void MagPhase1Click();
    void DBPhase1Click();
    void CopyDisplayDatatoS2PBuffer1Click();
    void Restoreu1Click();
    void DelayOff1Click();
    void LeaveZoomModekeepallScalesClick();
    void StatusBar1DblClick();
    void EnforceClick(int32_t item);
    void frequencyoffsetmodeOFFClick();
    void Off2Click();
    void Off6Click();
    void AutoSoftClick();
    void DispClick(int32_t kind);
    void dbgoffClick();
    void FormPortDelayValuesONOFF1Click();
    void LPExtsDblClick();
    void off4Click();
    void SaveScreen1Click();
    void oClipBoard1Click();
    void Print1Click();
    // The window's client area as the picture commands take it.
    QImage ClientPicture();
    // Hides every other visible window while the full calibration runs, and shows them again.
    void HideOtherForms(QWidget* except);
    void RestoreHiddenForms();

    // Keyboard commands: the key (a TKeyCode or an ASCII letter or digit) with its modifiers,
    // then the character it typed (0: none). True when the key goes no further.
    bool FormKeyDown(int32_t key, bool shift, bool ctrl, bool alt);
    bool FormKeyPress(char c);
    bool SkipNextEnter = false;
    // ---- end of the application shell -------------------------------------------------------
    // ---- Expressions: the custom traces' editor, the calculator and the realtime label
    // (app/FormMainExpressions.cpp) ----
    // The label, the menu items and the editor's and evaluator's windows; registers the views
    // through which those windows act on this one.
    void CreateExpressionControls();
    // Remote control (app/FormMainRemote.cpp): the script window with its servers, created
    // last, and its view of this window.
    void CreateRemoteControl();
    void DestroyRemoteControl();
    void ComplexCalculator1Click();
    void RealtimeExpressionEvaluator2Click();
    void offLParserClick();
    // Shows the expression editor for Traces.CustomTraceNumber, in front.
    void OpenExpressionEditor();
    // While the editor is shown its "ok" takes the edited expression over (before another
    // custom source is chosen).
    void CommitExpressionEditor();
    // The realtime label's value, while the label is shown (after every marker readout).
    void RefreshRealtimeLabel();
    // The realtime label's colour and place (with the other labels).
    void UpdateRealtimeLabel();
    // Moves the realtime label below the marker readouts where it would cover them.
    void KeepRealtimeLabelClear();
    QObject* ExpressionViews = nullptr;  // the views above, a child object of the window
    // ---- Commands reached from menus, keys and double clicks (app/FormMainMenus.cpp,
    // FormMainKeys.cpp, FormMainMarkers.cpp, FormMainFiles.cpp, FormMainCalibration.cpp) ----
    // The items whose windows this program does not have yet: disabled from the start and again
    // whenever the sweep unlocks the commands, so that no item (and no key standing for one)
    // does nothing or opens half a window.
    std::vector<QAction*> CommandsWithoutWindow() const;
    void DisableCommandsWithoutWindow();
    // "-": the highest-numbered shown trace is switched off through the display settings' box.
    void RemoveLastShownTrace();
    // A double click on the symbol of marker Marker on trace Trace: its readout or time-marker
    // window (a RADAR marker has none). DiagramDoubleClick finds the symbol under a double click
    // at a point of the client area.
    void MarkerDoubleClick(int32_t trace, int32_t marker);
    void DiagramDoubleClick(QPoint inClient);
    // "Calibration to &Master-Cal." of "&Measure": the full calibration's "Save Cal as Mastercal".
    QAction* CalibrationasMasterCal1 = nullptr;
    void CalibrationasMasterCal1Click();
    void MemDClick(int32_t memory);               // Mem1DClick .. Mem4DClick
    void DatatoFile1Click();
    void alltodatClick();
    void alltocsvClick();
    // ---- end of the reached commands ----------------------------------------------------------

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The application shell: closing and activation.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateMainMenu();
    void CreateCalibrationMenus();
    void CreateInstrumentMenu();
    void CreateSweepControls();
    void LayoutSweepControls();
    void SetFrequencyLabelMenus(bool on);
    void ShowSweepProgressLook(const std::optional<std::string>& statusText);
    void CreateTraceControls();
    void ShowTraceControls();
    void LayoutTraceControls();
    // The power-level commands, the generator's and the counter's panels, and their places.
    void CreatePowerLevelControls();
    void CreateSigGenControls();
    void CreateCounterControls();
    void LayoutSigGenPanels();
    void StepSigGenFrequency(double deltaHz);
    bool SigGenOutputOn() const;
    double SigGenUnitFactor() const;
    std::unique_ptr<TSignalGeneratorView> SigGenView;
    // The power-level window: a window of its own (no owner), ending with the main window.
    std::unique_ptr<QWidget> PowerWindow;

    // The diagrams (app/FormMainDisplay.cpp ...).
    void CreateDiagramControls();
    void CreateDiagramMenus();
    void CreateTraceMenus();
    void ApplyMainLayout();
    void ApplyRedrawLook();
    void RenderDiagramFrame();
    void PaintClientFrame(QPaintEvent* event);
    TMainLayoutInput LayoutInput() const;
    TPictureFrame PictureFrame() const;
    void AfterMarkerCommand();
    void ZoomChoice(const QPoint& globalPos);
    // A press on the diagram (OnDiagram) or beside it, at a point of the client area.
    void DiagramPress(QPoint inClient, QPoint global, Qt::MouseButton button, bool onDiagram,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool LabelEvent(QLabel* label, QEvent* event);
    void DisplayTimerTick();
    TEngineDiagramData DiagramData;
    TMarkerPlacement Placement{DiagramData};
    TBackgroundPictureLayer PictureLayer;
    std::unique_ptr<TDiagramLayers> Layers;
    std::string BackgroundKey;
    QPoint ZoomStart{-65536, -65536};  // the rubber band's start in PaintBox1, -65536 none pending
    QRect ZoomRect;                    // the rubber band in PaintBox1 pixels, as dragged
    bool ZoomButtonDown = false;       // the last press on the diagram was the left button's
    bool SuppressLabelClick = false;   // the release after a double click is no click
    bool LabelDragMoved = false;       // the pressed label moved since the press

    bool Destroying = false;  // no layout while the controls go away
    bool FirstShowDone = false;
    bool DisplayTimerStopped = false;  // someone stopped the display timer during its own tick
    // The application shell: the activation handler runs once at a time; the data file of the
    // command line is loaded once; the windows hidden while the full calibration runs.
    bool Activating = false;
    std::vector<std::pair<QPointer<QWidget>, bool>> HiddenForms;
    void CreateShellMenus();
    void CreateModeMenus();
    void CreateKeyPreview();
    int TemperatureSecond = -1;        // the clock second the temperature label last showed

    // ---- Grid options, the transparent screen and the label positions and fonts
    // (app/FormMainGridOptions.cpp) ----
public:
    QMenu* Display2 = nullptr;   // "&Settings" > "&Diagrams" > "&Display"
    QAction* Trans = nullptr;    // "Transparent Screen"
    void CreateGridOptionsCommands();
    void TransClick();
    // The check mark and the window's see-through surface follow TransScr.
    void ApplyTransparentScreen();
    void ShowBackgroundPicture(bool visible) override;
    void DiagramBackColorChanged() override;
    void SetProgressHeight(int32_t height) override;
    void raceOptions1Click();
    void defaultposition2Click();
    void RestoreDefaultPosition3Click();
    void DefaultFont1Click();
    void UseMarkerCaptionFont1Click();
    void ChangeFont1Click();

    // ---- Indicators and their refresh (app/FormMainIndicators.cpp) ----
public:
    // The port extension's delays in the diagram's bottom-left corner (double click: the port
    // extension window).
    QLabel* LPExts = nullptr;
    // "Leave Zoom Mode, keep &all Scales" of the diagram's menu; the main menu's item is
    // LeaveZoomModekeepallScales1.
    QAction* LeaveZoomModekeepallScales = nullptr;
    void CreateIndicatorControls();
    // The port extension's two labels, as the label refresh shows them.
    void UpdatePortExtLabels();
    // The direction label and menu as the instrument allows them: a test set that switches by
    // itself leaves nothing to choose.
    void UpdateDirectionControls();
    // The generator's modulation group as the instrument's features offer it.
    void LayoutModulationGroup();
    // The marker caption, the cursor label and the realtime label back above the status bar.
    void KeepFloatingLabelsInView();
    void ApplyMarkerCaptionFont();
    void ApplyRealtimeLabelFont();
    void ApplyProgressBarColor();
    // After an instrument switch: the marker symbols are painted anew with their numbers.
    void PaintNumberGlyphs();
    // The copy target box: a choice clears the status bar.
    void ComboToChange();
    void ComboToClick();
    // Points an instrument library hands over while the single-sweep button is down (1125).
    void WMInstrumentPoint(struct TMessage& message);
    // The port extension window changed what the labels show.
    void PortExtensionChanged() override;

    // ---- The analysis tools' windows (app/FormMainTools.cpp) ----
public:
    QAction* from3s2pFiles1 = nullptr;  // "&File" > "&Import Data" > "s&3p" > "from 3 s&2p Files"
    void CreateToolCommands();
    void CrystalAnalyzer1Click();  // "Crystal &Analyzer" (key x)
    void PwrSweepClick();          // "Power Sweep"
    // The TX reference level window ("Define TX Level", the power sweep's "Calibrate Level").
    QWidget* TXLevelWindow();
    void CloseToolWindows();       // on closing: the tools close too, the power sweep's data is kept
    void ShowToolProgress();       // the sweep's progress in the tool window that started it
    void CustomPlotter1Click();
    void ConfigureTools1Click();
    void from3s2pFiles1Click();
    // A double click on either Z0 label of the Smith chart: the reference impedance window.
    void LabelReZ0DblClick();
    // The matching tool and the three-port analyzer shown and brought to the front, once their
    // menu items have checked the buffers.
    void ShowMatchingTool();
    void ShowThreePortAnalyzer();
    // The delays of the three device terminals proposed before a three-port sequence (modal).
    void ShowProposedPortExtensions();
    // The three-port tool's "every port to 50 ohms", for saving three-port files.
    bool ResetThreePortTo50Ohm();
    // The window of the Allan deviation exists (the counter's command computes into it).
    void EnsureAllanPlot();
    // The main window's diagrams were drawn anew: the custom plot follows while it is shown.
    void DiagramsRedrawn();

    // ---- Plug-in libraries: instrument libraries, the counter's library, the data client -------
    // (FormMainLibraries.cpp, FormMainCounter.cpp, FormMainDataClient.cpp)
    std::vector<QAction*> DLLSelectItems;  // "Select Instrument": library k of the list
    std::vector<QAction*> DLLListItems;    // "Add to / Remove from Select List": library k
    // Scans "dll_devices" and gives each library its two items (inserted into the menus with
    // InsertItems); the number of libraries.
    int32_t ScanDLLDeviceMenus(bool insertItems);
    void ToggleDLLDeviceListed(int32_t k);
    void SetDLLDeviceMenuItems(bool checked);
    void SelectDLLDeviceClick(int32_t k);
    // The library App.InstrumentType names, at start and after a state was loaded.
    void SelectDLLDevice();
    void DeselectDLLDevice();
    // Only item K of the libraries (none for -1) and neither built-in family checked.
    void CheckDLLDeviceItem(int32_t k);
    void ShowDLLDeviceCaption(int32_t k);
    // The library dictates start, stop and points (SweepControl 2).
    void ApplyDLLSweepRange();
    void RunDLLSetUp();
    void OpenDLLSettings();
    // _SaveState, then the calibration into the library's own ".cal".
    void SaveDLLDeviceState();
    TPluginComplex* DLLGridCallback(const TLibraryGrid& grid, int32_t mode);
    // The libraries the settings name (switch, post-processing, counter), at start or after a
    // state was loaded; those outside the program's folders only after the user agreed.
    // Agreed: the user has agreed to the libraries of a state just loaded.
    void LoadSettingsLibraries(bool agreed = false);
    bool ConfirmLibraryFromSettings(const std::string& fileName);
    bool SettingsLibrariesAgreed = false;

    QAction* loadpostcounter = nullptr;               // "load postprocessing DLL"
    QAction* unloadpostprocessingDLL1 = nullptr;      // "unload postprocessing DLL"
    QAction* loadnewpostprocessingDLL1 = nullptr;     // "load new postprocessing DLL"
    QAction* reinitializeprstprocessingDLL1 = nullptr;  // "reinitialize postprocessing DLL"
    TOpenDialog OpenDLL;                              // the counter library's file
    void loadpostcounterClick();
    void unloadpostprocessingDLL1Click();
    void loadnewpostprocessingDLL1Click();
    void reinitializeprstprocessingDLL1Click();
    void LoadPostProcessDLLFromSettings(const std::string& fileName);
    bool LoadCounterLibrary(const std::string& fileName);
    void ShowCounterDLL(bool loaded, const std::string& fileName);

    QAction* DataClient1 = nullptr;            // "Open"
    QAction* SendSijdatatoclient1 = nullptr;   // "Send Sij-data to client"
    bool DataClientLaunched = false;
    std::vector<qint64> DataClientPids;        // the client copies this one started
    void CreateLibraryMenus();
    void DataClient1Click();
    void SendSijdatatoclient1Click();
    // At close: the started clients asked to end, the servers off.
    void CloseDataClients();
    // At close: every plug-in library closed and freed, the instrument library last.
    void ReleaseLibraries();
    // ---- Files and shell: plot slots and view switches, the file tools and the shell's own
    // windows (app/FormMainFileShell.cpp) ----
public:
    // The source menu's "Plot" > "1" .. "10" (Plot11, Plot21, Plot31, Plot41, N515, N615, N712,
    // N810, N95, N106; tag 0..9).
    std::array<QAction*, 10> PlotSlotItems{};
    QMenu* Zoom2 = nullptr;                     // "&Settings" > "&Diagrams" > "&Zoom"
    QAction* OverlayUnzoomed1 = nullptr;        // "Overlay Unzoomed" of the zoom label's menu
    QAction* UnlockPosition1 = nullptr;         // "&Settings" > "&Diagrams" > "&Marker Caption"
    QAction* Unlock1 = nullptr;                 // the diagram menu's "Marker Caption"
    QAction* UnlockPosition2 = nullptr;         // the caption menu's "Position"
    QMenu* PopupTrack = nullptr;                // the tracking label's menu
    QAction* rackingoff1 = nullptr;             // "Tracking OFF"
    void CreateFileShellCommands();
    // Plot slot Tag + 1 on the trace whose source label opened the menu.
    void Plot11Click(int32_t tag);
    // The overlay switch's check mark has turned: the zoom label's item follows, and a redraw.
    void OverlayUnzoomedClick();
    void OverlayUnzoomed1Click();
    void UnlockPosition1Click();
    void UnlockPosition2Click();
    void rackingoff1Click();
    // "Any ASCII Import" and "ASCII Data Import Tool": the data import window in front.
    void ImportTool1Click();
    // The windows of this block that live until the main window goes.
    void DestroyFileShellWindows();
    // F9: the clock-multiplier quick change in front, created on first use.
    void ShowMultiplierQuickChange();
    // "Software Updates" > "Check for QUIB Software Updates NOW": the updater, modally.
    QAction* CheckforSoftwareUpdates1 = nullptr;
    void CheckforSoftwareUpdates1Click();
    // "A&bout...": the About window, modally.
    void About1Click();
    // "Configure Help": the help configuration, modally; it may go on downloading afterwards.
    void ConfigureHelp1Click();
    // Message 0x407: the check at start found a newer version; the user may look at it.
    void WMNewVersion(struct TMessage& message);
};

// The data client's folder, and its preparation there: the marker file, the data-client library
// and the address of this copy's data server. False when the library or a file is missing.
std::string DataClientFolder();
bool PrepareDataClientFolder(const std::string& folder, int32_t dataPort);
// The program a data client runs; empty for this one (tests name the real program).
void SetDataClientProgram(const std::string& program);

// The one main window of the run, while it exists.
inline TFormMain* FormMain = nullptr;

}  // namespace quib
