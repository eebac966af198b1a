#include "core/TraceLabels.h"

#include "state/DisplayState.h"
#include "state/TraceState.h"
#include "state/ScriptingState.h"
#include "state/ToolsState.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

// The program state starts from its defaults in every test (shared test main).
class TraceLabels : public ::testing::Test {};

TEST_F(TraceLabels, ScaleTextsRunFromTheTopLineDown) {
    Display.yDivs = 10;
    Display.LeftScaleTrace = 2;
    Traces.DisplayType[2] = 0;  // dB: prefix exponent 0
    Traces.YMult[2] = 0;
    Traces.YPerDiv[2] = 10;
    Traces.YRefLevel[2] = 0;
    Traces.YRefPos[2] = 5;
    Display.TraceUnit[2] = "dB";
    BuildScaleLabelTexts();
    EXPECT_EQ(Display.LeftScaleTexts, (std::vector<std::string>{"50dB", "40dB", "30dB", "20dB", "10dB", "0dB",
                                                                "-10dB", "-20dB", "-30dB", "-40dB", "-50dB"}));
    EXPECT_EQ(Display.RightScaleTexts, std::vector<std::string>(11));  // no right scale trace
}

TEST_F(TraceLabels, ScaleTextsTakeThePrefixOfFormatAndReadoutStep) {
    Display.yDivs = 4;
    Display.RightScaleTrace = 6;
    Traces.DisplayType[6] = 8;  // a delay format: base exponent -4 (pico seconds)
    Traces.YMult[6] = 1;        // one step up: nano
    Traces.YPerDiv[6] = 2.5e-9;
    Traces.YRefLevel[6] = 1e-9;
    Traces.YRefPos[6] = 0;
    Display.TraceUnit[6] = std::string(1, 's');
    BuildScaleLabelTexts();
    EXPECT_EQ(Display.RightScaleTexts, (std::vector<std::string>{"11ns", "8.5ns", "6ns", "3.5ns", "1ns"}));

    // Six significant digits, truncated.
    Display.yDivs = 1;
    Traces.DisplayType[6] = 0;
    Traces.YMult[6] = 0;
    Traces.YPerDiv[6] = 1.0 / 3;
    Traces.YRefLevel[6] = 1;
    Traces.YRefPos[6] = 0;
    BuildScaleLabelTexts();
    EXPECT_EQ(Display.RightScaleTexts, (std::vector<std::string>{"1.33333s", "1s"}));
    // The SI prefix table ends at 10^24: larger steps stay at its ends.
    Traces.YMult[6] = 20;
    BuildScaleLabelTexts();
    EXPECT_EQ(Display.RightScaleTexts[1], "1E-24Ys");
    // Readout steps from a damaged settings file, beyond what a sum of 32-bit values holds.
    Traces.DisplayType[6] = 3;  // base exponent -5
    Traces.YMult[6] = -2147483647 - 1;
    BuildScaleLabelTexts();
    EXPECT_EQ(Display.RightScaleTexts[1], "1E24ys");
    Traces.DisplayType[6] = 0;
    Traces.YMult[6] = 2147483647;
    BuildScaleLabelTexts();
    EXPECT_EQ(Display.RightScaleTexts[1], "1E-24Ys");
}

TEST_F(TraceLabels, ScaleTextsOfInvalidSettingsStayEmpty) {
    struct Case { int32_t trace, format, divisions; size_t count; } cases[] = {
        {7, 0, 10, 11}, {-1, 0, 10, 11}, {1, 36, 10, 11}, {1, -1, 10, 11}, {0, 0, 3, 4}, {0, 0, -5, 1},
    };
    for (const auto& c : cases) {
        Display.LeftScaleTrace = c.trace;
        Display.yDivs = c.divisions;
        Traces.DisplayType[1] = c.format;
        BuildScaleLabelTexts();
        ASSERT_EQ(Display.LeftScaleTexts.size(), c.count) << c.trace << " " << c.format;
        for (const auto& t : Display.LeftScaleTexts) EXPECT_EQ(t, "") << c.trace << " " << c.format;
    }
    Display.yDivs = 2000000000;  // from a damaged file: the texts stay bounded
    BuildScaleLabelTexts();
    EXPECT_EQ(Display.LeftScaleTexts.size(), 1001u);
}

TEST_F(TraceLabels, SmithLabelsInOhmsAndMillisiemens) {
    Display.ReSmithLines = {1.0 / 3, 1, 3};
    Display.ImSmithLines = {0.5, 2};
    BuildSmithLabels();
    const QString ohm(QChar(0x03A9));
    EXPECT_EQ(Display.ReSmithLabels[0], (std::vector<QString>{"0.33", "1", "3"}));
    EXPECT_EQ(Display.ReSmithLabels[1], (std::vector<QString>{"16" + ohm, "50" + ohm, "150" + ohm}));
    EXPECT_EQ(Display.ReSmithLabels[2], (std::vector<QString>{"6.6mS", "20mS", "60mS"}));
    EXPECT_EQ(Display.ImSmithLabels[0], (std::vector<QString>{"0.5", "2"}));
    EXPECT_EQ(Display.ImSmithLabels[1], (std::vector<QString>{"i25" + ohm, "i100" + ohm}));
    EXPECT_EQ(Display.ImSmithLabels[2], (std::vector<QString>{"i10mS", "i40mS"}));

    Display.ImSmithLines.clear();  // rebuilding replaces the old labels
    BuildSmithLabels();
    for (const auto& list : Display.ImSmithLabels) EXPECT_TRUE(list.empty());
}

TEST_F(TraceLabels, HintsNameTheEvaluatedExpression) {
    const char* custom[16] = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7",
                              "c8", "c9", "c10", "c11", "c12", "c13", "c14", "c15"};
    for (int k = 0; k < 16; ++k) Scripting.CustomExpressions[k] = custom[k];
    Tools.OptExpr = "z2s(r)";
    Tools.OptSub[0] = "s1";
    Tools.OptSub[19] = "s20";
    struct Case { int32_t source; const char* expected; } cases[] = {
        {34, "Trace 2: Cust. 2: c1"},
        {33, "Trace 2: Cust. 1: c0"},
        {38, "Trace 2: Cust. 6: c5"},
        {51, "Trace 2: Optimizer expr.: z2s(r)"},
        {52, "Trace 2: Opt. subexpr. 1: s1"},
        {71, "Trace 2: Opt. subexpr. 20: s20"},
        {72, "Trace 2: Cust. subexpr. 1: c6"},
        {81, "Trace 2: Cust. subexpr. 10: c15"},
        {0, "Trace 2"},
        {39, "Trace 2"},
        {82, "Trace 2"},
    };
    for (const auto& c : cases) {
        Traces.TraceType[2] = c.source;
        EXPECT_EQ(TraceHintText(2), c.expected);
    }
    EXPECT_EQ(TraceHintText(7), "Trace 7");
}

TEST_F(TraceLabels, CustomCodeRanges) {
    for (int32_t c = 0; c <= 96; ++c) {
        EXPECT_EQ(IsCustomTraceCode(c), c >= 33 && c <= 38) << c;
        EXPECT_EQ(IsCustomSubexprCode(c), c >= 72 && c <= 81) << c;
    }
}

TEST_F(TraceLabels, ReferenceAndDivisionTextsInTheTracePrefix) {
    struct Case { int32_t format, ymult; const char* unit; double ref, perDiv; const char* refText, *divText; } cases[] = {
        {0, 0, "dB", 0, 10, "<Ref1\r\n 0dB", "10dB/"},
        // Format 3 counts from 10^-15: 2e-12 shows as 2000 f, one readout step up as 2 p.
        {3, 0, "s", 2e-12, 5e-13, "<Ref1\r\n 2000fs", "500fs/"},
        {3, 1, "s", 2e-12, 5e-13, "<Ref1\r\n 2ps", "0.5ps/"},
        // Polar: the centre level follows the division on a second line.
        {24, 4, "", 0.1, 0.2, "<Ref1\r\n 100m", "200m/\n\r>100m"},
        {36, 0, "", 0, 0, "", ""},  // no such format: nothing
    };
    for (const auto& c : cases) {
        Traces.DisplayType[1] = c.format;
        Traces.YMult[1] = c.ymult;
        Display.TraceUnit[1] = c.unit;
        Traces.YRefLevel[1] = c.ref;
        Traces.YPerDiv[1] = c.perDiv;
        EXPECT_EQ(TraceReferenceText(1), c.refText) << c.format;
        EXPECT_EQ(TraceDivisionText(1), c.divText) << c.format;
    }
    EXPECT_EQ(TraceReferenceText(0), "");
    EXPECT_EQ(TraceDivisionText(7), "");
}

// The marker readouts: "%11f" is two decimals right-aligned in eleven characters.
TEST_F(TraceLabels, TraceValueTextsInThePrefixOfFormatAndReadoutStep) {
    struct Case { int32_t format, ymult; const char* unit; double value; const char* pattern; bool ok; const char* text; }
    cases[] = {
        {0, 0, "dB", -3.0103, "%11f", true, "      -3.01dB"},
        {5, 4, "", 0.001234, "%11f", true, "       1.23m"},   // base step -5, readout step 4: milli
        {0, 0, "dB", 3, "%5f", true, " 3.00dB"},
        {5, -4, "", 1, "%11f", false, "kept"},    // step -9 lies beyond the prefixes
        {36, 0, "", 1, "%11f", false, "kept"},    // no such format
    };
    for (const auto& c : cases) {
        Traces.DisplayType[2] = c.format;
        Traces.YMult[2] = c.ymult;
        Display.TraceUnit[2] = c.unit;
        std::string text = "kept";
        EXPECT_EQ(FormatTraceValue(2, c.value, c.pattern, text), c.ok) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
    std::string text = "kept";
    EXPECT_FALSE(FormatTraceValue(7, 1, "%11f", text));
    EXPECT_EQ(text, "kept");
}

}  // namespace
