// display/diagrams/ChartTraces.cpp
#include "display/diagrams/ChartTraces.h"

#include "core/DebugLog.h"
#include "core/TraceLabels.h"
#include "display/diagrams/DiagramGeometry.h"
#include "display/diagrams/DisplayFlags.h"
#include "display/diagrams/PolylineReduction.h"
#include "measure/CaptureTiming.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <array>

namespace quib {

namespace {

double SmithSizeOf(const TDiagramCanvas& canvas) { return canvas.Width() - 1; }

// Draws the points as a curve whose segment ending at point K has the colour ColorAt(K).
// Points that cannot be mapped are left out; the curve joins their neighbours. Segments of
// one colour go to the painter as one polyline.
template <class TPointAt, class TColorAt>
void DrawColoredCurve(TDiagramCanvas& canvas, size_t count, const TPointAt& pointAt, const TColorAt& colorAt,
                      bool reduce) {
    std::vector<QPoint> run;
    run.reserve(count);
    TColor runColor = clBlack;
    bool havePrevious = false;
    QPoint previous;
    auto flush = [&] {
        if (run.size() >= 2) {
            if (reduce) ReduceChartRuns(run);
            canvas.SetPenColor(runColor);
            canvas.Polyline(run.data(), int(run.size()));
        }
        run.clear();
    };
    for (size_t k = 0; k < count; ++k) {
        QPoint p;
        if (!pointAt(k, p)) continue;
        if (havePrevious) {
            const TColor c = colorAt(k);
            if (run.empty() || c != runColor) {
                flush();
                runColor = c;
                run.push_back(previous);
            }
            run.push_back(p);
        }
        previous = p;
        havePrevious = true;
    }
    flush();
}

bool InDisplayedRange(double f) { return f >= Display.DispFStart && f <= Display.DispFStop; }

}  // namespace

void DrawPolarCurve(const TComplex* points, int32_t count, TDiagramCanvas& canvas, TColor color, bool reduce) {
    if (Core.DebugLevel >= 20) WriteDebugLog("drawing Smith data");
    if (count > 1) {
        const int64_t z = Display.ZoomStartIndex;
        const int64_t d = Display.DispPoints;
        // Thin curves fade by the zoom shading, wide ones by a fixed tenth.
        const bool thin = Display.TraceLineWidth <= 1;
        const TColor faded = BlendColors(color, Display.DiagramBackColor, thin ? Display.ZoomShading : 10);
        const double size = SmithSizeOf(canvas);
        canvas.SetPen(color, Display.TraceLineWidth);
        DrawColoredCurve(
            canvas, size_t(count), [&](size_t k, QPoint& p) { return ChartPointToPixel(points[k], size, p); },
            [&](size_t k) { return int64_t(k) > z && int64_t(k) < z + d ? color : faded; }, reduce);
    }
    if (Core.DebugLevel >= 20) WriteDebugLog("Smith data drawn");
}

void DrawPreparedMemory(int32_t space, const TComplexArray& points, TDiagramCanvas& canvas, TColor color,
                        bool noFade, bool reduce) {
    if (space < 0 || space >= int32_t(Sweep.PlotSpaces.size())) return;
    const TMemArray& entries = Sweep.PlotSpaces[size_t(space)];
    const size_t count = std::min(entries.size(), points.size());
    if (count == 0) return;
    const TColor faded = noFade ? color : BlendColors(color, Display.DiagramBackColor, Display.ZoomShading);
    const double size = SmithSizeOf(canvas);
    canvas.SetPen(color, Display.TraceLineWidth);
    DrawColoredCurve(
        canvas, count, [&](size_t k, QPoint& p) { return ChartPointToPixel(points[k], size, p); },
        [&](size_t k) { return InDisplayedRange(entries[k].Freq) ? color : faded; }, reduce);
}

void DrawSmithMemory(int32_t space, TDiagramCanvas& canvas, TColor color, bool reduce) {
    if (space < 0 || space >= int32_t(Sweep.PlotSpaces.size())) return;
    const TMemArray& entries = Sweep.PlotSpaces[size_t(space)];
    if (entries.empty()) return;
    const TColor faded = BlendColors(color, Display.DiagramBackColor, Display.ZoomShading);
    const double size = SmithSizeOf(canvas);
    canvas.SetPen(color, Display.TraceLineWidth);
    DrawColoredCurve(
        canvas, entries.size(), [&](size_t k, QPoint& p) { return ChartPointToPixel(entries[k].Value, size, p); },
        [&](size_t k) { return InDisplayedRange(entries[k].Freq) ? color : faded; }, reduce);
}

void PlotPolarTraces(QPainter& painter, const QRect& box, TDiagramData& data, TDiagramMarkerHooks* markers,
                     const TPlotOptions& options) {
    if (box.isEmpty()) return;
    TDiagramCanvas canvas(painter, box);
    if (markers) markers->BeginChartPass(box);
    const int32_t numPoints = Sweep.NumPoints;
    std::array<bool, 7> drawn{};
    for (int32_t n = 1; n <= 6; ++n)
        drawn[n] = Traces.TraceEnabled[n] && IsChartFormat(Traces.DisplayType[n]) &&
                   data.DispValues().size() == size_t(std::max(0, numPoints));

    // Custom trace 1 always (it also computes the sub-expressions), the others once when shown.
    data.EvaluateCustomTrace(1);
    std::array<bool, 7> evaluated{};
    for (int32_t n = 1; n <= 6; ++n) {
        const int32_t h = Traces.TraceType[n] - 32;
        if (drawn[n] && h >= 2 && h <= 6 && !evaluated[h]) {
            data.EvaluateCustomTrace(h);
            evaluated[h] = true;
        }
    }

    const bool reduce = options.ReduceDenseCurves;
    for (int32_t n = 1; n <= 6; ++n) {
        if (!drawn[n]) continue;
        const int32_t format = Traces.DisplayType[n];
        const int32_t source = Traces.TraceType[n];
        const bool memory = source >= 23 && source <= 32;
        const int32_t space = source - 23;
        const TColor color = Traces.TraceColor[n];
        // The prepared points, one per sweep point.
        auto drawPrepared = [&] {
            const TComplexArray& points = data.PolarPoints();
            DrawPolarCurve(points.data(), int32_t(std::min(points.size(), size_t(numPoints))), canvas, color, reduce);
        };
        switch (format) {
        case 1:
            if (memory) {
                DrawSmithMemory(space, canvas, color, reduce);
            } else if (source >= 0 && size_t(source + 1) * size_t(numPoints) <= Sweep.DataSpaces.size()) {
                DrawPolarCurve(Sweep.DataSpaces.data() + size_t(source) * size_t(numPoints), numPoints, canvas, color,
                               reduce);
            }
            break;
        case 23:
            if (memory) {
                data.PrepareSmithMemory(space);
                DrawPreparedMemory(space, data.PolarPoints(), canvas, color, false, reduce);
            } else {
                data.PrepareSmithTrace(n);
                drawPrepared();
            }
            break;
        case 24:
            if (memory) {
                data.PreparePolarMemory(n, space);
                DrawPreparedMemory(space, data.PolarPoints(), canvas, color, false, reduce);
            } else {
                data.PreparePolarTrace(n);
                drawPrepared();
            }
            break;
        case 25:
        case 26:
            // A radar memory is drawn in one colour: its angle runs with the point, not with a
            // frequency window.
            if (memory) {
                if (format == 25) data.PrepareRadarMemoryLin(n, space);
                else data.PrepareRadarMemoryDb(n, space);
                DrawPreparedMemory(space, data.PolarPoints(), canvas, color, true, reduce);
            } else {
                if (format == 25) data.PrepareRadarTraceLin(n);
                else data.PrepareRadarTraceDb(n);
                drawPrepared();
            }
            break;
        default:
            break;
        }
        if (!markers) continue;
        try {
            if (format == 1) markers->PlaceSmithMarkers(n);
            else if (format == 23 || format == 24) markers->PlacePolarMarkers(n, memory, format);
            else markers->PlaceRadarMarkers(n, memory, format);
        } catch (...) {
            // A fault in one trace's markers ends only that trace's markers for this pass.
        }
    }
    if (markers) markers->EndChartPass();
}

}  // namespace quib
