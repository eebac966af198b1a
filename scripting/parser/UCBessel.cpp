// scripting/parser/UCBessel.cpp
#include "scripting/parser/UCBessel.h"

#include "core/ComplexMath.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace quib {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double SeriesLimit = 35;  // |Re z| + |Im z| from which the asymptotic term is used
constexpr int SeriesTerms = 61;

// z^k by repeated multiplication; z^0 = 1.
TComplex IntPower(const TComplex& z, int k) {
    TComplex r{1, 0};
    for (int i = 0; i < k; ++i) MulComplex(r, z, r);
    return r;
}

// k! as a double; 1 for k < 2.
double Factorial(int k) {
    double f = 1;
    for (int i = 2; i <= k; ++i) f *= i;
    return f;
}

// (z/2)^n * sum over k = 0..60 of (-z^2/4)^k / (k! (n+k)!). Each term is formed from its own
// power rather than from the previous term, so that rounding does not accumulate from term to
// term.
TComplex Series(int n, const TComplex& z) {
    TComplex w;
    MulComplex(z, z, w);
    w = {-w.Re / 4, -w.Im / 4};
    TComplex sum{0, 0};
    for (int k = 0; k < SeriesTerms; ++k) {
        const TComplex p = IntPower(w, k);
        const double f = Factorial(k);
        const double g = Factorial(n + k);
        sum.Re += p.Re / f / g;
        sum.Im += p.Im / f / g;
    }
    TComplex r;
    MulComplex(IntPower({z.Re / 2, z.Im / 2}, n), sum, r);
    return r;
}

// sqrt(2/(pi z)) cos(z - n pi/2 - pi/4) for Re z >= 0; J_n(z) = (-1)^n J_n(-z) on the left.
TComplex Asymptotic(int n, const TComplex& z) {
    const bool left = z.Re < 0;
    const TComplex a = left ? TComplex{-z.Re, -z.Im} : z;
    const double c = n * Pi / 2;
    TComplex q;
    DivComplex({2, 0}, {Pi * a.Re, Pi * a.Im}, q);
    const TComplex root = PowComplex(q, 0.5);
    // cos(-a + c + pi/4) = cos(a - c - pi/4), so the mirrored argument serves both half-planes.
    const TComplex cosine = CosComplex({a.Re - c - Pi / 4, a.Im});
    // MulComplex keeps the output where a part overflows: not-a-number marks that for the caller.
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    TComplex r{NaN, NaN};
    MulComplex(root, cosine, r);
    if (left && n % 2 != 0) r = {-r.Re, -r.Im};
    return r;
}

}  // namespace

void BesselJ(int n, const TComplex& z, TComplex& result) {
    if (std::fabs(z.Re) + std::fabs(z.Im) < SeriesLimit)
        result = Series(n, z);
    else
        result = Asymptotic(n, z);
}

}  // namespace quib
