#include "core/gui/LineChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quib;

namespace {

constexpr double Gap = std::numeric_limits<double>::quiet_NaN();

// Data coordinates map onto the surface with Y growing downwards from YMin at the top.
TEST(LineChart, MapsDataOntoTheSurface) {
    TLineChart chart;
    chart.XMin = 0, chart.XMax = 200, chart.YMin = 0, chart.YMax = 1000;
    const QSize size(400, 100);
    EXPECT_EQ(chart.Map({0, 0}, size), QPointF(0, 0));
    EXPECT_EQ(chart.Map({100, 250}, size), QPointF(200, 25));
    EXPECT_EQ(chart.Map({200, 1000}, size), QPointF(400, 100));
    chart.XMax = chart.XMin;  // an empty range draws everything at the left edge, never divides by 0
    EXPECT_EQ(chart.Map({50, 0}, size).x(), 0);
}

// A curve is drawn where its points are and interrupted at a gap; segments and the frame and
// centre line land where they are asked for.
TEST(LineChart, CurvesBreakAtGapsAndItemsLandWhereAsked) {
    TLineChart chart;
    chart.XMin = 0, chart.XMax = 100, chart.YMin = 0, chart.YMax = 100;
    chart.Frame = true;
    chart.CentreLine = true;
    chart.Curves.push_back({{{10, 20}, {40, 20}, {45, Gap}, {60, 20}, {90, 20}}, Qt::blue});
    chart.Segments.push_back({{70, 0}, {70, 100}, Qt::red});
    const QImage image = chart.RenderImage({100, 100});
    const auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    EXPECT_EQ(at(25, 20), QColor(Qt::blue));   // first piece
    EXPECT_EQ(at(50, 20), QColor(Qt::white));  // the gap between 40 and 60
    EXPECT_EQ(at(80, 20), QColor(Qt::blue));   // second piece
    EXPECT_EQ(at(70, 80), QColor(Qt::red));
    EXPECT_EQ(at(20, 50), QColor(Qt::black));  // centre line
    EXPECT_EQ(at(0, 10), QColor(Qt::black));   // frame
    EXPECT_EQ(at(99, 10), QColor(Qt::black));
    EXPECT_EQ(at(30, 70), QColor(Qt::white));
}

// A caption anchored at the bottom right ends inside the surface.
TEST(LineChart, CaptionsAreAlignedToTheirAnchor) {
    TLineChart chart;
    chart.Frame = false;
    chart.Captions.push_back({"XXXX", 1, 1, Qt::AlignRight | Qt::AlignBottom, Qt::red});
    const QImage image = chart.RenderImage({200, 60});
    int reds = 0, leftmost = 200;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (QColor(image.pixel(x, y)) != QColor(Qt::white)) {
                ++reds;
                leftmost = std::min(leftmost, x);
            }
    EXPECT_GT(reds, 0);
    EXPECT_GT(leftmost, 100);  // right half: aligned to the right edge
}

}  // namespace
