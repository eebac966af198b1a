#include "measure/CaptureTiming.h"

#include "platform/Fft.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/support/KnownSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace quib;

namespace {

constexpr double Pi = std::numbers::pi;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(CaptureTiming, ConversionsFollowTheEffectiveSampleRate) {
    Core.PerfFrequency = 1000000000;
    struct Case { double rate; const char* what; std::function<double()> got; double expected; } cases[] = {
        {48000, "TicksToMs", [] { return TicksToMs(2500000); }, 2.5},
        {48000, "MsToSamples", [] { return double(MsToSamples(10)); }, 480},
        {48000, "SamplesToMs", [] { return SamplesToMs(480); }, 10},
        {48000, "SamplesToTicks", [] { return double(SamplesToTicks(48000)); }, 1e9},
        // A measured rate off the nominal one moves every conversion with it.
        {48004.8, "TicksToSamples", [] { return double(TicksToSamples(1000000000)); }, 48005},
        {48004.8, "SamplesToTicks", [] { return double(SamplesToTicks(48005)); }, 1000004166},
        {48004.8, "SamplesToMs", [] { return SamplesToMs(48005); }, 48005000 / 48004.8},
        // Exact halves go to the even neighbour.
        {1000, "TicksToSamples half down", [] { return double(TicksToSamples(2500000)); }, 2},
        {1000, "TicksToSamples half up", [] { return double(TicksToSamples(3500000)); }, 4},
        {1000, "MsToSamples negative half", [] { return double(MsToSamples(-2.5)); }, -2},
        // Out of range: saturated, never wrapped.
        {48000, "MsToSamples huge", [] { return double(MsToSamples(1e12)); }, 2147418111},
        {48000, "TicksToSamples huge", [] { return double(TicksToSamples(INT64_MAX)); }, 2147418111},
    };
    for (const auto& c : cases) {
        App.SampleRate = c.rate;
        EXPECT_DOUBLE_EQ(c.got(), c.expected) << c.what << " at " << c.rate;
    }
}

TEST(CaptureTiming, RingReadersWrapAndUseEachDevicesWidth) {
    // Three buffers of four frames: twelve frames per ring; the auxiliary device is 24 bits wide
    // while the main one is 16, so reading it with the main width would garble it.
    App.AudioBuffers = 3;
    App.CaptureBufferSamples = 4;
    App.Resolution = 16;
    App.AuxResolution = 24;
    Sweep.MainCaptureBuffer = Bytes(test::KnownFrames(0, 12, 16));
    Sweep.AuxCaptureBuffer = Bytes(test::KnownFrames(100, 12, 24));
    for (int32_t k : {0, 5, 11, -1, -12, 12, 25, -13}) {
        const int64_t frame = ((k % 12) + 12) % 12;
        int32_t l = 7, r = 7;
        ReadMainSamplePair(k, l, r);
        EXPECT_EQ(l, test::KnownSample(frame, 0, 16)) << "main k=" << k;
        EXPECT_EQ(r, test::KnownSample(frame, 1, 16)) << "main k=" << k;
        ReadAuxSamplePair(k, l, r);
        EXPECT_EQ(l, test::KnownSample(100 + frame, 0, 24)) << "aux k=" << k;
        EXPECT_EQ(r, test::KnownSample(100 + frame, 1, 24)) << "aux k=" << k;
    }
    // ReadCaptureSample counts from the slot being analysed.
    Sweep.MainRingIndex = 2;
    EXPECT_EQ(ReadCaptureSample(1, true), test::KnownSample(9, 0, 16));
    EXPECT_EQ(ReadCaptureSample(1, false), test::KnownSample(9, 1, 16));
    EXPECT_EQ(ReadCaptureSample(4, true), 0);  // beyond the ring
    // No ring at all reads silence.
    App.AudioBuffers = 0;
    int32_t l = 7, r = 7;
    ReadMainSamplePair(3, l, r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
}

TEST(ComputeGoertzelBin, IsTheConjugateFftBinScaledByTwoOverN) {
    const int n = 64;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> x(n);
    for (double& v : x) v = value(random);
    TFft fft(n, TFft::TKind::RealForward);
    for (int j = 0; j < n; ++j) fft.Real()[j] = x[j];
    fft.Execute();
    for (int k : {0, 1, 5, 31}) {
        TComplex g;
        ComputeGoertzelBin(n, x, k, g);
        const std::complex<double> bin = fft.Complex()[k];
        EXPECT_NEAR(g.Re, 2.0 / n * bin.real(), 1e-12) << k;
        EXPECT_NEAR(g.Im, -2.0 / n * bin.imag(), 1e-12) << k;
    }
}

TEST(ComputeGoertzelBin, CosineGivesItsPhaseNegated) {
    const int n = 50;
    for (int k : {1, 3, 24}) {
        for (double p : {0.0, 0.4, -2.0, Pi / 2}) {
            std::vector<double> x(n);
            for (int j = 0; j < n; ++j) x[j] = std::cos(2 * Pi * k * j / n + p);
            TComplex g;
            ComputeGoertzelBin(n, x, k, g);
            EXPECT_NEAR(g.Re, std::cos(p), 1e-12) << k << " " << p;
            EXPECT_NEAR(g.Im, -std::sin(p), 1e-12) << k << " " << p;
        }
    }
    // Too few samples, or none: zero rather than a read beyond the data.
    TComplex g{9, 9};
    ComputeGoertzelBin(10, std::vector<double>(9, 1.0), 1, g);
    EXPECT_EQ(g.Re, 0);
    EXPECT_EQ(g.Im, 0);
    g = {9, 9};
    ComputeGoertzelBin(0, {}, 1, g);
    EXPECT_EQ(g.Re, 0);
}

TEST(Colors, ChannelsSystemColoursAndBlending) {
    EXPECT_EQ(MakeColor(1, 2, 3), 0x030201u);
    EXPECT_EQ(AvoidPureWhite(0xFFFFFF), 0xFFFFFEu);
    EXPECT_EQ(AvoidPureWhite(0xFFFFFE), 0xFFFFFEu);
    EXPECT_EQ(AvoidPureWhite(0x000000), 0x000000u);

    struct Case { TColor c; uint8_t r, g, b; } cases[] = {
        {0x00332211, 0x11, 0x22, 0x33},
        {0x02332211, 0x11, 0x22, 0x33},  // palette-relative: its RGB part
        {0x03332211, 0, 0, 0},           // no colour value: black
        {0xFF00000F, 240, 240, 240},     // button face, resolved
    };
    for (const auto& c : cases) {
        uint8_t r = 9, g = 9, b = 9;
        ColorToRGBBytes(c.c, r, g, b);
        EXPECT_EQ(r, c.r) << std::hex << c.c;
        EXPECT_EQ(g, c.g) << std::hex << c.c;
        EXPECT_EQ(b, c.b) << std::hex << c.c;
    }

    const TColor c1 = MakeColor(200, 0, 101), c2 = MakeColor(0, 100, 0);
    EXPECT_EQ(BlendColors(c1, c2, 100), c1);
    EXPECT_EQ(BlendColors(c1, c2, 0), c2);
    EXPECT_EQ(BlendColors(c1, c2, 50), MakeColor(100, 50, 50));
    EXPECT_EQ(BlendColors(c1, c2, 150), c1);  // limited to 0 .. 100
    EXPECT_EQ(BlendColors(c1, c2, -20), c2);
    // System colours blend with their current value, which the windows may install.
    EXPECT_EQ(BlendColors(0xFF00000F, c2, 100), MakeColor(240, 240, 240));
    SetSystemColorResolver([](uint8_t index) { return index == 15 ? MakeColor(10, 20, 30) : TColor(0); });
    EXPECT_EQ(BlendColors(c2, 0xFF00000F, 0), MakeColor(10, 20, 30));
    SetSystemColorResolver(nullptr);
}

TEST(StatusColor, FourStatesAndTheSingleDirectionOfRFIV) {
    const TColor red = 0x0000FF, blue = 0xFF0000, yellow = 0x00FFFF, green = 0x00FF00, other = 0x123456;
    struct Case { int32_t instrument, mode; bool qf6tRFIV; TColor expected[5]; } cases[] = {
        {3, 0, false, {red, blue, yellow, green, other}},
        {3, 2, false, {red, green, green, green, other}},   // RF-IV: one direction only
        {-1, 0, true, {red, green, green, green, other}},   // the QF6T with its RF-IV box
        {-1, 2, false, {red, blue, yellow, green, other}},  // operation mode 2 is RF-IV only for built-in models
    };
    for (const auto& c : cases) {
        App.InstrumentType = c.instrument;
        App.OperationMode = c.mode;
        Instrument.QF6TRFIVMode = c.qf6tRFIV;
        for (int32_t index = 0; index < 4; ++index)
            EXPECT_EQ(StatusColor(index, other), c.expected[index]) << c.instrument << " " << c.mode << " " << index;
        EXPECT_EQ(StatusColor(4, other), other);
        EXPECT_EQ(StatusColor(-1, other), other);
    }
}
