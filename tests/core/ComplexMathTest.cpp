/*
 * Checks complex arithmetic, angles, powers and impedance conversions against hand-worked values,
 * with most weight on overflow, not-a-number, zero divisors and the borders between quadrants.
 * Outputs are often preset to a marker such as {7, 7}, so that a refused result, which keeps the
 * marker, can be told from one written as 0. The phasor tests compare with a long double
 * reference, and the conversion tests send points through a pair of inverse functions and back.
 */
#include "core/ComplexMath.h"
#include "tests/support/ComplexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace quib;
using quib::test::ExpectComplexNear;

namespace {
constexpr double Pi = std::numbers::pi;
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TEST(DivComplex, GuardsAndZeroDivisor) {
    // The field before is what the output holds at the call; where it equals expected, nothing may
    // be written. A regular row: (3+4i)/(1+2i) = (3+4i)(1-2i)/5 = (11-2i)/5 = 2.2-0.4i.
    struct Case { TComplex a, b, before, expected; } cases[] = {
        {{1, 2}, {0, 0}, {7, 7}, {0, 0}},            // A/0 gives 0, not infinity
        {{1, 2}, {2e100, 0}, {7, 7}, {7, 7}},        // huge divisor: output untouched
        {{1, 2}, {0, -2e100}, {7, 7}, {7, 7}},
        {{1, 2}, {NaN, 1}, {7, 7}, {7, 7}},          // not-a-number divisor: untouched
        {{1, 0}, {0, 1}, {0, 0}, {0, -1}},
        {{3, 4}, {1, 2}, {0, 0}, {2.2, -0.4}},
        {{1e300, 0}, {1e-10, 0}, {7, 7}, {7, 7}},    // real part overflows: nothing written
        {{0, 1e300}, {1e-10, 1e-10}, {7, 7}, {7, 7}},       // both parts overflow
    };
    for (const auto& c : cases) {
        TComplex out = c.before;
        DivComplex(c.a, c.b, out);
        EXPECT_DOUBLE_EQ(out.Re, c.expected.Re);
        EXPECT_DOUBLE_EQ(out.Im, c.expected.Im);
    }
}

TEST(DivComplex, TinyDivisorFallsBackTowardsZero) {
    TComplex out{7, 7};
    DivComplex({1, 0}, {1e-150, 0}, out);  // |B|^2 below the 1e-200 floor
    // |B|^2 is 1e-300 and the floor of 1e-200 takes its place, so the result is 1e50 and not the
    // true 1e150. The tolerance of 1e35 is one part in 1e15 of that.
    EXPECT_NEAR(out.Re, 1e-150 / 1e-200, 1e35);
    EXPECT_LE(std::fabs(out.Re), 1e100);
}

TEST(ComplexArithmetic, AFaultKeepsThatPartAndTheRestOfTheOutput) {
    // Overflow in the imaginary part only: the real part is written, the imaginary part kept.
    TComplex out{7, 7};
    // Both parts contain the product 1e200 * 1e200 = 1e400, which is beyond the range of a double,
    // so neither is written.
    MulComplex({1e200, 1e200}, {1, 1e200}, out);
    EXPECT_EQ(out.Re, 7);  // real: 1e200 - 1e400 overflows first
    EXPECT_EQ(out.Im, 7);

    out = {7, 7};
    // The imaginary sum 3e308 exceeds the largest double, about 1.8e308. The real part, 1 + 2 = 3,
    // is stored before that and stays.
    AddComplex({1, 1.5e308}, {2, 1.5e308}, out);
    EXPECT_EQ(out.Re, 3);
    EXPECT_EQ(out.Im, 7);

    out = {7, 7};
    // The real part overflows at 1e310. The imaginary part would be a harmless 1e10 but is not
    // written either: the real part comes first, and a fault there ends the call.
    ScaleComplex({1e300, 1}, 1e10, out);
    EXPECT_EQ(out.Re, 7);
    EXPECT_EQ(out.Im, 7);

    out = {7, 7};
    SubComplex({Inf, 1}, {Inf, 2}, out);  // infinity minus infinity is invalid
    EXPECT_EQ(out.Re, 7);
    EXPECT_EQ(out.Im, 7);

    out = {7, 7};
    AddComplex({Inf, 1}, {1, 1}, out);  // an infinite operand that just propagates is no fault
    EXPECT_EQ(out.Re, Inf);
    EXPECT_EQ(out.Im, 2);

    out = {7, 7};
    InvComplex({1e200, 0}, out);  // |Z|^2 overflows
    EXPECT_EQ(out.Re, 7);
    EXPECT_EQ(out.Im, 7);
}

TEST(ComplexArithmetic, OutputMayBeAnOperand) {
    TComplex z{1, 2};
    // (1+2i)^2 = -3+4i. Storing the real part before the imaginary part is computed would give
    // -3*2 + 2*(-3) = -12 instead of 4.
    MulComplex(z, z, z);
    ExpectComplexNear(z, {-3, 4}, 1e-12);
    DivComplex(z, z, z);
    ExpectComplexNear(z, {1, 0}, 1e-12);
    TComplex a{1, 1}, b{2, 3};
    // The first factor is also the third and the output, so a must keep its value until the last
    // product: (1+i)(2+3i) = -1+5i, and times (1+i) that is -6+4i.
    MulComplex3(a, b, a, a);
    ExpectComplexNear(a, {-6, 4}, 1e-12);  // (1+i)(2+3i)(1+i)
    AddComplex3(b, b, b, b);
    ExpectComplexNear(b, {6, 9}, 1e-12);
    InvComplex({0, 0}, a);
    ExpectComplexNear(a, {0, 0}, 1e-12);
}

TEST(ArgComplex, RangeAndSpecialPoints) {
    // Two rows differ from std::atan2: a negative zero imaginary part on the negative real axis
    // still gives +Pi, and the origin gives -Pi/2. ArgComplexOrZero gives 0 for the origin
    // instead.
    struct Case { TComplex z; double arg; } cases[] = {
        {{-1, 0}, Pi},       {{-1, -0.0}, Pi},  {{0, 0}, -Pi / 2}, {{0, -1}, -Pi / 2},
        {{0, 1}, Pi / 2},    {{1, 1}, Pi / 4},  {{-1, -1}, -3 * Pi / 4}, {{-1, 1}, 3 * Pi / 4},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ArgComplex(c.z), c.arg) << c.z.Re << "," << c.z.Im;
    EXPECT_EQ(ArgComplexOrZero({0, 0}), 0);
    EXPECT_DOUBLE_EQ(ArgComplexDeg({0, -1}), -90);
    EXPECT_DOUBLE_EQ(ArgComplexDeg({0, 0}), -90);
    EXPECT_DOUBLE_EQ(ArgComplexDeg({-1, 0}), 180);
}

TEST(ComplexFunctions, MagnitudeDecibelAndPowers) {
    // Zero gets a finite value in place of minus infinity; on the scale of 20*log10, -3000 dB is a
    // magnitude of 1e-150.
    EXPECT_DOUBLE_EQ(DbComplex({0, 0}), -3000);
    EXPECT_DOUBLE_EQ(DbComplex({1, 0}), 0);
    EXPECT_DOUBLE_EQ(DbComplex({10, 0}), 20);
    EXPECT_EQ(DbComplex({1e200, 1e200}), 0);  // overflow gives 0
    // The true square is 1e400. This function answers overflow with a ceiling of 1e300, where
    // DbComplex above answers with 0.
    EXPECT_EQ(SqrAbsComplex({1e200, 0}), 1e300);
    EXPECT_DOUBLE_EQ(SqrAbsComplex({3, 4}), 25);
    EXPECT_DOUBLE_EQ(AbsComplex({3, 4}), 5);
    // -4 has magnitude 4 and angle Pi, so the root has magnitude 2 and angle Pi/2, which is 2i.
    ExpectComplexNear(PowComplex({-4, 0}, 0.5), {0, 2}, 1e-12);
    ExpectComplexNear(PowComplex({1.5, -2.5}, 1), {1.5, -2.5}, 1e-12);
    ExpectComplexNear(PowComplex({0, 0}, 2), {0, 0}, 1e-12);
    ExpectComplexNear(PowComplex({0, 0}, 0), {1, 0}, 1e-12);
    // The sine goes into the real part and the cosine into the imaginary part, the other way round
    // from MakePolar in the next line.
    ExpectComplexNear(MakeComplexSinCos(2, Pi / 2), {2, 0}, 1e-12);
    ExpectComplexNear(MakePolar(2, Pi / 2), {0, 2}, 1e-12);
    ExpectComplexNear(MakePhasorDeg(90), {0, 1}, 1e-12);
    ExpectComplexNear(ExpComplex({0, Pi}), {-1, 0}, 1e-12);
    ExpectComplexNear(CosComplex({0, 1}), {std::cosh(1.0), 0}, 1e-12);
    ExpectComplexNear(ConjComplex({1, 2}), {1, -2}, 1e-12);
    EXPECT_TRUE(IsZeroComplex({0, -0.0}));
    // The square of 1e-300 underflows to 0, so a zero test built on the squared magnitude would
    // get this one wrong.
    EXPECT_FALSE(IsZeroComplex({0, 1e-300}));
}

// Phases in degrees: every quadrant and sign, angles of many turns (a long delay at a high
// frequency) as accurate as small ones, and quarter turns exact with no negative zero.
TEST(MakePhasorDeg, QuadrantsLargeAnglesAndQuarterTurns) {
    for (double deg : {0.0, 30.0, 44.9, 45.0, 45.1, 100.0, 179.9, 180.0, 200.0, 269.0, 300.0, -30.0, -100.0,
                       -190.0, -315.0, 720.5, 360.0 * 1e6 + 30, -360.0 * 12345 - 135.25, 1e15 + 33}) {
        SCOPED_TRACE(deg);
        // The turns are removed while the angle is still in degrees. Converted to radians first,
        // 1e15 + 33 would become about 1.7e13, where neighbouring doubles lie about 0.002 apart.
        const long double r = std::fmod(deg, 360.0) * (std::numbers::pi_v<long double> / 180);  // fmod is exact
        const TComplex p = MakePhasorDeg(deg);
        EXPECT_NEAR(p.Re, double(std::cos(r)), 4e-16);
        EXPECT_NEAR(p.Im, double(std::sin(r)), 4e-16);
    }
    const struct {
        double Deg, Re, Im;
    } quarters[] = {{90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {-90, 0, -1}, {450, 0, 1}, {-180, -1, 0}, {3600, 1, 0}};
    for (const auto& q : quarters) {
        SCOPED_TRACE(q.Deg);
        const TComplex p = MakePhasorDeg(q.Deg);
        EXPECT_EQ(p.Re, q.Re);
        EXPECT_EQ(p.Im, q.Im);
        // -0.0 == 0 holds, so EXPECT_EQ alone would let a negative zero pass.
        EXPECT_FALSE(std::signbit(p.Re) && p.Re == 0);
        EXPECT_FALSE(std::signbit(p.Im) && p.Im == 0);
    }
    EXPECT_TRUE(std::isnan(MakePhasorDeg(std::nan("")).Re));
}

// Fractions of a turn: every eighth of the circle and both sides of each quarter turn, the last
// step before a whole turn, and quarter turns exact with no negative zero.
TEST(PhasorOfTurn, WholeCircleAndQuarterTurns) {
    // A whole turn is 2^64, one more than the type can hold, so 4 * Quarter wraps to 0 and 4 *
    // Quarter - Step is the last step of the circle. Multiples of 2^11 leave 53 significant bits,
    // as many as a double holds.
    constexpr uint64_t Quarter = uint64_t(1) << 62, Step = uint64_t(1) << 11;  // a draw's smallest step
    const uint64_t turns[] = {0, Step, Quarter / 3, Quarter / 2 - Step, Quarter / 2, Quarter / 2 + Step, Quarter - Step,
                              Quarter + Step, Quarter + Quarter / 2, 2 * Quarter - Step, 2 * Quarter + 12345 * Step,
                              3 * Quarter - Quarter / 2 - Step, 3 * Quarter + Quarter / 4, 4 * Quarter - Step,
                              0x9E3779B97F4A7800u, 0xFFFFFFFFFFFFF800u};
    for (uint64_t turn : turns) {
        SCOPED_TRACE(turn);
        // The divisor is 2^64, so Quarter = 2^62 gives Pi/2.
        const long double angle = (long double)turn * (2 * std::numbers::pi_v<long double> / 18446744073709551616.0L);
        const TComplex p = PhasorOfTurn(turn);
        EXPECT_NEAR(p.Re, double(std::cos(angle)), 3e-16);
        EXPECT_NEAR(p.Im, double(std::sin(angle)), 3e-16);
    }
    const struct {
        uint64_t Turn;
        double Re, Im;
    } quarters[] = {{0, 1, 0}, {Quarter, 0, 1}, {2 * Quarter, -1, 0}, {3 * Quarter, 0, -1}};
    for (const auto& q : quarters) {
        SCOPED_TRACE(q.Turn);
        const TComplex p = PhasorOfTurn(q.Turn);
        EXPECT_EQ(p.Re, q.Re);
        EXPECT_EQ(p.Im, q.Im);
        EXPECT_FALSE(std::signbit(p.Re) && p.Re == 0);
        EXPECT_FALSE(std::signbit(p.Im) && p.Im == 0);
    }
}

TEST(ImpedanceConversions, KnownPointsAndRoundTrips) {
    TComplex z{9, 9};
    GammaToZ({1, 0}, 50, z);  // open circuit: the guarded division gives 0
    ExpectComplexNear(z, {0, 0}, 1e-12);
    GammaToZ({0, 0}, 50, z);
    ExpectComplexNear(z, {50, 0}, 1e-12);
    ZToGamma({50, 0}, 50, z);
    ExpectComplexNear(z, {0, 0}, 1e-12);
    ZToGamma({0, 0}, 50, z);
    // A short circuit: (0 - 50) / (0 + 50) = -1.
    ExpectComplexNear(z, {-1, 0}, 1e-12);

    // The points lie inside the unit circle, away from 1 and -1, where the conversions would
    // divide by zero and the way back would be lost.
    const TComplex gammas[] = {{0.3, -0.4}, {-0.9, 0.1}, {0, 0.5}};
    for (const TComplex& g : gammas) {
        TComplex zz, back, y, g2;
        GammaToZ(g, 75, zz);
        ZToGamma(zz, 75, back);
        ExpectComplexNear(back, g, 1e-12);
        GammaToY(g, 75, y);
        YToGamma(y, 75, g2);
        ExpectComplexNear(g2, g, 1e-12);
    }

    // The two refusals end differently: ZToGamma leaves its output alone, while GammaToZ writes 0.
    TComplex keep{5, 5};
    ZToGamma({-1e101, 0}, 50, keep);  // refused division: the output keeps its value
    ExpectComplexNear(keep, {5, 5}, 1e-12);
    GammaToZ({1e101, 0}, 50, keep);  // refused inner division: defined as 0
    ExpectComplexNear(keep, {0, 0}, 1e-12);
}

TEST(Moebius, InverseUndoesForward) {
    const TComplex points[] = {{0, 0}, {1, 1}, {-3, 0.5}, {2, 1e-3}, {10, -10}};
    for (const TComplex& p : points) {
        TComplex f, b;
        MoebiusForward(p, f);
        MoebiusInverse(f, b);
        // The tolerance is wider than elsewhere, with room for the rounding of two maps on points
        // up to a magnitude of about 14.
        ExpectComplexNear(b, p, 1e-9);
    }
}
