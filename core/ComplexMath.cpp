// core/ComplexMath.cpp
#include "core/ComplexMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quib {

namespace {

// Whether a computed part is an arithmetic fault: an overflow (infinite although every operand
// was finite) or an invalid operation (not a number although no operand was one). Infinite or
// NaN operands that simply propagate are not faults, as on the hardware the routines were made for.
template <class... T>
bool Faulted(double result, T... operands) {
    if (std::isfinite(result)) return false;
    if (std::isnan(result)) return !(std::isnan(operands) || ...);
    return (std::isfinite(operands) && ...);
}

// Writes re, then im, into out, stopping at the first faulting part.
template <class... T>
void StoreParts(double re, double im, TComplex& out, T... operands) {
    if (Faulted(re, operands...)) return;
    out.Re = re;
    if (Faulted(im, operands...)) return;
    out.Im = im;
}

}  // namespace

void MulComplex(const TComplex& a, const TComplex& b, TComplex& out) {
    const TComplex x = a, y = b;
    StoreParts(x.Re * y.Re - x.Im * y.Im, x.Re * y.Im + x.Im * y.Re, out, x.Re, x.Im, y.Re, y.Im);
}

void MulComplex3(const TComplex& a, const TComplex& b, const TComplex& c, TComplex& out) {
    const TComplex x = a, y = b, z = c;
    const TComplex p{x.Re * y.Re - x.Im * y.Im, x.Re * y.Im + x.Im * y.Re};
    StoreParts(p.Re * z.Re - p.Im * z.Im, p.Re * z.Im + p.Im * z.Re, out, x.Re, x.Im, y.Re, y.Im, z.Re,
               z.Im);
}

void ScaleComplex(const TComplex& z, double x, TComplex& out) {
    const TComplex v = z;
    StoreParts(x * v.Re, x * v.Im, out, x, v.Re, v.Im);
}

void AddComplex(const TComplex& a, const TComplex& b, TComplex& out) {
    const TComplex x = a, y = b;
    StoreParts(x.Re + y.Re, x.Im + y.Im, out, x.Re, x.Im, y.Re, y.Im);
}

void AddComplex3(const TComplex& a, const TComplex& b, const TComplex& c, TComplex& out) {
    const TComplex x = a, y = b, z = c;
    StoreParts((x.Re + y.Re) + z.Re, (x.Im + y.Im) + z.Im, out, x.Re, x.Im, y.Re, y.Im, z.Re, z.Im);
}

void SubComplex(const TComplex& a, const TComplex& b, TComplex& out) {
    const TComplex x = a, y = b;
    StoreParts(x.Re - y.Re, x.Im - y.Im, out, x.Re, x.Im, y.Re, y.Im);
}

void DivComplex(const TComplex& a, const TComplex& b, TComplex& out) {
    const TComplex x = a, y = b;
    if (std::isnan(y.Re) || std::isnan(y.Im) || std::fabs(y.Re) > 1e100 || std::fabs(y.Im) > 1e100) return;
    // The conjugate in the numerator makes a vanishing divisor give a vanishing quotient.
    const double d = std::max(y.Re * y.Re + y.Im * y.Im, 1e-200);
    StoreParts((x.Re * y.Re + x.Im * y.Im) / d, (x.Im * y.Re - x.Re * y.Im) / d, out, x.Re, x.Im, y.Re, y.Im);
}

void InvComplex(const TComplex& z, TComplex& out) {
    const TComplex v = z;
    const double d = std::max(v.Re * v.Re + v.Im * v.Im, 1e-200);
    if (Faulted(d, v.Re, v.Im)) return;
    StoreParts(v.Re / d, -v.Im / d, out, v.Re, v.Im);
}

double ArgComplex(const TComplex& z) {
    double phi;
    if (z.Re > 0)
        phi = std::atan(z.Im / z.Re);
    else if (z.Re < 0)
        phi = std::atan(z.Im / z.Re) + std::numbers::pi;
    else
        phi = z.Im > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    // Compared with pi in extended precision: the double nearest to pi lies just below it, so a
    // negative real number keeps +pi instead of wrapping to -pi.
    if (phi >= std::numbers::pi_v<long double>) phi -= 2 * std::numbers::pi;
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

TComplex MakePhasorDeg(double deg) { return MakePhasor(deg * std::numbers::pi / 180); }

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
