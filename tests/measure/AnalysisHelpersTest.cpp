#include "measure/AnalysisHelpers.h"

#include "core/Analysis.h"
#include "core/ComplexMath.h"
#include "state/DisplayState.h"
#include "measure/PlotSpaces.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quib;

namespace {

constexpr double Pi = std::numbers::pi;

// A sweep of n points on a linear grid with every data space allocated.
class MeasureState : public ::testing::Test {
protected:
    void SetUp() override { Setup(5, 1e6, 2e6); }
    void TearDown() override {
        Sweep.Reset();
        Display.Reset();
    }
    void Setup(int32_t n, double start, double stop) {
        Sweep.Reset();
        Display.Reset();
        Sweep.NumPoints = n;
        Sweep.Frequencies.resize(n);
        for (int32_t i = 0; i < n; ++i) Sweep.Frequencies[i] = n == 1 ? start : start + (stop - start) * i / (n - 1);
        Sweep.DataSpaces.assign(99 * static_cast<size_t>(n), TComplex{});
    }
    TComplex& Point(int32_t block, int32_t i) { return Sweep.DataSpaces[block * Sweep.NumPoints + i]; }
};

}  // namespace

using HilbertTransformToPlotSpace_ = MeasureState;

TEST_F(HilbertTransformToPlotSpace_, ThreePointsGiveTwoPlotPointsShownInTheirDataSpace) {
    Setup(3, 1e6, 3e6);
    for (int32_t i = 0; i < 3; ++i) Point(1, i) = {1.0 + i, 0.5 * i};
    ASSERT_TRUE(HilbertTransformToPlotSpace(1, 2));
    const TMemArray& space = Sweep.PlotSpaces[2];
    ASSERT_EQ(space.size(), 2u);
    // Point i sits at the lower end of segment i, with the transforms of the other part.
    TFloatArray f = {1e6, 2e6, 3e6}, re = {1, 2, 3}, im = {0, 0.5, 1}, newRe, newIm;
    ASSERT_TRUE(HilbertTransformRow(f, im, 1, newRe));
    ASSERT_TRUE(HilbertTransformRow(f, re, -1, newIm));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(space[i].Freq, f[i]);
        EXPECT_DOUBLE_EQ(space[i].Value.Re, newRe[i]);
        EXPECT_DOUBLE_EQ(space[i].Value.Im, newIm[i]);
    }
    // Resampled into data space 25: exact at the plot's own frequencies.
    EXPECT_NEAR(Point(25, 0).Re, newRe[0], 1e-12);
    EXPECT_NEAR(Point(25, 1).Im, newIm[1], 1e-12);
    EXPECT_TRUE(Display.RedrawRequested);
}

TEST_F(HilbertTransformToPlotSpace_, AFaultOrBadIndexLeavesThePlotSpace) {
    Sweep.Frequencies[2] = Sweep.Frequencies[1];  // two equal neighbouring frequencies
    for (int32_t i = 0; i < 5; ++i) Point(0, i) = {1, 1};
    Sweep.PlotSpaces[0] = {{5, {1, 2}}};
    EXPECT_FALSE(HilbertTransformToPlotSpace(0, 0));
    ASSERT_EQ(Sweep.PlotSpaces[0].size(), 1u);
    EXPECT_EQ(Sweep.PlotSpaces[0][0].Value.Im, 2);
    EXPECT_EQ(Point(23, 0).Re, 0);
    EXPECT_FALSE(Display.RedrawRequested);

    Setup(5, 1e6, 2e6);
    EXPECT_FALSE(HilbertTransformToPlotSpace(99, 0));
    EXPECT_FALSE(HilbertTransformToPlotSpace(-1, 0));
    EXPECT_FALSE(HilbertTransformToPlotSpace(0, 11));
    EXPECT_FALSE(HilbertTransformToPlotSpace(0, -1));
    Sweep.DataSpaces.resize(10);  // shorter than the point count asks
    EXPECT_FALSE(HilbertTransformToPlotSpace(3, 0));
    EXPECT_TRUE(Sweep.PlotSpaces[0].empty());
}

TEST_F(HilbertTransformToPlotSpace_, PlotSpaceTenHasNoDataSpace) {
    for (int32_t i = 0; i < 5; ++i) Point(0, i) = {1.0 * i, 1};
    Point(33, 0) = {9, 9};  // custom trace 1
    ASSERT_TRUE(HilbertTransformToPlotSpace(0, 10));
    EXPECT_EQ(Sweep.PlotSpaces[10].size(), 4u);
    EXPECT_EQ(Point(33, 0).Re, 9);
    EXPECT_EQ(Point(33, 1).Re, 0);
}

using SmoothArray_ = MeasureState;

TEST_F(SmoothArray_, UsesTheTracesAperture) {
    TFloatArray a(100), original;
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i % 2);
    original = a;
    Sweep.DoSmooth[3] = 20;  // window 4
    SmoothArray(a, 2);
    EXPECT_EQ(a, original);  // trace 2 does not smooth
    SmoothArray(a, 3);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_DOUBLE_EQ(a[i], 0.5) << i;
    a = original;
    SmoothArray(a, 0);
    SmoothArray(a, 7);
    EXPECT_EQ(a, original);
}

using CalcMeanFrequencyDeviation_ = MeasureState;

TEST_F(CalcMeanFrequencyDeviation_, PhaseAdvancePerPointOverTheTimePerPoint) {
    Setup(11, 10e6, 10e6);  // zero span
    Sweep.TimePerPointMs = 10;
    Sweep.TXOffset = 0.25;
    const double offsetHz = 3;  // 0.03 turns per point
    for (int32_t i = 0; i < 11; ++i) Point(2, i) = MakePolar(0.7, 2 * Pi * offsetHz * i * 0.01);
    EXPECT_NEAR(CalcMeanFrequencyDeviation(2), offsetHz + 0.25, 1e-12);

    // A negative offset, and a pair whose quotient is refused counts nothing but still divides.
    for (int32_t i = 0; i < 11; ++i) Point(1, i) = MakePolar(1, -2 * Pi * offsetHz * i * 0.01);
    Point(1, 5) = {2e100, 0};  // divisor of pair 5-6 beyond the quotient's limit
    const double d = CalcMeanFrequencyDeviation(1);
    // Pairs other than 4-5 and 5-6 give -3 Hz each (8 of them); pair 4-5 has the phase of
    // 2e100 / point 4; pair 5-6 is left out.
    TComplex q;
    DivComplex(Point(1, 5), Point(1, 4), q);
    const double expected = (8 * -offsetHz + ArgComplexOrZero(q) / (2 * Pi * 0.01)) / 10 + 0.25;
    EXPECT_NEAR(d, expected, 1e-12);

    Sweep.TimePerPointMs = 0;
    EXPECT_EQ(CalcMeanFrequencyDeviation(2), 0);
    Sweep.TimePerPointMs = 10;
    EXPECT_EQ(CalcMeanFrequencyDeviation(99), 0);
    Setup(1, 1e6, 1e6);
    Sweep.TimePerPointMs = 10;
    Sweep.TXOffset = 2;
    EXPECT_EQ(CalcMeanFrequencyDeviation(0), 2);  // no pair: only the offset
}
