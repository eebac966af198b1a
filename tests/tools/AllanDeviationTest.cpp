// The Allan deviation of phase records: synthetic white phase noise and white frequency noise of
// known level give their deviation and their slope over the averaging time; a record small
// enough to work out by hand gives its numbers; and the ranges, factors and text of the plot.
#include "tools/AllanDeviation.h"

#include "measure/DataSpaces.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace quib;

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double F0 = 10e6;   // Hz, the zero-span frequency
constexpr double Tau0 = 0.01;  // s per point

// A zero-span record whose phase is Phase, in data space 0.
void StoreRecord(const std::vector<double>& phase) {
    Sweep.FStart = Sweep.FStop = F0;
    Sweep.TimePerPointMs = Tau0 * 1000;
    Sweep.NumPoints = int32_t(phase.size());
    AllocatePointArrays();
    for (size_t i = 0; i < phase.size(); ++i) DataSpaceBlock(0)[i] = {0.3 * std::cos(phase[i]), 0.3 * std::sin(phase[i])};
}

TAllan DeviationOfRecord(const std::vector<int32_t>& factors) {
    TFloatArray phase;
    double tau0 = 0;
    EXPECT_TRUE(ComputeAllanPhase(0, phase, tau0));
    EXPECT_DOUBLE_EQ(tau0, Tau0);
    TAllan curve;
    ComputeAllanDeviation(phase, tau0, (Sweep.FStart + Sweep.FStop) / 2, factors, curve);
    return curve;
}

// The least-squares slope of log10(deviation) over log10(tau).
double LogSlope(const TAllan& c) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = double(c.Values.size());
    for (size_t k = 0; k < c.Values.size(); ++k) {
        const double x = std::log10(c.Taus[k]), y = std::log10(c.Values[k]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

const std::vector<int32_t> Octaves{1, 2, 4, 8, 16, 32, 64, 128, 256};

// White frequency noise: the fractional frequency of each interval independent with deviation s
// gives sigma(tau) = s / sqrt(n): slope -1/2.
TEST(AllanDeviation, WhiteFrequencyNoise) {
    const double s = 1e-9;
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise(0, s);
    TFloatArray phase(1 << 17);
    for (size_t i = 1; i < phase.size(); ++i) phase[i] = phase[i - 1] + 2 * Pi * F0 * noise(random) * Tau0;
    TAllan c;
    ComputeAllanDeviation(phase, Tau0, F0, Octaves, c);
    ASSERT_EQ(c.Values.size(), Octaves.size());
    EXPECT_NEAR(c.Values[0] / s, 1, 0.05);
    EXPECT_NEAR(LogSlope(c), -0.5, 0.5 * 0.05);
    EXPECT_DOUBLE_EQ(c.Taus[3], 8 * Tau0);
}

// White phase noise: the phase itself independent with deviation sx (as a time) gives
// sigma(tau) = sqrt(3) sx / tau: slope -1.
TEST(AllanDeviation, WhitePhaseNoise) {
    const double sx = 1e-10;  // s
    std::mt19937_64 random(11);
    std::normal_distribution<double> noise(0, sx);
    TFloatArray phase(1 << 17);
    for (double& p : phase) p = 2 * Pi * F0 * noise(random);
    TAllan c;
    ComputeAllanDeviation(phase, Tau0, F0, Octaves, c);
    EXPECT_NEAR(c.Values[0] / (std::sqrt(3.0) * sx / Tau0), 1, 0.05);
    EXPECT_NEAR(LogSlope(c), -1, 0.05);
}

// Phase 0, 0.1, 0.3, 0.6, 1 rad: every second difference is 0.1 at n = 1 (three of them); at
// n = 2 the one difference is 1 - 2*0.3 + 0 = 0.4.
TEST(AllanDeviation, SmallRecordByHand) {
    StoreRecord({0, 0.1, 0.3, 0.6, 1});
    const std::vector<int32_t> factors = AllanFactors(5);
    EXPECT_EQ(factors, (std::vector<int32_t>{1, 2}));
    const TAllan c = DeviationOfRecord(factors);
    ASSERT_EQ(c.Values.size(), 2u);
    const double toFrequency = 1 / (2 * Pi * F0);
    EXPECT_NEAR(c.Values[0], std::sqrt(0.03 / (2 * 3 * 1 * Tau0 * Tau0)) * toFrequency, 1e-15);
    EXPECT_NEAR(c.Values[1], std::sqrt(0.16 / (2 * 1 * 4 * Tau0 * Tau0)) * toFrequency, 1e-15);
    EXPECT_DOUBLE_EQ(c.Taus[1], 2 * Tau0);
}

// The phase is followed through any number of turns: a steady frequency offset is a straight
// phase line, whose second differences vanish.
TEST(AllanDeviation, PhaseUnwrappedAcrossTurns) {
    std::vector<double> phase(300);
    for (size_t i = 0; i < phase.size(); ++i) phase[i] = 2.5 * double(i);
    StoreRecord(phase);
    TFloatArray unwrapped;
    double tau0 = 0;
    ASSERT_TRUE(ComputeAllanPhase(0, unwrapped, tau0));
    EXPECT_NEAR(unwrapped.back(), 2.5 * 299, 1e-9);
    const TAllan c = DeviationOfRecord(AllanFactors(phase.size()));
    for (double v : c.Values) EXPECT_NEAR(v, 0, 1e-15);
}

TEST(AllanDeviation, TooFewPointsAndUnknownChannel) {
    StoreRecord({0, 1});
    EXPECT_TRUE(AllanFactors(2).empty());
    EXPECT_TRUE(DeviationOfRecord({1}).Values.empty());
    TFloatArray phase{1, 2};
    double tau0 = 0;
    EXPECT_FALSE(ComputeAllanPhase(99, phase, tau0));
    EXPECT_TRUE(phase.empty());
}

// Records up to some ten thousand points get every averaging factor; longer ones the octaves of
// the same span.
TEST(AllanDeviation, Factors) {
    const std::vector<int32_t> all = AllanFactors(10001);
    ASSERT_EQ(all.size(), 5000u);
    EXPECT_EQ(all.front(), 1);
    EXPECT_EQ(all.back(), 5000);
    const std::vector<int32_t> octaves = AllanFactors(1000000);
    ASSERT_EQ(octaves.size(), 19u);
    EXPECT_EQ(octaves.back(), 1 << 18);
}

TEST(AllanDeviation, ValueRangeOfThePlot) {
    TAllan a, b, zero;
    a.Values = {1e-9, 4e-8};
    b.Values = {0, 1e-12};  // a curve whose smallest value is 0 does not lower the minimum
    zero.Values = {0, 0};
    double lo = 0, hi = 0;
    AllanValueRange({&a, &b}, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0.5e-9);
    EXPECT_DOUBLE_EQ(hi, 8e-8);
    AllanValueRange({&zero}, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 1e-6) << "a constant signal";
    EXPECT_DOUBLE_EQ(hi, 1);
}

TEST(AllanDeviation, TextOfTheFirstCurve) {
    TAllan c;
    c.Taus = {0.01, 0.02};
    c.Values = {1.5e-9, 7.25e-10};
    EXPECT_EQ(AllanCurveText(c),
              " 1.00000000000000E-0002  1.50000000000000E-0009\r\n"
              " 2.00000000000000E-0002  7.25000000000000E-0010\r\n");
}

}  // namespace
