// state/SplineTypes.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The records of the spline models: plain data, kept in the program-wide state; core/Splines
// builds and evaluates them.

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

}  // namespace quib
