// tests/display/diagrams/MainLayoutTest.cpp
#include "display/diagrams/MainLayout.h"

#include "core/Rounding.h"
#include "tests/display/diagrams/DiagramTestSupport.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

using namespace test;

// A window of 1000 x 640 client pixels with the label sizes of a common font.
TMainLayoutInput Window() {
    TMainLayoutInput in;
    in.ClientWidth = 1000;
    in.ClientHeight = 640;
    in.SweepButtonWidth = 100;
    in.SweepButtonHeight = 24;
    in.ContButtonHeight = 24;
    in.FrequencyLabelHeight = 16;
    in.IndicatorHeight = 16;
    in.IndicatorRight = 40;
    in.LabelFontHeight = 14;
    in.RefLabelWidths = {0, 44, 0, 60, 0, 0, 0};
    in.DivLabelWidths = {0, 30, 0, 52, 0, 0, 0};
    return in;
}

TEST(MainLayout, DiagramsBetweenTheLabelColumnsAndAboveTheButtons) {
    Sweep.NumPoints = 201;
    const TMainLayout l = LayoutMainWindow(Window());
    // Left: the widest division label (52) or the zoom indicator (40), plus 2; right: the widest
    // reference label.
    EXPECT_EQ(l.LeftMargin, 54);
    EXPECT_EQ(l.RightMargin, 60);
    EXPECT_EQ(l.SpeedButtonSweep, QPoint(898, 616));
    EXPECT_EQ(l.SpeedButtonCont, QPoint(898, 590));
    // Height: the continuous button's top less the top edge, two label rows and 2.
    EXPECT_EQ(l.PaintBox1, QRect(54, 12, 1000 - 60 - 54 - 2, 590 - 12 - 32 - 2));
    EXPECT_EQ(l.PaintBox2, QRect(54 + (884 - 544) / 2, 12, 544, 544));
    EXPECT_DOUBLE_EQ(l.XPixelsPerPoint, 884.0 / 200);
    EXPECT_DOUBLE_EQ(l.PolarPixelSpan, 543);
    EXPECT_EQ(l.FrequencyLabelsTop, 12 + 544 + 2);
    // The indicators counted up from the sweep button: LabelTr seven rows up, LabelDir two.
    EXPECT_EQ(l.IndicatorTops[0], 616 - 7 * 16);
    EXPECT_EQ(l.IndicatorTops[5], 616 - 2 * 16);
}

TEST(MainLayout, ScaleLabelsAndReferenceLinesOnTheirLevels) {
    Traces.YRefPos[1] = 10;  // the top edge
    Traces.YRefPos[3] = 2.5;
    Display.YRefLine = {8, 5};
    const TMainLayout l = LayoutMainWindow(Window());
    const int bottom = 12 + 544;
    // The reference label's first line centred on its level: half the font height and 2 above.
    EXPECT_EQ(l.RefLabels[1], QPoint(54 + 884, 12 - 7 - 2));
    EXPECT_EQ(l.RefLabels[3].y(), bottom - 136 - 7 - 2);
    EXPECT_EQ(l.DivLabelTops[1], 12);
    EXPECT_EQ(l.DivLabelTops[4], 12 + 90);
    EXPECT_EQ(l.RefLineTops[0], bottom - SafeRound(544 / 10.0 * 8));
    EXPECT_EQ(l.RefLineTops[1], bottom - 272);
    // A label wider than the space right of the diagram stays inside the window.
    TMainLayoutInput narrow = Window();
    narrow.RefLabelWidths[2] = 20;
    narrow.RefLabelWidths[3] = 40;
    EXPECT_LE(LayoutMainWindow(narrow).RefLabels[3].x() + 40, 1000 - 8);
}

TEST(MainLayout, ReferenceLabelsOfCloseLevelsStandOneBelowTheOther) {
    // Labels 30 pixels high; the diagram is 544 pixels high, 54.4 per division.
    TMainLayoutInput in = Window();
    in.RefLabelWidths = {0, 44, 44, 44, 44, 44, 0};
    in.RefLabelHeights = {0, 30, 30, 30, 30, 0, 0};  // trace 5's label is not shown
    const int bottom = 12 + 544;
    const int levelTop = -7 - 2;                  // the first line centred on the level
    struct Case {
        std::array<double, 7> pos;
        std::array<int, 7> tops;  // relative to the diagram's bottom edge; trace 5 keeps its level
    } cases[] = {
        // Traces 1 and 2 at the top edge: trace 2 below trace 1; 3 and 4 far apart stay.
        {{0, 10, 10, 5, 1, 10, 0}, {0, -544 + levelTop, -544 + levelTop + 30, -272 + levelTop, -54 + levelTop, -544 + levelTop, 0}},
        // Three at one level in trace order; the fourth 0.2 divisions (11 pixels) lower is pushed
        // below them too.
        {{0, 4, 4, 4, 3.8, 10, 0}, {0, -218 + levelTop, -218 + levelTop + 30, -218 + levelTop + 60, -218 + levelTop + 90, -544 + levelTop, 0}},
        // The higher of two close levels belongs to the later trace: that label keeps its place and
        // the earlier trace's goes below it.
        {{0, 2, 2.2, 9, 8, 9, 0}, {0, -120 + levelTop + 30, -120 + levelTop, -490 + levelTop, -435 + levelTop, -490 + levelTop, 0}},
        // All at the bottom edge: stacked down they would reach the continuous button (its top
        // 34 pixels below the diagram); the last ends on it and the others stand above.
        {{0, 0, 0, 0, 0, 0, 0}, {0, 34 - 120, 34 - 90, 34 - 60, 34 - 30, levelTop, 0}},
    };
    for (const Case& c : cases) {
        Traces.YRefPos = c.pos;
        const TMainLayout l = LayoutMainWindow(in);
        for (size_t n = 1; n <= 5; ++n) EXPECT_EQ(l.RefLabels[n].y() - bottom, c.tops[n]) << n << " at " << c.pos[n];
    }
}

TEST(MainLayout, TooSmallAWindowStillGetsAOnePixelDiagram) {
    TMainLayoutInput in = Window();
    in.ClientWidth = 50;
    in.ClientHeight = 40;
    const TMainLayout l = LayoutMainWindow(in);
    EXPECT_EQ(l.PaintBox1.height(), 1);
    EXPECT_EQ(l.PaintBox1.width(), 1);
    EXPECT_EQ(l.PaintBox2.size(), QSize(1, 1));
    EXPECT_EQ(PixelMaxForWindow(1280, 800), 1380);
    EXPECT_EQ(PixelMaxForWindow(300, 900), 1000);
}

TEST(MainLayout, GateEdgesOnTheTimeAxis) {
    Display.TStart = 0;
    Display.TStop = 10e-9;
    int column = -1;
    EXPECT_TRUE(GateMarkerColumn(2.5e-9, 400, column));
    EXPECT_EQ(column, 100);
    EXPECT_TRUE(GateMarkerColumn(-5e-9, 400, column));
    EXPECT_EQ(column, 0);
    EXPECT_TRUE(GateMarkerColumn(50e-9, 400, column));
    EXPECT_EQ(column, 400);
    Display.TStop = 0;
    column = -1;
    EXPECT_FALSE(GateMarkerColumn(1e-9, 400, column));
    EXPECT_EQ(column, -1);

    // Shown while both the gated and the time view are shown and the edge lies on the axis.
    Display.TStop = 10e-9;
    Display.GatedShown = Display.TimeShown = true;
    EXPECT_TRUE(GateMarkerShown(0));
    EXPECT_TRUE(GateMarkerShown(10e-9));
    EXPECT_FALSE(GateMarkerShown(11e-9));
    Display.GatedShown = false;
    EXPECT_FALSE(GateMarkerShown(5e-9));
}

TEST(MainLayout, ClientSizeForADiagram) {
    const TMainLayoutInput in = Window();
    EXPECT_EQ(FormWidthForDiagram(800, in), 60 + 800 + 54 + 2);
    EXPECT_EQ(FormHeightForDiagram(500, in, 20), 500 + 48 + 20 + 12 + 4 + 32);
}

}  // namespace
}  // namespace quib
