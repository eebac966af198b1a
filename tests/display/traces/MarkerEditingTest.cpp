// tests/display/traces/MarkerEditingTest.cpp
#include "display/traces/MarkerEditing.h"

#include "display/traces/LabelRefresh.h"
#include "display/traces/MarkerModel.h"
#include "state/CoreState.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/support/DisplayViews.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace quib {
namespace {

using namespace test;

class MarkerEditing : public ::testing::Test {
protected:
    TRecordingMarkerView View;
    void SetUp() override {
        LinearSweep(101, 1e6, 2e6);
        OnlyTrace(1, 0, 0, clBlue);
        Display.TraceUnit[1] = "dB";
        Display.FreqShown = Display.FreqReadoutShown = true;
    }
    static void UseMarkers(const std::vector<int32_t>& kinds) {
        for (size_t i = 0; i < kinds.size(); ++i) {
            Traces.MarkerEnabled[i + 1] = true;
            Traces.MarkerKind[i + 1] = kinds[i];
        }
    }
};

// ---- Levels ----------------------------------------------------------------------------------

TEST_F(MarkerEditing, DraggingALevelMeasuresFromThePressPoint) {
    UseMarkers({2, 21, 22, 23});
    Traces.YPerDiv[1] = 3;
    Display.yDivs = 10;
    Traces.MarkerBWLevel = Traces.DragStartLevel = 3;
    // 200 pixels high: 20 pixels are one division, 3 dB. Many events at the same place leave
    // the level where the mouse is.
    for (int i = 0; i < 5; ++i) DragMarkerLevel(1, 2, 7, 200);
    EXPECT_DOUBLE_EQ(Traces.MarkerBWLevel, 4.1);  // 3 + 1.05 rounded to 0.1 dB
    EXPECT_EQ(View.Status.back(), "BandWidth Level = 4.10dB down maximum");
    // Up past the maximum: the level stops at 0.
    DragMarkerLevel(1, 3, -400, 200);
    EXPECT_DOUBLE_EQ(Traces.MarkerBWLevel, 0);
}

TEST_F(MarkerEditing, UpLevelsShrinkWhenDraggedDownAndRadarLevelsStepByHalfADecibel) {
    UseMarkers({4, 34});
    Traces.YPerDiv[1] = 10;
    Traces.DragStartLevel = Traces.MarkerUpLLevel = 6;
    DragMarkerLevel(1, 2, 4, 200);  // 2 dB down
    EXPECT_DOUBLE_EQ(Traces.MarkerUpLLevel, 4);
    EXPECT_EQ(View.Status.back(), "Left Level = 4.00dB up minimum");

    Traces.MarkerKind[2] = 221;
    Traces.DisplayType[1] = 26;
    Traces.DragStartLevel = Traces.MarkerBWLevel = 3;
    DragMarkerLevel(1, 2, 3, 200);  // 1.5 dB more, then to 0.5 dB
    EXPECT_DOUBLE_EQ(Traces.MarkerBWLevel, 4.5);
    DragMarkerLevel(1, 2, 1, 200);  // 0.5 dB: exact half steps stay
    EXPECT_DOUBLE_EQ(Traces.MarkerBWLevel, 3.5);
}

TEST_F(MarkerEditing, SingleEdgesReportTheirOwnLevel) {
    UseMarkers({2, 24, 2, 25});
    Traces.MarkerBWLevel = 3;
    Traces.MarkerDownLLevel = 6;
    Traces.MarkerDownRLevel = 9;
    std::string text;
    ASSERT_TRUE(BandwidthStatusText(2, 1, text));
    EXPECT_EQ(text, "Left Level = 6.00dB down maximum");
    EXPECT_EQ(UpdateBandwidthStatusText(), "Right Level = 9.00dB down maximum");
    EXPECT_FALSE(BandwidthStatusText(1, 1, text));
    EXPECT_FALSE(BandwidthStatusText(2, 7, text));
}

TEST_F(MarkerEditing, LevelTextFollowsTheTraceUnit) {
    UseMarkers({2, 21, 22, 23});
    Traces.MarkerBWLevel = 0.5;
    Traces.DisplayType[1] = 5;  // lin. magnitude, read in milli
    Traces.YMult[1] = 4;
    UpdateTraceUnits();
    UpdateBandwidthStatusText();
    EXPECT_EQ(Traces.MarkerBWLevelStr, "500.00m");
    Traces.DisplayType[1] = 0;
    Traces.YMult[1] = 0;
    UpdateTraceUnits();
    UpdateBandwidthStatusText();
    EXPECT_EQ(Traces.MarkerBWLevelStr, "0.50dB");
}

TEST_F(MarkerEditing, LevelInputOnACentreMarkerEditsTheBandpassLevel) {
    UseMarkers({2, 21, 22, 23});
    Traces.MarkerBWLevel = 3;
    Traces.LevelTraceChoice[0] = 2;
    Traces.CaptionTrace = 1;
    Traces.PopupMarkerIndex = 4;
    TLevelInputRequest r = LevelInputRequest();
    ASSERT_TRUE(r.Open);
    EXPECT_EQ(Traces.PopupMarkerIndex, 3);
    EXPECT_EQ(r.Marker, 3);
    EXPECT_EQ(r.Title, "Bandpass Level");
    EXPECT_EQ(r.Label, "Bandpass Trace =");
    EXPECT_EQ(r.Level, 3);
    EXPECT_EQ(r.TraceChoice, 2);
    EXPECT_EQ(ApplyLevelInput(r, 6, 4), "BandWidth Level = 6.00dB down maximum");
    EXPECT_EQ(Traces.MarkerBWLevel, 6);
    EXPECT_EQ(Traces.LevelTraceChoice[0], 4);
    // Zero or below leaves a relative level; the absolute level takes any value.
    ApplyLevelInput(r, -1, 4);
    EXPECT_EQ(Traces.MarkerBWLevel, 6);
    Traces.MarkerKind[1] = 36;
    Traces.PopupMarkerIndex = 1;
    r = LevelInputRequest();
    EXPECT_EQ(r.ChoiceIndex, 6);
    ApplyLevelInput(r, -20, 1);
    EXPECT_EQ(Traces.MarkerAbsLevel, -20);
}

TEST_F(MarkerEditing, LevelInputNeedsALevelSearch) {
    UseMarkers({2, 21, 22, 23});
    Traces.CaptionTrace = 0;
    Traces.PopupMarkerIndex = 2;
    EXPECT_FALSE(LevelInputRequest().Open);
    Traces.CaptionTrace = 1;
    Traces.PopupMarkerIndex = 1;  // a maximum has no level
    EXPECT_FALSE(LevelInputRequest().Open);
}

// ---- Dragging --------------------------------------------------------------------------------

TEST_F(MarkerEditing, ReferenceObjectsSnap) {
    Display.yDivs = 10;
    // 400 pixels: 40 per division.
    EXPECT_DOUBLE_EQ(RefPosAtOffset(0, 400), 10);
    EXPECT_DOUBLE_EQ(RefPosAtOffset(41, 400), 8.95);   // 8.975 truncated to 0.05
    EXPECT_DOUBLE_EQ(RefPosAtOffset(400, 400), 0);
    EXPECT_DOUBLE_EQ(RefLineAtOffset(0, 401), 10);
    EXPECT_DOUBLE_EQ(RefLineAtOffset(41, 401), 8.97);  // 8.975 truncated to 0.01
    Display.TStart = 0;
    Display.TStop = 1e-6;
    EXPECT_DOUBLE_EQ(GateTimeAtOffset(1, 1000), 1.0e-9);  // 1.001 ns keeps three digits
    Core.TimeUnitIndex = 2;
    EXPECT_EQ(GateTimeText(GateTimeAtOffset(123, 1000)), "123 ns");
}

TEST_F(MarkerEditing, DraggedSymbolStopsWithItsCentreOnTheDiagramEdges) {
    struct Case {
        int32_t dx, left;
        double pos;
    } cases[] = {{-500, 46, 0}, {500, 246, 1}, {50, 146, 0.5}};
    for (const Case& c : cases) {
        const TSymbolDrag d = DragSymbolAlongAxis(96, c.dx, 50, 200, 8);
        EXPECT_EQ(d.Left, c.left);
        EXPECT_DOUBLE_EQ(d.Pos, c.pos);
    }
}

TEST_F(MarkerEditing, DraggedMarkerTakesItsAxisValue) {
    UseMarkers({0, 2, 100});
    MoveDraggedMarker(1, 0.5);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 1.5e6);
    EXPECT_DOUBLE_EQ(Traces.MarkerPos[1], 0.5);
    // Zoomed onto points 50..100: the position counts over the whole sweep.
    Display.ZoomActive = true;
    Display.ZoomStartIndex = 50;
    Display.DispPoints = 51;
    Display.DispFStart = 1.5e6;
    MoveDraggedMarker(1, 0.5);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 1.75e6);
    EXPECT_DOUBLE_EQ(Traces.MarkerPos[1], 0.75);
    // A searched marker follows its search, not the mouse; a time marker the time axis.
    Traces.MarkerFreq[2] = 7;
    MoveDraggedMarker(2, 0.5);
    EXPECT_EQ(Traces.MarkerFreq[2], 7);
    Display.TStart = 0;
    Display.TStop = 2e-6;
    MoveDraggedMarker(3, 0.25);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[3], 0.5e-6);
}

// ---- Caption ---------------------------------------------------------------------------------

TEST_F(MarkerEditing, BandpassGroupRowsOfTheCaption) {
    UseMarkers({0, 2, 21, 22, 23});
    Core.sUnit = 1;
    Traces.MarkerBWLevelStr = " 3.00dB";
    Traces.MarkerFreq[3] = 1.2e6;
    Traces.MarkerFreq[4] = 1.45e6;
    for (int32_t m = 1; m <= 5; ++m) Traces.MarkerXText[m] = {'x', char('0' + m)};
    const std::array<std::string, 7> columns = MarkerReadoutColumns();
    EXPECT_EQ(columns[0], "x1\r\nx2\r\n3:<=2:   3.00dB\r\n4:-3:  250.00 kHz\r\nx5");
}

TEST_F(MarkerEditing, CaptionPiecesOfDeltasEdgesAndTimes) {
    UseMarkers({0, 3, 24, 103});
    Core.sUnit = 2;
    Traces.RefMarker = 1;
    Traces.LeftChar = 27;
    Traces.MarkerFreq[1] = 1e6;
    Traces.MarkerFreq[2] = 1.5e6;
    Traces.MarkerFreq[3] = 1.25e6;
    EXPECT_EQ(CaptionXPiece(2), "2:-1:   0.50 MHz");
    EXPECT_EQ(CaptionXPiece(3), "3\x1B   1.25 MHz");
    // A time delta of 10 ns on a cable of velocity factor 0.66: 1.9786 m, three digits.
    Core.TimeUnitIndex = 2;
    Traces.TRefMarker = 1;
    Traces.MarkerFreq[1] = 5e-9;
    Traces.MarkerFreq[4] = 15e-9;
    EXPECT_EQ(CaptionXPiece(4), "4:-1:  10.00 ns = 1.97 m");
    EXPECT_EQ(TimeDeltaDistance(-2e-6), "-395 m");
    EXPECT_EQ(TimeDeltaDistance(1e-3), "197 km");
}

TEST_F(MarkerEditing, ZeroSpanDeltaShowsATime) {
    UseMarkers({0, 3});
    Sweep.FStart = Sweep.FStop = 10e6;
    Traces.MarkerFreq[1] = 0;
    Traces.MarkerFreq[2] = 10;
    const std::string piece = CaptionXPiece(2);
    EXPECT_EQ(piece.substr(0, 6), "2:-1: ");
    EXPECT_EQ(piece.back(), 's');
}

TEST_F(MarkerEditing, ClipboardTableHasOneRowPerMarkerAndOneFieldPerShownTrace) {
    UseMarkers({0, 0});
    Traces.MarkerEnabled[4] = true;  // behind a free slot: not listed
    const std::array<std::string, 7> columns = {"1: 1MHz\r\n2: 2MHz", "  -3.0dB\r\n  4.0dB", "", "\x01 12\r\n-7", "", "", ""};
    const std::array<bool, 7> shown = {true, true, false, true, false, false, false};
    EXPECT_EQ(MarkerCaptionClipboardText(columns, shown), "1: 1MHz\t-3.0dB\t 12\r\n2: 2MHz\t 4.0dB\t-7\r\n");
    EXPECT_EQ(TrimReadoutField(" \t"), "");
}

// ---- Radar -----------------------------------------------------------------------------------

TEST_F(MarkerEditing, RadarPressAnglesTurnClockwiseFromTheTop) {
    struct Case {
        int32_t x, y;
        double angle;
    } cases[] = {{100, 20, 0}, {180, 100, 90}, {100, 180, 180}, {20, 100, 270}};
    Traces.AngStart[1] = 0;
    Traces.AngStop[1] = 2 * std::numbers::pi;
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RadarPressAngle(1, c.x, c.y, 200, 200, false, 0), c.angle);
    // A press on the wider rectangular diagram is shifted onto the centred chart.
    EXPECT_DOUBLE_EQ(RadarPressAngle(1, 280, 100, 200, 200, true, 400), 90);
    // A range of -90..90 degrees turns 270 into -90.
    Traces.AngStart[1] = -std::numbers::pi / 2;
    Traces.AngStop[1] = std::numbers::pi / 2;
    EXPECT_DOUBLE_EQ(RadarPressAngle(1, 20, 100, 200, 200, false, 0), -90);
}

TEST_F(MarkerEditing, RadarMarkersAddAndDrag) {
    OnlyTrace(2, 25, 1, clRed);
    Display.RadarShown = true;
    Traces.AngStart[2] = 0;
    Traces.AngStop[2] = std::numbers::pi;
    UseMarkers({0});
    // A delta after frequency markers only stays a normal radar marker with reference 1.
    ASSERT_TRUE(AddRadarMarker(203, [](int32_t) { return 42.0; }));
    EXPECT_EQ(Traces.MarkerKind[2], 200);
    EXPECT_EQ(Traces.PhiRefMarker, 1);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[2], 42);
    EXPECT_TRUE(Traces.MarkerSymbols[2][2].Visible);
    ASSERT_TRUE(AddRadarMarker(203, [](int32_t) { return 50.0; }));
    EXPECT_EQ(Traces.MarkerKind[3], 203);
    EXPECT_EQ(Traces.PhiRefMarker, 2);
    // Dragged far beyond the 0..180 degree range it stops at the end.
    Traces.DragStartValue = 42;
    DragRadarMarker(2, 2, 1000, 100);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[2], 180);
    DragRadarMarker(2, 2, 10, 100);  // a tenth of the width: 18 degrees
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[2], 60);
}

TEST_F(MarkerEditing, RadarMarkerWithoutRadarTraceKeepsItsOldValue) {
    Traces.MarkerFreq[1] = 33;
    ASSERT_TRUE(AddRadarMarker(200, [](int32_t) { return 99.0; }));
    EXPECT_TRUE(Traces.MarkerEnabled[1]);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 33);
    EXPECT_FALSE(Traces.MarkerSymbols[1][1].Visible);
    EXPECT_FALSE(AddOpeningAngleMarkers());
}

TEST_F(MarkerEditing, OpeningAngleGroupTakesOneDivision) {
    OnlyTrace(1, 26, 1, clRed);
    Display.TraceUnit[1] = "dB";
    Traces.YPerDiv[1] = 10;
    UseMarkers({0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(AddOpeningAngleMarkers());
    EXPECT_EQ(Traces.MarkerKind[9], 202);
    EXPECT_EQ(Traces.MarkerKind[12], 223);
    EXPECT_EQ(Traces.MarkerBWLevelStr, "10.00dB");
    EXPECT_FALSE(AddOpeningAngleMarkers());  // no four free slots any more
}

// ---- Frequency transfer ----------------------------------------------------------------------

TEST_F(MarkerEditing, TransferFrequencyAndMenuItems) {
    EXPECT_DOUBLE_EQ(MarkerTransferFrequency(100.47), 100.5);
    EXPECT_DOUBLE_EQ(MarkerTransferFrequency(7.1e6), 7.1e6);
    UseMarkers({0, 37, 102, 200});
    EXPECT_TRUE(FrequencyItemsOffered(1));
    EXPECT_TRUE(FrequencyItemsOffered(2));
    EXPECT_FALSE(FrequencyItemsOffered(3));
    EXPECT_FALSE(FrequencyItemsOffered(4));
    EXPECT_FALSE(FrequencyItemsOffered(0));
}

}  // namespace
}  // namespace quib
