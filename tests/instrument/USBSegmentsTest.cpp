#include "instrument/USBSegments.h"

#include "SweepFixtures.h"
#include "tests/support/InstrumentViews.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

struct TExpectedSegment {
    int32_t points;
    double startMHz, stopMHz;
    int32_t multLO, multRF;
    double premult;
};

class USBSegmentTable : public ::testing::Test {
protected:
    void SetUp() override {
        test::SetUpHandWorkedSweep();
        // Automatic premultiplier: the table's frequencies are multiples of the 12 MHz clock,
        // and so are the segments' (h = DDS2Clock).
        Core.AutoPremultiplier = true;
        Core.PremultiplierIndex = 10;
        Sweep.DDSAutoMult = true;
        Core.ActiveMultipliers = {
            {0, 6, 5, 2, 0}, {1.05, 10, 9, 3, 1}, {2.05, 20, 19, 4, 3}, {1e99, 20, 19, 4, 3}};
    }

    static void ExpectSegments(const std::vector<TExpectedSegment>& expected) {
        const taSegBuf& segments = Instrument.USBSegments;
        ASSERT_EQ(segments.size(), expected.size());
        EXPECT_EQ(Instrument.USBSegmentCount, static_cast<int32_t>(expected.size()));
        const double h = USBSegmentClock();
        for (size_t k = 0; k < expected.size(); ++k) {
            const TExpectedSegment& e = expected[k];
            EXPECT_EQ(segments[k].PointCount, e.points) << "segment " << k;
            EXPECT_NEAR(segments[k].Start * h, e.startMHz * 1e6, 1e-3) << "segment " << k;
            EXPECT_NEAR(segments[k].Stop * h, e.stopMHz * 1e6, 1e-3) << "segment " << k;
            EXPECT_EQ(segments[k].MultLO, e.multLO) << "segment " << k;
            EXPECT_EQ(segments[k].MultRF, e.multRF) << "segment " << k;
            EXPECT_EQ(segments[k].Premult, e.premult) << "segment " << k;
        }
    }
};

TEST_F(USBSegmentTable, LinearSweepSplitsBelowEachRowEdge) {
    // 6 to 30 MHz in 1 MHz steps; the rows begin at 12.6 MHz and 24.6 MHz.
    Sweep.NumPoints = 25;
    Sweep.FStart = 6e6;
    Sweep.FStop = 30e6;
    ASSERT_TRUE(BuildUSBSegmentTable());
    EXPECT_EQ(Instrument.USBSegmentMode, 0);
    EXPECT_EQ(Instrument.USBExtraEndPoints, 1);
    // The last segment runs one point (one step) beyond the sweep.
    ExpectSegments({{7, 6, 12, 6, 5, 2}, {12, 13, 24, 10, 9, 3}, {6 + 1, 25, 31, 20, 19, 4}});
    EXPECT_EQ(Instrument.USBSegments[2].PremultIndex, 3);
}

TEST_F(USBSegmentTable, LogarithmicSweepSplitsBelowEachRowEdge) {
    Core.ActiveMultipliers = {{0, 6, 5, 2, 0}, {1.0, 10, 9, 3, 1}, {50, 20, 19, 4, 3}, {1e99, 20, 19, 4, 3}};
    Sweep.SweepType = 2;
    Sweep.NumPoints = 4;  // 1, 10, 100, 1000 MHz; the rows begin at 12 MHz and 600 MHz
    Sweep.FStart = 1e6;
    Sweep.FStop = 1e9;
    ASSERT_TRUE(BuildUSBSegmentTable());
    EXPECT_EQ(Instrument.USBSegmentMode, 1);
    // A last segment of one point has no ratio of its own: the extra point repeats it.
    ExpectSegments({{2, 1, 10, 6, 5, 2}, {1, 100, 100, 10, 9, 3}, {1 + 1, 1000, 1000, 20, 19, 4}});
}

TEST_F(USBSegmentTable, ListedSweepSplitsEachListSegmentFromTheFirstRow) {
    Sweep.SweepType = 3;
    Sweep.TimePerPointMs = 0.5;  // two extra points
    Sweep.ListSegments = {{10e6, 16e6, 4, 1e6}, {2e6, 4e6, 3, 1e6}};
    ASSERT_TRUE(BuildUSBSegmentTable());
    EXPECT_EQ(Instrument.USBExtraEndPoints, 2);
    // The second list segment lies below the first: its row search starts again at row 0.
    ExpectSegments({{2, 10, 12, 6, 5, 2}, {2, 14, 16, 10, 9, 3}, {3 + 2, 2, 6, 6, 5, 2}});
}

TEST_F(USBSegmentTable, OnePointSweepHasNoStep) {
    Sweep.NumPoints = 1;
    Sweep.FStart = Sweep.FStop = 20e6;
    ASSERT_TRUE(BuildUSBSegmentTable());
    ExpectSegments({{1 + 1, 20, 20, 10, 9, 3}});
}

TEST_F(USBSegmentTable, FixedMultipliersGiveOneSegmentPerSweepOrListSegment) {
    Sweep.DDSAutoMult = false;
    Core.AutoPremultiplier = false;
    Core.PremultiplierIndex = 1;  // premultiplier 3: h = 36 MHz
    Core.DDS1Mult = 9;
    Core.DDS2Mult = 10;
    Sweep.NumPoints = 201;
    Sweep.FStart = 1e6;
    Sweep.FStop = 100e6;
    // The last point lies one or two steps (0.495 MHz) beyond the stop, as the time per point asks.
    struct Case { double pointMs; int32_t extra; } cases[] = {{10, 1}, {2, 1}, {1, 2}, {0.5, 2}};
    for (const auto& c : cases) {
        Sweep.TimePerPointMs = c.pointMs;
        ASSERT_TRUE(BuildUSBSegmentTable());
        EXPECT_EQ(Instrument.USBExtraEndPoints, c.extra);
        ExpectSegments({{201 + c.extra, 1, 100 + 0.495 * c.extra, 9, 10, 3}});
    }

    Sweep.SweepType = 3;
    Sweep.TimePerPointMs = 10;
    Sweep.ListSegments = {{1e6, 2e6, 11, 1e6}, {5e6, 5e6, 1, 1e6}};
    ASSERT_TRUE(BuildUSBSegmentTable());
    ExpectSegments({{11, 1, 2, 9, 10, 3}, {1 + 1, 5, 5, 9, 10, 3}});
}

TEST_F(USBSegmentTable, FixedLogarithmicSweepFromZeroStartsAtOneClockUnit) {
    Sweep.DDSAutoMult = false;
    Sweep.SweepType = 2;
    Sweep.NumPoints = 3;
    Sweep.FStart = 0;
    Sweep.FStop = 1e6;
    ASSERT_TRUE(BuildUSBSegmentTable());
    const TUSBSegment& s = Instrument.USBSegments.at(0);
    EXPECT_DOUBLE_EQ(s.Start, 1 / 12e6);
    // Extended by one point of the same ratio: 1 Hz, 1 kHz, 1 MHz, then 1 GHz.
    EXPECT_NEAR(s.Stop * 12e6, 1e9, 1);
    EXPECT_EQ(s.PointCount, 4);
}

TEST_F(USBSegmentTable, NothingToBuildLeavesAnEmptyTable) {
    struct Case { const char* what; bool autoMult; int32_t sweepType; } cases[] = {
        {"empty list, automatic multipliers", true, 3},
        {"empty list, fixed multipliers", false, 3},
        {"unknown sweep type", true, 4},
    };
    for (const auto& c : cases) {
        Instrument.USBSegments.assign(2, TUSBSegment{5, 1, 1, 1, 2, 3, 1});
        Instrument.USBSegmentCount = 2;
        Sweep.DDSAutoMult = c.autoMult;
        Sweep.SweepType = c.sweepType;
        EXPECT_FALSE(BuildUSBSegmentTable()) << c.what;
        EXPECT_TRUE(Instrument.USBSegments.empty()) << c.what;
        EXPECT_EQ(Instrument.USBSegmentCount, 0) << c.what;
    }
}

TEST_F(USBSegmentTable, SweepBeyondTheMultiplierTableIsRefused) {
    const std::string RefusedText = "Error: Clock multiplier table does not cover the sweep!";
    test::TRecordingInstrumentView view;
    const TMultipliersAy noTable{};
    const TMultipliersAy oneRow{{0, 6, 5, 2, 0}};
    const TMultipliersAy endsAt2{{0, 6, 5, 2, 0}, {1.0, 10, 9, 3, 1}, {2.0, 20, 19, 4, 3}};
    struct Case { const char* what; TMultipliersAy table; int32_t sweepType; double fStart; } cases[] = {
        {"empty table", noTable, 1, 6e6},
        {"a single row", oneRow, 1, 6e6},
        {"linear sweep reaching the last edge", endsAt2, 1, 6e6},
        {"linear sweep starting beyond the last edge", endsAt2, 1, 25e6},
        {"logarithmic sweep reaching the last edge", endsAt2, 2, 6e6},
        {"listed sweep reaching the last edge", endsAt2, 3, 6e6},
    };
    for (const auto& c : cases) {
        view.Status.clear();
        Core.ActiveMultipliers = c.table;
        Sweep.SweepType = c.sweepType;
        Sweep.NumPoints = 25;
        Sweep.FStart = c.fStart;
        Sweep.FStop = 30e6;
        Sweep.ListSegments = {{c.fStart, 30e6, 25, 1e6}};
        EXPECT_FALSE(BuildUSBSegmentTable()) << c.what;
        EXPECT_TRUE(Instrument.USBSegments.empty()) << c.what;
        EXPECT_EQ(Instrument.USBSegmentCount, 0) << c.what;
        EXPECT_EQ(view.Status, std::vector<std::string>{RefusedText}) << c.what;
    }
}

TEST(BuildPointStartTicks, HandWorkedSweepTimeline) {
    test::SetUpHandWorkedSweep();
    Core.PerfFrequency = 1000000000;
    ASSERT_TRUE(BuildUSBSegmentTable());
    ASSERT_TRUE(BuildPointStartTicks());
    // Two pre-points, then points 0..4 and the extra point every 10 ms, the end 10 ms later.
    EXPECT_EQ(Instrument.PointStartTicks,
              (std::vector<int64_t>{30000000, 40000000, 50000000, 60000000, 70000000, 80000000, 90000000}));
}

TEST(BuildPointStartTicks, OnePointSegmentsAndGaps) {
    Core.PerfFrequency = 1000;  // ticks are milliseconds
    Sweep.TimePerPointMs = 1;
    Instrument.USBPrePoints = 1;
    Instrument.USBGapPoints = 2;
    Instrument.USBSegments = {{2, 1, 1, 1, 2, 1, 0}, {1, 1, 1, 3, 3, 1, 0}, {3, 1, 1, 4, 6, 1, 0}};
    Instrument.USBSegmentCount = 3;
    ASSERT_TRUE(BuildPointStartTicks());
    // The one-point segment takes two point times; every segment is followed by two gap points.
    EXPECT_EQ(Instrument.PointStartTicks, (std::vector<int64_t>{2, 3, 7, 10, 11, 12, 13}));

    Instrument.USBSegmentCount = 0;
    EXPECT_FALSE(BuildPointStartTicks());
}

}  // namespace
