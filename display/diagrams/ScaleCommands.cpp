// display/diagrams/ScaleCommands.cpp
#include "display/diagrams/ScaleCommands.h"

#include "core/ComplexMath.h"
#include "core/Conversions.h"
#include "core/Rounding.h"
#include "display/diagrams/DiagramZoom.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quib {

namespace {

bool ValidTrace(int32_t trace) { return trace >= 1 && trace <= 6; }

// Formats whose scale the commands leave alone: the LCR readout and the frequency-counter
// readouts.
bool WithoutScale(int32_t format) { return format == 27 || (format >= 33 && format <= 35); }

// Lowest and highest value, the first of equal extremes kept. False without values.
bool Extremes(const std::vector<double>& values, double& lo, double& hi) {
    if (values.empty()) return false;
    lo = hi = values[0];
    for (double v : values) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    return true;
}

// The values a scale command fits for trace N: the magnitudes of a polar trace, the magnitudes
// or levels of a radar trace (all points), or the displayed points of a rectangular trace.
std::vector<double> ScaleValues(int32_t trace, TDiagramData& data) {
    std::vector<double> values;
    const int32_t format = Traces.DisplayType[trace];
    const int32_t source = Traces.TraceType[trace];
    const bool memory = source >= 23 && source <= 32;
    const int32_t space = source - 23;
    switch (format) {
    case 24:
        if (memory) data.PreparePolarMemory(trace, space); else data.PreparePolarTrace(trace);
        for (const TComplex& v : data.PolarValues()) values.push_back(AbsComplex(v));
        return values;
    case 25:
    case 26:
        if (format == 25) {
            if (memory) data.PrepareRadarMemoryLin(trace, space); else data.PrepareRadarTraceLin(trace);
        } else {
            if (memory) data.PrepareRadarMemoryDb(trace, space); else data.PrepareRadarTraceDb(trace);
        }
        for (const TComplex& v : data.PolarValues()) values.push_back(v.Re);
        return values;
    default: {
        TFloatArray& disp = data.DispValues();
        disp.assign(size_t(std::max(0, Sweep.NumPoints)), 0);
        data.ComputeTraceValues(trace);
        const int64_t first = std::max(0, Display.ZoomStartIndex);
        const int64_t last = std::min<int64_t>(int64_t(disp.size()), first + Display.DispPoints);
        for (int64_t i = first; i < last; ++i) values.push_back(disp[size_t(i)]);
        return values;
    }
    }
}

bool IsPolarFormat(int32_t format) { return format >= 24 && format <= 26; }

}  // namespace

void MultiplyTraceScale(int32_t trace, int32_t tag) {
    if (!ValidTrace(trace) || tag < 0 || tag >= int32_t(ScaleFactors.size())) return;
    Traces.YPerDiv[trace] *= ScaleFactors[size_t(tag)];
}

void StepTraceRefLevel(int32_t trace, bool up) {
    if (!ValidTrace(trace)) return;
    Traces.YRefLevel[trace] += up ? Traces.YPerDiv[trace] : -Traces.YPerDiv[trace];
}

bool AutoscaleRange(double lo, double hi, double& bottom, double& top) {
    double s = lo == 0 ? 1 : std::pow(10.0, double(SafeTrunc(std::log10(std::fabs(lo)))));
    for (int i = 0; i < 11 && SafeRound(lo / s) == SafeRound(hi / s); ++i) s /= 10;
    // The top is rounded up to the step. The bottom is rounded down to it: rounding it to the
    // nearest step could put it above the lowest values and cut them off the diagram.
    bottom = std::floor(lo / s) * s;
    top = std::max(SafeRound(hi / s + 0.5) * s, double(SafeTrunc(hi / s)) * s);
    if (!std::isfinite(top)) top = hi;
    return std::isfinite(bottom) && std::isfinite(top) && bottom != top;
}

bool AutoscaleTrace(int32_t trace, TDiagramData& data) {
    if (!ValidTrace(trace) || WithoutScale(Traces.DisplayType[trace])) return false;
    double lo = 0, hi = 0, bottom = 0, top = 0;
    if (!Extremes(ScaleValues(trace, data), lo, hi)) return false;
    if (!AutoscaleRange(lo, hi, bottom, top)) return false;
    if (IsPolarFormat(Traces.DisplayType[trace])) SetPolarScaleFromRange(trace, bottom, top);
    else SetYScaleFromRange(trace, bottom, top);
    return true;
}

bool ScaleTraceToRef(int32_t trace, TDiagramData& data) {
    if (!ValidTrace(trace)) return false;
    const int32_t format = Traces.DisplayType[trace];
    if (WithoutScale(format)) return false;
    double lo = 0, hi = 0;
    if (!Extremes(ScaleValues(trace, data), lo, hi)) return false;
    if (!IsPolarFormat(format)) {
        Traces.YRefLevel[trace] = RoundToSignificant(3, hi);
        return true;
    }
    const double top = RoundToSignificant(3, hi);
    double bottom = top - Display.rDivs * Traces.YPerDiv[trace];
    // Magnitudes have no negative values: the centre stays at 0 at the lowest.
    if (format != 26) bottom = std::max(0.0, bottom);
    if (bottom == top) return false;
    SetPolarScaleExact(trace, bottom, top);
    return true;
}

}  // namespace quib
