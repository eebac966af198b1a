// tests/display/timedomain/TimeDomainTest.cpp
#include "display/timedomain/TimeDomain.h"

#include "core/ComplexMath.h"
#include "measure/DataSpaces.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace quib {
namespace {

// A linear sweep of Points points from FStart in steps of DF, every data space zero.
void MakeLinearSweep(int32_t points, double fStart, double df) {
    Sweep.NumPoints = points;
    Sweep.FStart = fStart;
    Sweep.FStop = fStart + df * std::max(points - 1, 1);
    Sweep.Frequencies.resize(size_t(points));
    for (int32_t k = 0; k < points; ++k) Sweep.Frequencies[size_t(k)] = fStart + k * df;
    Sweep.DataSpaces.assign(size_t(DataSpaceCount) * size_t(points), TComplex{});
}

// A line whose reflections Gamma arrive after Delay seconds, as S11 (data space 1) measures them.
struct TReflection {
    double Gamma;
    double Delay;
};
void FillDelayLine(int32_t block, const std::vector<TReflection>& reflections) {
    TComplex* s = DataSpaceBlock(block);
    for (int32_t k = 0; k < Sweep.NumPoints; ++k) {
        TComplex v{0, 0};
        for (const TReflection& r : reflections) {
            const TComplex p = MakePolar(r.Gamma, -2 * std::numbers::pi * Sweep.Frequencies[size_t(k)] * r.Delay);
            AddComplex(v, p, v);
        }
        s[k] = v;
    }
}

TComplex At(int32_t block, int32_t i) { return DataSpaceBlock(block)[i]; }

// 256 points 0 .. 2.55 GHz: FFT size 256, one bin 1/2.56 GHz = 0.390625 ns, period 100 ns. The
// time axis is set so that output point i is bin i.
class DelayLine : public ::testing::Test {
protected:
    static constexpr double Bin = 1 / 2.56e9;
    void SetUp() override {
        MakeLinearSweep(256, 0, 1e7);
        Traces.FFTSource[1] = 1;  // S11
        Traces.TraceType[1] = TimeDomainBlock(1);
        Display.TStart = 0;
        Display.TStop = 255 * Bin;
    }
    TDSXFastFourier Engine;
};

TEST(TimeDomainFftSize, NextPowerOfTwoAboveTheStepCount) {
    struct Case { int32_t points, size; } cases[] = {{1, 2}, {2, 2}, {3, 4}, {200, 256}, {256, 256}, {257, 512}, {10000, 16384}};
    for (const auto& c : cases) EXPECT_EQ(TimeDomainFftSize(c.points), c.size) << c.points;
}

TEST_F(DelayLine, ImpulsePeakAtTheDelayInEveryImpulseMode) {
    FillDelayLine(1, {{0.5, 10 * Bin}});
    for (int32_t mode : {ImpulseFFT, ImpulseFFTInterpolated, ImpulseDFT}) {
        Traces.FFTMode[1] = mode;
        Sweep.DataSpaces.assign(Sweep.DataSpaces.size(), TComplex{}), FillDelayLine(1, {{0.5, 10 * Bin}});
        ComputeTimeDomainTrace(1, 1000, Engine);
        int32_t peak = 0;
        for (int32_t i = 0; i < 256; ++i)
            if (AbsComplex(At(TimeDomainBlock(1), i)) > AbsComplex(At(TimeDomainBlock(1), peak))) peak = i;
        EXPECT_EQ(peak, 10) << "mode " << mode;
        EXPECT_NEAR(AbsComplex(At(TimeDomainBlock(1), 10)), 0.5, 1e-9) << "mode " << mode;
        EXPECT_NEAR(AbsComplex(At(TimeDomainBlock(1), 30)), 0, 1e-9) << "mode " << mode;
    }
}

TEST_F(DelayLine, ImpulseDFTAgreesWithTheFFTAtTheBins) {
    FillDelayLine(1, {{0.5, 10.3 * Bin}, {0.2, 47.6 * Bin}});
    Traces.FFTMode[1] = ImpulseFFT;
    ComputeTimeDomainTrace(1, 1000, Engine);
    const std::vector<TComplex> fft(DataSpaceBlock(TimeDomainBlock(1)), DataSpaceBlock(TimeDomainBlock(1)) + 256);
    Traces.FFTMode[1] = ImpulseDFT;
    ComputeTimeDomainTrace(1, 1000, Engine);
    for (int32_t i = 0; i < 256; i += 7) {
        EXPECT_NEAR(At(TimeDomainBlock(1), i).Re, fft[size_t(i)].Re, 1e-9) << i;
        EXPECT_NEAR(At(TimeDomainBlock(1), i).Im, fft[size_t(i)].Im, 1e-9) << i;
    }
    // A narrow diagram: the sums run at its 101 pixel columns and the points between follow
    // them; the points on a column are exact.
    ComputeTimeDomainTrace(1, 100, Engine);
    for (int32_t j = 0; j <= 100; j += 20) {
        const int32_t i = j * 255 / 100;
        if (i * 100 != j * 255) continue;
        EXPECT_NEAR(At(TimeDomainBlock(1), i).Re, fft[size_t(i)].Re, 1e-9) << i;
    }
}

TEST_F(DelayLine, GateRemovesTheSecondReflection) {
    FillDelayLine(1, {{0.5, 10 * Bin}, {0.3, 40 * Bin}});
    Traces.GateOn[1] = true;
    Display.GateStart = 5 * Bin;
    Display.GateStop = 15 * Bin;
    Traces.FFTMode[1] = ImpulseFFT;
    ComputeTimeDomainTrace(1, 1000, Engine);
    // What is left is the first reflection alone.
    const TComplex* gated = DataSpaceBlock(GatedBlock(1));
    for (int32_t k = 0; k < 256; k += 5) {
        const TComplex expected = MakePolar(0.5, -2 * std::numbers::pi * Sweep.Frequencies[size_t(k)] * 10 * Bin);
        EXPECT_NEAR(gated[k].Re, expected.Re, 1e-9) << k;
        EXPECT_NEAR(gated[k].Im, expected.Im, 1e-9) << k;
    }
    // The direct-sum modes gate the same impulse spectrum.
    Traces.FFTMode[1] = ImpulseDFT;
    Sweep.DataSpaces[size_t(GatedBlock(1) * 256 + 3)] = {9, 9};
    ComputeTimeDomainTrace(1, 1000, Engine);
    const TComplex expected = MakePolar(0.5, -2 * std::numbers::pi * Sweep.Frequencies[3] * 10 * Bin);
    EXPECT_NEAR(gated[3].Re, expected.Re, 1e-9);
}

TEST_F(DelayLine, GateOpenOverThePeriodGivesTheSourceBack) {
    FillDelayLine(1, {{0.5, 10 * Bin}, {0.3, 40.5 * Bin}});
    Traces.GateOn[1] = true;
    // Far beyond half the period either side: clamped to the whole period.
    Display.GateStart = -1;
    Display.GateStop = 1;
    ComputeTimeDomainTrace(1, 1000, Engine);
    for (int32_t k = 0; k < 256; ++k) {
        EXPECT_NEAR(At(GatedBlock(1), k).Re, At(1, k).Re, 1e-12) << k;
        EXPECT_NEAR(At(GatedBlock(1), k).Im, At(1, k).Im, 1e-12) << k;
    }
}

TEST_F(DelayLine, TimesOutsideOnePeriodWrapAround) {
    FillDelayLine(1, {{0.5, 10 * Bin}});
    // The axis starts one period (256 bins) and then one period and 20 bins early.
    for (double start : {-256 * Bin, -(256 + 20) * Bin}) {
        Display.TStart = start;
        Display.TStop = start + 255 * Bin;
        ComputeTimeDomainTrace(1, 1000, Engine);
        const int32_t expected = int32_t(std::lround(10 - start / Bin)) % 256;
        EXPECT_NEAR(AbsComplex(At(TimeDomainBlock(1), expected)), 0.5, 1e-9) << start;
    }
}

TEST(TimeDomainImpulse, FlatSpectrumAndNormalisation) {
    MakeLinearSweep(101, 1e6, 1e6);
    Traces.FFTSource[2] = 0;
    for (int32_t k = 0; k < 101; ++k) DataSpaceBlock(0)[k] = {1, 0};
    Display.TStart = 0;
    Display.TStop = 0;  // every point at t = 0
    TDSXFastFourier engine;
    struct Case { int32_t norm; double expected; } cases[] = {{0, 1}, {1, 2 * 100e6}};
    for (const auto& c : cases) {
        Traces.TimeImpulsNorm = c.norm;
        ComputeTimeDomainTrace(2, 500, engine);
        for (int32_t i : {0, 50, 100}) EXPECT_NEAR(At(TimeDomainBlock(2), i).Re, c.expected, c.expected * 1e-12) << c.norm;
    }
}

TEST(TimeDomainStep, ZeroHertzPointAndBaseline) {
    MakeLinearSweep(200, 0, 1e7);
    Traces.FFTSource[1] = 1;
    for (int32_t k = 0; k < 200; ++k) DataSpaceBlock(1)[k] = {-1, 0};  // a short
    Display.TStart = -5e-9;
    Display.TStop = 50e-9;
    TDSXFastFourier engine;
    for (int32_t mode : {StepFFT, StepFFTInterpolated, StepDFT}) {
        Traces.FFTMode[1] = mode;
        ComputeTimeDomainTrace(1, 300, engine);
        for (int32_t i = 0; i < 200; ++i) {
            const TComplex v = At(TimeDomainBlock(1), i);
            ASSERT_TRUE(std::isfinite(v.Re) && std::isfinite(v.Im)) << "mode " << mode << " point " << i;
            // The interpolated read-out turns the phase between bins of opposite sign.
            if (mode != StepFFTInterpolated) {
                EXPECT_EQ(v.Im, 0) << "mode " << mode;
            }
        }
        // The baseline is levelled before the reflection; the short's step lies below it after.
        EXPECT_LT(At(TimeDomainBlock(1), 150).Re, At(TimeDomainBlock(1), 2).Re - 0.1) << "mode " << mode;
    }
}

TEST(TimeDomainEdges, OnePointAndBadTrace) {
    MakeLinearSweep(1, 1e6, 1e6);
    DataSpaceBlock(0)[0] = {0.25, 0};
    Traces.FFTSource[1] = 0;
    Traces.GateOn[1] = true;
    TDSXFastFourier engine;
    ComputeTimeDomainTrace(1, 10, engine);
    EXPECT_NEAR(At(TimeDomainBlock(1), 0).Re, 0.25, 1e-12);
    EXPECT_EQ(engine.NumSamples(), 2);
    // A source outside the data spaces, or a trace number outside 1..6, writes nothing.
    Display.RedrawRequested = false;
    Traces.FFTSource[1] = 500;
    ComputeTimeDomainTrace(1, 10, engine);
    ComputeTimeDomainTrace(7, 10, engine);
    EXPECT_FALSE(Display.RedrawRequested);
}

TEST(UpdateTimeDomainTraces, OnlyShownTimeDomainViews) {
    MakeLinearSweep(16, 1e6, 1e6);
    for (int32_t b = 0; b < 6; ++b)
        for (int32_t k = 0; k < 16; ++k) DataSpaceBlock(b)[k] = {1, 0};
    Traces.TraceEnabled = {false, true, true, true, false, false, false};
    Traces.TraceType = {0, TimeDomainBlock(1), GatedBlock(2), 0, TimeDomainBlock(4), 0, 0};
    Traces.GateOn[2] = true;
    Display.GateStart = -1;
    Display.GateStop = 1;
    TDSXFastFourier engine;
    UpdateTimeDomainTraces(100, engine);
    EXPECT_NE(At(TimeDomainBlock(1), 0).Re, 0);
    EXPECT_NEAR(At(GatedBlock(2), 5).Re, 1, 1e-12);
    EXPECT_EQ(At(TimeDomainBlock(3), 0).Re, 0);  // its source is no time-domain view
    EXPECT_EQ(At(TimeDomainBlock(4), 0).Re, 0);  // not shown
}

}  // namespace
}  // namespace quib
