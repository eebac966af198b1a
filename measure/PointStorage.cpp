#include "measure/PointStorage.h"

#include "calibration/CalKitModel.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/UDeembed.h"
#include "core/ComplexMath.h"
#include "measure/DataSpaces.h"
#include "measure/SweepDriver.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <cstddef>

namespace quib {

namespace {

bool HasBits(uint32_t word, uint32_t bits) { return (word & bits) == bits; }

// The reading names a direction (0 or 2) and its point lies in every array the storage writes.
bool Storable(const TReading& r) {
    if (r.Slot != 0 && r.Slot != 2) return false;
    if (r.Direction != 0 && r.Direction != 2) return false;
    const int32_t i = r.Point;
    if (i < 0 || i >= Sweep.NumPoints) return false;
    const size_t n = static_cast<size_t>(i);
    for (const TComplexArray& a : Sweep.MeasS)
        if (n >= a.size()) return false;
    for (const TComplexArray& a : Calibration.UndeembeddedS)
        if (n >= a.size()) return false;
    return true;
}

// A reflection of direction slot `current` corrected with its own one-port terms, else with the
// active master calibration's, else left raw.
TComplex CorrectReflection(const TComplex& reading, int32_t i, int32_t current) {
    TComplex g = reading;
    if (HasBits(Calibration.CalStatus[static_cast<size_t>(current)], CalReflect)) {
        CorrectOnePort(reading, i, current, g);
    } else if (Calibration.MasterCalActive &&
               HasBits(Calibration.MasterCalStoredStatus[static_cast<size_t>(current / 2)], CalReflect)) {
        CorrectOnePort(reading, i, current + 1, g);
    }
    return g;
}

const TComplex& SlotValue(const std::array<TComplexArray, 4>& arrays, int32_t slot, int32_t i) {
    static const TComplex Zero{0, 0};
    const TComplexArray& a = arrays[static_cast<size_t>(slot)];
    return static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)] : Zero;
}

// A / B; A itself when the division is refused.
TComplex Quotient(const TComplex& a, const TComplex& b) {
    TComplex q = a;
    DivComplex(a, b, q);
    return q;
}

// The transmission reading R of point I in direction C (0 or 2) normalised with the isolation and
// thru readings that the direction's source code selects: Q before the thru standard's factor,
// and whether a thru takes part.
struct TNormalised {
    TComplex Q;
    bool WithThru = false;
};

TNormalised NormaliseTransmission(const TComplex& r, int32_t i, int32_t c) {
    const int32_t m = c + 1;
    const auto iso = [&](int32_t slot) { return SlotValue(Calibration.MeasIsolation, slot, i); };
    const auto thru = [&](int32_t slot) { return SlotValue(Calibration.MeasThru, slot, i); };
    TComplex a, b;
    switch (Calibration.CalSourceCode[static_cast<size_t>(c / 2)]) {
        case 1:
            SubComplex(r, iso(m), a);
            return {a, false};
        case 2:
            return {Quotient(r, thru(m)), true};
        case 3:
            SubComplex(r, iso(m), a);
            SubComplex(thru(m), iso(m), b);
            return {Quotient(a, b), true};
        case 4:
            SubComplex(r, iso(c), a);
            return {a, false};
        case 5:
            SubComplex(r, iso(c), a);
            SubComplex(thru(m), iso(c), b);
            return {Quotient(a, b), true};
        case 6:
            return {Quotient(r, thru(c)), true};
        case 7:
            SubComplex(r, iso(m), a);
            SubComplex(thru(c), iso(m), b);
            return {Quotient(a, b), true};
        case 8:
            SubComplex(r, iso(c), a);
            SubComplex(thru(c), iso(c), b);
            return {Quotient(a, b), true};
        default:
            return {r, false};
    }
}

// The enhanced thru correction's form and slot: 0 none, 1 source match, 2 source and load match.
int32_t EnhancedForm(uint32_t status) {
    if (!HasBits(status, CalReflect)) return 0;
    const int32_t option = Calibration.DisplayCalOption;
    const bool thruMatch = status & CalThruMatch;
    if (option == 1 || (option >= 2 && !thruMatch)) return 1;
    if (option >= 2 && thruMatch) return 2;
    return 0;
}

// S = Q (1 - G Es) T'(Es, 0) or Q (1 - G Es) / (1 - Es El) T'(Es, El), G being the reflection
// that the direction with transmission slot Slot measured, corrected with slot k, Es its source
// match and El the load match behind the thru.
TComplex EnhancedThru(const TComplex& q, int32_t i, int32_t slot, int32_t k, bool withLoadMatch) {
    TComplex g{0, 0};
    CorrectOnePort(Sweep.MeasS[static_cast<size_t>(slot) + 1][static_cast<size_t>(i)], i, k, g);
    TComplex es{0, 0}, el{0, 0}, ges, s, t{1, 0};
    CalcSourceMatchNeg(i, k, es);
    if (withLoadMatch) CorrectThruMatch(i, k, el);
    ApplyThruStd(es, el, t, i);
    MulComplex(g, es, ges);
    MulComplex(q, {1 - ges.Re, -ges.Im}, s);
    if (withLoadMatch) {
        TComplex esEl;
        MulComplex(es, el, esEl);
        DivComplex(s, {1 - esEl.Re, -esEl.Im}, s);
    }
    MulComplex(s, t, s);
    return s;
}

// TwoPortCorrectionDue with the driver looked up already: a transmission asks it once.
bool TwoPortDue(const TSweepDriver& driver) {
    if (!Sweep.BothDirectionsCalibrated || Calibration.DisplayCalOption < 3) return false;
    return driver.TwoPortCompleteOnTransmission(Sweep.SeqState, Sweep.SweepMask);
}

void StoreTwoPortPoint(int32_t i) {
    Correct12Term(i);
    DeembedPoints(i, 15, false);
    if (i == Sweep.NumPoints - 1) Sweep.S2PBufferValid = true;
}

}  // namespace

TReading ReadingOfPass(int32_t point, const TComplex& value) {
    return {point, Sweep.MeasDirection, Sweep.MeasSlot, value};
}

void StoreReflectionPoint(const TReading& r) {
    if (!Storable(r)) return;
    const int32_t i = r.Point;
    const size_t n = static_cast<size_t>(i);
    Sweep.MeasS[static_cast<size_t>(r.Slot) + 1][n] = r.Value;
    if (TwoPortCorrectionDueOnReflection()) {
        StoreTwoPortPoint(i);
        return;
    }
    const TComplex g = CorrectReflection(r.Value, i, r.Direction);
    if (r.Slot == 0) {
        Calibration.UndeembeddedS[1][n] = g;
        DeembedPoints(i, 1, true);
    } else {
        Calibration.UndeembeddedS[3][n] = g;
        DeembedPoints(i, 4, false);
    }
}

void StoreTransmissionPoint(const TReading& r) {
    if (!Storable(r)) return;
    const int32_t i = r.Point;
    const size_t n = static_cast<size_t>(i);
    const TSweepDriver& driver = ActiveSweepDriver();
    if (App.OperationMode == OperationModeTwoBridges && driver.HasOperationModes()) {
        // The external bridge's reading is the reflection at port 2. The bridges are driven
        // forward: the program's direction is forward again after it.
        StoreReflectionPoint({i, 2, 2, r.Value});
        Sweep.MeasDirection = 0;
        Sweep.MeasSlot = 0;
        return;
    }
    const int32_t slot = r.Slot;
    Sweep.MeasS[static_cast<size_t>(slot)][n] = r.Value;

    if (driver.RFIV()) {
        // The impedance reading is the ratio of the two channels, a reflection of the forward port.
        const TComplex g = Quotient(Sweep.MeasS[2][n], Sweep.MeasS[0][n]);
        Sweep.MeasS[1][n] = g;
        Calibration.UndeembeddedS[1][n] = CorrectReflection(g, i, 0);
        DeembedPoints(i, 1, true);
        return;
    }
    if (TwoPortDue(driver)) {
        StoreTwoPortPoint(i);
        return;
    }

    const TNormalised norm = NormaliseTransmission(r.Value, i, r.Direction);
    TComplex s = norm.Q;
    TComplex thruT{1, 0};
    if (norm.WithThru) {
        ApplyThruStd({0, 0}, {0, 0}, thruT, i);
        MulComplex(norm.Q, thruT, s);
    }
    if (Sweep.SweepKinds & 2) {
        const int32_t c = r.Direction, m = c + 1;
        int32_t form = EnhancedForm(Calibration.CalStatus[static_cast<size_t>(c)]);
        int32_t k = c;
        if (form == 0) {
            form = EnhancedForm(Calibration.CalStatus[static_cast<size_t>(m)]);
            k = m;
        }
        if (form != 0) s = EnhancedThru(norm.Q, i, slot, k, form == 2);
    }
    Calibration.UndeembeddedS[static_cast<size_t>(slot)][n] = s;
    DeembedPoints(i, 2 << slot, false);
}

bool TwoPortCorrectionDue() { return TwoPortDue(ActiveSweepDriver()); }

bool TwoPortCorrectionDueOnReflection() {
    if (!Sweep.BothDirectionsCalibrated || Calibration.DisplayCalOption < 3) return false;
    return ActiveSweepDriver().TwoPortCompleteOnReflection(Sweep.SeqState, Sweep.SweepMaskAtStart);
}

void StoreSpectrumTransmission(const TReading& r) {
    if (!Storable(r)) return;
    const int32_t i = r.Point, slot = r.Slot;
    Sweep.MeasS[static_cast<size_t>(slot)][static_cast<size_t>(i)] = r.Value;
    if (TComplex* block = DataSpaceBlock(slot)) block[i] = NormaliseTransmission(r.Value, i, r.Direction).Q;
}

void StoreSpectrumReflection(const TReading& r) {
    if (!Storable(r)) return;
    const int32_t i = r.Point, slot = r.Slot, d = r.Direction;
    Sweep.MeasS[static_cast<size_t>(slot) + 1][static_cast<size_t>(i)] = r.Value;
    TComplex l = r.Value;
    if (HasBits(Calibration.CalStatus[static_cast<size_t>(d)], CalReflect)) {
        l = {ScaleByCalTerm(i, d, r.Value.Re), 0};
    } else if (Calibration.MasterCalActive && HasBits(Calibration.CalStatus[static_cast<size_t>(d) + 1], CalReflect)) {
        l = {ScaleByCalTerm(i, d + 1, r.Value.Re), 0};
    }
    if (TComplex* block = DataSpaceBlock(slot + 1)) block[i] = l;
}

void StoreReading(TReadingKind kind, const TReading& reading) {
    switch (kind) {
        case TReadingKind::Transmission: StoreTransmissionPoint(reading); break;
        case TReadingKind::Reflection: StoreReflectionPoint(reading); break;
        case TReadingKind::SpectrumTransmission: StoreSpectrumTransmission(reading); break;
        case TReadingKind::SpectrumReflection: StoreSpectrumReflection(reading); break;
    }
}

}  // namespace quib
