// tests/display/diagrams/GridOptionsTest.cpp
#include "display/diagrams/GridOptions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quib {
namespace {

TEST(GridOptions, DivisionCountsAreWholeNumbersFrom1To100) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {{"1", true, 1}, {"100", true, 100}, {"0", false, 7}, {"101", false, 7},
                 {"", false, 7},  {"-5", false, 7},   {"1e1", false, 7}, {"0010", false, 7}};
    for (const Case& c : cases) {
        int32_t value = 7;
        EXPECT_EQ(TryDivisionCount(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(GridOptions, CircleColumnThreeKeepsVSWRWhateverItShows) {
    double last = 0;
    bool nan = false, have = false;
    // |S| 0.5 is VSWR 3; shown as VSWR 3 and as return loss 6.021 dB.
    const std::vector<double> vswr = CommitCircleColumn({"0.5"}, 3, 0, last, nan, have);
    ASSERT_EQ(vswr.size(), 1u);
    EXPECT_DOUBLE_EQ(vswr[0], 3);
    EXPECT_DOUBLE_EQ(CircleCellValue(3, 1), 3);
    EXPECT_DOUBLE_EQ(CircleCellValue(3, 2), 6.021);
    EXPECT_DOUBLE_EQ(CircleCellValue(3, 0), 0.5);
    // Return loss 6.021 dB is VSWR 3 again, to four digits; |S| 1 is the largest VSWR.
    EXPECT_DOUBLE_EQ(CommitCircleColumn({"6.021"}, 3, 2, last, nan, have)[0], 3);
    EXPECT_DOUBLE_EQ(CommitCircleColumn({"1"}, 3, 0, last, nan, have)[0], 1e10);
    EXPECT_FALSE(nan);
    EXPECT_STREQ(CircleColumnHeader(2), "RL/dB");
}

TEST(GridOptions, CircleColumnsEndAtTheFirstBlankCellAndRepairBadCells) {
    double last = 0;
    bool nan = false, have = false;
    // A blank third row ends the column; 0 becomes 1e-6 in the resistance column.
    EXPECT_EQ(CommitCircleColumn({"0", " 2 ", "\t", "4"}, 1, 1, last, nan, have), (std::vector<double>{1e-6, 2}));
    // A cell that is no number takes the value converted last, carried over from the column before.
    EXPECT_EQ(CommitCircleColumn({"x", "3"}, 4, 1, last, nan, have), (std::vector<double>{2, 3}));
    EXPECT_TRUE(nan);
    // With nothing converted before, such a cell is left out.
    double first = 0;
    bool nan2 = false, have2 = false;
    EXPECT_EQ(CommitCircleColumn({"x", "5"}, 2, 1, first, nan2, have2), (std::vector<double>{5}));
    EXPECT_TRUE(nan2);
}

}  // namespace
}  // namespace quib

namespace quib {
namespace {

TEST(GridOptions, PictureWheelStepsByATenthAndZoomStopsAtZero) {
    struct Case { double value; bool up, stopAtZero; double expected; } cases[] = {
        {0.05, false, true, 0},        // a zoom edit never goes below 0
        {0.05, false, false, -0.05},   // rotation and offsets do
        {1.23456789, true, false, 1.33457},  // five decimals
        {0.1, false, false, 0},        // no "-0"
        {-0.3, true, false, -0.2},
        {99.95, true, true, 100.05},
    };
    for (const Case& c : cases) {
        const double v = PictureWheelValue(c.value, c.up, c.stopAtZero);
        EXPECT_DOUBLE_EQ(v, c.expected) << c.value << " " << c.up;
        EXPECT_FALSE(std::signbit(v) && v == 0) << c.value;
    }
}

TEST(GridOptions, PlugInResultTextsAndTheDialogsExtension) {
    EXPECT_EQ(PluginLoadText(0, "/p/drawlet.so"), "/p/drawlet.so loaded successfully.");
    EXPECT_EQ(PluginLoadText(-1, "x.so"), "Error: x.so not found.");
    EXPECT_EQ(PluginLoadText(-2, "x.so"), "Error: x.so incompatible, not loaded.");
    EXPECT_EQ(PluginLoadText(PluginOutsideFolders, "/tmp/x.so"), "Error: /tmp/x.so is not in a plug-in folder, not loaded.");
    struct Case { const char* filter; const char* ext; } cases[] = {
        {"scalable vector graphic files (*.svg)|*.svg", "svg"},
        {"pictures (*.svg;*.svgz)|*.svg;*.svgz|All|*.*", "svg"},
        {"all files|*.*", ""},
        {"no masks at all", ""},
        {"odd|*", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultExtOfFilter(c.filter), c.ext) << c.filter;
}

}  // namespace
}  // namespace quib
