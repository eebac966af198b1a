// calibration/ErrorCorrection.cpp
#include "calibration/ErrorCorrection.h"

#include "calibration/CalKitModel.h"
#include "calibration/CalibrationView.h"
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

// One direction's transmission normalised to the tracking: (reading - isolation) over the thru
// reading less the same isolation, times the thru standard's factor between the source match
// Es and the load match El, over (1 - Es El).
struct TDirectionTerms {
    TComplex Es, El, N;
    bool Valid = false;
};

TDirectionTerms TransmissionTerms(int32_t direction, const TComplex& reading, int32_t point, const TComplex& thruT,
                                  const TComplex& thruR) {
    TDirectionTerms d;
    const size_t base = static_cast<size_t>(3 * direction);
    const int32_t reflectSlot = Calibration.CalSourceSlots[base];
    const int32_t thruSlot = Calibration.CalSourceSlots[base + 1];
    const int32_t matchSlot = Calibration.CalSourceSlots[base + 2];
    const TOnePortTerms k = Terms(reflectSlot, point);
    const TComplex* thru = At(Calibration.MeasThru, thruSlot, point);
    const TComplex* match = At(Calibration.MeasThruMatch, matchSlot, point);
    if (!k.Valid() || !thru || !match) return d;

    const TComplex iso = Isolation(direction, point);
    TComplex t, tracking;
    SubComplex(reading, iso, t);
    SubComplex(*thru, iso, tracking);
    DivComplex(t, tracking, t);

    d.Es = SourceMatch(k);
    d.El = {0, 0};
    DeembedThruModel(thruT, thruR, OnePort(k, *match), d.El);
    TComplex factor{1, 0}, esEl;
    ApplyThruModel(thruT, thruR, d.Es, d.El, factor);
    MulComplex(t, factor, t);
    MulComplex(d.Es, d.El, esEl);
    d.N = t;
    DivComplex(t, {1 - esEl.Re, -esEl.Im}, d.N);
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
    if (TCalibrationView* view = CalibrationView()) {
        if (point == 0) view->ShowTwelveTermIndicator(true);
        if (point == Sweep.NumPoints - 1) view->ShowTwelveTermIndicator(false);
    }
    if (!MeasuredPointExists(point)) return;
    const size_t i = static_cast<size_t>(point);

    // The thru standard once for the point; both directions use it twice.
    TComplex thruT, thruR;
    GetThruModel(thruT, thruR, point);
    const TDirectionTerms f = TransmissionTerms(0, Sweep.MeasS[0][i], point, thruT, thruR);
    const TDirectionTerms r = TransmissionTerms(1, Sweep.MeasS[2][i], point, thruT, thruR);
    if (!f.Valid || !r.Valid) return;
    const TOnePortTerms kf = Terms(Calibration.CalSourceSlots[0], point);
    const TOnePortTerms kr = Terms(Calibration.CalSourceSlots[3], point);
    const TComplex n11 = Normalized(kf, Sweep.MeasS[1][i]);
    const TComplex n22 = Normalized(kr, Sweep.MeasS[3][i]);
    const TComplex& n21 = f.N;
    const TComplex& n12 = r.N;

    // D = (1 + EsF N11)(1 + EsR N22) - ElF ElR N12 N21.
    TComplex a, b, d, e, n12n21;
    MulComplex(f.Es, n11, a);
    MulComplex(r.Es, n22, b);
    MulComplex({1 + a.Re, a.Im}, {1 + b.Re, b.Im}, d);
    MulComplex(n12, n21, n12n21);
    MulComplex(f.El, r.El, e);
    MulComplex(e, n12n21, e);
    SubComplex(d, e, d);

    // Transmission of one direction: N (1 + Nr (EsR - El)) / D with Nr the other direction's
    // normalised reflection, EsR its source match and El this direction's load match.
    const auto transmission = [&d](const TComplex& n, const TComplex& nr, const TComplex& esr, const TComplex& el,
                                   TComplex& out) {
        TComplex t, num;
        SubComplex(esr, el, t);
        MulComplex(nr, t, t);
        MulComplex(n, {1 + t.Re, t.Im}, num);
        DivComplex(num, d, out);
    };
    // Reflection of one direction: (N (1 + Nr EsR) - N12 N21 El) / D, NrEsR given as `other`.
    const auto reflection = [&d, &n12n21](const TComplex& n, const TComplex& other, const TComplex& el, TComplex& out) {
        TComplex t, num;
        MulComplex(n, {1 + other.Re, other.Im}, num);
        MulComplex(n12n21, el, t);
        SubComplex(num, t, num);
        DivComplex(num, d, out);
    };
    transmission(n21, n22, r.Es, f.El, Calibration.CorrectedS[0][i]);
    reflection(n11, b, f.El, Calibration.CorrectedS[1][i]);
    transmission(n12, n11, f.Es, r.El, Calibration.CorrectedS[2][i]);
    reflection(n22, a, r.El, Calibration.CorrectedS[3][i]);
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
