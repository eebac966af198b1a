// tests/display/diagrams/DisplayAxisTest.cpp
#include "display/diagrams/DisplayAxis.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

TDisplayAxis Axis(int32_t sweepType, const TFloatArray& grid, double start, double stop, int32_t zoomStart,
                  int32_t dispPoints) {
    TDisplayAxis a;
    a.SweepType = sweepType;
    a.Frequencies = &grid;
    a.NumPoints = int32_t(grid.size());
    a.DispFStart = start;
    a.DispFStop = stop;
    a.ZoomStartIndex = zoomStart;
    a.DispPoints = dispPoints;
    return a;
}

TEST(DisplayAxis, LinearGrid) {
    TFloatArray grid(201);
    for (size_t i = 0; i < grid.size(); ++i) grid[i] = 1e6 + 1e4 * double(i);   // 1 .. 3 MHz
    const TDisplayAxis a = Axis(1, grid, 1e6, 3e6, 0, 201);
    EXPECT_DOUBLE_EQ(a.FrequencyToPointIndex(2e6), 100);
    EXPECT_DOUBLE_EQ(a.FrequencyToPointIndex(0.5e6), 0);
    EXPECT_DOUBLE_EQ(a.FrequencyToPointIndex(5e6), 200);
    EXPECT_DOUBLE_EQ(a.PointToFrequency(50), 1.5e6);
    EXPECT_DOUBLE_EQ(a.PointToFrequency(-3), 1e6);
    EXPECT_DOUBLE_EQ(a.PointToFrequency(999), 3e6);
    EXPECT_DOUBLE_EQ(a.FractionToFrequency(0.25), 1.5e6);
    EXPECT_DOUBLE_EQ(a.FractionToFrequency(7), 3e6);
    // Pixels span the width - 1 and are not clamped.
    EXPECT_EQ(a.FrequencyToPixel(2e6, 401), 200);
    EXPECT_EQ(a.FrequencyToPixel(3e6, 401), 400);
    EXPECT_EQ(a.FrequencyToPixel(4e6, 401), 600);
    EXPECT_EQ(a.FrequencyToPixel(0, 401), -200);
    // A zero-width axis has no pixel.
    EXPECT_EQ(Axis(1, grid, 2e6, 2e6, 0, 201).FrequencyToPixel(2e6, 401), 0);
}

TEST(DisplayAxis, LogarithmicAndListedGrids) {
    const TFloatArray log{1e3, 1e4, 1e5, 1e6};
    const TDisplayAxis l = Axis(2, log, 1e3, 1e5, 0, 3);
    EXPECT_NEAR(l.PointToFrequency(1), 1e4, 1e-6);
    EXPECT_NEAR(l.FractionToFrequency(0.5), 1e4, 1e-6);
    EXPECT_EQ(l.FrequencyToPixel(1e4, 101), 50);
    EXPECT_NEAR(l.FrequencyToPointIndex(1e5), 2, 1e-12);

    const TFloatArray list{1e6, 2e6, 4e6, 8e6};
    const TDisplayAxis s = Axis(3, list, 1e6, 8e6, 0, 4);
    EXPECT_EQ(s.FrequencyToPointIndex(3e6), 2);   // between two points: the upper one
    EXPECT_EQ(s.FrequencyToPointIndex(4e6), 2);
    EXPECT_EQ(s.FrequencyToPointIndex(4.5e6), 3);
    EXPECT_EQ(s.FrequencyToPixel(4e6, 100), -1);
    EXPECT_DOUBLE_EQ(s.PointToFrequency(1.6), 4e6);
    // Zoomed to points 1 .. 2: the fraction walks the displayed points.
    const TDisplayAxis z = Axis(3, list, 2e6, 4e6, 1, 2);
    EXPECT_DOUBLE_EQ(z.FractionToFrequency(0.2), 2e6);
    EXPECT_DOUBLE_EQ(z.FractionToFrequency(0.8), 8e6);  // index 1 + 1.6 rounds to 3

    // An empty grid answers without reading it.
    const TFloatArray none;
    EXPECT_EQ(Axis(1, none, 1e6, 2e6, 0, 0).FrequencyToPointIndex(1.5e6), 0);
    EXPECT_EQ(Axis(1, none, 1e6, 2e6, 0, 0).PointToFrequency(3), 1e6);
}

}  // namespace
}  // namespace quib
