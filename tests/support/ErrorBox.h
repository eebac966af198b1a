// tests/support/ErrorBox.h
#pragma once
#include "calibration/CalKitModel.h"
#include "state/CalibrationState.h"
#include "state/FloatTypes.h"
#include "state/SweepState.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>

namespace quib::test {

// The forward error model of a two-port analyzer, for feeding the correction readings whose
// true values are known.
using TCx = std::complex<double>;

inline TComplex ToT(TCx c) { return {c.real(), c.imag()}; }
inline TCx ToC(const TComplex& z) { return {z.Re, z.Im}; }

// The six error terms of one direction: directivity, reflection tracking, source match, load
// match, transmission tracking, isolation.
struct TPortErrors {
    TCx Ed, Er, Es, El, Et, Ex;
};

struct TTwoPort {
    TCx S11, S21, S12, S22;
};

// Raw readings of a device behind the error boxes, in the order S21, S11, S12, S22.
struct TRawReadings {
    TCx S21, S11, S12, S22;
};

inline TRawReadings MeasureThroughErrorBox(const TPortErrors& f, const TPortErrors& r, const TTwoPort& s) {
    const TCx det = s.S11 * s.S22 - s.S21 * s.S12;
    const TCx df = 1.0 - f.Es * s.S11 - f.El * s.S22 + f.Es * f.El * det;
    const TCx dr = 1.0 - r.Es * s.S22 - r.El * s.S11 + r.Es * r.El * det;
    return {f.Ex + f.Et * s.S21 / df, f.Ed + f.Er * (s.S11 - f.El * det) / df, r.Ex + r.Et * s.S12 / dr,
            r.Ed + r.Er * (s.S22 - r.El * det) / dr};
}

// Raw reading of a one-port reflection G behind the direction's one-port terms.
inline TCx MeasureReflection(const TPortErrors& e, TCx g) { return e.Ed + e.Er * g / (1.0 - e.Es * g); }

// Coefficients A, B, C of the one-port model M = (B + G) / (A + C G) for the terms.
inline void OnePortCoefficients(const TPortErrors& e, TCx& a, TCx& b, TCx& c) {
    a = 1.0 / (e.Er - e.Ed * e.Es);
    b = e.Ed * a;
    c = -e.Es * a;
}

// Error boxes that change from point to point, so that a mix-up of points shows.
inline TPortErrors ForwardErrors(int32_t i) {
    return {std::polar(0.05, 0.3 * i), std::polar(0.8, -0.2 * i + 0.1), std::polar(0.12, 1.1 + 0.05 * i),
            std::polar(0.09, -0.7 + 0.03 * i), std::polar(0.7, 0.4 - 0.1 * i), std::polar(1e-3, 0.2 * i)};
}

inline TPortErrors ReverseErrors(int32_t i) {
    return {std::polar(0.04, -0.25 * i + 0.5), std::polar(0.75, 0.15 * i), std::polar(0.1, -1.3 + 0.04 * i),
            std::polar(0.11, 0.6 - 0.02 * i), std::polar(0.65, -0.3 + 0.08 * i), std::polar(2e-3, 1 - 0.1 * i)};
}

// A device that is not symmetric, not matched and not unilateral.
inline TTwoPort SampleDevice(int32_t i) {
    return {std::polar(0.3, 0.2 + 0.1 * i), std::polar(0.6, -0.9 + 0.07 * i), std::polar(0.2, 0.4 - 0.05 * i),
            std::polar(0.45, 2.0 - 0.12 * i)};
}

// A number in [Lo, Hi) from the generator's raw output: the same sequence on every standard
// library, which the distributions of <random> do not promise.
inline double Uniform(std::mt19937& random, double lo, double hi) {
    return lo + (hi - lo) * (double(random()) / 4294967296.0);
}

// A quantity of random magnitude and phase behind a random delay of up to 3 ns: smooth over
// frequency, as a cable or a coupler would be, and the same at a frequency whatever the grid.
struct TRandomPhasor {
    double Magnitude = 0, Phase = 0, Delay = 0;
    TCx At(double f) const { return std::polar(Magnitude, Phase - 2 * std::numbers::pi * f * Delay); }
};

inline TRandomPhasor RandomPhasor(std::mt19937& random, double lo, double hi) {
    const double magnitude = Uniform(random, lo, hi),
                 phase = Uniform(random, -std::numbers::pi, std::numbers::pi);
    return {magnitude, phase, Uniform(random, 0, 3e-9)};
}

// The error box of one direction with random terms of the sizes a real test set has.
struct TRandomPortErrors {
    TRandomPhasor Ed, Er, Es, El, Et, Ex;
    TPortErrors At(double f) const { return {Ed.At(f), Er.At(f), Es.At(f), El.At(f), Et.At(f), Ex.At(f)}; }
};

inline TRandomPortErrors RandomPortErrors(std::mt19937& random) {
    TRandomPortErrors e;
    e.Ed = RandomPhasor(random, 0.02, 0.2);
    e.Er = RandomPhasor(random, 0.5, 1.0);
    e.Es = RandomPhasor(random, 0.02, 0.3);
    e.El = RandomPhasor(random, 0.02, 0.3);
    e.Et = RandomPhasor(random, 0.4, 1.0);
    e.Ex = RandomPhasor(random, 1e-4, 1e-2);
    return e;
}

// A random device: not symmetric, not matched, not unilateral.
struct TRandomTwoPort {
    TRandomPhasor S11, S21, S12, S22;
    TTwoPort At(double f) const { return {S11.At(f), S21.At(f), S12.At(f), S22.At(f)}; }
};

inline TRandomTwoPort RandomTwoPort(std::mt19937& random) {
    TRandomTwoPort d;
    d.S11 = RandomPhasor(random, 0.1, 0.8);
    d.S21 = RandomPhasor(random, 0.1, 0.9);
    d.S12 = RandomPhasor(random, 0.1, 0.9);
    d.S22 = RandomPhasor(random, 0.1, 0.8);
    return d;
}

// A followed by B (A's port 2 joined to B's port 1).
inline TTwoPort Cascade(const TTwoPort& a, const TTwoPort& b) {
    const TCx loop = 1.0 - a.S22 * b.S11;
    return {a.S11 + a.S12 * a.S21 * b.S11 / loop, a.S21 * b.S21 / loop, a.S12 * b.S12 / loop,
            b.S22 + b.S21 * b.S12 * a.S22 / loop};
}

// Every per-slot calibration array and the reading arrays sized for n points.
inline void SizeCalibrationArrays(int32_t n) {
    const size_t count = static_cast<size_t>(n);
    Sweep.NumPoints = n;
    for (auto* arrays : {&Calibration.MeasShort, &Calibration.MeasOpen, &Calibration.MeasLoad, &Calibration.MeasIsolation,
                         &Calibration.MeasThru, &Calibration.MeasThruMatch, &Calibration.OnePortA, &Calibration.OnePortB,
                         &Calibration.OnePortC, &Calibration.UndeembeddedS, &Sweep.MeasS})
        for (TComplexArray& a : *arrays) a.assign(count, TComplex{});
}

// The one-port terms of a direction into slot Slot at point I.
inline void InstallOnePort(int32_t slot, int32_t i, const TPortErrors& e) {
    TCx a, b, c;
    OnePortCoefficients(e, a, b, c);
    const size_t s = static_cast<size_t>(slot), k = static_cast<size_t>(i);
    Calibration.OnePortA[s][k] = ToT(a);
    Calibration.OnePortB[s][k] = ToT(b);
    Calibration.OnePortC[s][k] = ToT(c);
}

// A complete two-port calibration at point I: one-port terms, isolation, thru and thru-match
// readings of a thru standard (transmission T, reflection R), as the error boxes give them, into
// forward slot FwdSlot and reverse slot RevSlot.
inline void InstallTwoPortCalibration(int32_t i, const TPortErrors& f, const TPortErrors& r, TCx t, TCx refl,
                                      int32_t fwdSlot = 0, int32_t revSlot = 2) {
    InstallOnePort(fwdSlot, i, f);
    InstallOnePort(revSlot, i, r);
    const TRawReadings thru = MeasureThroughErrorBox(f, r, {refl, t, t, refl});
    const size_t fs = static_cast<size_t>(fwdSlot), rs = static_cast<size_t>(revSlot), k = static_cast<size_t>(i);
    Calibration.MeasThru[fs][k] = ToT(thru.S21);
    Calibration.MeasThruMatch[fs][k] = ToT(thru.S11);
    Calibration.MeasIsolation[fs][k] = ToT(f.Ex);
    Calibration.MeasThru[rs][k] = ToT(thru.S12);
    Calibration.MeasThruMatch[rs][k] = ToT(thru.S22);
    Calibration.MeasIsolation[rs][k] = ToT(r.Ex);
}

// The standards of the calibration kit at point I, as the kit model gives them.
struct TKitStandards {
    TCx Short, Open, Load, ThruT, ThruR;
};

inline TKitStandards KitStandards(int32_t i) {
    TComplex open, shortStd, load, t, r;
    GetOpenModel(i, open);
    GetShortModel(i, shortStd);
    GetLoadModel(i, load);
    GetThruModel(t, r, i);
    return {ToC(shortStd), ToC(open), ToC(load), ToC(t), ToC(r)};
}

// The raw readings of a full two-port calibration at point I, as the instrument behind the
// error boxes takes them: the standards on each port, the thru between the ports and the
// isolation (both ports loaded), into the current slots 0 (forward) and 2 (reverse).
inline void MeasureCalibrationStandards(int32_t i, const TPortErrors& f, const TPortErrors& r, const TKitStandards& k) {
    const size_t p = static_cast<size_t>(i);
    for (size_t slot : {size_t(0), size_t(2)}) {
        const TPortErrors& e = slot == 0 ? f : r;
        Calibration.MeasShort[slot][p] = ToT(MeasureReflection(e, k.Short));
        Calibration.MeasOpen[slot][p] = ToT(MeasureReflection(e, k.Open));
        Calibration.MeasLoad[slot][p] = ToT(MeasureReflection(e, k.Load));
    }
    const TRawReadings thru = MeasureThroughErrorBox(f, r, {k.ThruR, k.ThruT, k.ThruT, k.ThruR});
    Calibration.MeasThru[0][p] = ToT(thru.S21);
    Calibration.MeasThruMatch[0][p] = ToT(thru.S11);
    Calibration.MeasThru[2][p] = ToT(thru.S12);
    Calibration.MeasThruMatch[2][p] = ToT(thru.S22);
    Calibration.MeasIsolation[0][p] = ToT(f.Ex);
    Calibration.MeasIsolation[2][p] = ToT(r.Ex);
}

// A device measured through the error boxes into the raw readings Sweep.MeasS at point I.
inline void MeasureDevice(int32_t i, const TPortErrors& f, const TPortErrors& r, const TTwoPort& dut) {
    const TRawReadings raw = MeasureThroughErrorBox(f, r, dut);
    const size_t p = static_cast<size_t>(i);
    Sweep.MeasS[0][p] = ToT(raw.S21);
    Sweep.MeasS[1][p] = ToT(raw.S11);
    Sweep.MeasS[2][p] = ToT(raw.S12);
    Sweep.MeasS[3][p] = ToT(raw.S22);
}

}  // namespace quib::test
