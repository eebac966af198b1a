// display/diagrams/ChartTraces.h
#pragma once
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/DiagramData.h"

#include <QPainter>
#include <QRect>

#include <cstdint>

namespace quib {

// The traces of the chart diagram: every shown trace in a Smith, renormalised Smith, polar or
// radar format, from its data space or from the plot space it shows, in one normalised plane
// whose unit circle is the chart's edge. Box is the square chart in the painter's coordinates
// (side SmithSize + 1). Parts of a curve outside the displayed frequency window are faded
// towards the background. Each trace's markers are placed right after its curve, while the
// chart arrays still hold that trace (nothing when Markers is null). The grid is another layer
// (ChartGrid.h).
void PlotPolarTraces(QPainter& painter, const QRect& box, TDiagramData& data, TDiagramMarkerHooks* markers,
                     const TPlotOptions& options = {});

// Count points (one per sweep point) as one curve: the displayed window of the zoom in Color,
// the parts before and after it faded.
void DrawPolarCurve(const TComplex* points, int32_t count, TDiagramCanvas& canvas, TColor color, bool reduce = true);
// Plot space Space from its own entries (plain Smith format), each segment in Color when the
// entry it ends at lies in the displayed frequency range, faded otherwise.
void DrawSmithMemory(int32_t space, TDiagramCanvas& canvas, TColor color, bool reduce = true);
// The same with the points prepared for plot space Space; NoFade draws it all in Color.
void DrawPreparedMemory(int32_t space, const TComplexArray& points, TDiagramCanvas& canvas, TColor color,
                        bool noFade, bool reduce = true);

}  // namespace quib
