// display/diagrams/RectTraces.h
#pragma once
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/DiagramData.h"
#include "display/diagrams/DiagramGeometry.h"

#include <QPainter>
#include <QRect>

#include <cstdint>

namespace quib {

// The traces of the rectangular diagram: the six traces in their colours on their own vertical
// scales, plot spaces on their own frequency grids, time-domain traces over the time axis and
// the faint unzoomed copy of a zoomed trace. Box is the diagram in the painter's coordinates;
// its width spreads the displayed points, its height is the plot height. Each trace's markers
// are placed through Markers right after the trace is drawn (nothing when Markers is null).
// The grid is another layer (RectGrid.h); nothing here fills the background.
void PlotXYTraces(QPainter& painter, const QRect& box, TDiagramData& data, TDiagramMarkerHooks* markers,
                  const TPlotOptions& options = {});

// One curve of Count values spread over the full width of the canvas, in Color with the
// trace line width.
void DrawTraceCurve(const double* values, int32_t count, TDiagramCanvas& canvas, TColor color,
                    const TVerticalMapping& mapping, bool reduce = true);
// The whole sweep (Count values) faded towards the background: the displayed window of the zoom
// in the shade Display.ZoomShading, the parts outside it fainter.
void DrawUnzoomedOverlay(const double* values, int32_t count, TDiagramCanvas& canvas, TColor color,
                         const TVerticalMapping& mapping, bool reduce = true);
// Values (one per entry of plot space Plot) at that plot space's own frequencies.
void DrawPlotTrace(int32_t plot, const TFloatArray& values, TDiagramCanvas& canvas, TColor color,
                   const TVerticalMapping& mapping, bool reduce = true);

}  // namespace quib
