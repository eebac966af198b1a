// scripting/parser/FormulaArg.h
#pragma once
#include "state/FloatTypes.h"

#include <cmath>
#include <numbers>

namespace quib {

// The angle of z as the formula languages define ARG: in [-pi, pi), so a negative real number
// gives -pi and zero -pi/2 (unlike ArgComplex of core/, which keeps +pi). Inline because the
// formula evaluator calls it per point.
[[gnu::always_inline]] inline double FormulaArg(const TComplex& z) {
    constexpr double pi = std::numbers::pi;
    if (z.Im == 0) return z.Re > 0 ? z.Im : (z.Re < 0 ? -pi : -pi / 2);  // real: no arctangent needed
    double phi;
    if (z.Re > 0)
        phi = std::atan(z.Im / z.Re);
    else if (z.Re < 0)
        phi = std::atan(z.Im / z.Re) + pi;
    else
        phi = z.Im > 0 ? pi / 2 : -pi / 2;
    if (phi >= pi) phi -= 2 * pi;
    return phi;
}

}  // namespace quib
