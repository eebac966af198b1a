#include "platform/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

using namespace quib;

namespace {

using Cx = std::complex<double>;

// The defining sum, for comparison.
std::vector<Cx> NaiveDft(const std::vector<Cx>& x, int sign) {
    const int n = static_cast<int>(x.size());
    std::vector<Cx> out(n);
    for (int k = 0; k < n; ++k) {
        Cx sum = 0;
        for (int j = 0; j < n; ++j)
            sum += x[j] * std::polar(1.0, sign * 2 * std::numbers::pi * double(k) * j / n);
        out[k] = sum;
    }
    return out;
}

std::vector<Cx> RandomSignal(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Cx> x(n);
    for (auto& v : x) v = {u(gen), u(gen)};
    return x;
}

}  // namespace

TEST(Fft, ComplexTransformsMatchTheDefiningSum) {
    // Powers of two, other smooth sizes, a prime and the degenerate size 1.
    for (int n : {1, 2, 8, 12, 105, 97, 1024}) {
        auto x = RandomSignal(n, 1 + n);
        for (auto kind : {TFft::TKind::Forward, TFft::TKind::Inverse}) {
            TFft fft(n, kind);
            ASSERT_EQ(fft.ComplexLength(), n);
            EXPECT_EQ(fft.Real(), nullptr);
            std::copy(x.begin(), x.end(), fft.Complex());
            fft.Execute();
            auto expected = NaiveDft(x, kind == TFft::TKind::Forward ? -1 : 1);
            for (int k = 0; k < n; ++k) {
                EXPECT_NEAR(fft.Complex()[k].real(), expected[k].real(), 1e-10 * n) << "n " << n << " k " << k;
                EXPECT_NEAR(fft.Complex()[k].imag(), expected[k].imag(), 1e-10 * n) << "n " << n << " k " << k;
            }
        }
    }
}

TEST(Fft, RealTransformsRoundTripUnnormalised) {
    for (int n : {1, 7, 16, 30, 1000}) {
        TFft forward(n, TFft::TKind::RealForward);
        TFft inverse(n, TFft::TKind::RealInverse);
        ASSERT_EQ(forward.ComplexLength(), n / 2 + 1);
        std::vector<double> x(n);
        for (int i = 0; i < n; ++i) x[i] = std::sin(0.3 * i) + 0.01 * i * i;
        std::copy(x.begin(), x.end(), forward.Real());
        forward.Execute();
        // Bin k of a real transform equals bin k of the complex one.
        std::vector<Cx> cx(x.begin(), x.end());
        auto expected = NaiveDft(cx, -1);
        for (int k = 0; k < n / 2 + 1; ++k) EXPECT_NEAR(std::abs(forward.Complex()[k] - expected[k]), 0, 1e-9 * n);
        std::copy(forward.Complex(), forward.Complex() + n / 2 + 1, inverse.Complex());
        inverse.Execute();
        for (int i = 0; i < n; ++i) EXPECT_NEAR(inverse.Real()[i], n * x[i], 1e-9 * n * n);
    }
}

TEST(Fft, ImpulseAndToneLandInTheRightBins) {
    const int n = 64;
    TFft fft(n, TFft::TKind::Forward);
    // A tone of 5 cycles per block gives N in bin 5 and nothing elsewhere.
    for (int i = 0; i < n; ++i) fft.Complex()[i] = std::polar(1.0, 2 * std::numbers::pi * 5 * i / n);
    fft.Execute();
    for (int k = 0; k < n; ++k) EXPECT_NEAR(std::abs(fft.Complex()[k]), k == 5 ? n : 0, 1e-9);
    // An impulse at 0 has a flat spectrum (the previous contents are fully replaced).
    for (int i = 0; i < n; ++i) fft.Complex()[i] = i == 0 ? 1 : 0;
    fft.Execute();
    for (int k = 0; k < n; ++k) EXPECT_NEAR(std::abs(fft.Complex()[k] - Cx(1, 0)), 0, 1e-12);
}

TEST(Fft, TransformsOfOneSizeShareAPlanButNotTheirData) {
    // Two objects of the same size and kind run one cached plan on their own buffers.
    TFft a(256, TFft::TKind::Forward), b(256, TFft::TKind::Forward);
    ASSERT_NE(a.Complex(), b.Complex());
    auto x = RandomSignal(256, 7), y = RandomSignal(256, 8);
    std::copy(x.begin(), x.end(), a.Complex());
    std::copy(y.begin(), y.end(), b.Complex());
    b.Execute();
    a.Execute();
    auto ex = NaiveDft(x, -1), ey = NaiveDft(y, -1);
    for (int k = 0; k < 256; ++k) {
        EXPECT_NEAR(std::abs(a.Complex()[k] - ex[k]), 0, 1e-9);
        EXPECT_NEAR(std::abs(b.Complex()[k] - ey[k]), 0, 1e-9);
    }
}

TEST(Fft, ThreadsMakeAndRunTransformsConcurrently) {
    // Plans of new sizes are made from several threads at once; each thread checks its results.
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 20; ++round) {
                const int n = 40 + 3 * round + t;  // sizes shared by some threads, new to others
                TFft forward(n, TFft::TKind::Forward), inverse(n, TFft::TKind::Inverse);
                for (int i = 0; i < n; ++i) forward.Complex()[i] = {double(i % 7), double(t)};
                forward.Execute();
                std::copy(forward.Complex(), forward.Complex() + n, inverse.Complex());
                inverse.Execute();
                for (int i = 0; i < n; ++i)
                    if (std::abs(inverse.Complex()[i] / double(n) - Cx(i % 7, t)) > 1e-9) ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST(GoodFftSize, SmallestSmoothSizeAtOrAbove) {
    struct Case { int min, expected; } cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {11, 12}, {13, 14}, {17, 18}, {97, 98}, {1025, 1029},
        {19999, 20000}, {20001, 20160}, {65537, 65610},
    };
    for (const auto& c : cases) EXPECT_EQ(GoodFftSize(c.min), c.expected) << c.min;
}
