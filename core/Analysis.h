// core/Analysis.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>

namespace quib {

// Numerical routines on measured data that need no measurement state: the Hilbert transform
// of one real row over a frequency grid, moving-average smoothing, straight-line fits, the
// standing-wave-ratio conversions, clearing a complex range and evaluating the spline table.

// ln |(x - fj) / ((x - fj) - delta)|: the integral of 1/(x - f) over the segment fj .. fj + delta.
double HilbertKernel(double x, double fj, double delta);

// The Hilbert transform of the values Y over the grid Freqs (n points, M = n - 1 segments),
// evaluated at the M segment midpoints m(i) = (f(i) + f(i+1)) / 2:
//   out(i) = Factor * (S(i) + Y(0) - Y(M)) / pi,
//   S(i) = sum over segments j of HilbertKernel(m(i), f(j), f(j+1) - f(j)) * L(j, m(i)),
// L(j, x) being segment j's straight line through (f(j), Y(j)) and (f(j+1), Y(j+1)), extended
// to x. This is the exact principal-value integral of the piecewise-linear data: the slope
// part of each segment integrates to -(Y(j+1) - Y(j)), which sums to Y(0) - Y(M). Out gets M values. False, with Out untouched, when the arrays differ in length or the
// sum faults (two equal neighbouring frequencies, or values that are not finite).
// On a uniform grid the sums are convolutions and are taken through the FFT in O(n log n);
// any other grid is summed directly in O(n^2).
bool HilbertTransformRow(const TFloatArray& freqs, const TFloatArray& y, double factor, TFloatArray& out);
// The two ways, for comparing them: the direct sum works on any grid; the convolution treats
// the grid as uniform from f(0) to f(M) and must only be given one for which IsUniformGrid holds.
bool HilbertTransformRowDirect(const TFloatArray& freqs, const TFloatArray& y, double factor, TFloatArray& out);
bool HilbertTransformRowUniform(const TFloatArray& freqs, const TFloatArray& y, double factor, TFloatArray& out);
// Whether every frequency lies on the straight line from the first to the last one within the
// rounding of the frequencies themselves (a linear sweep), with distinct end points.
bool IsUniformGrid(const TFloatArray& freqs);

// Moving average over a window of trunc(L * aperture^2 / 10000) of the L values (aperture in
// percent of the sweep); each mean sits at the window's centre, the ends take the first and
// last mean. A window below 2 leaves A unchanged.
void SmoothWithAperture(TFloatArray& a, int32_t aperture);
// The moving-average width of that smoothing over Len values: Len (Aperture / 100)^2, truncated.
int64_t SmoothingWindow(int32_t aperture, size_t len);

// Least-squares line Y = Slope X + Offset and the largest absolute residual. False, outputs
// untouched, for fewer than 2 points, arrays of different length or all X equal.
bool FitStraightLine(const TFloatArray& x, const TFloatArray& y, double& slope, double& offset, double& maxError);
// Offset := mean(Y) - Slope mean(X) and the largest absolute residual of that line. False for
// fewer than 2 points or arrays of different length.
bool FitLineFixedSlope(const TFloatArray& x, const TFloatArray& y, double slope, double& offset, double& maxError);

// (1 + |G|) / (1 - |G|); 1e10 when |G| = 1.
double GammaToSWR(double g);
// The SWR of |G| = 10^(-RL/20).
double ReturnLossToSWR(double rl);
// (|S| - 1) / (|S| + 1).
double SWRToGamma(double s);
// -20 log10((|S| - 1) / (|S| + 1)); 1e10 when |S| = 1.
double SWRToReturnLoss(double s);

// Sets A[Start .. Start + Count - 1] to 0; the part of that range outside A is ignored.
void ZeroComplexRange(TComplexArray& a, int32_t start, int32_t count);

// The parameters x1 .. x10 of the model-fitting window, as the custom traces read them. The
// window belongs to a higher subsystem, so it installs a reader of the texts of its ten value
// fields here (index 1 .. 10); without one no text is known.
using TFitParameterTextReader = std::string (*)(int32_t index);
void SetFitParameterTextReader(TFitParameterTextReader reader);
// Z.Im := 0 and Z.Re := the number in the text of parameter field Index (1 .. 10). A text that
// does not convert, an index outside 1 .. 10 or no installed reader leave Z.Re unchanged.
void GetFitParameterValue(int32_t index, TComplex& z);

// Entry Index of Core.SplineTable evaluated at X (its coefficients rebuilt first when it is
// marked changed); (0, 0) when there is no such entry or its build fails.
void EvalSplineTable(int32_t index, TComplex& z, double x);
TComplex EvalSplineTable(int32_t index, double x);

}  // namespace quib
