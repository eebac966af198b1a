#include "scripting/parser/UCBessel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <string>

using namespace quib;

namespace {

using Cx = std::complex<double>;
using LCx = std::complex<long double>;

// J_n(z) = 1/(2 pi) * integral over one period of cos(n t - z sin t), by the trapezoidal rule,
// which converges geometrically for a periodic integrand: an independent reference.
Cx ReferenceJ(int n, Cx z) {
    constexpr int Steps = 4096;
    const LCx zl(z.real(), z.imag());
    LCx sum = 0;
    for (int k = 0; k < Steps; ++k) {
        const long double t = 2 * std::numbers::pi_v<long double> * k / Steps;
        sum += std::cos(LCx(n * t) - zl * std::sin(t));
    }
    sum /= Steps;
    return {double(sum.real()), double(sum.imag())};
}

Cx J(int n, Cx z) {
    TComplex r{-999, -999};
    BesselJ(n, {z.real(), z.imag()}, r);
    return {r.Re, r.Im};
}

// The leading term of the asymptotic expansion, written out.
Cx LeadingTerm(int n, Cx z) {
    const double pi = std::numbers::pi;
    return std::sqrt(2.0 / (pi * z)) * std::cos(z - n * pi / 2 - pi / 4);
}

std::string Where(int n, Cx z) {
    std::ostringstream s;
    s << "J" << n << z;
    return s.str();
}

}  // namespace

TEST(BesselJ, ReferenceMatchesTabulatedValues) {
    struct Case {
        int N;
        double X, Value;
    } cases[] = {
        {0, 1, 0.7651976865579666}, {1, 1, 0.4400505857449335},   {0, 10, -0.2459357644513483},
        {1, 10, 0.04347274616886144}, {0, 30, -0.08636798358104020}, {0, 2.404825557695773, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(ReferenceJ(c.N, c.X).real(), c.Value, 2e-16) << c.X;
}

TEST(BesselJ, SeriesNearTheOriginAndAwayFromTheRealAxis) {
    const Cx points[] = {{0.5, 0}, {1, 0}, {2.404825557695773, 0}, {5, 2}, {-3, 1}, {0, 10},
                         {10, 0},  {17, 17}, {0, 34}, {20, -14.9}, {-8, -6}};
    for (const Cx z : points)
        for (int n : {0, 1, 2}) {
            const Cx ref = ReferenceJ(n, z);
            EXPECT_LT(std::abs(J(n, z) - ref), 1e-12 * std::max(1.0, std::abs(ref))) << Where(n, z);
        }
}

TEST(BesselJ, SeriesLosesDigitsTowardsTheSwitchOnTheRealAxis) {
    struct Case {
        Cx Z;
        double Tolerance;  // relative to max(1, |J|)
    } cases[] = {{{20, 0}, 1e-8}, {{-20, 0}, 1e-8}, {{25, 5}, 1e-7}, {{30, 0}, 1e-4}, {{34.9, 0}, 5e-3}};
    for (const auto& c : cases)
        for (int n : {0, 1}) {
            const Cx ref = ReferenceJ(n, c.Z);
            EXPECT_LT(std::abs(J(n, c.Z) - ref), c.Tolerance * std::max(1.0, std::abs(ref))) << Where(n, c.Z);
        }
}

TEST(BesselJ, AsymptoticTermWithinItsOwnError) {
    const Cx points[] = {{35, 0}, {40, 0}, {-50, 0}, {60, 2}, {100, 0}, {-70, -3}, {20, 15}};
    for (const Cx z : points)
        for (int n : {0, 1}) {
            // The first neglected term: |4n^2 - 1| / (8 |z|) of the amplitude.
            const double amplitude = std::sqrt(2 / (std::numbers::pi * std::abs(z))) * std::cosh(z.imag());
            const double bound = 1.5 * std::abs(4 * n * n - 1) / (8 * std::abs(z)) * amplitude;
            EXPECT_LT(std::abs(J(n, z) - ReferenceJ(n, z)), bound) << Where(n, z);
        }
}

TEST(BesselJ, SwitchesToTheAsymptoticFormAtThirtyFive) {
    // |Re z| + |Im z| = 35 takes the leading term; just below, the series, which differs.
    for (const Cx z : {Cx(35, 0), Cx(20, 15), Cx(-35, 0), Cx(0, -35)}) {
        for (int n : {0, 1}) {
            const Cx lead = z.real() < 0 ? (n % 2 ? -1.0 : 1.0) * LeadingTerm(n, -z) : LeadingTerm(n, z);
            EXPECT_LT(std::abs(J(n, z) - lead), 1e-13 * std::max(1.0, std::abs(lead))) << Where(n, z);
        }
    }
    for (const Cx z : {Cx(34.99, 0), Cx(20, 14.99)}) {
        EXPECT_GT(std::abs(J(0, z) - LeadingTerm(0, z)), 1e-5) << Where(0, z);
    }
}

TEST(BesselJ, ExactValuesAndSymmetries) {
    EXPECT_EQ(J(0, 0), Cx(1, 0));
    EXPECT_EQ(J(1, 0), Cx(0, 0));
    for (double x : {0.3, 2.0, 3.7, 34.9, 35.0, 40.0, 50.0}) {
        EXPECT_EQ(J(1, -x), -J(1, x)) << x;   // odd order: odd function, on both sides of the switch
        EXPECT_EQ(J(0, -x), J(0, x)) << x;
        EXPECT_EQ(J(1, x).imag(), 0) << x;     // a real argument gives a real value
        EXPECT_EQ(J(1, -x).imag(), 0) << x;
    }
}
