// measure/ParallelPortSweep.cpp
#include "measure/ParallelPortSweep.h"

#include "core/Conversions.h"
#include "core/DebugLog.h"
#include "core/FrequencyPlan.h"
#include "core/PerfTicks.h"
#include "instrument/CaptureStart.h"
#include "instrument/CaptureThread.h"
#include "measure/AudioAnalysis.h"
#include "measure/CaptureTiming.h"
#include "measure/FrequencyGrid.h"
#include "measure/SweepControl.h"
#include "measure/SweepView.h"
#include "platform/Messages.h"
#include "platform/MultimediaTimer.h"
#include "platform/ParallelPort.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace quib {

namespace {

// The state of the running sweep that only its start and its ticks use. The analysis reads
// what they record in Instrument.PointStartTicks, Sweep.PointsIssued and Sweep.StopSample.
struct TLPTSweepTiming {
    int64_t CaptureStartTicks = 0;
    int64_t NextTickTime = 0;
    int64_t LPTPointTicks = 0;      // between two DDS updates
    int64_t LPTSegmentTicks = 0;    // the extra settling after a clock or list segment boundary
    int64_t LPTHalfMsTicks = 0;
    int64_t LPTSyncBurstTicks = 0;  // mode 1: how long point 0 stays after the burst
    int32_t LPTNextPointIndex = 0;  // mode 1: -2 before the burst, -1 during it, then 0
    double LPTAliasRF = 0;          // mode 1: point 0's RF folded into the first Nyquist zone
    size_t ClockSegmentCursor = 0;
    size_t ListSegmentIndex = 0;
    size_t ListSegmentCount = 0;
};

TLPTSweepTiming Timing;

// The shortest interval between two updates: the analysis window of a point ends 0.02 ms and a
// few frames before PointTimeMs after its update, and a tick that comes a little early (or a
// point issued late by a late tick) would otherwise let the next point's tone into that window.
// With regular ticks a point then lasts PointTimeMs and one tick more.
double UpdateIntervalMs() { return Sweep.PointTimeMs - 0.02; }
// The interval after which the burst of mode 1 gives way to point 0.
double BurstIntervalMs() { return Sweep.PointTimeMs - 1 + 0.98 - 0.95; }

void SetPointFrequencies(int32_t point) {
    const double ifFreq = GetIFFrequency();
    Core.DDS2Freq = CalcRFFrequency(Sweep.Frequencies[point], ifFreq);
    Core.DDS1Freq = CalcLOFrequency(Sweep.Frequencies[point], ifFreq);
}

// The analysis reads these from the GUI thread while the ticks write them.
void PublishPointsIssued(int32_t n) { std::atomic_ref<int32_t>(Sweep.PointsIssued).store(n, std::memory_order_release); }
void PublishStopSample(int32_t sample) {
    std::atomic_ref<int32_t>(Sweep.StopSample).store(sample, std::memory_order_release);
}

int32_t SaturatedInt(int64_t x) {
    return static_cast<int32_t>(std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The main capture alone: its ring sized from the audio settings, the thread started and its
// start awaited. False when the ring cannot be sized or the recording does not start.
bool StartMainCapture(int64_t& startTicks) {
    const int64_t frames = App.CaptureBufferSamples;
    const int64_t bytes = int64_t(GetMainFrameBytes()) * frames;
    if (frames < 1 || App.AudioBuffers < 1 || bytes < 1 || bytes * App.AudioBuffers > (int64_t(1) << 30)) return false;
    Sweep.AuxCaptureBuffer.clear();
    Sweep.MainBufferBytes = static_cast<int32_t>(bytes);
    Sweep.MainCaptureBuffer.assign(static_cast<size_t>(bytes * App.AudioBuffers), 0);
    Sweep.MainChannelDone = false;
    Sweep.AuxChannelDone = true;
    Sweep.MainFirstBuffer = true;
    Sweep.AuxFirstBuffer = false;
    Sweep.MainBufferArrived = false;
    Sweep.AuxBufferArrived = true;
    StartCaptureThread(CaptureThreadMain, Instrument.MainDeviceID, App.Resolution, App.MainWindowHandle,
                       WM_MAIN_AUDIO, nullptr, 0, "Main");
    Sweep.AuxAnalysisActive = false;
    int64_t unused = 0;
    return WaitCaptureStart(CaptureThreadMain.get(), nullptr, startTicks, unused);
}

// Every point was issued and the entry after the last one closes it: the capture ends one point
// time after this tick (in the recording), and the main window kills the timer.
void FinishIssuing() {
    PublishPointsIssued(Sweep.LastPointIndex + 1);
    PublishStopSample(SaturatedInt(MsToSamples(Sweep.PointTimeMs) +
                                   int64_t(TicksToSamples(ReadPerfCounter() - Timing.CaptureStartTicks)) +
                                   Sweep.AudioDelay));
    PostMessage(App.MainWindowHandle, WM_STOP_SWEEP_TIMER, 0, 0);
}

}  // namespace

bool PlanLPTSweep() {
    Instrument.PointStartTicks.assign(static_cast<size_t>(Sweep.NumPoints) + 2, 0);
    Sweep.LastPointIndex = Sweep.NumPoints - 1;
    PublishStopSample(std::numeric_limits<int32_t>::max());
    Sweep.MainSamplesReceived = 0;
    MarkSweepRunning();

    const double t = UpdateIntervalMs();
    Timing = TLPTSweepTiming{};
    Timing.LPTHalfMsTicks = MsToTicks(0.5);
    Timing.LPTPointTicks = MsToTicks(t);
    Timing.ListSegmentCount = Sweep.ListSegmentEnds.size();
    // The settling after a segment boundary: a listed sweep without automatic multipliers gets
    // it as well, rather than whatever an earlier sweep left.
    Timing.LPTSegmentTicks = MsToTicks(BurstIntervalMs() + 10);
    if (Sweep.DDSAutoMult) {
        Timing.ClockSegmentCursor = 1;
        SelectSweepClockSegment();
        if (!Sweep.SweepClockSegments.empty()) {
            Core.DDS1Mult = Sweep.SweepClockSegments[0].LOMult;
            Core.DDS2Mult = Sweep.SweepClockSegments[0].RFMult;
        }
        SetS11S21Switch();
    }
    Timing.LPTSyncBurstTicks = MsToTicks(std::max(10.0, 2 * BurstIntervalMs()));

    const int64_t s = MsToSamples(Sweep.PointTimeMs - 1 + 0.98) - Sweep.Presamples - Sweep.Postsamples;
    Sweep.PreviousSyncSample = Sweep.SyncSample;
    Sweep.SyncSample = -2;
    int64_t periods = Sweep.SamplesPerPeriod > 0 ? s / Sweep.SamplesPerPeriod : 0;
    if (periods > 2) periods = periods * 2 / 3;
    Sweep.PeriodsPerPoint = SaturatedInt(periods);
    Sweep.SweepPresamples = SaturatedInt(s + Sweep.Presamples - int64_t(Sweep.SamplesPerPeriod) * periods);
    if (Sweep.PeriodsPerPoint < 1 || Sweep.SweepPresamples < Sweep.Presamples) {
        AbandonSweep("Critical Timing! Change Samples Per Datapoint");
        return false;
    }
    if (Sweep.Frequencies.empty() || Sweep.NumPoints < 1) {
        AbandonSweep("Nothing to sweep!");
        return false;
    }
    if (!EnableDirectPortAccess(static_cast<uint16_t>(Core.LPTAddress))) {
        AbandonInstrumentSweep("Error: Driver or connection problem!");
        return false;
    }

    // Point 0; mode 1 keeps the LO 128 kHz away, out of the codec's band, until the burst.
    const double ifFreq = GetIFFrequency();
    Core.DDS2Freq = CalcRFFrequency(Sweep.Frequencies[0], ifFreq);
    if (App.ControlMode == ControlModeLPT0) {
        Core.DDS1Freq = CalcLOFrequency(Sweep.Frequencies[0], ifFreq);
    } else {
        const double c = Core.DDS2Mult * Core.DDS2Clock * Core.Premultiplier;
        Timing.LPTAliasRF = c > 0 ? Core.DDS2Freq - double(SafeTrunc(Core.DDS2Freq / c)) * c : Core.DDS2Freq;
        if (0.5 * c < Timing.LPTAliasRF) Timing.LPTAliasRF = c - Timing.LPTAliasRF;
        Core.DDS1Freq = Core.LOInjection * 128000 + Timing.LPTAliasRF;
    }
    Core.ControlByte = static_cast<uint8_t>(Core.ControlByte | 0x80);
    Core.ControlByteRest = Core.ControlByte;
    SetDDSFrequencies();

    PublishPointsIssued(0);
    Timing.LPTNextPointIndex = App.ControlMode == ControlModeLPT0 ? 0 : -2;
    Sweep.SweepPoint = 0;
    return true;
}

void ArmLPTSweepTicks(int64_t captureStartTicks) {
    Timing.CaptureStartTicks = captureStartTicks;
    if (App.ControlMode == ControlModeLPT0)
        Timing.NextTickTime = captureStartTicks + SamplesToTicks(std::max(0, Sweep.DeadZone - Sweep.AudioDelay)) +
                              MsToTicks(Sweep.PointTimeMs);
    else
        Timing.NextTickTime = captureStartTicks + MsToTicks(App.CaptureDelay + 20);
}

bool InitLPTSweep() {
    if (!SweepButtonIsDown()) return false;
    if (!PlanLPTSweep()) return false;

    if (TSweepView* view = SweepView()) view->StopDisplayTimer();
    Sweep.MainRingIndex = 0;
    Sweep.AnalysisActive = true;
    int64_t captureStart = 0;
    if (!StartMainCapture(captureStart)) {
        AbandonInstrumentSweep("ERROR: Sound Device does not support chosen settings!");
        return false;
    }
    if (Core.DebugLevel >= 1) WriteDebugLog("Capture started");
    if (Sweep.Debug) OpenRawDumps(false);
    ArmLPTSweepTicks(captureStart);
    Sweep.SweepTimerId = TimeSetEvent(1, LPTSweepTick);
    if (Sweep.SweepTimerId == -1) {
        AbandonInstrumentSweep("Error: Parallel port sweep timer could not be started!");
        return false;
    }
    return true;
}

void LPTSweepTick() {
    if (Sweep.PointsIssued > Sweep.LastPointIndex || Sweep.SweepTimerId == -1) return;
    const int64_t now = ReadPerfCounter();
    if (now < Timing.NextTickTime) return;
    std::vector<int64_t>& ticks = Instrument.PointStartTicks;

    if (Timing.LPTNextPointIndex == -2) {
        // The burst: the IF at a quarter of the sample rate marks the time in the recording.
        Core.DDS1Freq = Core.LOInjection * App.SampleRate / 4 + Timing.LPTAliasRF;
        const double rf = Core.DDS2Freq;
        if (std::fabs(Timing.LPTAliasRF) < 10000) Core.DDS2Freq = 10000;
        SetDDSFrequenciesDirect();
        Core.DDS2Freq = rf;
        Sweep.LPTStartTicks = Core.LastDDSUpdate - Timing.CaptureStartTicks;
        Timing.LPTNextPointIndex = -1;
        Timing.NextTickTime = Core.LastDDSUpdate + Timing.LPTHalfMsTicks;
        return;
    }
    if (Timing.LPTNextPointIndex == -1) {
        SetPointFrequencies(0);
        SetDDSFrequencies();
        Timing.LPTNextPointIndex = 0;
        Timing.NextTickTime = Core.LastDDSUpdate + Timing.LPTSyncBurstTicks;
        return;
    }

    // A sweep of one point has nothing to program after its start: its tick only closes it.
    if (Sweep.LastPointIndex == 0) {
        ticks[1] = now - Timing.CaptureStartTicks;
        FinishIssuing();
        return;
    }

    const int32_t p = std::min(Sweep.PointsIssued + 1, Sweep.NumPoints - 1);
    SetPointFrequencies(p);
    const int32_t issued = Sweep.PointsIssued + 1;
    const std::vector<TSweepClockSegment>& segments = Sweep.SweepClockSegments;
    if (Sweep.DDSAutoMult && Timing.ClockSegmentCursor < segments.size() &&
        segments[Timing.ClockSegmentCursor].StartPoint == Sweep.PointsIssued) {
        // A new clock segment: the multipliers change, and the chips need longer to settle.
        Core.DDS1Mult = segments[Timing.ClockSegmentCursor].LOMult;
        Core.DDS2Mult = segments[Timing.ClockSegmentCursor].RFMult;
        Timing.ClockSegmentCursor += 1;
        SetS11S21Switch();
        ticks[issued] = Core.LastDDSUpdate - Timing.CaptureStartTicks + Timing.LPTSegmentTicks;
        Timing.NextTickTime = Core.LastDDSUpdate + Timing.LPTPointTicks + Timing.LPTSegmentTicks;
    } else {
        SetDDSFrequencies();
        ticks[issued] = Core.LastDDSUpdate - Timing.CaptureStartTicks;
        Timing.NextTickTime = Core.LastDDSUpdate + Timing.LPTPointTicks;
    }
    if (Sweep.SweepType == 3 && Timing.ListSegmentIndex < Timing.ListSegmentCount &&
        Sweep.ListSegmentEnds[Timing.ListSegmentIndex] < issued) {
        ticks[issued] = Core.LastDDSUpdate - Timing.CaptureStartTicks + Timing.LPTSegmentTicks;
        Timing.NextTickTime = Core.LastDDSUpdate + Timing.LPTPointTicks + Timing.LPTSegmentTicks;
        Timing.ListSegmentIndex += 1;
    }
    PublishPointsIssued(issued);
    if (issued == Sweep.LastPointIndex) {
        ticks[issued + 1] = ticks[issued] + MsToTicks(Sweep.PointTimeMs);
        FinishIssuing();
    }
}

}  // namespace quib
