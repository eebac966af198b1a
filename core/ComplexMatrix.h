// core/ComplexMatrix.h
#pragma once
#include "state/FloatTypes.h"

#include <array>

namespace quib {

// Small fixed-size complex matrices of two- and three-port networks (S-parameters and their
// normalised admittance forms). Row-major: element (r, c), rows and columns counted from 1, lies
// at 2*(r-1) + (c-1), respectively 3*(r-1) + (c-1).
using TComplexMatrix2 = std::array<TComplex, 4>;
using TComplexMatrix3 = std::array<TComplex, 9>;

// Three real reference impedances, one per port, in ohms.
using TPortImpedances3 = std::array<double, 3>;

// Every operation copies its operands before it writes, so the output may be one of the inputs.
// All products, sums and quotients are those of ComplexMath.h and absorb arithmetic faults the
// same way: a faulting element part keeps what the output held. Nothing allocates.

// R = c*M, element by element.
void ScaleMatrix2x2(const TComplex& c, const TComplexMatrix2& m, TComplexMatrix2& r);
void ScaleMatrix3x3(const TComplex& c, const TComplexMatrix3& m, TComplexMatrix3& r);
// R = M + c*I.
void AddDiagonal2x2(const TComplex& c, const TComplexMatrix2& m, TComplexMatrix2& r);
void AddDiagonal3x3(const TComplex& c, const TComplexMatrix3& m, TComplexMatrix3& r);
// R = c*I - M.
void DiagonalMinusMatrix2x2(const TComplex& c, const TComplexMatrix2& m, TComplexMatrix2& r);
void DiagonalMinusMatrix3x3(const TComplex& c, const TComplexMatrix3& m, TComplexMatrix3& r);
// R = A*B; the three terms of a 3x3 element are summed in the order k = 1, 2, 3.
void MulMatrix2x2(const TComplexMatrix2& a, const TComplexMatrix2& b, TComplexMatrix2& r);
void MulMatrix3x3(const TComplexMatrix3& a, const TComplexMatrix3& b, TComplexMatrix3& r);

void DetMatrix2x2(const TComplexMatrix2& m, TComplex& d);
// M11 M22 M33 + M12 M23 M31 + M13 M32 M21 - M13 M31 M22 - M23 M32 M11 - M12 M21 M33, each triple
// formed as written and the terms accumulated left to right.
void DetMatrix3x3(const TComplexMatrix3& m, TComplex& d);
// Determinant of the 2x2 matrix left when row `row` and column `col` (1..3) are struck out. Row
// or column numbers outside 1..3 leave d as it was.
void MinorMatrix3x3(const TComplexMatrix3& m, int row, int col, TComplex& d);
// -1 for odd N, +1 for even N (negative N included).
int ParitySign(int n);

// M^-1 by cofactors. A determinant of magnitude exactly zero, or one the complex division
// refuses (a part beyond 1e100), leaves R as it was; the result says whether R was written.
bool InvertMatrix2x2(const TComplexMatrix2& m, TComplexMatrix2& r);
bool InvertMatrix3x3(const TComplexMatrix3& m, TComplexMatrix3& r);

// R = (I + M)^-1 (I - M): a normalised S-matrix to the normalised admittance matrix and back
// (the map is its own inverse). When I + M cannot be inverted, R is left as it was and the
// result is false.
bool ConvertSY2x2(const TComplexMatrix2& m, TComplexMatrix2& r);
bool ConvertSY3x3(const TComplexMatrix3& m, TComplexMatrix3& r);

// R(i,j) = M(i,j) / sqrt(Z0(i)*Z0(j)), respectively * sqrt(Z0(i)*Z0(j)), row by row. The callers
// pass positive impedances; when any product cannot be used (negative, not finite, or zero for
// the division) nothing is written, R keeps all it held, and the result is false.
bool NormalizeMatrix3x3(const TComplexMatrix3& m, const TPortImpedances3& z0, TComplexMatrix3& r);
bool DenormalizeMatrix3x3(const TComplexMatrix3& m, const TPortImpedances3& z0, TComplexMatrix3& r);

}  // namespace quib
