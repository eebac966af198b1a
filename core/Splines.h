// core/Splines.h
#pragma once
#include "core/FloatTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// One-dimensional interpolation over tables of points: piecewise linear, a quadratic spline
// with a given start slope and a cubic spline with several boundary modes, each continued
// linearly beyond the table; and the complex spline model built from two such tables.
// Point tables hold their x values strictly increasing.

struct TSplinePoint {
    double X = 0;
    double Y = 0;
};
using TAP = std::vector<TSplinePoint>;

// Four coefficients of one segment. Cubic segment i (from x(i) to x(i+1)):
// C0 + C1 t + C2 t^2 + C3 t^3 with t = X - x(i). Quadratic segment i (1 .. N, from x(i-1) to
// x(i)): C0 t^2 + C1 t + C2 with t = X - x(i-1); entry 0 and C3 unused.
struct TSplineCoeffs {
    double C0 = 0;
    double C1 = 0;
    double C2 = 0;
    double C3 = 0;
};
using TAK = std::vector<TSplineCoeffs>;

// A complex-valued spline of two real components of one order.
struct TSPL {
    int32_t Count = 0;    // points of each component; the cubic build uses Count - 1 segments
    int32_t Mode = 0;     // 0 real part only, 1 imaginary part only, 2 real and imaginary, 3 magnitude and phase (rad)
    int32_t Order = 0;    // 1 linear, 2 quadratic, 3 cubic
    uint8_t Changed = 0;  // non-zero: points or end values changed since the last build
    TAP Points1;          // component 1: real part or magnitude
    double Start1 = 0;    // component 1: slope dY/dX at the first point (quadratic and cubic)
    double End1 = 0;      // component 1: slope at the last point (cubic)
    TAP Points2;          // component 2: imaginary part or phase
    double Start2 = 0;
    double End2 = 0;
    TAK Coeffs1;
    TAK Coeffs2;
    std::string Alias;    // the name the user gives the spline in its editor
};
using TASPL = std::vector<TSPL>;

// One entry of the program's spline definitions. The spline editor keeps its controls for
// entry k itself, beside this table, so that the model stays free of widgets.
struct TSpline {
    TSPL Model;
};
using TSplines = std::vector<TSpline>;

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
