// measure/CaptureTiming.h
#pragma once
#include "core/PerfTicks.h"
#include "state/FloatTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quib {

// Small helpers of the capture and timing code of the sweeps: conversions between
// performance-counter ticks (Core.PerfFrequency per second), milliseconds and frames of the main
// capture device (App.SampleRate), readers of single frames of the capture rings, the lookup of
// capture devices by name, a single-frequency evaluation and colour arithmetic. The conversions
// and readers are pure functions of the program state and may be called from any thread.

// MsToTicks (ms to ticks, to the nearest tick) is core/PerfTicks.h.
double TicksToMs(int64_t ticks);
// Ticks / PerfFrequency * SampleRate, rounded and saturated (SafeRound).
int32_t TicksToSamples(int64_t ticks);
// Samples / SampleRate * PerfFrequency to the nearest tick, saturated at the 64-bit limits.
int64_t SamplesToTicks(int32_t samples);
// Samples * 1000 / SampleRate.
double SamplesToMs(int64_t samples);
// Ms * SampleRate / 1000, rounded and saturated (SafeRound).
int64_t MsToSamples(double ms);

// Frame K of the ring slot Sweep.MainRingIndex of the main capture ring, left or right sample,
// read with App.Resolution; 0 for a frame outside the ring or an unknown width.
int32_t ReadCaptureSample(int32_t k, bool left);
// Frame K of the whole main (auxiliary) ring, counted modulo its App.AudioBuffers *
// App.CaptureBufferSamples frames, so -1 is its last frame. The auxiliary ring is read with the
// auxiliary device's width App.AuxResolution. L and R become 0 when the frame cannot be read.
void ReadMainSamplePair(int32_t k, int32_t& l, int32_t& r);
void ReadAuxSamplePair(int32_t k, int32_t& l, int32_t& r);

// The single-bin DFT recursion (Goertzel) shared by the analysis and the detectors: feed the
// samples in order with Add, then Result gives 2/N times the conjugate of the DFT bin at the
// angular frequency w (radians per sample) of the samples fed so far, for a whole number of
// periods in N. A signal A cos(w j + p) therefore gives A e^(-jp).
struct TGoertzel {
    double S1 = 0;
    double S2 = 0;
    void Add(double x, double c) {  // c = 2 cos w
        const double s = c * S1 + x - S2;
        S2 = S1;
        S1 = s;
    }
    TComplex Result(double cosW, double sinW, int32_t n) const {
        const double scale = 2.0 / n;
        return {(cosW * S1 - S2) * scale, -sinW * S1 * scale};
    }
};

// The Goertzel evaluation of Samples[0 .. N-1] at bin K (K periods in N samples, fractional K
// allowed): Re = (cos w s1 - s2) 2/N, Im = -sin w s1 2/N with w = 2 pi K / N. Samples must hold
// at least N values (fewer, or N below 1, give 0).
void ComputeGoertzelBin(int32_t n, const std::vector<double>& samples, double k, TComplex& result);

// Colours are 32-bit values with red in the low byte and blue in the third; a high byte of 255
// marks a system colour whose low byte is the system colour index.
using TColor = uint32_t;

constexpr TColor MakeColor(uint8_t r, uint8_t g, uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
// Pure white becomes 0xFFFFFE (red 254), every other colour stays.
TColor AvoidPureWhite(TColor c);
// R, G, B of C after resolving a system colour; a high byte above 2 gives black.
void ColorToRGBBytes(TColor c, uint8_t& r, uint8_t& g, uint8_t& b);
// Channel by channel (C2 * (100 - P) + C1 * P) div 100, system colours resolved first. P is
// limited to 0 .. 100, so every channel stays a byte.
TColor BlendColors(TColor c1, TColor c2, int32_t p);

// How system colours resolve: the windows install the desktop palette's colours; until then the
// common system colours have their usual light-theme values and the others are black.
using TSystemColorResolver = std::function<TColor(uint8_t index)>;
void SetSystemColorResolver(TSystemColorResolver resolver);

// The colour of a calibration status: Index = (forward has it) + 2 (reverse has it). 0 red,
// 1 blue, 2 yellow, 3 green; in RF-IV operation, which has one direction only, 1 and 2 are green
// as well. Any other index gives Default.
TColor StatusColor(int32_t index, TColor defaultColor);

}  // namespace quib
