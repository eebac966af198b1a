// tests/display/diagrams/DiagramGeometryTest.cpp
#include "display/diagrams/DiagramGeometry.h"
#include "core/Rounding.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quib {
namespace {

TEST(VerticalMapping, ValueToRowAndBack) {
    // dB trace: 10 dB per division, 0 dB at the top edge (reference position 10 of 10).
    Traces.YPerDiv[1] = 10;
    Traces.YRefLevel[1] = 0;
    Traces.YRefPos[1] = 10;
    Display.yDivs = 10;
    const TVerticalMapping m = TraceVerticalMapping(1);
    struct Case { double value; double height; int32_t row; } cases[] = {
        {0, 401, 0},        // the reference level at the top edge
        {-100, 400, 400},   // ten divisions down: the bottom edge
        {-50, 401, 200},    // 200.5 rounds to the even row
        {-30, 401, 120},    // 0.3 of the height
        {10, 401, -40},     // above the scale: outside the diagram, not clipped yet
    };
    for (const Case& c : cases) {
        int32_t row = -999;
        ASSERT_TRUE(ValueToPixelRow(m, c.value, c.height, row)) << c.value;
        EXPECT_EQ(row, c.row) << c.value;
    }
    // And back: the top row is the top edge, row H - 1 the bottom edge.
    EXPECT_DOUBLE_EQ(ValueAtPixelY(1, 0, 401), 0);
    EXPECT_DOUBLE_EQ(ValueAtPixelY(1, 400, 401), -100);
    EXPECT_DOUBLE_EQ(ValueAtPixelY(1, 200, 401), -50);
    EXPECT_DOUBLE_EQ(TraceTopValue(1), 0);
    EXPECT_DOUBLE_EQ(TraceBottomValue(1), -100);

    // A reference level in the middle: 2 per division, value 3 at division 5.
    Traces.YPerDiv[2] = 2;
    Traces.YRefLevel[2] = 3;
    Traces.YRefPos[2] = 5;
    int32_t row = 0;
    ASSERT_TRUE(ValueToPixelRow(TraceVerticalMapping(2), 3, 100, row));
    EXPECT_EQ(row, 50);
    ASSERT_TRUE(ValueToPixelRow(TraceVerticalMapping(2), 13, 100, row));
    EXPECT_EQ(row, 0);
}

TEST(VerticalMapping, ZeroScaleAndFaults) {
    // 0 per division presses every value against the clip limits.
    const TVerticalMapping m = VerticalMapping(0, 5, 3, 10);
    EXPECT_EQ(m.Scale, 1e10);
    EXPECT_EQ(m.Offset, 0);
    int32_t row = 0;
    ASSERT_TRUE(ValueToPixelRow(m, 1, 300, row));
    EXPECT_EQ(row, Core.PixelMax);
    ASSERT_TRUE(ValueToPixelRow(m, -1, 300, row));
    EXPECT_EQ(row, Core.PixelMin);
    // A value that cannot be mapped is reported, not turned into a row.
    row = 77;
    EXPECT_FALSE(ValueToPixelRow(m, std::numeric_limits<double>::quiet_NaN(), 300, row));
    EXPECT_FALSE(ValueToPixelRow(VerticalMapping(10, 0, 10, 10), INFINITY, 300, row));
    EXPECT_EQ(row, 77);
}

TEST(ChartPlane, PointsOfTheChartEdge) {
    // Chart of side 401: SmithSize 400, centre at 200.
    struct Case { TComplex w; QPoint pixel; } cases[] = {
        {{0, 0}, {200, 200}}, {{1, 0}, {400, 200}}, {{-1, 0}, {0, 200}},
        {{0, 1}, {200, 0}},   {{0, -1}, {200, 400}}, {{0.5, 0.5}, {300, 100}},
        {{3, 0}, {800, 200}},  // outside the unit circle: where it falls
    };
    for (const Case& c : cases) {
        QPoint p;
        ASSERT_TRUE(ChartPointToPixel(c.w, 400, p));
        EXPECT_EQ(p, c.pixel) << c.w.Re << " " << c.w.Im;
    }
    QPoint p;
    EXPECT_FALSE(ChartPointToPixel({NAN, 0}, 400, p));
}

TEST(RectGridGeometry, DivisionLines) {
    EXPECT_EQ(HorizontalGridLineY(3, 400, 10), 120);
    EXPECT_EQ(HorizontalGridLineY(1, 405, 10), 40);   // integer division
    EXPECT_EQ(HorizontalGridLineY(9, 405, 10), 364);
    EXPECT_EQ(FixedGridLineX(1, 805, 10), 80);        // 80.5 to the even neighbour
    EXPECT_EQ(FixedGridLineX(3, 805, 10), 242);       // 241.5 likewise
    EXPECT_EQ(FixedGridLineX(5, 800, 10), 400);
    EXPECT_EQ(ListGridLineX(99, 400, 201), 199);      // (99 + 0.5) * 400 / 200
    EXPECT_EQ(ListGridLineX(0, 400, 1), 200);         // one point: no division by zero
}

TEST(RectGridGeometry, AdaptedStep) {
    struct Case { double f0, f1, step; size_t lines; double first; } cases[] = {
        {1.0e6, 2.0e6, 100e3, 10, 1.0e6},   // 1.0 .. 1.9 MHz (1.0 lies on the left edge)
        {2.0e6, 1.0e6, 100e3, 10, 1.0e6},   // ends in either order
        {1e6, 4e6, 200e3, 15, 1.0e6},       // 30 lines of 100 kHz would be too many
        {1.03e6, 1.97e6, 100e3, 10, 1.0e6}, // starts at the multiple nearest to the start
        {0, 150, 20, 8, 0},                 // 150 Hz: decade 100, step 10 gives 15 lines, doubled
    };
    for (const Case& c : cases) {
        const double step = AdaptedGridStep(c.f0, c.f1);
        EXPECT_DOUBLE_EQ(step, c.step) << c.f0 << ".." << c.f1;
        const auto lines = AdaptedGridFrequencies(c.f0, c.f1, step);
        ASSERT_EQ(lines.size(), c.lines) << c.f0 << ".." << c.f1;
        EXPECT_NEAR(lines.front(), c.first, 1e-6);
        EXPECT_LT(lines.back(), std::max(c.f0, c.f1));
    }
    EXPECT_EQ(AdaptedGridStep(5e6, 5e6), 0);
    // A span far below the frequency's own precision ends instead of looping.
    const double f0 = 1e15;
    const auto lines = AdaptedGridFrequencies(f0, f0 + 2, AdaptedGridStep(f0, f0 + 2));
    EXPECT_LE(lines.size(), 1000u);
}

TEST(RectGridGeometry, LogarithmicLines) {
    // 1 kHz .. 1 MHz over 300 pixels: a decade every 100 pixels.
    auto lines = LogGridLines(1e3, 1e6, 300, 10);
    ASSERT_EQ(lines.size(), 4u * 9u);
    EXPECT_EQ(lines[0].X, 0);
    EXPECT_TRUE(lines[0].Decade);
    EXPECT_EQ(lines[0].Exponent, 3);
    EXPECT_EQ(lines[1].X, 30);   // 2 kHz: 100 * log10(2)
    EXPECT_FALSE(lines[1].Decade);
    EXPECT_EQ(lines[9].X, 100);
    EXPECT_EQ(lines[27].X, 300);
    EXPECT_EQ(lines[27].Exponent, 6);
    // Without sub-lines only the decades.
    EXPECT_EQ(LogGridLines(1e3, 1e6, 300, 9).size(), 4u);
    // A start below 1 Hz counts from 1 Hz: decade 0 on the left edge.
    lines = LogGridLines(0.1, 1e2, 200, 2);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Exponent, 0);
    EXPECT_EQ(lines[0].X, 0);
    EXPECT_EQ(lines[2].X, 200);
}

TEST(SmithGeometry, CirclesAndArcs) {
    const int32_t w = 400, c = 200;
    TArcBox box;
    // Resistance 0 is the outer circle, resistance 1 the circle through the centre.
    ASSERT_TRUE(ResistanceCircle(0, w, false, box));
    EXPECT_TRUE(box.Full());
    EXPECT_EQ(box.X1, 0);
    EXPECT_EQ(box.Y1, 0);
    EXPECT_EQ(box.X2, w);
    EXPECT_EQ(box.Y2, w);
    ASSERT_TRUE(ResistanceCircle(1, w, false, box));
    EXPECT_EQ(box.X1, c);
    EXPECT_EQ(box.X2, w);
    EXPECT_EQ(box.Y1, c - 100);
    EXPECT_EQ(box.Y2, c + 100);
    // Conductance 1 is its mirror image through the centre.
    ASSERT_TRUE(ResistanceCircle(1, w, true, box));
    EXPECT_EQ(box.X1, 0);
    EXPECT_EQ(box.X2, c);
    EXPECT_FALSE(ResistanceCircle(-1, w, false, box));

    // Reactance 1: from the top of the chart (G = j) to G = 1 and from G = 1 to the bottom.
    TReactanceArcs arcs;
    ASSERT_TRUE(ReactanceArcs(1, w, false, arcs));
    EXPECT_EQ(arcs.Px, c);
    EXPECT_EQ(arcs.YUp, 0);
    EXPECT_EQ(arcs.YDown, w);
    EXPECT_EQ(arcs.Upper.X1, c);
    EXPECT_EQ(arcs.Upper.Y1, -199);
    EXPECT_EQ(arcs.Upper.X2, 600);
    EXPECT_EQ(arcs.Upper.Y2, 201);
    EXPECT_EQ(QPoint(arcs.Upper.X3, arcs.Upper.Y3), QPoint(c, 0));
    EXPECT_EQ(QPoint(arcs.Upper.X4, arcs.Upper.Y4), QPoint(w, c));
    EXPECT_EQ(QPoint(arcs.Lower.X3, arcs.Lower.Y3), QPoint(w, c));
    EXPECT_EQ(QPoint(arcs.Lower.X4, arcs.Lower.Y4), QPoint(c, w));
    // Susceptance 1 meets the outer circle at the same points, its arcs on the left.
    ASSERT_TRUE(ReactanceArcs(1, w, true, arcs));
    EXPECT_EQ(arcs.Px, c);
    EXPECT_EQ(arcs.Upper.X1, -c);
    EXPECT_EQ(QPoint(arcs.Upper.X3, arcs.Upper.Y3), QPoint(0, c));
    // Reactance 3 meets the outer circle right of the centre: G = (0.8, 0.6).
    ASSERT_TRUE(ReactanceArcs(3, w, false, arcs));
    EXPECT_EQ(arcs.Px, 360);
    EXPECT_EQ(arcs.YUp, 80);
    EXPECT_FALSE(ReactanceArcs(0, w, false, arcs));

    // VSWR 3 is |G| = 0.5: the same circle as a reference circle of radius 0.5.
    ASSERT_TRUE(VSWRCircle(3, w, box));
    const TArcBox ref = CenteredCircle(c, 100);
    EXPECT_EQ(box.X1, ref.X1);
    EXPECT_EQ(box.Y1, ref.Y1);
    EXPECT_EQ(box.X2, ref.X2);
    EXPECT_EQ(box.Y2, ref.Y2);
    EXPECT_FALSE(VSWRCircle(1, w, box));
    EXPECT_FALSE(VSWRCircle(0.5, w, box));

    // Q 1: centre G = (0, -1), radius sqrt 2, through G = -1 and +1.
    ASSERT_TRUE(QArc(1, w, box));
    EXPECT_EQ(box.X1, SafeRound((1 - std::sqrt(2.0)) * 200));
    EXPECT_EQ(box.Y2, SafeRound((1 - (-1 + std::sqrt(2.0))) * 200));
    EXPECT_EQ(QPoint(box.X3, box.Y3), QPoint(w, c));
    EXPECT_EQ(QPoint(box.X4, box.Y4), QPoint(-10, c));
    EXPECT_FALSE(QArc(0, w, box));
}

TEST(PolarGeometry, CirclesSpokesAndAngles) {
    const int32_t w = 400;
    TArcBox box = PolarRadiusCircle(0, 5, w);
    EXPECT_EQ(box.X1, 0);
    EXPECT_EQ(box.X2, w);
    box = PolarRadiusCircle(4, 5, w);   // the innermost: a fifth of the radius
    EXPECT_EQ(box.X1, 160);
    EXPECT_EQ(box.X2, 240);
    struct Case { int32_t p; QPoint end; double math; double compass; } cases[] = {
        {0, {400, 200}, 0, 90},
        {2, {200, 0}, 90, 0},
        {4, {0, 200}, 180, 270},   // the sine residue would give row 199: kept straight
        {6, {200, 400}, 270, 180},
        {1, {341, 58}, 45, 45},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PolarSpokeEnd(c.p, 8, w), c.end) << c.p;
        EXPECT_DOUBLE_EQ(PolarSpokeAngle(c.p, 8, 1), c.math) << c.p;
        EXPECT_DOUBLE_EQ(PolarSpokeAngle(c.p, 8, 2), c.compass) << c.p;
    }
}

}  // namespace
}  // namespace quib
