// The data stream as the data client reads it: messages split anywhere, the header's forms,
// points out of order, and the messages that must be dropped without a trace.
#include "dataclient/DataStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace quib;

namespace {

std::string Msg(const std::string& text) { return text + std::string(1, '\0'); }
std::string Data(int index, double value) {
    std::string text = "data " + std::to_string(index) + " 1.0E+007";
    for (int k = 0; k < 8; ++k) text += " " + std::to_string(value + k);
    return Msg(text);
}

TEST(DataStream, AnySplitOfASweepGivesTheSameResult) {
    const std::string stream = Msg("sweep_start     3  1.000000E+007  6.000000E+007 49 ") + Data(0, 1) + Data(2, 3) +
                               Data(1, 2) + Msg("sweep_complete 0");
    for (size_t piece : {size_t(1), size_t(7), stream.size()}) {
        SCOPED_TRACE(piece);
        TDataStream s;
        for (size_t at = 0; at < stream.size(); at += piece) ASSERT_TRUE(s.Feed(stream.data() + at, std::min(piece, stream.size() - at)));
        ASSERT_TRUE(s.HaveHeader);
        EXPECT_EQ(s.Header.Points, 3);
        EXPECT_EQ(s.Header.SweepType, 1);
        EXPECT_EQ(s.Header.Mask, 3);
        EXPECT_DOUBLE_EQ(s.Header.Stop, 6e7);
        EXPECT_EQ(s.Contiguous, 2);
        EXPECT_TRUE(s.Complete);
        EXPECT_DOUBLE_EQ(s.Values[1][7], 9);
    }
}

TEST(DataStream, PointsCountOnlyWhenEveryEarlierOneArrived) {
    TDataStream s;
    const std::string text = Msg("sweep_start 4 1e6 2e6 1") + Data(0, 0) + Data(2, 0);
    s.Feed(text.data(), text.size());
    EXPECT_EQ(s.Contiguous, 0);
    EXPECT_EQ(s.Header.Mask, 0);
    const std::string more = Data(1, 0);
    s.Feed(more.data(), more.size());
    EXPECT_EQ(s.Contiguous, 2);
}

TEST(DataStream, ListedHeadersAndTheResendMask) {
    TDataStream s;
    // 16 * 16776961 + 3: the first copy's "send again" asks for all four parameters.
    const std::string text = Msg("sweep_start 5 1e6 9e6 268431379 2 1e6 2e6 2 5e6 9e6 3");
    s.Feed(text.data(), text.size());
    ASSERT_TRUE(s.HaveHeader);
    EXPECT_EQ(s.Header.SweepType, 3);
    EXPECT_EQ(s.Header.Mask, 15);
    ASSERT_EQ(s.Header.Segments.size(), 2u);
    EXPECT_EQ(s.Header.Segments[1].Count, 3);
}

TEST(DataStream, MessagesThatDoNotReadAreDropped) {
    const char* const dropped[] = {
        "sweep_start 0 1e6 2e6 1",                        // no points
        "sweep_start 1048577 1e6 2e6 1",                  // too many
        "sweep_start 3 1e6 2e6 4",                        // no such sweep type
        "sweep_start 3 1e6 nan 1",                        // no number
        "sweep_start 5 1e6 9e6 3 2 1e6 2e6 2 5e6 9e6 2",  // segments that do not sum up
        "sweep_start 5 1e6 9e6 3 3 1e6 2e6 2",            // fewer segments than announced
        "bogus 1 2 3",
    };
    for (const char* message : dropped) {
        SCOPED_TRACE(message);
        TDataStream s;
        const std::string text = Msg(message);
        s.Feed(text.data(), text.size());
        EXPECT_FALSE(s.HaveHeader);
        EXPECT_TRUE(s.Values.empty());
    }
    TDataStream s;
    const std::string start = Msg("sweep_start 2 1e6 2e6 1");
    s.Feed(start.data(), start.size());
    for (const std::string& bad : {Data(2, 0), Data(-1, 0), Msg("data 0 1e6 1 2 3"), Msg("data 0 1e6 1 2 3 4 5 6 7 x"),
                                   Msg("data 0 1e6 1 2 3 4 5 6 7 inf")}) {
        s.Feed(bad.data(), bad.size());
        EXPECT_EQ(s.Contiguous, -1) << bad;
    }
}

TEST(DataStream, AnOversizedMessageDropsTheConnection) {
    TDataStream s;
    const std::string start = Msg("sweep_start 2 1e6 2e6 1") + Data(0, 0);
    s.Feed(start.data(), start.size());
    const std::string huge(MaxStreamMessage + 1, 'x');
    EXPECT_FALSE(s.Feed(huge.data(), huge.size()));
    EXPECT_TRUE(s.Values.empty());
    // The next connection reads again.
    EXPECT_TRUE(s.Feed(start.data(), start.size()));
    EXPECT_EQ(s.Contiguous, 0);
}

TEST(DataStream, AStopEndsTheSweep) {
    TDataStream s;
    const std::string text = Msg("sweep_start 2 1e6 2e6 1") + Data(0, 0) + Msg("sweep_stopped ");
    s.Feed(text.data(), text.size());
    EXPECT_TRUE(s.Stopped);
    EXPECT_FALSE(s.Complete);
}

}  // namespace
