// tests/display/timedomain/TimeSettingsTest.cpp
#include "display/timedomain/TimeSettings.h"

#include "display/timedomain/TimeDomain.h"
#include "state/CoreState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

TEST(TimeSettings, NyquistRangeOfTheSweep) {
    Sweep.NumPoints = 201;
    Sweep.FStart = 1e6;
    Sweep.FStop = 1e6 + 1e9;
    EXPECT_DOUBLE_EQ(NyquistRange(), 100.5e-9);
    EXPECT_EQ(NyquistText(NyquistRange()), "Nyquist range = -100ns ... 100ns");
    Core.TimeUnitIndex = 2;
    EXPECT_DOUBLE_EQ(NyquistInUnit(NyquistRange()), 100);
    // No span: 1 Hz stands in.
    Sweep.FStop = Sweep.FStart;
    EXPECT_DOUBLE_EQ(NyquistRange(), 100.5);
}

TEST(TimeSettings, LengthOfATime) {
    struct Case { double t, factor, multiplier; const char* text; } cases[] = {
        {1e-9, 0.66, 0.5, "98.9 mm"},
        {1e-9, 1, 1, "299 mm"},
        {1e-3, 1, 1, "299 km"},
        {1, 1, 1, "299000 km"},   // km is the largest unit
        {1e-18, 1, 1, "0.299 nm"},
        {-2e-9, 0.66, 1, "-395 mm"},
        {0, 0.66, 1, "0 m"},      // the time axis' usual start
    };
    for (const auto& c : cases) {
        Core.ShorteningFactor = c.factor;
        Core.ShorteningFactorMultiplier = c.multiplier;
        EXPECT_EQ(FormatLength(c.t), c.text) << c.t;
    }
}

TEST(TimeSettings, ModesForceTheLowPassForm) {
    struct Case { int32_t mode; bool before, after, free; } cases[] = {
        {ImpulseFFT, true, false, false},  {ImpulseFFTInterpolated, true, false, false},
        {StepFFT, false, true, false},     {StepDFT, false, true, false},
        {StepFFTInterpolated, false, true, false},
        {ImpulseDFT, true, true, true},    {ImpulseDFT, false, false, true},
        {ImpulseCosineDFT, true, true, true},
    };
    for (const auto& c : cases) {
        Traces.FFT_TPF[3] = c.before;
        ApplyLowPassRule(3, c.mode);
        EXPECT_EQ(Traces.FFT_TPF[3], c.after) << c.mode;
        EXPECT_EQ(LowPassChoiceFree(c.mode), c.free) << c.mode;
    }
}

TEST(TimeSettings, SourceItemsAndParsing) {
    for (int32_t item = 0; item <= 13; ++item) EXPECT_EQ(ItemOfFFTSource(FFTSourceOfItem(item)), item);
    EXPECT_EQ(FFTSourceOfItem(7), 7);
    EXPECT_EQ(FFTSourceOfItem(8), 33);
    EXPECT_EQ(FFTSourceOfItem(13), 38);
    EXPECT_EQ(ParseTimeEdit("2.5e-3"), 2.5e-3);
    for (const char* bad : {"", "-", "1.2.3", "x"}) EXPECT_FALSE(ParseTimeEdit(bad).has_value()) << bad;
}

}  // namespace
}  // namespace quib
