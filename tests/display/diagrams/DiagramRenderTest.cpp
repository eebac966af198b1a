// tests/display/diagrams/DiagramRenderTest.cpp
// The whole picture: layers in their order, both diagrams over each other as the main window
// shows them.
#include "display/diagrams/DiagramRender.h"

#include "core/Rounding.h"
#include "core/TraceLabels.h"
#include "display/diagrams/DiagramGeometry.h"
#include "display/diagrams/DisplayFlags.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/display/diagrams/FakeDiagramData.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <functional>
#include <vector>

namespace quib {
namespace {

using namespace test;

const QColor Picture(255, 255, 200);
const QColor MarkerGreen(0, 200, 0);
const QColor LabelMagenta(255, 0, 255);

class TTestLayers : public TDiagramLayers {
public:
    bool Behind = true;
    QPoint MarkerAt;
    std::vector<std::string> Calls;
    bool PictureBehindGrids() const override { return Behind; }
    void PaintBackgroundPicture(QPainter& painter, const TDiagramBoxes& boxes) override {
        Calls.push_back("picture");
        painter.fillRect(boxes.Rect, Picture);
    }
    void PaintMarkers(QPainter& painter, const TDiagramBoxes&) override {
        Calls.push_back("markers");
        painter.fillRect(QRect(MarkerAt - QPoint(3, 3), QSize(7, 7)), MarkerGreen);
    }
    void PaintLabels(QPainter& painter, const TDiagramBoxes&) override {
        Calls.push_back("labels");
        painter.fillRect(QRect(MarkerAt, QSize(10, 10)), LabelMagenta);
    }
};

// Three traces on the rectangular diagram and three on the Smith chart, like the main window
// with a band-pass filter: |S21| in dB, its phase and the group of S11 as VSWR; S11 on the
// Smith chart, renormalised, and S21 in polar form.
void BandPassSweep(int32_t n, TFakeDiagramData& data) {
    LinearSweep(n, 1e6, 61e6);
    data.Disp.assign(size_t(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        const double x = 6.0 * (i - n / 2) / n;   // normalised detuning
        const TComplex s21{1 / (1 + x * x), -x / (1 + x * x)};   // one resonator
        const TComplex s11{x * x / (1 + x * x), x / (1 + x * x)};
        Sweep.DataSpaces[size_t(i)] = s21;
        Sweep.DataSpaces[size_t(n + i)] = s11;
        const double mag = std::hypot(s21.Re, s21.Im);
        data.TraceValues[1].push_back(20 * std::log10(mag));
        data.TraceValues[2].push_back(std::atan2(s21.Im, s21.Re) * 180 / M_PI);
        const double g = std::hypot(s11.Re, s11.Im);
        data.TraceValues[3].push_back((1 + g) / std::max(1e-9, 1 - g));
    }
    Traces.TraceEnabled = {false, true, true, true, true, true, true};
    Traces.DisplayType = {0, 0, 6, 2, 1, 23, 24};
    Traces.TraceType = {0, 0, 0, 1, 1, 1, 0};
    Traces.TraceColor = {clBlack, clBlue, clRed, 0x008080, clFuchsia, clGreen, 0x800000};
    Traces.YPerDiv = {0, 10, 36, 1, 0, 0, 0.2};
    Traces.YRefLevel = {0, 0, 0, 1, 0, 0, 0};
    Traces.YRefPos = {0, 10, 5, 0, 0, 0, 0};
    Display.FGridMarkings = true;
    Display.SmithMarkings = true;
    Display.LeftScaleTrace = 1;
    Display.RightScaleTrace = 2;
    BuildScaleLabelTexts();
    BuildSmithLabels();
    DeriveShownFlags();
}

TEST(DiagramRender, ChartSquareOverTheRectangularDiagram) {
    EXPECT_EQ(ChartBoxFor(QRect(60, 12, 1150, 720)), QRect(275, 12, 720, 720));
    EXPECT_EQ(ChartBoxFor(QRect(0, 0, 300, 500)), QRect(0, 0, 300, 300));
    EXPECT_EQ(ChartBoxFor(QRect(5, 5, 0, 0)), QRect(5, 5, 1, 1));
}

TEST(DiagramRender, LayersInTheirOrder) {
    TFakeDiagramData data;
    BandPassSweep(2001, data);
    const TDiagramBoxes boxes{QRect(60, 12, 1150, 720), ChartBoxFor(QRect(60, 12, 1150, 720))};
    TTestLayers layers;
    // A marker on trace 1 at point 1000 (the top of the pass band, 0 dB: the top edge).
    layers.MarkerAt = boxes.Rect.topLeft() + QPoint(SafeRound(1000 * 1150.0 / 2000), 0);
    QImage image = BlankImage(1280, 800);
    {
        QPainter painter(&image);
        RenderDiagrams(painter, boxes, data, nullptr, &layers);
    }
    SaveForViewing(image, "full-frame");
    EXPECT_EQ(layers.Calls, (std::vector<std::string>{"picture", "markers", "labels"}));
    // The picture lies under the grid: a horizontal grid line stays black, the space between
    // the lines shows the picture.
    const QPoint gridLine = boxes.Rect.topLeft() + QPoint(30, HorizontalGridLineY(5, 720, 10));
    EXPECT_EQ(Pixel(image, gridLine.x(), gridLine.y()), QColor(Qt::black));
    EXPECT_EQ(Pixel(image, gridLine.x(), gridLine.y() + 20), Picture);
    // Marker above the trace, label above the marker.
    EXPECT_EQ(Pixel(image, layers.MarkerAt.x() - 2, layers.MarkerAt.y() + 2), MarkerGreen);
    EXPECT_EQ(Pixel(image, layers.MarkerAt.x() + 2, layers.MarkerAt.y() + 2), LabelMagenta);
    // The Smith chart's outer circle over the rectangular grid.
    EXPECT_TRUE(ColorNear(image, boxes.Chart.left(), boxes.Chart.top() + 360, QColor(Qt::black)));

    // The picture in front of the grids: the grid line is covered, the traces are not.
    layers.Behind = false;
    layers.Calls.clear();
    image = BlankImage(1280, 800);
    {
        QPainter painter(&image);
        RenderDiagrams(painter, boxes, data, nullptr, &layers);
    }
    EXPECT_EQ(Pixel(image, gridLine.x(), gridLine.y()), Picture);
    EXPECT_TRUE(ColorNear(image, layers.MarkerAt.x() + 14, layers.MarkerAt.y() + 1, QColor(Qt::blue), 2));
}

TEST(DiagramRender, OnlyTheDiagramsThatShowTraces) {
    TFakeDiagramData data;
    BandPassSweep(201, data);
    const TDiagramBoxes boxes{QRect(20, 10, 600, 400), ChartBoxFor(QRect(20, 10, 600, 400))};
    // Smith traces only: no rectangular grid or traces left of the chart.
    Traces.TraceEnabled = {false, false, false, false, true, false, false};
    DeriveShownFlags();
    QImage image = BlankImage(640, 420);
    {
        QPainter painter(&image);
        RenderDiagrams(painter, boxes, data, nullptr, nullptr);
    }
    EXPECT_EQ(CountOtherThan(image, QRect(20, 10, boxes.Chart.left() - 20, 400), QColor(Qt::white)), 0);
    EXPECT_GT(CountColor(image, boxes.Chart, QColorOf(clFuchsia)), 50);
    // Background "none" leaves what lay under the diagrams.
    Display.DiagramBackColor = clBtnFace;
    image = BlankImage(640, 420, QColor(10, 20, 30));
    {
        QPainter painter(&image);
        RenderDiagrams(painter, boxes, data, nullptr, nullptr);
    }
    EXPECT_EQ(Pixel(image, 25, 15), QColor(10, 20, 30));
}

TEST(DiagramRender, KeptBackgroundUnderANewForegroundIsTheWholePicture) {
    TFakeDiagramData data;
    BandPassSweep(501, data);
    const TDiagramBoxes boxes{QRect(20, 10, 600, 400), ChartBoxFor(QRect(20, 10, 600, 400))};
    QImage whole = BlankImage(640, 420);
    {
        QPainter painter(&whole);
        RenderDiagrams(painter, boxes, data, nullptr, nullptr);
    }
    QImage background = BlankImage(640, 420);
    {
        QPainter painter(&background);
        RenderDiagramBackground(painter, boxes, data, nullptr);
    }
    QImage halves = background.copy();
    {
        QPainter painter(&halves);
        RenderDiagramForeground(painter, boxes, data, nullptr, nullptr);
    }
    EXPECT_EQ(halves, whole);
    EXPECT_NE(background, whole) << "the traces are the foreground's";
}

TEST(DiagramRender, BackgroundKeyChangesWithWhatTheGridShowsOnly) {
    TFakeDiagramData data;
    BandPassSweep(201, data);
    const TDiagramBoxes boxes{QRect(20, 10, 600, 400), ChartBoxFor(QRect(20, 10, 600, 400))};
    const std::string key = DiagramBackgroundKey(boxes, data);
    // The measured data and the markers leave it.
    Sweep.DataSpaces[5] = {0.5, 0.5};
    data.TraceValues[1][3] = -99;
    Traces.MarkerEnabled[1] = true;
    Traces.MarkerFreq[1] = 3e6;
    EXPECT_EQ(DiagramBackgroundKey(boxes, data), key);
    // Each of these repaints the background.
    const std::vector<std::function<void()>> changes = {
        [] { Display.yDivs = 8; },
        [] { Display.GridColor = clRed; },
        [] { Display.DispFStart = 2e6; },
        [] { Traces.YPerDiv[1] = 5; },
        [] { Display.LeftScaleTexts[2] = "x"; },
        [] { Display.ReSmithLines.push_back(2); },
        [] { Display.BackgroundPicture.Zoom = 2; },
        [] { Traces.TraceEnabled[4] = false; },
        [] { Display.SmithShown = false; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        const TDisplayState display = Display;
        const TTraceState traces = Traces;
        changes[i]();
        EXPECT_NE(DiagramBackgroundKey(boxes, data), key) << i;
        Display = display;
        Traces = traces;
    }
    EXPECT_NE(DiagramBackgroundKey({QRect(20, 10, 601, 400), boxes.Chart}, data), key);
}

}  // namespace
}  // namespace quib
