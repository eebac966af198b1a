// emulator/model/ErrorBox.cpp
#include "emulator/model/ErrorBox.h"

#include <cmath>
#include <numbers>

namespace quib {

namespace {

// A term of magnitude Db (dB) at low frequencies that grows by Slope dB per 100 MHz, with a
// phase that starts at Degrees and turns with the delay (ns) of the path it comes from.
TPhasor Term(double db, double slope, double degrees, double delayNs, double hz) {
    const double x = std::min(hz / 1e8, 15.0);  // the slopes hold up to 1.5 GHz
    const double phase = degrees * std::numbers::pi / 180 - 2 * std::numbers::pi * hz * delayNs * 1e-9;
    return std::polar(std::pow(10.0, (db + slope * x) / 20), phase);
}

}  // namespace

TErrorTerms ErrorTermsAt(TErrorBoxKind box, double hz, bool reverse) {
    if (box == TErrorBoxKind::None) return {0, 0, 1.0, 0, 1.0, 0};
    hz = std::max(hz, 0.0);
    TErrorTerms e;
    if (!reverse) {
        e.Directivity = Term(-36, 1, 40, 0.35, hz);
        e.SourceMatch = Term(-21, 0.8, -60, 0.8, hz);
        e.ReflectionTracking = Term(-0.6, -0.3, 15, 2.4, hz);
        e.LoadMatch = Term(-23, 0.7, 110, 0.7, hz);
        e.TransmissionTracking = Term(-0.9, -0.35, -20, 3.1, hz);
    } else {
        e.Directivity = Term(-34, 1, -75, 0.4, hz);
        e.SourceMatch = Term(-19, 0.8, 150, 0.9, hz);
        e.ReflectionTracking = Term(-0.8, -0.3, -30, 2.6, hz);
        e.LoadMatch = Term(-22, 0.7, 20, 0.6, hz);
        e.TransmissionTracking = Term(-1.1, -0.35, 35, 3.0, hz);
    }
    // Leakage grows with frequency: -100 dB at 5 MHz, 20 dB per decade up to -50 dB.
    e.Leakage = std::polar(std::min(1e-5 * hz / 5e6, 10e-3 / std::sqrt(10)), reverse ? 2.1 : -1.2);
    return e;
}

TPhasor ReferencePathAt(TErrorBoxKind box, double hz) {
    if (box == TErrorBoxKind::None) return 1.0;
    return Term(-0.3, -0.2, 5, 1.2, std::max(hz, 0.0));
}

TPhasor RawQuotient(const TSParameters& dut, const TErrorTerms& e, bool transmission, bool reverse) {
    // Reverse: the same model with the ports exchanged.
    const TSParameters s = reverse ? TSParameters{dut.S22, dut.S12, dut.S21, dut.S11} : dut;
    if (!transmission) {
        const TPhasor gamma = s.S11 + s.S21 * s.S12 * e.LoadMatch / (1.0 - s.S22 * e.LoadMatch);
        return e.Directivity + e.ReflectionTracking * gamma / (1.0 - e.SourceMatch * gamma);
    }
    const TPhasor d = (1.0 - e.SourceMatch * s.S11) * (1.0 - e.LoadMatch * s.S22) -
                      e.SourceMatch * e.LoadMatch * s.S21 * s.S12;
    return e.Leakage + e.TransmissionTracking * s.S21 / d;
}

}  // namespace quib
