// tests/support/SyntheticIF.h
#pragma once
#include "core/PerfTicks.h"
#include "measure/CaptureTiming.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/support/KnownSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace quib::test {

// A sweep as the sweep start prepares it for the analysis, with the timing of the USB analyzer:
// a sync slot and PrePoints settling points before point 0, every point PointMs long.
struct TTestSweep {
    int32_t Bits = 16;
    int32_t AuxBits = 16;
    bool Aux = false;                // a second (auxiliary) capture device
    double SampleRate = 48000;
    int32_t BufferFrames = 960;
    int32_t Buffers = 8;
    int32_t Points = 10;
    double PointMs = 2;
    int32_t PrePoints = 2;
    double FirstFrequency = 1e6;     // Hz, point i at FirstFrequency + i * FrequencyStep
    double FrequencyStep = 1e6;
};

// The program state of the sweep start for Sweep: rings, counters, flags, point times.
inline void PrepareSweep(const TTestSweep& s) {
    App.ControlMode = 2;
    App.InstrumentType = 3;
    App.SampleRate = s.SampleRate;
    App.AuxSampleRate = s.SampleRate;
    App.NominalSampleRate = static_cast<int32_t>(s.SampleRate);
    App.CaptureBufferSamples = s.BufferFrames;
    App.AudioBuffers = s.Buffers;
    App.Resolution = s.Bits;
    App.AuxResolution = s.AuxBits;
    App.AuxAudioAvailable = s.Aux;

    Sweep.NumPoints = s.Points;
    Sweep.Frequencies.resize(s.Points);
    for (int32_t i = 0; i < s.Points; ++i) Sweep.Frequencies[i] = s.FirstFrequency + i * s.FrequencyStep;
    Sweep.DataSpaces.assign(99 * static_cast<size_t>(s.Points), TComplex{});
    for (auto& a : Sweep.MeasS) a.assign(s.Points, TComplex{});
    for (auto& a : Calibration.UndeembeddedS) a.assign(s.Points, TComplex{});
    Sweep.TimePerPointMs = s.PointMs;

    std::vector<int64_t>& ticks = Instrument.PointStartTicks;
    ticks.clear();
    for (int32_t i = 0; i <= s.Points; ++i) ticks.push_back(MsToTicks((1 + s.PrePoints + i) * s.PointMs));

    const int64_t n = MsToSamples(s.PointMs);
    Sweep.LastPointIndex = s.Points - 1;
    Sweep.MainSamplesReceived = Sweep.AuxSamplesReceived = 0;
    Sweep.PreviousSyncSample = Sweep.SyncSample;
    Sweep.AuxPreviousSyncSample = Sweep.AuxSyncSample;
    Sweep.SyncSample = Sweep.AuxSyncSample = -2;
    Sweep.SweepPresamples = Sweep.Presamples;
    Sweep.PeriodsPerPoint = static_cast<int32_t>((n - Sweep.Presamples - Sweep.Postsamples) / Sweep.SamplesPerPeriod);
    Sweep.StopSample = Sweep.AuxStopSample = std::numeric_limits<int32_t>::max();
    Sweep.SweepSamples = TicksToSamples(ticks.back()) + static_cast<int32_t>(3 * n);
    Sweep.PointsIssued = Sweep.SweepPoint = Sweep.AuxSweepPoint = Sweep.StoredPointCount = 0;
    Sweep.MainRingIndex = Sweep.AuxRingIndex = 0;
    Sweep.AnalysisActive = true;
    Sweep.MainChannelDone = false;
    Sweep.AuxChannelDone = !s.Aux;
    Sweep.AuxAnalysisActive = s.Aux;
    Sweep.MainBufferBytes = s.Bits * 2 / 8 * s.BufferFrames;
    Sweep.MainCaptureBuffer.assign(static_cast<size_t>(s.Buffers) * Sweep.MainBufferBytes, 0);
    Sweep.AuxBufferBytes = s.AuxBits * 2 / 8 * s.BufferFrames;
    Sweep.AuxCaptureBuffer.assign(s.Aux ? static_cast<size_t>(s.Buffers) * Sweep.AuxBufferBytes : 0, 0);
    Sweep.MainFirstBuffer = true;
    Sweep.AuxFirstBuffer = s.Aux;
    Sweep.MainBufferArrived = false;
    Sweep.AuxBufferArrived = !s.Aux;
    Sweep.CaptureStartPhase = 3;
    Sweep.SyncTimeLimit = std::max<int32_t>(static_cast<int32_t>(std::lround(s.SampleRate)), 4 * s.BufferFrames);
    Sweep.OverloadLevel = static_cast<int32_t>(std::trunc(0.995 * (1 << (s.Bits - 1))));
    Sweep.AuxOverloadLevel = static_cast<int32_t>(std::trunc(0.995 * (1 << (s.AuxBits - 1))));
}

// The phasors of one point, as fractions of full scale.
struct TIFPoint {
    TComplex Ref;
    TComplex Meas;
};

// The instrument's side of the stream: silence, the sync pulse at PulseFrame (PulseLength frames
// at half full scale on both channels), then each point's IF tone in its slot. A channel with
// phasor V carries Re{V e^(-j psi(k))}, psi(k) = 2 pi k / SamplesPerPeriod + Psi0, so the IF
// phase runs on continuously over the whole stream.
struct TSyntheticIF {
    int32_t Bits = 16;
    int32_t SamplesPerPeriod = 4;
    double Psi0 = 0.7;
    bool ReferenceLeft = true;
    int64_t PulseFrame = -1;         // the sweep's time origin; -1: silence throughout
    bool DrawPulse = true;           // False: the instrument's pulse went missing, the tones did not
    int32_t PulseLength = 8;
    std::vector<int64_t> PointFrames;  // first frame of each point's tone after the pulse
    int64_t PointLength = 0;
    std::vector<TIFPoint> Points;
    double Clip = 1.0;               // the ADC's range, as a fraction of full scale

    // The slots of the sweep that PrepareSweep set up, with the pulse at PulseFrame.
    void FollowSweep(int64_t pulseFrame) {
        PulseFrame = pulseFrame;
        Bits = App.Resolution;
        SamplesPerPeriod = Sweep.SamplesPerPeriod;
        ReferenceLeft = Sweep.LeftChannel;
        PointFrames.clear();
        for (size_t i = 0; i + 1 < Instrument.PointStartTicks.size(); ++i)
            PointFrames.push_back(TicksToSamples(Instrument.PointStartTicks[i]));
        PointLength = MsToSamples(Sweep.TimePerPointMs);
    }

    double FullScale() const { return double((1 << (Bits - 1)) - 1); }

    // Frame K of channel C (0 left, 1 right) as the signed value of a sample reader.
    int32_t Sample(int64_t k, int c) const {
        const double fs = FullScale();
        if (PulseFrame < 0) return 0;
        if (DrawPulse && k >= PulseFrame && k < PulseFrame + PulseLength) return static_cast<int32_t>(0.5 * fs);
        const int64_t t = k - PulseFrame;
        for (size_t i = 0; i < PointFrames.size() && i < Points.size(); ++i) {
            if (t < PointFrames[i] || t >= PointFrames[i] + PointLength) continue;
            const bool reference = (c == 0) == ReferenceLeft;
            const TComplex v = reference ? Points[i].Ref : Points[i].Meas;
            const double psi = 2 * std::numbers::pi * double(k % SamplesPerPeriod) / SamplesPerPeriod + Psi0;
            const double x = fs * (v.Re * std::cos(psi) + v.Im * std::sin(psi));
            return static_cast<int32_t>(std::lround(std::clamp(x, -fs * Clip - 1, fs * Clip)));
        }
        return 0;
    }

    // Frames First .. First + Count - 1 as the device delivers them.
    std::vector<uint8_t> Frames(int64_t first, int64_t count) const {
        std::string bytes;
        for (int64_t k = first; k < first + count; ++k)
            for (int c = 0; c < 2; ++c) AppendSampleBytes(bytes, Sample(k, c), Bits);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};

}  // namespace quib::test
