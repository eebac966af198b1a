#include "measure/CaptureTiming.h"

#include "core/Conversions.h"
#include "core/Rounding.h"
#include "instrument/CaptureThread.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quib {

double TicksToMs(int64_t ticks) { return static_cast<double>(ticks) / static_cast<double>(Core.PerfFrequency) * 1000; }

int32_t TicksToSamples(int64_t ticks) {
    return SafeRound(static_cast<double>(ticks) / static_cast<double>(Core.PerfFrequency) * App.SampleRate);
}

int64_t SamplesToTicks(int32_t samples) {
    return SafeTrunc(std::nearbyint(samples / App.SampleRate * static_cast<double>(Core.PerfFrequency)));
}

double SamplesToMs(int64_t samples) { return static_cast<double>(samples * 1000) / App.SampleRate; }

int64_t MsToSamples(double ms) { return SafeRound(ms * App.SampleRate / 1000); }

namespace {

// Frame K of a ring of whole buffers, counted modulo the frames the settings give it.
void ReadRingPair(const std::vector<uint8_t>& ring, int32_t bits, int32_t k, int32_t& l, int32_t& r) {
    l = 0;
    r = 0;
    const int64_t frames = int64_t(App.AudioBuffers) * App.CaptureBufferSamples;
    if (frames <= 0) return;
    int64_t pos = k % frames;
    if (pos < 0) pos += frames;
    GetStereoSample(ring, static_cast<int32_t>(pos), l, bits, r);
}

}  // namespace

int32_t ReadCaptureSample(int32_t k, bool left) {
    const int64_t frame = int64_t(Sweep.MainRingIndex) * App.CaptureBufferSamples + k;
    if (frame < 0 || frame > INT32_MAX) return 0;
    return GetChannelSample(Sweep.MainCaptureBuffer, static_cast<int32_t>(frame), left, App.Resolution);
}

void ReadMainSamplePair(int32_t k, int32_t& l, int32_t& r) {
    ReadRingPair(Sweep.MainCaptureBuffer, App.Resolution, k, l, r);
}

void ReadAuxSamplePair(int32_t k, int32_t& l, int32_t& r) {
    ReadRingPair(Sweep.AuxCaptureBuffer, App.AuxResolution, k, l, r);
}

void ComputeGoertzelBin(int32_t n, const std::vector<double>& samples, double k, TComplex& result) {
    result = {};
    if (n < 1 || samples.size() < static_cast<size_t>(n)) return;
    const double w = 2 * std::numbers::pi * k / n;
    const double c = 2 * std::cos(w);
    TGoertzel g;
    for (int32_t j = 0; j < n; ++j) g.Add(samples[j], c);
    result = g.Result(std::cos(w), std::sin(w), n);
}

namespace {

// The usual light-theme values of the system colours the program's settings use.
TColor DefaultSystemColor(uint8_t index) {
    switch (index) {
        case 4: return MakeColor(240, 240, 240);   // menu
        case 5: return MakeColor(255, 255, 255);   // window
        case 15: return MakeColor(240, 240, 240);  // button face
        case 16: return MakeColor(160, 160, 160);  // button shadow
        case 20: return MakeColor(255, 255, 255);  // button highlight
        case 22: return MakeColor(227, 227, 227);  // 3D light
        default: return 0;
    }
}

TSystemColorResolver& SystemColorResolver() {
    static TSystemColorResolver resolver;
    return resolver;
}

TColor ResolveColor(TColor c) {
    if ((c >> 24) != 0xFF) return c;
    const uint8_t index = c & 0xFF;
    const TSystemColorResolver& resolver = SystemColorResolver();
    return resolver ? resolver(index) : DefaultSystemColor(index);
}

}  // namespace

void SetSystemColorResolver(TSystemColorResolver resolver) { SystemColorResolver() = std::move(resolver); }

TColor AvoidPureWhite(TColor c) { return c == 0xFFFFFF ? 0xFFFFFE : c; }

void ColorToRGBBytes(TColor c, uint8_t& r, uint8_t& g, uint8_t& b) {
    c = ResolveColor(c);
    if ((c >> 24) > 2) c = 0;
    r = c & 0xFF;
    g = (c >> 8) & 0xFF;
    b = (c >> 16) & 0xFF;
}

TColor BlendColors(TColor c1, TColor c2, int32_t p) {
    p = std::clamp(p, 0, 100);
    uint8_t r1, g1, b1, r2, g2, b2;
    ColorToRGBBytes(c1, r1, g1, b1);
    ColorToRGBBytes(c2, r2, g2, b2);
    auto mix = [p](int32_t a, int32_t b) { return static_cast<uint8_t>((b * (100 - p) + a * p) / 100); };
    return MakeColor(mix(r1, r2), mix(g1, g2), mix(b1, b2));
}

TColor StatusColor(int32_t index, TColor defaultColor) {
    const bool rfiv = (App.InstrumentType >= BuiltInModelFirst && App.OperationMode == OperationModeRFIV) ||
                      (IsQF6TFamily(App.InstrumentType) && Instrument.QF6TRFIVMode);
    switch (index) {
        case 0: return MakeColor(255, 0, 0);
        case 1: return rfiv ? MakeColor(0, 255, 0) : MakeColor(0, 0, 255);
        case 2: return rfiv ? MakeColor(0, 255, 0) : MakeColor(255, 255, 0);
        case 3: return MakeColor(0, 255, 0);
        default: return defaultColor;
    }
}

}  // namespace quib
