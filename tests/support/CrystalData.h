// tests/support/CrystalData.h
#pragma once
#include "measure/DataSpaces.h"
#include "state/SweepState.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace quib::test {

// A quartz crystal of known elements: motional L (H), C (F), R (ohm) in series, shunted by C0 (F).
struct TCrystalCircuit {
    double L, C, R, C0;

    double SeriesFrequency() const { return 1 / (2 * std::numbers::pi * std::sqrt(L * C)); }
    double ParallelFrequency() const { return SeriesFrequency() * std::sqrt(1 + C / C0); }
    double Reactance() const { return std::sqrt(L / C); }
    std::complex<double> Impedance(double f) const {
        const std::complex<double> jw(0, 2 * std::numbers::pi * f);
        const std::complex<double> motional = R + jw * L + 1.0 / (jw * C);
        return 1.0 / (jw * C0 + 1.0 / motional);
    }
    // The crystal to ground at a port of Z0 ohm, and in series between two ports of Z0 ohm.
    std::complex<double> Reflection(double f, double z0 = 50) const {
        const std::complex<double> z = Impedance(f);
        return (z - z0) / (z + z0);
    }
    std::complex<double> SeriesTransmission(double f, double z0 = 50) const { return 2 * z0 / (2 * z0 + Impedance(f)); }
};

// A 10 MHz fundamental crystal: Q about 63,000, series and parallel resonance 25 kHz apart.
inline constexpr TCrystalCircuit TenMHzCrystal{10e-3, 25e-15, 10, 5e-12};

// A linear sweep of N points around the crystal's resonances (Margin times their spacing below
// the series and above the parallel resonance), the crystal measured into data spaces 0 (S21 in
// series between ports of JigZ0 ohm) and 1 (S11 to ground at 50 ohm).
inline void SweepCrystal(const TCrystalCircuit& x, int32_t n, double jigZ0 = 50, double margin = 1) {
    const double d = x.ParallelFrequency() - x.SeriesFrequency();
    Sweep.SweepType = 1;
    Sweep.FStart = x.SeriesFrequency() - margin * d;
    Sweep.FStop = x.ParallelFrequency() + margin * d;
    Sweep.NumPoints = n;
    AllocatePointArrays();
    TComplex* s21 = DataSpaceBlock(0);
    TComplex* s11 = DataSpaceBlock(1);
    for (int32_t i = 0; i < n; ++i) {
        const double f = Sweep.Frequencies[size_t(i)];
        const std::complex<double> t = x.SeriesTransmission(f, jigZ0), g = x.Reflection(f);
        s21[i] = {t.real(), t.imag()};
        s11[i] = {g.real(), g.imag()};
    }
}

// A Touchstone file of the crystal at the frequencies given: to ground at port 1 (".s1p"), or in
// series between two ports of JigZ0 ohm (".s2p", normalised to 50 ohm as the file says).
inline std::string CrystalTouchstone(const TCrystalCircuit& x, const std::vector<double>& freqs, bool series,
                                     double jigZ0 = 50) {
    std::ostringstream t;
    t.imbue(std::locale::classic());
    t.precision(17);
    t << "! a crystal: L " << x.L << " H, C " << x.C << " F, R " << x.R << " ohm, C0 " << x.C0 << " F\n";
    t << "# Hz S RI R 50\n";
    for (double f : freqs) {
        t << f;
        if (series) {
            const std::complex<double> z = x.Impedance(f);
            const std::complex<double> s11 = z / (z + 2 * jigZ0), s21 = 2 * jigZ0 / (z + 2 * jigZ0);
            for (const std::complex<double>& v : {s11, s21, s21, s11}) t << ' ' << v.real() << ' ' << v.imag();
        } else {
            const std::complex<double> g = x.Reflection(f);
            t << ' ' << g.real() << ' ' << g.imag();
        }
        t << '\n';
    }
    return t.str();
}

}  // namespace quib::test
