// display/diagrams/DiagramRender.cpp
#include "display/diagrams/DiagramRender.h"

#include "display/diagrams/ChartGrid.h"
#include "display/diagrams/ChartTraces.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/RectGrid.h"
#include "display/diagrams/RectTraces.h"
#include "state/DisplayState.h"

#include <algorithm>

namespace quib {

QRect ChartBoxFor(const QRect& rect) {
    const int side = std::max(std::min(rect.height(), rect.width()), 1);
    return QRect(rect.left() + (rect.width() - side) / 2, rect.top(), side, side);
}

void PaintDiagramBackground(QPainter& painter, const TDiagramBoxes& boxes) {
    if (IsNoColor(Display.DiagramBackColor)) return;
    const QColor back = QColorOf(Display.DiagramBackColor);
    painter.fillRect(boxes.Rect, back);
    painter.fillRect(boxes.Chart, back);
}

void RenderDiagrams(QPainter& painter, const TDiagramBoxes& boxes, TDiagramData& data, TDiagramMarkerHooks* markers,
                    TDiagramLayers* layers, const TPlotOptions& options) {
    const bool chartShown = Display.SmithShown || Display.PolarShown;
    PaintDiagramBackground(painter, boxes);
    const bool behind = !layers || layers->PictureBehindGrids();
    if (layers && behind) layers->PaintBackgroundPicture(painter, boxes);
    if (Display.RectShown) PaintRectGrid(painter, boxes.Rect, data);
    if (chartShown) PaintChartGrid(painter, boxes.Chart);
    if (layers && !behind) layers->PaintBackgroundPicture(painter, boxes);
    if (Display.RectShown) PlotXYTraces(painter, boxes.Rect, data, markers, options);
    if (chartShown) PlotPolarTraces(painter, boxes.Chart, data, markers, options);
    if (layers) {
        layers->PaintMarkers(painter, boxes);
        layers->PaintLabels(painter, boxes);
    }
}

}  // namespace quib
