// tests/display/diagrams/RectDiagramTest.cpp
// Pixel probes on the rectangular diagram: grid lines, scale texts and traces where the scales
// put them.
#include "core/Rounding.h"
#include "display/diagrams/DiagramGeometry.h"
#include "display/diagrams/DisplayFlags.h"
#include "display/diagrams/RectGrid.h"
#include "display/diagrams/RectTraces.h"
#include "measure/FrequencyMapping.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/display/diagrams/FakeDiagramData.h"
#include "tests/support/DisplayViews.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <stdexcept>

namespace quib {
namespace {

using namespace test;

const QColor Black(Qt::black);
const QColor White(Qt::white);
const QColor Blue(Qt::blue);

// The diagram lies inside the picture, away from its corner, so that every probe also checks
// that the drawing keeps to its box.
const QRect Box(20, 10, 400, 300);

QImage RenderGrid(TFakeDiagramData& data) {
    QImage image = BlankImage(440, 330);
    QPainter painter(&image);
    PaintRectGrid(painter, Box, data);
    return image;
}

QImage RenderTraces(TFakeDiagramData& data, const TPlotOptions& options = {}, TDiagramMarkerHooks* markers = nullptr,
                    const QRect& box = Box) {
    QImage image = BlankImage(box.right() + 21, box.bottom() + 21);
    QPainter painter(&image);
    PlotXYTraces(painter, box, data, markers, options);
    return image;
}

// A dB trace 1 in blue: 10 dB per division, 0 dB at the top edge of ten divisions.
void DbTrace() {
    OnlyTrace(1, 0, 0, clBlue);
    Traces.YPerDiv[1] = 10;
    Traces.YRefLevel[1] = 0;
    Traces.YRefPos[1] = 10;
    DeriveShownFlags();
}

int32_t RowOf(int32_t trace, double value, int height) {
    int32_t row = 0;
    EXPECT_TRUE(ValueToPixelRow(TraceVerticalMapping(trace), value, height, row));
    return row;
}

TEST(RectGrid, LinesWhereTheScalePutsThem) {
    LinearSweep(201, 1e6, 3e6);
    DbTrace();
    TFakeDiagramData data;
    QImage image = RenderGrid(data);
    SaveForViewing(image, "rect-grid-linear");
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(Pixel(image, Box.left() + 55, Box.top() + i * 30), Black) << "horizontal line " << i;
        EXPECT_EQ(Pixel(image, Box.left() + i * 40, Box.top() + 15), Black) << "vertical line " << i;
    }
    EXPECT_EQ(Pixel(image, Box.left() + 55, Box.top() + 45), White);   // between two lines
    // The frame on the box's edges, nothing outside it.
    EXPECT_EQ(Pixel(image, Box.left(), Box.top()), Black);
    EXPECT_EQ(Pixel(image, Box.right(), Box.bottom()), Black);
    EXPECT_EQ(Pixel(image, Box.left() - 1, Box.top() + 55), White);
    EXPECT_EQ(Pixel(image, Box.right() + 1, Box.top() + 55), White);

    // Without horizontal lines only the frame stays of them.
    Display.HGrid = false;
    image = RenderGrid(data);
    EXPECT_EQ(Pixel(image, Box.left() + 55, Box.top() + 30), White);
    EXPECT_EQ(Pixel(image, Box.left() + 40, Box.top() + 15), Black);
    // No grid colour, or no rectangular trace: no grid at all.
    Display.GridColor = clBtnFace;
    EXPECT_EQ(CountOtherThan(RenderGrid(data), Box, White), 0);
    Display.GridColor = clBlack;
    OnlyTrace(1, 1, 1, clBlue);
    DeriveShownFlags();
    EXPECT_EQ(CountOtherThan(RenderGrid(data), Box, White), 0);
}

TEST(RectGrid, AdaptedLogarithmicAndListedAxes) {
    LinearSweep(201, 1e6, 2e6);
    DbTrace();
    Display.FREQADAPTEDGRID = true;
    Display.HGrid = false;
    TFakeDiagramData data;
    QImage image = RenderGrid(data);
    SaveForViewing(image, "rect-grid-adapted");
    EXPECT_DOUBLE_EQ(Display.AdaptedGridStep, 100e3);
    for (double f = 1.1e6; f < 1.95e6; f += 100e3)
        EXPECT_EQ(Pixel(image, Box.left() + FrequencyToPixel(f, Box.width()), Box.top() + 100), Black) << f;
    EXPECT_EQ(Pixel(image, Box.left() + FrequencyToPixel(1.15e6, Box.width()), Box.top() + 100), White);

    // Logarithmic: 1 kHz .. 1 MHz, decades and the 2..9 lines.
    Display.FREQADAPTEDGRID = false;
    Sweep.SweepType = 2;
    Display.DispFStart = 1e3;
    Display.DispFStop = 1e6;
    image = RenderGrid(data);
    SaveForViewing(image, "rect-grid-log");
    for (const TLogGridLine& line : LogGridLines(1e3, 1e6, Box.width(), Display.LOGxDivs)) {
        if (line.X <= 0 || line.X >= Box.width()) continue;
        EXPECT_EQ(Pixel(image, Box.left() + line.X, Box.top() + 100), Black) << line.X;
    }
    EXPECT_EQ(Pixel(image, Box.left() + 133, Box.top() + 100), Black);   // 10 kHz
    // LOGxDivs 1: nothing at all, not even the frame.
    Display.LOGxDivs = 1;
    EXPECT_EQ(CountOtherThan(RenderGrid(data), Box, White), 0);

    // Listed: a line between the segments, labelled with the frequencies on both sides.
    Sweep.SweepType = 3;
    Display.FGridMarkings = true;
    data.SegmentEnds = {99};
    image = RenderGrid(data);
    SaveForViewing(image, "rect-grid-listed");
    const int x = Box.left() + ListGridLineX(99, Box.width(), Sweep.NumPoints);
    EXPECT_EQ(Pixel(image, x, Box.top() + 100), Black);
    EXPECT_GT(CountOtherThan(image, QRect(x - 60, Box.bottom() - 40, 58, 38), White), 10);
    EXPECT_GT(CountOtherThan(image, QRect(x + 2, Box.bottom() - 20, 58, 18), White), 10);
    // One segment: no boundary line.
    data.SegmentEnds.clear();
    EXPECT_EQ(Pixel(RenderGrid(data), x, Box.top() + 100), White);
}

TEST(RectGrid, ScaleTextsOnlyWhereASideHasThem) {
    LinearSweep(201, 1e6, 3e6);
    DbTrace();
    Display.VGrid = false;
    Display.LeftScaleTrace = 1;
    Display.RightScaleTrace = 2;   // hidden: no right texts
    Display.LeftScaleTexts = {"0dB", "-10dB", "-20dB"};   // fewer than the lines
    Display.RightScaleTexts = {"1", "2", "3", "4"};
    TFakeDiagramData data;
    QImage image = RenderGrid(data);
    SaveForViewing(image, "rect-grid-scale-texts");
    auto leftTextAt = [&](int line) { return QRect(Box.left() + 2, Box.top() + line * 30 - 14, 40, 13); };
    EXPECT_GT(CountOtherThan(image, leftTextAt(1), White), 5);
    EXPECT_GT(CountOtherThan(image, leftTextAt(2), White), 5);
    EXPECT_EQ(CountOtherThan(image, leftTextAt(3), White), 0);
    EXPECT_EQ(CountOtherThan(image, QRect(Box.right() - 40, Box.top() + 16, 38, 13), White), 0);
    // In the colour of their trace when asked (the letters' edges are smoothed: count the
    // bluish pixels).
    auto bluish = [](const QImage& im, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = im.pixelColor(x, y);
                if (c.blue() > c.red() + 60) ++n;
            }
        return n;
    };
    EXPECT_EQ(bluish(image, leftTextAt(1)), 0);
    Display.ScaleTextColorMode = 1;
    image = RenderGrid(data);
    EXPECT_GT(bluish(image, leftTextAt(1)), 5);
    // Without horizontal lines, no texts either.
    Display.HGrid = false;
    EXPECT_EQ(CountOtherThan(RenderGrid(data), leftTextAt(1), White), 0);
}

TEST(RectTraces, KnownCurveCrossesKnownPixels) {
    LinearSweep(1001, 1e6, 2e6);
    DbTrace();
    TFakeDiagramData data;
    data.Disp.assign(1001, 0);
    TFloatArray& v = data.TraceValues[1];
    for (int i = 0; i <= 1000; ++i) v.push_back(-50 + 40 * std::sin(2 * M_PI * i / 1000));
    const QImage image = RenderTraces(data);
    SaveForViewing(image, "rect-trace-sine");
    // 1001 points over 400 pixels: point i at column round(i * 0.4). The painter's line
    // rasteriser may choose the neighbouring row where a steep line starts.
    for (int i : {0, 100, 250, 500, 625, 750, 990}) {
        const int x = SafeRound(i * 0.4);
        const int y = RowOf(1, v[size_t(i)], Box.height());
        EXPECT_TRUE(ColorNear(image, Box.left() + x, Box.top() + y, Blue)) << "point " << i;
    }
    // Peak and trough: -10 dB at a tenth, -90 dB at nine tenths of the height.
    EXPECT_EQ(Pixel(image, Box.left() + 100, Box.top() + 30), Blue);
    EXPECT_EQ(Pixel(image, Box.left() + 300, Box.top() + 270), Blue);
    EXPECT_EQ(CountColor(image, QRect(Box.left(), Box.top(), Box.width(), 29), Blue), 0);
    EXPECT_EQ(CountOtherThan(image, QRect(0, 0, image.width(), Box.top()), White), 0);
}

TEST(RectTraces, OnePointNotchSurvivesTheColumnReduction) {
    // 10,000 points on 400 columns, flat at -20 dB with one point at -90 dB.
    LinearSweep(10000, 1e6, 2e6);
    DbTrace();
    TFakeDiagramData data;
    data.Disp.assign(10000, 0);
    data.TraceValues[1].assign(10000, -20);
    data.TraceValues[1][5000] = -90;
    const QImage reduced = RenderTraces(data);
    SaveForViewing(reduced, "rect-trace-notch");
    const int x = Box.left() + SafeRound(5000 * 400.0 / 9999);
    for (int y = RowOf(1, -20, Box.height()); y <= RowOf(1, -90, Box.height()); ++y)
        ASSERT_EQ(Pixel(reduced, x, Box.top() + y), Blue) << "row " << y;
    EXPECT_EQ(Pixel(reduced, x + 2, Box.top() + RowOf(1, -60, Box.height())), White);
    // The whole picture is the one the unreduced curve gives.
    TPlotOptions every;
    every.ReduceDenseCurves = false;
    EXPECT_EQ(reduced, RenderTraces(data, every));
}

TEST(RectTraces, ZoomedTraceWithTheUnzoomedOverlay) {
    LinearSweep(201, 1e6, 3e6);
    DbTrace();
    TFakeDiagramData data;
    data.Disp.assign(201, 0);
    auto value = [](double i) { return -(i / 20) * (i / 20); };   // 0 .. -100 dB, curved
    for (int i = 0; i <= 200; ++i) data.TraceValues[1].push_back(value(i));
    // Zoomed to points 50 .. 150 with the scale fitted to -5 .. -55 dB; before the zoom the
    // trace showed 0 .. -100 dB.
    Display.ZoomActive = true;
    Display.ZoomStartIndex = 50;
    Display.DispPoints = 101;
    Display.ZoomHistory.push_back({1, 1e6, 3e6, 0, 201, 0, 0, -100, 0});
    Traces.YPerDiv[1] = 5;
    Traces.YRefLevel[1] = -5;
    auto zoomedRow = [](double v) { return SafeRound((-5 - v) / 50 * 300); };
    auto unzoomedRow = [](double v) { return SafeRound(-v / 100 * 300); };
    QImage image = RenderTraces(data);
    SaveForViewing(image, "rect-trace-zoomed");
    // The displayed window fills the width on the zoomed scale: point 50 + j at column 4 j.
    for (int j : {0, 25, 50, 75})
        EXPECT_TRUE(ColorNear(image, Box.left() + 4 * j, Box.top() + zoomedRow(value(50 + j)), Blue)) << j;
    // The whole sweep on the scale before the zoom: point i at column 2 i.
    const QPoint outside(Box.left() + 50, Box.top() + unzoomedRow(value(25)));
    const QPoint inside(Box.left() + 240, Box.top() + unzoomedRow(value(120)));
    EXPECT_FALSE(ColorNear(image, outside.x(), outside.y(), Blue));   // no overlay asked for

    TPlotOptions overlay;
    overlay.OverlayUnzoomed = true;
    image = RenderTraces(data, overlay);
    SaveForViewing(image, "rect-trace-zoomed-overlay");
    // Outside the displayed window faint, inside it in the stronger shade.
    const QColor faint = QColorOf(BlendColors(clBlue, clWhite, Display.ZoomShading / 4));
    const QColor shade = QColorOf(BlendColors(clBlue, clWhite, Display.ZoomShading));
    EXPECT_TRUE(ColorNear(image, outside.x(), outside.y(), faint));
    EXPECT_FALSE(ColorNear(image, outside.x(), outside.y(), shade));
    EXPECT_TRUE(ColorNear(image, inside.x(), inside.y(), shade));
    EXPECT_TRUE(ColorNear(image, Box.left() + 200, Box.top() + zoomedRow(value(100)), Blue));

    // Wide pens shade by fixed strengths.
    Display.TraceLineWidth = 3;
    image = RenderTraces(data, overlay);
    EXPECT_TRUE(ColorNear(image, outside.x(), outside.y(), QColorOf(BlendColors(clBlue, clWhite, 5))));
    EXPECT_TRUE(ColorNear(image, inside.x(), inside.y(), QColorOf(BlendColors(clBlue, clWhite, 30))));

    // A trace that shows its own time-domain view ignores the frequency zoom: all 201 points
    // over the width, point i at column 2 i.
    Display.TraceLineWidth = 1;
    Traces.TraceType[1] = 39;
    image = RenderTraces(data);
    EXPECT_TRUE(ColorNear(image, Box.left() + 120, Box.top() + zoomedRow(value(60)), Blue));
    EXPECT_FALSE(ColorNear(image, Box.left() + 300, Box.top() + zoomedRow(value(125)), Blue));
}

TEST(RectTraces, ValuesThatCannotBeMapped) {
    LinearSweep(201, 1e6, 3e6);
    DbTrace();
    TFakeDiagramData data;
    data.Disp.assign(201, 0);
    data.TraceValues[1].assign(201, -50);
    data.TraceValues[1][100] = NAN;
    // A thin curve takes such a point to the top edge; a wide one joins its neighbours.
    QImage image = RenderTraces(data);
    EXPECT_EQ(Pixel(image, Box.left() + 200, Box.top()), Blue);
    Display.TraceLineWidth = 3;
    image = RenderTraces(data);
    EXPECT_EQ(Pixel(image, Box.left() + 200, Box.top()), White);
    EXPECT_EQ(Pixel(image, Box.left() + 200, Box.top() + 150), Blue);

    // A scale of 0 per division presses the curve against the clip limits: nothing inside.
    Display.TraceLineWidth = 1;
    Traces.YPerDiv[1] = 0;
    data.TraceValues[1].assign(201, -50);
    EXPECT_EQ(CountOtherThan(RenderTraces(data), Box.adjusted(0, 1, 0, -1), White), 0);
}

TEST(RectTraces, PlotSpaceOnItsOwnFrequencies) {
    LinearSweep(201, 1e6, 3e6);
    OnlyTrace(1, 0, 23, clBlue);   // plot space 0
    Traces.YPerDiv[1] = 10;
    Traces.YRefLevel[1] = 0;
    Traces.YRefPos[1] = 10;
    DeriveShownFlags();
    for (int i = 0; i <= 10; ++i) Sweep.PlotSpaces[0].push_back({1e6 + i * 1e5, {0.1, 0}});
    TFakeDiagramData data;
    data.Disp.assign(201, 0);
    data.MemoryValues[1].assign(11, -30);
    data.TraceValues[1].assign(201, -80);
    const QImage image = RenderTraces(data);
    SaveForViewing(image, "rect-plot-space");
    // Recorded over 1 .. 2 MHz on a 1 .. 3 MHz axis: the left half only.
    const int row = Box.top() + 90;
    EXPECT_EQ(Pixel(image, Box.left() + 10, row), Blue);
    EXPECT_EQ(Pixel(image, Box.left() + 190, row), Blue);
    EXPECT_EQ(Pixel(image, Box.left() + 210, row), White);
    // The markers then get the trace on the sweep grid.
    ASSERT_GE(data.Calls.size(), 2u);
    EXPECT_EQ(data.Calls[0], "memory values 1");
    EXPECT_EQ(data.Calls[1], "values 1");
    EXPECT_EQ(data.Disp.size(), 201u);
}

TEST(RectTraces, PassEvaluatesCustomTracesOnceAndPlacesMarkersPerTrace) {
    LinearSweep(51, 1e6, 3e6);
    Traces.TraceEnabled = {false, true, true, true, true, false, false};
    Traces.DisplayType = {0, 0, 0, 0, 0, 1, 0};
    Traces.TraceType = {0, 33, 33, 72, 42, 0, 0};   // custom 1 twice, a sub-expression, trace 4's time view
    DeriveShownFlags();
    TFakeDiagramData data;
    data.Disp.assign(51, 0);
    TRecordingMarkerHooks markers;
    markers.FailingCall = "markers 1";
    RenderTraces(data, {}, &markers);
    EXPECT_EQ(std::count(data.Calls.begin(), data.Calls.end(), "custom 1"), 1);
    // The fault in trace 1's markers ends only those; the time-domain trace gets time markers.
    const std::vector<std::string> expected{"begin", "markers 1", "markers 2", "markers 3", "time markers 4", "end"};
    EXPECT_EQ(markers.Calls, expected);

    // Arrays not yet sized to the point count: nothing drawn, no markers placed.
    data.Disp.assign(50, 0);
    markers.Calls.clear();
    data.TraceValues[1].assign(51, -50);
    EXPECT_EQ(CountOtherThan(RenderTraces(data, {}, &markers), Box, White), 0);
    EXPECT_EQ(markers.Calls, (std::vector<std::string>{"begin", "end"}));
}

}  // namespace
}  // namespace quib
