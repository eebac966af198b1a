/*
 * Checks 2x2 and 3x3 complex matrix routines against std::complex arithmetic, identities such as
 * inverse times matrix, and small hand-worked cases. A matrix is a flat array in row order, so
 * element (row, col), counted from zero, sits at n * row + col. Failing calls are given an output
 * filled with a marker, and an exact comparison afterwards shows that nothing was written. Several
 * tests pass one matrix as both input and output, because the routines must allow that.
 */
#include "core/ComplexMatrix.h"

#include "tests/support/ComplexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

using namespace quib;

namespace {

using C = std::complex<double>;

const TComplexMatrix2 Identity2{{{1, 0}, {0, 0}, {0, 0}, {1, 0}}};
const TComplexMatrix3 Identity3{{{1, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}}};

// Regular matrices with parts of different size and sign: plausible normalised S-matrices of a
// lossy two-port and three-port.
const TComplexMatrix2 SampleS2{{{0.3, -0.2}, {0.5, 0.4}, {0.45, 0.35}, {-0.1, 0.25}}};
// No element equals its mirror image across the diagonal, for example {0.4, -0.3} and {0.35,
// -0.25}, so a result with rows and columns swapped does not pass unnoticed.
const TComplexMatrix3 SampleS3{{{0.2, 0.1}, {0.4, -0.3}, {0.1, 0.05},
                                {0.35, -0.25}, {-0.15, 0.2}, {0.3, 0.1},
                                {0.05, 0.1}, {0.25, 0.15}, {0.1, -0.3}}};

// Changes to the standard type, whose operators serve as a reference independent of the code under
// test.
C Std(const TComplex& z) { return {z.Re, z.Im}; }

// N is deduced from the arguments, 4 or 9 here. The index is passed on so that a failure names the
// element.
template <size_t N>
void ExpectMatrixNear(const std::array<TComplex, N>& got, const std::array<TComplex, N>& expected,
                      double tol = 1e-12) {
    for (size_t k = 0; k < N; ++k) test::ExpectComplexNear(got[k], expected[k], tol, "element", int(k));
}

// For results that must come out without rounding or must not have been touched. Zeros of either
// sign count as equal.
template <size_t N>
void ExpectMatrixEq(const std::array<TComplex, N>& got, const std::array<TComplex, N>& expected) {
    for (size_t k = 0; k < N; ++k) {
        EXPECT_EQ(got[k].Re, expected[k].Re) << "element " << k;
        EXPECT_EQ(got[k].Im, expected[k].Im) << "element " << k;
    }
}

// N cannot be deduced from a plain number, so callers name it, as in Filled<4>(7).
template <size_t N>
std::array<TComplex, N> Filled(double value) {
    std::array<TComplex, N> m;
    m.fill({value, value});
    return m;
}

// Reference product with std::complex, n x n.
template <size_t N>
std::array<TComplex, N> ReferenceProduct(const std::array<TComplex, N>& a, const std::array<TComplex, N>& b) {
    // Anything but 4 elements is taken as 3x3, so the template suits these two sizes alone.
    const int n = N == 4 ? 2 : 3;
    std::array<TComplex, N> r;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            C sum = 0;
            for (int k = 0; k < n; ++k) sum += Std(a[n * i + k]) * Std(b[n * k + j]);
            r[n * i + j] = {sum.real(), sum.imag()};
        }
    return r;
}

}  // namespace

TEST(ComplexMatrix, DiagonalOperationsAndScaling) {
    const TComplex c{2, -1};
    TComplexMatrix3 scaled, plus, minus;
    ScaleMatrix3x3(c, SampleS3, scaled);
    AddDiagonal3x3(c, SampleS3, plus);
    DiagonalMinusMatrix3x3(c, SampleS3, minus);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            const int k = 3 * r + col;
            // c on the diagonal and 0 elsewhere, so that one loop can state the expected value of
            // the three operations for each element.
            const C m = Std(SampleS3[k]), diag = r == col ? Std(c) : C(0);
            EXPECT_NEAR(scaled[k].Re, (Std(c) * m).real(), 1e-15);
            EXPECT_NEAR(scaled[k].Im, (Std(c) * m).imag(), 1e-15);
            EXPECT_NEAR(plus[k].Re, (m + diag).real(), 1e-15);
            EXPECT_NEAR(plus[k].Im, (m + diag).imag(), 1e-15);
            EXPECT_NEAR(minus[k].Re, (diag - m).real(), 1e-15);
            EXPECT_NEAR(minus[k].Im, (diag - m).imag(), 1e-15);
        }

    // The output may be the input.
    TComplexMatrix2 m = SampleS2;
    // This is I - S. For the first element, 1 - (0.3 - 0.2i) = 0.7 + 0.2i; off the diagonal just
    // the sign changes.
    DiagonalMinusMatrix2x2({1, 0}, m, m);
    ExpectMatrixEq(m, TComplexMatrix2{{{0.7, 0.2}, {-0.5, -0.4}, {-0.45, -0.35}, {1.1, -0.25}}});
    // These two steps undo the subtraction: ((I - S) - I) * (-1) = S. A small tolerance is needed
    // because 0.7 - 1 does not give back -0.3 exactly.
    AddDiagonal2x2({-1, 0}, m, m);
    ScaleMatrix2x2({-1, 0}, m, m);
    ExpectMatrixNear(m, SampleS2, 1e-15);
}

TEST(ComplexMatrix, ProductsMatchTheReferenceAndMayOverwriteAnOperand) {
    TComplexMatrix2 r2;
    MulMatrix2x2(SampleS2, Identity2, r2);
    // Multiplying by 1 and adding products with 0 rounds nothing, so the comparison can be exact.
    ExpectMatrixEq(r2, SampleS2);
    const TComplexMatrix2 b2{{{1, 2}, {-3, 0.5}, {0.25, -1}, {2, 2}}};
    TComplexMatrix2 a2 = SampleS2;
    // The output is the left operand here and the right one in the 3x3 case below. An operand's
    // element is needed for a whole row or column of results, so writing early would spoil later
    // sums. The reference therefore works from the untouched samples.
    MulMatrix2x2(a2, b2, a2);
    ExpectMatrixNear(a2, ReferenceProduct(SampleS2, b2), 1e-15);

    TComplexMatrix3 b3 = SampleS3;
    MulMatrix3x3(SampleS3, b3, b3);
    ExpectMatrixNear(b3, ReferenceProduct(SampleS3, SampleS3), 1e-15);
}

TEST(ComplexMatrix, DeterminantsMinorsAndParity) {
    TComplex d;
    DetMatrix2x2(SampleS2, d);
    const C d2 = Std(SampleS2[0]) * Std(SampleS2[3]) - Std(SampleS2[1]) * Std(SampleS2[2]);
    EXPECT_NEAR(d.Re, d2.real(), 1e-15);
    EXPECT_NEAR(d.Im, d2.imag(), 1e-15);

    // Expansion along the first row with the minors must give the determinant.
    DetMatrix3x3(SampleS3, d);
    C expansion = 0;
    // MinorMatrix3x3 counts rows and columns from 1 and the array from 0, hence col - 1 below.
    // ParitySign(1 + col) gives the signs +, -, + for the three terms.
    for (int col = 1; col <= 3; ++col) {
        TComplex minor;
        MinorMatrix3x3(SampleS3, 1, col, minor);
        expansion += double(ParitySign(1 + col)) * Std(SampleS3[col - 1]) * Std(minor);
    }
    EXPECT_NEAR(d.Re, expansion.real(), 1e-15);
    EXPECT_NEAR(d.Im, expansion.imag(), 1e-15);
    DetMatrix3x3(Identity3, d);
    EXPECT_EQ(d.Re, 1);
    EXPECT_EQ(d.Im, 0);

    // Minor (2, 3) of the numbers 1..9: rows 1, 3 and columns 1, 2: 1*8 - 2*7.
    TComplexMatrix3 counting;
    for (int k = 0; k < 9; ++k) counting[k] = {double(k + 1), 0};
    TComplex minor{7, 7};
    MinorMatrix3x3(counting, 2, 3, minor);
    // The minor comes without its position's sign: the cofactor at (2, 3) would be +6, and callers
    // apply ParitySign(2 + 3) = -1 themselves.
    EXPECT_EQ(minor.Re, -6);
    EXPECT_EQ(minor.Im, 0);
    minor = {7, 7};
    MinorMatrix3x3(counting, 0, 4, minor);  // outside 1..3: untouched
    EXPECT_EQ(minor.Re, 7);

    // Odd negative numbers matter because -3 % 2 is -1 in C++, so a test for a remainder of 1
    // would take -3 for even.
    struct Case { int n, sign; } cases[] = {{-3, -1}, {4, 1}, {0, 1}, {-2, 1}, {7, -1}, {1, -1}};
    for (const auto& c : cases) EXPECT_EQ(ParitySign(c.n), c.sign) << c.n;
}

TEST(InvertMatrix, InverseTimesMatrixIsTheIdentity) {
    TComplexMatrix2 inv2;
    EXPECT_TRUE(InvertMatrix2x2(Identity2, inv2));
    ExpectMatrixEq(inv2, Identity2);
    EXPECT_TRUE(InvertMatrix2x2(SampleS2, inv2));
    TComplexMatrix2 p2;
    MulMatrix2x2(inv2, SampleS2, p2);
    ExpectMatrixNear(p2, Identity2);

    TComplexMatrix3 inv3;
    EXPECT_TRUE(InvertMatrix3x3(SampleS3, inv3));
    TComplexMatrix3 p3;
    MulMatrix3x3(inv3, SampleS3, p3);
    ExpectMatrixNear(p3, Identity3);
    // Multiplied from the other side as well, since matrix products depend on the order.
    MulMatrix3x3(SampleS3, inv3, p3);
    ExpectMatrixNear(p3, Identity3);

    // In place: the inverse of the inverse is the matrix.
    TComplexMatrix3 m = SampleS3;
    // An element of the inverse depends on elements all over the input, so the routine must be
    // done reading m before it overwrites it.
    InvertMatrix3x3(m, m);
    InvertMatrix3x3(m, m);
    ExpectMatrixNear(m, SampleS3);
}

TEST(InvertMatrix, SingularOrRefusedDeterminantLeavesTheOutput) {
    // The second row is twice the first, so the determinant is (1+i)(4+4i) - (2+2i)^2 = 8i - 8i,
    // exactly 0.
    const TComplexMatrix2 singular2{{{1, 1}, {2, 2}, {2, 2}, {4, 4}}};
    TComplexMatrix2 r2 = Filled<4>(7);
    EXPECT_FALSE(InvertMatrix2x2(singular2, r2));
    ExpectMatrixEq(r2, Filled<4>(7));

    TComplexMatrix3 singular3;
    // Expanded along the first row, the determinant is 1*(-3) - 2*(-6) + 3*(-3) = 0. Small
    // integers are exact in a double, so no rounding error hides the zero.
    for (int k = 0; k < 9; ++k) singular3[k] = {double(k + 1), 0};  // rows in arithmetic progression
    TComplexMatrix3 r3 = Filled<9>(7);
    EXPECT_FALSE(InvertMatrix3x3(singular3, r3));
    ExpectMatrixEq(r3, Filled<9>(7));

    // A determinant beyond 1e100 is refused by the complex division: nothing is written.
    const TComplexMatrix2 huge{{{1e60, 0}, {0, 0}, {0, 0}, {1e60, 0}}};
    r2 = Filled<4>(7);
    // This matrix does have an inverse, with 1e-60 on the diagonal. It is refused for its
    // determinant of 1e120 and not because it is singular.
    EXPECT_FALSE(InvertMatrix2x2(huge, r2));
    ExpectMatrixEq(r2, Filled<4>(7));
}

TEST(ConvertSY, ZeroMatrixGivesTheIdentityAndTheMapIsItsOwnInverse) {
    TComplexMatrix2 y2;
    EXPECT_TRUE(ConvertSY2x2(TComplexMatrix2{}, y2));
    ExpectMatrixEq(y2, Identity2);

    TComplexMatrix2 back2;
    // With Y = (I + S)^-1 (I - S), I + Y is 2 (I + S)^-1 and I - Y is 2 (I + S)^-1 S. The same map
    // applied to Y therefore gives S again.
    ConvertSY2x2(SampleS2, y2);
    ConvertSY2x2(y2, back2);
    ExpectMatrixNear(back2, SampleS2);

    TComplexMatrix3 y3, back3;
    EXPECT_TRUE(ConvertSY3x3(SampleS3, y3));
    EXPECT_TRUE(ConvertSY3x3(y3, back3));
    ExpectMatrixNear(back3, SampleS3);

    // y = (I + S)^-1 (I - S) computed from the pieces gives the same.
    TComplexMatrix3 p, q, n, expected;
    AddDiagonal3x3({1, 0}, SampleS3, p);
    InvertMatrix3x3(p, q);
    DiagonalMinusMatrix3x3({1, 0}, SampleS3, n);
    // q and n are both built from S alone, so in exact arithmetic their order would not matter.
    // The tight tolerance below leaves room for little more than the last bits of rounding.
    MulMatrix3x3(q, n, expected);
    ExpectMatrixNear(y3, expected, 1e-15);
}

TEST(ConvertSY, SeriesImpedanceGivesItsAdmittanceMatrix) {
    // A series impedance z (normalised) between the ports: S11 = S22 = z/(z+2),
    // S21 = S12 = 2/(z+2); its normalised admittance matrix is (1/z) [[1, -1], [-1, 1]].
    const C z(0.6, 1.3);
    const C s11 = z / (z + 2.0), s21 = 2.0 / (z + 2.0), y = 1.0 / z;
    const TComplexMatrix2 s{{{s11.real(), s11.imag()}, {s21.real(), s21.imag()},
                             {s21.real(), s21.imag()}, {s11.real(), s11.imag()}}};
    TComplexMatrix2 got;
    // The expected matrix is itself singular, as its rows are negatives of each other, but I + S
    // is not: its eigenvalues are 2 and 2z/(z + 2). The conversion must therefore succeed. ASSERT
    // keeps a failure from comparing the unset matrix got.
    ASSERT_TRUE(ConvertSY2x2(s, got));
    ExpectMatrixNear(got, TComplexMatrix2{{{y.real(), y.imag()}, {-y.real(), -y.imag()},
                                           {-y.real(), -y.imag()}, {y.real(), y.imag()}}});
}

TEST(ConvertSY, SingularSumLeavesTheOutput) {
    // S11 = -1 (an ideal short) without transmission: I + S is singular.
    const TComplexMatrix2 shortS{{{-1, 0}, {0, 0}, {0, 0}, {0.2, 0}}};
    TComplexMatrix2 r = Filled<4>(7);
    // The first row of I + S is zero, so its determinant is 0 * 1.2 = 0.
    EXPECT_FALSE(ConvertSY2x2(shortS, r));
    ExpectMatrixEq(r, Filled<4>(7));

    TComplexMatrix3 minusIdentity;
    // S = -I makes I + S the zero matrix, the plainest singular case.
    ScaleMatrix3x3({-1, 0}, Identity3, minusIdentity);
    TComplexMatrix3 r3 = Filled<9>(7);
    EXPECT_FALSE(ConvertSY3x3(minusIdentity, r3));
    ExpectMatrixEq(r3, Filled<9>(7));
}

TEST(NormalizeMatrix3x3, RoundTripAndScaling) {
    // Three different impedances, so that a mixed-up port index changes the result. Element (row,
    // col) is scaled by the square root of the product of its two ports' impedances.
    const TPortImpedances3 z0{50, 75, 25};
    TComplexMatrix3 normalized, back;
    EXPECT_TRUE(NormalizeMatrix3x3(SampleS3, z0, normalized));
    EXPECT_TRUE(DenormalizeMatrix3x3(normalized, z0, back));
    ExpectMatrixNear(back, SampleS3, 1e-15);
    // Element (1, 2) is divided by sqrt(50*75), element (3, 3) by 25.
    EXPECT_NEAR(normalized[1].Re, SampleS3[1].Re / std::sqrt(50.0 * 75), 1e-17);
    EXPECT_NEAR(normalized[8].Im, SampleS3[8].Im / 25, 1e-17);
}

TEST(NormalizeMatrix3x3, UnusableImpedanceLeavesTheWholeMatrix) {
    // Port 2 at zero ohm: elements (1, 2) and on would divide by zero. Nothing is written, not
    // even element (1, 1), whose product is fine: an in-place call must not leave a matrix that
    // is scaled in part.
    struct Case { TPortImpedances3 z0; bool divide; } cases[] = {
        {{50, 0, 50}, true},
        {{50, 50, 0}, true},     // the last row only
        {{-50, 50, 50}, true},   // a negative product has no root, either direction
        {{-50, 50, 50}, false},
        {{50, 50, -25}, false},
        {{50, std::numeric_limits<double>::infinity(), 50}, false},
    };
    // Each row runs twice: into a separate output holding a marker, and in place. With -50 at port
    // 1, element (1, 1) still has a usable product of 2500, and the first failure is element (1,
    // 2) at -2500. The impedances therefore have to be checked before the first write.
    for (const auto& c : cases) {
        TComplexMatrix3 r = Filled<9>(7);
        EXPECT_FALSE(c.divide ? NormalizeMatrix3x3(SampleS3, c.z0, r) : DenormalizeMatrix3x3(SampleS3, c.z0, r));
        ExpectMatrixEq(r, Filled<9>(7));
        TComplexMatrix3 inPlace = SampleS3;
        EXPECT_FALSE(c.divide ? NormalizeMatrix3x3(inPlace, c.z0, inPlace) : DenormalizeMatrix3x3(inPlace, c.z0, inPlace));
        ExpectMatrixEq(inPlace, SampleS3);
    }
    // Zero is fine when multiplying.
    TComplexMatrix3 r = Filled<9>(7);
    EXPECT_TRUE(DenormalizeMatrix3x3(SampleS3, {0, 50, 50}, r));
    EXPECT_EQ(r[0].Re, 0);
    // Port 2 has 50 ohm, so the factor is sqrt(50 * 50), exactly 50, and the values can be
    // compared without a tolerance.
    EXPECT_EQ(r[4].Re, SampleS3[4].Re * 50);
}
