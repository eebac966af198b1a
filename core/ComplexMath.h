// core/ComplexMath.h
#pragma once
#include "state/FloatTypes.h"

namespace quib {

// Scalar complex arithmetic shared by every subsystem. Angles are radians unless a name ends
// in Deg. Operands are taken by reference and copied first, so the output argument may be one
// of the operands.
//
// The basic operations (Mul, Mul3, Scale, Add, Add3, Sub, Div, Inv) never report an arithmetic
// fault: when a part of the result overflows or comes from an invalid operation, that part and
// every part after it (real first, then imaginary) keep what the output held before.

inline TComplex MakeComplex(double re, double im) { return {re, im}; }

void MulComplex(const TComplex& a, const TComplex& b, TComplex& out);
// (A*B)*C; the first product is rounded to double before the second.
void MulComplex3(const TComplex& a, const TComplex& b, const TComplex& c, TComplex& out);
void ScaleComplex(const TComplex& z, double x, TComplex& out);
void AddComplex(const TComplex& a, const TComplex& b, TComplex& out);
// Summed left to right.
void AddComplex3(const TComplex& a, const TComplex& b, const TComplex& c, TComplex& out);
void SubComplex(const TComplex& a, const TComplex& b, TComplex& out);
// A/B. A divisor with a part beyond 1e100 in magnitude (or not a number) leaves the output
// untouched; the squared magnitude is taken as at least 1e-200, so A/0 = 0.
void DivComplex(const TComplex& a, const TComplex& b, TComplex& out);
// 1/Z with the same floor on |Z|^2, so 1/0 = 0.
void InvComplex(const TComplex& z, TComplex& out);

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
