// scripting/parser/UCBessel.h
#pragma once
#include "state/FloatTypes.h"

namespace quib {

// Bessel function of the first kind J_n(z) of order n >= 0 for a complex argument, for both
// expression languages. Below |Re z| + |Im z| = 35 it sums the first 61 terms of the power
// series, from there on it takes the leading term of the asymptotic expansion. Accuracy: near
// full precision close to the origin and away from the real axis; along the real axis the
// alternating series cancels (about 1e-9 lost at 20, a few 1e-3 just below 35), and from 35 on
// the one-term expansion is off by about |4n^2 - 1| / (8 |z|) of its amplitude. A value beyond
// the double range comes back with parts that are not numbers.
void BesselJ(int n, const TComplex& z, TComplex& result);

}  // namespace quib
