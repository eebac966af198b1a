// display/timedomain/TimeDomain.cpp
#include "display/timedomain/TimeDomain.h"

#include "calibration/CalibrationMath.h"
#include "core/Analysis.h"
#include "core/ComplexMath.h"
#include "core/Conversions.h"
#include "core/Rounding.h"
#include "measure/DataSpaces.h"
#include "measure/DspWindows.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace quib {

void TDSXFastFourier::SetNumSamples(int32_t n) {
    n = std::max(n, 2);
    if (n == N) return;
    // The buffers first: a failed allocation leaves the engine without a size, not half-sized.
    N = 0;
    InBuf.assign(size_t(n), {});
    OutBuf.assign(size_t(n), {});
    PlusSign = std::make_unique<TFft>(n, TFft::TKind::Inverse);
    MinusSign = std::make_unique<TFft>(n, TFft::TKind::Forward);
    N = n;
}

void TDSXFastFourier::Forward() {
    std::memcpy(PlusSign->Complex(), InBuf.data(), sizeof(std::complex<double>) * size_t(N));
    PlusSign->Execute();
    std::memcpy(OutBuf.data(), PlusSign->Complex(), sizeof(std::complex<double>) * size_t(N));
}

void TDSXFastFourier::Inverse() {
    std::memcpy(MinusSign->Complex(), InBuf.data(), sizeof(std::complex<double>) * size_t(N));
    MinusSign->Execute();
    const std::complex<double>* r = MinusSign->Complex();
    const double scale = 1.0 / N;
    for (int32_t k = 0; k < N; ++k) OutBuf[size_t(k)] = r[k] * scale;
}

int32_t TimeDomainFftSize(int32_t numPoints) {
    const int32_t m = std::max(numPoints - 1, 1);
    int32_t n = 2;
    while (n <= m) n *= 2;
    return n;
}

namespace {

using TC = std::complex<double>;

// What one computation shares.
struct TGrid {
    int32_t Points = 1;   // NumPoints
    int32_t N = 2;        // FFT size
    double DF = 0;        // Hz between two sweep points
    double Span = 1;      // max(FStop - FStart, 1), Hz
    double StepC = 0;     // NumPoints pi / Span
    double DT = 0;        // s between two output points
};

TGrid MakeGrid() {
    TGrid g;
    g.Points = Sweep.NumPoints;
    g.N = TimeDomainFftSize(g.Points);
    g.DF = (Sweep.FStop - Sweep.FStart) / std::max(g.Points - 1, 1);
    g.Span = std::max(Sweep.FStop - Sweep.FStart, 1.0);
    g.StepC = g.Points * std::numbers::pi / g.Span;
    g.DT = (Display.TStop - Display.TStart) / std::max(g.Points - 1, 1);
    return g;
}

// S[k] / (j c f_k), with the 0 Hz point set to 0 instead of divided by zero.
TComplex StepValue(const TComplex& s, int32_t k, const TGrid& g) {
    const double f = Sweep.Frequencies[size_t(k)];
    if (k == 0 && f == 0) return {0, 0};
    TComplex r{0, 0};
    DivComplex(s, {0, g.StepC * f}, r);
    return r;
}

void LoadImpulseSpectrum(const TComplex* s, const TGrid& g, TDSXFastFourier& e) {
    e.SetNumSamples(g.N);
    TC* in = e.In();
    const double scale = 1.0 / g.Points;
    for (int32_t k = 0; k < g.Points; ++k) in[k] = {s[k].Re * scale, s[k].Im * scale};
    std::fill(in + g.Points, in + g.N, TC{});
    e.Forward();
}

void LoadStepSpectrum(const TComplex* s, const TGrid& g, TDSXFastFourier& e) {
    e.SetNumSamples(g.N);
    TC* in = e.In();
    for (int32_t k = 0; k < g.Points; ++k) {
        const TComplex v = StepValue(s[k], k, g);
        in[k] = {v.Re, v.Im};
    }
    std::fill(in + g.Points, in + g.N, TC{});
    e.Forward();
    TC* out = e.Out();
    for (int32_t k = 0; k < g.N; ++k) out[k].imag(0);
}

int32_t RoundHalfEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// The step response levelled: a straight line through the bins at -15 % .. -10 % of the period,
// which lie before any reflection, is taken off every bin.
std::vector<TC> RemoveStepBaselineFFT(const TC* out, int32_t n) {
    std::vector<TC> a(out, out + n);
    const int32_t from = RoundHalfEven(n * -0.3 / 2), to = RoundHalfEven(n * -0.2 / 2);
    if (from == to) return a;
    TFloatArray xs, ys;
    for (int32_t i = from; i <= to; ++i) {
        xs.push_back(i);
        ys.push_back(a[size_t((i + n) % n)].real());
    }
    double slope = 0, offset = 0, maxError = 0;
    if (!FitStraightLine(xs, ys, slope, offset, maxError)) return a;
    for (int32_t i = -(n / 2) + 1; i <= n / 2; ++i) {
        TC& v = a[size_t((i + n) % n)];
        v = {v.real() - (slope * i + offset), 0};
    }
    return a;
}

// The bin position of time T, wrapped into 0 .. N; false when it cannot be formed.
bool WrappedPosition(double t, const TGrid& g, double shift, double& x) {
    x = t * g.DF * g.N + shift;
    if (!std::isfinite(x) || std::fabs(x) > 9e15) return false;
    if (x < 0) {
        x += g.N * std::trunc(std::fabs(x) / g.N);
        if (x < 0) x += g.N;
    }
    return true;
}

// Mode 0 and 1: the bin nearest to each time. A time whose bin cannot be formed keeps its value.
void ReadNearest(const TC* x, const TGrid& g, TComplex* dest) {
    double t = Display.TStart;
    for (int32_t i = 0; i < g.Points; ++i, t += g.DT) {
        double pos = 0;
        if (!WrappedPosition(t, g, 0.5, pos)) continue;
        const TC v = x[SafeTrunc(pos) % g.N];
        dest[i] = {v.real(), v.imag()};
    }
}

// Modes 4 and 5: magnitude and phase interpolated between the two bins around each time.
void ReadInterpolated(const TC* x, const TGrid& g, TComplex* dest) {
    double t = Display.TStart;
    for (int32_t i = 0; i < g.Points; ++i, t += g.DT) {
        double pos = 0;
        if (!WrappedPosition(t, g, 0, pos)) continue;
        const int64_t k = SafeTrunc(pos);
        const double frac = pos - double(k);
        const TC a = x[k % g.N], b = x[(k + 1) % g.N];
        TComplex r{0, 0};
        InterpolateMagPhase({a.real(), a.imag()}, {b.real(), b.imag()}, r, 0, 1, frac);
        dest[i] = r;
    }
}

void ScaleAll(TComplex* dest, int32_t count, double factor) {
    for (int32_t i = 0; i < count; ++i) dest[i] = {dest[i].Re * factor, dest[i].Im * factor};
}

// The direct sums of the DFT modes at the time axis' points: at most DiagramWidth + 1 of them
// are summed and the rest interpolated between them.
template <typename Eval>
void FillByDFT(const TGrid& g, int32_t diagramWidth, bool realOnly, Eval eval, TComplex* dest) {
    // A diagram without width still gets its two ends, so there is something to interpolate.
    const int32_t m = std::max(diagramWidth, 1) + 1;
    if (m >= g.Points) {
        double t = Display.TStart;
        for (int32_t i = 0; i < g.Points; ++i, t += g.DT) dest[i] = eval(t);
        return;
    }
    std::vector<TComplex> c(static_cast<size_t>(m));
    const double step = (Display.TStop - Display.TStart) / std::max(m - 1, 1);
    for (int32_t j = 0; j < m; ++j) c[size_t(j)] = eval(Display.TStart + j * step);
    for (int32_t i = 0; i + 1 < g.Points; ++i) {
        const double x = double(m - 1) * i / (g.Points - 1);
        const int32_t k = std::min(int32_t(x), m - 2);
        TComplex r{0, 0};
        InterpolateMagPhase(c[size_t(k)], c[size_t(k) + 1], r, k, k + 1, x);
        if (realOnly) r.Im = 0;
        dest[i] = r;
    }
    dest[g.Points - 1] = c[size_t(m - 1)];
}

void ImpulseDFTResponse(const TComplex* s, int32_t n, const TGrid& g, int32_t diagramWidth, bool removeMean, TComplex* dest) {
    TComplexArray b(s, s + g.Points);
    if (Traces.TimeImpulsNorm == 1) ScaleAll(b.data(), g.Points, 2 * (Sweep.FStop - Sweep.FStart));
    if (removeMean) {
        TComplex mean{0, 0};
        for (const TComplex& v : b) AddComplex(mean, v, mean);
        mean = {mean.Re / g.Points, mean.Im / g.Points};
        for (TComplex& v : b) SubComplex(v, mean, v);
    }
    const bool lowPass = Traces.FFT_TPF[size_t(n)];
    WindowComplexData(b, g.Points, Traces.FFTWindow[size_t(n)], lowPass, Traces.TimeImpulsNorm == 0);
    FillByDFT(g, diagramWidth, false, [&](double t) {
        TComplex r{0, 0};
        ComputeDFTAtTime(b, r, t);
        r = {r.Re / g.Points, lowPass ? 0 : r.Im / g.Points};
        return r;
    }, dest);
}

double RealSum(const TComplexArray& b, double t) {
    TComplex r{0, 0};
    ComputeDFTAtTimeReal(b, r, t);
    return r.Re;
}

// The straight line through the step response at -15 % and -10 % of the period, before any
// reflection: the level the direct-sum step response is measured from.
void FitStepBaselineDFT(const TComplexArray& b, const TGrid& g, double& slope, double& offset) {
    slope = offset = 0;
    const int32_t a = RoundHalfEven(g.Points * -0.3 / 2), c = RoundHalfEven(g.Points * -0.2 / 2);
    if (a == c) return;
    const double span = std::max(std::fabs(Sweep.FStop - Sweep.FStart), 1.0);
    const double ta = a / span, tb = c / span;
    const double ya = RealSum(b, ta), yb = RealSum(b, tb);
    slope = (yb - ya) / (tb - ta);
    offset = yb - slope * tb;
}

void StepDFTResponse(const TComplex* s, int32_t n, const TGrid& g, int32_t diagramWidth, TComplex* dest) {
    TComplexArray b(size_t(g.Points));
    for (int32_t k = 0; k < g.Points; ++k) b[size_t(k)] = StepValue(s[k], k, g);
    WindowComplexData(b, g.Points, Traces.FFTWindow[size_t(n)], true, false);
    double slope = 0, offset = 0;
    FitStepBaselineDFT(b, g, slope, offset);
    FillByDFT(g, diagramWidth, true, [&](double t) { return TComplex{RealSum(b, t) - (slope * t + offset), 0}; }, dest);
}

// The gate keeps the bins of GateStart .. GateStop (times within half a period either side of
// 0) and transforms the rest of the impulse spectrum back into the frequency domain.
void ApplyGate(const TGrid& g, TDSXFastFourier& e, TComplex* dest) {
    const int32_t n = e.NumSamples();
    auto bin = [&](double t) { return std::clamp(SafeRound(t * g.DF * n), -(n / 2), n / 2 - 1); };
    const int32_t g1 = bin(Display.GateStart), g2 = bin(Display.GateStop);
    TC* in = e.In();
    const TC* out = e.Out();
    for (int32_t k = 0; k < n; ++k) in[k] = out[k] * double(g.Points);
    for (int32_t k = -(n / 2); k < g1; ++k) in[(k + n) % n] = 0;
    for (int32_t k = g2 + 1; k <= n / 2 - 1; ++k) in[(k + n) % n] = 0;
    e.Inverse();
    const int32_t count = std::min(g.Points, n);
    for (int32_t i = 0; i < count; ++i) dest[i] = {e.Out()[i].real(), e.Out()[i].imag()};
}

}  // namespace

void ComputeTimeDomainTrace(int32_t n, int32_t diagramWidth, TDSXFastFourier& engine) {
    if (n < 1 || n > 6) return;
    const TComplex* source = DataSpaceBlock(Traces.FFTSource[size_t(n)]);
    TComplex* dest = DataSpaceBlock(TimeDomainBlock(n));
    TComplex* gated = DataSpaceBlock(GatedBlock(n));
    if (!source || !dest || !gated || Sweep.NumPoints < 1 || Sweep.Frequencies.size() < size_t(Sweep.NumPoints)) return;
    const TGrid g = MakeGrid();
    const bool gateOn = Traces.GateOn[size_t(n)];
    const double norm = 2 * (Sweep.FStop - Sweep.FStart);
    bool spectrumLoaded = false;

    switch (Traces.FFTMode[size_t(n)]) {
    case ImpulseFFT:
    case ImpulseFFTInterpolated: {
        LoadImpulseSpectrum(source, g, engine);
        spectrumLoaded = true;
        if (Traces.FFTMode[size_t(n)] == ImpulseFFT)
            ReadNearest(engine.Out(), g, dest);
        else
            ReadInterpolated(engine.Out(), g, dest);
        if (Traces.TimeImpulsNorm == 1) ScaleAll(dest, g.Points, norm);
        break;
    }
    case StepFFT:
    case StepFFTInterpolated: {
        LoadStepSpectrum(source, g, engine);
        spectrumLoaded = true;
        const std::vector<TC> levelled = RemoveStepBaselineFFT(engine.Out(), g.N);
        if (Traces.FFTMode[size_t(n)] == StepFFT)
            ReadNearest(levelled.data(), g, dest);
        else
            ReadInterpolated(levelled.data(), g, dest);
        break;
    }
    case ImpulseDFT:
    case ImpulseCosineDFT:
        ImpulseDFTResponse(source, n, g, diagramWidth, Traces.FFTMode[size_t(n)] == ImpulseCosineDFT, dest);
        break;
    case StepDFT:
        StepDFTResponse(source, n, g, diagramWidth, dest);
        break;
    default:
        // A mode typed into the editable mode box that matches no item computes nothing.
        break;
    }

    if (gateOn) {
        // The direct sums leave no spectrum behind: the gate works on an impulse FFT of the same
        // source, so the gated response means the same whatever the view's mode.
        if (!spectrumLoaded) LoadImpulseSpectrum(source, g, engine);
        ApplyGate(g, engine, gated);
    }
    Display.RedrawRequested = true;
}

void UpdateTimeDomainTraces(int32_t diagramWidth, TDSXFastFourier& engine) {
    for (int32_t n = 1; n <= 6; ++n) {
        const int32_t type = Traces.TraceType[size_t(n)];
        if (Traces.TraceEnabled[size_t(n)] && (type == TimeDomainBlock(n) || type == GatedBlock(n)))
            ComputeTimeDomainTrace(n, diagramWidth, engine);
    }
}

}  // namespace quib
