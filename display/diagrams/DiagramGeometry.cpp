// display/diagrams/DiagramGeometry.cpp
#include "display/diagrams/DiagramGeometry.h"

#include "core/Conversions.h"
#include "core/Rounding.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>

namespace quib {

TVerticalMapping VerticalMapping(double yPerDiv, double yRefLevel, double yRefPos, int32_t yDivs) {
    TVerticalMapping m;
    if (yPerDiv == 0) return m;
    m.Scale = -1 / (yDivs * yPerDiv);
    m.Offset = (yRefLevel / yPerDiv - yRefPos) / yDivs + 1;
    return m;
}

TVerticalMapping TraceVerticalMapping(int32_t trace) {
    if (trace < 1 || trace > 6) return {};
    return VerticalMapping(Traces.YPerDiv[trace], Traces.YRefLevel[trace], Traces.YRefPos[trace], Display.yDivs);
}

bool ValueToPixelRow(const TVerticalMapping& mapping, double value, double plotHeight, int32_t& row) {
    const double y = (mapping.Scale * value + mapping.Offset) * plotHeight;
    if (!std::isfinite(y)) return false;
    row = ClipToPixel(y);
    return true;
}

double ValueAtPixelY(int32_t trace, double y, int32_t height) {
    if (trace < 1 || trace > 6) return 0;
    return ((1 - y / (height - 1)) * Display.yDivs - Traces.YRefPos[trace]) * Traces.YPerDiv[trace] +
           Traces.YRefLevel[trace];
}

double TraceBottomValue(int32_t trace) {
    if (trace < 1 || trace > 6) return 0;
    return Traces.YRefLevel[trace] - Traces.YRefPos[trace] * Traces.YPerDiv[trace];
}

double TraceTopValue(int32_t trace) {
    if (trace < 1 || trace > 6) return 0;
    return TraceBottomValue(trace) + Display.yDivs * Traces.YPerDiv[trace];
}

bool ChartPointToPixel(const TComplex& w, double smithSize, QPoint& pixel) {
    const double x = (1 + w.Re) * 0.5 * smithSize;
    const double y = (1 - w.Im) * 0.5 * smithSize;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    pixel = QPoint(ClipToPixel(x), ClipToPixel(y));
    return true;
}

int32_t HorizontalGridLineY(int32_t line, int32_t height, int32_t divisions) {
    if (divisions == 0) return 0;
    return static_cast<int32_t>(int64_t(line) * height / divisions);
}

int32_t FixedGridLineX(int32_t line, int32_t width, int32_t divisions) {
    if (divisions == 0) return 0;
    return SafeRound(double(line) * width / divisions);
}

double AdaptedGridStep(double f0, double f1) {
    const double d = std::fabs(f1 - f0);
    if (d == 0 || !std::isfinite(d)) return 0;
    double step = std::pow(10.0, SafeRound(std::log10(d))) / 10;
    if (d / step > 10) step *= 2;
    return step;
}

std::vector<double> AdaptedGridFrequencies(double f0, double f1, double step) {
    std::vector<double> lines;
    if (f0 > f1) std::swap(f0, f1);
    if (!(step > 0)) return lines;
    // The step is at least a 200th of the span, so some 30 lines at most; the bound only guards
    // spans too small for the frequency's own precision, where adding the step changes nothing.
    double v = step * std::nearbyint(f0 / step);
    for (int guard = 0; v < f1 && guard < 1000; ++guard) {
        lines.push_back(v);
        v += step;
    }
    return lines;
}

std::vector<TLogGridLine> LogGridLines(double dispFStart, double dispFStop, int32_t width, int32_t logXDivs) {
    std::vector<TLogGridLine> lines;
    const double a = std::log10(std::max(1.0, dispFStart));
    const double b = std::log10(std::max(1.0, dispFStop));
    const double s = std::max(1e-10, b - a);
    for (int64_t k = SafeTrunc(a); k <= SafeTrunc(b); ++k) {
        lines.push_back({SafeRound(width * (double(k) - a) / s), int32_t(k), true});
        if (logXDivs > 9) {
            for (int j = 2; j <= 9; ++j)
                lines.push_back({SafeRound(width * (double(k) + std::log10(double(j)) - a) / s), int32_t(k), false});
        }
    }
    return lines;
}

int32_t ListGridLineX(int32_t point, int32_t width, int32_t numPoints) {
    return SafeRound((point + 0.5) * width / std::max(numPoints - 1, 1));
}

TArcBox CenteredCircle(int32_t c, int32_t l) { return {c - l, c - l, c + l, c + l, 0, 0, 0, 0}; }

bool ResistanceCircle(double r, int32_t w, bool mirrored, TArcBox& circle) {
    const double radius = w / ((r + 1) * 2);
    if (!std::isfinite(radius)) return false;
    const int32_t m = SafeRound(radius);
    const int32_t c = w / 2;
    circle = mirrored ? TArcBox{0, c - m, 2 * m, c + m, 0, 0, 0, 0} : TArcBox{w - 2 * m, c - m, w, c + m, 0, 0, 0, 0};
    return true;
}

bool ReactanceArcs(double x, int32_t w, bool mirrored, TReactanceArcs& arcs) {
    const double radius = w / (2 * x);
    const double o = 1 / x;
    if (!std::isfinite(radius) || !std::isfinite(o)) return false;
    const int32_t m = SafeRound(radius);
    const int32_t c = w / 2;
    const double gx = (1 - o * o) / (1 + o * o);
    const double gy = 2 * o / (1 + o * o);
    arcs.YUp = SafeRound((1 - gy) * w / 2);
    arcs.YDown = SafeRound((1 + gy) * w / 2);
    if (!mirrored) {
        arcs.Px = SafeRound((gx + 1) * w / 2);
        arcs.Upper = {w - m, c - 2 * m + 1, w + m, c + 1, arcs.Px, arcs.YUp, w, c};
        arcs.Lower = {w - m, c, w + m, c + 2 * m, w, c, arcs.Px, arcs.YDown};
    } else {
        arcs.Px = SafeRound((1 - gx) * w / 2);
        arcs.Upper = {-m, c - 2 * m + 1, m, c + 1, 0, c, arcs.Px, arcs.YUp};
        arcs.Lower = {-m, c, m, c + 2 * m, arcs.Px, arcs.YDown, 0, c};
    }
    return true;
}

bool VSWRCircle(double s, int32_t w, TArcBox& circle) {
    if (!(s > 1)) return false;
    const int32_t v = SafeRound(w * (s - 1) / (s + 1));
    circle = {(w - v) / 2, (w - v) / 2, (w + v) / 2, (w + v) / 2, 0, 0, 0, 0};
    return true;
}

bool QArc(double q, int32_t w, TArcBox& arc) {
    if (q == 0 || !std::isfinite(q)) return false;
    const double g = std::sqrt(1 / (q * q) + 1);
    const double e = -1 / q;
    auto px = [w](double a) { return SafeRound((a + 1) * w / 2); };
    auto py = [w](double b) { return SafeRound((1 - b) * w / 2); };
    arc = {px(-g), py(e - g), px(g), py(e + g), w, w / 2, -10, w / 2};
    return true;
}

TArcBox PolarRadiusCircle(int32_t p, int32_t rDivs, int32_t w) {
    const double r0 = w * 0.5;
    const int32_t m = rDivs > 0 ? SafeRound(r0 / rDivs * p) : 0;
    return {m, m, w - m, w - m, 0, 0, 0, 0};
}

QPoint PolarSpokeEnd(int32_t p, int32_t phiDivs, int32_t w) {
    const double r0 = w * 0.5;
    const int32_t d = static_cast<int32_t>(SafeTrunc(r0));
    const double a = phiDivs > 0 ? 2 * M_PI * p / phiDivs : 0;
    int32_t x = static_cast<int32_t>(SafeTrunc(r0 + r0 * std::cos(a)));
    int32_t y = static_cast<int32_t>(SafeTrunc(r0 + r0 * std::sin(-a)));
    // Rounding residues of cos and sin would tilt the horizontal and vertical spokes by a pixel.
    if (std::abs(x - d) == 1) x = d;
    if (std::abs(y - d) == 1) y = d;
    return {x, y};
}

double PolarSpokeAngle(int32_t p, int32_t phiDivs, int32_t mode) {
    if (phiDivs <= 0) return 0;
    const double math = 360.0 / phiDivs * p;
    if (mode != 2) return math;
    double compass = 90 - math;
    if (compass < 0) compass += 360;
    return compass;
}

}  // namespace quib
