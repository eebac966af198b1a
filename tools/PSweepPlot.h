// tools/PSweepPlot.h
#pragma once
#include "tools/PowerSweep.h"
#include "tools/XYGraph.h"

#include <QColor>
#include <QPointF>

#include <string>
#include <vector>

class QPainter;

namespace quib {

// What the power sweep's result plot shows: the measurement and the memories against the TX
// attenuation or level, the real parts on the left axis, the imaginary parts of a complex result
// on the right one, and the guide line.
struct TPSweepPlotScene {
    TPlotRanges Ranges;
    bool Complex = false;
    bool Relative = true;       // x is the attenuation, else the absolute level
    bool Grid = true, Points = true, Lines = true, Guide = false;
    int LineWidth = 1;
    std::string CaptionRe = "Re(Result)", CaptionIm = "Im(Result)";
    QColor XColor, ReColor, ImColor, GuideColor;

    struct TSeries {
        std::vector<QPointF> Re, Im;  // (x, re + offset) and (x, im)
        QColor ReColor, ImColor;
    };
    std::vector<TSeries> Series;     // the memories first, the measurement last
    std::vector<QPointF> GuideLine;  // (x, re) of the guide's 101 points
};

// Draws the scene with Graph (which keeps the zoom) onto Painter's surface of Size.
void RenderPSweepPlot(TXYGraph& graph, QPainter& painter, QSize size, const TPSweepPlotScene& scene);

}  // namespace quib
