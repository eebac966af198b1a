#include "state/AppState.h"
#include "measure/FrequencyMapping.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace quib;

namespace {
class FrequencyMapping : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        Sweep.Reset();
        App.Reset();
        Display.Reset();
        Traces.Reset();
    }
    // A grid of the given frequencies, the displayed axis over all of it.
    static void Grid(TFloatArray f, int32_t type) {
        Sweep.NumPoints = static_cast<int32_t>(f.size());
        Sweep.Frequencies = std::move(f);
        Sweep.SweepType = type;
        Display.DispFStart = Sweep.Frequencies.front();
        Display.DispFStop = Sweep.Frequencies.back();
        Display.DispPoints = Sweep.NumPoints;
        Display.ZoomStartIndex = 0;
    }
    static TFloatArray Linear(int32_t n, double start, double stop) {
        TFloatArray f(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) f[i] = start + (stop - start) * i / (n - 1);
        return f;
    }
};
}  // namespace

TEST_F(FrequencyMapping, LinearGridBothWays) {
    Grid(Linear(201, 1e6, 3e6), 1);
    struct Case { double f, index; } cases[] = {{2e6, 100}, {0.5e6, 0}, {5e6, 200}, {1e6, 0}, {3e6, 200}, {1.01e6, 1}};
    for (const auto& c : cases) EXPECT_NEAR(FrequencyToPointIndex(c.f), c.index, 1e-9) << c.f;
    EXPECT_DOUBLE_EQ(PointToFrequency(50), 1.5e6);
    EXPECT_DOUBLE_EQ(PointToFrequency(-3), 1e6);
    EXPECT_DOUBLE_EQ(PointToFrequency(400), 3e6);
    EXPECT_NEAR(FrequencyToAxisIndex(2.5e6), 150, 1e-9);
}

TEST_F(FrequencyMapping, LogarithmicGrid) {
    Grid({1e3, 1e4, 1e5, 1e6}, 2);
    EXPECT_NEAR(PointToFrequency(1), 1e4, 1e-8);
    EXPECT_NEAR(FrequencyToPointIndex(1e5), 2, 1e-12);
    EXPECT_NEAR(FrequencyToPointIndex(std::sqrt(10.0) * 1e3), 0.5, 1e-12);
    Display.DispFStop = 1e5;
    EXPECT_NEAR(FractionToFrequency(0.5), 1e4, 1e-8);
    EXPECT_NEAR(FrequencyToAxisFraction(1e4), 0.5, 1e-15);
    EXPECT_EQ(FrequencyToAxisFraction(0), 0);
}

TEST_F(FrequencyMapping, ListedGridBisects) {
    Grid({1e6, 2e6, 4e6, 8e6}, 3);
    struct Case { double f, index; } cases[] = {{3e6, 2}, {4e6, 2}, {4.5e6, 3}, {2e6, 1}, {0, 0}, {9e6, 3}};
    for (const auto& c : cases) EXPECT_EQ(FrequencyToPointIndex(c.f), c.index) << c.f;
    EXPECT_EQ(PointToFrequency(1.6), 4e6);  // the nearest listed point
    EXPECT_EQ(FrequencyToPixel(3e6), -1);
    // The displayed part of a zoomed list: points 1..2.
    Display.ZoomStartIndex = 1;
    Display.DispPoints = 2;
    EXPECT_EQ(FrequencyToAxisIndex(3e6), 1);
    EXPECT_EQ(FrequencyToAxisIndex(2e6), 0);
    EXPECT_EQ(FrequencyToAxisFraction(3.5e6), 1);  // nearest displayed point 4 MHz
    EXPECT_EQ(FrequencyToAxisFraction(2.9e6), 0);
    EXPECT_EQ(FractionToFrequency(0.5), 4e6);
    Display.ZoomStartIndex = 50;  // beyond the grid: read within it
    EXPECT_EQ(FractionToFrequency(0.5), 8e6);
}

TEST_F(FrequencyMapping, EqualEndsAndOutsideTheAxis) {
    Grid({5e6, 5e6, 5e6}, 1);
    EXPECT_EQ(FrequencyToPointIndex(6e6), 0);
    EXPECT_EQ(PointToFrequency(1), 5e6);
    EXPECT_EQ(FrequencyToAxisFraction(6e6), 0);  // the fault of an empty axis gives 0

    Grid(Linear(11, 1e6, 2e6), 1);
    Display.DiagramWidth = 501;
    EXPECT_EQ(FrequencyToAxisFraction(3e6), 1);
    EXPECT_EQ(FrequencyToAxisFraction(0.5e6), 0);
    EXPECT_EQ(FrequencyToPixel(1.5e6), 250);
    EXPECT_EQ(FrequencyToPixel(3e6), 1000);   // not clamped
    EXPECT_EQ(FrequencyToPixel(0.5e6), -250);
    Sweep.SweepType = 2;
    EXPECT_EQ(FrequencyToPixel(0), 0);
    Sweep.SweepType = 5;
    EXPECT_EQ(FrequencyToPixel(1.5e6), 0);
}

// The diagrams draw into boxes of any width (print pages, exported pictures).
TEST_F(FrequencyMapping, PixelsOfAGivenWidth) {
    Grid(Linear(201, 1e6, 3e6), 1);
    struct Case { double f; int32_t width, x; } cases[] = {
        {2e6, 401, 200}, {3e6, 401, 400}, {4e6, 401, 600}, {0, 401, -200},  // not clamped
    };
    for (const auto& c : cases) EXPECT_EQ(FrequencyToPixel(c.f, c.width), c.x) << c.f;
    Grid({1e3, 1e4, 1e5}, 2);
    EXPECT_EQ(FrequencyToPixel(1e4, 101), 50);
    Display.DispFStop = Display.DispFStart;  // a zero-width axis has no pixel
    Sweep.SweepType = 1;
    EXPECT_EQ(FrequencyToPixel(1e3, 101), 0);
}

TEST_F(FrequencyMapping, ZoomedListAndEmptyGrid) {
    Grid({1e6, 2e6, 4e6, 8e6}, 3);
    Display.ZoomStartIndex = 1;
    Display.DispPoints = 2;
    EXPECT_DOUBLE_EQ(FractionToFrequency(0.2), 2e6);  // index 1 + 0.4 rounds to 1
    EXPECT_DOUBLE_EQ(FractionToFrequency(0.8), 8e6);  // index 1 + 1.6 rounds to 3
    // An empty grid answers without reading it.
    Sweep.Frequencies.clear();
    Sweep.NumPoints = 0;
    Sweep.SweepType = 1;
    EXPECT_EQ(FrequencyToPointIndex(1.5e6), 0);
    EXPECT_EQ(PointToFrequency(3), 0);
}

TEST_F(FrequencyMapping, QF6TGridHoldsScaledFrequencies) {
    App.InstrumentType = -1;
    Sweep.fScale = 2;
    Sweep.fOffset = 1000;
    Grid({2.001e6, 3.001e6, 4.001e6}, 3);
    Sweep.FStart = 1e6;
    Sweep.FStop = 2e6;
    EXPECT_EQ(FrequencyToPointIndex(1.5e6), 1);  // shown 1.5 MHz is 3.001 MHz on the grid
    EXPECT_EQ(PointToFrequency(5), 2e6);         // the shown stop frequency
    Display.DispPoints = 3;
    EXPECT_DOUBLE_EQ(FractionToFrequency(0.4), 1.5e6);  // point round(1.2): converted back
    EXPECT_DOUBLE_EQ(FractionToFrequency(0.5), 2e6);    // round(1.5) is the even 2
    Sweep.PlotSpaces[3] = {{2.001e6, {}}, {4.001e6, {}}};
    EXPECT_EQ(FrequencyToMemoryIndex(3, 1.5e6), 1);
}

TEST_F(FrequencyMapping, PlotSpaceIndex) {
    Grid({1e6, 2e6}, 1);
    EXPECT_EQ(FrequencyToMemoryIndex(0, 1e6), -1);  // empty
    EXPECT_EQ(FrequencyToMemoryIndex(11, 1e6), -1);
    Sweep.PlotSpaces[10] = {{1e6, {}}, {2e6, {}}, {3e6, {}}};
    EXPECT_DOUBLE_EQ(FrequencyToMemoryIndex(10, 2.5e6), 1.5);
    Sweep.SweepType = 3;  // the current sweep type decides, not the plot space's
    EXPECT_EQ(FrequencyToMemoryIndex(10, 2.5e6), 2);
}

TEST_F(FrequencyMapping, RadarAnglesAndScreenVectors) {
    Sweep.NumPoints = 201;
    Traces.AngStart[2] = 0;
    Traces.AngStop[2] = std::numbers::pi;
    EXPECT_DOUBLE_EQ(RadarAngleToPointIndex(2, 90), 100);
    EXPECT_DOUBLE_EQ(RadarAngleToPointIndex(2, 270), 300);  // not clamped
    Traces.AngStart[2] = std::numbers::pi;
    Traces.AngStop[2] = 0;
    EXPECT_DOUBLE_EQ(RadarAngleToPointIndex(2, 45), 150);  // a reversed range counts backwards
    Traces.AngStop[2] = std::numbers::pi;
    EXPECT_DOUBLE_EQ(RadarAngleToPointIndex(2, 10), 100);  // no range: the middle point
    EXPECT_EQ(ArgComplexDeg360(-1, 0), 270);
    EXPECT_EQ(ArgComplexDeg360(1, 1), 45);
    EXPECT_EQ(ArgComplexDeg360(0, -1), 180);
}

TEST_F(FrequencyMapping, ShapeMarkersFollowTheirFrequencies) {
    Grid(Linear(11, 1e6, 2e6), 1);
    Traces.MarkerEnabled[1] = Traces.MarkerEnabled[12] = true;
    Traces.MarkerFreq[1] = 1.25e6;
    Traces.MarkerFreq[12] = 5e6;
    Traces.MarkerFreq[5] = 1.5e6;  // not in use
    UpdateShapeMarkers();
    EXPECT_DOUBLE_EQ(Traces.MarkerPos[1], 0.25);
    EXPECT_EQ(Traces.MarkerPos[12], 1);
    EXPECT_EQ(Traces.MarkerPos[5], 0);
}

TEST_F(FrequencyMapping, PointsToSecondsFollowsTheControlMode) {
    Sweep.TimePerPointMs = 1.6;
    Sweep.PointTimeMs = 10;
    EXPECT_DOUBLE_EQ(PointsToSeconds(100), 0.16);  // USB: the USB time per point
    App.ControlMode = 1;
    EXPECT_DOUBLE_EQ(PointsToSeconds(100), 1.0);   // parallel port: its own time per point
    App.ControlMode = 0;
    EXPECT_DOUBLE_EQ(PointsToSeconds(2.5), 0.025); // a marker between two points
}

TEST_F(FrequencyMapping, FormatSecondsGoldenTexts) {
    struct Case { int32_t controlMode; double timePerPointMs; int32_t pointTimeMs; double points; const char* text; } cases[] = {
        {2, 1.6, 0, 100, "160ms"},
        {2, 1.6, 0, 1, "1.6ms"},
        {2, 1.6, 0, 0, "0s"},
        {2, 125 / 187.5, 0, 7, "4.67ms"},       // prescaler 125, count 1
        {2, 30 / 187.5, 0, 1, "160\xB5s"},      // the shortest USB time per point
        {0, 99, 10, 201, "2.01s"},
        {0, 99, 10, 12345, "123s"},
        {1, 99, 10, 1e6, "10ks"},
        {2, 1.6, 0, -50, "-80ms"},              // a marker difference to the left
    };
    for (const auto& c : cases) {
        App.ControlMode = c.controlMode;
        Sweep.TimePerPointMs = c.timePerPointMs;
        Sweep.PointTimeMs = c.pointTimeMs;
        std::string text;
        FormatSeconds(c.points, text);
        EXPECT_EQ(text, c.text) << c.points;
        EXPECT_EQ(FormatSeconds(c.points), c.text);
    }
}
