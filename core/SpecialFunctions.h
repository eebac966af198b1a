// core/SpecialFunctions.h
#pragma once
#include "state/FloatTypes.h"

namespace quib {

// Sine and cosine integrals of a real argument, for the expression languages. Below the
// switch points (1.3 for Si, 2.3 for Ci) they are power series, above them the rational
// approximations of the auxiliary functions f and g; both are good to a few parts in 1e7.
double SinIntegral(double x);
// Ci(|x|); Ci(0) is -1e100 instead of minus infinity.
double CosIntegral(double x);

// The message with which the evaluators refuse a complex argument of Si and Ci.
inline constexpr const char* ComplexArgumentNotImplementedText = "Complex argument not implemented";

// (Si(Z.Re), 0). False, and R untouched, when Z.Im is not 0: the caller reports
// ComplexArgumentNotImplementedText.
bool SinIntegralComplex(const TComplex& z, TComplex& r);
// (Ci(|Z.Re|), 0), or (Ci(|Z.Re|), -pi) for a negative Z.Re (the principal branch below the
// real axis). False, and R untouched, when Z.Im is not 0.
bool CosIntegralComplex(const TComplex& z, TComplex& r);

// The principal square root: non-negative real part; SqrtComplex(0) = 0.
void SqrtComplex(const TComplex& z, TComplex& r);

// S-parameters, referred to 50 Ohm, of a lossy transmission line at frequency F (Hz), from its
// length (m), nominal characteristic impedance Z0 (Ohm), velocity factor VF, metal DC
// resistance Rdc (Ohm/m), skin resistance Rskin (Ohm/(m sqrt(Hz))), dielectric DC admittance G0
// (S/m) and dielectric loss admittance Gac (S/(m Hz)). The line is symmetric and reciprocal:
// S22 = S11 and S12 = S21.
void CalcTransmissionLine(double f, double length, double z0, double vf, double rdc, double rskin, double g0,
                          double gac, TComplex& s11, TComplex& s21);

}  // namespace quib
