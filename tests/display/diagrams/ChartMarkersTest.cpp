// tests/display/diagrams/ChartMarkersTest.cpp
// Markers on the chart diagram: Smith and polar traces by frequency, radar traces by angle, and
// their readouts.
#include "display/diagrams/MarkerPlacement.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "display/diagrams/MarkerSymbols.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/display/diagrams/FakeDiagramData.h"
#include "tests/support/DisplayViews.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace quib {
namespace {

using namespace test;

const QRect Chart(100, 50, 201, 201);

// Where the tip of a symbol placed at chart point (Re, Im) lies: the chart point in the box's
// full width and height, kept within the box.
QPoint ExpectedTip(double re, double im) {
    const QSize size = MarkerSymbolSize();
    const int left = std::clamp(SafeRound(Chart.left() - size.width() / 2.0 + Chart.width() * (1 + re) / 2),
                                Chart.left() - size.width() / 2, Chart.left() - size.width() / 2 + Chart.width());
    const int top = std::clamp(SafeRound(Chart.top() - size.height() + Chart.height() * (1 - im) / 2),
                               Chart.top() - size.height(), Chart.top() - size.height() + Chart.height());
    return {left + size.width() / 2, top + size.height()};
}

QPoint Tip(const TMarkerSymbol& s) {
    const QSize size = MarkerSymbolSize();
    return {s.Left + size.width() / 2, s.Top + size.height()};
}

class ChartMarkers : public ::testing::Test {
protected:
    TFakeDiagramData Data;
    TMarkerPlacement Placement{Data};

    void SetUp() override {
        Display.FreqShown = true;
        Display.RadarShown = true;
    }
    // Eleven points from 1 to 2 MHz; the reflection of trace 1 (S11) runs from 0 to 1 on the
    // real axis.
    static void SmithSweep() {
        LinearSweep(11, 1e6, 2e6);
        for (int32_t i = 0; i <= 10; ++i) Sweep.DataSpaces[size_t(11 + i)] = {i / 10.0, 0};
        OnlyTrace(1, 1, 1, clBlue);
    }
    static void Markers(const std::vector<int32_t>& kinds) {
        for (size_t i = 0; i < kinds.size(); ++i) {
            Traces.MarkerEnabled[i + 1] = true;
            Traces.MarkerKind[i + 1] = kinds[i];
        }
    }
};

TEST(FormatSmithMarkerValue, ReflectionImpedanceAndAdmittance) {
    struct Case { int32_t mode; double re, im; const char* text; } cases[] = {
        {0, 0, 0.5, "  0.00+i 0.50"},
        {0, 0.5, -0.25, "  0.50-i 0.25"},
        {0, 0.3, 0, "  0.30-i 0.00"},          // an imaginary part of 0 reads "-i"
        {1, 0, 0.5, " 30ohm +i 40ohm"},
        {2, 0, 0.5, " 12mS -i 16mS"},
        {1, 0.99, 0, " 9.95kohm -i 0ohm"},     // three significant digits with the prefix
        {1, 1.0 / 3, 0, " 100ohm -i 0ohm"},
    };
    for (const Case& c : cases) {
        std::string text;
        FormatSmithMarkerValue(c.mode, text, c.re, c.im);
        EXPECT_EQ(text, c.text) << c.mode << " " << c.re << " " << c.im;
    }
}

TEST_F(ChartMarkers, SmithMarkersInterpolateTheReflection) {
    SmithSweep();
    Markers({0, 0, 0, 0});
    Traces.MarkerFreq[1] = 1.25e6;   // point 2.5
    Traces.MarkerFreq[2] = 0.5e6;    // below the sweep: point 0
    Traces.MarkerFreq[3] = 3e6;      // above: the last point, not interpolated
    Traces.MarkerFreq[4] = 1.05e6;
    Traces.MarkerSmith = 0;
    Placement.BeginChartPass(Chart);
    Placement.PlaceSmithMarkers(1);
    EXPECT_DOUBLE_EQ(Traces.MarkerRe[1][1], 0.25);
    EXPECT_EQ(Traces.MarkerIm[1][1], 0);
    EXPECT_DOUBLE_EQ(Traces.MarkerData[1][1].Re, 0.25);
    EXPECT_EQ(Traces.MarkerValueText[1][1], "  0.25-i 0.00");
    EXPECT_EQ(Traces.MarkerXText[1], "1: " + FreqToStr(1.25e6));
    EXPECT_EQ(Traces.MarkerRe[1][2], 0);
    EXPECT_EQ(Traces.MarkerRe[1][3], 1);
    for (int32_t m = 1; m <= 3; ++m) {
        EXPECT_TRUE(Traces.MarkerSymbols[1][m].Visible) << m;
        EXPECT_EQ(Tip(Traces.MarkerSymbols[1][m]), ExpectedTip(Traces.MarkerRe[1][m], 0)) << m;
    }
    // A zero-span sweep puts every Smith marker half way between points 0 and 1.
    Sweep.FStop = Sweep.FStart;
    Placement.PlaceSmithMarkers(1);
    EXPECT_DOUBLE_EQ(Traces.MarkerRe[1][4], 0.05);
    EXPECT_DOUBLE_EQ(Traces.MarkerRe[1][3], 0.05);
}

TEST_F(ChartMarkers, ChartSymbolsStayInTheChartsBox) {
    SmithSweep();
    for (int32_t i = 0; i <= 10; ++i) Sweep.DataSpaces[size_t(11 + i)] = {3, -3};   // far outside
    Markers({0});
    Traces.MarkerFreq[1] = 1.5e6;
    Placement.BeginChartPass(Chart);
    Placement.PlaceSmithMarkers(1);
    const QPoint tip = Tip(Traces.MarkerSymbols[1][1]);
    EXPECT_EQ(tip, QPoint(Chart.left() + Chart.width(), Chart.top() + Chart.height()));
}

TEST_F(ChartMarkers, PolarAndRenormalisedReadouts) {
    LinearSweep(3, 1e6, 3e6);
    OnlyTrace(1, 24, 0, clBlue);
    Traces.YMult[1] = 5;     // format 24 counts from 10^-15; five steps up reads in units
    Display.TraceUnit[1] = "U";
    Data.Points = {{0, 0.1}, {0, 0.3}, {0, 0.5}};
    Data.Values = {{0, 0.2}, {0, 0.4}, {-0.5, 0}};
    Markers({0, 0});
    Traces.MarkerFreq[1] = 1.5e6;
    Traces.MarkerFreq[2] = 3e6;
    Placement.BeginChartPass(Chart);
    Placement.PlacePolarMarkers(1, false, 24);
    EXPECT_EQ(Traces.MarkerValueText[1][1], "  0.30U/90.00\xB0");
    EXPECT_DOUBLE_EQ(Traces.MarkerIm[1][1], 0.2);          // the chart point
    EXPECT_DOUBLE_EQ(Traces.MarkerData[1][1].Im, 0.3);     // the trace's value
    EXPECT_EQ(Traces.MarkerValueText[1][2], "  0.50U/180.00\xB0");
    EXPECT_EQ(Tip(Traces.MarkerSymbols[1][2]), ExpectedTip(0, 0.5));

    // The renormalised Smith chart reads its chart point and prepares no values.
    Traces.DisplayType[1] = 23;
    Data.Values.clear();
    Data.Points = {{0.5, 0.5}, {0.5, -0.25}, {0, 0}};
    Placement.PlacePolarMarkers(1, false, 23);
    EXPECT_EQ(Traces.MarkerValueText[1][1], "  0.50+i 0.13");
    EXPECT_DOUBLE_EQ(Traces.MarkerData[1][1].Re, 0.5);
}

TEST_F(ChartMarkers, APolarMarkerOnAnEmptyMemoryIsHidden) {
    LinearSweep(3, 1e6, 3e6);
    OnlyTrace(1, 24, 23, clBlue);   // plot space 0, empty
    Data.Points = {{0, 0.1}, {0, 0.3}, {0, 0.5}};
    Data.Values = Data.Points;
    Markers({0});
    Traces.MarkerFreq[1] = 2e6;
    Traces.MarkerSymbols[1][1].Visible = true;
    Placement.BeginChartPass(Chart);
    Placement.PlacePolarMarkers(1, true, 24);
    EXPECT_FALSE(Traces.MarkerSymbols[1][1].Visible);
    // With the memory filled the marker finds its entry.
    Sweep.PlotSpaces[0] = {{1e6, {0, 0}}, {2e6, {0, 0}}, {3e6, {0, 0}}};
    Placement.PlacePolarMarkers(1, true, 24);
    EXPECT_TRUE(Traces.MarkerSymbols[1][1].Visible);
    EXPECT_DOUBLE_EQ(Traces.MarkerIm[1][1], 0.3);
}

// A radar trace of 361 points from 0 to 360 degrees whose value at point i is Values(i).
class RadarMarkers : public ChartMarkers {
protected:
    void Radar(const std::function<double(int32_t)>& value, int32_t points = 361) {
        LinearSweep(361, 1e6, 361e6);
        OnlyTrace(1, 25, 0, clRed);
        Traces.AngStart[1] = 0;
        Traces.AngStop[1] = 2 * std::numbers::pi;
        Display.TraceUnit[1] = "";
        Traces.YMult[1] = 5;
        Data.Points.assign(size_t(points), {});
        Data.Values.assign(size_t(points), {});
        for (int32_t i = 0; i < points; ++i) {
            const double angle = 2 * std::numbers::pi * i / (points - 1);
            const double v = value(i);
            Data.Values[size_t(i)] = {v, angle};
            Data.Points[size_t(i)] = {0.5 * std::sin(angle), 0.5 * std::cos(angle)};
        }
    }
};

TEST_F(RadarMarkers, ANormalMarkerLiesBetweenItsPoints) {
    Radar([](int32_t i) { return i / 100.0; });
    Markers({200});
    Traces.MarkerFreq[1] = 45.25;
    Placement.BeginChartPass(Chart);
    Placement.PlaceRadarMarkers(1, false, 25);
    EXPECT_EQ(Traces.MarkerXText[1], "1:  45.2\xB0");
    EXPECT_NEAR(Traces.MarkerData[1][1].Re, 0.4525, 1e-12);   // a quarter of the way from 45 to 46
    EXPECT_EQ(Traces.MarkerValueText[1][1], "       0.45");
    EXPECT_TRUE(Traces.MarkerSymbols[1][1].Visible);
    EXPECT_EQ(Tip(Traces.MarkerSymbols[1][1]), ExpectedTip(Traces.MarkerRe[1][1], Traces.MarkerIm[1][1]));
    EXPECT_EQ(Tip(Traces.RadarDragSymbols[1][1]), Tip(Traces.MarkerSymbols[1][1]));
}

TEST_F(RadarMarkers, MaximumMinimumAndTheOpeningAngle) {
    // Two equal maxima at 90 and 270 degrees; the pattern falls one unit 20 degrees either side.
    Radar([](int32_t i) {
        const int32_t d = std::min(std::abs(i - 90), std::abs(i - 270));
        return 10 - d / 20.0;
    });
    Markers({202, 221, 222, 223, 204});
    Traces.MarkerBWLevel = 1;
    Placement.BeginChartPass(Chart);
    Placement.PlaceRadarMarkers(1, false, 25);
    EXPECT_NEAR(Traces.MarkerFreq[1], 90, 1e-9);   // the first of the two maxima
    EXPECT_NEAR(Traces.MarkerFreq[2], 70, 1e-9);   // the first point at the level, no interpolation
    EXPECT_NEAR(Traces.MarkerFreq[3], 110, 1e-9);
    EXPECT_NEAR(Traces.MarkerFreq[4], 90, 1e-9);
    EXPECT_EQ(Traces.MarkerFreq[5], 0);            // equal minima at 0, 180 and 360: the first
    EXPECT_EQ(Traces.MarkerXText[3], "3:  110\xB0");

    // The edges are searched once per pass: a second trace leaves them where they are.
    Traces.MarkerFreq[2] = 1;
    Placement.PlaceRadarMarkers(1, false, 25);
    EXPECT_EQ(Traces.MarkerFreq[2], 1);
    EXPECT_EQ(Traces.MarkerXText[2], "2:  70\xB0");

    // Never falling that far: the edges are the trace's end points.
    Traces.MarkerBWLevel = 50;
    Placement.BeginChartPass(Chart);
    Placement.PlaceRadarMarkers(1, false, 25);
    EXPECT_EQ(Traces.MarkerFreq[2], 0);
    EXPECT_NEAR(Traces.MarkerFreq[3], 360, 1e-9);
}

TEST_F(RadarMarkers, AMemoryWithFewerPointsIsMappedProportionally) {
    Radar([](int32_t i) { return i; }, 181);   // the memory's 181 points over the same range
    Traces.TraceType[1] = 23;
    Markers({200});
    Traces.MarkerFreq[1] = 90;   // sweep point 90 of 361: memory point 45
    Placement.BeginChartPass(Chart);
    Placement.PlaceRadarMarkers(1, true, 25);
    EXPECT_NEAR(Traces.MarkerData[1][1].Re, 45, 1e-9);
}

TEST_F(RadarMarkers, DeltaTextsNeedAReference) {
    Radar([](int32_t i) { return i / 10.0; });
    Markers({200, 203});
    Traces.MarkerFreq[1] = 10;
    Traces.MarkerFreq[2] = 30;
    Traces.PhiRefMarker = 1;
    Traces.MarkerDeltaText[1][2] = "none";
    Placement.BeginChartPass(Chart);
    Placement.PlaceRadarMarkers(1, false, 25);
    EXPECT_EQ(Traces.MarkerDeltaText[1][2], "none");
    Traces.IsRefPhiMarker = true;
    Placement.PlaceRadarMarkers(1, false, 25);
    EXPECT_EQ(Traces.MarkerDeltaText[1][2], "       2.00");
}

TEST_F(RadarMarkers, WhileDraggedTheDragSymbolShowsAndTheReadoutsFollow) {
    TRecordingMarkerView view;
    Radar([](int32_t) { return 1; });
    Markers({200});
    Traces.MarkerFreq[1] = 90;
    Traces.MarkerSymbols[1][1].Left = 5;
    Traces.RadarDragSymbols[1][1].Visible = true;
    Placement.BeginChartPass(Chart);
    Placement.PlaceRadarMarkers(1, false, 25);
    EXPECT_FALSE(Traces.MarkerSymbols[1][1].Visible);
    EXPECT_EQ(Traces.MarkerSymbols[1][1].Left, 5);   // the pressed symbol stays put
    EXPECT_EQ(Tip(Traces.RadarDragSymbols[1][1]), ExpectedTip(Traces.MarkerRe[1][1], Traces.MarkerIm[1][1]));
    EXPECT_NEAR(Traces.MarkerRe[1][1], 0.5, 1e-12);
    EXPECT_EQ(view.Readouts, 1);
}

TEST(MarkerDragStatus, LinesByKind) {
    Traces.Dragging = Traces.MarkerGrabbed = true;
    Traces.DragTrace = 2;
    Traces.DragMarker = 3;
    Traces.MarkerEnabled[3] = true;
    Traces.MarkerXText[3] = "3: 1.5MHz";
    Traces.MarkerValueText[2][3] = "  0.00-i 0.00";
    Traces.MarkerFreq[3] = 10e6;
    Traces.MarkerBWLevelStr = "stale";
    Traces.MarkerBWLevel = 3;
    Traces.MarkerDownLLevel = 6;
    Display.TraceUnit[2] = "dB";
    std::string impedance;
    FormatImpedanceText(0, 0, 10e6, impedance);
    struct Case { int32_t kind, format; bool shown; std::string text; } cases[] = {
        {0, 1, true, "Trace 2 / Marker 3: 1.5MHz   0.00-i 0.00" + impedance},   // Smith: with the impedance
        {3, 24, true, "Trace 2 / Marker 3: 1.5MHz   0.00-i 0.00"},
        {103, 0, true, "Trace 2 / Marker 3: 1.5MHz   0.00-i 0.00"},
        {22, 0, true, "BandWidth Level = 3.00dB down maximum"},  // the level text rebuilt
        {24, 0, true, "Left Level = 6.00dB down maximum"},   // its own level
        {2, 0, false, ""},
    };
    for (const Case& c : cases) {
        Traces.MarkerKind[3] = c.kind;
        Traces.DisplayType[2] = c.format;
        std::string text;
        EXPECT_EQ(MarkerDragStatusText(text), c.shown) << c.kind;
        EXPECT_EQ(text, c.text) << c.kind;
    }
    Traces.MarkerGrabbed = false;   // a press on something else
    Traces.MarkerKind[3] = 0;
    std::string text;
    EXPECT_FALSE(MarkerDragStatusText(text));
}

}  // namespace
}  // namespace quib
