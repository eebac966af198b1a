// tests/display/diagrams/ScaleCommandsTest.cpp
#include "display/diagrams/ScaleCommands.h"

#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/display/diagrams/FakeDiagramData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace quib {
namespace {

using namespace test;

TEST(AutoscaleRange, EndsOnTheRoundingStep) {
    struct Case { double lo, hi, bottom, top; } cases[] = {
        {-23.4, -1.2, -30, 0},   // the bottom below the lowest value, not at -20 above it
        {-1.2, 23.4, -2, 24},    // the step comes from |lo|: 1
        {0.013, 0.987, 0, 1},
        {-100, 0, -100, 0},
        {100, 100.5, 100, 100.6},  // equal on steps of 100, 10 and 1: refined to 0.1
    };
    for (const Case& c : cases) {
        double bottom = 0, top = 0;
        ASSERT_TRUE(AutoscaleRange(c.lo, c.hi, bottom, top)) << c.lo << ".." << c.hi;
        EXPECT_NEAR(bottom, c.bottom, 1e-9) << c.lo << ".." << c.hi;
        EXPECT_NEAR(top, c.top, 1e-9) << c.lo << ".." << c.hi;
    }
    // All values 0: eleven refinements find no difference; nothing changes.
    double bottom = 7, top = 7;
    EXPECT_FALSE(AutoscaleRange(0, 0, bottom, top));
}

TEST(AutoscaleRange, RangeAlwaysHoldsTheData) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> level(-1000, 1000), span(1e-3, 2000);
    for (int i = 0; i < 5000; ++i) {
        const double lo = level(random);
        if (std::fabs(lo) < 1e-3) continue;   // a step that small would saturate the rounding
        const double hi = lo + span(random);
        double bottom = 0, top = 0;
        ASSERT_TRUE(AutoscaleRange(lo, hi, bottom, top));
        ASSERT_LE(bottom, lo) << lo << ".." << hi;
        ASSERT_GE(top, hi) << lo << ".." << hi;
    }
}

class ScaleCommands : public ::testing::Test {
protected:
    TFakeDiagramData Data;
    void SetUp() override {
        LinearSweep(201, 1e6, 3e6);
        OnlyTrace(1, 0, 0, clBlue);
        Traces.YPerDiv[1] = 10;
        Traces.YRefLevel[1] = 0;
        Traces.YRefPos[1] = 10;
        for (int i = 0; i <= 200; ++i) Data.TraceValues[1].push_back(-i / 2.0);   // 0 .. -100
    }
};

TEST_F(ScaleCommands, AutoscaleFitsTheDisplayedPoints) {
    ASSERT_TRUE(AutoscaleTrace(1, Data));
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 10);
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], 0);
    // Zoomed to points 50 .. 150 (-25 .. -75): only those count.
    Display.ZoomStartIndex = 50;
    Display.DispPoints = 101;
    ASSERT_TRUE(AutoscaleTrace(1, Data));
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 6);
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], -20);   // -80 .. -20
    // A flat trace and the formats without a scale change nothing.
    Data.TraceValues[1].assign(201, 0);
    EXPECT_FALSE(AutoscaleTrace(1, Data));
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 6);
    for (int32_t format : {27, 33, 34, 35}) {
        Traces.DisplayType[1] = format;
        EXPECT_FALSE(AutoscaleTrace(1, Data)) << format;
        EXPECT_FALSE(ScaleTraceToRef(1, Data)) << format;
    }
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 6);
}

TEST_F(ScaleCommands, PolarAndRadarUseEveryPoint) {
    LinearSweep(11, 1e6, 3e6);
    for (int i = 0; i < 11; ++i) Sweep.DataSpaces[size_t(i)] = {0.1 + 0.08 * i, 0};   // |S21| 0.1 .. 0.9
    OnlyTrace(1, 24, 0, clBlue);
    Traces.YRefPos[1] = 0;
    Display.ZoomStartIndex = 3;
    Display.DispPoints = 3;   // ignored by the polar formats
    ASSERT_TRUE(AutoscaleTrace(1, Data));
    // 0.1 .. 1.0 over five radial divisions.
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 0.2);
    EXPECT_NEAR(Traces.YRefLevel[1], 0.1, 1e-12);

    // Radar in dB: levels -20 .. -0.9 dB.
    Traces.DisplayType[1] = 26;
    ASSERT_TRUE(AutoscaleTrace(1, Data));
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 4);
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], -20);
}

TEST_F(ScaleCommands, ScaleToRef) {
    // Rectangular: the reference level becomes the displayed maximum.
    Data.TraceValues[1][30] = 12.345;
    ASSERT_TRUE(ScaleTraceToRef(1, Data));
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], 12.3);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 10);

    // Polar with maximum 0.8: edge at 0.8, five divisions below it...
    LinearSweep(5, 1e6, 3e6);
    for (int i = 0; i < 5; ++i) Sweep.DataSpaces[size_t(i)] = {0.2 * i, 0};
    OnlyTrace(1, 24, 0, clBlue);
    Traces.YRefPos[1] = 0;
    Traces.YPerDiv[1] = 0.1;
    ASSERT_TRUE(ScaleTraceToRef(1, Data));
    EXPECT_NEAR(Traces.YPerDiv[1], 0.1, 1e-15);
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], 0.3);
    // ...but a magnitude centre never below 0.
    Traces.YPerDiv[1] = 0.5;
    ASSERT_TRUE(ScaleTraceToRef(1, Data));
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 0.16);
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], 0);
    // Levels in dB may go below 0.
    Traces.DisplayType[1] = 26;
    Traces.YPerDiv[1] = 10;
    ASSERT_TRUE(ScaleTraceToRef(1, Data));
    EXPECT_NEAR(Traces.YRefLevel[1], -51.9, 1e-9);   // the top -1.94 dB to three digits, less 50
}

TEST_F(ScaleCommands, FactorsAndReferenceSteps) {
    for (int32_t tag = 0; tag < 10; ++tag) {
        Traces.YPerDiv[1] = 2;
        MultiplyTraceScale(1, tag);
        EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 2 * ScaleFactors[size_t(tag)]) << tag;
    }
    Traces.YPerDiv[1] = 2;
    MultiplyTraceScale(1, 10);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], 2);
    StepTraceRefLevel(1, true);
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], 2);
    StepTraceRefLevel(1, false);
    StepTraceRefLevel(1, false);
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], -2);
}

}  // namespace
}  // namespace quib
