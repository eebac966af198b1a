// measure/SweepView.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// What the sweep engine needs of the windows above it. Each window registers its view when it
// is created and withdraws it when it goes; the engine works without any (tests, a silent run):
// it then keeps the two sweep buttons' states itself and shows nothing. Texts are the program's
// Windows-1252 texts (platform/AnsiText.h converts them for the widgets).

// The main window: its two latching sweep buttons, the running and idle look, the status bar,
// and the refreshes a sweep asks for.
class TSweepView {
public:
    virtual ~TSweepView() = default;

    // "Single Sweep" (SpeedButtonSweep) and "Continuous" (SpeedButtonCont). The engine sets a
    // button's state and then calls its handler, as every other starter of sweeps does.
    virtual bool SweepButtonDown() const = 0;
    virtual void SetSweepButtonDown(bool down) = 0;
    virtual void SetSweepButtonEnabled(bool enabled) = 0;
    virtual bool ContButtonDown() const = 0;
    virtual void SetContButtonDown(bool down) = 0;

    // The sweeping and the idle look of the window (buttons, captions, locked commands, timers,
    // progress shape). The engine's MarkSweepRunning and MarkSweepStopped change the sweep state
    // and then call these; they must not call back into the engine.
    virtual void MarkSweepRunning() = 0;
    virtual void MarkSweepStopped() = 0;
    virtual void EnableSweepControls(bool enable) = 0;
    // A USB sweep redraws only once at its end: the display timer pauses until MarkSweepStopped.
    virtual void StopDisplayTimer() = 0;
    // A sweep that cannot be interrupted takes the pop-up menus off the four frequency labels
    // until MarkSweepStopped gives them back.
    virtual void RemoveFrequencyLabelMenus() = 0;

    virtual void ShowStatus(const std::string& text) = 0;
    virtual void HideOverloadAndNoSyncLabels() = 0;
    // "T=" + temperature + degree sign + "C", or empty.
    virtual void SetTemperatureLabel(const std::string& text) = 0;
    // "n = " + count on the averaging label (hint) and the averaging window.
    virtual void ShowAveragingCount(int32_t count) = 0;
    // The post-processing label's caption.
    virtual void ShowPostProcessingLabel(const std::string& text) = 0;

    virtual void RepaintMainWindow() = 0;
    // The one redraw of a complete sweep, with the LCR readouts.
    virtual void RedrawDiagrams() = 0;
    virtual void UpdateLCRReadouts() = 0;
    // Recomputes the time-domain traces when a shown trace uses the transform or the gate.
    virtual void UpdateTimeDomainTraces() = 0;
    // When the storage screen is on: the faded copy of the traces of the sweep just done.
    virtual void StoreScreenTraces() = 0;

    // The direction commands "&Forward (S11,S21)" and "&Reverse (S22,S12)": they set
    // Sweep.MeasDirection and MeasSlot and switch the test set.
    virtual void ForwdClick() = 0;
    virtual void BackwdClick() = 0;
    // The next step of the two-port sequence after its last pass; the sequence's end when one
    // of its sweeps ended before (it enables the window and restores the calibration option).
    virtual void MeasureSParameters() = 0;
    virtual void SParameterSequenceInterrupted() = 0;

    // The signal generator's panel: switch the generator off and untick its menu item.
    virtual bool SigGenPanelVisible() const = 0;
    virtual void SwitchSignalGeneratorOff() = 0;
    // The frequency counter: the S-parameter its panel measures (0 S21, 1 S11, 2 S12, 3 S22), -1
    // while the panel is hidden; its readout and log after a complete sweep.
    virtual int32_t FrequencyCounterSource() const = 0;
    virtual void UpdateFrequencyCounter() = 0;

    // The frequency-axis dialog: Text into its start (1), stop (2), centre (3) or span (4) field,
    // applied as when the user leaves the field when Apply is set; and the dialog opened as a
    // double click on the start label opens it.
    virtual void SetAxisField(int32_t field, const std::string& text, bool apply) = 0;
    virtual void OpenFrequencyAxisDialog() = 0;
};

void SetSweepView(TSweepView* view);
TSweepView* SweepView();

// The windows that start calibration sweeps: the Full Calibration window and the sliding-load
// window.
class TCalibrationSweepView {
public:
    virtual ~TCalibrationSweepView() = default;
    // The status display of the Full Calibration window, with the terms recomputed or not.
    virtual void ShowCalibrationState(bool recompute) = 0;
    // Its forward radio button is checked (the direction of a calibration in operation mode 4).
    virtual bool ForwardChecked() const = 0;
    // The standard's sweep is complete (WM_USER+0 to the window).
    virtual void CalibrationSweepDone() = 0;
    virtual void SlidingLoadSweepDone() = 0;
    // The window locked while a standard is measured (or unlocked), with its progress shape
    // shown or hidden (measure/CalibrationDisplay.h).
    virtual void EnableCalibrationWindow(bool enable, bool progressVisible) = 0;
};

void SetCalibrationSweepView(TCalibrationSweepView* view);
TCalibrationSweepView* CalibrationSweepView();

// The analysis tools that follow sweeps: the specification tester, the power sweep and the
// crystal analyzer. Each tool window registers a view of its own that overrides the calls
// concerning it (the others do nothing); the engine's calls reach every registered view.
class TToolSweepView {
public:
    virtual ~TToolSweepView() = default;
    virtual void BeginSpecMeasurement() {}
    virtual void EndSpecMeasurement(bool /*continueScript*/) {}
    virtual bool SpecMeasuring() const { return false; }
    virtual void SpecSweepDone() {}
    // The specification tester answers the remote command that started this sweep itself, once
    // it has evaluated it: the sweep's end then reports nothing to remote control.
    virtual bool SpecAnswersSweepEnd() const { return false; }
    // Reason: 1 device offline, 2 manual stop, 3 pending stop honoured, 4 nothing to sweep.
    virtual void StopPowerSweepSequence(int32_t /*reason*/) {}
    virtual bool PowerSweepRunning() const { return false; }
    virtual void PowerSweepDone() {}
    // After a manual stop: controls enabled, its continuous button up, "Sweep stopped".
    virtual void CrystalSweepStopped() {}
    // Its sweep is complete (message 1027 with WParam 64).
    virtual void CrystalSweepDone() {}
};

// A tool window adds its view when it is created and removes it when it goes.
void AddToolSweepView(TToolSweepView* view);
void RemoveToolSweepView(TToolSweepView* view);
// View as the only one registered (nullptr: none), for tests that stand in for all tools.
void SetToolSweepView(TToolSweepView* view);
// What the engine calls: every registered view in turn (a query is true when one of them says
// so); null when no tool is registered.
TToolSweepView* ToolSweepView();

// The services of other subsystems that a complete sweep's logging hands its data to: the
// background file writers and the post-processing library. Each registers itself; without one
// the logging says that the service is not available.
class TSweepLogWriter {
public:
    virtual ~TSweepLogWriter() = default;
    // The one-port data of selector 1..4, or the two-port data (selector 5), as a Touchstone file.
    virtual bool WriteTouchstoneLog(const std::string& fileName, int32_t selector) = 0;
    // The binary file of selector 1..4 or 200 (two-port), with the sweep's end time (days since
    // 1899-12-30) and the instrument temperature (-1e30 unknown).
    virtual bool WriteBinaryLog(const std::string& fileName, int32_t selector, double timeStamp,
                                double temperature) = 0;
    // The two-port buffer as Touchstone file FileName in Folder, when the folder exists.
    virtual bool WriteS2PToFolder(const std::string& folder, const std::string& fileName) = 0;
};

void SetSweepLogWriter(TSweepLogWriter* writer);
TSweepLogWriter* SweepLogWriter();

class TPostProcessor {
public:
    virtual ~TPostProcessor() = default;
    // Starts one post-processing job of Kind on a copy of the data; False when it cannot.
    virtual bool StartPostProcessing(int32_t kind, double temperature, double timeStamp) = 0;
    virtual int32_t RunningJobs() const = 0;
};

void SetPostProcessor(TPostProcessor* processor);
TPostProcessor* PostProcessor();

}  // namespace quib
