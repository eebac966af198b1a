// tests/display/timedomain/TimeMarkersTest.cpp
#include "display/timedomain/TimeMarkers.h"

#include "core/Rounding.h"
#include "display/timedomain/TimeDomain.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

// Traces 1 and 2 show their own time-domain views over 0 .. 10 ns.
class TimeMarkers : public ::testing::Test {
protected:
    void SetUp() override {
        Traces.TraceEnabled = {false, true, true, true, false, false, false};
        Traces.TraceType = {0, TimeDomainBlock(1), TimeDomainBlock(2), 0, 3, 4, 5};
        Display.TStart = 0;
        Display.TStop = 10e-9;
    }
};

TEST_F(TimeMarkers, NewMarkerOnEveryTimeDomainTraceAtThePressTime) {
    ASSERT_TRUE(AddTimeMarker(TTimeMarkerCommand::Normal, 250, 1000));
    EXPECT_TRUE(Traces.MarkerEnabled[1]);
    EXPECT_EQ(Traces.MarkerKind[1], NormalTimeMarkerKind);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 2.5e-9);
    EXPECT_TRUE(Traces.MarkerSymbols[1][1].Visible);
    EXPECT_TRUE(Traces.MarkerSymbols[2][1].Visible);
    EXPECT_FALSE(Traces.MarkerSymbols[3][1].Visible);  // a frequency view
    ASSERT_TRUE(AddTimeMarker(TTimeMarkerCommand::Maximum, 0, 1000));
    EXPECT_EQ(Traces.MarkerKind[2], MaximumTimeMarkerKind);
}

TEST_F(TimeMarkers, WithoutTimeDomainTraceTheTimeStays) {
    Traces.TraceType = {0, 0, 1, 2, 3, 4, 5};
    Traces.MarkerFreq[1] = 7e-9;
    ASSERT_TRUE(AddTimeMarker(TTimeMarkerCommand::Normal, 250, 1000));
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 7e-9);
}

TEST_F(TimeMarkers, DeltaReferenceIsTheHighestEarlierNonDeltaTimeMarker) {
    struct Case {
        std::vector<int32_t> before;  // kinds of markers 1.. in use
        int32_t kind, reference;
    } cases[] = {
        {{}, NormalTimeMarkerKind, 1},                                   // marker 1: always normal
        {{2}, NormalTimeMarkerKind, 1},                                  // only a frequency marker
        {{DeltaTimeMarkerKind}, NormalTimeMarkerKind, 1},                // only delta time markers
        {{100, 102, 2}, DeltaTimeMarkerKind, 2},
        {{102, 100, DeltaTimeMarkerKind}, DeltaTimeMarkerKind, 2},
    };
    for (const auto& c : cases) {
        Traces.Reset();
        SetUp();
        Traces.TRefMarker = 9;
        for (size_t j = 0; j < c.before.size(); ++j) {
            Traces.MarkerEnabled[j + 1] = true;
            Traces.MarkerKind[j + 1] = c.before[j];
        }
        ASSERT_TRUE(AddTimeMarker(TTimeMarkerCommand::Delta, 10, 100));
        const size_t m = c.before.size() + 1;
        EXPECT_EQ(Traces.MarkerKind[m], c.kind) << m;
        EXPECT_EQ(Traces.TRefMarker, c.reference) << m;
    }
}

TEST_F(TimeMarkers, NoFreeSlotChangesNothing) {
    for (size_t m = 1; m <= 12; ++m) {
        Traces.MarkerEnabled[m] = true;
        Traces.MarkerKind[m] = 0;
    }
    EXPECT_FALSE(AddTimeMarker(TTimeMarkerCommand::Normal, 10, 100));
    for (size_t m = 1; m <= 12; ++m) EXPECT_EQ(Traces.MarkerKind[m], 0);
}

TEST_F(TimeMarkers, StepsOverOtherKinds) {
    const int32_t kinds[] = {100, 2, 103, 102, 250};
    for (size_t j = 0; j < 5; ++j) {
        Traces.MarkerEnabled[j + 1] = true;
        Traces.MarkerKind[j + 1] = kinds[j];
    }
    EXPECT_EQ(StepTimeMarker(1, true), 3);
    EXPECT_EQ(StepTimeMarker(3, true), 4);
    EXPECT_EQ(StepTimeMarker(4, true), 4);  // the highest: unchanged
    EXPECT_EQ(StepTimeMarker(4, false), 3);
    EXPECT_EQ(StepTimeMarker(1, false), 1);
}

TEST_F(TimeMarkers, TypedTimeInTheUnit) {
    Core.TimeUnitIndex = 2;  // ns
    ASSERT_TRUE(SetTimeMarkerText(1, "2.5"));
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 2.5e-9);
    // Shown in ps it reads 2500.
    Core.TimeUnitIndex = 1;
    EXPECT_DOUBLE_EQ(RoundTimeValue(Traces.MarkerFreq[1]), 2500);
    for (const char* bad : {"", "-", "2.5x", "e"}) {
        EXPECT_FALSE(SetTimeMarkerText(1, bad)) << bad;
        EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 2.5e-9) << bad;
    }
}

}  // namespace
}  // namespace quib
