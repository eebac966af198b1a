// tests/display/diagrams/DiagramCanvasTest.cpp
#include "display/diagrams/DiagramCanvas.h"

#include "state/CoreState.h"
#include "tests/display/diagrams/DiagramTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <random>

namespace quib {
namespace {

using namespace test;

const QColor White(Qt::white);
const QColor Blue(Qt::blue);

TEST(DiagramColors, StoredColoursAndFading) {
    EXPECT_EQ(QColorOf(clRed), QColor(255, 0, 0));
    EXPECT_EQ(QColorOf(0x00336699), QColor(0x99, 0x66, 0x33));   // 0x00BBGGRR
    EXPECT_EQ(QColorOf(clBtnFace), QColor(240, 240, 240));
    EXPECT_TRUE(IsNoColor(clBtnFace));
    EXPECT_FALSE(IsNoColor(clWhite));
    struct Case { TColor color, back; int32_t percent; TColor faded; } cases[] = {
        {clBlue, clWhite, 100, clBlue},
        {clBlue, clWhite, 0, clWhite},
        {clBlue, clWhite, 30, 0xFFB2B2},   // red and green 255 * 70 / 100 = 178
        {0x000064, 0x0000C8, 50, 0x000096},
    };
    for (const Case& c : cases) EXPECT_EQ(BlendColors(c.color, c.back, c.percent), c.faded) << c.percent;
}

// Renders points through the canvas on an image the canvas may write directly, and on an image
// format it may not (the painter draws those lines).
QImage Draw(const std::vector<QPoint>& points, QImage::Format format, const QRect& box) {
    QImage image(200, 150, format);
    image.fill(White);
    {
        QPainter painter(&image);
        TDiagramCanvas canvas(painter, box);
        canvas.SetPen(clBlue, 1);
        canvas.Polyline(points.data(), int(points.size()));
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST(DiagramCanvas, ThinLinesLookLikeThePaintersLines) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> x(0, 179), y(0, 129);
    std::vector<QPoint> points;
    for (int i = 0; i < 60; ++i) points.emplace_back(x(random), y(random));
    const QRect box(10, 10, 180, 130);
    const QImage direct = Draw(points, QImage::Format_RGB32, box);
    const QImage painted = Draw(points, QImage::Format_RGB888, box);
    SaveForViewing(direct, "canvas-direct-lines");
    // Every pixel of one lies within a pixel of the other's: the two rasterisers may choose
    // neighbouring pixels, never other places.
    int lit = 0;
    for (int py = 0; py < direct.height(); ++py)
        for (int px = 0; px < direct.width(); ++px) {
            if (direct.pixelColor(px, py) == Blue) {
                ++lit;
                ASSERT_TRUE(ColorNear(painted, px, py, Blue)) << px << "," << py;
            }
            if (painted.pixelColor(px, py) == Blue) {
                ASSERT_TRUE(ColorNear(direct, px, py, Blue)) << px << "," << py;
            }
        }
    EXPECT_GT(lit, 2000);
    // A line is the classic one: from its first pixel up to, not including, its end.
    const QImage line = Draw({{0, 0}, {4, 2}}, QImage::Format_RGB32, QRect(0, 0, 200, 150));
    EXPECT_EQ(CountColor(line, line.rect(), Blue), 4);
    EXPECT_EQ(Pixel(line, 0, 0), Blue);
    EXPECT_EQ(Pixel(line, 4, 2), White);
}

TEST(DiagramCanvas, LinesStayInTheirBox) {
    const QRect box(20, 30, 100, 60);
    // Across the left edge, far beyond the right one (a value pressed against the pixel
    // limits), and wholly above the box.
    const std::vector<QPoint> points{{-50, 10}, {50, 10}, {Core.PixelMax, 40}, {30, Core.PixelMin}, {60, -5}};
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        const QImage image = Draw(points, format, box);
        EXPECT_EQ(CountColor(image, image.rect(), Blue), CountColor(image, box, Blue)) << format;
        EXPECT_EQ(Pixel(image, box.left(), box.top() + 10), Blue) << format;
        EXPECT_EQ(Pixel(image, box.left() + 49, box.top() + 10), Blue) << format;
        EXPECT_TRUE(ColorNear(image, box.right(), box.top() + 11, Blue)) << format;
    }
    // A scaled painter draws through the painter: the line lands at the scaled place.
    QImage image = BlankImage(200, 150);
    {
        QPainter painter(&image);
        painter.scale(2, 2);
        TDiagramCanvas canvas(painter, QRect(0, 0, 100, 75));
        canvas.SetPen(clBlue, 1);
        const QPoint line[] = {{10, 20}, {40, 20}};
        canvas.Polyline(line, 2);
    }
    EXPECT_GT(CountColor(image, QRect(20, 39, 60, 3), Blue), 50);
    EXPECT_EQ(CountColor(image, QRect(0, 15, 200, 10), Blue), 0);
}

TEST(DiagramCanvas, ArcsRunCounterClockwiseFromRayToRay) {
    // The circle in the box (0, 0)-(101, 101) (centre 50, 50), arcs between the rays to the
    // right and to the top.
    auto arc = [](int x3, int y3, int x4, int y4) {
        QImage image = BlankImage(101, 101);
        QPainter painter(&image);
        TDiagramCanvas canvas(painter, image.rect());
        canvas.SetPen(clBlue, 1);
        canvas.Arc(0, 0, 101, 101, x3, y3, x4, y4);
        return image;
    };
    const QRect upperRight(55, 0, 46, 46), upperLeft(0, 0, 46, 46), lowerLeft(0, 55, 46, 46);
    QImage image = arc(100, 50, 50, 0);   // right to top: the upper right quarter
    EXPECT_GT(CountColor(image, upperRight, Blue), 30);
    EXPECT_EQ(CountColor(image, upperLeft, Blue), 0);
    EXPECT_EQ(CountColor(image, lowerLeft, Blue), 0);
    image = arc(50, 0, 100, 50);          // top to right: the other three quarters
    EXPECT_EQ(CountColor(image, upperRight, Blue), 0);
    EXPECT_GT(CountColor(image, upperLeft, Blue), 30);
    EXPECT_GT(CountColor(image, lowerLeft, Blue), 30);
    image = arc(0, 0, 0, 0);              // both points equal: the whole circle
    EXPECT_TRUE(ColorNear(image, 0, 50, Blue) && ColorNear(image, 100, 50, Blue));
    EXPECT_TRUE(ColorNear(image, 50, 0, Blue) && ColorNear(image, 50, 100, Blue));
}

TEST(DiagramCanvas, TextStandsBelowAndRightOfItsPoint) {
    QImage image = BlankImage(120, 60);
    {
        QPainter painter(&image);
        TDiagramCanvas canvas(painter, image.rect());
        canvas.SetFontColor(clBlack);
        canvas.SetBrush(clRed);   // an opaque ground behind the letters
        canvas.TextOut(30, 20, QStringLiteral("Trace"));
        EXPECT_LE(canvas.TextHeight(QStringLiteral("T")), 12);
    }
    EXPECT_EQ(CountOtherThan(image, QRect(0, 0, 120, 20), White), 0);
    EXPECT_EQ(CountOtherThan(image, QRect(0, 0, 29, 60), White), 0);   // a letter's smoothed edge may touch x 29
    EXPECT_GT(CountColor(image, QRect(30, 20, 40, 14), QColor(Qt::red)), 20);
}

}  // namespace
}  // namespace quib
