// core/ComplexMath.cpp
#include "core/ComplexMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace quib {

double ArgComplex(const TComplex& z) {
    double phi;
    if (z.Re > 0)
        phi = std::atan(z.Im / z.Re);
    else if (z.Re < 0)
        phi = std::atan(z.Im / z.Re) + std::numbers::pi;
    else
        phi = z.Im > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    // Compared with pi itself, which lies between the double nearest to it and the next double
    // up: only a phase above that nearest double wraps, so a negative real number keeps +pi
    // instead of wrapping to -pi. (The same test as one in extended precision, without the slow
    // extended arithmetic.)
    if (phi > std::numbers::pi) phi -= 2 * std::numbers::pi;
    return phi;
}

double ArgComplexOrZero(const TComplex& z) { return IsZeroComplex(z) ? 0.0 : ArgComplex(z); }

double ArgComplexDeg(const TComplex& z) { return ArgComplex(z) / std::numbers::pi * 180; }

double AbsComplex(const TComplex& z) { return std::sqrt(z.Re * z.Re + z.Im * z.Im); }

double DbComplex(const TComplex& z) {
    const double s = z.Re * z.Re + z.Im * z.Im + 1e-300;
    if (std::isinf(s)) return 0;
    return 10 * std::log10(s);
}

double SqrAbsComplex(const TComplex& z) {
    const double s = z.Re * z.Re + z.Im * z.Im;
    return std::isinf(s) ? 1e300 : s;
}

bool IsZeroComplex(const TComplex& z) { return z.Re == 0 && z.Im == 0; }

TComplex ConjComplex(const TComplex& z) { return {z.Re, -z.Im}; }

TComplex ExpComplex(const TComplex& z) {
    const double m = std::exp(z.Re);
    return {m * std::cos(z.Im), m * std::sin(z.Im)};
}

TComplex CosComplex(const TComplex& z) {
    return {std::cos(z.Re) * std::cosh(z.Im), -std::sin(z.Re) * std::sinh(z.Im)};
}

TComplex PowComplex(const TComplex& z, double x) {
    const double r = AbsComplex(z);
    const double phi = ArgComplex(z);
    double rx;
    if (x == 0)
        rx = 1;
    else if (r == 0 && x > 0)
        rx = 0;
    else
        rx = std::pow(r, x);
    return MakePolar(rx, x * phi);
}

TComplex MakePhasor(double phi) { return {std::cos(phi), std::sin(phi)}; }

TComplex MakePhasorDeg(double deg) {
    // Whole quarter turns come off in degrees, where the subtraction is exact below 2^52, so
    // sine and cosine only see angles up to 45 degrees: their fast range, and exact values at
    // every multiple of 90 degrees however large the angle. Data files hold hundreds of
    // thousands of phases.
    if (!(std::fabs(deg) < 0x1p52)) return MakePhasor(deg * std::numbers::pi / 180);
    // The nearest count of quarter turns (one off near a half makes the rest 45 degrees and a
    // little, no harm), without a call to the library's rounding.
    const int64_t turns = static_cast<int64_t>(deg / 90 + (deg < 0 ? -0.5 : 0.5));
    const double rest = deg - 90 * static_cast<double>(turns);
    const double angle = rest * (std::numbers::pi / 180);
    const double s = std::sin(angle), c = std::cos(angle);
    // 0 - x: a zero stays +0 after a quarter turn, as the cosine of 90 degrees is.
    switch (turns & 3) {  // two's complement: -1 is 3 quarter turns
        case 0: return {c, s};
        case 1: return {0 - s, c};
        case 2: return {0 - c, 0 - s};
        default: return {s, 0 - c};
    }
}

TComplex PhasorOfTurn(uint64_t turn) {
    // The nearest quarter turn comes off in whole numbers, exactly, leaving at most an eighth
    // of a turn either way, where short polynomials reach full precision (the coefficients of
    // the classic kernels of the C library for |x| <= pi/4). The addition wraps: a turn just
    // short of a whole one rounds to quarter 0.
    const uint64_t quarter = (turn + (uint64_t(1) << 61)) >> 62;
    const int64_t rest = static_cast<int64_t>(turn - (quarter << 62));
    const double x = static_cast<double>(rest) * (std::numbers::pi * 0x1p-63);
    // sin x = x + x^3 (S1 + z S2 + ... + z^5 S6), cos x = 1 - z/2 + z^2 (C1 + z C2 + ... + z^5 C6), z = x^2.
    static constexpr double sine[] = {-1.66666666666666324348e-01, 8.33333333332248946124e-03,
                                      -1.98412698298579493134e-04, 2.75573137070700676789e-06,
                                      -2.50507602534068634195e-08, 1.58969099521155010221e-10};
    static constexpr double cosine[] = {4.16666666666666019037e-02,  -1.38888888888741095749e-03,
                                        2.48015872894767294178e-05,  -2.75573143513906633035e-07,
                                        2.08757232129817482790e-09,  -1.13596475577881948265e-11};
    const double z = x * x;
    double ps = sine[5], pc = cosine[5];
    for (int k = 4; k >= 0; --k) {
        ps = ps * z + sine[k];
        pc = pc * z + cosine[k];
    }
    const double s = x + x * z * ps;
    const double c = 1 - 0.5 * z + z * z * pc;
    // 0 - x: a zero stays +0 after a quarter turn, as in MakePhasorDeg.
    switch (quarter & 3) {
        case 0: return {c, s};
        case 1: return {0 - s, c};
        case 2: return {0 - c, 0 - s};
        default: return {s, 0 - c};
    }
}

TComplex MakePolar(double mag, double angle) { return {mag * std::cos(angle), mag * std::sin(angle)}; }

TComplex MakeComplexSinCos(double mag, double angle) {
    return {mag * std::sin(angle), mag * std::cos(angle)};
}

void GammaToZ(const TComplex& gamma, double z0, TComplex& out) {
    const TComplex num{1 + gamma.Re, gamma.Im}, den{1 - gamma.Re, -gamma.Im};
    TComplex q{0, 0};
    DivComplex(num, den, q);
    ScaleComplex(q, z0, out);
}

void GammaToY(const TComplex& gamma, double z0, TComplex& out) {
    const TComplex num{1 - gamma.Re, -gamma.Im}, den{1 + gamma.Re, gamma.Im};
    TComplex q{0, 0};
    DivComplex(num, den, q);
    ScaleComplex(q, 1 / z0, out);
}

void YToGamma(const TComplex& y, double z0, TComplex& out) {
    const TComplex yz{y.Re * z0, y.Im * z0};
    DivComplex({1 - yz.Re, -yz.Im}, {1 + yz.Re, yz.Im}, out);
}

void ZToGamma(const TComplex& z, double z0, TComplex& out) {
    const TComplex v = z;
    DivComplex({v.Re - z0, v.Im}, {v.Re + z0, v.Im}, out);
}

void MoebiusForward(const TComplex& z, TComplex& out) {
    const TComplex v = z;
    DivComplex({3 * v.Re - 2, 3 * v.Im}, {v.Re - 2, v.Im}, out);
}

void MoebiusInverse(const TComplex& z, TComplex& out) {
    const TComplex v = z;
    DivComplex({2 * (v.Re - 1), 2 * v.Im}, {v.Re - 3, v.Im}, out);
}

}  // namespace quib
