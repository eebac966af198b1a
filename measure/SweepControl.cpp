/*
 * Turns a press or release of the two sweep buttons into a started or stopped sweep. A start
 * selects the S-parameter mask and the direction, then the active sweep driver runs the pass;
 * between passes the functions here retire the acquired bits and set direction and switches for
 * the next one. SweepMask holds what is still to be acquired, SweepMaskAtStart the full set, and
 * SweepIdle tells a new series from the next sweep of a running one. Callers must set the button
 * state before calling a click handler, because the handler reads it to choose between start and
 * stop.
 */
#include "measure/SweepControl.h"

#include "calibration/CalibrationProcedure.h"
#include "calibration/CalibrationView.h"
#include "core/BusyWait.h"
#include "core/DdsSerial.h"
#include "core/DebugLog.h"
#include "core/FrequencyPlan.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "instrument/CaptureThread.h"
#include "instrument/USBDevices.h"
#include "instrument/UUSB.h"
#include "measure/AudioAnalysis.h"
#include "measure/AudioAnalysisView.h"
#include "measure/CalibrationDisplay.h"
#include "measure/DataSpaces.h"
#include "measure/QF6TSweep.h"
#include "measure/RemoteSweepView.h"
#include "measure/SweepDone.h"
#include "measure/SweepDriver.h"
#include "measure/SweepGroups.h"
#include "measure/SweepProcessing.h"
#include "measure/SweepView.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepRequesters.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace quib {

namespace {

// The buttons' states while no main window holds them.
bool SweepButtonState = false;
// These copies are written even while a view exists, but they are read only without one.
bool ContButtonState = false;

// With 1 for S11, 2 for S21, 4 for S22 and 8 for S12, forward is 1 + 2 = 3 and reverse is 4 + 8 =
// 12. Tests with 5 elsewhere pick the two reflections, 1 + 4.
constexpr int32_t ForwardBits = 3;   // S11, S21
constexpr int32_t ReverseBits = 12;  // S22, S12

void ShowStatus(const std::string& text) {
    if (TSweepView* view = SweepView()) view->ShowStatus(text);
}

void Repaint() {
    if (TSweepView* view = SweepView()) view->RepaintMainWindow();
}

void HideSyncLabels() {
    if (TSweepView* view = SweepView()) view->HideOverloadAndNoSyncLabels();
}

bool DirectionIsForward() { return Sweep.MeasDirection == 0; }

// An id of -1 means that no timer is set. The id returns to -1 even without a view, so a second
// call does nothing more.
void KillSweepTimer() {
    if (Sweep.SweepTimerId != -1)
        if (TAudioAnalysisView* view = AudioAnalysisView()) view->KillSweepTimer();
    Sweep.SweepTimerId = -1;
}

// What the series start records: statistics, the calibration-source decision, the DDS error
// and the time.
void StartSeries() {
    Sweep.SeriesStartCounter = ReadPerfCounter();
    Sweep.SeriesSweepCount = 0;
    Sweep.SyncSampleMax = 0;
    // The minimum starts at the largest int32 and the maximum at 0, so that the first sample
    // position compared with them can replace both.
    Sweep.SyncSampleMin = std::numeric_limits<int32_t>::max();
    Sweep.AuxSyncSampleMax = 0;
    Sweep.AuxSyncSampleMin = std::numeric_limits<int32_t>::max();
    Sweep.SeqState = 0;
    // SelectSweepSParameters reads this flag, so the series start has to run before the mask is
    // chosen.
    Sweep.BothDirectionsCalibrated = SelectCalibrationSources();
    Sweep.SeriesDDSFrequencyError = GetDDSFrequencyError();
    Sweep.SeriesStartTime = NowAsDayCount();
}

// The next sweep of a series is centred on the tracked marker's frequency; a value the axis
// dialog refuses leaves the centre as it was.
void CentreOnTrackedMarker() {
    const int32_t marker = Traces.TrackedMarker;
    // Markers are numbered 1 to 12; with any other value there is nothing to follow and the centre
    // stays.
    if (marker < 1 || marker > 12) return;
    TSweepView* view = SweepView();
    if (!view) return;
    const int32_t unit = std::clamp(Core.cUnit, 0, 3);
    const double value = RoundToDecade(-12, Traces.MarkerFreq[static_cast<size_t>(marker)] / FreqUnitFactors[unit]);
    // A NaN or infinite result must not reach the axis field as text.
    if (!std::isfinite(value)) return;
    view->SetAxisField(3, FloatToStr(value), true);
}

// The specification tester answers the remote command of the sweep itself (TToolSweepView).
bool SpecAnswersSweepEnd() {
    TToolSweepView* tools = ToolSweepView();
    return tools && tools->SpecAnswersSweepEnd();
}

// Ends a start whose mask came out as 0. The idle state is set first, so that the tools and a
// continuing script already find the sweep stopped. A script goes on with status 1, unless the
// specification tester answers for the sweep.
void NothingToSweep() {
    MarkSweepStopped();
    ShowStatus("Nothing to sweep!");
    if (TToolSweepView* tools = ToolSweepView()) {
        tools->EndSpecMeasurement(false);
        tools->StopPowerSweepSequence(4);
    }
    TRemoteSweepView* remote = RemoteSweepView();
    if (Scripting.RemoteMode && !SpecAnswersSweepEnd()) {
        Scripting.RemoteStatus = 1;
        if (remote) remote->ContinueScript();
    }
    if (remote) remote->NotifySweepEnd(3);
}

// The button went down: a sweep (of a series) starts.
void StartSweepFromButton() {
    Sweep.OverloadFlag = false;
    Sweep.NoSyncFlag = false;
    HideSyncLabels();
    MarkSweepRunning();

    ActiveSweepDriver().PrepareStart();

    // On failure CheckDeviceOnline has already restored the idle state and shown the reason, so
    // only those waiting for the sweep remain to be told. The driver decides whether the tools'
    // measurements end as well.
    if (!CheckDeviceOnline()) {
        NotifySweepAbandoned();
        if (!ActiveSweepDriver().OfflineEndsToolMeasurements()) return;
        if (TToolSweepView* tools = ToolSweepView()) {
            tools->EndSpecMeasurement(true);
            tools->StopPowerSweepSequence(1);
        }
        return;
    }

    if (Sweep.AudioDelay < -100) Sweep.AudioDelay = 0;
    // SweepIdle is still true here for the first sweep of a series, since PrepareSweepSwitches
    // clears it later. In a continuous series it stays false between sweeps, so the statistics and
    // the start time are not reset for each of them.
    if (Sweep.SweepIdle) Sweep.S2PBufferValid = false;

    if (Sweep.SweepIdle)
        StartSeries();
    else
        CentreOnTrackedMarker();

    // The mask is chosen while MeasDirection still holds the old direction, because the driver's
    // reachable set is asked for with it. PrepareSweepDirection may then change the direction to
    // suit the mask, so the two calls cannot be swapped.
    Sweep.SweepMask = SelectSweepSParameters();
    // SweepMask loses its bits as passes finish. This copy keeps the full set, which the choice of
    // direction and switches falls back on once SweepMask is 0.
    Sweep.SweepMaskAtStart = Sweep.SweepMask;
    Sweep.SweepRequester = RequesterSweepButtons;
    // InitSweep sends this value with the first pass and then zeroes it, so that later passes of
    // the same sweep send 0.
    Sweep.RemoteSweepMask = Sweep.SweepMask;
    PrepareSweepDirection();

    if (Sweep.SweepMask == 0) {
        NothingToSweep();
        return;
    }

    ActiveSweepDriver().PrepareFirstPass();

    if (Core.DebugLevel >= 1) ResetDebugTime("Sweep started");
    if (UninterruptibleSweep())
        if (TSweepView* view = SweepView()) view->RemoveFrequencyLabelMenus();
    ActiveSweepDriver().SendPowerLevels();
    InitSweep();
}

// The button went up: the running sweep stops now.
void StopSweepFromButton() {
    if (Core.DebugLevel >= 1) WriteDebugLog("Sweep stopped manually");
    // The flags change before the driver and the capture are stopped, so that code testing them
    // during the shutdown already sees the sweep as ended.
    Sweep.SweepIdle = true;
    Sweep.AnalysisActive = false;
    Sweep.AuxAnalysisActive = false;

    ActiveSweepDriver().Stop();

    MarkSweepStopped();
    ShutdownCapture(3);
    InterruptSequence();

    if (TToolSweepView* tools = ToolSweepView()) {
        tools->CrystalSweepStopped();
        tools->EndSpecMeasurement(true);
        tools->StopPowerSweepSequence(2);
    }
    if (Sweep.Debug) CloseRawDumps();
    ShowStatus("Sweep stopped incomplete!");
    // This comes last because it may let a remote script continue, which then finds the sweep
    // stopped and the tools released.
    NotifySweepAbandoned();
}

// The operations of the test-set table: T transmission, R reflection, F forward, V reverse.
// Each sets its own switch bit or, when that bit is 0, clears its partner's.
uint8_t ApplySwitch(uint8_t b, char op) {
    // With a transmission bit of 0 and a reflection bit of 4, 'T' turns 5 into 5 & ~4 = 1, and 'R'
    // turns that 1 back into 5. An unknown letter returns the byte unchanged.
    int32_t bit = 0, partner = 0;
    switch (op) {
        case 'T': bit = Sweep.TransmissionSwitchBit; partner = Sweep.ReflectionSwitchBit; break;
        case 'R': bit = Sweep.ReflectionSwitchBit; partner = Sweep.TransmissionSwitchBit; break;
        case 'F': bit = App.ForwardSwitchBit; partner = App.ReverseSwitchBit; break;
        case 'V': bit = App.ReverseSwitchBit; partner = App.ForwardSwitchBit; break;
        default: return b;
    }
    if (bit != 0) return static_cast<uint8_t>(b | bit);
    return static_cast<uint8_t>(b & ~partner);
}

// Per mask 1..15 the operations on the first and the second byte, with an auxiliary receiver
// (both detectors at once, so always reflection) and without one.
struct TSwitchRow {
    const char* AuxFirst;
    const char* AuxSecond;
    const char* First;
    const char* Second;
};
// The index is the mask itself. Mask 3 (S11, S21) without an auxiliary receiver gives RF, then TF:
// first the reflection, then the transmission, both forward. With an auxiliary receiver the same
// mask gives RF twice. Row 0 only fills the index, since TestSetSwitchWordFor returns before the
// lookup for mask 0.
constexpr std::array<TSwitchRow, 16> SwitchTable{{
    {"", "", "", ""},
    {"RF", "RF", "RF", "RF"},  // 1
    {"RF", "RF", "TF", "TF"},  // 2
    {"RF", "RF", "RF", "TF"},  // 3
    {"RV", "RV", "RV", "RV"},  // 4
    {"RF", "RV", "RF", "RV"},  // 5
    {"RF", "RV", "TF", "RV"},  // 6
    {"RF", "RF", "RF", "TF"},  // 7
    {"RV", "RV", "TV", "TV"},  // 8
    {"RF", "RV", "RF", "TV"},  // 9
    {"RF", "RV", "TF", "TV"},  // 10
    {"RF", "RF", "RF", "TF"},  // 11
    {"RV", "RV", "RV", "TV"},  // 12
    {"RF", "RV", "RF", "RV"},  // 13
    {"RF", "RV", "TF", "RV"},  // 14
    {"RF", "RF", "RF", "TF"},  // 15
}};

// The letters act from left to right, each on the result of the one before.
uint8_t ApplyOps(uint8_t b, const char* ops) {
    for (const char* op = ops; *op; ++op) b = ApplySwitch(b, *op);
    return b;
}

}  // namespace

// A registered view handles the change through its own command. Without one the two fields are set
// directly, where 0 stands for forward and 2 for reverse; DirectionIsForward tests for that 0.
void SelectForward() {
    if (TSweepView* view = SweepView())
        view->ForwdClick();
    else
        Sweep.MeasDirection = Sweep.MeasSlot = 0;
}

void SelectReverse() {
    if (TSweepView* view = SweepView())
        view->BackwdClick();
    else
        Sweep.MeasDirection = Sweep.MeasSlot = 2;
}

// A registered view has the last word; the local flag answers only when there is none.
bool SweepButtonIsDown() {
    if (TSweepView* view = SweepView()) return view->SweepButtonDown();
    return SweepButtonState;
}

// Only the state changes here. The caller must call SpeedButtonSweepClick afterwards for the sweep
// to start or stop.
void SetSweepButton(bool down) {
    SweepButtonState = down;
    if (TSweepView* view = SweepView()) view->SetSweepButtonDown(down);
}

bool ContButtonIsDown() {
    if (TSweepView* view = SweepView()) return view->ContButtonDown();
    return ContButtonState;
}

void SetContButton(bool down) {
    ContButtonState = down;
    if (TSweepView* view = SweepView()) view->SetContButtonDown(down);
}

bool InstrumentLost() { return ActiveSweepDriver().DeviceLost(); }

// There are two ways out. While the remote command that started the sweep is still running, only
// its status is set. Otherwise the data clients get the end record, a waiting script may continue,
// and the end of the sweep is announced with state 2.
void NotifySweepAbandoned() {
    TRemoteSweepView* remote = RemoteSweepView();
    if (Scripting.RemoteCommandRunning) {
        // The sweep's own command is still being answered: it answers the failure, and since no
        // start went to the data clients, no end follows on either connection.
        Scripting.RemoteStatus = 1;
        return;
    }
    if (remote) remote->SendSweepData(3, std::numeric_limits<int32_t>::max());
    // Under TCP remote control no script is continued here; the two notifications around this
    // block still go out.
    if (Scripting.RemoteMode && !Scripting.TCPRemoteActive && !SpecAnswersSweepEnd()) {
        Scripting.RemoteStatus = 1;
        if (remote) remote->ContinueScript();
    }
    if (remote) remote->NotifySweepEnd(2);
}

// The analysis flags drop before the capture shuts down, and the clients are told last, when the
// state is idle and the tools have let go.
void AbandonSweep(const std::string& status) {
    Sweep.AnalysisActive = false;
    Sweep.AuxAnalysisActive = false;
    ShutdownCapture(3);
    MarkSweepStopped();
    ShowStatus(status);
    WriteDebugLog(status);
    InterruptSequence();
    // The tools waiting for the sweep let go as when the instrument is offline.
    if (TToolSweepView* tools = ToolSweepView()) {
        tools->CrystalSweepStopped();
        tools->EndSpecMeasurement(true);
        tools->StopPowerSweepSequence(1);
    }
    NotifySweepAbandoned();
}

// The requester still names the sweep that failed, which is how a calibration sweep is recognised
// here. The sequence is stopped before AbandonSweep announces the end.
void EndWaitingCalibrationSequence() {
    if (!IsCalibrationRequester(Sweep.SweepRequester)) return;
    StopCalibrationSequences();
    if (TCalibrationSweepView* calibration = CalibrationSweepView()) calibration->ShowCalibrationState(false);
}

void AbandonInstrumentSweep(const std::string& status) {
    EndWaitingCalibrationSequence();
    AbandonSweep(status);
}

void InterruptSequence() {
    if (Sweep.SweepRequester != RequesterTwoPortSequence) return;
    // The requester changes before the view is called, so a nested or repeated call returns at the
    // test above and the view hears of the interruption once.
    Sweep.SweepRequester = RequesterSweepButtons;
    if (TSweepView* view = SweepView()) view->SParameterSequenceInterrupted();
}

// SweepIdle is deliberately not touched: a start still has to see whether it opens a new series.
// PrepareSweepSwitches clears it.
void MarkSweepRunning() {
    Sweep.SweepPoint = 0;
    SweepButtonState = true;
    if (TSweepView* view = SweepView()) view->MarkSweepRunning();
}

// Releases both buttons and drops the claim on a continuous capture, so that the next start begins
// a new series. It can be called again when the sweep is already idle.
void MarkSweepStopped() {
    SweepButtonState = false;
    ContButtonState = false;
    Sweep.ContinuousCapture = false;
    Sweep.SweepIdle = true;
    if (TSweepView* view = SweepView()) view->MarkSweepStopped();
    // A standard's sweep that ends, however, gives the calibration window back.
    UnlockCalibrationForm();
}

bool UninterruptibleSweep() { return !ActiveSweepDriver().CanStopAtOnce(); }

void GetDeviceOfflineText(std::string& text) { text = ActiveSweepDriver().OfflineText(); }

// A false result has side effects: the sweep is already marked as stopped and the status bar shows
// the reason, so callers need not do either.
bool CheckDeviceOnline() {
    std::string text;
    GetDeviceOfflineText(text);
    if (text.empty()) return true;
    MarkSweepStopped();
    ShowStatus(text);
    return false;
}

void SpeedButtonSweepClick() {
    const bool down = SweepButtonIsDown();
    TToolSweepView* tools = ToolSweepView();
    if (!ContButtonIsDown() && (Tools.SpecSResult || Tools.SpecSPF) && tools) tools->BeginSpecMeasurement();
    // While sweeps are locked the click is undone by releasing the button, and nothing starts or
    // stops.
    if (Sweep.SweepLocked) {
        SetSweepButton(false);
        return;
    }
    if (!down)
        if (TCalibrationView* calibration = CalibrationView()) calibration->ShowTwelveTermIndicator(false);
    // Only a running sweep can be left to finish: a stop while idle must not block the next start.
    if (!down && !Sweep.SweepIdle && UninterruptibleSweep()) {
        Sweep.StopAfterSweep = true;
        ShowStatus("Please wait until sweep has terminated!");
        return;
    }
    // While a stop is pending, further clicks do nothing. The sweep-done handler must clear the
    // flag, or no later click could start a sweep.
    if (Sweep.StopAfterSweep) return;

    TSweepView* view = SweepView();
    if (view && view->SigGenPanelVisible()) view->SwitchSignalGeneratorOff();
    if (view && !ContButtonIsDown()) view->EnableSweepControls(true);
    // TestSetSwitchWordFor modifies the word it is given, so each start begins from 0 rather than
    // from the bits left by the sweep before.
    Sweep.TestSetSwitchWord = 0;

    if (down)
        StartSweepFromButton();
    else
        StopSweepFromButton();
}

// Pressing the button holds the sweep button down and starts a sweep through the single-sweep
// handler. The series itself is kept going by the sweep-done handler, which starts the next sweep
// while this button is down.
void SpeedButtonContClick() {
    if (Sweep.SweepLocked) {
        SetContButton(false);
        return;
    }
    TSweepView* view = SweepView();
    if (view && view->SigGenPanelVisible()) view->SwitchSignalGeneratorOff();
    if (view && !SweepButtonIsDown() && !ContButtonIsDown()) view->EnableSweepControls(true);
    Sweep.SweepStopRequested = false;
    ShowStatus("");

    if (!ContButtonIsDown()) {
        // The running sweep finishes; the sweep-done handler then ends the series.
        if (view) view->SetSweepButtonEnabled(true);
        return;
    }
    if (!CheckDeviceOnline()) {
        SetSweepButton(false);
        SetContButton(false);
        return;
    }
    // The single-sweep button is held down and disabled for the length of the series; releasing
    // the continuous button enables it again.
    if (view) view->SetSweepButtonEnabled(false);
    SetSweepButton(true);
    // A series that was released and pressed again before its sweep ended still has
    // ContinuousCapture set, so it goes on without a second start.
    if (!Sweep.ContinuousCapture) SpeedButtonSweepClick();
    // A start that failed has returned to idle: the series must not claim the capture.
    if (Sweep.SweepMaskAtStart > 0 && !Sweep.SweepIdle && SweepButtonIsDown()) Sweep.ContinuousCapture = true;
}

// An uninterruptible sweep is only flagged, and WMSweepDone ends the series when the pass arrives.
// In the other case the button is released first, so that the click handler takes its stop branch.
void StopSweep() {
    if (UninterruptibleSweep() && SweepButtonIsDown()) {
        ShowStatus("Wait until sweep has terminated and try again!");
        Sweep.StopAfterSweep = true;
        return;
    }
    SetSweepButton(false);
    SpeedButtonSweepClick();
}

void InitSweep() {
    // When the driver refuses to start, nothing is sent, so the data clients are not told of a
    // sweep that never ran.
    if (!ActiveSweepDriver().StartPass()) return;
    if (TRemoteSweepView* remote = RemoteSweepView()) remote->SendSweepData(0, Sweep.RemoteSweepMask);
    Sweep.RemoteSweepMask = 0;
}

void PrepareDetection() {
    Sweep.SweepStopRequested = false;
    const double rate = std::round(App.SampleRate);
    double limit = 0;
    // The limit counts samples. At 48000 Hz, with a delay of 1000 and a buffer of 4096, it is 1.7
    // * 48000 + 4096 = 85696; a delay of 0 gives 8896, which is raised to one second, 48000. With
    // SyncInf at 2 it is 2 * 48000 * 5 = 480000, ten seconds.
    if (App.SyncInf == 0)
        limit = std::max(std::round((App.CaptureDelay / 1000.0 * 1.6 + 0.1) * App.SampleRate) + App.CaptureBufferSamples,
                         rate);
    else
        limit = double(App.SyncInf) * rate * 5;
    // The clamp comes before the cast, because converting a double outside the int32 range is
    // undefined.
    Sweep.SyncTimeLimit = static_cast<int32_t>(std::clamp(limit, 0.0, double(std::numeric_limits<int32_t>::max())));

    if (App.DataLogging <= 0) ShowStatus("");
    Sweep.OverloadFlag = false;
    auto overloadLevel = [](int32_t bits) {
        // The level is 99.5 % of full scale: 16 bits give 32768 * 0.995 = 32604 after truncation.
        // Limiting the bits to 1 to 32 keeps the result inside int32.
        return static_cast<int32_t>(std::trunc(std::ldexp(1.0, std::clamp(bits, 1, 32) - 1) * 0.995));
    };
    Sweep.OverloadLevel = overloadLevel(App.Resolution);
    Sweep.AuxOverloadLevel = overloadLevel(App.AuxResolution);
    Sweep.NoSyncFlag = false;
    HideSyncLabels();
    Sweep.LastPointIndex = Sweep.NumPoints - 1;
}

int32_t SelectSweepSParameters() {
    // A nonzero fixed mask from the driver overrides the traces and the calibration option
    // altogether.
    if (const int32_t fixed = ActiveSweepDriver().FixedSweepMask()) return fixed;

    // Per data source, what a trace showing it needs.
    auto sourceBits = [](int32_t source) {
        switch (source) {
            case 0: return 2;
            case 1: return 1;
            case 2: return 8;
            case 3: return 4;
            case 8: return 3;
            case 10: return 2;
            case 11: return 1;
            default: return 0;
        }
    };
    // The mask starts with the enforced S-parameters and only gains bits from the traces, so these
    // are kept even when no trace shows them.
    int32_t mask = Sweep.EnfSweep;
    for (int32_t n = 1; n <= 6; ++n) {
        if (!Traces.TraceEnabled[static_cast<size_t>(n)]) continue;
        const int32_t source = Traces.TraceType[static_cast<size_t>(n)];
        mask |= sourceBits(source);
        // Each trace matches only its own two type numbers: trace 2 has 40 and 46. With type 40
        // and an FFTSource of 1 it adds 1, S11.
        if (source == 38 + n || source == 44 + n) {
            const int32_t fft = Traces.FFTSource[static_cast<size_t>(n)];
            if (fft >= 0 && fft <= 3) mask |= std::array<int32_t, 4>{2, 1, 8, 4}[static_cast<size_t>(fft)];
        }
    }
    // With this option and both directions calibrated, all four S-parameters are requested
    // whatever the traces show.
    if (Calibration.DisplayCalOption == 4 && Sweep.BothDirectionsCalibrated) mask = 15;

    const int32_t direction = DirectionIsForward() ? ForwardBits : ReverseBits;
    mask = ActiveSweepDriver().ReachableSweepMask(mask, direction);

    // The counter's source is added after the driver has narrowed the mask to what it can reach,
    // so that step does not remove it.
    if (ActiveSweepDriver().SweepsCounterSource())
        if (TSweepView* view = SweepView()) {
            const int32_t source = view->FrequencyCounterSource();
            if (source >= 0 && source <= 3) mask |= std::array<int32_t, 4>{2, 1, 8, 4}[static_cast<size_t>(source)];
        }
    return mask;
}

void PrepareSweepDirection() {
    if (!HasAutoTestSet()) return;
    // Forward goes first whenever the mask holds a forward bit: mask 6 (S21, S22) starts forward,
    // and only masks such as 4, 8 or 12 start in reverse.
    if (Sweep.SweepMask & ForwardBits)
        SelectForward();
    else if ((Sweep.SweepMask & ReverseBits) || ActiveSweepDriver().ReverseUnlessForward())
        SelectReverse();
    ActiveSweepDriver().SettleFirstDirection();
}

void PrepareSweepSwitches() {
    // After the last pass SweepMask is 0, and the switches are then set for the first pass of the
    // next sweep from the mask at the start.
    int32_t group = LowestSweepBit(Sweep.SweepMask);
    if (group == 0) group = LowestSweepBit(Sweep.SweepMaskAtStart);
    // The test with 5 is true for S11 or S22. For mask 6 the lowest bit is 2, and 2 & 5 = 0
    // selects the transmission setting.
    Core.ControlByte = (group & 5) ? Sweep.ReflectionControlBits : Sweep.TransmissionControlBits;
    Core.ControlByteRest = Core.ControlByte;
    if (App.ControlMode == ControlModeUSB) SetTestSetSwitches();
    if (Sweep.SweepIdle) {
        try {
            InitInterface(false);
        } catch (const EUSBError&) {
            // A device that does not open again ends the sweep through the request layer.
        }
        // The flag is cleared even when the interface failed to open, so the series counts as
        // started and the next pass does not open it again.
        Sweep.SweepIdle = false;
    }
}

uint16_t TestSetSwitchWordFor(int32_t mask, bool auxReceiver, uint16_t word) {
    if (mask < 1 || mask > 15) return word;
    const TSwitchRow& row = SwitchTable[static_cast<size_t>(mask)];
    // Take a reflection bit of 1, a forward bit of 2 and 0 for their partners. Word 0 with mask 3
    // and no auxiliary receiver becomes 3 in the low byte (RF) and 2 in the high byte (TF),
    // together 0x0203.
    const uint8_t b0 = ApplyOps(static_cast<uint8_t>(word & 0xFF), auxReceiver ? row.AuxFirst : row.First);
    const uint8_t b1 = ApplyOps(static_cast<uint8_t>(word >> 8), auxReceiver ? row.AuxSecond : row.Second);
    return static_cast<uint16_t>(b0 | (b1 << 8));
}

void SetTestSetSwitches() {
    Sweep.TestSetSwitchWord = TestSetSwitchWordFor(Sweep.SweepMask, App.AuxAudioAvailable, Sweep.TestSetSwitchWord);
    SetUSBS11S21Switch(Sweep.TestSetSwitchWord & 0xFF);
}

void AdvanceSweepGroup(intptr_t lParam) {
    // All four S-parameters arrived in one pass, so nothing is left to acquire, whatever the mask
    // was.
    if (lParam == 15) {
        Sweep.SeqState = 15;
        Sweep.SweepMask = 0;
        return;
    }
    const int32_t group = CurrentSweepGroup();
    // The finished group moves from SweepMask to SeqState. If group 1 ends while the mask is 3,
    // SeqState gains 1 and the mask becomes 2.
    Sweep.SeqState |= group;
    Sweep.SweepMask &= ~group;
}

// The direction changes only when the remaining mask has no bit for the present one. A full sweep
// with mask 15 stays forward until 12 is left, then reverses. Once the mask is 0 the start mask
// decides, so 15 returns to forward while 12 stays in reverse.
void SwitchDirectionForNextGroup() {
    bool switched = false;
    if (Sweep.SweepMask != 0) {
        if (DirectionIsForward() && !(Sweep.SweepMask & ForwardBits)) {
            SelectReverse();
            switched = true;
        } else if (!DirectionIsForward() && !(Sweep.SweepMask & ReverseBits)) {
            SelectForward();
            switched = true;
        }
    } else if (DirectionIsForward() && !(Sweep.SweepMaskAtStart & ForwardBits)) {
        SelectReverse();
        switched = true;
    } else if (!DirectionIsForward() && (Sweep.SweepMaskAtStart & ForwardBits)) {
        SelectForward();
        switched = true;
    }
    // Without a change of direction there is no repaint and no settling time to wait for.
    if (!switched) return;
    Repaint();
    ActiveSweepDriver().SettleDirectionSwitch();
}

void SetDetectorSwitchForGroup() {
    if (!ActiveSweepDriver().SwitchesPerPass()) return;
    // An auxiliary receiver measures both detectors at once, so the control byte stays at
    // reflection for every group.
    if (App.AuxAudioAvailable) {
        Core.ControlByte = Sweep.ReflectionControlBits;
        return;
    }
    const int32_t group = LowestSweepBit(Sweep.SweepMask);
    // With no group left the control byte stays as it is.
    if (group == 0) return;
    Core.ControlByte = (group & 5) ? Sweep.ReflectionControlBits : Sweep.TransmissionControlBits;
    SetS11S21Switch();
}

// Both the timer-driven and the USB-driven sweep are stopped without asking which one is running,
// and the timer is killed after them.
void StopQF6TSweep() {
    StopQF6TTimerSweep();
    StopQF6TUSBSweep();
    KillSweepTimer();
}

void WMStopSweepTimer() { KillSweepTimer(); }

// A false result tells the window procedure that the message is not one of the sweep engine's and
// still has to be handled.
bool HandleSweepMessage(const TMessage& message) {
    switch (message.Msg) {
        case WM_MAIN_AUDIO:
        case WM_AUX_AUDIO: ProcessAudioMessage(message); return true;
        case WM_SWEEP_DONE: WMSweepDone(message.WParam, message.LParam); return true;
        case WM_STOP_SWEEP_TIMER: WMStopSweepTimer(); return true;
        case WM_QF6T_POINT: WMQF6TPoint(message); return true;
        default: return false;
    }
}

}  // namespace quib
