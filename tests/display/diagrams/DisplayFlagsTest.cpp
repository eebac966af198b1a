// tests/display/diagrams/DisplayFlagsTest.cpp
#include "display/diagrams/DisplayFlags.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

TEST(DisplayFlags, DerivedFromTheShownTraces) {
    struct Case {
        const char* what;
        int32_t trace, format, source;
        bool rect, smith, smithRen, polar, lcr, time, gated, radar, freq, readout;
    } cases[] = {
        {"dB trace", 1, 0, 0, true, false, false, false, false, false, false, false, true, true},
        {"Smith", 2, 1, 1, false, true, false, false, false, false, false, false, true, true},
        {"renormalised Smith", 2, 23, 1, false, true, true, false, false, false, false, false, true, true},
        {"polar", 3, 24, 0, false, false, false, true, false, false, false, false, true, true},
        {"radar", 3, 26, 0, false, false, false, true, false, false, false, true, false, false},
        {"LCR", 4, 27, 1, false, false, false, false, true, false, false, false, true, false},
        {"own time view", 3, 0, 41, true, false, false, false, false, true, false, false, false, false},
        {"another trace's time view", 2, 0, 39, true, false, false, false, false, false, false, false, true, true},
        {"own gated view", 2, 0, 46, true, false, false, false, false, false, true, false, true, true},
    };
    for (const Case& c : cases) {
        for (int32_t n = 1; n <= 6; ++n) Traces.TraceEnabled[n] = n == c.trace;
        Traces.DisplayType[c.trace] = c.format;
        Traces.TraceType[c.trace] = c.source;
        DeriveShownFlags();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Display.RectShown, c.rect);
        EXPECT_EQ(Display.SmithShown, c.smith);
        EXPECT_EQ(Display.SmithRenShown, c.smithRen);
        EXPECT_EQ(Display.PolarShown, c.polar);
        EXPECT_EQ(Display.LCRShown, c.lcr);
        EXPECT_EQ(Display.TimeShown, c.time);
        EXPECT_EQ(Display.GatedShown, c.gated);
        EXPECT_EQ(Display.RadarShown, c.radar);
        EXPECT_EQ(Display.FreqShown, c.freq);
        EXPECT_EQ(Display.FreqReadoutShown, c.readout);
    }
}

TEST(DisplayFlags, NoTraceShownClearsEveryFlag) {
    Traces.TraceEnabled = {false, true, true, true, false, false, false};
    Traces.DisplayType = {0, 0, 1, 24, 0, 0, 0};
    DeriveShownFlags();
    ASSERT_TRUE(Display.RectShown && Display.SmithShown && Display.PolarShown);
    Traces.TraceEnabled.fill(false);
    DeriveShownFlags();
    EXPECT_FALSE(Display.RectShown || Display.SmithShown || Display.SmithRenShown || Display.PolarShown ||
                 Display.LCRShown || Display.TimeShown || Display.GatedShown || Display.RadarShown ||
                 Display.FreqShown || Display.FreqReadoutShown);
}

}  // namespace
}  // namespace quib
