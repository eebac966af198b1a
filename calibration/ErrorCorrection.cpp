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

// Where the two-port correction finds its data: the first element of every array it reads and
// writes, resolved once for a range of points, so that the per-point work is arithmetic only.
// The isolation arrays are null when a direction has no isolation term.
struct TTwoPortSources {
    const TComplex *AF, *BF, *CF, *AR, *BR, *CR;
    const TComplex *ThruF, *ThruR, *MatchF, *MatchR, *IsoF, *IsoR;
    const TComplex *M21, *M11, *M12, *M22;
    TComplex *S21, *S11, *S12, *S22;
    size_t Count = 0;  // points every array covers
};

// The first element of a per-slot array when the slot exists and the array covers Count points.
const TComplex* Covering(const TSlotArrays& arrays, int32_t slot, size_t count) {
    if (slot < 0 || slot > 3) return nullptr;
    const TComplexArray& a = arrays[static_cast<size_t>(slot)];
    return a.size() >= count ? a.data() : nullptr;
}

// The isolation array of a direction (0 forward, 1 reverse): the current slot's when its status
// has the isolation bit, else the master slot's when the stored master status has it, else none.
const TComplex* IsolationSource(int32_t direction, size_t count, bool& missing) {
    const int32_t current = 2 * direction;
    int32_t slot = -1;
    if (Calibration.CalStatus[static_cast<size_t>(current)] & CalIsolation) slot = current;
    else if (Calibration.MasterCalStoredStatus[static_cast<size_t>(direction)] & CalIsolation) slot = current + 1;
    if (slot < 0) return nullptr;
    const TComplex* iso = Covering(Calibration.MeasIsolation, slot, count);
    if (!iso) missing = true;
    return iso;
}

// The sources of the points below Count; false when an array does not cover them.
bool ResolveTwoPortSources(size_t count, TTwoPortSources& src) {
    const std::array<int32_t, 6>& slots = Calibration.CalSourceSlots;
    const TCalibrationState& c = Calibration;
    src = {Covering(c.OnePortA, slots[0], count), Covering(c.OnePortB, slots[0], count),
           Covering(c.OnePortC, slots[0], count), Covering(c.OnePortA, slots[3], count),
           Covering(c.OnePortB, slots[3], count), Covering(c.OnePortC, slots[3], count),
           Covering(c.MeasThru, slots[1], count), Covering(c.MeasThru, slots[4], count),
           Covering(c.MeasThruMatch, slots[2], count), Covering(c.MeasThruMatch, slots[5], count),
           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, count};
    bool missing = false;
    src.IsoF = IsolationSource(0, count, missing);
    src.IsoR = IsolationSource(1, count, missing);
    for (const TComplexArray& a : Sweep.MeasS) missing = missing || a.size() < count;
    for (const TComplexArray& a : Calibration.UndeembeddedS) missing = missing || a.size() < count;
    if (missing || !src.AF || !src.BF || !src.CF || !src.AR || !src.BR || !src.CR || !src.ThruF || !src.ThruR ||
        !src.MatchF || !src.MatchR)
        return false;
    src.M21 = Sweep.MeasS[0].data();
    src.M11 = Sweep.MeasS[1].data();
    src.M12 = Sweep.MeasS[2].data();
    src.M22 = Sweep.MeasS[3].data();
    src.S21 = Calibration.UndeembeddedS[0].data();
    src.S11 = Calibration.UndeembeddedS[1].data();
    src.S12 = Calibration.UndeembeddedS[2].data();
    src.S22 = Calibration.UndeembeddedS[3].data();
    return true;
}

// The full two-port correction of point I, both directions side by side (lane 0 forward, lane 1
// reverse). Of each direction: the source match Es = -C/A, the load match El (the thru-match
// reading corrected and moved back through the thru standard), the normalised reflection
// (M - Ed)/Er and the transmission normalised to the tracking,
//   N = (reading - isolation) / (thru reading - isolation) * T(Es, El) / (1 - Es El),
// T(Es, El) = T (1 - Es El) / (1 - R (Es + El) + (R^2 - T^2) Es El) being the thru standard's
// factor between the two matches (the (1 - Es El) cancel). Then the 2x2 solve.
void CorrectTwoPortPoint(const TTwoPortSources& src, size_t i) {
    using namespace pointmath;
    TComplex thruT, thruR;
    GetThruModel(thruT, thruR, static_cast<int32_t>(i));
    const TPair a = Pair(src.AF[i], src.AR[i]), b = Pair(src.BF[i], src.BR[i]), c = Pair(src.CF[i], src.CR[i]);
    const TPair thru = Pair(src.ThruF[i], src.ThruR[i]), match = Pair(src.MatchF[i], src.MatchR[i]);
    const TPair iso = Pair(src.IsoF ? src.IsoF[i] : TComplex{0, 0}, src.IsoR ? src.IsoR[i] : TComplex{0, 0});
    const TPair zero = Both({0, 0}), t = Both(thruT), r = Both(thruR), tt = Mul(t, t);

    const TPair es = Neg(Quotient(c, a, zero));
    // The thru-match reading corrected, (B - A M) / (C M - 1), then moved back through the thru.
    const TPair matchNum = Sub(b, Mul(a, match));
    const TPair x = Quotient(matchNum, Sub(Mul(c, match), Both({1, 0})), matchNum);
    const bool reflectionFree = IsZero(thruR);
    const TPair el = reflectionFree ? Quotient(x, tt, zero) : Quotient(Sub(x, r), Add(Sub(tt, Mul(r, r)), Mul(r, x)), zero);
    const TPair esEl = Mul(es, el);
    const TPair thruDen = reflectionFree ? OneMinus(Mul(tt, esEl))
                                         : Add(Sub(Both({1, 0}), Mul(r, Add(es, el))), Mul(Sub(Mul(r, r), tt), esEl));
    const TPair num = Mul(Sub(Pair(src.M21[i], src.M12[i]), iso), t);
    const TPair n = Quotient(num, Mul(Sub(thru, iso), thruDen), num);
    // (M - Ed) / Er = A (A M - B) / (A - B C)
    const TPair nr = Quotient(Mul(a, Sub(Mul(a, Pair(src.M11[i], src.M22[i])), b)), Sub(a, Mul(b, c)), zero);

    const TComplex esF = Lane(es, 0), esR = Lane(es, 1), elF = Lane(el, 0), elR = Lane(el, 1);
    const TComplex n11 = Lane(nr, 0), n22 = Lane(nr, 1), n21 = Lane(n, 0), n12 = Lane(n, 1);
    // D = (1 + EsF N11)(1 + EsR N22) - ElF ElR N12 N21, the divisor of all four.
    const TComplex fa = Mul(esF, n11), rb = Mul(esR, n22);
    const TComplex n12n21 = Mul(n12, n21);
    const TDivisor d = MakeDivisor(Sub(Mul(OnePlus(fa), OnePlus(rb)), Mul(Mul(elF, elR), n12n21)));
    // A refused division keeps the corrected value the point had.
    const auto store = [&d](const TComplex& value, TComplex& out) { out = Divide(value, d, out); };
    // Transmission of one direction: N (1 + Nr (EsR - El)) / D with Nr the other direction's
    // normalised reflection, EsR its source match and El this direction's load match.
    store(Mul(n21, OnePlus(Mul(n22, Sub(esR, elF)))), src.S21[i]);
    store(Mul(n12, OnePlus(Mul(n11, Sub(esF, elR)))), src.S12[i]);
    // Reflection of one direction: (N (1 + Nr EsR) - N12 N21 El) / D.
    store(Sub(Mul(n11, OnePlus(rb)), Mul(n12n21, elF)), src.S11[i]);
    store(Sub(Mul(n22, OnePlus(fa)), Mul(n12n21, elR)), src.S22[i]);
}

bool HasBits(uint32_t word, uint32_t bits) { return (word & bits) == bits; }


}  // namespace

void CorrectOnePort(const TComplex& measured, int32_t point, TComplex& corrected) {
    CorrectOnePort(measured, point, Sweep.MeasDirection, corrected);
}

void CorrectOnePort(const TComplex& measured, int32_t point, int32_t slot, TComplex& corrected) {
    const TComplex m = measured;
    const TOnePortTerms k = Terms(slot, point);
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
    if (TCalibrationView* view = CalibrationView()) {
        if (point == 0) view->ShowTwelveTermIndicator(true);
        if (point == Sweep.NumPoints - 1) view->ShowTwelveTermIndicator(false);
    }
    TTwoPortSources src;
    if (point >= 0 && ResolveTwoPortSources(static_cast<size_t>(point) + 1, src))
        CorrectTwoPortPoint(src, static_cast<size_t>(point));
}

void Correct12TermAll() {
    const int32_t n = Sweep.NumPoints;
    TTwoPortSources src;
    if (n <= 0 || !ResolveTwoPortSources(static_cast<size_t>(n), src)) {
        // Arrays that do not cover the sweep: point by point, each as far as it is covered.
        for (int32_t i = 0; i < n; ++i) Correct12Term(i);
        return;
    }
    TCalibrationView* view = CalibrationView();
    if (view) view->ShowTwelveTermIndicator(true);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) CorrectTwoPortPoint(src, i);
    if (view) view->ShowTwelveTermIndicator(false);
}

double ScaleByCalTerm(int32_t point, double x) { return ScaleByCalTerm(point, Sweep.MeasDirection, x); }

double ScaleByCalTerm(int32_t point, int32_t s, double x) {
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
