// The scale of a trace as the scale dialog and the scale menus change it: entries in the unit
// of the trace's format, their refusals, the unit lists and the copies to other traces.
#include "display/traces/TraceScale.h"

#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace quib;

namespace {

TEST(TraceScale, UnitListsFollowTheFormatsPrefixRange) {
    Traces.DisplayType[2] = 10;  // real Z: milli to kilo ohm
    Display.TraceUnit[2] = "ohm";
    EXPECT_EQ(TraceUnitItems(2), (std::vector<std::string>{"mohm", "ohm", "kohm"}));
    EXPECT_EQ(TraceUnitItems(2, "/Div"), (std::vector<std::string>{"mohm/Div", "ohm/Div", "kohm/Div"}));
    EXPECT_DOUBLE_EQ(TraceUnitFactor(2, 0), 1e-3);
    EXPECT_DOUBLE_EQ(TraceUnitFactor(2, 2), 1e3);
    Traces.DisplayType[3] = 0;  // dB has the bare unit only
    Display.TraceUnit[3] = "dB";
    EXPECT_EQ(TraceUnitItems(3), std::vector<std::string>{"dB"});
    EXPECT_TRUE(TraceUnitItems(7).empty());
}

TEST(TraceScale, EntriesAcceptedAndRefused) {
    struct Case {
        TScaleField field;
        const char* text;
        bool accepted;
    } cases[] = {
        {sfPerDiv, "2.5", true},   {sfPerDiv, "0", false},     {sfPerDiv, "-3", false},  {sfPerDiv, "", false},
        {sfPerDiv, "abc", false},  {sfYDivs, "1", true},       {sfYDivs, "100", true},   {sfYDivs, "0", false},
        {sfYDivs, "101", false},   {sfYDivs, "2.5", false},    {sfRDivs, "100", true},   {sfRDivs, "101", false},
        {sfPhiDivs, "365", true},  {sfPhiDivs, "366", false},  {sfRefLevel, "-12", true}, {sfRefLevel, "-", false},
        {sfRefLevel, "", false},   {sfRefPos, "3.5", true},    {sfRefLine1, "7", true},  {sfRefLine2, "x", false},
        {sfAngStart, "-90", true}, {sfAngStop, "1e999", false},
    };
    for (const Case& c : cases) {
        Traces.Reset();
        Display.Reset();
        const TTraceState tracesBefore = Traces;
        const int32_t divsBefore = Display.yDivs;
        EXPECT_EQ(ApplyScaleEntry(1, c.field, c.text, 1), c.accepted) << c.field << " '" << c.text << "'";
        if (!c.accepted) {
            EXPECT_EQ(Traces.YPerDiv, tracesBefore.YPerDiv) << c.text;
            EXPECT_EQ(Traces.YRefLevel, tracesBefore.YRefLevel) << c.text;
            EXPECT_EQ(Display.yDivs, divsBefore) << c.text;
        }
    }
}

TEST(TraceScale, EntriesAreStoredInBaseUnits) {
    ASSERT_TRUE(ApplyScaleEntry(2, sfPerDiv, "1", 1e3));
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[2], 1000);
    ASSERT_TRUE(ApplyScaleEntry(2, sfRefLevel, "-2", 1e3));
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[2], -2000);
    ASSERT_TRUE(ApplyScaleEntry(2, sfAngStart, "-90", 1));
    EXPECT_DOUBLE_EQ(Traces.AngStart[2], -std::numbers::pi / 2);
    EXPECT_EQ(ScaleFieldText(2, sfAngStart, 1), "-90");
    ASSERT_TRUE(ApplyScaleEntry(2, sfYDivs, "8", 1));
    EXPECT_EQ(Display.yDivs, 8);
    EXPECT_EQ(ScaleFieldText(2, sfPerDiv, 1e3), "1");
}

TEST(TraceScale, RangeTextUsesTheDivisionsAndThePrefix) {
    Traces.DisplayType[1] = 10;
    Display.TraceUnit[1] = "ohm";
    Traces.YMult[1] = 2;  // kohm
    Traces.YPerDiv[1] = 1000;
    Display.yDivs = 10;
    Display.rDivs = 5;
    EXPECT_EQ(ScaleRangeText(1, false), "Y-Range = 10 kohm");
    EXPECT_EQ(ScaleRangeText(1, true), "R-Range = 5 kohm");
}

TEST(TraceScale, ExportToVisibleTracesIncludesTheSourceAndSkipsHiddenOnes) {
    Traces.TraceEnabled = {false, true, false, true, false, false, false};
    Traces.DisplayType[2] = 10;
    Traces.YPerDiv[2] = 1000;
    Traces.YMult[2] = 2;
    Traces.YRefLevel[2] = 50;
    Traces.YRefPos[2] = 1;
    // The source is hidden, yet every shown trace takes its format and scale.
    EXPECT_EQ(ExportTraceScale(2, true), (std::vector<int32_t>{1, 3}));
    for (size_t t : {1u, 3u}) {
        EXPECT_EQ(Traces.DisplayType[t], 10);
        EXPECT_EQ(Traces.YPerDiv[t], 1000);
        EXPECT_EQ(Traces.YMult[t], 2);
        EXPECT_EQ(Traces.YRefLevel[t], 50);
        EXPECT_EQ(Traces.YRefPos[t], 1);
    }
    EXPECT_EQ(Traces.DisplayType[4], 3);
    EXPECT_EQ(ExportTraceScale(2, false), (std::vector<int32_t>{1, 3, 4, 5, 6}));
    EXPECT_EQ(Traces.DisplayType[6], 10);
}

TEST(TraceScale, CopyFromItselfKeepsTheScaleAndBadTracesDoNothing) {
    const TTraceState before = Traces;
    CopyTraceScale(3, 3);
    CopyTraceScale(0, 3);
    CopyTraceScale(3, 7);
    EXPECT_EQ(Traces.YPerDiv, before.YPerDiv);
    EXPECT_EQ(Traces.DisplayType, before.DisplayType);
}

TEST(TraceScale, TraceWithoutScaleFindsAZeroOrNegativeValuePerDivision) {
    EXPECT_EQ(TraceWithoutScale(), 0);
    Traces.YPerDiv[4] = -1;
    EXPECT_EQ(TraceWithoutScale(), 4);
}

TEST(TraceScale, MenuItemTextsWithoutAcceleratorMarks) {
    struct Case {
        const char* Caption;
        const char* Source;
        const char* Format;
        const char* Expected;
    } cases[] = {
        {"Trace 1", "S21 ", "dB", "Trace 1: S21  dB"},
        {"&Trace 2", "S11 ", "Smith", "Trace 2: S11  Smith"},   // a desktop's added mark
        {"Tr&ace &&3", "Mem1", "", "Trace 3: Mem1 "},           // every "&", doubled ones too
        {"&", "", "", ":  "},
    };
    for (const Case& c : cases) EXPECT_EQ(TraceMenuItemText(c.Caption, c.Source, c.Format), c.Expected) << c.Caption;
    EXPECT_EQ(StripAmpersands("all &visible traces"), "all visible traces");
}

}  // namespace
