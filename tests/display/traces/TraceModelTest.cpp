// tests/display/traces/TraceModelTest.cpp
#include "display/traces/TraceModel.h"

#include "display/traces/LabelRefresh.h"
#include "state/AppState.h"
#include "state/ScriptingState.h"
#include "state/ToolsState.h"
#include "tests/display/diagrams/DiagramTestSupport.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

using namespace test;

class TraceModel : public ::testing::Test {
protected:
    void SetUp() override {
        LinearSweep(101, 1e6, 2e6);
        InitScaleMemory();
    }
    static void Scale(int32_t n, double perDiv, int32_t mult, double ref, double pos) {
        Traces.YPerDiv[n] = perDiv;
        Traces.YMult[n] = mult;
        Traces.YRefLevel[n] = ref;
        Traces.YRefPos[n] = pos;
    }
    static void ExpectScale(int32_t n, double perDiv, int32_t mult, double ref, double pos) {
        EXPECT_DOUBLE_EQ(Traces.YPerDiv[n], perDiv);
        EXPECT_EQ(Traces.YMult[n], mult);
        EXPECT_DOUBLE_EQ(Traces.YRefLevel[n], ref);
        EXPECT_DOUBLE_EQ(Traces.YRefPos[n], pos);
    }
};

TEST_F(TraceModel, FormatChangeKeepsAndRecallsEachFormatsScale) {
    Traces.DisplayType[2] = 0;
    Scale(2, 5, 0, -20, 8);
    // The first visit of Real takes the built-in scale; going back to dB finds the old one.
    ChangeTraceFormat(2, 3);
    EXPECT_EQ(Traces.DisplayType[2], 3);
    ExpectScale(2, 0.1, 5, 0, 0);
    Scale(2, 0.2, 5, 0.1, 3);
    ChangeTraceFormat(2, 0);
    ExpectScale(2, 5, 0, -20, 8);
    ChangeTraceFormat(2, 3);
    ExpectScale(2, 0.2, 5, 0.1, 3);
    EXPECT_TRUE(Display.RedrawRequested);
    EXPECT_TRUE(Display.LayoutDirty);
}

TEST_F(TraceModel, FormatsWithoutABuiltInScaleKeepTheCurrentOne) {
    for (int32_t format : {1, 23, 27, 18, 8}) {
        Traces.DisplayType[1] = 0;
        Scale(1, 7, 0, -3, 4);
        ChangeTraceFormat(1, format);
        EXPECT_EQ(Traces.DisplayType[1], format);
        ExpectScale(1, 7, 0, -3, 4);
    }
    // Codes outside the tables change nothing.
    ChangeTraceFormat(1, 36);
    ChangeTraceFormat(7, 0);
    EXPECT_EQ(Traces.DisplayType[1], 8);
}

TEST_F(TraceModel, SourceItemsBecomeSourceCodes) {
    struct Case { int32_t trace, item, code; bool gate; int32_t fftMode; } cases[] = {
        {1, 0, 0, false, 7},   {1, 32, 32, false, 7},
        {3, 39, 41, false, 7},  // "Time": the trace's own time-domain view, never another's
        {4, 40, 48, true, 0},   // "Gated": its own gated view, first transform mode, gate on
        {2, 41, 51, false, 7}, {2, 86, 96, false, 7},
    };
    for (const auto& c : cases) {
        Traces.GateOn[size_t(c.trace)] = !c.gate;
        Traces.FFTMode[size_t(c.trace)] = 7;
        const TSourceChange change = ChangeTraceSource(c.trace, c.item);
        EXPECT_TRUE(change.Changed) << c.item;
        EXPECT_FALSE(change.OpenExpressionWindow) << c.item;
        EXPECT_EQ(Traces.TraceType[size_t(c.trace)], c.code) << c.item;
        if (c.item >= 39 && c.item <= 40) {
            EXPECT_EQ(Traces.GateOn[size_t(c.trace)], c.gate) << c.item;
            EXPECT_EQ(Traces.FFTMode[size_t(c.trace)], c.fftMode) << c.item;
        }
    }
    // No item for the codes above 96: the source stays.
    Traces.TraceType[2] = 5;
    EXPECT_FALSE(ChangeTraceSource(2, 87).Changed);
    EXPECT_FALSE(ChangeTraceSource(2, -1).Changed);
    EXPECT_EQ(Traces.TraceType[2], 5);
}

TEST_F(TraceModel, CustomTraceSourceOpensItsExpression) {
    const TSourceChange change = ChangeTraceSource(5, 35);
    EXPECT_TRUE(change.OpenExpressionWindow);
    EXPECT_EQ(Traces.TraceType[5], 35);
    EXPECT_EQ(Traces.CustomTraceNumber, 3);
    EXPECT_EQ(Traces.CustomTraceOwner, 5);
}

TEST_F(TraceModel, TimeDomainOnlyOverALinearGrid) {
    EXPECT_FALSE(TimeDomainRefusal());
    EXPECT_TRUE(ChangeTraceSource(2, 39).Status.empty());
    Sweep.SweepType = 2;
    EXPECT_EQ(TimeDomainRefusal().value_or(""), "Error: Time Domain only meaningful for linear frequency grid!");
    EXPECT_EQ(ChangeTraceSource(2, 40).Status, "Warning: Time Domain only meaningful for linear frequency grid!");
    EXPECT_TRUE(ChangeTraceSource(2, 1).Status.empty());
}

TEST_F(TraceModel, FormatMenuFollowsTheSource) {
    Traces.TraceType[1] = 8;  // the unitarity: dB, Mag and Log Mag only
    for (int32_t f = 0; f < 36; ++f) EXPECT_EQ(FormatOffered(1, f), f == 0 || f == 5 || f == 35) << f;
    for (int32_t source : {0, 2}) {
        Traces.TraceType[1] = source;
        EXPECT_TRUE(FormatOffered(1, 24));
        EXPECT_FALSE(FormatOffered(1, 10)) << "no impedance of a transmission";
        EXPECT_FALSE(FormatOffered(1, 2));
    }
    Traces.TraceType[1] = 1;
    for (int32_t f = 0; f < 36; ++f) EXPECT_TRUE(FormatOffered(1, f)) << f;

    // The frequency-counter formats: zero span on a built-in USB analyzer only.
    EXPECT_FALSE(FrequencyFormatsOffered());
    Sweep.FStop = Sweep.FStart;
    EXPECT_TRUE(FrequencyFormatsOffered());
    App.InstrumentType = -1;
    EXPECT_FALSE(FrequencyFormatsOffered());
}

TEST_F(TraceModel, SourceNamesAndHints) {
    EXPECT_EQ(TraceSourceName(74), "CS3");
    Scripting.CustomAliases[7 + 2] = "impedance_of_dut";
    EXPECT_EQ(TraceSourceName(74), "impedanc");
    EXPECT_EQ(TraceSourceName(53), "OS2");
    Tools.OptimizerSubAliases[1] = "L1";
    EXPECT_EQ(TraceSourceName(53), "L1");
    EXPECT_EQ(TraceSourceName(0), "S21 ");
    EXPECT_EQ(TraceSourceName(97), "");
    EXPECT_EQ(TraceSourceName(35), "Cus3");
    Traces.CustomTraceCaptions[3] = "gain of the amplifier";
    EXPECT_EQ(TraceSourceName(35), "gain of ");
    Traces.CustomTraceCaptions[3].clear();
    EXPECT_EQ(TraceSourceName(35), "Cus3");
    EXPECT_EQ(TraceSourceLongName(16), "3 port s_13");
    EXPECT_EQ(TraceSourceLongName(85), "Memory 8");
    EXPECT_EQ(TraceSourceLongName(42), "Time");

    Sweep.PlotSpaces[4].resize(17);
    struct Case { int32_t code; const char* hint; } cases[] = {
        {1, "Trace 2:  # points=101"}, {20, "Trace 2:  # points=101"}, {27, "Trace 2:  # points=17"}, {33, nullptr}};
    for (const auto& c : cases) {
        Traces.TraceType[2] = c.code;
        const std::optional<std::string> hint = TracePointsHint(2);
        EXPECT_EQ(hint.has_value(), c.hint != nullptr) << c.code;
        if (c.hint) {
            EXPECT_EQ(*hint, c.hint);
        }
    }
}

TEST_F(TraceModel, TimeLabelsOpenTheHighestTimeTrace) {
    Traces.TraceEnabled = {false, true, true, true, true, false, false};
    Traces.TraceType = {0, 39, 1, 47, 2, 50, 0};
    EXPECT_EQ(TimeLabelTrace(), 3);
    Traces.TraceType[3] = 1;
    EXPECT_EQ(TimeLabelTrace(), 1);
    Traces.TraceType[1] = 40;  // trace 2's view shown on trace 1 is no time trace of its own
    EXPECT_EQ(TimeLabelTrace(), 0);
    EXPECT_EQ(TimeDomainSettingsItem(1), 40);
    Traces.TraceType[4] = 42;
    EXPECT_EQ(TimeDomainSettingsItem(4), 39);
}

}  // namespace
}  // namespace quib
