// core/ComplexMatrix.cpp
#include "core/ComplexMatrix.h"

#include "core/ComplexMath.h"

#include <cmath>

namespace quib {

namespace {

// Arithmetic on 2x2 and 3x3 complex matrices: scaling, products, determinants, inverses, the
// conversion (1 + M)^-1 (1 - M) and scaling by port impedances. The element arithmetic goes
// through the operations of ComplexMath, which leave an output part as it was when it would
// overflow or be invalid. Matrix operands are copied before the result is written, so a result may
// be the same object as an operand. The conversions build on the inverses, which test the
// determinant before writing; false from either leaves the result untouched.
constexpr TComplex One{1, 0};

// Element (r, c), counted from 1.
constexpr int At2(int r, int c) { return 2 * (r - 1) + (c - 1); }
// Elements lie row by row: (2, 3) is at 3 * 1 + 2 = 5. The indices are not range-checked.
constexpr int At3(int r, int c) { return 3 * (r - 1) + (c - 1); }

// Whether DivComplex takes b as a divisor (it returns without writing otherwise).
bool DivisorAccepted(const TComplex& b) {
    // Must stay in step with the test in DivComplex. If that refused a divisor accepted here, an
    // inverse would report success with elements never written.
    return !std::isnan(b.Re) && !std::isnan(b.Im) && std::fabs(b.Re) <= 1e100 && std::fabs(b.Im) <= 1e100;
}

// A determinant the cofactor quotients can be divided by: not exactly zero in magnitude and not
// refused by the division guard.
bool UsableDeterminant(const TComplex& d) { return AbsComplex(d) != 0 && DivisorAccepted(d); }

}  // namespace

void ScaleMatrix2x2(const TComplex& c, const TComplexMatrix2& m, TComplexMatrix2& r) {
    // The factor is copied too, because it may be an element of r, which the loop overwrites.
    const TComplex s = c;
    const TComplexMatrix2 x = m;
    for (int k = 0; k < 4; ++k) MulComplex(s, x[k], r[k]);
}

void ScaleMatrix3x3(const TComplex& c, const TComplexMatrix3& m, TComplexMatrix3& r) {
    const TComplex s = c;
    const TComplexMatrix3 x = m;
    for (int k = 0; k < 9; ++k) MulComplex(s, x[k], r[k]);
}

void AddDiagonal2x2(const TComplex& c, const TComplexMatrix2& m, TComplexMatrix2& r) {
    const TComplex s = c;
    const TComplexMatrix2 x = m;
    // Fills in the elements off the diagonal, and gives a diagonal sum that faults the old element
    // to keep.
    r = x;
    for (int k = 1; k <= 2; ++k) AddComplex(s, x[At2(k, k)], r[At2(k, k)]);
}

void AddDiagonal3x3(const TComplex& c, const TComplexMatrix3& m, TComplexMatrix3& r) {
    const TComplex s = c;
    const TComplexMatrix3 x = m;
    r = x;
    for (int k = 1; k <= 3; ++k) AddComplex(s, x[At3(k, k)], r[At3(k, k)]);
}

void DiagonalMinusMatrix2x2(const TComplex& c, const TComplexMatrix2& m, TComplexMatrix2& r) {
    const TComplex s = c;
    const TComplexMatrix2 x = m;
    // Negates the whole matrix, then the next loop replaces the diagonal by c minus the element.
    // With c = 1, a diagonal 0.25 becomes 0.75 and an off-diagonal 0.5 becomes -0.5.
    for (int k = 0; k < 4; ++k) ScaleComplex(x[k], -1, r[k]);
    for (int k = 1; k <= 2; ++k) SubComplex(s, x[At2(k, k)], r[At2(k, k)]);
}

void DiagonalMinusMatrix3x3(const TComplex& c, const TComplexMatrix3& m, TComplexMatrix3& r) {
    const TComplex s = c;
    const TComplexMatrix3 x = m;
    for (int k = 0; k < 9; ++k) ScaleComplex(x[k], -1, r[k]);
    for (int k = 1; k <= 3; ++k) SubComplex(s, x[At3(k, k)], r[At3(k, k)]);
}

void MulMatrix2x2(const TComplexMatrix2& a, const TComplexMatrix2& b, TComplexMatrix2& r) {
    const TComplexMatrix2 x = a, y = b;
    for (int row = 1; row <= 2; ++row)
        for (int col = 1; col <= 2; ++col) {
            TComplex p1, p2;
            MulComplex(x[At2(row, 1)], y[At2(1, col)], p1);
            MulComplex(x[At2(row, 2)], y[At2(2, col)], p2);
            AddComplex(p1, p2, r[At2(row, col)]);
        }
}

void MulMatrix3x3(const TComplexMatrix3& a, const TComplexMatrix3& b, TComplexMatrix3& r) {
    // Both operands are copied, since each element of r needs a full row and column of the old
    // values.
    const TComplexMatrix3 x = a, y = b;
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 3; ++col) {
            TComplex p1, p2, p3;
            MulComplex(x[At3(row, 1)], y[At3(1, col)], p1);
            MulComplex(x[At3(row, 2)], y[At3(2, col)], p2);
            MulComplex(x[At3(row, 3)], y[At3(3, col)], p3);
            AddComplex3(p1, p2, p3, r[At3(row, col)]);
        }
}

void DetMatrix2x2(const TComplexMatrix2& m, TComplex& d) {
    const TComplexMatrix2 x = m;
    TComplex p1, p2;
    MulComplex(x[At2(1, 1)], x[At2(2, 2)], p1);
    MulComplex(x[At2(1, 2)], x[At2(2, 1)], p2);
    SubComplex(p1, p2, d);
}

void DetMatrix3x3(const TComplexMatrix3& m, TComplex& d) {
    const TComplexMatrix3 x = m;
    auto e = [&x](int r, int c) -> const TComplex& { return x[At3(r, c)]; };
    // The rule of Sarrus: t1 to t3 are the products along the falling diagonals, added; t4 to t6
    // those along the rising ones, subtracted.
    TComplex t1, t2, t3, t4, t5, t6, s;
    MulComplex3(e(1, 1), e(2, 2), e(3, 3), t1);
    MulComplex3(e(1, 2), e(2, 3), e(3, 1), t2);
    MulComplex3(e(1, 3), e(3, 2), e(2, 1), t3);
    MulComplex3(e(1, 3), e(3, 1), e(2, 2), t4);
    MulComplex3(e(2, 3), e(3, 2), e(1, 1), t5);
    MulComplex3(e(1, 2), e(2, 1), e(3, 3), t6);
    AddComplex3(t1, t2, t3, s);
    SubComplex(s, t4, s);
    SubComplex(s, t5, s);
    SubComplex(s, t6, d);
}

void MinorMatrix3x3(const TComplexMatrix3& m, int row, int col, TComplex& d) {
    // An index outside 1 to 3 leaves d as it was.
    if (row < 1 || row > 3 || col < 1 || col > 3) return;
    // The two rows and columns that remain, in ascending order: row 2 leaves 1 and 3. The minor
    // carries no cofactor sign; InvertMatrix3x3 applies it.
    const int r1 = row == 1 ? 2 : 1, r2 = row == 3 ? 2 : 3;
    const int c1 = col == 1 ? 2 : 1, c2 = col == 3 ? 2 : 3;
    const TComplexMatrix3 x = m;
    TComplex p1, p2;
    MulComplex(x[At3(r1, c1)], x[At3(r2, c2)], p1);
    MulComplex(x[At3(r1, c2)], x[At3(r2, c1)], p2);
    SubComplex(p1, p2, d);
}

// Compared with 0 rather than 1 because the remainder of a negative odd number is -1.
int ParitySign(int n) { return (n % 2 != 0) ? -1 : 1; }

bool InvertMatrix2x2(const TComplexMatrix2& m, TComplexMatrix2& r) {
    const TComplexMatrix2 x = m;
    TComplex d;
    DetMatrix2x2(x, d);
    if (!UsableDeterminant(d)) return false;
    // The minus signs of the off-diagonal elements are carried by the divisor. For rows (2, 1) and
    // (1, 1) the determinant is 1, and the inverse has rows (1, -1) and (-1, 2).
    const TComplex minusD{-d.Re, -d.Im};
    DivComplex(x[At2(2, 2)], d, r[At2(1, 1)]);
    DivComplex(x[At2(1, 2)], minusD, r[At2(1, 2)]);
    DivComplex(x[At2(2, 1)], minusD, r[At2(2, 1)]);
    DivComplex(x[At2(1, 1)], d, r[At2(2, 2)]);
    return true;
}

bool InvertMatrix3x3(const TComplexMatrix3& m, TComplexMatrix3& r) {
    const TComplexMatrix3 x = m;
    TComplex d;
    DetMatrix3x3(x, d);
    if (!UsableDeterminant(d)) return false;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            TComplex minor, divisor;
            MinorMatrix3x3(x, i, j, minor);
            // The cofactor sign goes into the divisor: i + j = 3 divides the minor by -d.
            ScaleComplex(d, ParitySign(i + j), divisor);
            // Stored at (j, i), not (i, j): the inverse uses the transposed cofactors.
            DivComplex(minor, divisor, r[At3(j, i)]);
        }
    return true;
}

bool ConvertSY2x2(const TComplexMatrix2& m, TComplexMatrix2& r) {
    const TComplexMatrix2 x = m;
    TComplexMatrix2 p, q{}, n;
    AddDiagonal2x2(One, x, p);
    if (!InvertMatrix2x2(p, q)) return false;
    DiagonalMinusMatrix2x2(One, x, n);
    MulMatrix2x2(q, n, r);
    return true;
}

// The 3x3 form of ConvertSY2x2, with the same formula and the same failure rule.
bool ConvertSY3x3(const TComplexMatrix3& m, TComplexMatrix3& r) {
    const TComplexMatrix3 x = m;
    TComplexMatrix3 p, q{}, n;
    AddDiagonal3x3(One, x, p);
    if (!InvertMatrix3x3(p, q)) return false;
    DiagonalMinusMatrix3x3(One, x, n);
    MulMatrix3x3(q, n, r);
    return true;
}

namespace {

// Scales element (i, j) by sqrt(Z0(i)*Z0(j)) or its inverse, row by row. Every product is
// checked before anything is written: one that cannot be used (where the division or the root
// would fault) leaves R as it was, so an in-place call never ends with a matrix that is half
// scaled.
bool ScaleByPortImpedances(const TComplexMatrix3& m, const TPortImpedances3& z0, bool divide, TComplexMatrix3& r) {
    const TComplexMatrix3 x = m;
    const TPortImpedances3 z = z0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double product = z[i] * z[j];
            // A zero product is refused only when dividing; when multiplying it simply scales the
            // element to zero.
            if (!std::isfinite(product) || product < 0 || (divide && product == 0)) return false;
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // For ports of 50 and 200 the root is 100, so the element between them is multiplied
            // by 0.01 or by 100. On the diagonal the root is the port's own impedance.
            const double root = std::sqrt(z[i] * z[j]);
            ScaleComplex(x[3 * i + j], divide ? 1 / root : root, r[3 * i + j]);
        }
    return true;
}

}  // namespace

// Divides by the roots, so a diagonal element equal to its port's impedance becomes 1. False, with
// r untouched, when a product of two impedances is zero, negative or not finite.
bool NormalizeMatrix3x3(const TComplexMatrix3& m, const TPortImpedances3& z0, TComplexMatrix3& r) {
    return ScaleByPortImpedances(m, z0, true, r);
}

// Multiplies by the same roots and so undoes NormalizeMatrix3x3, up to rounding, when given the
// same z0.
bool DenormalizeMatrix3x3(const TComplexMatrix3& m, const TPortImpedances3& z0, TComplexMatrix3& r) {
    return ScaleByPortImpedances(m, z0, false, r);
}

}  // namespace quib
