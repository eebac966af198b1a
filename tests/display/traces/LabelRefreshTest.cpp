// tests/display/traces/LabelRefreshTest.cpp
#include "display/traces/LabelRefresh.h"

#include "core/StringUtils.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/ToolsState.h"
#include "tests/display/diagrams/DiagramTestSupport.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

using namespace test;

TEST(LabelRefresh, LimitTesterResultLines) {
    struct Case {
        bool comment, legend, result;
        int32_t shortForm;
        bool passFail, fixed;
        const char* resultText;
        const char* label;
        int32_t color;  // -1 unchanged
    } cases[] = {
        {false, false, true, 2, false, false, "Spec: passed.", "passed", -1},
        {false, false, true, 1, false, false, "* ok", "ok", -1},
        {false, false, true, 0, false, false, "* ok", "* ok", -1},
        {true, true, false, 0, false, false, "* ok", "my comment\r\nlegend", -1},
        {false, false, false, 0, true, false, " bad", "FAIL", 255},
        {false, false, false, 0, true, false, "*good", "PASS", 32768},
        {false, false, false, 0, true, true, " bad", "FAIL", -1},  // fixed colours
        {false, false, false, 0, true, false, "", "", -1},         // nothing to show: hidden
        {false, false, true, 5, false, false, "x", "", -1},        // an unknown short form
    };
    for (const auto& c : cases) {
        Tools.SpecSCmt = c.comment;
        Tools.SpecSComment = "my comment";
        Tools.SpecSLegend = c.legend;
        Tools.SpecLegendText = "legend";
        Tools.SpecSResult = c.result;
        Tools.SpecSRShort = c.shortForm;
        Tools.SpecSPF = c.passFail;
        Tools.SpecSFixedCol = c.fixed;
        Tools.SpecResultText = c.resultText;
        const TSpecLabel label = SpecLabelContent();
        EXPECT_EQ(label.Text, c.label) << c.resultText;
        EXPECT_EQ(label.Color.has_value(), c.color >= 0) << c.resultText;
        if (c.color >= 0 && label.Color) {
            EXPECT_EQ(*label.Color, TColor(c.color)) << c.resultText;
        }
    }
}

TEST(LabelRefresh, ScaleLabelsByFormat) {
    struct Case { int32_t format; bool ref, div; } cases[] = {
        {0, true, true}, {1, false, false}, {23, false, false}, {24, false, true},
        {25, false, true}, {26, false, true}, {27, false, false}, {35, true, true}};
    for (const auto& c : cases) {
        OnlyTrace(2, c.format, 0, clRed);
        EXPECT_EQ(RefLabelShown(2), c.ref) << c.format;
        EXPECT_EQ(DivLabelShown(2), c.div) << c.format;
        EXPECT_FALSE(RefLabelShown(1));
        EXPECT_FALSE(DivLabelShown(1));
    }
    Traces.DisplayType[3] = 6;
    Traces.DisplayType[4] = 11;
    UpdateTraceUnits();
    EXPECT_EQ(Display.TraceUnit[3], "\xB0");
    EXPECT_EQ(Display.TraceUnit[4], "ohm");
}

// With "ForceASCII" the units and prefixes the labels and readouts show are plain ASCII; without
// it they keep the Windows-1252 signs.
TEST(LabelRefresh, PlainASCIIModeReplacesTheMicroAndDegreeSigns) {
    struct Case { bool ascii; const char* degree; const char* micro; } cases[] = {
        {false, "\xB0", "\xB5"}, {true, "deg", "u"}};
    for (const auto& c : cases) {
        App.ForceASCIIMode = c.ascii;
        Traces.DisplayType[3] = 7;
        Traces.DisplayType[4] = 0;
        UpdateTraceUnits();
        EXPECT_EQ(Display.TraceUnit[3], c.degree);
        EXPECT_EQ(Display.TraceUnit[4], "dB") << "units without those signs stay";
        EXPECT_EQ(DegreeText(), std::string(c.degree));
        TSIValue v;
        SplitSIPrefix(v, 4.7e-6);
        EXPECT_EQ(v.Prefix, c.micro);
        EXPECT_EQ(FormatSIValue(v, 2), std::string("4.7") + c.micro);
    }
}

TEST(LabelRefresh, CaptionColumnsNeedAMarkerInUse) {
    Traces.TraceEnabled = {false, true, true, true, false, false, false};
    Traces.DisplayType = {0, 0, 27, 1, 0, 0, 0};
    Traces.TraceMarkersEnabled[3] = true;
    for (bool shown : CaptionColumnsShown()) EXPECT_FALSE(shown);
    Traces.MarkerEnabled[5] = true;
    EXPECT_EQ(CaptionColumnsShown(), (std::array<bool, 7>{true, true, false, true, false, false, false}));
    Traces.TraceMarkersEnabled[1] = Traces.TraceMarkersEnabled[3] = false;
    for (bool shown : CaptionColumnsShown()) EXPECT_FALSE(shown);
}

TEST(LabelRefresh, ReadoutColumnsStopAtTheFirstFreeSlot) {
    OnlyTrace(1, 0, 0, clBlue);
    Traces.TraceEnabled[2] = true;
    Traces.DisplayType[2] = 0;
    Display.FreqShown = Display.FreqReadoutShown = true;
    for (int32_t m : {1, 2, 4}) {
        Traces.MarkerEnabled[m] = true;
        const char digits[] = "0123456789";
        Traces.MarkerXText[m] = {'x', digits[m]};
        for (int32_t t : {1, 2}) {
            Traces.MarkerSymbols[t][m].Visible = true;
            Traces.MarkerValueText[t][m] = {'v', digits[t], digits[m]};
            Traces.MarkerDeltaText[t][m] = {'d', digits[t], digits[m]};
        }
    }
    Traces.MarkerKind[2] = 3;  // a delta marker reads its difference
    Traces.MarkerSymbols[2][1].Visible = false;  // placed off the displayed range on trace 2
    const std::array<std::string, 7> columns = MarkerReadoutColumns();
    // The delta's own line is its difference to the reference (both at 0 Hz here).
    EXPECT_EQ(columns[0], "x1\r\n2:-1:   0.00 MHz");
    EXPECT_EQ(columns[1], "v11\r\nd12");
    EXPECT_EQ(columns[2], "\r\nd22");
    EXPECT_EQ(columns[3], "");
}

TEST(LabelRefresh, AxisAndImpedanceTexts) {
    Display.TStart = 2e-9;
    Display.TStop = 1.5e-6;
    Core.TimeUnitIndex = 2;
    EXPECT_EQ(TimeAxisLabelText(false), "Start Time= 2 ns");
    EXPECT_EQ(TimeAxisLabelText(true), "Stop Time= 1500 ns");
    Display.RenormZ0 = {75, -12.5};
    EXPECT_EQ(RenormZ0LabelText(false), "Z0 =     75.0 Ohm ");
    EXPECT_EQ(RenormZ0LabelText(true), "+    -12.5 Ohm");

    LinearSweep(101, 1e6, 2e6);
    EXPECT_EQ(FrequencyStepHint("centre").value_or(""), "100 kHz/    centre");
    Display.FREQADAPTEDGRID = true;
    Display.AdaptedGridStep = 2.5e5;
    EXPECT_EQ(FrequencyStepHint("").value_or(""), "250 kHz/    ");
    Sweep.SweepType = 2;
    EXPECT_FALSE(FrequencyStepHint(""));
}

}  // namespace
}  // namespace quib
