// display/diagrams/ChartGrid.h
#pragma once
#include "display/diagrams/DiagramCanvas.h"

#include <QPainter>
#include <QRect>

namespace quib {

// The grid of the chart diagram: a Smith chart (outer circle and real axis, VSWR circles,
// constant-Q arcs, impedance and admittance grids with labels, reference circle), a polar grid
// (radius circles, angle spokes with labels, reference circle), or both when Smith and polar
// traces are shown together. Box is the square chart in the painter's coordinates; a chart
// point G lies at x = (Re G + 1) W / 2, y = (1 - Im G) W / 2 with W the box width. Which grids
// are drawn follows Display.SmithShown and Display.PolarShown (DeriveShownFlags) and the grid
// colours ("none" draws nothing). Like the rectangular grid it changes only with the settings.
void PaintChartGrid(QPainter& painter, const QRect& box);

// The layers, each on a canvas of the chart's size.
void DrawSmithBase(TDiagramCanvas& canvas);
void DrawSmithZGrid(TDiagramCanvas& canvas);
void DrawSmithYGrid(TDiagramCanvas& canvas);
void DrawPolarGrid(TDiagramCanvas& canvas);

}  // namespace quib
