#include "core/Analysis.h"

#include "state/CoreState.h"
#include "core/Splines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

using namespace quib;

namespace {

constexpr double Pi = std::numbers::pi;

// A linear sweep formed as the sweep engine forms it: start + span * i / (n - 1).
TFloatArray LinearGrid(double start, double stop, size_t n) {
    TFloatArray f(n);
    for (size_t i = 0; i < n; ++i) f[i] = start + (stop - start) * static_cast<double>(i) / static_cast<double>(n - 1);
    return f;
}

TFloatArray LogGrid(double start, double stop, size_t n) {
    TFloatArray f(n);
    for (size_t i = 0; i < n; ++i) f[i] = start * std::pow(stop / start, static_cast<double>(i) / static_cast<double>(n - 1));
    return f;
}

double MaxAbs(const TFloatArray& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

double MaxAbsDiff(const TFloatArray& a, const TFloatArray& b) {
    double m = 0;
    for (size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

}  // namespace

TEST(HilbertTransformRow, LorentzianRealAndImaginaryPartsArePairs) {
    // H(f) = 1 / (1 + j f/f0) is causal: its imaginary part transforms (factor +1) into its
    // real part, and its real part (factor -1) into its imaginary part. Over a wide symmetric
    // grid both hold away from the edges, up to the grid's resolution and the ends: the tails
    // beyond them and the end term each weigh about f0 / (pi F) here.
    const double f0 = 1e6;
    const TFloatArray f = LinearGrid(-4000 * f0, 4000 * f0, 160001);
    TFloatArray re(f.size()), im(f.size());
    for (size_t i = 0; i < f.size(); ++i) {
        const double u = f[i] / f0;
        re[i] = 1 / (1 + u * u);
        im[i] = -u / (1 + u * u);
    }
    TFloatArray newRe, newIm;
    ASSERT_TRUE(HilbertTransformRow(f, im, 1, newRe));
    ASSERT_TRUE(HilbertTransformRow(f, re, -1, newIm));
    ASSERT_EQ(newRe.size(), f.size() - 1);
    ASSERT_EQ(newIm.size(), f.size() - 1);
    double worst = 0;
    for (size_t i = 0; i + 1 < f.size(); ++i) {
        const double u = (f[i] + f[i + 1]) / 2 / f0;  // evaluated at the segment midpoints
        if (std::fabs(u) > 40) continue;
        worst = std::max({worst, std::fabs(newRe[i] - 1 / (1 + u * u)), std::fabs(newIm[i] + u / (1 + u * u))});
    }
    EXPECT_LT(worst, 1e-3);
}

TEST(HilbertTransformRow, ConvolutionMatchesTheDirectSumOnUniformGrids) {
    std::mt19937 gen(11);
    std::normal_distribution<double> noise(0, 1);
    struct Case { double start, stop; size_t n; } cases[] = {
        {1e6, 1e8, 65},          // the smallest size that takes the convolution
        {1e6, 1e8, 1000},
        {0, 1.3e9, 2001},        // wide sweep up to the top of the range
        {144e6, 146e6, 1500},    // narrow span at a high frequency
        {5e8, 1e6, 777},         // falling grid
        {-3e3, 3e3, 1024},
    };
    for (const auto& c : cases) {
        const TFloatArray f = LinearGrid(c.start, c.stop, c.n);
        ASSERT_TRUE(IsUniformGrid(f)) << c.start << " " << c.stop << " " << c.n;
        TFloatArray y(c.n);
        for (size_t i = 0; i < c.n; ++i) y[i] = std::sin(0.05 * static_cast<double>(i)) + 0.3 * noise(gen) + 2;
        for (double factor : {1.0, -1.0}) {
            TFloatArray direct, fast;
            ASSERT_TRUE(HilbertTransformRowDirect(f, y, factor, direct));
            ASSERT_TRUE(HilbertTransformRowUniform(f, y, factor, fast));
            ASSERT_EQ(fast.size(), direct.size());
            EXPECT_LE(MaxAbsDiff(fast, direct), 1e-9 * MaxAbs(direct)) << c.start << " " << c.stop << " " << c.n;
        }
    }
}

TEST(HilbertTransformRow, OtherGridsAreSummedDirectly) {
    const TFloatArray f = LogGrid(1e5, 1e8, 300);
    EXPECT_FALSE(IsUniformGrid(f));
    TFloatArray y(f.size());
    for (size_t i = 0; i < y.size(); ++i) y[i] = std::cos(0.1 * static_cast<double>(i));
    TFloatArray viaChoice, direct;
    ASSERT_TRUE(HilbertTransformRow(f, y, 1, viaChoice));
    ASSERT_TRUE(HilbertTransformRowDirect(f, y, 1, direct));
    EXPECT_EQ(viaChoice, direct);

    // A linear grid with one point moved by a millionth of a step is no longer uniform.
    TFloatArray g = LinearGrid(1e6, 2e6, 200);
    g[77] += 1e-6 * (g[1] - g[0]);
    EXPECT_FALSE(IsUniformGrid(g));
    EXPECT_FALSE(IsUniformGrid({5, 5, 5}));
    EXPECT_FALSE(IsUniformGrid({5}));
}

TEST(HilbertTransformRow, PiecewiseLinearDataTransformExactly) {
    // The transform integrates the straight lines between the points exactly, so data that is
    // piecewise linear has a closed form: for y(t) = t on [a, b],
    //   H(x) = (x ln|(x - a)/(x - b)| - (b - a)) / pi,
    // and for a constant 1 the same without the - (b - a). Both end values matter here, which
    // a sweep that fades out towards its ends would not show.
    const double a = 2, b = 10;
    for (size_t n : {3u, 17u, 200u}) {  // 200 points take the convolution path
        const TFloatArray f = LinearGrid(a, b, n);
        TFloatArray ramp(n), one(n, 1.0), outRamp, outOne;
        for (size_t i = 0; i < n; ++i) ramp[i] = f[i];
        ASSERT_TRUE(HilbertTransformRow(f, ramp, 1, outRamp));
        ASSERT_TRUE(HilbertTransformRow(f, one, -1, outOne));
        ASSERT_EQ(outRamp.size(), n - 1);
        for (size_t i = 0; i + 1 < n; ++i) {
            const double x = (f[i] + f[i + 1]) / 2;
            const double log = std::log(std::fabs((x - a) / (x - b)));
            EXPECT_NEAR(outRamp[i], (x * log - (b - a)) / Pi, 1e-12) << n << " " << i;
            EXPECT_NEAR(outOne[i], -log / Pi, 1e-12) << n << " " << i;
        }
    }

    TFloatArray out;
    ASSERT_TRUE(HilbertTransformRow({7}, {3}, 1, out));
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(HilbertTransformRow({}, {}, 1, out));
    EXPECT_TRUE(out.empty());
}

TEST(HilbertTransformRow, EqualNeighbouringFrequenciesFailAndLeaveTheOutput) {
    TFloatArray before = {42};
    TFloatArray out = before;
    EXPECT_FALSE(HilbertTransformRow({1, 2, 2, 3}, {1, 2, 3, 4}, 1, out));
    EXPECT_EQ(out, before);
    // A long linear sweep with one repeated point is not uniform and faults in the direct sum.
    TFloatArray f = LinearGrid(1e6, 2e6, 500);
    f[250] = f[249];
    TFloatArray y(f.size(), 1.0);
    EXPECT_FALSE(HilbertTransformRow(f, y, -1, out));
    EXPECT_EQ(out, before);
    // Values that are not finite fail both ways; so do arrays of different length.
    TFloatArray g = LinearGrid(1e6, 2e6, 500);
    y[3] = std::nan("");
    EXPECT_FALSE(HilbertTransformRow(g, y, 1, out));
    EXPECT_FALSE(HilbertTransformRowDirect(g, y, 1, out));
    EXPECT_FALSE(HilbertTransformRow({1, 2, 3}, {1, 2}, 1, out));
    EXPECT_EQ(out, before);
}

TEST(SmoothWithAperture, WindowFollowsTheAperture) {
    // Reference: the mean of each window, placed at its centre, ends filled with the end means.
    auto reference = [](TFloatArray a, size_t w) {
        if (w < 2) return a;
        const size_t len = a.size(), h = w / 2;
        TFloatArray out = a;
        std::vector<double> means;
        for (size_t i = 0; i + w <= len; ++i) {
            double s = 0;
            for (size_t j = i; j < i + w; ++j) s += a[j];
            means.push_back(s / static_cast<double>(w));
        }
        for (size_t i = 0; i < len; ++i) out[i] = i < h ? means.front() : (i - h < means.size() ? means[i - h] : means.back());
        return out;
    };
    struct Case { size_t len; int32_t aperture; size_t window; } cases[] = {
        {100, 20, 4},      // 100 * 400 / 10000
        {100, 10, 1},      // window 1: unchanged
        {100, 0, 0},
        {1000, 17, 28},    // 28.9 truncated
        {50, 30, 4},       // 4.5 truncated
        {100, -20, 4},     // the aperture enters squared
        {7, 100, 7},       // the whole sweep: one mean everywhere
        {100, 150, 100},   // beyond the sweep: capped to it
    };
    for (const auto& c : cases) {
        TFloatArray a(c.len);
        for (size_t i = 0; i < c.len; ++i) a[i] = 0.01 * static_cast<double>(i * i) + std::sin(static_cast<double>(i));
        const TFloatArray expected = reference(a, c.window);
        SmoothWithAperture(a, c.aperture);
        for (size_t i = 0; i < c.len; ++i)
            EXPECT_NEAR(a[i], expected[i], 1e-14 * std::max(1.0, std::fabs(expected[i])))
                << c.len << " " << c.aperture << " " << i;
    }
    // 100 values, aperture 20: positions 0 and 1 take the first mean, the last one the last mean.
    TFloatArray a(100);
    for (size_t i = 0; i < 100; ++i) a[i] = static_cast<double>(i);
    SmoothWithAperture(a, 20);
    EXPECT_DOUBLE_EQ(a[0], 1.5);
    EXPECT_DOUBLE_EQ(a[1], 1.5);
    EXPECT_DOUBLE_EQ(a[2], 1.5);
    EXPECT_DOUBLE_EQ(a[98], 97.5);
    EXPECT_DOUBLE_EQ(a[99], 97.5);
    TFloatArray empty;
    SmoothWithAperture(empty, 50);
    EXPECT_TRUE(empty.empty());
}

TEST(FitStraightLine, FitsAndRefusals) {
    double slope = 7, offset = 7, err = 7;
    ASSERT_TRUE(FitStraightLine({0, 1, 2}, {1, 3, 5}, slope, offset, err));
    EXPECT_DOUBLE_EQ(slope, 2);
    EXPECT_DOUBLE_EQ(offset, 1);
    EXPECT_DOUBLE_EQ(err, 0);

    ASSERT_TRUE(FitStraightLine({0, 1, 2, 3}, {0, 1, 1, 0}, slope, offset, err));
    EXPECT_NEAR(slope, 0, 1e-15);
    EXPECT_NEAR(offset, 0.5, 1e-15);
    EXPECT_NEAR(err, 0.5, 1e-15);

    // Frequencies in Hz with a tiny spread: no cancellation in the variance.
    ASSERT_TRUE(FitStraightLine({1e9, 1e9 + 1, 1e9 + 2}, {3, 5, 7}, slope, offset, err));
    EXPECT_NEAR(slope, 2, 1e-9);
    EXPECT_LT(err, 1e-6);

    struct Refusal { TFloatArray x, y; } refusals[] = {
        {{0.1, 0.1, 0.1}, {1, 2, 3}},  // all x equal
        {{1}, {1}},                    // one point
        {{1, 2, 3}, {1, 2}},           // lengths differ
        {{}, {}},
    };
    for (const auto& r : refusals) {
        slope = offset = err = 7;
        EXPECT_FALSE(FitStraightLine(r.x, r.y, slope, offset, err));
        EXPECT_EQ(slope, 7);
        EXPECT_EQ(offset, 7);
        EXPECT_EQ(err, 7);
    }
}

TEST(FitLineFixedSlope, OffsetAndLargestResidual) {
    double offset = 7, err = 7;
    ASSERT_TRUE(FitLineFixedSlope({0, 1, 2, 3}, {1, 2, 4, 4}, 1, offset, err));
    EXPECT_DOUBLE_EQ(offset, 11.0 / 4 - 1.5);
    EXPECT_DOUBLE_EQ(err, 0.75);
    // Constant x is fine with a given slope.
    ASSERT_TRUE(FitLineFixedSlope({2, 2}, {1, 3}, -1, offset, err));
    EXPECT_DOUBLE_EQ(offset, 4);
    EXPECT_DOUBLE_EQ(err, 1);
    offset = err = 7;
    EXPECT_FALSE(FitLineFixedSlope({1}, {1}, 1, offset, err));
    EXPECT_FALSE(FitLineFixedSlope({1, 2}, {1}, 1, offset, err));
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(err, 7);
}

TEST(SWRConversions, Values) {
    EXPECT_DOUBLE_EQ(GammaToSWR(0.5), 3);
    EXPECT_DOUBLE_EQ(GammaToSWR(-0.5), 3);
    EXPECT_DOUBLE_EQ(GammaToSWR(0), 1);
    EXPECT_EQ(GammaToSWR(1), 1e10);
    EXPECT_EQ(GammaToSWR(-1), 1e10);
    EXPECT_NEAR(ReturnLossToSWR(20 * std::log10(3.0)), 2, 1e-14);  // |G| = 1/3
    EXPECT_EQ(ReturnLossToSWR(0), 1e10);
    EXPECT_DOUBLE_EQ(SWRToGamma(3), 0.5);
    EXPECT_DOUBLE_EQ(SWRToGamma(-3), 0.5);
    EXPECT_DOUBLE_EQ(SWRToGamma(1), 0);
    EXPECT_NEAR(SWRToReturnLoss(3), 20 * std::log10(2.0), 1e-14);
    EXPECT_EQ(SWRToReturnLoss(1), 1e10);
    EXPECT_EQ(SWRToReturnLoss(-1), 1e10);  // |S| = 1 as well: no logarithm of zero
    // Round trips.
    for (double rl : {3.0, 10.0, 26.5}) EXPECT_NEAR(SWRToReturnLoss(ReturnLossToSWR(rl)), rl, 1e-12);
}

TEST(ZeroComplexRange, ClearsOnlyTheRangeInsideTheArray) {
    TComplexArray a(6, TComplex{1, 2});
    ZeroComplexRange(a, 1, 2);
    EXPECT_EQ(a[0].Re, 1);
    EXPECT_EQ(a[1].Re, 0);
    EXPECT_EQ(a[2].Im, 0);
    EXPECT_EQ(a[3].Re, 1);
    ZeroComplexRange(a, 4, 100);  // runs past the end
    EXPECT_EQ(a[5].Im, 0);
    a.assign(6, TComplex{1, 2});
    ZeroComplexRange(a, -2, 3);  // starts before the array
    EXPECT_EQ(a[0].Re, 0);
    EXPECT_EQ(a[1].Re, 1);
    ZeroComplexRange(a, 2, 0);
    ZeroComplexRange(a, 2, -5);
    EXPECT_EQ(a[2].Re, 1);
}

TEST(EvalSplineTable, EvaluatesExistingEntriesOnly) {
    Core.Reset();
    TSpline entry;
    entry.Model.Count = 2;
    entry.Model.Mode = 2;
    entry.Model.Order = 1;
    entry.Model.Changed = 1;
    entry.Model.Points1 = {{0, 0}, {10, 10}};
    entry.Model.Points2 = {{0, 1}, {10, -1}};
    Core.SplineTable.push_back(entry);
    TComplex z{7, 7};
    EvalSplineTable(0, z, 5);
    EXPECT_DOUBLE_EQ(z.Re, 5);
    EXPECT_DOUBLE_EQ(z.Im, 0);
    EXPECT_EQ(Core.SplineTable[0].Model.Changed, 0);
    for (int32_t index : {1, 10, -1}) {
        z = {7, 7};
        EvalSplineTable(index, z, 5);
        EXPECT_EQ(z.Re, 0);
        EXPECT_EQ(z.Im, 0);
    }
    EXPECT_DOUBLE_EQ(EvalSplineTable(0, 2.5).Re, 2.5);
    Core.Reset();
}

TEST(GetFitParameterValue, ReadsTheFieldTextsAndKeepsWhatDoesNotConvert) {
    TComplex z{7, 7};
    SetFitParameterTextReader(nullptr);
    GetFitParameterValue(1, z);  // no fitting window: nothing to read
    EXPECT_EQ(z.Re, 7);
    EXPECT_EQ(z.Im, 0);

    SetFitParameterTextReader([](int32_t index) -> std::string {
        switch (index) {
        case 1: return " 1.000000000000E-009";  // a value field as the window writes it
        case 2: return "12,5";                  // not a number of the program
        case 10: return "-2.5";
        default: return "";
        }
    });
    struct Case { int32_t index; double re; } cases[] = {
        {1, 1e-9}, {2, 7}, {3, 7}, {10, -2.5},
        {0, 7}, {11, 7},  // no such field
    };
    for (const auto& c : cases) {
        z = {7, 7};
        GetFitParameterValue(c.index, z);
        EXPECT_EQ(z.Re, c.re) << c.index;
        EXPECT_EQ(z.Im, 0) << c.index;
    }
    SetFitParameterTextReader(nullptr);
}
