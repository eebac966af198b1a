// calibration/CalibrationMath.cpp
#include "calibration/CalibrationMath.h"

#include "core/ComplexMath.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cstddef>
#include <numbers>

namespace quib {

void SToYParams(const TComplex& s21, const TComplex& s11, const TComplex& s12, const TComplex& s22,
                TComplex& y21, TComplex& y11, TComplex& y12, TComplex& y22) {
    // Copies first: the outputs may be the inputs.
    const TComplex a21 = s21, a11 = s11, a12 = s12, a22 = s22;
    const TComplex onePlus11{1 + a11.Re, a11.Im}, onePlus22{1 + a22.Re, a22.Im};
    const TComplex oneMinus11{1 - a11.Re, -a11.Im}, oneMinus22{1 - a22.Re, -a22.Im};
    TComplex s12s21, d, t;
    MulComplex(a12, a21, s12s21);
    MulComplex(onePlus11, onePlus22, d);
    SubComplex(d, s12s21, d);

    TComplex n11, n22;
    MulComplex(oneMinus11, onePlus22, t);
    AddComplex(t, s12s21, n11);
    MulComplex(onePlus11, oneMinus22, t);
    AddComplex(t, s12s21, n22);
    const TComplex n12{-2 * a12.Re, -2 * a12.Im}, n21{-2 * a21.Re, -2 * a21.Im};
    DivComplex(n11, d, y11);
    DivComplex(n22, d, y22);
    DivComplex(n12, d, y12);
    DivComplex(n21, d, y21);
}

void ComputeDFTAtTime(const TComplexArray& data, TComplex& result, double t) {
    const int32_t n = Sweep.NumPoints;
    const double df = (Sweep.FStop - Sweep.FStart) / std::max(1, n - 1);
    // Never beyond the array, whatever the point count says.
    const size_t count = std::min(static_cast<size_t>(std::max(n, 0)), data.size());
    if (count == 0) {
        result = {0, 0};
        return;
    }
    const TComplex w = MakePhasor(df * 2 * std::numbers::pi * t);
    // Horner from the top: R = (...(D[n-1] w + D[n-2]) w + ...) w + D[0].
    TComplex r = data[count - 1];
    for (size_t k = count - 1; k-- > 0;) {
        MulComplex(r, w, r);
        AddComplex(r, data[k], r);
    }
    result = r;
}

void ComputeDFTAtTimeReal(const TComplexArray& data, TComplex& result, double t) {
    ComputeDFTAtTime(data, result, t);
    result.Im = 0;
}

void AddSeriesReactance(const TComplex& gamma, const TReferenceImpedance& ref, TComplex& result) {
    TComplex z{0, 0};
    GammaToZ(gamma, 50, z);
    z.Im += ref.X;
    ZToGamma(z, ref.Z0, result);
}

void RemoveSeriesReactance(const TComplex& gamma, const TReferenceImpedance& ref, TComplex& result) {
    TComplex z{0, 0};
    GammaToZ(gamma, ref.Z0, z);
    z.Im -= ref.X;
    ZToGamma(z, 50, result);
}

void RotatePhase(const TComplex& z, TComplex& result, double angle) {
    // No turn is the common case (port extensions off): the same value without two trig calls.
    if (angle == 0) {
        result = z;
        return;
    }
    MulComplex(z, MakePhasor(angle), result);
}

void InterpolateComplexLinear(const TComplex& z1, const TComplex& z2, TComplex& result, double f1, double f2, double f) {
    const TComplex a = z1, b = z2;
    result = a;
    if (f2 == f1) return;
    const double t = (f - f1) / (f2 - f1);
    result = {a.Re + t * (b.Re - a.Re), a.Im + t * (b.Im - a.Im)};
}

void InterpolateMagPhase(const TComplex& z1, const TComplex& z2, TComplex& result, double f1, double f2, double f) {
    const TComplex a = z1, b = z2;
    result = a;
    if (f2 == f1) return;
    const double m1 = AbsComplex(a), m2 = AbsComplex(b);
    const double p1 = ArgComplex(a);
    double dp = ArgComplex(b) - p1;
    if (dp < -std::numbers::pi) dp += 2 * std::numbers::pi;
    if (dp > std::numbers::pi) dp -= 2 * std::numbers::pi;
    const double t = (f - f1) / (f2 - f1);
    result = MakePolar(m1 + (m2 - m1) * t, p1 + t * dp);
}

}  // namespace quib
