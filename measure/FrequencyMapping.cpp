#include "measure/FrequencyMapping.h"

#include "core/ComplexMath.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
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

// A shown frequency as the QF6T family's grid holds it.
double ToGrid(double f) {
    return IsQF6TFamily(App.InstrumentType) ? f * Sweep.fScale + Sweep.fOffset : f;
}

double L(double f) { return std::log10(std::max(1.0, f)); }

// Index of F between the ends `first` and `last` of a table of m entries, the listed case by
// bisection over Table(0 .. m-1).
template <class Table>
double TablePosition(const Table& table, int32_t m, double first, double last, double f) {
    if (m <= 0) return 0;
    if (f <= first || first == last) return 0;
    if (f >= last) return m - 1;
    switch (Sweep.SweepType) {
        case 1:
            return (f - first) / (last - first) * (m - 1);
        case 2:
            return (L(f) - L(first)) / (L(last) - L(first)) * (m - 1);
        case 3: {
            int32_t a = 0, b = m - 1;
            while (b - a > 1) {
                const int32_t c = (a + b) / 2;
                if (f < table(c)) b = c;
                else a = c;
            }
            return f == table(a) ? a : b;
        }
        default:
            return m - 1;
    }
}

// The displayed part of the grid: its first index and its count, within Frequencies.
void DisplayedRange(int32_t& first, int32_t& count) {
    const int32_t size = static_cast<int32_t>(Sweep.Frequencies.size());
    first = std::clamp(Display.ZoomStartIndex, 0, std::max(size - 1, 0));
    count = std::clamp(Display.DispPoints, 0, size - first);
}

}  // namespace

double PointToFrequency(double x) {
    const TFloatArray& freqs = Sweep.Frequencies;
    const int32_t n = std::min<int32_t>(Sweep.NumPoints, static_cast<int32_t>(freqs.size()));
    double f0, f1;
    if (IsQF6TFamily(App.InstrumentType)) {
        f0 = Sweep.FStart;
        f1 = Sweep.FStop;
    } else {
        if (n <= 0) return 0;
        f0 = freqs[0];
        f1 = freqs[static_cast<size_t>(n) - 1];
    }
    const bool listed = Sweep.SweepType == 3;
    if (x >= Sweep.NumPoints - 1) return f1;
    if (x <= 0 || (f0 == f1 && !listed)) return f0;
    const double d = std::max(1, Sweep.NumPoints - 1);
    switch (Sweep.SweepType) {
        case 1:
            return f0 + (f1 - f0) * x / d;
        case 2:
            return std::pow(10.0, L(f0) + (L(f1) - L(f0)) * x / d);
        case 3: {
            if (n <= 0) return f0;
            const double k = std::clamp(std::nearbyint(x), 0.0, static_cast<double>(n - 1));
            return freqs[static_cast<size_t>(k)];
        }
        default:
            return f0;
    }
}

double FrequencyToPointIndex(double f) {
    const TFloatArray& freqs = Sweep.Frequencies;
    const int32_t m = static_cast<int32_t>(freqs.size());
    if (m == 0) return 0;
    return TablePosition([&](int32_t i) { return freqs[static_cast<size_t>(i)]; }, m, freqs.front(), freqs.back(),
                         ToGrid(f));
}

double FrequencyToMemoryIndex(int32_t row, double f) {
    if (row < 0 || row > 10) return -1;
    const TMemArray& space = Sweep.PlotSpaces[static_cast<size_t>(row)];
    if (space.empty()) return -1;
    return TablePosition([&](int32_t i) { return space[static_cast<size_t>(i)].Freq; },
                         static_cast<int32_t>(space.size()), space.front().Freq, space.back().Freq, ToGrid(f));
}

double FrequencyToAxisIndex(double f) {
    const double first = ToGrid(Display.DispFStart), last = ToGrid(Display.DispFStop);
    if (Sweep.SweepType != 3)
        return TablePosition([](int32_t) { return 0.0; }, Display.DispPoints, first, last, ToGrid(f));
    int32_t start, count;
    DisplayedRange(start, count);
    if (count == 0) return 0;
    const TFloatArray& freqs = Sweep.Frequencies;
    // Within the displayed part the ends of the table are its own first and last points; the
    // result counts from the first displayed point.
    return TablePosition([&](int32_t i) { return freqs[static_cast<size_t>(start + i)]; }, count,
                         freqs[static_cast<size_t>(start)], freqs[static_cast<size_t>(start + count - 1)], ToGrid(f));
}

double FrequencyToAxisFraction(double f) {
    const double start = Display.DispFStart, stop = Display.DispFStop;
    double p;
    switch (Sweep.SweepType) {
        case 1:
            p = (f - start) / (stop - start);
            break;
        case 2:
            if (f == 0) return 0;
            p = std::log(f / start) / std::log(stop / start);
            break;
        case 3: {
            int32_t first, count;
            DisplayedRange(first, count);
            if (count == 0) return 0;
            int32_t nearest = first;
            double best = std::fabs(Sweep.Frequencies[static_cast<size_t>(first)] - f);
            for (int32_t j = first + 1; j < first + count; ++j) {
                const double d = std::fabs(Sweep.Frequencies[static_cast<size_t>(j)] - f);
                if (d < best) {
                    best = d;
                    nearest = j;
                }
            }
            return static_cast<double>(nearest - first) / std::max(Display.DispPoints - 1, 1);
        }
        default:
            return 0;
    }
    if (!std::isfinite(p)) return 0;
    return std::clamp(p, 0.0, 1.0);
}

double FractionToFrequency(double p) {
    const double start = Display.DispFStart, stop = Display.DispFStop;
    const bool listed = Sweep.SweepType == 3;
    if (p >= 1) return stop;
    if (p <= 0 || (start == stop && !listed)) return start;
    switch (Sweep.SweepType) {
        case 1:
            return start + (stop - start) * p;
        case 2:
            return std::pow(10.0, L(start) + (L(stop) - L(start)) * p);
        case 3: {
            const TFloatArray& freqs = Sweep.Frequencies;
            if (freqs.empty()) return start;
            const double k = std::clamp(Display.ZoomStartIndex + std::nearbyint(Display.DispPoints * p), 0.0,
                                        static_cast<double>(freqs.size() - 1));
            const double g = freqs[static_cast<size_t>(k)];
            if (!IsQF6TFamily(App.InstrumentType)) return g;
            const double shown = (g - Sweep.fOffset) / Sweep.fScale;
            return std::isfinite(shown) ? shown : g;
        }
        default:
            return start;
    }
}

int32_t FrequencyToPixel(double f) { return FrequencyToPixel(f, Display.DiagramWidth); }

int32_t FrequencyToPixel(double f, int32_t width) {
    const double start = Display.DispFStart, stop = Display.DispFStop;
    const double w = static_cast<double>(width) - 1;
    double x;
    switch (Sweep.SweepType) {
        case 3:
            return -1;
        case 1:
            x = w * (f - start) / (stop - start);
            break;
        case 2:
            if (f == 0) return 0;
            x = w * std::log(f / start) / std::log(stop / start);
            break;
        default:
            return 0;
    }
    return std::isfinite(x) ? SafeRound(x) : 0;
}

double RadarAngleToPointIndex(int32_t trace, double angle) {
    if (trace < 1 || trace > 6) return 0;
    const double a = angle * std::numbers::pi / 180;
    const double start = Traces.AngStart[static_cast<size_t>(trace)], stop = Traces.AngStop[static_cast<size_t>(trace)];
    const double lo = std::min(start, stop), hi = std::max(start, stop);
    double p = hi == lo ? 0.5 : (a - lo) / (hi - lo);
    if (start > stop) p = 1 - p;
    return (Sweep.NumPoints - 1) * p;
}

double ArgComplexDeg360(int32_t y, int32_t x) {
    const double deg = ArgComplexDeg({static_cast<double>(x), static_cast<double>(y)});
    return deg < 0 ? deg + 360 : deg;
}

void UpdateShapeMarkers() {
    for (size_t k = 1; k <= 12; ++k)
        if (Traces.MarkerEnabled[k]) Traces.MarkerPos[k] = FrequencyToAxisFraction(Traces.MarkerFreq[k]);
}

double PointsToSeconds(double points) {
    if (App.ControlMode == ControlModeUSB) return points * Sweep.TimePerPointMs * 0.001;
    return points * Sweep.PointTimeMs * 0.001;
}

void FormatSeconds(double points, std::string& text) {
    TSIValue v;
    SplitSIPrefix(v, PointsToSeconds(points));
    text = FormatSIValue(v, 3) + "s";
}

std::string FormatSeconds(double points) {
    std::string text;
    FormatSeconds(points, text);
    return text;
}

}  // namespace quib
