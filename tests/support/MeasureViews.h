// tests/support/MeasureViews.h
//
// Recording stand-ins for the windows above the measurement code, beyond the sweep engine's
// (tests/support/StandInMainWindow.h). Each one with a registration registers itself for its
// lifetime.
#pragma once
#include "measure/AudioAnalysisView.h"
#include "measure/DataSpaceCommands.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyCounter.h"
#include "measure/SignalGenerator.h"
#include "measure/SweepSequences.h"
#include "measure/gui/SweepSetupView.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"

#include <QColor>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quib::test {

// The main window as the data-space commands see it: "port extensions off" (which unticks
// them, as the window does) and "markers".
class TRecordingDataSpaceView : public TDataSpaceView {
public:
    TRecordingDataSpaceView() { SetDataSpaceView(this); }
    ~TRecordingDataSpaceView() override { SetDataSpaceView(nullptr); }
    void SwitchPortExtensionsOff() override {
        Calls.push_back("port extensions off");
        Calibration.PortExtOn = false;
    }
    void RefreshShownTraceMarkers() override { Calls.push_back("markers"); }
    std::vector<std::string> Calls;
};

// The window steps of a point-count change in their order: "zoom", "stop timer",
// "start timer", "calibration window" (with " recompute"), "layout".
class TRecordingPointCountView : public TPointCountView {
public:
    TRecordingPointCountView() { SetPointCountView(this); }
    ~TRecordingPointCountView() override { SetPointCountView(nullptr); }
    void LeaveZoomKeepScales() override { Steps.push_back("zoom"); }
    void StopDisplayTimer() override { Steps.push_back("stop timer"); }
    void StartDisplayTimer() override { Steps.push_back("start timer"); }
    void ShowCalibrationState(bool recompute) override {
        Steps.push_back(recompute ? "calibration window recompute" : "calibration window");
    }
    void RelayoutMainWindow() override { Steps.push_back("layout"); }
    std::vector<std::string> Steps;
};

// The Allan deviation window: "color <curve> <colour>", "plot <source> <curve>", "show".
class TRecordingAllanPlotView : public TAllanPlotView {
public:
    TRecordingAllanPlotView() { SetAllanPlotView(this); }
    ~TRecordingAllanPlotView() override {
        if (AllanPlotView() == this) SetAllanPlotView(nullptr);
    }
    void SetCurveColor(int32_t curve, TColor color) override {
        Calls.push_back("color " + std::to_string(curve) + " " + std::to_string(color));
    }
    void UpdatePlot(int32_t source, int32_t curve) override {
        Calls.push_back("plot " + std::to_string(source) + " " + std::to_string(curve));
    }
    void ShowPlotModal() override { Calls.push_back("show"); }
    std::vector<std::string> Calls;
};

// The signal generator panel as the modulation sees it (handed over, not registered): its LO
// switch, and the main window's stop of the running modulation, counted and answered by
// OnStop (none: the stop succeeds).
class TRecordingSignalGeneratorView : public TSignalGeneratorView {
public:
    bool LOOn() const override { return LO; }
    bool SetModulationMode(int32_t mode) override {
        ++Stops;
        return OnStop ? OnStop(mode) : true;
    }
    bool LO = false;
    std::function<bool(int32_t mode)> OnStop;
    int Stops = 0;
};

// The main window as the sweep set-up windows see it. Unzoom leaves the zoom as the window
// would; the progress colour is kept.
class TRecordingSweepSetupView : public TSweepSetupView {
public:
    TRecordingSweepSetupView() { SetSweepSetupView(this); }
    ~TRecordingSweepSetupView() override {
        if (SweepSetupView() == this) SetSweepSetupView(nullptr);
    }
    void SetMainWindowEnabled(bool enabled) override { MainEnabled = enabled; }
    void ShowSweepRange() override { ++RangeShown; }
    void UpdateLabels() override { ++LabelsUpdated; }
    void RelayoutMainWindow() override { ++Relayouts; }
    void Unzoom() override { Display.ZoomActive = false; }
    void UpdateFrequencyMeter() override { ++MeterUpdates; }
    void ShowSweepTypeMenus(const TSweepTypeMenus& menus) override { Menus = menus; }
    QColor ProgressColor() const override { return Progress; }
    void SetProgressColor(const QColor& color) override { Progress = color; }

    bool MainEnabled = true;
    int RangeShown = 0, LabelsUpdated = 0, MeterUpdates = 0, Relayouts = 0;
    TSweepTypeMenus Menus;
    QColor Progress = Qt::green;
};

// The main window as the audio analysis sees it: counts its refreshes.
class TRecordingAudioAnalysisView : public TAudioAnalysisView {
public:
    TRecordingAudioAnalysisView() { SetAudioAnalysisView(this); }
    ~TRecordingAudioAnalysisView() override {
        if (AudioAnalysisView() == this) SetAudioAnalysisView(nullptr);
    }
    void ShowSweepProgress() override { ++Progress; }
    void RepaintMainWindow() override { ++Repaints; }
    void UpdateMarkerReadouts() override { ++Readouts; }
    void KillSweepTimer() override { ++TimerKills; }
    void WriteTimingDump() override { ++TimingDumps; }
    int Progress = 0, Repaints = 0, Readouts = 0, TimerKills = 0, TimingDumps = 0;
};

// The main window as an S-parameter sequence sees it: whether it is enabled, whether the
// sequence saves a file and what the save answers.
class TRecordingSequenceWindow : public TSequenceWindow {
public:
    ~TRecordingSequenceWindow() override { ForgetSequenceWindow(*this); }
    void SetWindowEnabled(bool enabled) override { Enabled = enabled; }
    bool SavesToFile() const override { return ToFile; }
    bool SaveTwoPortFile() override {
        ++Saves;
        return SaveAnswer;
    }
    bool Enabled = true;
    bool ToFile = false;
    bool SaveAnswer = true;
    int Saves = 0;
};

}  // namespace quib::test
