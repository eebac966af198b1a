// tests/support/ComplexExpect.h
#pragma once
#include "state/FloatTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

namespace quib::test {

// A complex value in any of the forms the code and the tests write it: TComplex,
// std::complex<double>, a real number, or its two parts in braces.
struct TComplexValue {
    double Re = 0, Im = 0;
    TComplexValue(double re, double im = 0) : Re(re), Im(im) {}
    TComplexValue(const TComplex& z) : Re(z.Re), Im(z.Im) {}
    TComplexValue(std::complex<double> z) : Re(z.real()), Im(z.imag()) {}
};

// Both parts of a computed complex value within Tolerance of the expected one; What (and the
// point, when given) name the value in a failure.
inline void ExpectComplexNear(TComplexValue got, TComplexValue expected, double tolerance,
                              const std::string& what = "", int point = -1) {
    const std::string where = point >= 0 ? what + " at point " + std::to_string(point) : what;
    EXPECT_NEAR(got.Re, expected.Re, tolerance) << where;
    EXPECT_NEAR(got.Im, expected.Im, tolerance) << where;
}

// A tolerance that grows with the expected magnitude above one: results of a long computation
// carry rounding errors of their own size.
struct TRelativeTolerance {
    double Value;
};
inline TRelativeTolerance Relative(double tolerance) {
    return {tolerance};
}

inline void ExpectComplexNear(TComplexValue got, TComplexValue expected, TRelativeTolerance tolerance,
                              const std::string& what = "", int point = -1) {
    const double scale = std::max(1.0, std::hypot(expected.Re, expected.Im));
    ExpectComplexNear(got, expected, tolerance.Value * scale, what, point);
}

}  // namespace quib::test
