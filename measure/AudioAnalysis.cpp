#include "measure/AudioAnalysis.h"

#include "core/ComplexMath.h"
#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "core/PerfTicks.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "instrument/CaptureThread.h"
#include "instrument/UUSB.h"
#include "measure/AudioAnalysisView.h"
#include "measure/CaptureTiming.h"
#include "measure/DspWindows.h"
#include "measure/PointStorage.h"
#include "measure/RemoteSweepView.h"
#include "measure/SweepControl.h"
#include "measure/USBSweepStart.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

namespace quib {

namespace {

TAudioAnalysisView* View = nullptr;

// One capture channel: the main device or its auxiliary twin. The fields are the channel's own
// variables of the sweep state, so one implementation serves both.
struct TChannel {
    bool Aux;
    std::vector<uint8_t>& Ring;
    int32_t& BufferBytes;
    int32_t& RingIndex;
    int32_t& SamplesReceived;
    int32_t& BufferCount;
    bool& Active;
    int32_t& SyncSample;
    int32_t& PreviousSyncSample;
    int32_t& AudioDelay;
    int32_t& StopSample;
    int32_t& Point;
    int32_t& ShownPoint;
    bool& ChannelDone;
    bool& OtherChannelDone;
    bool& FirstBuffer;
    bool& BufferArrived;
    bool& OtherBufferArrived;
    bool& CaptureStopPending;
    int32_t& SyncSampleMax;
    int32_t& SyncSampleMin;
    std::unique_ptr<TCaptureP>& CaptureThread;
    // The channel's texts in the debug log and the statistics file.
    const char* BufferText;
    const char* SyncText;
    const char* NoSyncText;
    const char* AnalyzedText;
    const char* UpToText;
    const char* TerminatedText;
    const char* OverloadText;

    int32_t Bits() const { return Aux ? App.AuxResolution : App.Resolution; }
    bool ReferenceLeft() const { return Aux ? Sweep.AuxLeftChannel : Sweep.LeftChannel; }
    int32_t OverloadLevel() const { return Aux ? Sweep.AuxOverloadLevel : Sweep.OverloadLevel; }
    double Rate() const { return Aux ? App.AuxSampleRate : App.SampleRate; }
};

TChannel MainChannel() {
    return {false,
            Sweep.MainCaptureBuffer,
            Sweep.MainBufferBytes,
            Sweep.MainRingIndex,
            Sweep.MainSamplesReceived,
            Sweep.MainBufferCount,
            Sweep.AnalysisActive,
            Sweep.SyncSample,
            Sweep.PreviousSyncSample,
            Sweep.AudioDelay,
            Sweep.StopSample,
            Sweep.SweepPoint,
            Sweep.MainShownPoint,
            Sweep.MainChannelDone,
            Sweep.AuxChannelDone,
            Sweep.MainFirstBuffer,
            Sweep.MainBufferArrived,
            Sweep.AuxBufferArrived,
            Instrument.MainCaptureStopPending,
            Sweep.SyncSampleMax,
            Sweep.SyncSampleMin,
            CaptureThreadMain,
            "Buffer ",
            "Sync = sample ",
            "No Sync Found: Main",
            "--> Main Audio analyzed to sample ",
            "Analyzed up to point ",
            "--> Main Audio terminated",
            "Overload"};
}

TChannel AuxChannel() {
    return {true,
            Sweep.AuxCaptureBuffer,
            Sweep.AuxBufferBytes,
            Sweep.AuxRingIndex,
            Sweep.AuxSamplesReceived,
            Sweep.AuxBufferCount,
            Sweep.AuxAnalysisActive,
            Sweep.AuxSyncSample,
            Sweep.AuxPreviousSyncSample,
            Sweep.AuxAudioDelay,
            Sweep.AuxStopSample,
            Sweep.AuxSweepPoint,
            Sweep.AuxShownPoint,
            Sweep.AuxChannelDone,
            Sweep.MainChannelDone,
            Sweep.AuxFirstBuffer,
            Sweep.AuxBufferArrived,
            Sweep.MainBufferArrived,
            Instrument.AuxCaptureStopPending,
            Sweep.AuxSyncSampleMax,
            Sweep.AuxSyncSampleMin,
            CaptureThreadAux,
            "AuxBuffer ",
            "AuxSync = sample ",
            "No Sync Found: Aux",
            "--> Aux Audio analyzed to sample ",
            "AuxAnalyzed up to point ",
            "--> Aux Audio terminated",
            "AuxOverload"};
}

// The raw dumps, one per channel (0 main, 1 auxiliary).
std::FILE* RawDump[2] = {nullptr, nullptr};

void CloseRawDump(bool aux) {
    std::FILE*& f = RawDump[aux ? 1 : 0];
    if (f) std::fclose(f);
    f = nullptr;
}

int32_t SaturatedSum(int64_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

void PostSweepDone(intptr_t code) { PostMessage(App.MainWindowHandle, WM_SWEEP_DONE, code, 0); }

void KillSweepTimer() {
    if (Sweep.SweepTimerId != -1 && View) View->KillSweepTimer();
    Sweep.SweepTimerId = -1;
}

// Frames per ring, as the sweep start sized both rings.
int64_t RingFrames() { return int64_t(App.AudioBuffers) * App.CaptureBufferSamples; }

int32_t FrameBytes(int32_t bits) { return bits * 2 / 8; }

// Frames analysed per point.
int32_t WindowFrames() {
    if (Sweep.SamplesPerPeriod < 1) return 0;
    return Sweep.SamplesPerPeriod * std::max(Sweep.PeriodsPerPoint, 1);
}

bool ChannelPointStart(const TChannel& ch, int32_t i, int64_t& start) {
    const std::vector<int64_t>& ticks = Instrument.PointStartTicks;
    if (i < 0 || static_cast<size_t>(i) >= ticks.size()) return false;
    start = int64_t(TicksToSamples(ticks[i])) + Sweep.SweepPresamples + ch.AudioDelay;
    return true;
}

// The switch is in the transmission position.
bool TransmissionPosition() {
    return (Core.ControlByte & (Sweep.ReflectionControlBits | Sweep.TransmissionControlBits)) ==
           Sweep.TransmissionControlBits;
}

void RaiseOverload(const TChannel& ch) {
    if (!Sweep.OverloadFlag) AppendStatisticsLine(ch.OverloadText);
    Sweep.OverloadFlag = true;
}

// Point Point's window is weighted: "AnalysisWindowing=" 1 only at or below 40 kHz, 2 always.
bool PointWindowed(int32_t point) {
    switch (Sweep.AnalysisWindowing) {
        case 1:
            return point >= 0 && static_cast<size_t>(point) < Sweep.Frequencies.size() &&
                   Sweep.Frequencies[point] <= 40000;
        case 2: return true;
        default: return false;  // 0, and values the settings never produce: no window
    }
}

// The analysis window of point Point for N frames, or null when the point is not windowed.
// The weights are computed once per length and window type, not per point.
const double* AnalysisWindowWeights(int32_t point, int32_t n) {
    if (!PointWindowed(point) || Sweep.AnalysisWindow == WindowTypeRect) return nullptr;
    static std::vector<double> weights;
    static int32_t weightsType = -1;
    if (weightsType != Sweep.AnalysisWindow || weights.size() != static_cast<size_t>(n)) {
        weights.resize(n);
        for (int32_t i = 0; i < n; ++i) weights[i] = AnalysisWindowWeight(i);
        weightsType = Sweep.AnalysisWindow;
    }
    return weights.data();
}

// The samples of one point's window, read out of the ring once per point. They outlive the
// point so that no point allocates; they grow when a sweep has longer windows.
struct TWindowSamples {
    std::vector<int32_t> Left, Right;
    std::vector<double> X, Y;  // windowed, for the detector
    int32_t Peak = 0;          // largest magnitude of both channels
};
TWindowSamples Samples;

// Reads frames Start .. Start + N - 1 of the channel's ring, wrapped at its end, into Samples.
void ReadWindow(const TChannel& ch, int64_t start, int32_t n) {
    if (Samples.Left.size() < static_cast<size_t>(n)) {
        Samples.Left.resize(n);
        Samples.Right.resize(n);
        Samples.X.resize(n);
        Samples.Y.resize(n);
    }
    int32_t* left = Samples.Left.data();
    int32_t* right = Samples.Right.data();
    const int64_t frames = RingFrames();
    int32_t i = 0;
    if (frames > 0) {
        int64_t pos = start % frames;
        if (pos < 0) pos += frames;
        while (i < n) {
            const int32_t want = static_cast<int32_t>(std::min<int64_t>(n - i, frames - pos));
            const int32_t got = GetStereoSamples(ch.Ring, static_cast<int32_t>(pos), want, ch.Bits(), left + i, right + i);
            std::fill(left + i + got, left + i + want, 0);  // beyond the ring: silence
            std::fill(right + i + got, right + i + want, 0);
            i += want;
            pos = (pos + want) % frames;
        }
    }
    std::fill(left + i, left + n, 0);
    std::fill(right + i, right + n, 0);
    int32_t peak = 0;
    for (int32_t k = 0; k < n; ++k) peak = std::max(peak, std::max(std::abs(left[k]), std::abs(right[k])));
    Samples.Peak = peak;
}

// The Goertzel recursion of X[0 .. N-1] at w (c = 2 cos w), N a whole number of periods of
// Period frames. The window is cut into four stretches of whole periods that run side by side,
// since one recursion waits for its previous step at every sample; each stretch starts on a
// period, so their sums add up to the sum of the whole window.
TComplex GoertzelOfWindow(const double* x, int32_t n, int32_t period, double c, double cosW, double sinW) {
    constexpr int Lanes = 4;
    const int32_t stretch = period * (n / period / Lanes);
    TGoertzel lane[Lanes];
    for (int32_t j = 0; j < stretch; ++j)
        for (int l = 0; l < Lanes; ++l) lane[l].Add(x[l * stretch + j], c);
    TGoertzel tail;
    for (int32_t j = Lanes * stretch; j < n; ++j) tail.Add(x[j], c);
    TComplex sum = tail.Result(cosW, sinW, n);
    for (const TGoertzel& g : lane) {
        const TComplex part = g.Result(cosW, sinW, n);
        sum.Re += part.Re;
        sum.Im += part.Im;
    }
    return sum;
}

void DetectPoint(const TChannel& ch, int64_t start, int32_t point, TComplex& left, TComplex& right) {
    left = {};
    right = {};
    const int32_t n = WindowFrames();
    if (n < 1) return;
    ReadWindow(ch, start, n);
    const double* weight = AnalysisWindowWeights(point, n);
    double* x = Samples.X.data();
    double* y = Samples.Y.data();
    const int32_t* l = Samples.Left.data();
    const int32_t* r = Samples.Right.data();
    if (weight) {
        for (int32_t i = 0; i < n; ++i) {
            x[i] = l[i] * weight[i];
            y[i] = r[i] * weight[i];
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            x[i] = l[i];
            y[i] = r[i];
        }
    }
    const int32_t spp = Sweep.SamplesPerPeriod;
    const double w = 2 * std::numbers::pi / spp;
    const double cosW = std::cos(w), sinW = std::sin(w);
    const TComplex xl = GoertzelOfWindow(x, n, spp, 2 * cosW, cosW, sinW);
    const TComplex xr = GoertzelOfWindow(y, n, spp, 2 * cosW, cosW, sinW);

    // The detector's phasor carries the phase of the IF at the window start, w * Start, with
    // a minus sign (it is the conjugate of the DFT bin). Turning it forward by that phase
    // refers every point to the same time origin, wherever its window starts; the drift term
    // turns it further by Delta per tick of the point's start.
    int64_t inPeriod = start % spp;
    if (inPeriod < 0) inPeriod += spp;
    double psi = 2 * std::numbers::pi * static_cast<double>(inPeriod) / spp;
    const std::vector<int64_t>& ticks = Instrument.PointStartTicks;
    if (point >= 0 && static_cast<size_t>(point) < ticks.size())
        psi += static_cast<double>(ticks[point] - ticks[0]) * Sweep.Delta;
    const double cosPsi = std::cos(psi), sinPsi = std::sin(psi);
    left = {cosPsi * xl.Re - sinPsi * xl.Im, cosPsi * xl.Im + sinPsi * xl.Re};
    right = {cosPsi * xr.Re - sinPsi * xr.Im, cosPsi * xr.Im + sinPsi * xr.Re};

    // A clipped IF gives a plausible but wrong phasor; the overload policy must learn of it in
    // network-analyzer operation too.
    if (Samples.Peak > ch.OverloadLevel()) RaiseOverload(ch);
}

void MeasureRms(const TChannel& ch, int64_t start, TComplex& left, TComplex& right) {
    left = {};
    right = {};
    const int32_t n = WindowFrames();
    if (n < 1) return;
    ReadWindow(ch, start, n);
    double sumL = 0, sumR = 0;
    for (int32_t i = 0; i < n; ++i) {
        sumL += double(Samples.Left[i]) * Samples.Left[i];
        sumR += double(Samples.Right[i]) * Samples.Right[i];
    }
    if (Samples.Peak > ch.OverloadLevel()) RaiseOverload(ch);
    left = {std::sqrt(sumL / n), 0};
    right = {std::sqrt(sumR / n), 0};
}

// The reading of a point: measurement / reference, or the measurement alone without reference.
TComplex PointReading(const TChannel& ch, const TComplex& left, const TComplex& right) {
    const bool refLeft = ch.ReferenceLeft();
    const TComplex meas = refLeft ? right : left;
    const TComplex ref = Sweep.NoRef ? TComplex{1, 0} : refLeft ? left : right;
    TComplex reading{};
    DivComplex(meas, ref, reading);
    return reading;
}

// Keeps a reading of two-receiver operation in MeasS until its partner has been measured.
void ParkReading(int32_t slot, int32_t i, const TComplex& reading) {
    if (slot < 0 || slot > 3 || i < 0 || i >= Sweep.NumPoints) return;
    TComplexArray& a = Sweep.MeasS[slot];
    if (a.size() < static_cast<size_t>(Sweep.NumPoints)) a.resize(Sweep.NumPoints);
    a[i] = reading;
}

// The points both receivers have measured go to the point storage, reflection first.
void StorePairs() {
    const int32_t ready = std::min(Sweep.SweepPoint, Sweep.AuxSweepPoint);
    const int32_t slot = Sweep.MeasSlot;
    for (int32_t i = Sweep.StoredPointCount; i < ready; ++i) {
        const TComplex reflection = i < static_cast<int32_t>(Sweep.MeasS[slot + 1].size()) ? Sweep.MeasS[slot + 1][i] : TComplex{};
        const TComplex transmission = i < static_cast<int32_t>(Sweep.MeasS[slot].size()) ? Sweep.MeasS[slot][i] : TComplex{};
        StoreReflectionPoint(ReadingOfPass(i, reflection));
        StoreTransmissionPoint(ReadingOfPass(i, transmission));
        Sweep.StoredPointCount += 1;
    }
    if (Core.DebugLevel >= 15)
        WriteDebugLog("============ Total=" + IntToStr(Sweep.StoredPointCount) + "   Ana=" + IntToStr(Sweep.SweepPoint) +
                      "   Aux=" + IntToStr(Sweep.AuxSweepPoint));
}

// The next point of the channel whose window is complete, or False.
bool NextCompletePoint(const TChannel& ch, int64_t& start) {
    if (ch.Point > Sweep.LastPointIndex) return false;
    if (!ch.Aux && IsParallelPortControl(App.ControlMode) && ch.Point + 1 > Sweep.PointsIssued) return false;
    const int32_t n = WindowFrames();
    if (n < 1 || !ChannelPointStart(ch, ch.Point, start)) return false;
    return start + n < ch.SamplesReceived;
}

void DetectPoints(const TChannel& ch) {
    int64_t start = 0;
    while (NextCompletePoint(ch, start)) {
        TComplex left, right;
        DetectPoint(ch, start, ch.Point, left, right);
        const TComplex reading = PointReading(ch, left, right);
        if (ch.Aux)
            ParkReading(Sweep.MeasSlot, ch.Point, reading);  // the auxiliary receiver measures transmission
        else if (App.AuxAudioAvailable)
            ParkReading(Sweep.MeasSlot + 1, ch.Point, reading);  // and the main one reflection
        else
            StoreReading(TransmissionPosition() ? TReadingKind::Transmission : TReadingKind::Reflection,
                         ReadingOfPass(ch.Point, reading));
        ch.Point += 1;
    }
    if (App.AuxAudioAvailable) StorePairs();
}

void AnalyzeSpectrum(const TChannel& ch) {
    int64_t start = 0;
    while (NextCompletePoint(ch, start)) {
        TComplex left, right;
        MeasureRms(ch, start, left, right);
        const TComplex level = ch.ReferenceLeft() ? right : left;
        if (ch.Aux)
            StoreSpectrumTransmission(ReadingOfPass(ch.Point, level));
        else if (!TransmissionPosition())
            StoreSpectrumReflection(ReadingOfPass(ch.Point, level));
        else if (!App.AuxAudioAvailable)
            StoreSpectrumTransmission(ReadingOfPass(ch.Point, level));
        ch.Point += 1;
    }
}

int32_t FindSync(const TChannel& ch, int32_t start) {
    const int64_t frames = RingFrames();
    if (frames <= 0 || ch.Bits() < 8 || ch.Bits() > 24) return -1;
    const int32_t threshold = (1 << (ch.Bits() - 1)) / 10;
    const std::span<const uint8_t> ring(ch.Ring);
    const bool left = ch.ReferenceLeft();
    int64_t pos = start % frames;
    if (pos < 0) pos += frames;
    for (int32_t j = 0; j <= App.CaptureBufferSamples - 2; ++j) {
        if (std::abs(GetChannelSample(ring, static_cast<int32_t>(pos), left, ch.Bits())) > threshold) return j;
        if (++pos == frames) pos = 0;
    }
    return -1;
}

void ApplyNoSyncPolicy(const TChannel& ch) {
    if (!Sweep.NoSyncFlag) AppendStatisticsLine(ch.NoSyncText);
    if (!Sweep.SilentNoSync) Sweep.NoSyncFlag = true;
    const bool parallelMode1 = !ch.Aux && App.ControlMode == ControlModeLPT1;
    if (Sweep.StopOnNosync && UninterruptibleSweep()) {
        // The instrument sweeps on regardless: measure it with the previous sweep's timing.
        ch.AudioDelay = ch.PreviousSyncSample;
        ch.StopSample = SaturatedSum(ch.AudioDelay, Sweep.SweepSamples);
        Sweep.StopAfterSweep = true;
    } else if (Sweep.StopOnNosync) {
        ch.StopSample = 0;
        if (ch.Aux) {
            if (Sweep.StopOnNosync || Sweep.RestartOnNosync) {
                StopUSBSweep();
                Sweep.StopSample = 0;
            }
        } else if (App.ControlMode == ControlModeLPT1) {
            KillSweepTimer();
        } else if (App.ControlMode == ControlModeUSB) {
            StopUSBSweep();
        }
    } else {
        ch.AudioDelay = ch.PreviousSyncSample;
        if (parallelMode1) ch.AudioDelay = SaturatedSum(ch.AudioDelay, -int64_t(TicksToSamples(Sweep.LPTStartTicks)));
        ch.StopSample = SaturatedSum(ch.AudioDelay, Sweep.SweepSamples);
    }
}

void SearchSync(const TChannel& ch) {
    const int32_t start = ch.SamplesReceived - App.CaptureBufferSamples;
    const int32_t j = FindSync(ch, start);
    if (j >= 0) {
        ch.ShownPoint = -1;
        ch.SyncSample = start + j;
        ch.SyncSampleMax = std::max(ch.SyncSampleMax, ch.SyncSample);
        ch.SyncSampleMin = std::min(ch.SyncSampleMin, ch.SyncSample);
        if (Core.DebugLevel >= 15) {
            int32_t l = 0, r = 0;
            if (ch.Aux)
                ReadAuxSamplePair(ch.SyncSample, l, r);
            else
                ReadMainSamplePair(ch.SyncSample, l, r);
            WriteDebugLog(ch.SyncText + IntToStr(ch.SyncSample) + " found, ADC values: L=" + IntToStr(l) +
                          " R=" + IntToStr(r));
        }
        if (!ch.Aux && App.ControlMode == ControlModeLPT1) {
            ch.AudioDelay = SaturatedSum(ch.SyncSample, -int64_t(TicksToSamples(Sweep.LPTStartTicks)));
        } else {
            ch.AudioDelay = ch.SyncSample;
            ch.StopSample = SaturatedSum(ch.AudioDelay, Sweep.SweepSamples);
        }
    } else if (ch.SamplesReceived < Sweep.SyncTimeLimit) {
        ch.AudioDelay = AudioDelayUnknown;
    } else {
        ApplyNoSyncPolicy(ch);
    }
}

void CopyIntoRing(const TChannel& ch, std::span<const uint8_t> block) {
    const size_t slotBytes = static_cast<size_t>(std::max(ch.BufferBytes, 0));
    const size_t offset = static_cast<size_t>(ch.RingIndex) * slotBytes;
    if (ch.RingIndex < 0 || offset + slotBytes > ch.Ring.size()) return;
    const size_t copied = std::min(block.size(), slotBytes);
    if (copied > 0) std::memcpy(ch.Ring.data() + offset, block.data(), copied);
    // A short block leaves silence rather than the frames of an older buffer.
    std::memset(ch.Ring.data() + offset + copied, 0, slotBytes - copied);
}

void DumpRawFrames(const TChannel& ch, std::span<const uint8_t> block) {
    std::FILE* f = RawDump[ch.Aux ? 1 : 0];
    if (!f) return;
    const int32_t bits = ch.Bits();
    const int32_t frameBytes = FrameBytes(bits);
    if (frameBytes <= 0) return;
    const int32_t frames = static_cast<int32_t>(block.size() / frameBytes);
    const double first = double(ch.BufferCount) * App.CaptureBufferSamples;
    std::string line;
    for (int32_t k = 0; k < frames; ++k) {
        int32_t l = 0, r = 0;
        GetStereoSample(block, k, l, bits, r);
        line = FloatToStr((first + k) / ch.Rate()) + " " + IntToStr(l) + " " + IntToStr(r) + "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
}

void RefreshProgress(const TChannel& ch) {
    if (View) {
        View->ShowSweepProgress();
        View->RepaintMainWindow();
        if (Core.DebugLevel >= 22) WriteDebugLog("updating marker captions");
        View->UpdateMarkerReadouts();
        if (Core.DebugLevel >= 22) WriteDebugLog("marker captions updated");
    }
    ch.ShownPoint = ch.Point;
}

// The main channel's immediate stop on an overload. True when the analysis must end.
bool OverloadStop() {
    if (!Sweep.StopAtOnceOnOverload || !Sweep.OverloadFlag) return false;
    if (UninterruptibleSweep()) {
        Sweep.StopAfterSweep = true;
        return false;
    }
    if (IsParallelPortControl(App.ControlMode))
        KillSweepTimer();
    else
        StopUSBSweep();
    ShutdownCapture(3);
    if (Core.DebugLevel >= 2) WriteDebugLog("Overlaod");
    Sweep.StopSample = 0;
    Sweep.AnalysisActive = false;
    Sweep.AuxAnalysisActive = false;
    if (Sweep.Debug) CloseRawDumps();
    PostSweepDone(SweepDoneOverload);
    return true;
}

void EndChannel(const TChannel& ch) {
    ch.Active = false;
    if (View) {
        View->ShowSweepProgress();
        View->RepaintMainWindow();
    }
    if (ch.AudioDelay > 30000) ch.AudioDelay = 0;
    if (Sweep.Debug) {
        if (!ch.Aux && View) View->WriteTimingDump();
        CloseRawDump(ch.Aux);
    }
    if (ch.OtherChannelDone)
        PostSweepDone(SweepDoneComplete);
    else
        ch.ChannelDone = true;
    if (Sweep.ContinuousCapture && App.ControlMode == ControlModeUSB)
        ch.CaptureStopPending = true;
    else
        StopCaptureThread(ch.CaptureThread);
    if (Core.DebugLevel == 16) WriteDebugLog(ch.TerminatedText);
}

void AnalyzeAudio(const TChannel& ch, std::span<const uint8_t> block) {
    if (!ch.Active) return;
    if (Core.DebugLevel >= 15) WriteDebugLog(ch.BufferText + IntToStr(ch.BufferCount) + " received");
    ch.SamplesReceived = SaturatedSum(ch.SamplesReceived, App.CaptureBufferSamples);
    CopyIntoRing(ch, block);
    if (Sweep.Debug) DumpRawFrames(ch, block);

    if (Sweep.SweepStopRequested && App.ControlMode == ControlModeUSB) {
        ShutdownCapture(3);
        ch.StopSample = 0;
        Sweep.SweepStopRequested = false;
        Sweep.AnalysisActive = false;
        Sweep.AuxAnalysisActive = false;
        if (ch.Aux) Sweep.SweepIdle = true;
        if (Sweep.Debug) CloseRawDumps();
        PostSweepDone(SweepDoneStopped);
        return;
    }

    if (App.ControlMode > ControlModeLPT0 && ch.SyncSample == -2) SearchSync(ch);
    // A parallel-port sweep's first point starts one point time before its second.
    std::vector<int64_t>& ticks = Instrument.PointStartTicks;
    if (!ch.Aux && IsParallelPortControl(App.ControlMode) && ticks.size() >= 2)
        ticks[0] = ticks[1] - MsToTicks(Sweep.PointTimeMs);

    if (App.OperationMode == OperationModeSpectrumAnalyzer)
        AnalyzeSpectrum(ch);
    else if (ch.Aux)
        DetectAuxPoints();
    else
        DetectMainPointsAndSend();

    if (Core.DebugLevel == 16) WriteDebugLog(IntToStr(ch.SamplesReceived) + ch.AnalyzedText + IntToStr(ch.Point));
    if (!ch.Aux && OverloadStop()) return;
    if (Core.DebugLevel >= 15) {
        int64_t start = 0;
        ChannelPointStart(ch, std::max(ch.Point - 1, 0), start);
        const double buffers = App.CaptureBufferSamples > 0 ? double(start) / App.CaptureBufferSamples : 0;
        WriteDebugLog(ch.UpToText + IntToStr(ch.Point - 1) + " = " + IntToStr(start) + " sample = " +
                      Format("%5.3f buffers", {buffers}));
    }
    if (ch.Aux) {
        if (ch.Point > ch.ShownPoint) RefreshProgress(ch);
    } else if (!Sweep.NoGraphUpdate && !App.AuxAudioAvailable && ch.Point > ch.ShownPoint) {
        RefreshProgress(ch);
    }
    if (App.AudioBuffers > 0) ch.RingIndex = (ch.RingIndex + 1) % App.AudioBuffers;
    if (ch.SamplesReceived > ch.StopSample) EndChannel(ch);
}

void ProcessBuffer(const TChannel& ch, std::span<const uint8_t> block) {
    if (App.ControlMode == ControlModeLPT0 && ch.Point == 0) ch.ShownPoint = -1;
    if (ch.CaptureStopPending) {
        // The capture of a finished sweep of a continuous series: nothing to analyse.
        ch.BufferCount = 0;
        if (!Sweep.ContinuousCapture) {
            StopCaptureThread(ch.CaptureThread);
            ch.CaptureStopPending = false;
        }
        return;
    }
    ch.BufferArrived = true;
    ch.BufferCount = ch.FirstBuffer ? 0 : ch.BufferCount + 1;
    // The instrument starts its sweep only once every capture device delivers, so that the
    // sync pulse is recorded.
    if (App.ControlMode == ControlModeUSB && ch.BufferCount == 0 && ch.OtherBufferArrived &&
        Sweep.CaptureStartPhase != 4)
        StartDelayedUSBSweep();
    ch.FirstBuffer = false;
    AnalyzeAudio(ch, block);
}

}  // namespace

double AnalysisWindowWeight(int32_t i) {
    if (Sweep.AnalysisWindow == WindowTypeRect) return 1;
    return WindowValue(Sweep.AnalysisWindow, i, WindowFrames(), false);
}

double WindowedSample(int32_t i, double x) { return PointWindowed(Sweep.SweepPoint) ? x * AnalysisWindowWeight(i) : x; }

void SetAudioAnalysisView(TAudioAnalysisView* view) { View = view; }
TAudioAnalysisView* AudioAnalysisView() { return View; }

void ProcessMainAudioBuffer(std::span<const uint8_t> block) { ProcessBuffer(MainChannel(), block); }
void ProcessAuxAudioBuffer(std::span<const uint8_t> block) { ProcessBuffer(AuxChannel(), block); }

void ProcessAudioMessage(const TMessage& message) {
    // A buffer that was still queued when its recording was stopped belongs to no sweep: taken
    // as the first buffer of a later one it would start the instrument too early, or put old
    // audio (with an old sync pulse) into the new sweep's ring.
    if (const auto* captured = dynamic_cast<const TCapturedBuffer*>(message.Block.get())) {
        const std::unique_ptr<TCaptureP>& thread = message.Msg == WM_AUX_AUDIO ? CaptureThreadAux : CaptureThreadMain;
        if (!thread || thread->Recording() != captured->Recording) return;
    }
    const TCapBuffer* buffer = message.BlockValue<TCapBuffer>();
    const std::span<const uint8_t> block = buffer ? std::span<const uint8_t>(*buffer) : std::span<const uint8_t>();
    if (message.Msg == WM_MAIN_AUDIO)
        ProcessMainAudioBuffer(block);
    else if (message.Msg == WM_AUX_AUDIO)
        ProcessAuxAudioBuffer(block);
}

void AnalyzeMainAudio(std::span<const uint8_t> block) { AnalyzeAudio(MainChannel(), block); }
void AnalyzeAuxAudio(std::span<const uint8_t> block) { AnalyzeAudio(AuxChannel(), block); }

int32_t FindSyncMain(int32_t start) { return FindSync(MainChannel(), start); }
int32_t FindSyncAux(int32_t start) { return FindSync(AuxChannel(), start); }

bool PointStartSample(int32_t i, int64_t& start) { return ChannelPointStart(MainChannel(), i, start); }
bool AuxPointStartSample(int32_t i, int64_t& start) { return ChannelPointStart(AuxChannel(), i, start); }

void DetectPointMain(int32_t start, TComplex& left, TComplex& right) {
    DetectPoint(MainChannel(), start, Sweep.SweepPoint, left, right);
}
void DetectPointAux(int32_t start, TComplex& left, TComplex& right) {
    DetectPoint(AuxChannel(), start, Sweep.AuxSweepPoint, left, right);
}

void MeasureRmsMain(int32_t start, TComplex& left, TComplex& right) { MeasureRms(MainChannel(), start, left, right); }
void MeasureRmsAux(int32_t start, TComplex& left, TComplex& right) { MeasureRms(AuxChannel(), start, left, right); }

void DetectMainPoints() { DetectPoints(MainChannel()); }

void DetectMainPointsAndSend() {
    DetectMainPoints();
    const int32_t ready = App.AuxAudioAvailable ? std::min(Sweep.SweepPoint, Sweep.AuxSweepPoint) : Sweep.SweepPoint;
    if (TRemoteSweepView* remote = RemoteSweepView()) remote->SendSweepData(1, ready);
}

void DetectAuxPoints() { DetectPoints(AuxChannel()); }
void AnalyzeSpectrumMain() { AnalyzeSpectrum(MainChannel()); }
void AnalyzeSpectrumAux() { AnalyzeSpectrum(AuxChannel()); }

void OpenRawDumps(bool withAux) {
    CloseRawDumps();
    RawDump[0] = std::fopen((ProgramFolder() + "out.dat").c_str(), "wb");
    if (withAux) RawDump[1] = std::fopen((ProgramFolder() + "outa.dat").c_str(), "wb");
}

void CloseRawDumps() {
    CloseRawDump(false);
    CloseRawDump(true);
}

}  // namespace quib
