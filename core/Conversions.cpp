// core/Conversions.cpp
#include "core/Conversions.h"

#include "core/ComplexMath.h"
#include "core/ComplexMatrix.h"

#include <cmath>

namespace quib {

int64_t SafeTrunc(double x) {
    constexpr int64_t Max = 9223372036854775807LL;
    // The limits are compared in extended precision, where they are exact.
    const long double v = x;
    if (std::isnan(x) || v >= 9223372036854775807.0L) return Max;
    if (v <= -9223372036854775806.0L) return -Max;
    return static_cast<int64_t>(std::trunc(x));
}

void RenormalizeTwoPort(TComplex& s21, TComplex& s11, TComplex& s12, TComplex& s22, double z1, double z2) {
    const double k1 = 50 / z1, k2 = 50 / z2;
    const double k12 = k1 * k2;
    if (!std::isfinite(k1) || !std::isfinite(k2) || k1 == 0 || k2 == 0 || !(k12 > 0) || !std::isfinite(k12)) return;

    // S normalised to Z1, Z2 -> admittances normalised to Z1, Z2 -> the same admittances
    // normalised to 50 ohm -> S normalised to 50 ohm.
    const TComplexMatrix2 s{s11, s12, s21, s22};
    TComplexMatrix2 y{}, s50{};
    if (!ConvertSY2x2(s, y)) return;
    ScaleComplex(y[0], k1, y[0]);
    ScaleComplex(y[3], k2, y[3]);
    const double cross = std::sqrt(k12);
    ScaleComplex(y[1], cross, y[1]);
    ScaleComplex(y[2], cross, y[2]);
    if (!ConvertSY2x2(y, s50)) return;
    s11 = s50[0];
    s12 = s50[1];
    s21 = s50[2];
    s22 = s50[3];
}

namespace {

TComplex Mul(const TComplex& x, const TComplex& y) {
    return {x.Re * y.Re - x.Im * y.Im, x.Re * y.Im + x.Im * y.Re};
}

bool Finite(const TComplex& z) { return std::isfinite(z.Re) && std::isfinite(z.Im); }

}  // namespace

void EvalRationalModel(const TComplex& a, const TComplex& b, const TComplex& c, const TComplex& d, TComplex& r) {
    const TComplex A = a, B = b, C = c, D = d;
    // Sums and products formed inline in the stated order; infinities and not-a-number values
    // never turn finite again on this path, so testing both results catches every fault.
    TComplex t1{3 * D.Re - 1, 3 * D.Im};
    t1 = Mul(B, t1);
    TComplex t2{-3 * A.Re + 2, -3 * A.Im};
    t2 = Mul(C, t2);
    TComplex n{t1.Re + t2.Re, t1.Im + t2.Im};
    n = {n.Re + 2 * A.Re, n.Im + 2 * A.Im};
    n = {n.Re - D.Re - 1, n.Im - D.Im};

    TComplex u1{D.Re + 1, D.Im};
    u1 = Mul(B, u1);
    TComplex u2{2 - A.Re, -A.Im};
    u2 = Mul(C, u2);
    TComplex m{u1.Re + u2.Re, u1.Im + u2.Im};
    m = {m.Re + 2 * A.Re + D.Re - 3, m.Im + 2 * A.Im + D.Im};

    if (!Finite(n) || !Finite(m)) {
        r = {1e30, 0};
        return;
    }
    DivComplex(n, m, r);
}

}  // namespace quib
