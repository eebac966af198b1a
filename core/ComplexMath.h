// core/ComplexMath.h
#pragma once
#include "state/FloatTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quib {

// Scalar complex arithmetic shared by every subsystem. Angles are radians unless a name ends
// in Deg. Operands are taken by reference and copied first, so the output argument may be one
// of the operands.
//
// The basic operations (Mul, Mul3, Scale, Add, Add3, Sub, Div, Inv) never report an arithmetic
// fault: when a part of the result overflows or comes from an invalid operation, that part and
// every part after it (real first, then imaginary) keep what the output held before.

inline TComplex MakeComplex(double re, double im) { return {re, im}; }

// The basic operations are defined here so that the per-point loops of the correction and the
// display inline them.
namespace ComplexDetail {

// Whether a computed part is an arithmetic fault: an overflow (infinite although every operand
// was finite) or an invalid operation (not a number although no operand was one). Infinite or
// NaN operands that simply propagate are not faults, as on the hardware the routines were made for.
template <class... T>
inline bool Faulted(double result, T... operands) {
    if (std::isfinite(result)) return false;
    if (std::isnan(result)) return !(std::isnan(operands) || ...);
    return (std::isfinite(operands) && ...);
}

// Writes re, then im, into out, stopping at the first faulting part.
template <class... T>
inline void StoreParts(double re, double im, TComplex& out, T... operands) {
    if (Faulted(re, operands...)) return;
    out.Re = re;
    if (Faulted(im, operands...)) return;
    out.Im = im;
}

}  // namespace ComplexDetail

inline void MulComplex(const TComplex& a, const TComplex& b, TComplex& out) {
    const TComplex x = a, y = b;
    ComplexDetail::StoreParts(x.Re * y.Re - x.Im * y.Im, x.Re * y.Im + x.Im * y.Re, out, x.Re, x.Im, y.Re, y.Im);
}

// (A*B)*C; the first product is rounded to double before the second.
inline void MulComplex3(const TComplex& a, const TComplex& b, const TComplex& c, TComplex& out) {
    const TComplex x = a, y = b, z = c;
    const TComplex p{x.Re * y.Re - x.Im * y.Im, x.Re * y.Im + x.Im * y.Re};
    ComplexDetail::StoreParts(p.Re * z.Re - p.Im * z.Im, p.Re * z.Im + p.Im * z.Re, out, x.Re, x.Im, y.Re, y.Im, z.Re,
               z.Im);
}

inline void ScaleComplex(const TComplex& z, double x, TComplex& out) {
    const TComplex v = z;
    ComplexDetail::StoreParts(x * v.Re, x * v.Im, out, x, v.Re, v.Im);
}

inline void AddComplex(const TComplex& a, const TComplex& b, TComplex& out) {
    const TComplex x = a, y = b;
    ComplexDetail::StoreParts(x.Re + y.Re, x.Im + y.Im, out, x.Re, x.Im, y.Re, y.Im);
}

// Summed left to right.
inline void AddComplex3(const TComplex& a, const TComplex& b, const TComplex& c, TComplex& out) {
    const TComplex x = a, y = b, z = c;
    ComplexDetail::StoreParts((x.Re + y.Re) + z.Re, (x.Im + y.Im) + z.Im, out, x.Re, x.Im, y.Re, y.Im, z.Re, z.Im);
}

inline void SubComplex(const TComplex& a, const TComplex& b, TComplex& out) {
    const TComplex x = a, y = b;
    ComplexDetail::StoreParts(x.Re - y.Re, x.Im - y.Im, out, x.Re, x.Im, y.Re, y.Im);
}

// A/B. A divisor with a part beyond 1e100 in magnitude (or not a number) leaves the output
// untouched; the squared magnitude is taken as at least 1e-200, so A/0 = 0.
inline void DivComplex(const TComplex& a, const TComplex& b, TComplex& out) {
    const TComplex x = a, y = b;
    if (std::isnan(y.Re) || std::isnan(y.Im) || std::fabs(y.Re) > 1e100 || std::fabs(y.Im) > 1e100) return;
    // The conjugate in the numerator makes a vanishing divisor give a vanishing quotient.
    const double d = std::max(y.Re * y.Re + y.Im * y.Im, 1e-200);
    ComplexDetail::StoreParts((x.Re * y.Re + x.Im * y.Im) / d, (x.Im * y.Re - x.Re * y.Im) / d, out, x.Re, x.Im, y.Re, y.Im);
}

// 1/Z with the same floor on |Z|^2, so 1/0 = 0.
inline void InvComplex(const TComplex& z, TComplex& out) {
    const TComplex v = z;
    const double d = std::max(v.Re * v.Re + v.Im * v.Im, 1e-200);
    if (ComplexDetail::Faulted(d, v.Re, v.Im)) return;
    ComplexDetail::StoreParts(v.Re / d, -v.Im / d, out, v.Re, v.Im);
}



// Phase in (-pi, pi]; zero gives -pi/2 and a negative real number +pi.
double ArgComplex(const TComplex& z);
double ArgComplexOrZero(const TComplex& z);  // as ArgComplex, but 0 for 0
double ArgComplexDeg(const TComplex& z);     // (-180, 180]
double AbsComplex(const TComplex& z);
// 10*log10(|Z|^2 + 1e-300): -3000 for zero; 0 when the sum overflows.
double DbComplex(const TComplex& z);
// |Z|^2, 1e300 when it exceeds the double range.
double SqrAbsComplex(const TComplex& z);
bool IsZeroComplex(const TComplex& z);

TComplex ConjComplex(const TComplex& z);
TComplex ExpComplex(const TComplex& z);
TComplex CosComplex(const TComplex& z);
// Z to the real power X, by magnitude and phase: PowComplex(Z, 0.5) is the principal root.
TComplex PowComplex(const TComplex& z, double x);
TComplex MakePhasor(double phi);
TComplex MakePhasorDeg(double deg);
// The unit phasor of Turn / 2^64 of a full turn (Turn 2^62 is 90 degrees): the angles of a whole
// turn in even steps, without a library call. Quarter turns are exact; elsewhere the parts are
// within an ulp or two of the cosine and sine. For filling arrays of random phases.
TComplex PhasorOfTurn(uint64_t turn);
TComplex MakePolar(double mag, double angle);
// Angle counted from the imaginary axis towards the real axis (radar diagrams).
TComplex MakeComplexSinCos(double mag, double angle);

// Reflection, impedance and admittance conversions; every quotient goes through DivComplex.
// GammaToZ and GammaToY give 0 when the inner division is refused (divisor beyond 1e100);
// ZToGamma, YToGamma and the Moebius maps then leave the output as it was.
void GammaToZ(const TComplex& gamma, double z0, TComplex& out);
void GammaToY(const TComplex& gamma, double z0, TComplex& out);
void YToGamma(const TComplex& y, double z0, TComplex& out);
void ZToGamma(const TComplex& z, double z0, TComplex& out);
void MoebiusForward(const TComplex& z, TComplex& out);  // (3Z - 2)/(Z - 2)
void MoebiusInverse(const TComplex& z, TComplex& out);  // 2(Z - 1)/(Z - 3)

}  // namespace quib
