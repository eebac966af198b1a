// The main window's small display commands on known settings: the Nyquist range of the time
// axis, the frequency marker line of the window message, the generator's output port.
#include "display/diagrams/DisplayCommands.h"

#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <bit>

using namespace quib;

namespace {

TEST(DisplayCommands, NyquistRangeOfTheGrid) {
    struct Case {
        int32_t points;
        double start, stop, range;
    } cases[] = {
        {201, 10e6, 60e6, 2.01e-6},
        {1001, 1e6, 4e6, 1.66e-4},   // 1.668e-4 cut, not rounded, to three digits
        {100, 5e6, 5e6, 50},         // no span: 1 Hz
        {100, 60e6, 10e6, 1e-6},     // a falling sweep counts its span's size
    };
    for (const Case& c : cases) {
        Sweep.NumPoints = c.points;
        Sweep.FStart = c.start;
        Sweep.FStop = c.stop;
        SetNyquistRange(false);
        EXPECT_NEAR(Display.TStop, c.range, c.range * 1e-12) << c.points << " " << c.start << " " << c.stop;
    }
}

TEST(DisplayCommands, NyquistFromTheStopLabelMovesOnlyTheStop) {
    Sweep.NumPoints = 201;
    Sweep.FStart = 10e6;
    Sweep.FStop = 60e6;
    Display.TStart = 1e-9;
    SetNyquistRange(false);
    EXPECT_EQ(Display.TStart, 1e-9);
    EXPECT_NEAR(Display.TStop, 2.01e-6, 1e-18);
    SetNyquistRange(true);
    EXPECT_NEAR(Display.TStart, -2.01e-6, 1e-18);
}

TEST(DisplayCommands, FrequencyMarkerLine) {
    Sweep.SweepType = 1;
    Display.DispFStart = 0;
    Display.DispFStop = 100e6;
    Display.DiagramWidth = 101;
    const intptr_t f = intptr_t(std::bit_cast<uint32_t>(25e6f));
    const TFrequencyMarkerLine shown = FrequencyMarkerLine(3, f);
    EXPECT_TRUE(shown.Visible);
    EXPECT_EQ(shown.Tag, 3);
    EXPECT_EQ(shown.Left, 25);
    const TFrequencyMarkerLine hidden = FrequencyMarkerLine(0, f);
    EXPECT_FALSE(hidden.Visible);
    EXPECT_EQ(hidden.Tag, 0);
    // Bits that are no number leave the line at the diagram's edge.
    EXPECT_EQ(FrequencyMarkerLine(1, intptr_t(0x7FC00000)).Left, 0);
}

TEST(DisplayCommands, OutputPortOnlyWithTheUsbInterface) {
    App.ControlMode = 1;
    Sweep.SigGenPort = 0;
    EXPECT_FALSE(SetSignalGeneratorPort(1));
    EXPECT_EQ(Sweep.SigGenPort, 0);
    App.ControlMode = 2;
    EXPECT_FALSE(SetSignalGeneratorPort(2));
    EXPECT_EQ(Sweep.SigGenPort, 0);
}

}  // namespace
