#include "measure/DspWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace quib;

namespace {

constexpr double Pi = std::numbers::pi;

struct TWindowCase {
    const char* Name;
    double (*Window)(int32_t, int32_t);
    double (*Formula)(double x);  // x = pi k / (n - 1)
};

double B(double x) { return 0.42 - 0.5 * std::cos(2 * x) + 0.08 * std::cos(4 * x); }
double BC(double x) { return 0.42 + 0.5 * std::cos(x) + 0.08 * std::cos(2 * x); }

const TWindowCase WindowCases[] = {
    {"Rect", WindowRect, [](double) { return 1.0; }},
    {"Blackman", WindowBlackman, B},
    {"BlackmanCentred", WindowBlackmanCentred, BC},
    {"Blackman2", WindowBlackman2, [](double x) { return B(x) * B(x); }},
    {"Blackman2Centred", WindowBlackman2Centred, [](double x) { return BC(x) * BC(x); }},
    {"Hamming", WindowHamming, [](double x) { return 0.54 - 0.46 * std::cos(2 * x); }},
    {"HammingCentred", WindowHammingCentred, [](double x) { return 0.54 + 0.46 * std::cos(x); }},
    {"Hann", WindowHann, [](double x) { return (1 - std::cos(2 * x)) / 2; }},
    {"HannCentred", WindowHannCentred, [](double x) { return (1 + std::cos(x)) / 2; }},
};

TComplexArray Ramp(int n) {
    TComplexArray data(n);
    for (int k = 0; k < n; ++k) data[k] = {1.0 + k, -2.0 * k};
    return data;
}

}  // namespace

TEST(DspWindows, FollowTheirFormulasInsideAndVanishOutside) {
    for (const auto& c : WindowCases) {
        for (int32_t n : {2, 5, 64, 1001}) {
            for (int32_t k = -(n - 1); k <= n - 1; ++k)
                ASSERT_NEAR(c.Window(k, n), c.Formula(Pi * k / (n - 1)), 1e-15) << c.Name << " k=" << k << " n=" << n;
            EXPECT_EQ(c.Window(n, n), 0.0) << c.Name;
            EXPECT_EQ(c.Window(n + 7, n), 0.0) << c.Name;
            EXPECT_EQ(c.Window(-n, n), 0.0) << c.Name;
        }
    }
}

TEST(DspWindows, EdgeValues) {
    const int32_t n = 33;
    struct Case { double value, expected; const char* what; } cases[] = {
        {WindowHann(0, n), 0, "Hann first"},
        {WindowHann(n - 1, n), 0, "Hann last"},
        {WindowHannCentred(0, n), 1, "HannCentred peak"},
        {WindowHannCentred(n - 1, n), 0, "HannCentred edge"},
        {WindowBlackman(0, n), 0, "Blackman first"},
        {WindowBlackmanCentred(0, n), 1, "BlackmanCentred peak"},
        {WindowHamming(0, n), 0.08, "Hamming first"},
        {WindowHammingCentred(0, n), 1, "HammingCentred peak"},
        {WindowHamming((n - 1) / 2, n), 1, "Hamming middle"},
        {WindowHann(0, 1), 1, "one-point window"},
        {WindowBlackmanCentred(0, 1), 1, "one-point centred window"},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-15) << c.what;
}

TEST(DspWindows, SumsInOrderAndStopAtTheWindowEnd) {
    const int32_t n = 20;
    for (int32_t type = WindowTypeRect; type <= WindowTypeHamming; ++type) {
        for (bool centred : {false, true}) {
            SelectWindow(type);
            double expected = 0;
            for (int32_t k = 0; k < 7; ++k) expected += WindowValue(type, k, n, centred);
            EXPECT_EQ(WindowSum(7, n, centred), expected) << type;
            EXPECT_EQ(WindowSum(n + 10, n, centred), WindowSum(n, n, centred)) << type;
        }
    }
    SelectWindow(WindowTypeRect);
    EXPECT_EQ(WindowSum(5, 20, false), 5.0);
}

TEST(DspWindows, ApplyMultipliesBothPartsAndNormalisesToMeanWeightOne) {
    const int32_t n = 16;
    SelectWindow(WindowTypeHann);
    TComplexArray plain = Ramp(n + 2);
    ApplyWindow(plain, n, n, false, false);
    for (int32_t k = 0; k < n; ++k) {
        EXPECT_DOUBLE_EQ(plain[k].Re, (1.0 + k) * WindowHann(k, n));
        EXPECT_DOUBLE_EQ(plain[k].Im, -2.0 * k * WindowHann(k, n));
    }
    EXPECT_EQ(plain[n].Re, 1.0 + n) << "elements beyond Count stay";

    TComplexArray ones(n, TComplex{1, 1});
    ApplyWindow(ones, n, n, false, true);
    double mean = 0;
    for (const auto& z : ones) mean += z.Re / n;
    EXPECT_NEAR(mean, 1.0, 1e-14);
    EXPECT_NEAR(ones[3].Re, WindowHann(3, n) * n / WindowSum(n, n, false), 1e-14);
}

TEST(DspWindows, ApplyGuardsCountAndAZeroSum) {
    SelectWindow(WindowTypeHamming);
    TComplexArray shortData = Ramp(3);
    ApplyWindow(shortData, 10, 10, false, false);  // Count beyond the data: only the data is windowed
    EXPECT_DOUBLE_EQ(shortData[2].Re, 3 * WindowHamming(2, 10));

    // A plain Hann of Count 1 sums to zero: no normalisation is possible, the data stays.
    SelectWindow(WindowTypeHann);
    TComplexArray one = {{5, 6}};
    ApplyWindow(one, 1, 8, false, true);
    EXPECT_EQ(one[0].Re, 5.0);
    EXPECT_EQ(one[0].Im, 6.0);
}

TEST(DspWindows, WindowComplexDataMapsTheCallersNumbering) {
    const int32_t n = 12;
    struct Case { int32_t publicType; double (*plain)(int32_t, int32_t); double (*centred)(int32_t, int32_t); } cases[] = {
        {0, WindowRect, WindowRect},
        {1, WindowHamming, WindowHammingCentred},
        {2, WindowHann, WindowHannCentred},
        {3, WindowBlackman, WindowBlackmanCentred},
        {4, WindowBlackman2, WindowBlackman2Centred},
    };
    for (const auto& c : cases) {
        for (bool centred : {false, true}) {
            TComplexArray data = Ramp(n);
            WindowComplexData(data, n, c.publicType, centred, false);
            for (int32_t k = 0; k < n; ++k) {
                const double w = centred ? c.centred(k, n) : c.plain(k, n);
                const double half = centred && k == 0 ? 0.5 : 1.0;
                EXPECT_DOUBLE_EQ(data[k].Re, (1.0 + k) * w * half) << c.publicType << " k=" << k;
                EXPECT_DOUBLE_EQ(data[k].Im, -2.0 * k * w * half) << c.publicType << " k=" << k;
            }
        }
    }
}

TEST(DspWindows, RectangularNormalisedLeavesDataAndCentredHalvesTheFirst) {
    const TComplexArray original = Ramp(9);
    TComplexArray data = original;
    WindowComplexData(data, 9, 0, false, true);
    for (size_t k = 0; k < data.size(); ++k) {
        EXPECT_EQ(data[k].Re, original[k].Re);
        EXPECT_EQ(data[k].Im, original[k].Im);
    }
    WindowComplexData(data, 9, 0, true, false);
    EXPECT_EQ(data[0].Re, original[0].Re / 2);
    EXPECT_EQ(data[1].Re, original[1].Re);
}
