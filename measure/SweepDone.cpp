/*
 * Handles the end of each sweep pass and decides what follows: another pass, the next sweep of a
 * series, or the end. The pass is closed and its failures and pending stops are dealt with first;
 * then its bits leave SweepMask, and the requester decides who takes over. A SweepMask that has
 * become 0 means a whole sweep is complete, and only then are averaging, calibration storage and
 * the follow-up work of the tools done. New passes start through InitSweep, new sweeps through the
 * button's click handler.
 */
#include "measure/SweepDone.h"

#include "calibration/CalibrationView.h"
#include "core/BusyWait.h"
#include "core/DdsSerial.h"
#include "core/DebugLog.h"
#include "core/FrequencyPlan.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "instrument/CaptureThread.h"
#include "instrument/UUSB.h"
#include "measure/AnalysisHelpers.h"
#include "measure/DataSpaces.h"
#include "measure/RemoteSweepView.h"
#include "measure/SweepControl.h"
#include "measure/SweepDriver.h"
#include "measure/SweepProcessing.h"
#include "measure/SweepView.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// A sweep-done message with this wParam asks for the sweep to be started again instead of being
// evaluated.
constexpr intptr_t RestartRequest = -1;

// A standard's sweep other than the low-loss capacitor's: the pending stop's refresh of the
// calibration window and the direction of the two-bridges mode leave that one out.
bool StandardOtherThanLLC(int32_t requester) {
    return IsCalibrationRequester(requester) && requester != RequesterLowLossCapacitor;
}

void ShowStatus(const std::string& text) {
    if (TSweepView* view = SweepView()) view->ShowStatus(text);
}

void Repaint() {
    if (TSweepView* view = SweepView()) view->RepaintMainWindow();
}

void ShowCalibrationState() {
    if (TCalibrationSweepView* view = CalibrationSweepView()) view->ShowCalibrationState(false);
}

// The script goes on with the status of the sweep just done: 2 without sync, 4 with overload.
void ReportRemoteStatus() {
    if (!Scripting.RemoteMode) return;
    // The specification tester answers its own measurement once it has evaluated it.
    if (TToolSweepView* tools = ToolSweepView(); tools && tools->SpecAnswersSweepEnd()) return;
    // The two conditions add up: a sweep with both missing sync and overload reports 2 + 4 = 6,
    // and one with neither reports 0.
    Scripting.RemoteStatus = 2 * int32_t(Sweep.NoSyncFlag) + 4 * int32_t(Sweep.OverloadFlag);
    if (TRemoteSweepView* remote = RemoteSweepView()) remote->ContinueScript();
}

void NotifyRemoteEnd(int32_t state) {
    if (TRemoteSweepView* remote = RemoteSweepView()) remote->NotifySweepEnd(state);
}

void ShowTemperature() {
    const std::string text = ActiveSweepDriver().TemperatureLabel();
    if (TSweepView* view = SweepView()) view->SetTemperatureLabel(text);
}

// The sweep ends and the series with it.
void EndSeries() {
    MarkSweepStopped();
    Sweep.SweepIdle = true;
}

// A stop that was due when the sweep could not be interrupted ends the series now, without
// post-processing.
void HonourPendingStop() {
    if (TToolSweepView* tools = ToolSweepView()) {
        tools->EndSpecMeasurement(true);
        tools->StopPowerSweepSequence(3);
    }
    // SpeedButtonSweepClick returns early while this flag is set, so it has to be cleared here or
    // no further sweep could be started.
    Sweep.StopAfterSweep = false;
    EndSeries();
    ShowStatus("");
    if (StandardOtherThanLLC(Sweep.SweepRequester)) ShowCalibrationState();
    InterruptSequence();
}

void ApplyPendingAxisEdit() {
    // The unit index is limited to 0 to 3 before it selects the factor that turns the stored
    // frequency into the displayed unit.
    const int32_t unit = std::clamp(Core.fUnit, 0, 3);
    const std::string text = FloatToStr(Sweep.PendingAxisFrequency / FreqUnitFactors[unit]);
    if (TSweepView* view = SweepView()) view->SetAxisField(Sweep.PendingAxisEdit, text, false);
    // Only values above 0 count as a pending edit, so -1 keeps the next sweep from applying it
    // again.
    Sweep.PendingAxisEdit = -1;
    Sweep.StopAfterSweep = false;
    Sweep.AxisDialogPending = false;
    EndSeries();
    InterruptSequence();
}

void OpenPendingAxisDialog() {
    Sweep.AxisDialogPending = false;
    Sweep.StopAfterSweep = false;
    // The series ends before the dialog opens, so that the dialog finds the sweep idle.
    EndSeries();
    InterruptSequence();
    if (TSweepView* view = SweepView()) view->OpenFrequencyAxisDialog();
}

// The last pass of a calibration step: the requester's window takes over.
void HandBackCalibrationStep() {
    ShowCalibrationState();
    // The series ends before the window is called, so a sweep the window starts from its callback
    // is treated as the first of a new series.
    EndSeries();
    if (TCalibrationSweepView* view = CalibrationSweepView()) {
        if (Sweep.SweepRequester == RequesterSlidingLoad)
            view->SlidingLoadSweepDone();
        else
            view->CalibrationSweepDone();
    }
    ReportRemoteStatus();
    NotifyRemoteEnd(4);
}

// After a complete pass of an instrument with automatic clock multipliers the generators go back
// to the multipliers of the sweep's first clock segment.
void ResetClockMultipliers() {
    if (!ActiveSweepDriver().SwitchesPerPass() || !Sweep.DDSAutoMult || Sweep.SweepClockSegments.empty())
        return;
    Core.DDS1Mult = Sweep.SweepClockSegments.front().LOMult;
    Core.DDS2Mult = Sweep.SweepClockSegments.front().RFMult;
    SetS11S21Switch();
}

// This also runs after the last pass. SweepMask is then 0, and the switches and the direction go
// back to what the first pass of the next sweep needs.
void PrepareNextPassSwitches() {
    SetDetectorSwitchForGroup();
    if (ActiveSweepDriver().SwitchesPerPass()) PrepareSweepSwitches();
    if (HasAutoTestSet()) SwitchDirectionForNextGroup();
}

// An overload ends the series only when that option is on. Missing sync ends it only when stopping
// is on and restarting is off, so the restart option takes precedence.
bool ContinuousSeriesMustEnd() {
    return (Sweep.StopOnOvld && Sweep.OverloadFlag) ||
           (Sweep.NoSyncFlag && !Sweep.RestartOnNosync && Sweep.StopOnNosync);
}

void SingleSweepDone() {
    EndSeries();
    if (Sweep.ProgressTextOn != 0) ShowStatus("Sweep Progress = 100%");
    ReportRemoteStatus();
    NotifyRemoteEnd(5);
}

}  // namespace

// The order of the branches matters: failure, pending stop, pending axis change and restart all
// return before the pass is counted. For mask 3 delivered in two passes, the first message leaves
// a nonzero mask and starts InitSweep again; the second leaves 0 and completes the sweep.
void WMSweepDone(intptr_t wParam, intptr_t lParam) {
    if (!SweepButtonIsDown() && !Sweep.StopAfterSweep) return;  // stopped meanwhile

    WMStopSweepTimer();
    if (TCalibrationView* calibration = CalibrationView()) calibration->ShowTwelveTermIndicator(false);
    if (ActiveSweepDriver().ReportsPassEndToDataClients())
        if (TRemoteSweepView* remote = RemoteSweepView()) remote->SendSweepData(2, 0);
    // The capture survives only in a continuous series on an instrument that can keep it running;
    // otherwise the next pass has to start it anew.
    if (!(Sweep.ContinuousCapture && ActiveSweepDriver().KeepsCaptureBetweenSweeps())) ShutdownCapture(3);
    Sweep.CaptureStartPhase = 0;
    if (Core.DebugLevel >= 1) WriteDebugLog("Sweep done");
    ShowTemperature();

    if (const std::string failure = ActiveSweepDriver().PassFailure(lParam); !failure.empty()) {
        // The instrument's data did not come: the sweep ends as every sweep that cannot go on,
        // so that a calibrator's sequence, the tools and a remote client waiting for it let go.
        ErrorBeep();
        AbandonInstrumentSweep(failure);
        return;
    }
    // The driver finishes the pass before the pending stop is looked at, so the data just taken is
    // processed and stored even when the series ends here.
    ActiveSweepDriver().FinishPass();
    TSweepView* view = SweepView();
    if (view) view->StoreScreenTraces();

    // A pending stop has priority over an axis change or a restart.
    if (Sweep.StopAfterSweep) {
        HonourPendingStop();
        return;
    }
    if (Sweep.PendingAxisEdit > 0) {
        ApplyPendingAxisEdit();
        return;
    }
    if (Sweep.AxisDialogPending) {
        OpenPendingAxisDialog();
        return;
    }
    // The button is still down, so this click starts the sweep again with a newly chosen mask. The
    // failed pass never reaches AdvanceSweepGroup or the averaging.
    if (wParam == RestartRequest && ContButtonIsDown()) {
        ActiveSweepDriver().PrepareRestart();
        SpeedButtonSweepClick();
        return;
    }

    // From here on SweepMask shows only what is still missing, and the branches below depend on
    // that.
    AdvanceSweepGroup(lParam);
    const int32_t requester = Sweep.SweepRequester;
    if (Sweep.SweepMask == 0) {
        SwitchDirectionForNextGroup();
        if (ActiveSweepDriver().HasOperationModes() && App.OperationMode == OperationModeTwoBridges &&
            StandardOtherThanLLC(requester)) {
            const TCalibrationSweepView* calibration = CalibrationSweepView();
            // The direction that was just set is replaced by the one chosen in the calibration
            // window; without a window forward is assumed.
            const bool forward = !calibration || calibration->ForwardChecked();
            Sweep.MeasDirection = Sweep.MeasSlot = forward ? 0 : 2;
        }
        StoreCalibrationSweep();
    }

    if (IsCalibrationRequester(requester)) {
        // Further passes of a standard start directly, without averaging, redrawing or logging.
        if (Sweep.SweepMask != 0) {
            PrepareSweepSwitches();
            SwitchDirectionForNextGroup();
            Repaint();
            InitSweep();
            return;
        }
        HandBackCalibrationStep();
        return;
    }
    // The crystal tool takes over only after its last pass; its earlier passes go on through the
    // common part and are started further down.
    if (requester == RequesterCrystalTool && Sweep.SweepMask == 0) {
        EndSeries();
        if (TToolSweepView* tools = ToolSweepView()) tools->CrystalSweepDone();
        return;
    }

    // The transform runs before the averaging and the redraw, so that both can use its result.
    if (Traces.Hilbert) HilbertTransformToPlotSpace(Traces.HSrc, Traces.HDest);
    // Averaging counts whole sweeps: a pass that leaves S-parameters to acquire adds nothing.
    if (Sweep.SweepMask == 0) UpdateAveraging();
    if (view) {
        view->UpdateTimeDomainTraces();
        view->UpdateFrequencyCounter();
        view->RedrawDiagrams();
        view->UpdateLCRReadouts();
    }
    ResetClockMultipliers();
    // The pass's data has been processed by now, so switches and direction may change for the next
    // one.
    PrepareNextPassSwitches();

    if (requester == RequesterTwoPortSequence) {
        if (Sweep.SweepMask != 0) {
            Repaint();
            WaitMs(500);
            InitSweep();
        } else if (view) {
            // The last pass hands control back to the view, which carries the sequence on.
            view->MeasureSParameters();
        }
        return;
    }
    // SweepMask is nonzero here, because a completed crystal sweep has already returned above.
    if (requester == RequesterCrystalTool) {
        WaitMs(50);
        InitSweep();
        return;
    }
    if (requester == RequesterSweepButtons && Sweep.SweepMask != 0) {
        Repaint();
        InitSweep();
        return;
    }

    LogSweepData();
    if (TToolSweepView* tools = ToolSweepView()) {
        if (tools->SpecMeasuring()) tools->SpecSweepDone();
        if (tools->PowerSweepRunning()) tools->PowerSweepDone();
    }
    // The button is read again here, after the tools have run, so a series released during the
    // sweep ends as a single sweep does.
    if (ContButtonIsDown()) {
        if (ContinuousSeriesMustEnd()) {
            ErrorBeep();
            MarkSweepStopped();
        } else {
            // SweepIdle is still false, so this start continues the series: it follows the tracked
            // marker instead of resetting the statistics.
            SpeedButtonSweepClick();
        }
        return;
    }
    SingleSweepDone();
}

// Copies the autosave blocks first and averages afterwards, so an average whose source is an
// autosave target works on the data of the sweep just done.
void UpdateAveraging() {
    const int32_t n = Sweep.NumPoints;
    // Sources may be blocks 0 to 7, but targets only 4 to 7, so the lower blocks are never
    // overwritten. A number outside its range gives a null pointer and the step is skipped.
    auto block = [](int32_t b, int32_t first, int32_t last) {
        return b >= first && b <= last ? DataSpaceBlock(b) : nullptr;
    };
    for (size_t k = 1; k <= 4; ++k) {
        if (!Traces.AutoSave[k]) continue;
        const TComplex* source = block(Traces.AutoSaveSource[k], 0, 7);
        TComplex* target = block(Traces.AutoSaveTarget[k], 4, 7);
        if (source && target && source != target) std::copy_n(source, n, target);
    }
    if (!Traces.AveragingOn && !Traces.PeakHoldOn) return;
    const TComplex* source = block(Traces.AverageSource, 0, 7);
    TComplex* target = block(Traces.AverageTarget, 4, 7);
    TComplex* accumulator = DataSpaceBlock(AveragingAccumulator);
    if (!source || !target || !accumulator) return;
    if (Traces.AveragingOn) {
        for (int32_t i = 0; i < n; ++i) {
            accumulator[i].Re += source[i].Re;
            accumulator[i].Im += source[i].Im;
        }
        // The count rises before the division, so the first sweep is divided by 1. Sweeps of 1, 2
        // and 6 at one point leave 9 in the accumulator and 9 / 3 = 3 in the target. The sum and
        // the count therefore have to be reset together.
        Traces.AveragingCount += 1;
        const double scale = 1.0 / Traces.AveragingCount;
        for (int32_t i = 0; i < n; ++i) target[i] = {accumulator[i].Re * scale, accumulator[i].Im * scale};
    }
    if (Traces.PeakHoldOn) {
        // One square root per point: the larger magnitude is that of the larger square.
        for (int32_t i = 0; i < n; ++i) {
            // A held value of 3 + 4i has the square 25 and a new one of 6i has 36, so the target
            // becomes 6 with an imaginary part of 0. The phase is lost, and later sweeps compare
            // against the magnitude alone.
            const double held = target[i].Re * target[i].Re + target[i].Im * target[i].Im;
            const double now = source[i].Re * source[i].Re + source[i].Im * source[i].Im;
            target[i] = {std::sqrt(std::max(held, now)), 0};
        }
        Traces.AveragingCount += 1;
    }
    if (TSweepView* view = SweepView()) view->ShowAveragingCount(Traces.AveragingCount);
}

}  // namespace quib
