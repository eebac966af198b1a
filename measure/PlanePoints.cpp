#include "measure/PlanePoints.h"

#include "calibration/CalibrationMath.h"
#include "core/ComplexMath.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace quib {

namespace {

bool ValidTrace(int32_t trace) { return trace >= 1 && trace <= 6; }
bool ValidSpace(int32_t space) { return space >= 0 && space <= 10; }

// The values of trace Trace's data source, or null.
const TComplex* TraceSource(int32_t trace) {
    if (!ValidTrace(trace)) return nullptr;
    const int32_t source = Traces.TraceType[static_cast<size_t>(trace)];
    if (source < 0 || source >= TraceSourceCount) return nullptr;
    return DataSpaceBlock(source);
}

template <class Values>
void Smith(int32_t n, const Values& value) {
    Sweep.DispPointsA.resize(static_cast<size_t>(n));
    const TReferenceImpedance ref{Display.RenormZ0.Re, Display.RenormZ0.Im};
    for (int32_t i = 0; i < n; ++i) {
        TComplex& point = Sweep.DispPointsA[static_cast<size_t>(i)];
        TComplex p = point;
        AddSeriesReactance(value(i), ref, p);
        if (std::isfinite(p.Re) && std::isfinite(p.Im)) point = p;
    }
}

// Radius of a level above the centre level, in units of the outer radius; never below 0.
double Radius(int32_t trace, double level) {
    const size_t t = static_cast<size_t>(trace);
    return std::max(0.0, (level - Traces.YRefLevel[t]) / (Display.rDivs * Traces.YPerDiv[t]));
}

template <class Values>
void Polar(int32_t trace, int32_t n, const Values& value) {
    Sweep.DispPointsA.resize(static_cast<size_t>(n));
    Sweep.DispPointsB.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const TComplex v = value(i);
        const size_t k = static_cast<size_t>(i);
        Sweep.DispPointsB[k] = v;
        const double m = AbsComplex(v);
        if (m == 0) {
            Sweep.DispPointsA[k] = {0, 0};
            continue;
        }
        const double scale = Radius(trace, m) / m;
        Sweep.DispPointsA[k] = {v.Re * scale, v.Im * scale};
    }
}

template <class Values>
void Radar(int32_t trace, int32_t n, bool db, const Values& value) {
    Sweep.DispPointsA.resize(static_cast<size_t>(n));
    Sweep.DispPointsB.resize(static_cast<size_t>(n));
    const size_t t = static_cast<size_t>(trace);
    const double start = Traces.AngStart[t], span = Traces.AngStop[t] - start;
    const double factor = App.OperationMode == OperationModeSpectrumAnalyzer ? Sweep.SALevelFactor : 1;
    for (int32_t i = 0; i < n; ++i) {
        const double m = AbsComplex(value(i)) * factor;
        double level = m, r = 0;
        if (db) {
            level = m == 0 ? -200 : 20 * std::log10(m);
            r = Radius(trace, level);
        } else if (m != 0) {
            r = Radius(trace, m);
        }
        const double a = start + span * i / std::max(n - 1, 1);
        Sweep.DispPointsB[static_cast<size_t>(i)] = {level, a};
        Sweep.DispPointsA[static_cast<size_t>(i)] = MakeComplexSinCos(r, a);
    }
}

// Calls prepare(n, value) for the points of trace Trace, or of plot space Space.
template <class Prepare>
void OverTrace(int32_t trace, const Prepare& prepare) {
    if (Sweep.DataSpaceUpdating) return;
    const TComplex* z = TraceSource(trace);
    if (!z) return;
    prepare(Sweep.NumPoints, [z](int32_t i) { return z[i]; });
}

template <class Prepare>
void OverSpace(int32_t space, const Prepare& prepare) {
    if (Sweep.DataSpaceUpdating || !ValidSpace(space)) return;
    const TMemArray& entries = Sweep.PlotSpaces[static_cast<size_t>(space)];
    prepare(static_cast<int32_t>(entries.size()),
            [&entries](int32_t i) { return entries[static_cast<size_t>(i)].Value; });
}

}  // namespace

void PrepareSmithTrace(int32_t trace) {
    OverTrace(trace, [](int32_t n, const auto& v) { Smith(n, v); });
}

void PrepareSmithMemory(int32_t space) {
    OverSpace(space, [](int32_t n, const auto& v) { Smith(n, v); });
}

void PreparePolarTrace(int32_t trace) {
    OverTrace(trace, [trace](int32_t n, const auto& v) { Polar(trace, n, v); });
}

void PreparePolarMemory(int32_t trace, int32_t space) {
    if (!ValidTrace(trace)) return;
    OverSpace(space, [trace](int32_t n, const auto& v) { Polar(trace, n, v); });
}

void PrepareRadarTraceLin(int32_t trace) {
    OverTrace(trace, [trace](int32_t n, const auto& v) { Radar(trace, n, false, v); });
}

void PrepareRadarTraceDb(int32_t trace) {
    OverTrace(trace, [trace](int32_t n, const auto& v) { Radar(trace, n, true, v); });
}

void PrepareRadarMemoryLin(int32_t trace, int32_t space) {
    if (!ValidTrace(trace)) return;
    OverSpace(space, [trace](int32_t n, const auto& v) { Radar(trace, n, false, v); });
}

void PrepareRadarMemoryDb(int32_t trace, int32_t space) {
    if (!ValidTrace(trace)) return;
    OverSpace(space, [trace](int32_t n, const auto& v) { Radar(trace, n, true, v); });
}

double InterpolateTraceRange(int32_t trace, int32_t n, double k) {
    if (!ValidTrace(trace)) return 0;
    const double a = Traces.AngStart[static_cast<size_t>(trace)] * 180 / std::numbers::pi;
    const double b = Traces.AngStop[static_cast<size_t>(trace)] * 180 / std::numbers::pi;
    if (n < 2) return (a + b) / 2;
    return a + (b - a) * k / (n - 1);
}

}  // namespace quib
