// tests/display/traces/MarkerModelTest.cpp
#include "display/traces/MarkerModel.h"

#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/support/DisplayViews.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quib {
namespace {

using namespace test;

class MarkerModel : public ::testing::Test {
protected:
    TRecordingMarkerView View;
    void SetUp() override {
        LinearSweep(101, 1e6, 2e6);
        OnlyTrace(1, 0, 0, clBlue);
        Display.FreqShown = true;
    }
    // Markers 1.. in use with these kinds, each with x value 1 MHz + its number kHz.
    static void UseMarkers(const std::vector<int32_t>& kinds) {
        for (size_t i = 0; i < kinds.size(); ++i) {
            const int32_t m = int32_t(i) + 1;
            Traces.MarkerEnabled[m] = true;
            Traces.MarkerKind[m] = kinds[i];
            Traces.MarkerFreq[m] = 1e6 + 1e3 * m;
            Traces.MarkerValueText[1][m] = "value " + std::to_string(m);
        }
    }
    static std::vector<int32_t> KindsInUse() {
        std::vector<int32_t> kinds;
        for (int32_t m = 1; m <= MaxMarkers; ++m)
            if (Traces.MarkerEnabled[m]) kinds.push_back(Traces.MarkerKind[m]);
        return kinds;
    }
};

TEST_F(MarkerModel, EveryAdderRefusesWhenTwelveMarkersAreInUse) {
    const std::vector<std::function<bool()>> adders = {
        [] { return AddMarker(10, 100); },
        [] { return AddDeltaMarker(10, 100); },
        [] { return AddSearchMarker(2); },
        [] { return AddLevelMarkers(TLevelGroup::AbsoluteLeft); },
        [] { return AddLevelMarkers(TLevelGroup::MaxRightDown); },
    };
    UseMarkers(std::vector<int32_t>(12, 0));
    for (size_t i = 0; i < adders.size(); ++i) {
        View.Status.clear();
        Display.RedrawRequested = false;
        EXPECT_FALSE(adders[i]()) << i;
        ASSERT_EQ(View.Status.size(), 1u) << i;
        EXPECT_EQ(View.Status[0], "Cannot add new marker! Maximum number of markers (12) reached!");
        EXPECT_FALSE(Display.RedrawRequested) << i;
        EXPECT_EQ(KindsInUse(), std::vector<int32_t>(12, 0)) << i;
    }
}

TEST_F(MarkerModel, GroupsNeedTheirSlotsBehindTheFirstFreeOne) {
    UseMarkers(std::vector<int32_t>(8, 0));
    ASSERT_TRUE(AddLevelMarkers(TLevelGroup::Bandpass));
    EXPECT_EQ(KindsInUse(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 2, 21, 22, 23}));

    ClearAllMarkers();
    UseMarkers(std::vector<int32_t>(9, 0));
    View.Status.clear();
    EXPECT_FALSE(AddLevelMarkers(TLevelGroup::Bandstop));   // slots 10..13 do not exist
    EXPECT_EQ(View.Status.size(), 1u);
    ASSERT_TRUE(AddLevelMarkers(TLevelGroup::MinLeftUp));   // a pair still fits into 10, 11
    EXPECT_TRUE(Traces.MarkerEnabled[10] && Traces.MarkerEnabled[11] && !Traces.MarkerEnabled[12]);
    EXPECT_EQ(Traces.MarkerKind[10], 4);
    EXPECT_EQ(Traces.MarkerKind[11], 34);
}

TEST_F(MarkerModel, LevelGroupsTakeOneDivisionOfTheLowestTraceWithAScale) {
    // Trace 1 on the Smith chart has no value scale; trace 2 in dB gives the level.
    OnlyTrace(1, 1, 1, clBlue);
    Traces.TraceEnabled[2] = true;
    Traces.DisplayType[2] = 0;
    Traces.YPerDiv[2] = 3;
    Display.TraceUnit[2] = "dB";
    ASSERT_TRUE(AddLevelMarkers(TLevelGroup::Bandpass));
    EXPECT_EQ(Traces.MarkerBWLevel, 3);
    EXPECT_EQ(Traces.MarkerBWLevelStr, " 3.00dB");
    ASSERT_TRUE(AddLevelMarkers(TLevelGroup::Bandstop));
    EXPECT_EQ(Traces.MarkerBNLevelStr, " 3.00dB");
    ASSERT_TRUE(AddLevelMarkers(TLevelGroup::AbsoluteRight));
    EXPECT_EQ(Traces.MarkerAbsLevel, -3);
    EXPECT_EQ(KindsInUse(), (std::vector<int32_t>{2, 21, 22, 23, 4, 31, 32, 33, 37}));

    // Without a trace that qualifies nothing changes and nothing is said.
    ClearAllMarkers();
    Traces.TraceMarkersEnabled[2] = false;
    View.Status.clear();
    EXPECT_FALSE(AddLevelMarkers(TLevelGroup::MaxLeftDown));
    EXPECT_TRUE(KindsInUse().empty());
    EXPECT_TRUE(View.Status.empty());
    EXPECT_EQ(Traces.MarkerDownLLevel, 0);
}

TEST_F(MarkerModel, APressPlacesANormalMarkerOnTheAxis) {
    ASSERT_TRUE(AddMarker(100, 400));
    EXPECT_EQ(Traces.MarkerKind[1], 0);
    EXPECT_DOUBLE_EQ(Traces.MarkerPos[1], 0.25);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 1.25e6);
    EXPECT_TRUE(Traces.MarkerSymbols[1][1].Visible);
    EXPECT_TRUE(Display.RedrawRequested);

    // Zero span: the x value is the point position over the whole sweep.
    Display.DispFStop = Display.DispFStart;
    ASSERT_TRUE(AddMarker(100, 400));
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[2], 25);

    // Every trace shows its own time-domain view: the slot is taken, its old x value stays.
    for (int32_t t = 1; t <= 6; ++t) Traces.TraceType[t] = 38 + t;
    Traces.MarkerFreq[3] = 7;
    Traces.MarkerPos[3] = 0.7;
    ASSERT_TRUE(AddMarker(100, 400));
    EXPECT_TRUE(Traces.MarkerEnabled[3]);
    EXPECT_EQ(Traces.MarkerFreq[3], 7);
    EXPECT_EQ(Traces.MarkerPos[3], 0.7);
    EXPECT_FALSE(Traces.MarkerSymbols[1][3].Visible);
}

TEST_F(MarkerModel, ADeltaMarkerRefersToTheHighestEarlierFrequencyMarker) {
    struct Case { std::vector<int32_t> before; int32_t kind, ref; bool isRef; } cases[] = {
        {{}, 0, 1, false},                  // into slot 1: normal, reference 1
        {{3}, 0, 1, false},                 // only deltas before it
        {{200, 202}, 0, 1, false},          // radar markers are no reference
        {{0, 3}, 3, 1, true},
        {{0, 2, 21, 22, 23, 3}, 3, 5, true},  // a level marker is a reference
    };
    for (const Case& c : cases) {
        ClearAllMarkers();
        UseMarkers(c.before);
        Traces.RefMarker = 9;
        ASSERT_TRUE(AddDeltaMarker(50, 100));
        const int32_t m = int32_t(c.before.size()) + 1;
        EXPECT_EQ(Traces.MarkerKind[m], c.kind) << m;
        EXPECT_EQ(Traces.RefMarker, c.ref) << m;
        EXPECT_EQ(Traces.IsRefMarker, c.isRef) << m;
    }
}

TEST_F(MarkerModel, RemovingAMemberRemovesItsGroupAndMovesTheRestDown) {
    // The first marker behind the group moves from slot From to slot To with its value and text.
    struct Case { std::vector<int32_t> kinds; int32_t pos; std::vector<int32_t> left; int32_t from, to; } cases[] = {
        {{0, 2, 21, 22, 23, 0, 3}, 3, {0, 0, 3}, 6, 2},      // bandpass edge: slots 2..5 go
        {{0, 2, 21, 22, 23, 0}, 5, {0, 0}, 6, 2},            // bandpass centre
        {{0, 4, 34, 0}, 3, {0, 0}, 4, 2},                     // min left up edge with its minimum
        {{0, 4, 35, 0}, 2, {0, 0}, 4, 2},                     // the minimum with its edge
        {{2, 25, 0}, 2, {0}, 3, 1},                           // max right down edge
        {{0, 202, 221, 222, 223, 0}, 4, {0, 0}, 6, 2},        // radar opening angle
        {{0, 2, 0}, 2, {0, 0}, 3, 2},                         // a lone maximum
    };
    for (const Case& c : cases) {
        ClearAllMarkers();
        UseMarkers(c.kinds);
        const double movedFreq = Traces.MarkerFreq[c.from];
        RemoveMarker(c.pos);
        EXPECT_EQ(KindsInUse(), c.left) << c.pos;
        EXPECT_EQ(Traces.MarkerFreq[c.to], movedFreq) << c.pos;
        EXPECT_EQ(Traces.MarkerValueText[1][c.to], "value " + std::to_string(c.from)) << c.pos;
    }
    // A free slot (a press below the caption's last line) removes nothing.
    ClearAllMarkers();
    UseMarkers({0, 0});
    RemoveMarker(3);
    EXPECT_EQ(KindsInUse(), (std::vector<int32_t>{0, 0}));
}

TEST_F(MarkerModel, RemovalRepairsTheDeltaReference) {
    struct Case { std::vector<int32_t> kinds; int32_t ref, pos; std::vector<int32_t> left; int32_t refAfter; } cases[] = {
        {{0, 0, 3}, 2, 2, {0, 3}, 1},        // reference at or above the delta's new slot: the one below
        {{0, 0, 0, 3}, 1, 2, {0, 0, 3}, 1},  // a lower reference keeps its number
        {{3, 0, 3}, 2, 2, {3, 0}, 2},        // no candidate below the last delta: it becomes normal
        {{0, 3}, 1, 1, {0}, 1},              // the delta moves into slot 1 and becomes normal
    };
    for (const Case& c : cases) {
        ClearAllMarkers();
        UseMarkers(c.kinds);
        Traces.RefMarker = c.ref;
        RemoveMarker(c.pos);
        EXPECT_EQ(KindsInUse(), c.left) << c.pos;
        EXPECT_EQ(Traces.RefMarker, c.refAfter) << c.pos;
    }
}

TEST_F(MarkerModel, ClearingLastAndAll) {
    UseMarkers({0, 2, 3});
    Traces.MarkerSymbols[1][3].Visible = true;
    Traces.TrackedMarker = 3;
    Traces.IsRefMarker = true;
    ClearLastMarker();
    EXPECT_FALSE(Traces.MarkerEnabled[3]);
    EXPECT_EQ(Traces.MarkerKind[3], 3);   // the kind stays in the free slot
    EXPECT_FALSE(Traces.MarkerSymbols[1][3].Visible);
    EXPECT_EQ(Traces.TrackedMarker, -1);
    EXPECT_EQ(View.Status.back(), "");

    Traces.MarkerSymbols[1][1].Visible = true;
    Traces.RadarDragSymbols[2][2].Visible = true;
    Display.RedrawRequested = false;
    ClearAllMarkers();
    EXPECT_TRUE(KindsInUse().empty());
    EXPECT_EQ(Traces.MarkerKind[2], 0);
    EXPECT_FALSE(Traces.MarkerSymbols[1][1].Visible);
    EXPECT_FALSE(Traces.RadarDragSymbols[2][2].Visible);
    EXPECT_EQ(Traces.MarkerValueText[1][1], "");
    EXPECT_FALSE(Traces.IsRefMarker);
    EXPECT_TRUE(Display.RedrawRequested);
}

TEST_F(MarkerModel, WhichTraceShowsWhichMarker) {
    struct Case { int32_t format, source, kind; bool freqShown, radarShown, allowed; } cases[] = {
        {0, 0, 0, true, false, true},
        {0, 0, 0, false, false, false},     // no frequency trace shown by the last redraw
        {0, 0, 200, true, true, false},
        {24, 0, 5, true, false, true},      // polar traces take frequency markers
        {27, 0, 0, true, false, false},     // the LCR readout takes none
        {25, 0, 200, false, true, true},
        {26, 0, 203, false, false, false},
        {26, 0, 0, true, true, false},
        {0, 39, 100, false, false, true},   // trace 1 on its own time-domain view
        {0, 39, 0, true, false, false},
        {0, 40, 0, true, false, true},      // another trace's time-domain data is plain data
    };
    UseMarkers({0});
    for (const Case& c : cases) {
        Traces.DisplayType[1] = c.format;
        Traces.TraceType[1] = c.source;
        Traces.MarkerKind[1] = c.kind;
        Display.FreqShown = c.freqShown;
        Display.RadarShown = c.radarShown;
        EXPECT_EQ(MarkerSymbolAllowed(1, 1), c.allowed) << c.format << " " << c.kind;
    }
    Traces.DisplayType[1] = 0;
    Traces.TraceType[1] = 0;
    Traces.MarkerKind[1] = 0;
    Display.FreqShown = true;
    EXPECT_TRUE(MarkerSymbolAllowed(1, 1));
    Traces.TraceMarkersEnabled[1] = false;
    EXPECT_FALSE(MarkerSymbolAllowed(1, 1));
    Traces.TraceMarkersEnabled[1] = true;
    EXPECT_FALSE(MarkerSymbolAllowed(2, 1));   // trace 2 not shown
    EXPECT_FALSE(MarkerSymbolAllowed(1, 2));   // marker 2 not in use
    EXPECT_FALSE(MarkerSymbolAllowed(0, 1));
    EXPECT_FALSE(MarkerSymbolAllowed(1, 13));
}

TEST_F(MarkerModel, CaptionLinesAndDoubleClicks) {
    EXPECT_EQ(CaptionLineMarker(5, 60), 0);   // no marker in use
    UseMarkers({0, 2, 103});
    struct { int32_t y, marker; } lines[] = {{0, 1}, {19, 1}, {20, 2}, {59, 3}, {60, 0}, {-1, 0}};
    for (const auto& l : lines) EXPECT_EQ(CaptionLineMarker(l.y, 60), l.marker) << l.y;

    struct Case { int32_t kind; TMarkerWindowRequest::TWindow window; bool edit; } cases[] = {
        {0, TMarkerWindowRequest::MarkerReadout, true},
        {2, TMarkerWindowRequest::MarkerReadout, false},
        {37, TMarkerWindowRequest::MarkerReadout, false},
        {100, TMarkerWindowRequest::TimeMarker, true},
        {103, TMarkerWindowRequest::TimeMarker, false},
        {200, TMarkerWindowRequest::None, false},
    };
    for (const Case& c : cases) {
        Traces.MarkerKind[2] = c.kind;
        const TMarkerWindowRequest r = MarkerDoubleClick(4, 2);
        EXPECT_EQ(r.Window, c.window) << c.kind;
        EXPECT_EQ(r.EditEnabled, c.edit) << c.kind;
        if (c.window != TMarkerWindowRequest::None) {
            EXPECT_EQ(r.Trace, 4);
            EXPECT_EQ(r.Marker, 2);
        }
    }
}

TEST_F(MarkerModel, MarkersPlacedByFrequencyOrPoint) {
    UseMarkers({0});
    SetMarkerFrequency(1, 1.5e6);
    EXPECT_EQ(Traces.MarkerFreq[1], 1.5e6);
    EXPECT_DOUBLE_EQ(Traces.MarkerPos[1], 0.5);
    SetMarkerPoint(1, 20);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 1.2e6);
    EXPECT_DOUBLE_EQ(Traces.MarkerPos[1], 0.2);
    SetMarkerPoint(1, 101);   // beyond the sweep: unchanged
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 1.2e6);
    Display.DispFStop = Display.DispFStart;
    SetMarkerPoint(1, 30);
    EXPECT_EQ(Traces.MarkerFreq[1], 30);
    EXPECT_DOUBLE_EQ(Traces.MarkerPos[1], 0.3);
}

}  // namespace
}  // namespace quib
