#include "core/SpecialFunctions.h"

#include "core/ComplexMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace quib;

namespace {
constexpr double Pi = std::numbers::pi;
// The rational approximations and the truncated series are good to a few parts in 1e7.
constexpr double SiCiTolerance = 1e-6;
}  // namespace

TEST(SinCosIntegral, MatchReferenceValuesOnBothSidesOfTheSwitchPoints) {
    // Reference values from the exact functions (scipy / mpmath).
    struct Case { double x, si, ci; } cases[] = {
        {0.1, 0.0999444611082770, -1.72786838665730},
        {0.5, 0.493107418043067, -0.177784078806613},
        {1, 0.946083070367183, 0.337403922900968},
        {1.2999, 1.18388388739375, 0.445717986197957},  // Si series side
        {1.3, 1.18395800907606, 0.445738567528535},     // Si asymptotic side
        {2, 1.60541297680269, 0.422980828774865},
        {2.2999, 1.72217505768650, 0.347204585071556},  // Ci series side
        {2.3, 1.72220748180550, 0.347175617540316},     // Ci asymptotic side
        {3, 1.84865252799947, 0.119629786008000},
        {5, 1.549931244944674, -0.190029749656644},
        {10, 1.65834759421887, -0.0454564330044554},
        {20, 1.548241701043440, 0.044419820845353},
        {100, 1.56222546688906, -0.00514882514261049},
        {1000, 1.57023312196877, 0.000826315511090682},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SinIntegral(c.x), c.si, SiCiTolerance) << "Si(" << c.x << ")";
        EXPECT_NEAR(CosIntegral(c.x), c.ci, SiCiTolerance) << "Ci(" << c.x << ")";
    }
}

TEST(SinCosIntegral, SymmetryAndSpecialArguments) {
    EXPECT_EQ(SinIntegral(0), 0);
    for (double x : {0.3, 1.0, 1.3, 2.7, 40.0}) {
        EXPECT_EQ(SinIntegral(-x), -SinIntegral(x)) << x;
        EXPECT_EQ(CosIntegral(-x), CosIntegral(x)) << x;
    }
    EXPECT_EQ(CosIntegral(0), -1e100);
    EXPECT_EQ(CosIntegral(-0.0), -1e100);
    // The two forms meet at the switch points to about 1e-7.
    EXPECT_NEAR(SinIntegral(1.3), SinIntegral(std::nextafter(1.3, 0.0)), 1e-6);
    EXPECT_NEAR(CosIntegral(2.3), CosIntegral(std::nextafter(2.3, 0.0)), 1e-6);
}

TEST(SinCosIntegral, HugeArgumentsGiveTheLimitsNotNaN) {
    // The rational forms would overflow in x^8; the limits are Si = +-pi/2 and Ci = 0.
    constexpr double Inf = std::numeric_limits<double>::infinity();
    for (double x : {1e30, 1e40, 1e200, Inf}) {
        EXPECT_NEAR(SinIntegral(x), Pi / 2, 1e-15) << x;
        EXPECT_NEAR(SinIntegral(-x), -Pi / 2, 1e-15) << x;
        EXPECT_NEAR(CosIntegral(x), 0, 1e-15) << x;
    }
    // Just below the switch to the limits the rational forms still hold.
    EXPECT_NEAR(SinIntegral(1e29), Pi / 2, 1e-15);
}

TEST(SinCosIntegralComplex, RealArgumentsAndRefusedComplexOnes) {
    TComplex r{7, 7};
    ASSERT_TRUE(CosIntegralComplex({-2, 0}, r));
    EXPECT_EQ(r.Re, CosIntegral(2));
    EXPECT_EQ(r.Im, -Pi);
    ASSERT_TRUE(CosIntegralComplex({2, 0}, r));
    EXPECT_EQ(r.Im, 0);
    ASSERT_TRUE(SinIntegralComplex({-1, 0}, r));
    EXPECT_EQ(r.Re, -SinIntegral(1));
    EXPECT_EQ(r.Im, 0);

    // A complex argument is refused and the result left alone.
    r = {7, 7};
    EXPECT_FALSE(SinIntegralComplex({1, 1e-9}, r));
    EXPECT_FALSE(CosIntegralComplex({1, -1e-300}, r));
    EXPECT_EQ(r.Re, 7);
    EXPECT_EQ(r.Im, 7);
    EXPECT_STREQ(ComplexArgumentNotImplementedText, "Complex argument not implemented");
}

TEST(SqrtComplex, PrincipalRoot) {
    struct Case { TComplex z, root; } cases[] = {
        {{-4, 0}, {0, 2}}, {{0, 2}, {1, 1}}, {{0, 0}, {0, 0}}, {{3, 4}, {2, 1}},
        {{0, -2}, {1, -1}}, {{4, 0}, {2, 0}}, {{-3, -4}, {1, -2}},
    };
    for (const auto& c : cases) {
        TComplex r{9, 9};
        SqrtComplex(c.z, r);
        EXPECT_NEAR(r.Re, c.root.Re, 1e-15) << c.z.Re << " " << c.z.Im;
        EXPECT_NEAR(r.Im, c.root.Im, 1e-15) << c.z.Re << " " << c.z.Im;
    }
    // The result squares back and never has a negative real part; the output may alias.
    for (double a = -Pi; a <= Pi; a += 0.1) {
        TComplex z = MakePolar(2.5, a), r = z;
        SqrtComplex(r, r);
        EXPECT_GE(r.Re, -1e-15);
        TComplex sq;
        MulComplex(r, r, sq);
        EXPECT_NEAR(sq.Re, z.Re, 1e-14);
        EXPECT_NEAR(sq.Im, z.Im, 1e-14);
    }
}

TEST(CalcTransmissionLine, LosslessMatchedLineIsAPureDelay) {
    const double f = 145e6, length = 3.7, vf = 0.66;
    TComplex s11{9, 9}, s21{9, 9};
    CalcTransmissionLine(f, length, 50, vf, 0, 0, 0, 0, s11, s21);
    const double phase = -2 * Pi * f * length / (vf * 299792458);
    EXPECT_NEAR(s11.Re, 0, 1e-12);
    EXPECT_NEAR(s11.Im, 0, 1e-12);
    EXPECT_NEAR(s21.Re, std::cos(phase), 1e-12);
    EXPECT_NEAR(s21.Im, std::sin(phase), 1e-12);
}

TEST(CalcTransmissionLine, ZeroLengthIsAThroughWhateverTheLine) {
    TComplex s11{9, 9}, s21{9, 9};
    CalcTransmissionLine(10e6, 0, 75, 0.8, 0.2, 1e-4, 1e-6, 1e-12, s11, s21);
    EXPECT_NEAR(s11.Re, 0, 1e-15);
    EXPECT_NEAR(s11.Im, 0, 1e-15);
    EXPECT_NEAR(s21.Re, 1, 1e-14);
    EXPECT_NEAR(s21.Im, 0, 1e-14);
}

TEST(CalcTransmissionLine, QuarterWaveTransformerAndEnergyBalance) {
    // A lossless 75 Ohm quarter-wave line between 50 Ohm ports shows 75^2 / 50 = 112.5 Ohm.
    const double vf = 1, f = 100e6, quarter = 299792458 / f / 4;
    TComplex s11, s21;
    CalcTransmissionLine(f, quarter, 75, vf, 0, 0, 0, 0, s11, s21);
    const double gamma = (112.5 - 50) / (112.5 + 50);
    EXPECT_NEAR(s11.Re, gamma, 1e-12);
    EXPECT_NEAR(s11.Im, 0, 1e-12);
    // Lossless at any length: |S11|^2 + |S21|^2 = 1; with loss it falls below 1.
    for (double len : {0.1, 1.0, 7.3}) {
        CalcTransmissionLine(f, len, 75, 0.7, 0, 0, 0, 0, s11, s21);
        EXPECT_NEAR(SqrAbsComplex(s11) + SqrAbsComplex(s21), 1, 1e-12) << len;
        CalcTransmissionLine(f, len, 75, 0.7, 0.05, 1e-5, 1e-7, 1e-15, s11, s21);
        EXPECT_LT(SqrAbsComplex(s11) + SqrAbsComplex(s21), 1) << len;
    }
}

TEST(CalcTransmissionLine, SeriesResistanceAttenuatesAsExpected) {
    // Well above the R/L corner a matched line loses alpha = R / (2 Z0) neper per metre.
    TComplex s11, s21;
    const double rdc = 0.1, length = 10;
    CalcTransmissionLine(100e6, length, 50, 0.66, rdc, 0, 0, 0, s11, s21);
    EXPECT_NEAR(AbsComplex(s21), std::exp(-rdc / (2 * 50) * length), 1e-6);
    EXPECT_LT(AbsComplex(s11), 1e-3);
    // Skin effect grows with the square root of frequency: four times the frequency, twice the loss in dB.
    TComplex a, b;
    CalcTransmissionLine(100e6, length, 50, 0.66, 0, 1e-5, 0, 0, s11, a);
    CalcTransmissionLine(400e6, length, 50, 0.66, 0, 1e-5, 0, 0, s11, b);
    EXPECT_NEAR(DbComplex(b) / DbComplex(a), 2, 1e-3);
}
