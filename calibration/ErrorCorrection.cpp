// calibration/ErrorCorrection.cpp
#include "calibration/ErrorCorrection.h"

#include "calibration/CalKitModel.h"
#include "calibration/CalibrationView.h"
#include "calibration/PointArithmetic.h"
#include "core/ComplexMath.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <cstddef>

namespace quib {

namespace {

using TSlotArrays = std::array<TComplexArray, 4>;

// Value of a per-slot array at a point, or null when the slot or the point lies outside it.
const TComplex* At(const TSlotArrays& arrays, int32_t slot, int32_t point) {
    if (slot < 0 || slot > 3 || point < 0) return nullptr;
    const TComplexArray& a = arrays[static_cast<size_t>(slot)];
    if (static_cast<size_t>(point) >= a.size()) return nullptr;
    return &a[static_cast<size_t>(point)];
}

struct TOnePortTerms {
    const TComplex* A;
    const TComplex* B;
    const TComplex* C;
    bool Valid() const { return A && B && C; }
};

TOnePortTerms Terms(int32_t slot, int32_t point) {
    return {At(Calibration.OnePortA, slot, point), At(Calibration.OnePortB, slot, point),
            At(Calibration.OnePortC, slot, point)};
}

// (B - A M) / (C M - 1); the numerator when the division is refused.
TComplex OnePort(const TOnePortTerms& k, const TComplex& m) {
    TComplex am, num, cm;
    MulComplex(*k.A, m, am);
    SubComplex(*k.B, am, num);
    MulComplex(*k.C, m, cm);
    TComplex g = num;
    DivComplex(num, {cm.Re - 1, cm.Im}, g);
    return g;
}

TComplex SourceMatch(const TOnePortTerms& k) {
    TComplex q{0, 0};
    DivComplex(*k.C, *k.A, q);
    return {-q.Re, -q.Im};
}

TComplex Normalized(const TOnePortTerms& k, const TComplex& m) {
    TComplex v, bc, w, n{0, 0};
    MulComplex(*k.A, m, v);
    SubComplex(v, *k.B, v);
    MulComplex(*k.A, v, v);
    MulComplex(*k.B, *k.C, bc);
    SubComplex(*k.A, bc, w);
    DivComplex(v, w, n);
    return n;
}

// The isolation reading of a direction (0 forward, 1 reverse) at the point: the current slot's
// when its status has the isolation bit, else the master slot's when the stored master status
// has it, else zero.
TComplex Isolation(int32_t direction, int32_t point) {
    const int32_t current = 2 * direction;
    const TComplex* iso = nullptr;
    if (Calibration.CalStatus[static_cast<size_t>(current)] & CalIsolation)
        iso = At(Calibration.MeasIsolation, current, point);
    else if (Calibration.MasterCalStoredStatus[static_cast<size_t>(direction)] & CalIsolation)
        iso = At(Calibration.MeasIsolation, current + 1, point);
    return iso ? *iso : TComplex{0, 0};
}

// What the two-port correction needs of one direction at a point: the source match Es, the load
// match El behind the thru standard, the normalised reflection (M - Ed)/Er of the direction's
// reflection reading and its transmission reading normalised to the tracking,
//   N = (reading - isolation) / (thru reading - isolation) * T(Es, El) / (1 - Es El),
// T(Es, El) = T (1 - Es El) / (1 - R (Es + El) + (R^2 - T^2) Es El) being the thru standard's
// factor between the two matches (the (1 - Es El) cancel). Everything of the point is read once.
struct TDirectionTerms {
    TComplex Es, El, N, Reflection;
    bool Valid = false;
};

TDirectionTerms DirectionTerms(int32_t direction, const TComplex& transmission, const TComplex& reflection,
                               int32_t point, const TComplex& thruT, const TComplex& thruR) {
    using namespace pointmath;
    TDirectionTerms d;
    const size_t base = static_cast<size_t>(3 * direction);
    const TOnePortTerms k = Terms(Calibration.CalSourceSlots[base], point);
    const TComplex* thru = At(Calibration.MeasThru, Calibration.CalSourceSlots[base + 1], point);
    const TComplex* match = At(Calibration.MeasThruMatch, Calibration.CalSourceSlots[base + 2], point);
    if (!k.Valid() || !thru || !match) return d;
    const TComplex a = *k.A, b = *k.B, c = *k.C;

    d.Es = Neg(Quotient(c, a, {0, 0}));
    // The thru-match reading corrected, (B - A M) / (C M - 1), then moved back through the thru.
    const TComplex matchNum = Sub(b, Mul(a, *match));
    const TComplex x = Quotient(matchNum, Sub(Mul(c, *match), {1, 0}), matchNum);
    const TComplex tt = Mul(thruT, thruT);
    const bool reflectionFree = IsZero(thruR);
    d.El = reflectionFree ? Quotient(x, tt, {0, 0})
                          : Quotient(Sub(x, thruR), Add(Sub(tt, Mul(thruR, thruR)), Mul(thruR, x)), {0, 0});

    const TComplex esEl = Mul(d.Es, d.El);
    TComplex thruDen = OneMinus(Mul(tt, esEl));
    if (!reflectionFree)
        thruDen = Add(Sub({1, 0}, Mul(thruR, Add(d.Es, d.El))), Mul(Sub(Mul(thruR, thruR), tt), esEl));
    const TComplex iso = Isolation(direction, point);
    const TComplex num = Mul(Sub(transmission, iso), thruT);
    d.N = Quotient(num, Mul(Sub(*thru, iso), thruDen), num);
    // (M - Ed) / Er = A (A M - B) / (A - B C)
    d.Reflection = Quotient(Mul(a, Sub(Mul(a, reflection), b)), Sub(a, Mul(b, c)), {0, 0});
    d.Valid = true;
    return d;
}

bool HasBits(uint32_t word, uint32_t bits) { return (word & bits) == bits; }

bool MeasuredPointExists(int32_t point) {
    if (point < 0) return false;
    for (const TComplexArray& a : Sweep.MeasS)
        if (static_cast<size_t>(point) >= a.size()) return false;
    for (const TComplexArray& a : Calibration.CorrectedS)
        if (static_cast<size_t>(point) >= a.size()) return false;
    return true;
}

}  // namespace

void CorrectOnePort(const TComplex& measured, int32_t point, TComplex& corrected) {
    const TComplex m = measured;
    const TOnePortTerms k = Terms(Sweep.MeasDirection, point);
    corrected = k.Valid() ? OnePort(k, m) : m;
}

void UncorrectOnePort(const TComplex& gamma, int32_t point, int32_t slot, TComplex& raw) {
    const TComplex g = gamma;
    const TOnePortTerms k = Terms(slot, point);
    if (!k.Valid()) return;
    TComplex cg, num, den;
    AddComplex(*k.B, g, num);
    MulComplex(*k.C, g, cg);
    AddComplex(*k.A, cg, den);
    DivComplex(num, den, raw);
}

void CalcSourceMatchNeg(int32_t point, int32_t slot, TComplex& es) {
    const TOnePortTerms k = Terms(slot, point);
    if (k.Valid()) es = SourceMatch(k);
}

void NormalizeReflection(const TComplex& measured, int32_t point, int32_t slot, TComplex& n) {
    const TComplex m = measured;
    const TOnePortTerms k = Terms(slot, point);
    if (k.Valid()) n = Normalized(k, m);
}

void CalcLoadMatch(int32_t point, int32_t reflectSlot, int32_t matchSlot, TComplex& el) {
    const TOnePortTerms k = Terms(reflectSlot, point);
    const TComplex* match = At(Calibration.MeasThruMatch, matchSlot, point);
    if (!k.Valid() || !match) return;
    DeembedThruReflection(OnePort(k, *match), point, el);
}

void CorrectThruMatch(int32_t point, int32_t slot, TComplex& el) { CalcLoadMatch(point, slot, slot, el); }

void Correct12Term(int32_t point) {
    using namespace pointmath;
    if (TCalibrationView* view = CalibrationView()) {
        if (point == 0) view->ShowTwelveTermIndicator(true);
        if (point == Sweep.NumPoints - 1) view->ShowTwelveTermIndicator(false);
    }
    if (!MeasuredPointExists(point)) return;
    const size_t i = static_cast<size_t>(point);

    // The thru standard once for the point; both directions use it.
    TComplex thruT, thruR;
    GetThruModel(thruT, thruR, point);
    const TDirectionTerms f = DirectionTerms(0, Sweep.MeasS[0][i], Sweep.MeasS[1][i], point, thruT, thruR);
    const TDirectionTerms r = DirectionTerms(1, Sweep.MeasS[2][i], Sweep.MeasS[3][i], point, thruT, thruR);
    if (!f.Valid || !r.Valid) return;
    const TComplex& n11 = f.Reflection;
    const TComplex& n22 = r.Reflection;
    const TComplex& n21 = f.N;
    const TComplex& n12 = r.N;

    // D = (1 + EsF N11)(1 + EsR N22) - ElF ElR N12 N21, the divisor of all four.
    const TComplex a = Mul(f.Es, n11), b = Mul(r.Es, n22);
    const TComplex n12n21 = Mul(n12, n21);
    const TDivisor d = MakeDivisor(Sub(Mul(OnePlus(a), OnePlus(b)), Mul(Mul(f.El, r.El), n12n21)));
    // A refused division keeps the corrected value the point had.
    const auto store = [&d](const TComplex& num, TComplex& out) { out = Divide(num, d, out); };
    // Transmission of one direction: N (1 + Nr (EsR - El)) / D with Nr the other direction's
    // normalised reflection, EsR its source match and El this direction's load match.
    store(Mul(n21, OnePlus(Mul(n22, Sub(r.Es, f.El)))), Calibration.CorrectedS[0][i]);
    store(Mul(n12, OnePlus(Mul(n11, Sub(f.Es, r.El)))), Calibration.CorrectedS[2][i]);
    // Reflection of one direction: (N (1 + Nr EsR) - N12 N21 El) / D.
    store(Sub(Mul(n11, OnePlus(b)), Mul(n12n21, f.El)), Calibration.CorrectedS[1][i]);
    store(Sub(Mul(n22, OnePlus(a)), Mul(n12n21, r.El)), Calibration.CorrectedS[3][i]);
}

void Correct12TermAll() {
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) Correct12Term(i);
}

double ScaleByCalTerm(int32_t point, double x) {
    const int32_t s = Sweep.MeasDirection;
    const TComplex* shortReading = At(Calibration.MeasShort, s, point);
    const TComplex* openReading = At(Calibration.MeasOpen, s, point);
    const TComplex* loadReading = At(Calibration.MeasLoad, s, point);
    if (!shortReading || !openReading || !loadReading) return x;
    const double m = (shortReading->Re + openReading->Re) * 0.5;
    if (m == 0) return x;
    return (x - loadReading->Re) / m;
}

bool SelectCalibrationSources() {
    static constexpr uint32_t GroupBits[3] = {CalReflect, CalThru, CalThruMatch};
    for (size_t direction = 0; direction < 2; ++direction) {
        const int32_t current = static_cast<int32_t>(2 * direction);
        for (size_t group = 0; group < 3; ++group) {
            int32_t& slot = Calibration.CalSourceSlots[3 * direction + group];
            const uint32_t bits = GroupBits[group];
            if (HasBits(Calibration.CalStatus[static_cast<size_t>(current)], bits)) {
                slot = current;
                continue;
            }
            slot = current + 1;
            if (!HasBits(Calibration.MasterCalStoredStatus[direction], bits)) return false;
        }
    }
    return true;
}

bool HasReflectCalibration(int32_t slot) {
    if (slot < 0 || slot > 3) return false;
    return HasBits(Calibration.CalStatus[static_cast<size_t>(slot)], CalReflect) ||
           HasBits(Calibration.MasterCalStoredStatus[static_cast<size_t>(slot / 2)], CalReflect);
}

int32_t GetCalSourceCode(int32_t index) {
    if (index < 0 || index > 3) return 0;
    const uint32_t current = Calibration.CalStatus[static_cast<size_t>(index)];
    const uint32_t master = Calibration.MasterCalStoredStatus[static_cast<size_t>(index / 2)];
    const uint32_t row = (current & 0x18) >> 3;
    const uint32_t column = (master & 0x18) >> 3;
    return CalSourceTable[row * 4 + column];
}

void UpdateCalSourceCodes() {
    Calibration.CalSourceCode[0] = GetCalSourceCode(0);
    Calibration.CalSourceCode[1] = GetCalSourceCode(2);
}

}  // namespace quib
