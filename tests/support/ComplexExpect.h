// tests/support/ComplexExpect.h
#pragma once
#include "state/FloatTypes.h"

#include <gtest/gtest.h>

#include <complex>
#include <string>

namespace quib::test {

// Both parts of a computed complex value within Tolerance of the expected one; What (and the
// point, when given) name the value in a failure.
inline void ExpectComplexNear(const TComplex& got, std::complex<double> expected, double tolerance,
                              const std::string& what = "", int point = -1) {
    const std::string where = point >= 0 ? what + " at point " + std::to_string(point) : what;
    EXPECT_NEAR(got.Re, expected.real(), tolerance) << where;
    EXPECT_NEAR(got.Im, expected.imag(), tolerance) << where;
}

}  // namespace quib::test
