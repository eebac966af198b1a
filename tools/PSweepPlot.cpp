// tools/PSweepPlot.cpp
#include "tools/PSweepPlot.h"

#include <QPainter>

namespace quib {

namespace {

const QColor ButtonFace(240, 240, 240);

void DrawPoints(TXYGraph& graph, const std::vector<QPointF>& points, const QColor& color, bool lines, bool symbols) {
    std::vector<double> x, y;
    for (const QPointF& p : points) {
        x.push_back(p.x());
        y.push_back(p.y());
    }
    if (!x.empty()) graph.DrawCurve(x.data(), y.data(), x.size(), color, lines, symbols);
}

// The x axis below, the Re axis on the left and, for a complex result, the Im axis on the right.
void DrawAxes(TXYGraph& graph, const TPSweepPlotScene& scene) {
    const TPlotRanges& r = scene.Ranges;
    TXYAxis x;
    x.Caption = scene.Relative ? "TX Attenuation / dB" : "TX Level / dBm";
    x.Color = scene.XColor;
    x.FixedNumbers = true;
    x.Grid = scene.Grid;
    x.Min = r.XMin;
    x.Max = r.XMax;
    graph.DrawXAxis(x);
    if (scene.Complex) {
        TXYAxis im;
        im.Caption = scene.CaptionIm;
        im.Color = scene.ImColor;
        im.FixedNumbers = true;
        im.Min = r.ImMin;
        im.Max = r.ImMax;
        graph.DrawYAxis(im, TXYSide::Right);
    }
    TXYAxis re;
    re.Caption = scene.CaptionRe;
    re.Color = scene.ReColor;
    re.FixedNumbers = true;
    re.Grid = scene.Grid;
    re.Min = r.ReMin;
    re.Max = r.ReMax;
    graph.DrawYAxis(re, TXYSide::Left);
}

// One series: for a complex result its imaginary parts against the right axis, then its real
// parts against the left one.
void DrawSeries(TXYGraph& graph, const TPSweepPlotScene& scene, const TPSweepPlotScene::TSeries& s) {
    if (scene.Complex) {
        graph.SelectYAxis(TXYSide::Right);
        DrawPoints(graph, s.Im, s.ImColor, scene.Lines, scene.Points);
    }
    graph.SelectYAxis(TXYSide::Left);
    DrawPoints(graph, s.Re, s.ReColor, scene.Lines, scene.Points);
}

void DrawGuideLine(TXYGraph& graph, const TPSweepPlotScene& scene) {
    if (!scene.Guide || scene.GuideLine.empty()) return;
    graph.SelectYAxis(TXYSide::Left);
    DrawPoints(graph, scene.GuideLine, scene.GuideColor, true, false);
}

}  // namespace

void RenderPSweepPlot(TXYGraph& graph, QPainter& painter, QSize size, const TPSweepPlotScene& scene) {
    TXYFrame frame;
    if (!scene.Complex) frame.RightPercent = 100;
    graph.Begin(painter, size, ButtonFace, scene.XColor, frame);
    graph.SetPenWidth(scene.LineWidth);
    DrawAxes(graph, scene);
    // The memories, the measurement, the guide line.
    for (const TPSweepPlotScene::TSeries& s : scene.Series) DrawSeries(graph, scene, s);
    DrawGuideLine(graph, scene);
    graph.End();
}

}  // namespace quib
