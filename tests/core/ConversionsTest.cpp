#include "core/Conversions.h"
#include "tests/support/ComplexExpect.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>

using namespace quib;
using quib::test::ExpectComplexNear;

namespace {

using C = std::complex<double>;

TComplex Q(const C& z) { return {z.real(), z.imag()}; }

// S-parameters of a series impedance z between port resistances r1 and r2.
struct TTwoPort {
    C s21, s11, s12, s22;
};
TTwoPort SeriesImpedance(C z, double r1, double r2) {
    const C den = z + r1 + r2;
    const C s21 = 2 * std::sqrt(r1 * r2) / den;
    return {s21, (z + r2 - r1) / den, s21, (z + r1 - r2) / den};
}

}  // namespace

TEST(RenormalizeTwoPort, FiftyOhmPortsLeaveThePoint) {
    TComplex s21{0.5, 0.4}, s11{0.3, -0.2}, s12{0.45, 0.35}, s22{-0.1, 0.25};
    RenormalizeTwoPort(s21, s11, s12, s22, 50, 50);
    ExpectComplexNear(s21, {0.5, 0.4}, 1e-12);
    ExpectComplexNear(s11, {0.3, -0.2}, 1e-12);
    ExpectComplexNear(s12, {0.45, 0.35}, 1e-12);
    ExpectComplexNear(s22, {-0.1, 0.25}, 1e-12);
}

TEST(RenormalizeTwoPort, SeriesImpedanceBetweenUnequalPorts) {
    // The same network measured against 75 and 25 ohm must read as it would against 50 ohm,
    // with every parameter in its place (S21 first).
    struct Case { C z; double z1, z2; } cases[] = {
        {{30, 40}, 75, 25},
        {{120, -15}, 25, 75},
        {{5, 0}, 50, 100},
    };
    for (const auto& c : cases) {
        const TTwoPort given = SeriesImpedance(c.z, c.z1, c.z2), expected = SeriesImpedance(c.z, 50, 50);
        TComplex s21 = Q(given.s21), s11 = Q(given.s11), s12 = Q(given.s12), s22 = Q(given.s22);
        RenormalizeTwoPort(s21, s11, s12, s22, c.z1, c.z2);
        ExpectComplexNear(s21, expected.s21, 1e-12);
        ExpectComplexNear(s11, expected.s11, 1e-12);
        ExpectComplexNear(s12, expected.s12, 1e-12);
        ExpectComplexNear(s22, expected.s22, 1e-12);
    }
}

TEST(RenormalizeTwoPort, UnconvertiblePointsAreLeftAsTheyWere) {
    struct Case { TComplex s11; double z1, z2; } cases[] = {
        {{0.3, 0.1}, 0, 50},                                          // zero ohm port
        {{0.3, 0.1}, 50, std::numeric_limits<double>::infinity()},    // 50/Z = 0
        {{0.3, 0.1}, -50, 50},                                        // opposite signs: no root
        {{-1, 0}, 75, 50},                                            // ideal short: I + S singular
    };
    for (const auto& c : cases) {
        TComplex s21{0, 0}, s11 = c.s11, s12{0, 0}, s22{0.2, 0};
        RenormalizeTwoPort(s21, s11, s12, s22, c.z1, c.z2);
        EXPECT_EQ(s11.Re, c.s11.Re) << c.z1 << " " << c.z2;
        EXPECT_EQ(s11.Im, c.s11.Im);
        EXPECT_EQ(s22.Re, 0.2);
        EXPECT_EQ(s21.Re, 0);
    }
}

TEST(EvalRationalModel, ValuesAndFaults) {
    TComplex r{7, 7};
    EvalRationalModel({0, 0}, {0, 0}, {0, 0}, {0, 0}, r);
    EXPECT_DOUBLE_EQ(r.Re, 1.0 / 3);
    EXPECT_EQ(r.Im, 0);

    // Against the formula evaluated with std::complex.
    const C a(0.2, -0.3), b(1.5, 0.25), c(-0.4, 0.9), d(0.7, 0.1);
    const C n = b * (3.0 * d - 1.0) + c * (2.0 - 3.0 * a) + 2.0 * a - d - 1.0;
    const C m = b * (d + 1.0) + c * (2.0 - a) + 2.0 * a + d - 3.0;
    EvalRationalModel(Q(a), Q(b), Q(c), Q(d), r);
    ExpectComplexNear(r, n / m, 1e-12);

    // An overflowing product is a fault: (1e30, 0).
    r = {7, 7};
    EvalRationalModel({0, 0}, {1e200, 0}, {0, 0}, {1e200, 0}, r);
    EXPECT_EQ(r.Re, 1e30);
    EXPECT_EQ(r.Im, 0);
    r = {7, 7};
    EvalRationalModel({std::numeric_limits<double>::quiet_NaN(), 0}, {0, 0}, {0, 0}, {0, 0}, r);
    EXPECT_EQ(r.Re, 1e30);

    // A divisor beyond 1e100 is refused by the complex division: R keeps its value.
    r = {7, 7};
    EvalRationalModel({1e101, 0}, {0, 0}, {0, 0}, {0, 0}, r);
    EXPECT_EQ(r.Re, 7);
    EXPECT_EQ(r.Im, 7);
}
