// calibration/MeasurementSimulation.cpp
#include "calibration/MeasurementSimulation.h"

#include "calibration/ErrorCorrection.h"
#include "calibration/UDeembed.h"
#include "core/ComplexMath.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quib {

namespace {

TComplex Mul(const TComplex& a, const TComplex& b) {
    TComplex out;
    MulComplex(a, b, out);
    return out;
}

TComplex OneMinus(const TComplex& z) { return {1 - z.Re, -z.Im}; }

// A / B, A itself when the division is refused.
TComplex Div(const TComplex& a, const TComplex& b) {
    TComplex q = a;
    DivComplex(a, b, q);
    return q;
}

struct TDevice {
    TComplex S11, S21, S12, S22;
};

// The calibration slots of one direction's reflect terms, thru and thru match.
struct TDirectionSlots {
    int32_t Reflect, Thru, Match;
};

// The raw readings of one direction: the device seen from the driving port has the reflection
// SDrive, the transmission SThrough towards the far port, SBack back from it and SFar at it.
void MeasureDirection(int32_t i, const TDirectionSlots& dir, const TComplex& sDrive, const TComplex& sThrough,
                      const TComplex& sBack, const TComplex& sFar, TComplex& reflection, TComplex& transmission) {
    TComplex el{0, 0}, es{0, 0};
    CalcLoadMatch(i, dir.Reflect, dir.Match, el);
    CalcSourceMatchNeg(i, dir.Reflect, es);
    // Gin = S11 + S21 S12 El / (1 - S22 El)
    const TComplex farEl = OneMinus(Mul(sFar, el));
    const TComplex through = Mul(Mul(sThrough, sBack), el);
    const TComplex seen = Div(through, farEl);
    const TComplex gin = {sDrive.Re + seen.Re, sDrive.Im + seen.Im};
    reflection = {0, 0};
    UncorrectOnePort(gin, i, dir.Reflect, reflection);
    // X = (1 - Es El) / (1 - Es Gin) S21 / (1 - S22 El); reading = X thru / ApplyThruStd(Es, El)
    const TComplex x = Div(Mul(Div(OneMinus(Mul(es, el)), OneMinus(Mul(es, gin))), sThrough), farEl);
    TComplex thruFactor{1, 0};
    ApplyThruStd(es, el, thruFactor, i);
    const TComplexArray& thru = Calibration.MeasThru[static_cast<size_t>(dir.Thru)];
    const TComplex thruReading = static_cast<size_t>(i) < thru.size() ? thru[static_cast<size_t>(i)] : TComplex{0, 0};
    transmission = Div(Mul(x, thruReading), thruFactor);
}

}  // namespace

TSimulationResult SimulateTwoPortMeasurement() {
    TSimulationResult result;
    result.Status = SimNotAvailableText;
    if (!SelectCalibrationSources()) return result;
    result.Status = SimAvailableText;

    const std::array<const std::string*, 4> texts{&Calibration.Sim11, &Calibration.Sim21, &Calibration.Sim12,
                                                  &Calibration.Sim22};
    for (int32_t k = 0; k < 4; ++k) {
        if (!CompileSimExpression(k, *texts[static_cast<size_t>(k)], result.Error)) {
            result.FailedExpression = k;
            return result;
        }
    }

    const int32_t n = std::max(Sweep.NumPoints, 0);
    for (TComplexArray& a : Sweep.MeasS)
        if (a.size() < static_cast<size_t>(n)) a.resize(static_cast<size_t>(n));
    const std::array<int32_t, 6>& s = Calibration.CalSourceSlots;
    const TDirectionSlots forward{s[0], s[1], s[2]}, reverse{s[3], s[4], s[5]};
    for (int32_t i = 0; i < n; ++i) {
        TDevice d;
        for (int32_t k = 0; k < 4; ++k) {
            TComplex& z = k == 0 ? d.S11 : k == 1 ? d.S21 : k == 2 ? d.S12 : d.S22;
            z = {0, 0};
            EvalSimExpression(k, i, z);
        }
        TComplex m11, m21, m22, m12;
        MeasureDirection(i, forward, d.S11, d.S21, d.S12, d.S22, m11, m21);
        MeasureDirection(i, reverse, d.S22, d.S12, d.S21, d.S11, m22, m12);
        const size_t p = static_cast<size_t>(i);
        Sweep.MeasS[0][p] = m21;
        Sweep.MeasS[1][p] = m11;
        Sweep.MeasS[2][p] = m12;
        Sweep.MeasS[3][p] = m22;
    }
    Correct12TermAll();
    DeembedPoints(-1, 15, false);
    Display.RedrawRequested = true;
    result.Done = true;
    return result;
}

}  // namespace quib
