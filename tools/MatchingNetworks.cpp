// tools/MatchingNetworks.cpp
#include "tools/MatchingNetworks.h"

#include "calibration/CalibrationMath.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "measure/DataSpaces.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace quib {

namespace {

// Holds two separate calculations. The first converts the measured two-port data to other port
// terminations by way of admittances and writes it to the data space blocks. The second finds
// two-element matching networks between a port and a device: closed formulas give candidates, each
// is checked by computing the admittance it really produces, and the survivors become component
// values.
constexpr double TwoPi = 2 * std::numbers::pi;

bool Finite(const TComplex& z) { return std::isfinite(z.Re) && std::isfinite(z.Im); }

TComplex Times(const TComplex& z, double f) { return {z.Re * f, z.Im * f}; }

}  // namespace

// Returns false before changing anything if a block is missing or the sweep data is too short.
// Forward and reverse data each hold two runs of n points, hence the 2 * n checks.
bool RecalculateTerminations(const TTermination& port1, const TTermination& port2) {
    const size_t n = size_t(std::max(Sweep.NumPoints, 0));
    TComplex* s21 = DataSpaceBlock(0);
    TComplex* s11 = DataSpaceBlock(1);
    TComplex* s12 = DataSpaceBlock(2);
    TComplex* s22 = DataSpaceBlock(3);
    if (!s21 || !s11 || !s12 || !s22 || Sweep.S2PForward.size() < 2 * n || Sweep.S2PReverse.size() < 2 * n ||
        Sweep.Frequencies.size() < n)
        return false;
    double r1 = port1.R, r2 = port2.R;
    // A short termination cannot be normalised to: it is taken as a very small resistance.
    r1 = std::max(r1, 1e-10);
    r2 = std::max(r2, 1e-10);
    // Admittances normalised to 50 ohms are rescaled to the new resistances. With 100 and 50 ohms
    // the factors are 2 for y11, 1 for y22 and about 1.414 for the two transfer terms.
    const double scale1 = r1 / 50, scale2 = r2 / 50, scale12 = std::sqrt(r1 * r2) / 50;
    for (size_t i = 0; i < n; ++i) {
        TComplex y21, y11, y12, y22;
        SToYParams(Sweep.S2PForward[i], Sweep.S2PForward[n + i], Sweep.S2PReverse[i], Sweep.S2PReverse[n + i], y21, y11,
                   y12, y22);
        const double w50 = TwoPi * Sweep.Frequencies[i] * 50;
        // The new terminations' capacitances move into the device; the rest is a change of the
        // reference resistances.
        y11.Im -= w50 * port1.C;
        y22.Im -= w50 * port2.C;
        y11 = Times(y11, scale1);
        y22 = Times(y22, scale2);
        y12 = Times(y12, scale12);
        y21 = Times(y21, scale12);
        TComplex t21, t11, t12, t22;
        // The same routine serves for the way back, because the normalised conversion between S
        // and Y is its own inverse.
        SToYParams(y21, y11, y12, y22, t21, t11, t12, t22);
        // A point that does not come out finite is skipped and keeps the values its blocks already
        // held.
        if (!Finite(t21) || !Finite(t11) || !Finite(t12) || !Finite(t22)) continue;
        s21[i] = t21;
        s11[i] = t11;
        s12[i] = t12;
        s22[i] = t22;
    }
    Display.RedrawRequested = true;
    return true;
}

// The shunt Bsh lies across gn + j bn and the series reactance X follows it; the result should be
// the conjugate gf - j bf. Two roots for X and two signs of t make four candidates, of which some
// are false solutions, so Error must be checked before use.
std::array<TLCandidate, 4> CalcLNetworkFamily(double gn, double bn, double gf, double bf) {
    std::array<TLCandidate, 4> result{};
    const double d = bf * bf + gf * gf - gn * gf;
    if (d < 0) return result;  // every candidate keeps the error 100
    const double sgn = std::sqrt(gn), sgf = std::sqrt(gf), sd = std::sqrt(d);
    const double denominator = sgn * (bf * bf + gf * gf);
    const std::array<double, 2> xs{(bf * sgn - sgf * sd) / denominator, (bf * sgn + sgf * sd) / denominator};
    for (size_t k = 0; k < 2; ++k) {
        const double x = xs[k];
        // T = Re(j sqrt(Gn) sqrt(X^2 Gn Gf - 1) / (X sqrt(Gf))) with principal square roots: 0
        // where the root is real.
        const std::complex<double> root = std::sqrt(std::complex<double>(x * x * gn * gf - 1, 0));
        const double t = (std::complex<double>(0, 1) * sgn * root / (x * sgf)).real();
        for (size_t sign = 0; sign < 2; ++sign) {
            TLCandidate& c = result[2 * k + sign];
            c.X = x;
            c.Bsh = (1 - x * bn) / x + (sign == 0 ? -t : t);
            const double b = bn + c.Bsh;
            // Take gn = 0.5, gf = 1 and no susceptances: X = 1 gives t = -0.5 and Bsh of 1.5 or
            // 0.5. For 0.5, e is 0.5, g is 1 and bt is 0, so the error vanishes; for 1.5, bt is -2
            // and the error is 2.
            const double e = (x * b - 1) * (x * b - 1) + (x * gn) * (x * gn);
            const double g = gn / e;
            const double bt = (b - x * b * b - x * gn * gn) / e;
            c.Error = std::abs(g - gf) + std::abs(bt + bf);
            // X becomes zero when gn equals gf and bf is 0, and the divisions then give no finite
            // error; 100 marks such a candidate as unusable.
            if (!std::isfinite(c.Error)) c.Error = 100;
        }
    }
    return result;
}

// Returns eight slots: four with the shunt element at the port, then four with it at the device.
// Rejected candidates leave a default TLVariant in their slot, so positions do not shift.
TLNetworks SolveLNetworks(double portCpF, double portR, double deviceCpF, double deviceR, double frequencyMHz) {
    const double w = TwoPi * frequencyMHz * 1e6;
    const double gPort = 1 / portR, bPort = w * portCpF * 1e-12;
    const double gDevice = 1 / deviceR, bDevice = w * deviceCpF * 1e-12;
    TLNetworks networks{};
    auto fill = [w](const std::array<TLCandidate, 4>& family, TLVariant* out, int32_t shift, bool inclusive) {
        for (size_t k = 0; k < 4; ++k) {
            const TLCandidate& c = family[k];
            const bool valid = inclusive ? c.Error <= 1e-10 : c.Error < 1e-10;
            TLVariant& v = out[k];
            if (!valid) {
                v = TLVariant{};
                continue;
            }
            int32_t kind = 0;
            // A positive reactance is an inductor, a negative one a capacitor. At 100 MHz, 50 ohms
            // gives about 79.6 nH and -50 ohms about 31.8 pF.
            if (c.X >= 0) {
                v.Series = c.X / w;
                kind |= LSeriesL_A;
            } else {
                v.Series = -1 / (w * c.X);
                kind |= LSeriesC_A;
            }
            // Turns the susceptance into a reactance so that the same sign test applies: a Bsh of
            // 0.02 gives -50 ohms, a capacitor.
            const double xsh = -1 / c.Bsh;
            if (xsh >= 0) {
                v.Shunt = xsh / w;
                kind |= LShuntL_A;
            } else {
                v.Shunt = -1 / (w * xsh);
                kind |= LShuntC_A;
            }
            v.Kind = kind << shift;
        }
    };
    fill(CalcLNetworkFamily(gPort, bPort, gDevice, bDevice), networks.data(), 0, false);
    // Swapping the two sides moves the shunt to the device; the shift of 4 marks this family in
    // Kind.
    fill(CalcLNetworkFamily(gDevice, bDevice, gPort, bPort), networks.data() + 4, 4, true);
    return networks;
}

std::string LElementText(const std::string& prefix, double value, const std::string& unit) {
    TSIValue v;
    // The value is split first, so the three significant digits apply to the scaled number shown
    // before the prefix.
    SplitSIPrefix(v, value);
    return prefix + FloatToStr(TruncToSignificant(3, v.Value)) + " " + v.Prefix + unit;
}

}  // namespace quib
