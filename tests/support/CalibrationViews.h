// tests/support/CalibrationViews.h
//
// Recording stand-ins for the windows above the calibration: each registers itself for its
// lifetime and records what the calibration asked of it.
#pragma once
#include "calibration/CalKitFile.h"
#include "calibration/CalibrationProcedure.h"
#include "calibration/CalibrationView.h"
#include "calibration/InternalCalibrator.h"
#include "calibration/UDeembed.h"

#include <algorithm>
#include <map>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quib::test {

// The main window's calibration label and "12 term correction" indicator, and the Full
// Calibration window, as one list of calls: "label", "12 on", "12 off", "window", "description",
// "port extension".
class TRecordingCalibrationView : public TCalibrationView {
public:
    TRecordingCalibrationView() { SetCalibrationView(this); }
    ~TRecordingCalibrationView() override {
        if (CalibrationView() == this) SetCalibrationView(nullptr);
    }
    void UpdateCalLabel() override { Record("label"); }
    // The point store calls it from the sweep's thread.
    void ShowTwelveTermIndicator(bool visible) override { Record(visible ? "12 on" : "12 off"); }
    void RefreshCalibrationWindow() override { Record("window"); }
    void ClearCalibrationDescription() override { Record("description"); }
    void PortExtensionChanged() override { Record("port extension"); }

    int Count(const std::string& call) const {
        std::lock_guard guard(Lock);
        return int(std::count(Calls.begin(), Calls.end(), call));
    }
    std::vector<std::string> Calls;

private:
    void Record(const char* call) {
        std::lock_guard guard(Lock);
        Calls.push_back(call);
    }
    mutable std::mutex Lock;
};

// The Port Extensions window's S-parameter networks: counts the evaluations and runs
// OnEvaluate, which stands for the window's networks (none: the blocks stay as they are).
class TRecordingPortNetworkView : public TPortNetworkView {
public:
    TRecordingPortNetworkView() { SetPortNetworkView(this); }
    ~TRecordingPortNetworkView() override { SetPortNetworkView(nullptr); }
    void EvaluateNetworks() override {
        ++Evaluations;
        if (OnEvaluate) OnEvaluate();
    }
    std::function<void()> OnEvaluate;
    int Evaluations = 0;
};

// The Calibration Settings window: counts how often it had to show the kit again.
class TRecordingCalKitView : public TCalKitView {
public:
    TRecordingCalKitView() { SetCalKitView(this); }
    ~TRecordingCalKitView() override {
        if (CalKitView() == this) SetCalKitView(nullptr);
    }
    void CalKitChanged() override { ++Refreshed; }
    int Refreshed = 0;
};

// The calibrators a binding offers, registered for their lifetime: records the states the
// electronic and the built-in calibrator are switched to and reads fixed temperatures (23.46
// degrees present, 25.04 reference).
class TRecordingCalibratorControl : public TCalibratorControl {
public:
    TRecordingCalibratorControl() { SetCalibratorControl(this); }
    ~TRecordingCalibratorControl() override {
        if (CalibratorControl() == this) SetCalibratorControl(nullptr);
    }
    bool ZentrimSetSOLT(int32_t state) override {
        ElectronicStates.push_back(state);
        return true;
    }
    bool ZentrimGetTemp(int32_t which, double& celsius) override {
        celsius = which == 0 ? 23.46 : 25.04;
        return true;
    }
    bool InternalCalibratorOnline() override { return InternalOnline; }
    bool HasInternalCalibrator() override { return InternalPresent; }
    void SetInternalCalibrator(int32_t state) override { InternalStates.push_back(state); }
    std::vector<int32_t> ElectronicStates, InternalStates;
    bool InternalOnline = false, InternalPresent = false;  // the built-in calibrator
};

// The selected instrument library as the calibration sees it, registered for its lifetime: a
// device code, online or not, with or without its calibrator exports. It keeps the spline models
// written into it by standard number and records the calls ("build 1", "read 0", "set 2").
// FailBuildAt / FailReadAt: the n-th such call (from 1) fails.
class TFakeInstrumentCalibrator : public TInstrumentCalibratorAccess {
public:
    TFakeInstrumentCalibrator() { SetInstrumentCalibratorAccess(this); }
    ~TFakeInstrumentCalibrator() override { SetInstrumentCalibratorAccess(nullptr); }

    int32_t DeviceCode() override { return Code; }
    bool DeviceOnline() override { return Online; }
    bool HasSetCalibrator() override { return SetExport; }
    void SetCalibrator(uint8_t code) override { Calls.push_back("set " + std::to_string(code)); }
    bool HasBuildSpline() override { return BuildExport; }
    bool BuildSpline(int32_t calibrator, int32_t standard, const TSPL& model, double date) override {
        Calls.push_back("build " + std::to_string(standard));
        if (calibrator != 0 || ++Builds == FailBuildAt) return false;
        Stored[standard] = model;
        Dates[standard] = date;
        return true;
    }
    bool ReadDLLSpline(int32_t calibrator, int32_t standard, TSPL& model, double& date) override {
        Calls.push_back("read " + std::to_string(standard));
        if (calibrator != 0 || ++Reads == FailReadAt) return false;
        auto it = Stored.find(standard);
        if (it == Stored.end() || it->second.Count == 0) return false;
        model = it->second;
        date = Dates[standard];
        return true;
    }

    int32_t Code = DeviceCodeInternalCalibrator;
    bool Online = true, SetExport = true, BuildExport = true;
    int FailBuildAt = 0, FailReadAt = 0;
    int Builds = 0, Reads = 0;
    std::map<int32_t, TSPL> Stored;
    std::map<int32_t, double> Dates;
    std::vector<std::string> Calls;
};

}  // namespace quib::test
