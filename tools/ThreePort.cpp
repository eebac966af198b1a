// tools/ThreePort.cpp
#include "tools/ThreePort.h"

#include "files/DataFileReader.h"
#include "measure/DataSpaces.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// Element (r, c), counted from 1.
TComplex& At(TComplexMatrix3& m, int r, int c) { return m[size_t(3 * (r - 1) + (c - 1))]; }
// Elements lie row by row, so (2, 3) is at 3 * 1 + 2 = 5. The indices are not checked: callers
// keep r and c within 1..3.
const TComplex& At(const TComplexMatrix3& m, int r, int c) { return m[size_t(3 * (r - 1) + (c - 1))]; }
TComplex& At(TComplexMatrix2& m, int r, int c) { return m[size_t(2 * (r - 1) + (c - 1))]; }

TComplex Add(const TComplex& a, const TComplex& b) { return {a.Re + b.Re, a.Im + b.Im}; }
TComplex Sub(const TComplex& a, const TComplex& b) { return {a.Re - b.Re, a.Im - b.Im}; }

// An infinity or a NaN in either part makes the value unusable. Both reductions test their result
// with this before they store a point.
bool Finite(const TComplex& z) { return std::isfinite(z.Re) && std::isfinite(z.Im); }
template <size_t N>
bool Finite(const std::array<TComplex, N>& m) {
    return std::all_of(m.begin(), m.end(), [](const TComplex& z) { return Finite(z); });
}

// The three-port blocks hold the sweep's points.
bool ThreePortBlocksPresent() {
    // Block 10 + 3 r + c runs from 14 for S(1,1) to 22 for S(3,3). One absent block makes the
    // whole matrix unusable.
    for (int32_t b = 14; b <= 22; ++b)
        if (!DataSpaceBlock(b)) return false;
    return true;
}

}  // namespace

TPortAssignment UpdatePortAssignment(bool balancedInputs, int32_t portsItem) {
    TPortAssignment a;
    a.BalancedInputs = balancedInputs;
    // An item of -1, as a combo without a selection gives, counts as item 0.
    const int32_t item = std::clamp(portsItem, 0, 2);
    if (!balancedInputs) {
        // "1: in; 2+3: out", "2: in; 1+3: out", "3: in; 1+2: out"
        static constexpr std::array<std::array<int32_t, 3>, 3> table{{{1, 2, 3}, {2, 1, 3}, {3, 1, 2}}};
        const auto& row = table[size_t(item)];
        // Element 0 is a filler that lets P be indexed from 1. Item 1 gives P[1] = 2, P[2] = 1,
        // P[3] = 3: stored port 2 becomes row 1 of the reduction.
        a.P = {0, row[0], row[1], row[2]};
        a.Labels = row;
    } else {
        // "1+2: in; 3: out", "1+3: in; 2: out", "2+3: in; 1: out": the pair first on the picture.
        static constexpr std::array<std::array<int32_t, 3>, 3> table{{{3, 1, 2}, {2, 1, 3}, {1, 2, 3}}};
        const auto& row = table[size_t(item)];
        a.P = {0, row[0], row[1], row[2]};
        // The row starts with the single-ended port, but the picture wants it last. Item 1 has the
        // row {2, 1, 3} and so the labels {1, 3, 2}.
        a.Labels = {row[1], row[2], row[0]};
    }
    return a;
}

// Tied ports share one voltage, which adds columns 2 and 3, and their currents sum, which adds
// rows 2 and 3. Element (2, 2) therefore collects four admittances.
void CommonModeReduce(const TComplexMatrix3& y, TComplexMatrix2& m) {
    At(m, 1, 1) = At(y, 1, 1);
    At(m, 1, 2) = Add(At(y, 1, 2), At(y, 1, 3));
    At(m, 2, 1) = Add(At(y, 2, 1), At(y, 3, 1));
    At(m, 2, 2) = Add(Add(At(y, 2, 2), At(y, 2, 3)), Add(At(y, 3, 2), At(y, 3, 3)));
}

// The pair carries opposite currents and its voltage is the difference of the two port voltages,
// which is simple in impedances. With z22 = z33 = 60 and z23 = z32 = 10 the reduced element (2, 2)
// is 60 - 10 - 10 + 60 = 100.
bool DifferentialModeReduce(const TComplexMatrix3& y, TComplexMatrix2& m) {
    TComplexMatrix3 z{};
    if (!InvertMatrix3x3(y, z)) return false;
    TComplexMatrix2 zr{};
    At(zr, 1, 1) = At(z, 1, 1);
    At(zr, 1, 2) = Sub(At(z, 1, 2), At(z, 1, 3));
    At(zr, 2, 1) = Sub(At(z, 2, 1), At(z, 3, 1));
    At(zr, 2, 2) = Sub(Sub(At(z, 2, 2), At(z, 2, 3)), Sub(At(z, 3, 2), At(z, 3, 3)));
    return InvertMatrix2x2(zr, m);
}

bool ReduceToTwoPort(const TPortAssignment& a, bool commonMode) {
    // A negative point count is treated as an empty sweep: the loop is skipped and the buffers
    // become empty but valid.
    const size_t n = size_t(std::max(Sweep.NumPoints, 0));
    TComplex* s21 = DataSpaceBlock(0);
    TComplex* s11 = DataSpaceBlock(1);
    TComplex* s12 = DataSpaceBlock(2);
    TComplex* s22 = DataSpaceBlock(3);
    if (!s21 || !s11 || !s12 || !s22 || !ThreePortBlocksPresent()) return false;
    // The impedance of each row is that of the stored port the assignment puts there.
    const TPortImpedances3 z0{Tools.ThreePortRefImpedance[size_t(a.P[1] - 1)],
                              Tools.ThreePortRefImpedance[size_t(a.P[2] - 1)],
                              Tools.ThreePortRefImpedance[size_t(a.P[3] - 1)]};
    const TPortImpedances3 fifty{50, 50, 50};
    for (size_t i = 0; i < n; ++i) {
        TComplexMatrix3 s{};
        // Reading through P reorders rows and columns alike, so that row 1 is the single-ended
        // port whatever its stored number is.
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) GetThreePortPoint(int32_t(i), a.P[size_t(r)], a.P[size_t(c)], At(s, r, c));
        TComplexMatrix3 y{}, actual{}, y50{};
        // The reductions combine admittances of different ports, which needs one common reference.
        // The matrix therefore leaves its ports' own impedances and is expressed on 50 ohms before
        // it is reduced.
        if (!ConvertSY3x3(s, y) || !NormalizeMatrix3x3(y, z0, actual) || !DenormalizeMatrix3x3(actual, fifty, y50))
            continue;
        TComplexMatrix2 m{}, two{};
        if (commonMode)
            CommonModeReduce(y50, m);
        else if (!DifferentialModeReduce(y50, m))
            continue;
        // The conversion between S and normalised Y has the same form in both directions, so the
        // same routine leads back to S.
        if (!ConvertSY2x2(m, two) || !Finite(two)) continue;
        if (!a.BalancedInputs) {
            // Index 1 is the input.
            s11[i] = At(two, 1, 1);
            s12[i] = At(two, 1, 2);
            s21[i] = At(two, 2, 1);
            s22[i] = At(two, 2, 2);
        } else {
            // Index 1 is the output.
            s11[i] = At(two, 2, 2);
            // The reduction put the single-ended output at index 1 and the input pair at index 2.
            // Transmission from input to output is therefore element (1, 2), and the two
            // reflections change places as well.
            s21[i] = At(two, 1, 2);
            s12[i] = At(two, 2, 1);
            s22[i] = At(two, 1, 1);
        }
    }
    // Each buffer holds two traces end to end: S21 then S11 forward, S12 then S22 reverse. With
    // 201 points the second trace starts at index 201. Points skipped above are copied with their
    // earlier values.
    Sweep.S2PForward.assign(2 * n, TComplex{});
    Sweep.S2PReverse.assign(2 * n, TComplex{});
    std::copy_n(s21, n, Sweep.S2PForward.begin());
    std::copy_n(s11, n, Sweep.S2PForward.begin() + ptrdiff_t(n));
    std::copy_n(s12, n, Sweep.S2PReverse.begin());
    std::copy_n(s22, n, Sweep.S2PReverse.begin() + ptrdiff_t(n));
    Sweep.S2PBufferValid = true;
    Display.RedrawRequested = true;
    return true;
}

bool RenormalizeThreePort(const TPortImpedances3& from, const TPortImpedances3& to) {
    // Written as !(x > 0), the test also rejects a NaN. It runs before the first point is touched,
    // so a refused call leaves the data as they were.
    for (size_t k = 0; k < 3; ++k)
        if (!(from[k] > 0) || !(to[k] > 0) || !std::isfinite(from[k]) || !std::isfinite(to[k])) return false;
    if (!ThreePortBlocksPresent()) return false;
    const int32_t n = std::max(Sweep.NumPoints, 0);
    for (int32_t i = 0; i < n; ++i) {
        TComplexMatrix3 s{};
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) GetThreePortPoint(i, r, c, At(s, r, c));
        TComplexMatrix3 y{}, actual{}, renormalised{}, back{};
        if (!ConvertSY3x3(s, y) || !NormalizeMatrix3x3(y, from, actual) || !DenormalizeMatrix3x3(actual, to, renormalised) ||
            !ConvertSY3x3(renormalised, back) || !Finite(back))
            continue;
        // Writing starts once the whole chain has succeeded, so a point never mixes old and new
        // elements.
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) SetThreePortPoint(i, r, c, At(back, r, c));
    }
    // From is a reference and may be this very field, so it is overwritten only after its last
    // use.
    Tools.ThreePortRefImpedance = to;
    Display.RedrawRequested = true;
    return true;
}

void CopyTwoPortIntoThreePort(int32_t in, int32_t out) {
    if (in < 0 || in > 2 || out < 0 || out > 2) return;
    const size_t n = size_t(std::max(Sweep.NumPoints, 0));
    auto copy = [n](int32_t from, int32_t r, int32_t c) {
        const TComplex* source = DataSpaceBlock(from);
        // Nodes count from 0 here, hence the base 14. For in = 0 and out = 2, S21 goes to 14 + 3 *
        // 2 + 0 = 20, which is S(3,1).
        TComplex* target = DataSpaceBlock(14 + 3 * r + c);
        if (source && target) std::copy_n(source, n, target);
    };
    copy(1, in, in);    // S11
    copy(2, in, out);   // S12
    copy(0, out, in);   // S21
    copy(3, out, out);  // S22
}

bool CombineTwoPortFiles(const std::array<TCombineRow, 3>& rows, std::string& error) {
    for (const TCombineRow& row : rows) {
        // The loader works on a copy, which leaves the row's own name intact for the error text.
        std::string name = row.FileName;
        if (name.empty() || !LoadDataFile(TwoPortFile, 0, name)) {
            // Earlier rows may already have overwritten part of the blocks, so the former
            // three-port data cannot stay valid either.
            Sweep.S3PBufferValid = false;
            error = "Error: " + (row.FileName.empty() ? std::string("no file name") : row.FileName) +
                    " could not be loaded, no 3-port data combined!";
            return false;
        }
        // The copy must come before the next load, which reuses data spaces 0..3. With rows 0-1,
        // 0-2 and 1-2 the nine elements are filled and each reflection is written twice: S(1,1)
        // stays from the second row, S(2,2) and S(3,3) from the third.
        CopyTwoPortIntoThreePort(row.In, row.Out);
    }
    Sweep.S3PBufferValid = true;
    Tools.ThreePortRefImpedance = {50, 50, 50};
    return true;
}

}  // namespace quib
