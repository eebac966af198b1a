// scripting/parser/UCBessel.h
#pragma once
#include "state/FloatTypes.h"

namespace quib {

// Bessel function of the first kind J_n(z) of order n >= 0 for a complex argument, for both
// expression languages. Below |Re z| + |Im z| = 35 it sums the first 61 terms of the power
// series, from there on it takes the leading term of the asymptotic expansion. Accuracy: about
// 1e-14 near the origin, falling to about 1e-4 relative to the envelope sqrt(2/(pi |z|)) near
// the switch, where the alternating series cancels and the one-term expansion is still rough.
// A value beyond the double range comes back with parts that are not numbers.
void BesselJ(int n, const TComplex& z, TComplex& result);

}  // namespace quib
