// display/diagrams/RectTraces.cpp
#include "display/diagrams/RectTraces.h"

#include "core/DebugLog.h"
#include "core/Rounding.h"
#include "core/TraceLabels.h"
#include "display/diagrams/DisplayFlags.h"
#include "display/diagrams/PolylineReduction.h"
#include "measure/CaptureTiming.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quib {

namespace {

// One colour run of a curve: points [First, Last) of the point list drawn in Color.
struct TColorRun {
    size_t First = 0;
    size_t Last = 0;
    TColor Color = clBlack;
};

// The point buffer is reused from trace to trace and pass to pass.
std::vector<QPoint>& PointBuffer() {
    static std::vector<QPoint> buffer;
    return buffer;
}

void DrawPolyline(TDiagramCanvas& canvas, std::vector<QPoint>& points, bool reduce) {
    if (reduce) ReduceColumnRuns(points);
    canvas.Polyline(points.data(), static_cast<int>(points.size()));
}

// Draws the runs with the current pen width; each run starts where the previous ended, so the
// curve stays joined across colour changes.
void DrawRuns(TDiagramCanvas& canvas, const std::vector<QPoint>& points, const std::vector<TColorRun>& runs,
              bool reduce) {
    std::vector<QPoint> part;
    for (const TColorRun& run : runs) {
        if (run.Last <= run.First) continue;
        part.assign(points.begin() + ptrdiff_t(run.First), points.begin() + ptrdiff_t(run.Last));
        if (part.size() < 2) continue;
        canvas.SetPenColor(run.Color);
        DrawPolyline(canvas, part, reduce);
    }
}

// The pixel row of a value, or False when it cannot be computed.
inline bool Row(const TVerticalMapping& m, double v, double h, int32_t& y) { return ValueToPixelRow(m, v, h, y); }

}  // namespace

void DrawTraceCurve(const double* values, int32_t count, TDiagramCanvas& canvas, TColor color,
                    const TVerticalMapping& mapping, bool reduce) {
    if (count <= 0) return;
    const double step = double(canvas.Width()) / std::max(count - 1, 1);
    const double h = canvas.Height();
    const bool thin = Display.TraceLineWidth <= 1;
    canvas.SetPen(color, Display.TraceLineWidth);
    std::vector<QPoint>& points = PointBuffer();
    points.clear();
    points.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t y = 0;
        // A value that cannot be mapped lies on the top edge of a thin curve and is left out of
        // a wide one (the line joins its neighbours).
        if (!Row(mapping, values[i], h, y) && !thin) continue;
        points.emplace_back(SafeRound(i * step), y);
    }
    DrawPolyline(canvas, points, reduce);
}

void DrawUnzoomedOverlay(const double* values, int32_t count, TDiagramCanvas& canvas, TColor color,
                         const TVerticalMapping& mapping, bool reduce) {
    if (count <= 0) return;
    const double step = double(canvas.Width()) / std::max(count - 1, 1);
    const double h = canvas.Height();
    const int32_t z = std::clamp(Display.ZoomStartIndex, 0, count - 1);
    // The displayed window may reach the last point: its end index stays inside the sweep.
    const int32_t zEnd = std::clamp(z + Display.DispPoints, z, count - 1);
    const TColor back = Display.DiagramBackColor;
    canvas.SetPen(color, Display.TraceLineWidth);
    std::vector<QPoint> points;
    points.reserve(size_t(count));
    std::vector<TColorRun> runs;
    if (Display.TraceLineWidth <= 1) {
        for (int32_t i = 0; i < count; ++i) {
            int32_t y = 0;
            Row(mapping, values[i], h, y);
            points.emplace_back(ClipToPixel(i * step), y);
        }
        const TColor faint = BlendColors(color, back, Display.ZoomShading / 4);
        const TColor shade = BlendColors(color, back, Display.ZoomShading);
        if (z > 0) runs.push_back({0, size_t(z) + 1, faint});
        runs.push_back({size_t(z), size_t(zEnd) + 1, shade});
        if (z + Display.DispPoints < count - 1) runs.push_back({size_t(zEnd), size_t(count), faint});
        DrawRuns(canvas, points, runs, reduce);
        return;
    }
    // Wide pens: each segment in the shade of the point it ends at; points that cannot be
    // mapped are left out.
    const TColor inside = BlendColors(color, back, 30);
    const TColor outside = BlendColors(color, back, 5);
    TColor current = z < 1 ? inside : outside;
    for (int32_t i = 0; i < count; ++i) {
        int32_t y = 0;
        if (!Row(mapping, values[i], h, y)) continue;
        const QPoint p(ClipToPixel(i * step), y);
        if (!points.empty()) {
            const TColor c = i >= z && i <= z + Display.DispPoints - 1 ? inside : outside;
            if (runs.empty() || c != current) runs.push_back({points.size() - 1, points.size(), c});
            current = c;
        }
        points.push_back(p);
        if (!runs.empty()) runs.back().Last = points.size();
    }
    DrawRuns(canvas, points, runs, reduce);
}

void DrawPlotTrace(int32_t plot, const TFloatArray& values, TDiagramCanvas& canvas, TColor color,
                   const TVerticalMapping& mapping, bool reduce) {
    if (values.empty() || plot < 0 || plot >= int32_t(Sweep.PlotSpaces.size())) return;
    const TMemArray& space = Sweep.PlotSpaces[size_t(plot)];
    const size_t l = values.size();
    const size_t count = std::min(l, space.size());
    const double w = canvas.Width();
    const double h = canvas.Height();
    const double start = Display.DispFStart;
    const double stop = Display.DispFStop;
    const bool logAxis = Sweep.SweepType == 2;
    const bool thin = Display.TraceLineWidth <= 1;
    canvas.SetPen(color, Display.TraceLineWidth);
    std::vector<QPoint>& points = PointBuffer();
    points.clear();
    for (size_t i = 0; i < count; ++i) {
        const double f = space[i].Freq;
        // An axis without width or a logarithm of a non-positive frequency puts the point at the
        // far left, outside the diagram.
        double x = -2147483647.0;
        if (!logAxis) {
            if (stop != start) x = (f - start) / (stop - start) * double(l - 1) * w / std::max<double>(double(l) - 1, 1);
        } else if (start > 0 && stop > 0 && f > 0 && stop != start) {
            x = (std::log10(f) - std::log10(start)) / (std::log10(stop) - std::log10(start)) * double(l - 1) * w /
                std::max<double>(double(l) - 1, 1);
        }
        if (!std::isfinite(x)) x = -2147483647.0;
        int32_t y = 0;
        if (!Row(mapping, values[i], h, y) && !thin) continue;
        points.emplace_back(ClipToPixel(x), y);
    }
    DrawPolyline(canvas, points, reduce);
}

void PlotXYTraces(QPainter& painter, const QRect& box, TDiagramData& data, TDiagramMarkerHooks* markers,
                  const TPlotOptions& options) {
    if (box.isEmpty()) return;
    if (Core.DebugLevel == 21) WriteDebugLog("-----------------PaintBox1Paint");
    if (Core.DebugLevel >= 22) WriteDebugLog("plotting xy-traces");
    TDiagramCanvas canvas(painter, box);
    if (markers) markers->BeginXYPass(box);

    const int32_t numPoints = Sweep.NumPoints;
    TFloatArray& values = data.DispValues();
    std::array<bool, 7> drawn{};
    for (int32_t n = 1; n <= 6; ++n)
        drawn[n] = Traces.TraceEnabled[n] && IsRectFormat(Traces.DisplayType[n]) &&
                   values.size() == size_t(std::max(0, numPoints));

    // Each custom trace is evaluated once however many traces show it; the sub-expressions come
    // with custom trace 1.
    std::array<bool, 7> needed{};
    bool subexpressions = false;
    for (int32_t n = 1; n <= 6; ++n) {
        if (!drawn[n]) continue;
        if (IsCustomTraceCode(Traces.TraceType[n])) needed[Traces.TraceType[n] - 32] = true;
        if (IsCustomSubexprCode(Traces.TraceType[n])) subexpressions = true;
    }
    bool evaluated = false;
    for (int32_t k = 1; k <= 6; ++k)
        if (needed[k]) {
            data.EvaluateCustomTrace(k);
            evaluated = true;
        }
    if (!evaluated && subexpressions) data.EvaluateCustomTrace(1);
    if (Sweep.SweepType == 3) data.UpdateShapeMarkers();

    for (int32_t n = 1; n <= 6; ++n) {
        const TVerticalMapping mapping = TraceVerticalMapping(n);
        if (!drawn[n]) continue;
        const int32_t source = Traces.TraceType[n];
        const TColor color = Traces.TraceColor[n];
        if (source >= 23 && source <= 32 && Sweep.SweepType != 3) {
            const int32_t plot = source - 23;
            if (!Sweep.PlotSpaces[size_t(plot)].empty()) {
                data.ComputeMemoryTraceValues(n);
                DrawPlotTrace(plot, values, canvas, color, mapping, options.ReduceDenseCurves);
            }
            // The markers read the trace on the sweep grid.
            values.assign(size_t(numPoints), 0);
            data.ComputeTraceValues(n);
        } else {
            values.assign(size_t(numPoints), 0);
            data.ComputeTraceValues(n);
            const int32_t count = static_cast<int32_t>(std::min(values.size(), size_t(numPoints)));
            if (Display.ZoomActive && options.OverlayUnzoomed && !Display.ZoomHistory.empty() &&
                Display.ZoomHistory.front().Trace == n) {
                // The trace's scale before the first zoom step.
                const TZoomHistoryEntry& first = Display.ZoomHistory.front();
                TVerticalMapping before;
                before.Scale = 1 / (first.YBottom - first.YTop);
                before.Offset = 1 - first.YBottom * before.Scale;
                DrawUnzoomedOverlay(values.data(), count, canvas, color, before, options.ReduceDenseCurves);
            }
            if (IsTimeDomainTrace(n)) {
                DrawTraceCurve(values.data(), count, canvas, color, mapping, options.ReduceDenseCurves);
            } else {
                // The displayed window of the sweep; a window that reaches beyond the values (a
                // zoom left over from another point count) is cut to them.
                const int32_t z = Display.ZoomStartIndex;
                if (z >= 0 && z < count) {
                    const int32_t d = std::min(Display.DispPoints, count - z);
                    DrawTraceCurve(values.data() + z, d, canvas, color, mapping, options.ReduceDenseCurves);
                }
            }
        }
        if (!markers) continue;
        try {
            if (IsTimeDomainTrace(n)) markers->DrawTimeMarkers(n);
            else markers->DrawTraceMarkersXY(n);
        } catch (...) {
            // A fault in one trace's markers ends only that trace's markers for this pass.
        }
    }
    if (markers) markers->EndXYPass();
    if (Core.DebugLevel >= 22) WriteDebugLog("xy-traces plotted");
}

}  // namespace quib
