// calibration/PointArithmetic.h
#pragma once
#include "core/ComplexMath.h"
#include "state/FloatTypes.h"

#include <algorithm>
#include <cmath>

// Complex arithmetic of the calibration's per-point loops (the error terms of every point, the
// 12-term correction of every point of a sweep), which run for every sweep and must stay cheap.
// Products and sums are plain: calibration readings and terms lie far inside the double range.
// Every quotient keeps the rules of DivComplex: the divisor's |B|^2 is floored at 1e-200, so a
// vanishing divisor gives 0; a divisor part beyond 1e100 or not a number, or a quotient that
// overflows, refuses the division (the caller's fallback). Several quotients by one divisor
// share one real division.
namespace quib::pointmath {

inline TComplex Mul(const TComplex& a, const TComplex& b) { return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re}; }
inline TComplex Add(const TComplex& a, const TComplex& b) { return {a.Re + b.Re, a.Im + b.Im}; }
inline TComplex Sub(const TComplex& a, const TComplex& b) { return {a.Re - b.Re, a.Im - b.Im}; }
inline TComplex Neg(const TComplex& a) { return {-a.Re, -a.Im}; }
inline TComplex OnePlus(const TComplex& a) { return {1 + a.Re, a.Im}; }
inline TComplex OneMinus(const TComplex& a) { return {1 - a.Re, -a.Im}; }
inline bool IsZero(const TComplex& a) { return a.Re == 0 && a.Im == 0; }

// A divisor prepared for several quotients.
struct TDivisor {
    TComplex Value;
    double Scale = 0;  // 1 / max(|B|^2, 1e-200)
    bool Usable = false;
};

inline TDivisor MakeDivisor(const TComplex& b) {
    TDivisor d;
    d.Value = b;
    d.Usable = !(std::isnan(b.Re) || std::isnan(b.Im) || std::fabs(b.Re) > 1e100 || std::fabs(b.Im) > 1e100);
    if (d.Usable) d.Scale = 1 / std::max(b.Re * b.Re + b.Im * b.Im, 1e-200);
    return d;
}

// A / B, or Fallback when DivComplex would leave its result as it was.
inline TComplex Divide(const TComplex& a, const TDivisor& d, const TComplex& fallback) {
    if (!d.Usable) return fallback;
    const TComplex& b = d.Value;
    const TComplex q{(a.Re * b.Re + a.Im * b.Im) * d.Scale, (a.Im * b.Re - a.Re * b.Im) * d.Scale};
    if (ComplexDetail::Faulted(q.Re, a.Re, a.Im, b.Re, b.Im) || ComplexDetail::Faulted(q.Im, a.Re, a.Im, b.Re, b.Im))
        return fallback;
    return q;
}

inline TComplex Quotient(const TComplex& a, const TComplex& b, const TComplex& fallback) {
    return Divide(a, MakeDivisor(b), fallback);
}

}  // namespace quib::pointmath
