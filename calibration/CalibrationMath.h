// calibration/CalibrationMath.h
#pragma once
#include "state/FloatTypes.h"

namespace quib {

// Numeric helpers of the calibration that other subsystems share: two-port S to Y conversion,
// the Fourier sum of a sweep at one time, series-reactance renormalisation of a reflection,
// phase rotation and the two frequency interpolators. Quotients go through DivComplex.

// The reference of a renormalised reflection: resistance Z0 and series reactance X, ohms.
struct TReferenceImpedance {
    double Z0 = 50;
    double X = 0;
};

// Normalised S-parameters to normalised Y-parameters, both in the order S21, S11, S12, S22.
// Applied to Y-parameters the same formulas give the S-parameters back. A two-port whose
// determinant (1 + S11)(1 + S22) - S12 S21 vanishes gives zeros (the divisor floor).
void SToYParams(const TComplex& s21, const TComplex& s11, const TComplex& s12, const TComplex& s22,
                TComplex& y21, TComplex& y11, TComplex& y12, TComplex& y22);

// The sum over the first NumPoints values of Data[k] exp(j 2 pi k df T), df being the sweep's
// step (FStop - FStart) / max(1, NumPoints - 1): point k is taken at k df, the start frequency
// adds no phase. A shorter array is summed over its own length; an empty one gives 0.
void ComputeDFTAtTime(const TComplexArray& data, TComplex& result, double t);
// The same with the imaginary part of the result set to 0.
void ComputeDFTAtTimeReal(const TComplexArray& data, TComplex& result, double t);

// A reflection against 50 ohms to the reflection against Ref.Z0 after adding the series
// reactance Ref.X, and back.
void AddSeriesReactance(const TComplex& gamma, const TReferenceImpedance& ref, TComplex& result);
void RemoveSeriesReactance(const TComplex& gamma, const TReferenceImpedance& ref, TComplex& result);

// Z (cos Angle + j sin Angle), Angle in radians.
void RotatePhase(const TComplex& z, TComplex& result, double angle);

// Between Z1 at F1 and Z2 at F2, at F: real and imaginary parts linear; Z1 when F1 = F2. The
// line continues beyond the pair (no clamping).
void InterpolateComplexLinear(const TComplex& z1, const TComplex& z2, TComplex& result, double f1, double f2, double f);
// The same with magnitude linear and phase linear along the shorter way round (a difference of
// exactly half a turn is kept as it is).
void InterpolateMagPhase(const TComplex& z1, const TComplex& z2, TComplex& result, double f1, double f2, double f);

}  // namespace quib
