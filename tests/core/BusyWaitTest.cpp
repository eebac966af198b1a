#include "core/BusyWait.h"

#include "core/DebugLog.h"
#include "state/CoreState.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using namespace quib;

namespace {

// A counter that moves on by one millisecond at every reading.
std::atomic<int64_t> FakeNow{0};
int64_t SteppingCounter() { return FakeNow += 1000000; }

// A counter that stands still for its first readings, then moves on by one tick.
std::atomic<int> Readings{0};
int64_t LateCounter() { return ++Readings > 3 ? 1 : 0; }

class WaitMsTest : public ::testing::Test {
protected:
    void SetUp() override { Core.PerfFrequency = 1000000000; }
    void TearDown() override { SetPerfCounterSource(nullptr); }
};

}  // namespace

TEST_F(WaitMsTest, WaitsMoreThanTheTimeOnTheCounter) {
    SetPerfCounterSource(SteppingCounter);
    for (double ms : {0.5, 1.0, 10.0, 25.0}) {
        const int64_t before = FakeNow;
        WaitMs(ms);
        const double waited = (FakeNow - before) / 1e6;
        EXPECT_GT(waited, ms);
        EXPECT_LE(waited, ms + 2);  // the first reading after the time is up ends the wait
    }
}

TEST_F(WaitMsTest, ZeroEndsWhenTheCounterHasMoved) {
    Readings = 0;
    SetPerfCounterSource(LateCounter);
    WaitMs(0);
    EXPECT_EQ(Readings, 4);  // the start reading, two standing still, the one that moved
}

TEST_F(WaitMsTest, PostedEventsRunInsideTheWait) {
    SetPerfCounterSource(SteppingCounter);
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    WaitMs(50);
    EXPECT_TRUE(ran);
}
