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

// A divisor prepared for several quotients. In the usual range of |B|^2 (1e-200 to 1e200, where
// DivComplex neither floors nor refuses) a quotient is a product with 1/|B|^2; anything else,
// and a quotient that does not come out finite, goes to DivComplex itself.
struct TDivisor {
    TComplex Value;
    double Scale = 0;  // 1 / |B|^2 in the usual range
    bool Usual = false;
};

inline TDivisor MakeDivisor(const TComplex& b) {
    TDivisor d;
    d.Value = b;
    const double norm = b.Re * b.Re + b.Im * b.Im;
    d.Usual = norm >= 1e-200 && norm <= 1e200;  // false for not a number too
    if (d.Usual) d.Scale = 1 / norm;
    return d;
}

// A / B, or Fallback when DivComplex would leave its result as it was.
inline TComplex Divide(const TComplex& a, const TDivisor& d, const TComplex& fallback) {
    const TComplex& b = d.Value;
    if (d.Usual) {
        const TComplex q{(a.Re * b.Re + a.Im * b.Im) * d.Scale, (a.Im * b.Re - a.Re * b.Im) * d.Scale};
        if (std::isfinite(q.Re) && std::isfinite(q.Im)) return q;
    }
    TComplex out = fallback;
    DivComplex(a, b, out);
    return out;
}

inline TComplex Quotient(const TComplex& a, const TComplex& b, const TComplex& fallback) {
    return Divide(a, MakeDivisor(b), fallback);
}

// Two complex numbers side by side (lane 0 and lane 1: the two directions of a point, or two
// points), computed with the same operations in the same order as the single form, so each
// lane gets the same bits; two lanes cost about what one does.
using TLanes = double __attribute__((vector_size(16)));
struct TPair {
    TLanes Re, Im;
};

inline TPair Pair(const TComplex& a, const TComplex& b) { return {TLanes{a.Re, b.Re}, TLanes{a.Im, b.Im}}; }
inline TPair Both(const TComplex& a) { return Pair(a, a); }
inline TComplex Lane(const TPair& p, int k) { return {p.Re[k], p.Im[k]}; }
inline TPair Mul(const TPair& a, const TPair& b) { return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re}; }
inline TPair Add(const TPair& a, const TPair& b) { return {a.Re + b.Re, a.Im + b.Im}; }
inline TPair Sub(const TPair& a, const TPair& b) { return {a.Re - b.Re, a.Im - b.Im}; }
inline TPair Neg(const TPair& a) { return {-a.Re, -a.Im}; }
inline TPair OneMinus(const TPair& a) { return {1 - a.Re, -a.Im}; }

// A / B lane by lane with Quotient's rules; a lane outside the usual range goes to DivComplex.
inline TPair Quotient(const TPair& a, const TPair& b, const TPair& fallback) {
    const TLanes norm = b.Re * b.Re + b.Im * b.Im;
    const TLanes scale = 1 / norm;
    TPair q{(a.Re * b.Re + a.Im * b.Im) * scale, (a.Im * b.Re - a.Re * b.Im) * scale};
    for (int k = 0; k < 2; ++k) {
        if (norm[k] >= 1e-200 && norm[k] <= 1e200 && std::isfinite(q.Re[k]) && std::isfinite(q.Im[k])) continue;
        TComplex out = Lane(fallback, k);
        DivComplex(Lane(a, k), Lane(b, k), out);
        q.Re[k] = out.Re;
        q.Im[k] = out.Im;
    }
    return q;
}

}  // namespace quib::pointmath
