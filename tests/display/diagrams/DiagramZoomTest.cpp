// tests/display/diagrams/DiagramZoomTest.cpp
#include "display/diagrams/DiagramZoom.h"

#include "display/diagrams/DisplayFlags.h"
#include "state/CoreState.h"
#include "tests/display/diagrams/DiagramTestSupport.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

using namespace test;

// A 201-point sweep over 1 .. 3 MHz on a 401 x 301 diagram, trace 1 in dB with 10 dB per
// division from 0 dB at the top edge.
class DiagramZoom : public ::testing::Test {
protected:
    static constexpr int W = 401, H = 301;
    void SetUp() override {
        LinearSweep(201, 1e6, 3e6);
        OnlyTrace(1, 0, 0, clBlue);
        Traces.YPerDiv[1] = 10;
        Traces.YRefLevel[1] = 0;
        Traces.YRefPos[1] = 10;
    }
    static void ExpectAxis(double start, double stop, int32_t first, int32_t points) {
        EXPECT_DOUBLE_EQ(Display.DispFStart, start);
        EXPECT_DOUBLE_EQ(Display.DispFStop, stop);
        EXPECT_EQ(Display.ZoomStartIndex, first);
        EXPECT_EQ(Display.DispPoints, points);
    }
    static void ExpectScale(double perDiv, double refLevel) {
        EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], perDiv);
        EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], refLevel);
    }
};

TEST_F(DiagramZoom, ScaleSettersRoundTheirRange) {
    struct Case { double bottom, top; double perDiv, refLevel; } cases[] = {
        {-20, 0, 2, 0},
        {-50, -10, 4, -10},
        {-23.7, 1.2, 2.5, 1},     // 2.49 per division to two digits; the level to the decade of 0.25
        {-80, -20, 6, -20},
    };
    for (const Case& c : cases) {
        SetYScaleFromRange(1, c.bottom, c.top);
        EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], c.perDiv) << c.bottom << ".." << c.top;
        EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], c.refLevel) << c.bottom << ".." << c.top;
    }
    // Polar scales count the radial divisions; the exact setter does not round the step.
    Traces.YRefPos[2] = 0;
    SetPolarScaleFromRange(2, 0, 1);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[2], 0.2);
    EXPECT_DOUBLE_EQ(Traces.YRefLevel[2], 0);
    SetPolarScaleExact(2, 0, 0.8);
    EXPECT_DOUBLE_EQ(Traces.YPerDiv[2], 0.16);
}

TEST_F(DiagramZoom, RubberBandInEitherDirection) {
    // The box from (100, 30) to (300, 150): 1.5 .. 2.5 MHz and -10 .. -50 dB.
    const TZoomStep step = ZoomToBox(1, true, 100, 30, 300, 150, W, H);
    EXPECT_TRUE(step.Recorded && step.FrequencyAxis && step.Scale);
    EXPECT_TRUE(Display.ZoomActive);
    ExpectAxis(1.5e6, 2.5e6, 50, 101);
    ExpectScale(4, -10);
    ASSERT_EQ(Display.ZoomHistory.size(), 1u);
    const TZoomHistoryEntry& e = Display.ZoomHistory[0];
    EXPECT_EQ(e.Trace, 1);
    EXPECT_DOUBLE_EQ(e.DispFStart, 1e6);
    EXPECT_EQ(e.DispPoints, 201);
    EXPECT_DOUBLE_EQ(e.YBottom, -100);
    EXPECT_DOUBLE_EQ(e.YTop, 0);

    // Dragged from the bottom right to the top left: the same zoom.
    const TDisplayState afterFirst = Display;
    const TTraceState scaleAfterFirst = Traces;
    Unzoom();
    ZoomToBox(1, true, 300, 150, 100, 30, W, H);
    EXPECT_DOUBLE_EQ(Display.DispFStart, afterFirst.DispFStart);
    EXPECT_DOUBLE_EQ(Display.DispFStop, afterFirst.DispFStop);
    EXPECT_EQ(Display.DispPoints, afterFirst.DispPoints);
    EXPECT_EQ(Traces.YPerDiv, scaleAfterFirst.YPerDiv);
    EXPECT_EQ(Traces.YRefLevel, scaleAfterFirst.YRefLevel);
}

TEST_F(DiagramZoom, StepsUndoOneByOne) {
    ZoomToBox(1, true, 100, 30, 300, 150, W, H);
    ZoomToBox(1, true, 0, 0, 200, 150, W, H);   // the left half of 1.5 .. 2.5 MHz, the upper half
    ExpectAxis(1.5e6, 2e6, 50, 51);
    EXPECT_EQ(Display.ZoomHistory.size(), 2u);

    // The first undo returns to the state after the first step...
    EXPECT_FALSE(UndoLastZoom());
    ExpectAxis(1.5e6, 2.5e6, 50, 101);
    ExpectScale(4, -10);
    EXPECT_TRUE(Display.ZoomActive);
    // ...the second leaves zoom mode with the whole sweep and the original scale.
    EXPECT_TRUE(UndoLastZoom());
    EXPECT_FALSE(Display.ZoomActive);
    ExpectAxis(1e6, 3e6, 0, 201);
    ExpectScale(10, 0);
    EXPECT_FALSE(UndoLastZoom());   // nothing left to undo

    // Unzoom undoes every step at once.
    ZoomToBox(1, true, 100, 30, 300, 150, W, H);
    ZoomToBox(1, true, 0, 0, 200, 150, W, H);
    ZoomToBox(1, true, 50, 50, 350, 250, W, H);
    Unzoom();
    EXPECT_FALSE(Display.ZoomActive);
    EXPECT_TRUE(Display.ZoomHistory.empty());
    ExpectAxis(1e6, 3e6, 0, 201);
    ExpectScale(10, 0);

    // Leaving zoom mode keeping the scales shows the whole sweep on the zoomed scale.
    ZoomToBox(1, true, 100, 30, 300, 150, W, H);
    LeaveZoomKeepYScale();
    EXPECT_FALSE(Display.ZoomActive);
    EXPECT_TRUE(Display.ZoomHistory.empty());
    ExpectAxis(1e6, 3e6, 0, 201);
    ExpectScale(4, -10);
}

TEST_F(DiagramZoom, ModesAndTimeDomainTraces) {
    // Y only: the axis stays, yet the step is recorded.
    Display.ZoomMode = 1;
    TZoomStep step = ZoomToBox(1, true, 100, 30, 300, 150, W, H);
    EXPECT_TRUE(step.Recorded && step.Scale && !step.FrequencyAxis);
    EXPECT_TRUE(Display.ZoomActive);
    ExpectAxis(1e6, 3e6, 0, 201);
    ExpectScale(4, -10);
    Unzoom();

    // X only: the scale stays.
    Display.ZoomMode = 0;
    step = ZoomToBox(1, true, 100, 30, 300, 150, W, H);
    EXPECT_TRUE(step.FrequencyAxis && !step.Scale);
    ExpectAxis(1.5e6, 2.5e6, 50, 101);
    ExpectScale(10, 0);
    Unzoom();

    // Further traces of "all visible traces" keep the axis the first one set.
    Display.ZoomMode = 2;
    step = ZoomToBox(1, false, 100, 30, 300, 150, W, H);
    EXPECT_FALSE(step.FrequencyAxis);
    ExpectAxis(1e6, 3e6, 0, 201);
    Unzoom();

    // A trace showing its own time-domain view zooms the time axis, unrecorded.
    Traces.TraceType[1] = 39;
    Display.TStart = 0;
    Display.TStop = 1e-9;
    step = ZoomToBox(1, true, 100, 30, 300, 150, W, H);
    EXPECT_TRUE(step.TimeAxis && !step.Recorded);
    EXPECT_FALSE(Display.ZoomActive);
    EXPECT_TRUE(Display.ZoomHistory.empty());
    EXPECT_DOUBLE_EQ(Display.TStart, 0.25e-9);
    EXPECT_DOUBLE_EQ(Display.TStop, 0.75e-9);
    ExpectAxis(1e6, 3e6, 0, 201);
    ExpectScale(4, -10);

    // Only traces on the rectangular diagram can be zoomed.
    EXPECT_TRUE(ZoomableTrace(1));
    Traces.DisplayType[1] = 1;
    EXPECT_FALSE(ZoomableTrace(1));
    Traces.TraceEnabled[2] = false;
    EXPECT_FALSE(ZoomableTrace(2));
}

TEST_F(DiagramZoom, WheelSteps) {
    struct PerDiv { double before; int32_t delta; double after; } perDiv[] = {
        {10, 120, 11}, {10, -120, 9}, {9.99, 120, 10}, {9.99, -120, 9.8}, {10, 240, 12}, {0.5, 120, 0.51},
        {0, 120, 0},   // no decade: unchanged
    };
    for (const PerDiv& c : perDiv) {
        Traces.YPerDiv[1] = c.before;
        WheelYPerDiv(1, c.delta);
        EXPECT_DOUBLE_EQ(Traces.YPerDiv[1], c.after) << c.before << " " << c.delta;
    }
    struct Ref { double level, perDiv; int32_t delta; double after; } ref[] = {
        {0.3, 10, 120, 1.3}, {0.3, 10, -120, -0.7},
        {0.30000000000000004, 3, -120, 0},   // the residue of 0.3 - 0.3 becomes exactly 0
    };
    for (const Ref& c : ref) {
        Traces.YRefLevel[1] = c.level;
        Traces.YPerDiv[1] = c.perDiv;
        WheelYRefLevel(1, c.delta);
        EXPECT_DOUBLE_EQ(Traces.YRefLevel[1], c.after) << c.level;
    }
    Display.RenormZ0 = {1.5, 0.25};
    WheelRenormZ0(false, -120);
    EXPECT_DOUBLE_EQ(Display.RenormZ0.Re, 0.5);
    WheelRenormZ0(false, -120);
    EXPECT_DOUBLE_EQ(Display.RenormZ0.Re, 1);   // never at or below 0
    WheelRenormZ0(true, -120);
    EXPECT_DOUBLE_EQ(Display.RenormZ0.Im, -0.75);
}

TEST_F(DiagramZoom, WheelOnLevelAndRangeLabels) {
    EXPECT_EQ(WheelQF6TAttenuator(7, 120), 7);
    EXPECT_EQ(WheelQF6TAttenuator(0, -120), 0);
    EXPECT_EQ(WheelQF6TAttenuator(3, -240), 2);

    // The range labels: one increment in the field's own unit, never below 0.
    Sweep.FStart = 1e6;
    Sweep.FStop = 3e6;
    Display.IncFC = 0.5e6;
    Display.IncFS = 2e6;
    Core.fUnit = 2;
    Core.cUnit = 1;
    Core.sUnit = 0;
    struct Range { TAxisLabel label; int32_t delta, field; const char* text; } ranges[] = {
        {TAxisLabel::Start, 120, 1, "1.5"}, {TAxisLabel::Start, -240, 1, "0.5"},
        {TAxisLabel::Stop, -120, 2, "2.5"},  {TAxisLabel::Centre, 120, 3, "2500"},
        {TAxisLabel::Span, -120, 4, "0"},    {TAxisLabel::Span, 120, 4, "4000000"},
    };
    for (const Range& c : ranges) {
        const TAxisWheel w = WheelFrequencyLabel(c.label, c.delta);
        EXPECT_EQ(w.Field, c.field);
        EXPECT_EQ(w.Text, c.text) << c.field << " " << c.delta;
    }
    Sweep.FStart = 0.2e6;
    EXPECT_EQ(WheelFrequencyLabel(TAxisLabel::Start, -120).Text, "0");
}

}  // namespace
}  // namespace quib
