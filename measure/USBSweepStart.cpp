#include "measure/USBSweepStart.h"

#include "core/Conversions.h"
#include "core/DebugLog.h"
#include "instrument/CaptureStart.h"
#include "instrument/CaptureThread.h"
#include "instrument/USBSegments.h"
#include "instrument/USBSweepLoad.h"
#include "instrument/UUSB.h"
#include "measure/AudioAnalysis.h"
#include "measure/CaptureTiming.h"
#include "measure/RemoteSweepView.h"
#include "measure/SweepControl.h"
#include "measure/SweepView.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quib {

namespace {

// Ring sizes come from the settings: a ring beyond this is refused as a capture that cannot start.
constexpr int64_t MaxRingBytes = int64_t(1) << 30;

int32_t Saturated(int64_t x) {
    return static_cast<int32_t>(std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Loads the sweep into the instrument; False when any part of it did not arrive. Only a load
// that arrived whole is done: after a failed one the next start loads again.
bool LoadSweepIntoInstrument() {
    Instrument.USBPrePoints = USBPrePointCount(Sweep.TimePerPointMs, App.OperationMode);
    bool loaded = false;
    try {
        loaded = LoadUSBDevice();
    } catch (const EUSBError&) {
        loaded = false;
    }
    loaded = loaded && BuildPointStartTicks();
    Sweep.USBReloadNeeded = !loaded;
    return loaded;
}

// Both capture rings for this pass; False when the settings give no usable ring.
bool SizeCaptureRings() {
    const int64_t frames = App.CaptureBufferSamples;
    const int64_t ringSlots = App.AudioBuffers;
    const int64_t mainBytes = int64_t(GetMainFrameBytes()) * frames;
    const int64_t auxBytes = int64_t(GetAuxFrameBytes()) * frames;
    if (frames < 1 || ringSlots < 1 || mainBytes < 1 || mainBytes * ringSlots > MaxRingBytes) return false;
    Sweep.MainBufferBytes = static_cast<int32_t>(mainBytes);
    Sweep.MainCaptureBuffer.assign(static_cast<size_t>(mainBytes * ringSlots), 0);
    if (App.AuxAudioAvailable) {
        if (auxBytes < 1 || auxBytes * ringSlots > MaxRingBytes) return false;
        Sweep.AuxBufferBytes = static_cast<int32_t>(auxBytes);
        Sweep.AuxCaptureBuffer.assign(static_cast<size_t>(auxBytes * ringSlots), 0);
    }
    return true;
}

// The capture threads of this pass: those of the previous sweep of a continuous series go on,
// otherwise new ones start. True when the capture runs.
bool StartCapture() {
    if (Instrument.MainCaptureStopPending) {
        Instrument.MainCaptureStopPending = false;
        Instrument.AuxCaptureStopPending = false;
        Sweep.MainFirstBuffer = true;
        Sweep.AuxFirstBuffer = true;
        return true;
    }
    StartCaptureThread(CaptureThreadMain, Instrument.MainDeviceID, App.Resolution, App.MainWindowHandle,
                       WM_MAIN_AUDIO, nullptr, 0, "Main");
    if (App.AuxAudioAvailable) {
        StartCaptureThread(CaptureThreadAux, Instrument.AuxDeviceID, App.AuxResolution, App.MainWindowHandle,
                           WM_AUX_AUDIO, nullptr, 0, "Aux");
        Sweep.AuxAnalysisActive = true;
    } else {
        Sweep.AuxAnalysisActive = false;
    }
    Sweep.CaptureStartPhase = 2;
    int64_t mainPos = 0, auxPos = 0;
    return WaitCaptureStart(CaptureThreadMain.get(), App.AuxAudioAvailable ? CaptureThreadAux.get() : nullptr,
                            mainPos, auxPos);
}

}  // namespace

uint8_t USBPrePointCount(double timePerPointMs, int32_t operationMode) {
    if (operationMode == OperationModeSpectrumAnalyzer) {
        const int64_t n = SafeTrunc(300 / timePerPointMs);
        return static_cast<uint8_t>(n >= 253 ? 254 : std::max<int64_t>(n + 1, 1));
    }
    const int64_t n = SafeTrunc(10 / timePerPointMs);
    return static_cast<uint8_t>(n >= 254 ? 255 : std::max<int64_t>(n + 1, 1));
}

bool InitUSBSweep() {
    if (!SweepButtonIsDown()) return false;
    Sweep.LastPointIndex = Sweep.NumPoints - 1;
    Sweep.MainSamplesReceived = 0;
    Sweep.AuxSamplesReceived = 0;
    MarkSweepRunning();

    Sweep.PreviousSyncSample = Sweep.SyncSample;
    Sweep.SyncSample = -2;
    Sweep.AuxPreviousSyncSample = Sweep.AuxSyncSample;
    Sweep.AuxSyncSample = -2;
    Sweep.SweepPresamples = Sweep.Presamples;

    const int64_t samplesPerPoint = MsToSamples(Sweep.TimePerPointMs);
    const int64_t periods = Sweep.SamplesPerPeriod > 0
                                ? (samplesPerPoint - Sweep.Presamples - Sweep.Postsamples) / Sweep.SamplesPerPeriod
                                : 0;
    if (periods < 1) {
        AbandonSweep("Critical Timing! Change Samples Per Datapoint");
        return false;
    }
    Sweep.PeriodsPerPoint = Saturated(periods);

    // Nothing of a table the instrument cannot hold is loaded: the slots it has would run
    // their old contents.
    const std::string overflow = USBSegmentOverflowText();
    if (!overflow.empty()) {
        AbandonSweep(overflow);
        return false;
    }
    if (Sweep.USBReloadNeeded && !LoadSweepIntoInstrument()) {
        AbandonInstrumentSweep("USB Device Data Transfer Error!");
        return false;
    }

    Sweep.StopSample = std::numeric_limits<int32_t>::max();
    Sweep.AuxStopSample = std::numeric_limits<int32_t>::max();
    const int64_t lastTick = Instrument.PointStartTicks.empty() ? 0 : Instrument.PointStartTicks.back();
    Sweep.SweepSamples = Saturated(int64_t(TicksToSamples(lastTick)) + 3 * samplesPerPoint);

    Sweep.PointsIssued = 0;
    Sweep.SweepPoint = 0;
    Sweep.AuxSweepPoint = 0;
    Sweep.StoredPointCount = 0;
    if (TSweepView* view = SweepView()) view->StopDisplayTimer();
    Sweep.MainRingIndex = 0;
    Sweep.AuxRingIndex = 0;

    Sweep.AnalysisActive = true;
    Sweep.MainChannelDone = false;
    Sweep.AuxChannelDone = !App.AuxAudioAvailable;
    Sweep.AuxAnalysisActive = App.AuxAudioAvailable;

    const bool ringsSized = SizeCaptureRings();

    // Without an auxiliary device only the main device gates the instrument's start.
    Sweep.MainFirstBuffer = true;
    Sweep.AuxFirstBuffer = App.AuxAudioAvailable;
    Sweep.MainBufferArrived = false;
    Sweep.AuxBufferArrived = !App.AuxAudioAvailable;
    Sweep.CaptureStartPhase = 1;

    const bool started = ringsSized && StartCapture();
    // Buffers handled while the start was awaited may already have started the instrument.
    if (Sweep.CaptureStartPhase != 4) Sweep.CaptureStartPhase = 3;

    if (!started) {
        // The analyzer's codec leaves with the analyzer: a capture that does not start while the
        // analyzer no longer answers is the analyzer's absence, not the sound device's settings.
        if (InstrumentLost())
            AbandonInstrumentSweep(USBNoDeviceText(false));
        else
            AbandonInstrumentSweep("ERROR: Sound Device does not support chosen settings!");
        return false;
    }
    if (Core.DebugLevel >= 1) WriteDebugLog("Capture started");
    if (Sweep.Debug) OpenRawDumps(App.AuxAudioAvailable);
    return true;
}

void StartDelayedUSBSweep() {
    Sweep.CaptureStartPhase = 4;
    if (Core.DebugLevel >= 1) WriteDebugLog("USB starting delayed USB sweep");
    StartUSBSweep(Sweep.TestSetSwitchWord);
}

}  // namespace quib
