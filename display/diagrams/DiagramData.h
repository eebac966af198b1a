// display/diagrams/DiagramData.h
#pragma once
#include "state/FloatTypes.h"

#include <QRect>

#include <cstdint>

namespace quib {

// What the diagrams need of the measurement engine: the working arrays it fills for one trace
// at a time and the routines that fill them. The engine's adapter implements it over its shared
// arrays; tests and benchmarks give arrays of their own. The drawing code calls these in the
// order the plotting pass needs them and reads the arrays right after each call, so one pair of
// arrays serves all six traces.
class TDiagramData {
public:
    virtual ~TDiagramData() = default;

    // The plotted values of the trace being drawn, one per sweep point. The rectangular and the
    // chart diagrams draw nothing while its length differs from the point count (the arrays
    // are being resized after a change of the point count).
    virtual TFloatArray& DispValues() = 0;
    // Fills DispValues (sized to the point count by the caller) with trace N's values in its
    // display format.
    virtual void ComputeTraceValues(int32_t trace) = 0;
    // Fills DispValues with trace N's values of the plot space it shows (sources 23..32), one
    // per entry of that plot space, and returns their count.
    virtual int32_t ComputeMemoryTraceValues(int32_t trace) = 0;
    // Evaluates custom trace K (1..6) into its data space; custom trace 1 also computes the
    // custom sub-expressions.
    virtual void EvaluateCustomTrace(int32_t custom) = 0;

    // The chart plane points of the trace prepared last (unit circle = chart edge) and their
    // values for readouts and autoscale.
    virtual TComplexArray& PolarPoints() = 0;
    virtual TComplexArray& PolarValues() = 0;
    virtual void PrepareSmithTrace(int32_t trace) = 0;
    virtual void PrepareSmithMemory(int32_t space) = 0;
    virtual void PreparePolarTrace(int32_t trace) = 0;
    virtual void PreparePolarMemory(int32_t trace, int32_t space) = 0;
    virtual void PrepareRadarTraceLin(int32_t trace) = 0;
    virtual void PrepareRadarMemoryLin(int32_t trace, int32_t space) = 0;
    virtual void PrepareRadarTraceDb(int32_t trace) = 0;
    virtual void PrepareRadarMemoryDb(int32_t trace, int32_t space) = 0;

    // The last point index of each segment of a listed sweep but the last.
    virtual TIntegerArray ListSegmentEnds();
    // A listed sweep's frequency shape markers follow the axis before the traces are drawn.
    virtual void UpdateShapeMarkers() {}
};

// What the markers do during a plotting pass. Each trace's markers are placed right after the
// trace is drawn, while the working arrays still hold that trace's values; the marker layer
// paints the symbols afterwards, above all traces. A placement that throws ends that trace's
// markers for the pass, never the pass.
class TDiagramMarkerHooks {
public:
    virtual ~TDiagramMarkerHooks() = default;
    // Rectangular diagram: once before the first trace (the searches run once per pass), with
    // the diagram's box in the painter's coordinates, and once after the last (the drag status
    // line).
    virtual void BeginXYPass(const QRect& /*box*/) {}
    virtual void DrawTraceMarkersXY(int32_t /*trace*/) {}
    virtual void DrawTimeMarkers(int32_t /*trace*/) {}
    virtual void EndXYPass() {}
    // Chart diagram, with the chart's square.
    virtual void BeginChartPass(const QRect& /*box*/) {}
    virtual void PlaceSmithMarkers(int32_t /*trace*/) {}
    virtual void PlacePolarMarkers(int32_t /*trace*/, bool /*memorySource*/, int32_t /*format*/) {}
    virtual void PlaceRadarMarkers(int32_t /*trace*/, bool /*memorySource*/, int32_t /*format*/) {}
    virtual void EndChartPass() {}
};

// Choices of one plotting pass that the window makes.
struct TPlotOptions {
    // The faint copy of the whole sweep under a zoomed trace (the window's menu check).
    bool OverlayUnzoomed = false;
    // Dense curves are handed to the painter reduced to the points that change pixels; the
    // picture is the same. Off only to compare.
    bool ReduceDenseCurves = true;
};

}  // namespace quib
