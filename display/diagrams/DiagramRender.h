// display/diagrams/DiagramRender.h
#pragma once
#include "display/diagrams/DiagramData.h"

#include <QPainter>
#include <QRect>

#include <string>

namespace quib {

// One full picture of the diagrams, layer by layer, on any painter: the main window's offscreen
// image, a print page or an exported picture.

// Where the two diagrams lie in the painter's coordinates. Rect is the rectangular diagram;
// Chart the square Smith / polar diagram (usually ChartBoxFor(Rect)).
struct TDiagramBoxes {
    QRect Rect;
    QRect Chart;
};
// The chart's square over a rectangular diagram: the largest square (at least 1 pixel) at the
// diagram's top edge, centred horizontally.
QRect ChartBoxFor(const QRect& rect);

// The layers that lie between and above the diagrams' own: the background picture (behind or
// in front of the grids), pictures laid over the traces (the storage screen), the marker
// symbols above them and the labels on top.
class TDiagramLayers {
public:
    virtual ~TDiagramLayers() = default;
    virtual bool PictureBehindGrids() const { return true; }
    virtual void PaintBackgroundPicture(QPainter& /*painter*/, const TDiagramBoxes& /*boxes*/) {}
    virtual void PaintOverTraces(QPainter& /*painter*/, const TDiagramBoxes& /*boxes*/) {}
    virtual void PaintMarkers(QPainter& /*painter*/, const TDiagramBoxes& /*boxes*/) {}
    virtual void PaintLabels(QPainter& /*painter*/, const TDiagramBoxes& /*boxes*/) {}
};

// The background colour under both diagrams (nothing when it is "none").
void PaintDiagramBackground(QPainter& painter, const TDiagramBoxes& boxes);
// The frequency bands of the band list over the rectangular diagram's background, in their two
// colours, while "showbands=" is on, a rectangular diagram is shown and the sweep is not a
// listed one.
void PaintFrequencyBands(QPainter& painter, const QRect& rect);

// Background, background picture, grids, traces (placing the markers through Markers), the
// pictures over the traces, marker symbols and labels, in that order; the picture in front of the grids when the layers say so.
// The diagrams drawn follow the "shown" flags of the display state (DeriveShownFlags at every
// redraw). Markers and Layers may be null.
void RenderDiagrams(QPainter& painter, const TDiagramBoxes& boxes, TDiagramData& data, TDiagramMarkerHooks* markers,
                    TDiagramLayers* layers, const TPlotOptions& options = {});
// The same in two halves, for a window that keeps the first as an image of its own: the layers
// that change only with the settings (background, picture, grids) and the layers of every
// sweep (traces, markers, labels) painted over them.
void RenderDiagramBackground(QPainter& painter, const TDiagramBoxes& boxes, TDiagramData& data, TDiagramLayers* layers);
void RenderDiagramForeground(QPainter& painter, const TDiagramBoxes& boxes, TDiagramData& data,
                             TDiagramMarkerHooks* markers, TDiagramLayers* layers, const TPlotOptions& options = {});

// Everything the background layers depend on, as bytes: the boxes, the grid, chart and picture
// settings, the scales and colours of the traces whose scales are labelled, the displayed axis
// and the shown flags. Two equal keys paint the same background; the measured data and the
// markers are not part of it. Data gives the segments of a listed sweep.
std::string DiagramBackgroundKey(const TDiagramBoxes& boxes, TDiagramData& data);

}  // namespace quib
