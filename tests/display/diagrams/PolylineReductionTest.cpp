// tests/display/diagrams/PolylineReductionTest.cpp
#include "display/diagrams/PolylineReduction.h"

#include "display/diagrams/DiagramCanvas.h"
#include "tests/display/diagrams/DiagramTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <random>

namespace quib {
namespace {

using test::BlankImage;

QImage Render(const std::vector<QPoint>& points, int width, int height, int penWidth) {
    QImage image = BlankImage(width, height);
    QPainter painter(&image);
    TDiagramCanvas canvas(painter, image.rect());
    canvas.SetPen(clBlue, penWidth);
    canvas.Polyline(points.data(), int(points.size()));
    return image;
}

int DifferentPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

TEST(PolylineReduction, ColumnRunKeepsEndsAndExtremesInOrder) {
    std::vector<QPoint> points{{0, 5}, {1, 3}, {1, 9}, {1, 1}, {1, 4}, {1, 6}, {2, 2}, {2, 2}, {3, 7}};
    ReduceColumnRuns(points);
    const std::vector<QPoint> expected{{0, 5}, {1, 3}, {1, 9}, {1, 1}, {1, 6}, {2, 2}, {3, 7}};
    EXPECT_EQ(points, expected);

    // A column whose first point is its minimum and last its maximum needs only those two.
    points = {{4, 1}, {4, 3}, {4, 2}, {4, 8}};
    ReduceColumnRuns(points);
    EXPECT_EQ(points, (std::vector<QPoint>{{4, 1}, {4, 8}}));
}

TEST(PolylineReduction, DenseTraceLightsExactlyTheSamePixels) {
    // 10,000 noisy points over 300 columns, with single-point spikes: the reduced polyline must
    // give the identical picture, with a thin pen and with a wide one (round ends and joins).
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 6);
    std::vector<QPoint> points;
    for (int i = 0; i < 10000; ++i) {
        double y = 100 + 60 * std::sin(i / 900.0) + noise(random);
        if (i % 2777 == 0) y = 5;     // one-point peaks
        if (i % 3001 == 0) y = 195;   // and notches
        points.emplace_back(int(std::lround(i * 299.0 / 9999)), int(std::lround(y)));
    }
    std::vector<QPoint> reduced = points;
    ReduceColumnRuns(reduced);
    EXPECT_LT(reduced.size(), 300u * 4u + 1);
    EXPECT_EQ(DifferentPixels(Render(points, 300, 200, 1), Render(reduced, 300, 200, 1)), 0);
    EXPECT_EQ(DifferentPixels(Render(points, 300, 200, 3), Render(reduced, 300, 200, 3)), 0);
}

TEST(PolylineReduction, ChartCurveLightsExactlyTheSamePixels) {
    // A slow spiral of 10,000 points on a 400-pixel chart: many points per pixel, moving in
    // every direction.
    std::vector<QPoint> points;
    for (int i = 0; i < 10000; ++i) {
        const double a = i * 0.0031, r = 190 - i * 0.012;
        points.emplace_back(int(std::lround(200 + r * std::cos(a))), int(std::lround(200 - r * std::sin(a))));
    }
    points.insert(points.begin() + 5000, QPoint(390, 5));   // a one-point excursion
    std::vector<QPoint> reduced = points;
    ReduceChartRuns(reduced);
    EXPECT_LT(reduced.size(), points.size() / 2);
    const QImage full = Render(points, 400, 400, 1);
    EXPECT_EQ(DifferentPixels(full, Render(reduced, 400, 400, 1)), 0);
    EXPECT_EQ(full.pixelColor(390, 5), QColor(Qt::blue));
}

}  // namespace
}  // namespace quib
