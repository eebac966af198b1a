// tests/support/StandInMainWindow.h
//
// Stand-ins for the windows above the sweep engine: the main window with its two sweep buttons
// and its message handle (the window's messages go to the engine), and recorders of what the
// engine tells the calibration window, the tools and the remote control.
#pragma once
#include "instrument/CaptureThread.h"
#include "instrument/UUSB.h"
#include "measure/RemoteSweepView.h"
#include "measure/SweepControl.h"
#include "measure/SweepView.h"
#include "platform/Messages.h"
#include "state/AppState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quib::test {

// The main window as far as the sweep engine sees it.
class TStandInMainWindow : public TSweepView {
public:
    TStandInMainWindow() {
        Messages = std::make_unique<TMessageWindow>(&Window, [](TMessage& m) { HandleSweepMessage(m); });
        App.MainWindowHandle = Messages->Handle();
        SetSweepView(this);
    }
    ~TStandInMainWindow() override {
        SetSweepView(nullptr);
        ShutdownCapture(3);
        App.MainWindowHandle = 0;
    }

    // What a user (or a remote client) does with the buttons.
    void PressSweep() {
        SweepDown = true;
        SpeedButtonSweepClick();
    }
    void ReleaseSweep() {
        SweepDown = false;
        SpeedButtonSweepClick();
    }
    void PressCont() {
        ContDown = true;
        SpeedButtonContClick();
    }
    void ReleaseCont() {
        ContDown = false;
        SpeedButtonContClick();
    }
    bool Idle() const { return !SweepDown && Sweep.SweepIdle; }
    std::string LastStatus() const { return Status.empty() ? std::string() : Status.back(); }

    bool SweepButtonDown() const override { return SweepDown; }
    void SetSweepButtonDown(bool down) override { SweepDown = down; }
    void SetSweepButtonEnabled(bool enabled) override { SweepEnabled = enabled; }
    bool ContButtonDown() const override { return ContDown; }
    void SetContButtonDown(bool down) override { ContDown = down; }
    void MarkSweepRunning() override {
        ++Running;
        SweepDown = true;
    }
    void MarkSweepStopped() override {
        ++Stopped;
        SweepDown = false;
        ContDown = false;
        SweepEnabled = true;
    }
    void EnableSweepControls(bool) override {}
    void StopDisplayTimer() override {}
    void RemoveFrequencyLabelMenus() override {}
    void ShowStatus(const std::string& text) override { Status.push_back(text); }
    void HideOverloadAndNoSyncLabels() override {}
    void SetTemperatureLabel(const std::string&) override {}
    void ShowAveragingCount(int32_t count) override { AveragingCounts.push_back(count); }
    void ShowPostProcessingLabel(const std::string&) override {}
    void RepaintMainWindow() override {}
    void RedrawDiagrams() override { ++Redraws; }
    void UpdateLCRReadouts() override {}
    void UpdateTimeDomainTraces() override {}
    void StoreScreenTraces() override {}
    // The direction commands switch the test set as the main window's do.
    void ForwdClick() override {
        Sweep.MeasDirection = Sweep.MeasSlot = 0;
        SetUSBSwitchBox(App.ForwardSwitchBit);
    }
    void BackwdClick() override {
        Sweep.MeasDirection = Sweep.MeasSlot = 2;
        SetUSBSwitchBox(App.ReverseSwitchBit);
    }
    void MeasureSParameters() override { ++SequenceSteps; }
    void SParameterSequenceInterrupted() override { ++SequenceInterruptions; }
    bool SigGenPanelVisible() const override { return false; }
    void SwitchSignalGeneratorOff() override {}
    int32_t FrequencyCounterSource() const override { return CounterSource; }
    void UpdateFrequencyCounter() override {}
    void SetAxisField(int32_t field, const std::string& text, bool apply) override {
        AxisFields.push_back(std::to_string(field) + " " + text + (apply ? " applied" : ""));
    }
    void OpenFrequencyAxisDialog() override { ++AxisDialogs; }

    bool SweepDown = false;
    bool ContDown = false;
    bool SweepEnabled = true;
    int Running = 0, Stopped = 0, Redraws = 0, SequenceSteps = 0, SequenceInterruptions = 0, AxisDialogs = 0;
    int32_t CounterSource = -1;
    std::vector<std::string> Status;
    std::vector<std::string> AxisFields;
    std::vector<int32_t> AveragingCounts;

private:
    QObject Window;
    std::unique_ptr<TMessageWindow> Messages;
};

// Runs the event loop until Done holds or TimeoutMs have passed; True when Done holds.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    return true;
}


// The calibration window and the sliding-load window.
class TRecordingCalibrationWindow : public TCalibrationSweepView {
public:
    TRecordingCalibrationWindow() { SetCalibrationSweepView(this); }
    ~TRecordingCalibrationWindow() override { SetCalibrationSweepView(nullptr); }
    void ShowCalibrationState(bool recompute) override { Shown.push_back(recompute); }
    bool ForwardChecked() const override { return Forward; }
    void CalibrationSweepDone() override { ++CalibrationDone; }
    void SlidingLoadSweepDone() override { ++SlidingLoadDone; }
    void EnableCalibrationWindow(bool enable, bool progressVisible) override {
        Enabled = enable;
        ProgressVisible = progressVisible;
    }
    std::vector<bool> Shown;
    bool Enabled = true, ProgressVisible = false;
    bool Forward = true;
    int CalibrationDone = 0, SlidingLoadDone = 0;
};

// The limit tester, the power sweep and the crystal analyzer, as one list of calls.
class TRecordingTools : public TToolSweepView {
public:
    TRecordingTools() { SetToolSweepView(this); }
    ~TRecordingTools() override { SetToolSweepView(nullptr); }
    void BeginSpecMeasurement() override { Calls.push_back("BeginSpec"); }
    void EndSpecMeasurement(bool continueScript) override {
        Calls.push_back(continueScript ? "EndSpec(true)" : "EndSpec(false)");
    }
    bool SpecMeasuring() const override { return Measuring; }
    void SpecSweepDone() override { Calls.push_back("SpecDone"); }
    void StopPowerSweepSequence(int32_t reason) override { Calls.push_back("StopPowerSweep(" + std::to_string(reason) + ")"); }
    bool PowerSweepRunning() const override { return PowerSweeping; }
    void PowerSweepDone() override { Calls.push_back("PowerSweepDone"); }
    void CrystalSweepStopped() override { Calls.push_back("CrystalStopped"); }
    void CrystalSweepDone() override { Calls.push_back("CrystalDone"); }
    std::vector<std::string> Calls;
    bool Measuring = false, PowerSweeping = false;
};

// The remote control: the data stream's events (with the counts of the points announced
// ready), the command client's notifications and the script's continuations.
class TRecordingRemote : public TRemoteSweepView {
public:
    TRecordingRemote() { SetRemoteSweepView(this); }
    ~TRecordingRemote() override {
        if (RemoteSweepView() == this) SetRemoteSweepView(nullptr);
    }
    bool SendSweepData(int32_t event, int32_t count) override {
        Events.push_back(event);
        if (event == 1) Ready.push_back(count);
        return true;
    }
    void NotifySweepEnd(int32_t state) override { Ends.push_back(state); }
    void ContinueScript() override { Continued.push_back(Scripting.RemoteStatus); }
    std::vector<int32_t> Events, Ready, Ends, Continued;
};

}  // namespace quib::test
