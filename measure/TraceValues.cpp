#include "measure/TraceValues.h"

#include "core/ComplexMath.h"
#include "measure/AnalysisHelpers.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace quib {

namespace {

constexpr double DbFault = -200;
constexpr double ImpedanceFault = 1e30;
constexpr double Pi = std::numbers::pi;
constexpr double RadToDeg = 180 / Pi;

double OrFault(double v, double fault) { return std::isfinite(v) ? v : fault; }

// 1 / x and -1 / x, with the fault value for an exact zero or an operand that overflowed.
double Reciprocal(double x) { return (x == 0 || !std::isfinite(x)) ? ImpedanceFault : OrFault(1 / x, ImpedanceFault); }
double NegReciprocal(double x) { return (x == 0 || !std::isfinite(x)) ? ImpedanceFault : OrFault(-1 / x, ImpedanceFault); }

bool SpectrumMode() {
    return App.OperationMode == OperationModeSpectrumAnalyzer;
}

double DbOfPower(double p) {
    if (std::isinf(p)) p = 1e-200;  // an overflowing square reads as a vanishing one
    if (p == 0 || std::isnan(p)) return DbFault;
    return OrFault(10 * std::log10(p), DbFault);
}

double DbOfAmplitude(double v) { return v == 0 ? DbFault : OrFault(20 * std::log10(v), DbFault); }

// The phase step from z0 to z1: the principal angle of z1 / z0, or of zero when that faults.
// Plot spaces take a zero quotient's angle as it is (-pi/2), the data spaces take 0.
template <bool Memory>
double PhaseStep(const TComplex& z0, const TComplex& z1) {
    TComplex q{0, 0};
    DivComplex(z1, z0, q);
    return Memory ? ArgComplex(q) : ArgComplexOrZero(q);
}

// Values of points 0..n-1 of one format into out. Z(i) is the complex value and F(i) the
// frequency of point i. False when the format returned before smoothing (one point in the
// difference formats).
template <bool Memory, class Values, class Freqs>
bool ComputeFormat(int32_t format, int32_t n, const Values& Z, const Freqs& F, TFloatArray& out) {
    const bool sa = SpectrumMode();
    const double saDb = sa ? Sweep.SA_Offset_dB : 0;
    const double saFactor = sa ? Sweep.SALevelFactor : 1;
    auto each = [&](auto&& value) {
        for (int32_t i = 0; i < n; ++i) out[static_cast<size_t>(i)] = value(Z(i), F(i));
    };
    auto impedance = [](const TComplex& z) {
        TComplex r{0, 0};
        GammaToZ(z, 50, r);
        return r;
    };
    auto admittance = [](const TComplex& z) {
        TComplex r{0, 0};
        GammaToY(z, 50, r);
        return r;
    };
    const double w = 2 * Pi;
    switch (format) {
        case 0:
            each([&](const TComplex& z, double) { return DbOfPower(z.Re * z.Re + z.Im * z.Im) + saDb; });
            break;
        case 30:
            each([&](const TComplex& z, double) { return DbOfAmplitude(std::fabs(z.Re)) + saDb; });
            break;
        case 31:
            each([&](const TComplex& z, double) { return DbOfAmplitude(std::fabs(z.Im)) + saDb; });
            break;
        case 3:
            each([&](const TComplex& z, double) { return z.Re * saFactor; });
            break;
        case 4:
            each([&](const TComplex& z, double) { return z.Im * saFactor; });
            break;
        case 5:
            each([&](const TComplex& z, double) { return std::sqrt(z.Re * z.Re + z.Im * z.Im) * saFactor; });
            break;
        case 35:
            each([&](const TComplex& z, double) {
                const double m = std::sqrt(z.Re * z.Re + z.Im * z.Im) * saFactor;
                return m > 0 ? std::log10(m) : DbFault;
            });
            break;
        case 6:
            each([&](const TComplex& z, double) { return ArgComplex(z) * RadToDeg; });
            break;
        case 7:
        case 8: {
            if (n == 0) break;
            // Continuous phase: each step adds the principal phase of the ratio of neighbours.
            const double unit = format == 7 ? RadToDeg : 1;
            out[0] = ArgComplex(Z(0)) * unit;
            for (int32_t i = 0; i + 1 < n; ++i) {
                const size_t k = static_cast<size_t>(i);
                out[k + 1] = out[k] + PhaseStep<Memory>(Z(i), Z(i + 1)) * unit;
                if (format == 8 && F(i) != 0) out[k] = -out[k] / (w * F(i));
            }
            if (format == 8 && F(n - 1) != 0) out[static_cast<size_t>(n) - 1] /= -(w * F(n - 1));
            break;
        }
        case 9: {
            if (n == 1) return false;
            for (int32_t i = 0; i + 1 < n; ++i) {
                const size_t k = static_cast<size_t>(i);
                const double df = F(i + 1) - F(i);
                if (df != 0) out[k] = -PhaseStep<Memory>(Z(i), Z(i + 1)) / (w * df);
                else if (i > 0) out[k] = out[k - 1];
            }
            if (n > 1) out[static_cast<size_t>(n) - 1] = out[static_cast<size_t>(n) - 2];
            break;
        }
        case 10:
            each([&](const TComplex& z, double) { return OrFault(impedance(z).Re, ImpedanceFault); });
            break;
        case 11:
            each([&](const TComplex& z, double) { return OrFault(impedance(z).Im, ImpedanceFault); });
            break;
        case 12:
            each([&](const TComplex& z, double) { return OrFault(AbsComplex(impedance(z)), ImpedanceFault); });
            break;
        case 13:
            each([&](const TComplex& z, double f) { return NegReciprocal(impedance(z).Im * w * f); });
            break;
        case 14:
            each([&](const TComplex& z, double f) {
                return f == 0 ? ImpedanceFault : OrFault(impedance(z).Im / (w * f), ImpedanceFault);
            });
            break;
        case 15:
            each([&](const TComplex& z, double) { return OrFault(admittance(z).Re, ImpedanceFault); });
            break;
        case 16:
            each([&](const TComplex& z, double) { return OrFault(admittance(z).Im, ImpedanceFault); });
            break;
        case 29:
            each([&](const TComplex& z, double) { return OrFault(AbsComplex(admittance(z)), ImpedanceFault); });
            break;
        case 17:
            each([&](const TComplex& z, double) { return Reciprocal(admittance(z).Re); });
            break;
        case 18:
            if (Memory) break;  // plot spaces do not compute it
            each([&](const TComplex& z, double) { return NegReciprocal(admittance(z).Im); });
            break;
        case 19:
            each([&](const TComplex& z, double f) { return OrFault(admittance(z).Im / (w * f), ImpedanceFault); });
            break;
        case 20:
            each([&](const TComplex& z, double f) { return NegReciprocal(admittance(z).Im * w * f); });
            break;
        case 21:
            each([&](const TComplex& z, double) {
                const TComplex y = admittance(z);
                return OrFault(std::fabs(y.Im / y.Re), ImpedanceFault);
            });
            break;
        case 22:
            each([&](const TComplex& z, double) {
                const TComplex r = impedance(z);
                return OrFault(std::fabs(r.Im / r.Re), ImpedanceFault);
            });
            break;
        case 2:
        case 28:
            each([&](const TComplex& z, double) {
                const double m = AbsComplex(z);
                const double v = (1 + m) / (1 - m);
                return OrFault(format == 2 ? std::fabs(v) : v, ImpedanceFault);
            });
            break;
        case 32:
        case 33:
        case 34: {
            if (n == 1) return false;
            if (Memory && format != 32) break;  // plot spaces compute only the deviation itself
            const double perPoint = 2 * Pi * 0.001 * Sweep.TimePerPointMs;
            const double offset = Memory ? 0 : Sweep.TXOffset;
            double sum = 0;
            for (int32_t i = 0; i + 1 < n; ++i) {
                const double d = PhaseStep<false>(Z(i), Z(i + 1)) / perPoint + offset;
                const double v = format == 32 ? d : format == 33 ? d / F(i) : F(i) + d;
                if (std::isfinite(v)) out[static_cast<size_t>(i)] = v;  // a fault leaves the point
                sum += out[static_cast<size_t>(i)];
            }
            if (n > 1) {
                out[static_cast<size_t>(n) - 1] =
                    Memory ? out[static_cast<size_t>(n) - 2] : sum / std::max(1, n - 1);
            }
            break;
        }
        default:
            break;  // the plane formats are prepared elsewhere
    }
    return true;
}

// Data spaces 8..11 follow the measurements and memories they are derived from.
void UpdateDerivedSpace(int32_t source) {
    const int32_t n = Sweep.NumPoints;
    TComplex* out = DataSpaceBlock(source);
    const TComplex* s21 = DataSpaceBlock(0);
    const TComplex* s11 = DataSpaceBlock(1);
    const TComplex* mem3 = DataSpaceBlock(6);
    const TComplex* mem4 = DataSpaceBlock(7);
    if (!out || !s21 || !s11 || !mem3 || !mem4) return;
    for (int32_t i = 0; i < n; ++i) {
        switch (source) {
            case 8:
                out[i] = {std::sqrt(SqrAbsComplex(s21[i]) + SqrAbsComplex(s11[i])), 0};
                break;
            case 9:
                DivComplex(mem3[i], mem4[i], out[i]);
                break;
            case 10:
                DivComplex(s21[i], mem3[i], out[i]);
                break;
            case 11:
                DivComplex(s11[i], mem4[i], out[i]);
                break;
        }
    }
}

bool ValidTrace(int32_t trace) { return trace >= 1 && trace <= 6; }

}  // namespace

void ComputeTraceValues(int32_t trace) {
    if (Sweep.DataSpaceUpdating || !ValidTrace(trace)) return;
    const size_t t = static_cast<size_t>(trace);
    const int32_t n = Sweep.NumPoints;
    Sweep.DispValues.resize(static_cast<size_t>(std::max(n, 0)));
    const int32_t source = Traces.TraceType[t];
    if (source < 0 || source >= TraceSourceCount) return;
    if (source >= 8 && source <= 11) UpdateDerivedSpace(source);
    const TComplex* z = DataSpaceBlock(source);
    if (!z || Sweep.Frequencies.size() < static_cast<size_t>(n)) return;
    const double* f = Sweep.Frequencies.data();
    const bool smooth = ComputeFormat<false>(
        Traces.DisplayType[t], n, [z](int32_t i) -> const TComplex& { return z[i]; },
        [f](int32_t i) { return f[i]; }, Sweep.DispValues);
    if (smooth && Sweep.DoSmooth[t] > 0) SmoothArray(Sweep.DispValues, trace);
}

int32_t ComputeMemoryTraceValues(int32_t trace) {
    if (Sweep.DataSpaceUpdating || !ValidTrace(trace)) return -1;
    const size_t t = static_cast<size_t>(trace);
    const int32_t space = Traces.TraceType[t] - 23;
    if (space < 0 || space > 10) return -1;
    const TMemArray& entries = Sweep.PlotSpaces[static_cast<size_t>(space)];
    const int32_t n = static_cast<int32_t>(entries.size());
    Sweep.DispValues.resize(entries.size());
    const bool smooth = ComputeFormat<true>(
        Traces.DisplayType[t], n,
        [&entries](int32_t i) -> const TComplex& { return entries[static_cast<size_t>(i)].Value; },
        [&entries](int32_t i) { return entries[static_cast<size_t>(i)].Freq; }, Sweep.DispValues);
    if (smooth && Sweep.DoSmooth[t] > 0) SmoothArray(Sweep.DispValues, trace);
    return n;
}

}  // namespace quib
