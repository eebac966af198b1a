// core/Conversions.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>

namespace quib {

// Truncates toward zero into 64 bits, saturating: X at or above 2^63 - 1 (or not a number)
// gives 9223372036854775807, X at or below -9223372036854775806 gives -9223372036854775807.
// Every tuning word, frequency word and timer count of the instruments is formed with it; the
// truncation, not rounding, is part of those formats.
int64_t SafeTrunc(double x);

// Converts one two-port point, given as S-parameters normalised to the real port resistances Z1
// (port 1) and Z2 (port 2), to 50 ohm at both ports, in place. The four values are in the
// program's order of a two-port, S21 first. The point is left as it was when it cannot be
// converted: a port resistance of 0 or not finite, resistances of opposite sign, or an
// S-matrix for which I + S is singular (an ideal short at a port without transmission, whose
// renormalised value is that short again).
void RenormalizeTwoPort(TComplex& s21, TComplex& s11, TComplex& s12, TComplex& s22, double z1, double z2);

// R = N / M with N = B(3D - 1) + C(2 - 3A) + 2A - D - 1 and M = B(D + 1) + C(2 - A) + 2A + D - 3,
// formed in that order; the model behind several custom-trace variables. An arithmetic fault
// (an overflow or invalid operation, or an operand that is not finite) gives (1e30, 0); a
// divisor the complex division refuses (a part beyond 1e100) leaves R as it was.
void EvalRationalModel(const TComplex& a, const TComplex& b, const TComplex& c, const TComplex& d, TComplex& r);

}  // namespace quib
