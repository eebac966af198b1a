// display/diagrams/RectGrid.h
#pragma once
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/DiagramData.h"

#include <QPainter>
#include <QRect>

#include <cstdint>

namespace quib {

// The grid of the rectangular diagram: frame, horizontal division lines with the scale texts of
// up to two traces, and vertical lines with frequency labels by sweep type (equal divisions or
// an adapted step for a linear sweep, decades for a logarithmic sweep, segment boundaries for a
// listed sweep). Box is the diagram in the painter's coordinates. The background under it is
// the caller's layer; the grid only draws lines and texts.
//
// Nothing is drawn when no trace is shown on the rectangular diagram (Display.RectShown, see
// DeriveShownFlags) or the grid colour is "none". The grid depends only on the settings, the
// scales and the displayed axis, so a window may keep it as an image of its own and paint it
// again only when one of those changes. Data gives the segments of a listed sweep.
void PaintRectGrid(QPainter& painter, const QRect& box, TDiagramData& data);

// The layers of the grid, each on a canvas of the diagram's size.
// Frame, horizontal lines, scale texts and headings.
void DrawRectGridFrame(int32_t xDivs, int32_t yDivs, TDiagramCanvas& canvas);
// Vertical lines of a linear axis: XDivs equal parts, or the adapted step when
// Display.FREQADAPTEDGRID is on (the step is kept in Display.AdaptedGridStep).
void DrawLinearFreqGrid(int32_t xDivs, TDiagramCanvas& canvas);
void DrawLinearGrid(int32_t xDivs, int32_t yDivs, TDiagramCanvas& canvas);
void DrawLogGrid(int32_t logXDivs, int32_t yDivs, TDiagramCanvas& canvas);
void DrawListGrid(int32_t xDivs, int32_t yDivs, TDiagramCanvas& canvas, const TIntegerArray& segmentEnds);

}  // namespace quib
