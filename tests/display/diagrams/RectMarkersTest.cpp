// tests/display/diagrams/RectMarkersTest.cpp
// Markers on the rectangular diagram: searches on known values, the values and texts at the
// marker points, where the symbols go, and what a fault ends.
#include "display/diagrams/MarkerPlacement.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "display/diagrams/MarkerSymbols.h"
#include "display/diagrams/RectTraces.h"
#include "measure/FrequencyMapping.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/display/diagrams/FakeDiagramData.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quib {
namespace {

using namespace test;

const QRect Box(40, 20, 400, 200);

class RectMarkers : public ::testing::Test {
protected:
    TFakeDiagramData Data;
    TMarkerPlacement Placement{Data};

    void SetUp() override {
        OnlyTrace(1, 0, 0, clBlue);
        Traces.YPerDiv[1] = 10;
        Traces.YRefLevel[1] = 0;
        Traces.YRefPos[1] = 10;        // 0 at the top line, -100 at the bottom
        Display.TraceUnit[1] = "dB";
        Display.FreqShown = true;
    }
    // A linear sweep over these plotted values of trace 1, 1 MHz per point from 1 MHz; the
    // data space of trace 1 holds (value, point) per point.
    void Sweep(const std::vector<double>& values) {
        const int32_t n = int32_t(values.size());
        LinearSweep(n, 1e6, 1e6 * n);
        Data.Disp = values;
        for (int32_t i = 0; i < n; ++i) quib::Sweep.DataSpaces[size_t(i)] = {values[size_t(i)], double(i)};
    }
    static void Markers(const std::vector<int32_t>& kinds) {
        for (size_t i = 0; i < kinds.size(); ++i) {
            Traces.MarkerEnabled[i + 1] = true;
            Traces.MarkerKind[i + 1] = kinds[i];
        }
    }
    // Where a marker stands, as a fractional sweep point.
    static double PointOf(int32_t m) { return FrequencyToPointIndex(Traces.MarkerFreq[m]); }
    void Pass(int32_t trace = 1) {
        Placement.BeginXYPass(Box);
        Placement.DrawTraceMarkersXY(trace);
    }
};

TEST_F(RectMarkers, ExtremesTakeTheFirstOfEqualValues) {
    Sweep({1, 5, 2, 5, 0, 0});
    Markers({2, 4});
    Pass();
    EXPECT_EQ(Traces.MarkerFreq[1], 2e6);   // point 1, not the equal point 3
    EXPECT_EQ(Traces.MarkerIm[1][1], 5);
    EXPECT_EQ(Traces.MarkerData[1][1].Im, 1);
    EXPECT_EQ(Traces.MarkerXText[1], "1" + std::string(1, '\x04') + " " + FreqToStr(2e6));
    EXPECT_EQ(Traces.MarkerFreq[2], 5e6);   // the minimum at point 4 before point 5
    EXPECT_EQ(Traces.MarkerXText[2], "2" + std::string(1, '\x02') + " " + FreqToStr(5e6));
    EXPECT_EQ(Traces.MarkerValueText[1][1], "       5.00dB");
}

TEST_F(RectMarkers, LaterTracesShowTheirOwnValuesAtThePointTheFirstFound) {
    Sweep({0, 1, 9, 1, 0});
    Traces.TraceEnabled[2] = true;
    Markers({2});
    Placement.BeginXYPass(Box);
    Placement.DrawTraceMarkersXY(1);
    Data.Disp = {0, 1, 2, 3, 7};             // trace 2 peaks elsewhere
    Placement.DrawTraceMarkersXY(2);
    EXPECT_EQ(Traces.MarkerFreq[1], 3e6);
    EXPECT_EQ(Traces.MarkerIm[1][1], 9);
    EXPECT_EQ(Traces.MarkerIm[2][1], 2);
    // The next pass searches again, on the first trace it draws.
    Placement.BeginXYPass(Box);
    Placement.DrawTraceMarkersXY(2);
    EXPECT_EQ(Traces.MarkerFreq[1], 5e6);
}

TEST_F(RectMarkers, AZoomedDiagramIsSearchedOnlyWhereItShows) {
    Sweep({9, 0, 1, 3, 2, 0, 8});
    Display.ZoomActive = true;
    Display.ZoomStartIndex = 2;
    Display.DispPoints = 3;
    Markers({2, 4});
    Pass();
    EXPECT_EQ(Traces.MarkerFreq[1], 4e6);   // point 3, display index 1
    EXPECT_EQ(Traces.MarkerFreq[2], 3e6);   // point 2, display index 0
    EXPECT_EQ(Traces.MarkerSearch.MaxSearchIndex, 1);
}

TEST_F(RectMarkers, CrossingsOfZeroAndOfTheAbsoluteLevel) {
    struct Case { std::vector<double> values; int32_t kind; double level, point; } cases[] = {
        {{-2, -1, 1, 2}, 5, 0, 1.5},
        {{-1, 0, 1}, 5, 0, 1},           // b = 0: the next point
        {{0, 1, 2}, 5, 0, 0},            // a = 0: this point
        {{0, 0, 1}, 5, 0, 0},            // two points on the level: no fraction
        {{1, 2, 3}, 5, 0, 0},            // no crossing: the first displayed point
        {{0, -1, -2, -1, -2}, 36, -1.5, 1.5},
        {{0, -1, -2, -1, -2}, 37, -1.5, 3.5},   // seen from the right
    };
    for (const Case& c : cases) {
        Sweep(c.values);
        Markers({c.kind});
        Traces.MarkerAbsLevel = c.level;
        Traces.CaptionTrace = 0;
        Pass();
        EXPECT_NEAR(PointOf(1), c.point, 1e-9) << c.kind << " " << c.point;
        // The value there lies on the straight line between the points.
        const int32_t i = int32_t(c.point);
        const double f = c.point - i;
        const double expected = c.values[size_t(i)] + (i + 1 < int32_t(c.values.size()) ? f * (c.values[size_t(i) + 1] - c.values[size_t(i)]) : 0);
        EXPECT_NEAR(Traces.MarkerIm[1][1], expected, 1e-12) << c.kind;
        EXPECT_EQ(Traces.CaptionTrace, c.kind == 5 ? 0 : 1);
    }
}

TEST_F(RectMarkers, BandEdgesWalkFromTheMaximumToTheLevel) {
    Sweep({-20, -10, -2, 0, -1, -4, -20});
    Markers({2, 21, 22, 23});
    Traces.MarkerBWLevel = 3;
    Pass();
    EXPECT_NEAR(PointOf(2), 1 + 7.0 / 8, 1e-9);     // between -10 and -2, where -3 lies
    EXPECT_NEAR(PointOf(3), 4 + 2.0 / 3, 1e-9);     // between -1 and -4
    EXPECT_NEAR(PointOf(4), (1 + 7.0 / 8 + 4 + 2.0 / 3) / 2, 1e-9);
    EXPECT_NEAR(Traces.MarkerIm[1][2], -3, 1e-9);
    EXPECT_EQ(Traces.MarkerXText[3], "3: " + FreqToStr(Traces.MarkerFreq[3]));
    EXPECT_EQ(Traces.CaptionTrace, 1);

    // The level never reached: the left edge on the first displayed point, the right edge on
    // the last but one.
    Sweep({-1, -2, 0, -2.5, -2.9, -2.8});
    Pass();
    EXPECT_EQ(PointOf(2), 0);
    EXPECT_EQ(PointOf(3), 4);

    // A bandstop from the minimum.
    Sweep({0, -1, -9, -8, -3, 0});
    Markers({4, 31, 32, 33});
    Traces.MarkerBNLevel = 6;
    Pass();
    EXPECT_NEAR(PointOf(2), 1 + 2.0 / 8, 1e-9);   // -3 between -1 and -9
    EXPECT_NEAR(PointOf(3), 3 + 5.0 / 5, 1e-9);   // -3 reached exactly at point 4
}

TEST_F(RectMarkers, ACentreIsTheGeometricMeanInALogarithmicSweep) {
    Sweep({0, 0, 0, 0, 0});
    Markers({0, 0, 23});
    Traces.MarkerFreq[1] = 1e6;
    Traces.MarkerFreq[2] = 4e6;
    Placement.BeginXYPass(Box);
    Placement.DrawMarkerXY(1, 3);
    EXPECT_EQ(Traces.MarkerFreq[3], 2.5e6);
    quib::Sweep.SweepType = 2;
    Placement.DrawMarkerXY(1, 3);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[3], 2e6);
    Traces.MarkerFreq[1] = -1e6;                   // no geometric mean: the centre stays
    Placement.DrawMarkerXY(1, 3);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[3], 2e6);
}

TEST_F(RectMarkers, ValueAndDeltaTexts) {
    Sweep({-3.0103, -3.0103, -1, -1});
    Markers({0, 3});
    Traces.MarkerFreq[1] = 1e6;
    Traces.MarkerFreq[2] = 3.5e6;       // between -1 and -1
    Traces.RefMarker = 1;
    Traces.IsRefMarker = true;
    Pass();
    EXPECT_EQ(Traces.MarkerValueText[1][1], "      -3.01dB");
    EXPECT_EQ(Traces.MarkerValueText[1][2], "      -1.00dB");
    EXPECT_EQ(Traces.MarkerDeltaText[1][2], "       2.01dB");
    EXPECT_EQ(Traces.MarkerXText[1], "1: " + FreqToStr(1e6));

    // 0.001234 on format 5 with readout step 4 reads in milli, without a unit.
    Traces.DisplayType[1] = 5;
    Traces.YMult[1] = 4;
    Display.TraceUnit[1] = "";
    Traces.YPerDiv[1] = 0.001;
    Data.Disp = {0.001234, 0, 0, 0};
    Pass();
    EXPECT_EQ(Traces.MarkerValueText[1][1], "       1.23m");

    // A reference outside 1..12 is a range error that ends the trace's markers.
    Traces.RefMarker = 13;
    EXPECT_THROW(Pass(), std::range_error);
}

TEST_F(RectMarkers, TheLastSweepPointIsNotInterpolated) {
    Sweep({1, 2, 3, 4});
    Markers({0});
    Traces.MarkerFreq[1] = 9e6;   // beyond the sweep: the axis index stops at the last point
    Pass();
    EXPECT_EQ(Traces.MarkerIm[1][1], 4);
    EXPECT_EQ(Traces.MarkerData[1][1].Im, 3);
    EXPECT_TRUE(Traces.MarkerSymbols[1][1].Visible);
}

TEST_F(RectMarkers, ZeroSpanShowsTimesAndCentresEdgesAtHalfAPoint) {
    Sweep({0, 2, 4, 6});
    Display.DispFStop = Display.DispFStart;
    quib::Sweep.PointTimeMs = 10;
    Markers({0, 2, 21, 22, 23});
    Traces.MarkerFreq[1] = 2.5;   // a point position
    Traces.MarkerBWLevel = 100;   // the edges' search writes their x values; they stand at 0.5
    Pass();
    EXPECT_EQ(Traces.MarkerXText[1], "1: T=" + FormatSeconds(2.5));
    EXPECT_EQ(Traces.MarkerIm[1][1], 5);
    EXPECT_EQ(Traces.MarkerFreq[2], 3);   // the maximum's point itself
    EXPECT_EQ(Traces.MarkerXText[2], "2" + std::string(1, '\x04') + ": T=" + FormatSeconds(3));
    for (int32_t m = 3; m <= 5; ++m) EXPECT_EQ(Traces.MarkerIm[1][m], 1) << m;   // halfway 0 .. 2
}

TEST_F(RectMarkers, SymbolTipsStayOnTheScale) {
    Sweep({20, -50, -300, 0, 0});
    Markers({0, 0, 0});
    Traces.MarkerFreq[1] = 1e6;
    Traces.MarkerFreq[2] = 2e6;
    Traces.MarkerFreq[3] = 3e6;
    Pass();
    const QSize size = MarkerSymbolSize();
    const TMarkerSymbol* s = &Traces.MarkerSymbols[1][0];
    // The tip is the middle of the bottom edge: Left + Width / 2, Top + Height - 1.
    EXPECT_EQ(s[1].Left + size.width() / 2, Box.left());
    EXPECT_EQ(s[1].Top + size.height(), Box.top());                   // above the top line: on it
    EXPECT_EQ(s[2].Left + size.width() / 2, Box.left() + 100);
    EXPECT_EQ(s[2].Top + size.height(), Box.top() + 100);             // -50 dB: half way down
    EXPECT_EQ(s[3].Top + size.height(), Box.top() + Box.height());    // below the bottom: on it
}

TEST_F(RectMarkers, AMarkerOutsideTheDisplayedPointsIsHidden) {
    // Listed sweep, unzoomed: a position beyond 1 hides the symbol and keeps the old texts.
    Sweep({0, 1, 2, 3, 4});
    quib::Sweep.SweepType = 3;
    Markers({0});
    Traces.MarkerPos[1] = 1.5;
    Traces.MarkerSymbols[1][1].Visible = true;
    Traces.MarkerValueText[1][1] = "old";
    Pass();
    EXPECT_FALSE(Traces.MarkerSymbols[1][1].Visible);
    EXPECT_EQ(Traces.MarkerValueText[1][1], "old");
    Traces.MarkerPos[1] = 0.5;
    Pass();
    EXPECT_TRUE(Traces.MarkerSymbols[1][1].Visible);
    EXPECT_EQ(Traces.MarkerIm[1][1], 2);
}

TEST_F(RectMarkers, AZoomedListedSweepFindsTheMarkersPoint) {
    Sweep({0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
    quib::Sweep.SweepType = 3;
    Display.ZoomActive = true;
    Display.ZoomStartIndex = 2;
    Display.DispPoints = 5;
    Display.DispFStart = 3e6;
    Display.DispFStop = 7e6;
    Markers({0});
    Traces.MarkerFreq[1] = 6e6;   // sweep point 5, display index 3
    UpdateShapeMarkers();        // what the drawing does first in a listed sweep
    EXPECT_DOUBLE_EQ(Traces.MarkerPos[1], 0.75);
    Pass();
    EXPECT_NEAR(Traces.MarkerIm[1][1], 50, 1e-9);
    EXPECT_EQ(Traces.MarkerSymbols[1][1].Left + MarkerSymbolSize().width() / 2, Box.left() + 300);
}

TEST_F(RectMarkers, AZeroScaleEndsTheTracesMarkersButNotThePass) {
    Sweep({0, -10, -20, -30});
    Markers({4, 0, 0});
    Traces.MarkerFreq[2] = 2e6;
    Traces.MarkerFreq[3] = 3e6;
    Traces.YPerDiv[1] = 0;
    Traces.MarkerSymbols[1][1].Top = 77;
    EXPECT_THROW(Pass(), std::range_error);
    // The minimum keeps its height when its value has no place on the scale; the normal marker
    // behind it ends the trace's markers, so the third is never reached.
    EXPECT_EQ(Traces.MarkerSymbols[1][1].Top, 77);
    EXPECT_EQ(Traces.MarkerValueText[1][1], "     -30.00dB");
    EXPECT_EQ(Traces.MarkerValueText[1][2], "");
    EXPECT_EQ(Traces.MarkerValueText[1][3], "");

    // In a plotting pass the next trace still gets its markers.
    Traces.TraceEnabled[2] = true;
    Traces.DisplayType[2] = 0;
    Traces.YPerDiv[2] = 10;
    Data.TraceValues[1] = Data.Disp;
    Data.TraceValues[2] = {-1, -2, -3, -4};
    QImage image = BlankImage(500, 300);
    QPainter painter(&image);
    PlotXYTraces(painter, Box, Data, &Placement);
    EXPECT_EQ(Traces.MarkerValueText[2][2], "      -2.00dB");
    EXPECT_EQ(Traces.MarkerValueText[2][3], "      -3.00dB");
}

TEST_F(RectMarkers, TimeMarkersOnAtimeDomainTrace) {
    Sweep({0, 1, 4, 9, 16, 25, 16, 9, 4, 1, 0});
    Traces.TraceType[1] = 39;   // trace 1 shows its own time-domain view
    Display.TStart = 0;
    Display.TStop = 10e-9;
    Markers({100, 102, 103, 103});
    Traces.MarkerFreq[1] = 2.5e-9;
    Traces.MarkerFreq[3] = 4e-9;
    Traces.MarkerFreq[4] = 20e-9;   // beyond the axis
    Traces.TRefMarker = 1;
    Traces.IsRefMarker = true;
    Traces.MarkerSymbols[1][4].Visible = true;
    Placement.BeginXYPass(Box);
    Placement.DrawTimeMarkers(1);
    EXPECT_EQ(Traces.MarkerXText[1], "1: " + TimeValueToStr(2.5e-9));
    EXPECT_DOUBLE_EQ(Traces.MarkerIm[1][1], 6.5);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[2], 5e-9);   // the maximum at point 5
    EXPECT_EQ(Traces.MarkerIm[1][2], 25);
    EXPECT_EQ(Traces.MarkerDeltaText[1][3], "       9.50dB");   // 16 - 6.5
    EXPECT_FALSE(Traces.MarkerSymbols[1][4].Visible);
    EXPECT_EQ(Traces.MarkerSymbols[1][1].Left + MarkerSymbolSize().width() / 2, Box.left() + 100);
}

}  // namespace
}  // namespace quib
