// tests/display/diagrams/MarkerDrawingTest.cpp
// Marker symbols in rendered pictures: the pointer's tip on the trace at the marker's point on
// every diagram kind, the number above it, and which symbol a press hits.
#include "display/diagrams/MarkerSymbols.h"

#include "core/Rounding.h"
#include "core/TraceLabels.h"
#include "display/diagrams/DiagramGeometry.h"
#include "display/diagrams/DisplayFlags.h"
#include "display/diagrams/MarkerPlacement.h"
#include "state/CoreState.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/display/diagrams/FakeDiagramData.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <numbers>

namespace quib {
namespace {

using namespace test;

const QRect RectBox(40, 30, 400, 200);
const TDiagramBoxes Boxes{RectBox, ChartBoxFor(RectBox)};
const QColor TraceBlue = QColorOf(clBlue);
const QColor MarkerGreen = QColorOf(clGreen);

class MarkerDrawing : public ::testing::Test {
protected:
    TFakeDiagramData Data;
    TMarkerPlacement Placement{Data};
    TMarkerLayers Layers;

    void SetUp() override {
        // One colour for every symbol, so that the symbols stand out from the blue traces.
        Display.MarkerUniColor = true;
        Display.MarkerColor = clGreen;
        Display.GridColor = clBtnFace;        // no grid: every coloured pixel is a trace or a marker
        Display.SmithGridColor = clBtnFace;
        Display.SmithYGridColor = clBtnFace;
        Display.PolarGridColor = clBtnFace;
    }
    QImage Render(const std::string& name) {
        DeriveShownFlags();
        QImage image = BlankImage(480, 260);
        {
            QPainter painter(&image);
            RenderDiagrams(painter, Boxes, Data, &Placement, &Layers);
        }
        SaveForViewing(image, name);
        return image;
    }
    static QPoint Tip(int32_t trace, int32_t marker) {
        const TMarkerSymbol& s = Traces.MarkerSymbols[trace][marker];
        const QSize size = MarkerSymbolSize();
        return {s.Left + size.width() / 2, s.Top + size.height() - 1};
    }
    // The symbol is drawn with its tip where the placement put it, the number above the
    // triangle, and the trace passes right under the tip.
    static void ExpectSymbolOnTrace(const QImage& image, int32_t trace, int32_t marker, const QPoint& point) {
        const QPoint tip = Tip(trace, marker);
        EXPECT_LE(std::abs(tip.x() - point.x()), 1) << trace << "/" << marker;
        EXPECT_LE(std::abs(tip.y() + 1 - point.y()), 1) << trace << "/" << marker;
        EXPECT_EQ(Pixel(image, tip.x(), tip.y()), MarkerGreen) << trace << "/" << marker;
        EXPECT_TRUE(ColorNear(image, point.x(), point.y(), TraceBlue, 2)) << trace << "/" << marker;
        const TMarkerSymbol& s = Traces.MarkerSymbols[trace][marker];
        const QSize size = MarkerSymbolSize();
        const QRect numberArea(s.Left - 4, s.Top, size.width() + 8, size.height() - size.width());
        EXPECT_GT(CountOtherThan(image, numberArea, QColor(Qt::white)), 3) << trace << "/" << marker;
        EXPECT_EQ(MarkerSymbolAt(tip).Trace, trace);
        EXPECT_EQ(MarkerSymbolAt(tip).Marker, marker);
    }
    static void Marker(int32_t m, int32_t kind, double x) {
        Traces.MarkerEnabled[size_t(m)] = true;
        Traces.MarkerKind[size_t(m)] = kind;
        Traces.MarkerFreq[size_t(m)] = x;
    }
};

TEST_F(MarkerDrawing, RectangularMarkersSitOnTheirTrace) {
    // A ramp from -80 to -20 dB over 201 points from 1 to 3 MHz; a maximum, a normal marker at
    // 2 MHz and a zero crossing of nothing (it stays on the first point).
    LinearSweep(201, 1e6, 3e6);
    OnlyTrace(1, 0, 0, clBlue);
    Traces.YPerDiv[1] = 10;
    Traces.YRefLevel[1] = 0;
    Traces.YRefPos[1] = 10;
    for (int32_t i = 0; i <= 200; ++i) Data.TraceValues[1].push_back(-80 + 0.3 * i);
    Data.Disp.assign(201, 0);
    Marker(1, 0, 2e6);
    Marker(2, 2, 0);
    QImage image = Render("markers-rect");
    // The trace's pixel at a point: column i * Width / 200, row where the value lies.
    const auto at = [](int32_t i, double v) {
        return QPoint(RectBox.left() + SafeRound(i * 400.0 / 200), RectBox.top() + SafeRound(200 * -v / 100));
    };
    ExpectSymbolOnTrace(image, 1, 1, at(100, -50));
    // The maximum at the right end: its tip is at the last column, one past the curve's last pixel.
    const QPoint tip = Tip(1, 2);
    EXPECT_EQ(tip.x(), RectBox.left() + 400);
    EXPECT_EQ(tip.y() + 1, RectBox.top() + 40);
    EXPECT_EQ(Pixel(image, tip.x(), tip.y()), MarkerGreen);
}

TEST_F(MarkerDrawing, SmithPolarAndRadarMarkersSitOnTheirTraces) {
    LinearSweep(181, 1e6, 181e6);
    for (int32_t i = 0; i <= 180; ++i) {
        const double phi = std::numbers::pi * i / 180;
        Sweep.DataSpaces[size_t(181 + i)] = {0.6 * std::cos(phi), 0.6 * std::sin(phi)};   // S11: a half circle
        Sweep.DataSpaces[size_t(i)] = {0.5 + 0.002 * i, 0};                             // S21: a line
    }
    const double smithSize = Boxes.Chart.width() - 1;
    const auto pixel = [&](TComplex w) {
        QPoint p;
        ChartPointToPixel(w, smithSize, p);
        return Boxes.Chart.topLeft() + p;
    };
    Data.Disp.assign(181, 0);
    Marker(1, 0, 46e6);    // point 45

    // Smith chart.
    OnlyTrace(1, 1, 1, clBlue);
    QImage image = Render("markers-smith");
    ExpectSymbolOnTrace(image, 1, 1, pixel({0.6 * std::cos(std::numbers::pi / 4), 0.6 * std::sin(std::numbers::pi / 4)}));
    EXPECT_EQ(Traces.MarkerValueText[1][1], "  0.42+i 0.42");

    // Polar: S11 on a scale of 0.2 per division over five divisions reaches 0.6 of the radius.
    Traces.DisplayType[1] = 24;
    Traces.YPerDiv[1] = 0.2;
    Traces.YRefLevel[1] = 0;
    image = Render("markers-polar");
    ExpectSymbolOnTrace(image, 1, 1,
                        pixel({0.6 * std::cos(std::numbers::pi / 4), 0.6 * std::sin(std::numbers::pi / 4)}));

    // Radar: |S21| from 0.5 to 0.86 over 0..360 degrees on a 0.2-per-division scale, a marker
    // at 90 degrees (point 45): 0.59 of the outer radius, to the right of the centre.
    OnlyTrace(1, 25, 0, clBlue);
    Traces.YPerDiv[1] = 0.2;
    Traces.YRefLevel[1] = 0;
    Traces.AngStart[1] = 0;
    Traces.AngStop[1] = 2 * std::numbers::pi;
    Marker(1, 200, 90);
    image = Render("markers-radar");
    ExpectSymbolOnTrace(image, 1, 1, pixel({0.59, 0}));
    EXPECT_FALSE(Traces.RadarDragSymbols[1][1].Visible);
}

TEST_F(MarkerDrawing, APressHitsTheTopmostSymbolUnderIt) {
    LinearSweep(11, 1e6, 2e6);
    OnlyTrace(1, 0, 0, clBlue);
    Traces.TraceEnabled[2] = true;
    Traces.DisplayType[2] = 0;
    Traces.TraceColor[2] = clRed;
    Display.MarkerUniColor = false;
    for (int32_t t = 1; t <= 2; ++t) {
        Traces.YPerDiv[t] = 10;
        Traces.YRefLevel[t] = 0;
        Traces.YRefPos[t] = 5;
        Data.TraceValues[size_t(t)].assign(11, 0);   // both flat in the middle
    }
    Data.Disp.assign(11, 0);
    Marker(1, 0, 1.5e6);
    Marker(2, 0, 1.2e6);
    QImage image = Render("markers-overlapping");
    const QPoint tip = Tip(1, 1);
    EXPECT_EQ(Tip(2, 1), tip);
    // Trace 2's symbol lies over trace 1's: it is seen and it is hit.
    EXPECT_EQ(Pixel(image, tip.x(), tip.y()), QColorOf(clRed));
    const TMarkerHit hit = MarkerSymbolAt(tip);
    EXPECT_EQ(hit.Trace, 2);
    EXPECT_EQ(hit.Marker, 1);
    // The whole image of the symbol counts, its see-through corners too; a pixel beside it not.
    const TMarkerSymbol& s = Traces.MarkerSymbols[2][2];
    const QSize size = MarkerSymbolSize();
    EXPECT_EQ(MarkerSymbolAt({s.Left, s.Top}).Marker, 2);
    EXPECT_EQ(MarkerSymbolAt({s.Left + size.width() - 1, s.Top + size.height() - 1}).Marker, 2);
    EXPECT_EQ(MarkerSymbolAt({s.Left + size.width(), s.Top}).Marker, 0);
    EXPECT_EQ(MarkerSymbolAt({s.Left - 1, s.Top}).Marker, 0);
    // A trace that no longer shows markers has no symbols to hit.
    Traces.TraceMarkersEnabled[2] = false;
    EXPECT_EQ(MarkerSymbolAt(tip).Trace, 1);
}

TEST(MarkerSymbolSize, FixedWhenTheSymbolsAreMadeAndDrawnToThatSize) {
    Core.ScreenDpi = 96;
    Display.MarkerSymbolWidth = Display.MarkerSymbolW = 18;
    Display.MarkerFontSize = 12;  // 16 pixels at 96 dpi
    Display.MarkerPenWidth = 2;
    // Before the symbols are made they measure as the geometry says.
    EXPECT_EQ(MarkerSymbolSize(), QSize(18, 34));
    Traces.MarkerSymbols[1][1] = {true, 5, 5};
    SetupMarkerSymbol();
    EXPECT_EQ(Display.MarkerSymbolH, 34);
    EXPECT_FALSE(Traces.MarkerSymbols[1][1].Visible) << "made anew: parked and hidden";
    EXPECT_EQ(Traces.MarkerSymbols[1][1].Left, 120);
    EXPECT_EQ(Traces.MarkerSymbols[1][1].Top, 130);
    // A new geometry (the size slider) takes the width at once; the height waits until the
    // symbols are made again.
    Display.MarkerSymbolWidth = Display.MarkerSymbolW = 8;
    Display.MarkerFontSize = 8;
    EXPECT_EQ(MarkerSymbolSize(), QSize(8, 34));
    EXPECT_EQ(MarkerSymbolSizeForMetrics(), QSize(8, 19));

    // Drawn into a given size: the tip at the bottom centre, nothing outside.
    QImage image = BlankImage(40, 50);
    {
        QPainter painter(&image);
        DrawMarkerSymbol(painter, QPoint(2, 3), QStringLiteral("1"), clGreen, QSize(18, 34));
    }
    EXPECT_EQ(Pixel(image, 2 + 9, 3 + 33), MarkerGreen);
    EXPECT_EQ(CountOtherThan(image, QRect(0, 3 + 35, 40, 12), QColor(Qt::white)), 0);
    EXPECT_EQ(CountOtherThan(image, QRect(2 + 19, 0, 19, 50), QColor(Qt::white)), 0);
}

}  // namespace
}  // namespace quib
