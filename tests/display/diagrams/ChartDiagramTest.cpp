// tests/display/diagrams/ChartDiagramTest.cpp
// Pixel probes on the chart diagram: Smith and polar grids where the chart's geometry puts
// them, Smith, polar and radar curves at their points, the faded parts of a zoomed sweep.
#include "core/TraceLabels.h"
#include "display/diagrams/ChartGrid.h"
#include "display/diagrams/ChartTraces.h"
#include "display/diagrams/DisplayFlags.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/display/diagrams/FakeDiagramData.h"
#include "tests/support/DisplayViews.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace quib {
namespace {

using namespace test;

const QColor Black(Qt::black);
const QColor White(Qt::white);
const QColor Blue(Qt::blue);
const QColor Red(Qt::red);

// A chart of side 401 (SmithSize 400, centre 200) away from the picture's corner.
const QRect Box(30, 20, 401, 401);
QPoint At(int x, int y) { return Box.topLeft() + QPoint(x, y); }
bool Near(const QImage& image, QPoint p, QColor color, int radius = 1) {
    return ColorNear(image, p.x(), p.y(), color, radius);
}

QImage RenderGrid() {
    QImage image = BlankImage(460, 440);
    QPainter painter(&image);
    PaintChartGrid(painter, Box);
    return image;
}

QImage RenderTraces(TFakeDiagramData& data, TDiagramMarkerHooks* markers = nullptr) {
    QImage image = BlankImage(460, 440);
    QPainter painter(&image);
    PlotPolarTraces(painter, Box, data, markers);
    return image;
}

// Sweep of N points whose data space 1 (S11) holds G(i).
template <class F>
void ReflectionSweep(int32_t n, F gamma) {
    LinearSweep(n, 1e6, 3e6);
    for (int32_t i = 0; i < n; ++i) Sweep.DataSpaces[size_t(n + i)] = gamma(i);
}

TEST(SmithGrid, CirclesAndArcsWhereTheChartPutsThem) {
    OnlyTrace(1, 1, 1, clBlue);
    DeriveShownFlags();
    QImage image = RenderGrid();
    SaveForViewing(image, "smith-grid");
    // Outer circle and real axis.
    for (QPoint p : {At(0, 200), At(200, 0), At(400, 200), At(200, 400), At(100, 200), At(341, 200)})
        EXPECT_TRUE(Near(image, p, Black)) << p.x() << "," << p.y();
    EXPECT_TRUE(Near(image, At(342, 58), Black));    // the outer circle at 45 degrees
    // Resistance 1 runs through the centre; its top lies at G = 0.5 + 0.5j.
    EXPECT_TRUE(Near(image, At(300, 100), Black));
    // Reactance 1: the arc from G = j to G = 1, here at 225 degrees of its circle.
    EXPECT_TRUE(Near(image, At(259, 142), Black));
    EXPECT_TRUE(Near(image, At(259, 258), Black));   // and its mirror image, reactance -1
    EXPECT_EQ(CountOtherThan(image, QRect(At(95, 95), QSize(11, 11)), White), 0);
    EXPECT_EQ(CountOtherThan(image, QRect(0, 0, 460, Box.top()), White), 0);

    // Admittance grid, VSWR circles and constant-Q arcs in their own colours.
    Display.YGridOn = true;
    Display.SmithYGridColor = clRed;
    Display.VSWRCirclesOn = true;
    Display.VSWRCircles = {3, 1};   // |G| = 0.5; VSWR 1 draws nothing
    Display.SmithRGridColor = clBlue;
    Display.QCirclesOn = true;
    Display.QCircles = {1};
    Display.SmithcQColor = clGreen;
    image = RenderGrid();
    SaveForViewing(image, "smith-grid-y-vswr-q");
    EXPECT_TRUE(Near(image, At(100, 100), Red));     // conductance 1: the top of its circle
    EXPECT_TRUE(Near(image, At(200, 100), Blue));    // |G| = 0.5 straight above the centre
    EXPECT_TRUE(Near(image, At(200, 117), QColor(0, 128, 0)));   // Q = 1: highest at G = 0.414j
    EXPECT_FALSE(Near(image, At(200, 283), QColor(0, 128, 0), 3));  // only the upper arc

    // Labels only when asked for: "1" just left of where resistance 1 meets the real axis.
    BuildSmithLabels();
    Display.YGridOn = Display.VSWRCirclesOn = Display.QCirclesOn = false;
    const QRect label(At(197, 189), QSize(10, 10));
    const int withoutLabels = CountOtherThan(RenderGrid(), label, White);
    Display.SmithMarkings = true;
    image = RenderGrid();
    SaveForViewing(image, "smith-grid-labels");
    EXPECT_GT(CountOtherThan(image, label, White), withoutLabels + 5);

    // No grid colour: no Smith grid.
    Display.SmithGridColor = clBtnFace;
    EXPECT_EQ(CountOtherThan(RenderGrid(), Box, White), 0);
}

TEST(PolarGrid, CirclesSpokesAndAngleLabels) {
    OnlyTrace(1, 24, 0, clBlue);
    DeriveShownFlags();
    QImage image = RenderGrid();
    SaveForViewing(image, "polar-grid");
    EXPECT_TRUE(Near(image, At(0, 200), Black));     // outer circle
    EXPECT_TRUE(Near(image, At(40, 200), Black));    // the next one, four fifths of the radius
    EXPECT_TRUE(Near(image, At(160, 200), Black));   // the innermost
    for (int d = 0; d < 175; d += 7) {   // the labels at the ends lie on an opaque ground
        EXPECT_EQ(Pixel(image, At(200 + d, 200).x(), At(200 + d, 200).y()), Black) << "spoke 0 at " << d;
        EXPECT_EQ(Pixel(image, At(200, 200 - d).x(), At(200, 200 - d).y()), Black) << "spoke 2 at " << d;
    }
    EXPECT_TRUE(Near(image, At(271, 129), Black));   // the 45-degree spoke
    // Compass labels: "90°" at the right edge, "180°" at the bottom.
    const QRect east(At(375, 185), QSize(26, 14));
    const QRect south(At(185, 385), QSize(30, 16));
    Display.PolarPhiMarkings = 0;
    const QImage unlabelled = RenderGrid();
    EXPECT_GT(CountOtherThan(image, east, White), CountOtherThan(unlabelled, east, White) + 5);
    EXPECT_GT(CountOtherThan(image, south, White), CountOtherThan(unlabelled, south, White) + 5);

    // The reference circle of half the radius.
    Display.RefCircleThere = true;
    EXPECT_TRUE(Near(RenderGrid(), At(200, 100), Red));

    // Labels "by diagram kind" without any trace in a polar format: none.
    Display.RefCircleThere = false;
    Display.PolarPhiMarkings = 3;
    Traces.DisplayType = {0, 0, 0, 0, 0, 0, 0};
    image = BlankImage(460, 440);
    {
        QPainter painter(&image);
        TDiagramCanvas canvas(painter, Box);
        DrawPolarGrid(canvas);
    }
    EXPECT_EQ(image, unlabelled);
}

TEST(ChartTraces, SmithCurveThroughItsPoints) {
    // |G| = 0.5 all round, starting at G = 0.5.
    ReflectionSweep(361, [](int i) { return TComplex{0.5 * std::cos(i * M_PI / 180), 0.5 * std::sin(i * M_PI / 180)}; });
    OnlyTrace(1, 1, 1, clBlue);
    TFakeDiagramData data;
    data.Disp.assign(361, 0);
    QImage image = RenderTraces(data);
    SaveForViewing(image, "smith-trace-circle");
    for (QPoint p : {At(300, 200), At(200, 100), At(100, 200), At(200, 300), At(271, 129)})
        EXPECT_TRUE(Near(image, p, Blue)) << p.x() << "," << p.y();
    EXPECT_EQ(Pixel(image, At(200, 200).x(), At(200, 200).y()), White);

    // G = 1 at every point sits on the right edge, G = -1 on the left, G = j at the top.
    for (auto [g, p] : {std::pair{TComplex{1, 0}, At(400, 200)}, std::pair{TComplex{-1, 0}, At(0, 200)},
                        std::pair{TComplex{0, 1}, At(200, 0)}}) {
        ReflectionSweep(11, [g = g](int) { return g; });
        data.Disp.assign(11, 0);
        image = RenderTraces(data);
        EXPECT_EQ(Pixel(image, p.x(), p.y()), Blue) << p.x() << "," << p.y();
        EXPECT_EQ(CountColor(image, Box, Blue), 1);
    }
}

TEST(ChartTraces, ZoomedSweepFadesOutsideTheDisplayedWindow) {
    ReflectionSweep(361, [](int i) { return TComplex{0.5 * std::cos(i * M_PI / 180), 0.5 * std::sin(i * M_PI / 180)}; });
    OnlyTrace(1, 1, 1, clBlue);
    Display.ZoomActive = true;
    Display.ZoomStartIndex = 90;    // displayed: 90 .. 270 degrees, the left half
    Display.DispPoints = 181;
    TFakeDiagramData data;
    data.Disp.assign(361, 0);
    QImage image = RenderTraces(data);
    SaveForViewing(image, "smith-trace-zoomed");
    EXPECT_TRUE(Near(image, At(100, 200), Blue));
    EXPECT_TRUE(Near(image, At(300, 200), QColorOf(BlendColors(clBlue, clWhite, Display.ZoomShading))));
    EXPECT_FALSE(Near(image, At(300, 200), Blue));
    // A wide pen fades by a fixed tenth.
    Display.TraceLineWidth = 2;
    image = RenderTraces(data);
    EXPECT_TRUE(Near(image, At(300, 200), QColorOf(BlendColors(clBlue, clWhite, 10))));
    EXPECT_TRUE(Near(image, At(100, 200), Blue));
}

TEST(ChartTraces, MemoriesAndRadarAndPolarCurves) {
    LinearSweep(11, 1e6, 3e6);
    TFakeDiagramData data;
    data.Disp.assign(11, 0);
    // A plot space recorded far outside the displayed range: faded on the Smith chart...
    for (int i = 0; i <= 20; ++i) Sweep.PlotSpaces[0].push_back({100e6 + i * 1e6, {-0.8 + 0.08 * i, 0.3}});
    OnlyTrace(1, 1, 23, clBlue);
    QImage image = RenderTraces(data);
    const QColor faded = QColorOf(BlendColors(clBlue, clWhite, Display.ZoomShading));
    EXPECT_TRUE(Near(image, At(200, 140), faded));
    EXPECT_EQ(CountColor(image, Box, Blue), 0);
    // ...but in the trace colour on a radar chart, whose angle does not follow the frequency.
    OnlyTrace(1, 25, 23, clBlue);
    Traces.YPerDiv[1] = 0.2;
    Traces.YRefLevel[1] = 0;
    image = RenderTraces(data);
    EXPECT_GT(CountColor(image, Box, Blue), 0);
    EXPECT_EQ(CountColor(image, Box, faded), 0);

    // Radar: angle 0 at the top, growing clockwise; magnitude 1 on the outer circle.
    for (int i = 0; i < 11; ++i) Sweep.DataSpaces[size_t(i)] = {1, 0};   // S21 = 1
    OnlyTrace(1, 25, 0, clBlue);
    Traces.AngStart[1] = 0;
    Traces.AngStop[1] = M_PI / 2;
    image = RenderTraces(data);
    SaveForViewing(image, "radar-trace-quarter");
    EXPECT_TRUE(Near(image, At(200, 0), Blue));
    EXPECT_TRUE(Near(image, At(342, 58), Blue));
    EXPECT_TRUE(Near(image, At(400, 200), Blue));
    EXPECT_FALSE(Near(image, At(58, 58), Blue, 3));

    // Polar with the reference level above every magnitude: the curve collapses to the centre.
    OnlyTrace(1, 24, 0, clBlue);
    for (int i = 0; i < 11; ++i) Sweep.DataSpaces[size_t(i)] = {0.05 * i * std::cos(i), 0.05 * i * std::sin(i)};
    Traces.YRefLevel[1] = 1;
    image = RenderTraces(data);
    EXPECT_EQ(CountColor(image, Box, Blue), 1);
    EXPECT_EQ(Pixel(image, At(200, 200).x(), At(200, 200).y()), Blue);
}

TEST(ChartTraces, PassPreparesEachTraceAndPlacesItsMarkersInOrder) {
    LinearSweep(21, 1e6, 3e6);
    Sweep.PlotSpaces[2].push_back({2e6, {0.1, 0.1}});
    Traces.TraceEnabled = {false, true, true, true, true, true, false};
    Traces.DisplayType = {0, 1, 23, 24, 26, 0, 0};
    Traces.TraceType = {0, 1, 25, 34, 0, 0, 0};   // S11, plot space 2, custom trace 2, S21, -
    TFakeDiagramData data;
    data.Disp.assign(21, 0);
    TRecordingMarkerHooks markers;
    markers.FailingCall = "polar";
    RenderTraces(data, &markers);
    const std::vector<std::string> expected{"begin", "smith 1", "polar 2 memory 23", "polar 3 24", "radar 4 26", "end"};
    EXPECT_EQ(markers.Calls, expected);
    // Custom trace 1 on every pass, custom trace 2 because trace 3 shows it.
    EXPECT_EQ(std::count(data.Calls.begin(), data.Calls.end(), "custom 1"), 1);
    EXPECT_EQ(std::count(data.Calls.begin(), data.Calls.end(), "custom 2"), 1);

    // Display arrays of another length: no curve and no markers.
    data.Disp.assign(20, 0);
    markers.Calls.clear();
    EXPECT_EQ(CountOtherThan(RenderTraces(data, &markers), Box, White), 0);
    EXPECT_EQ(markers.Calls, (std::vector<std::string>{"begin", "end"}));
}

}  // namespace
}  // namespace quib
