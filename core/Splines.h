// core/Splines.h
#pragma once
#include "state/FloatTypes.h"
#include "state/SplineTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// One-dimensional interpolation over tables of points: piecewise linear, a quadratic spline
// with a given start slope and a cubic spline with several boundary modes, each continued
// linearly beyond the table; and the complex spline model built from two such tables.
// Point tables hold their x values strictly increasing.

inline constexpr const char* SplineNotIncreasingText = "x-values not strictly increasing";

// Cubic spline of N segments over Points (N + 1 points) into Coeffs, which must already hold
// N + 1 entries (entry N keeps working values of the solve). Boundary modes, M being the
// second derivative: 0 M(0) = StartValue, M(N) = EndValue; 2 slope StartValue at the start,
// M(N) = EndValue; 3 slopes StartValue and EndValue at both ends; 4 M(0) = StartValue, slope
// EndValue at the end; 5 periodic (stores y(N) := y(0) into Points, ignores both values).
// False, with Core.SplineErrorText set, when the x values do not increase strictly; false
// without a text on an arithmetic fault (a zero pivot), an unknown mode, too few segments
// (at least 1) or arrays shorter than N + 1.
bool BuildCubicSpline(int32_t mode, int32_t n, TAP& points, double startValue, double endValue, TAK& coeffs);
// The cubic spline of nPoints points at X; beyond the table it continues along the end
// tangents. 0 when the arrays are too short for nPoints (at least 2).
double EvalCubicSpline(int32_t nPoints, const TAP& points, const TAK& coeffs, double x);
// Straight lines between the points, continued beyond both ends; 0 with fewer than 2 points
// and on a segment of zero width.
double InterpolateLinear(const TAP& points, double x);
// Quadratic spline with slope StartSlope at the first point and a continuous first derivative.
// Coeffs is resized to the number of points; false (Coeffs empty, Core.SplineErrorText set)
// when the x values do not increase strictly.
bool BuildQuadSpline(const TAP& points, TAK& coeffs, double startSlope);
// 0 unless Points and Coeffs have the same length of at least 2.
double EvalQuadSpline(const TAP& points, const TAK& coeffs, double x);
// Order 1 linear, 2 quadratic, 3 cubic; 0 for any other order.
double EvalSplineComponent(const TAP& points, const TAK& coeffs, int32_t order, double x);
// The complex spline at X, rebuilt first when S.Changed is set. False, with Z = 0 and Changed
// still set, when a build fails.
bool EvalComplexSpline(TComplex& z, TSPL& s, double x);

}  // namespace quib
