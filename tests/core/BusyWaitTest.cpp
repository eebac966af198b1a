#include "core/BusyWait.h"

#include "state/CoreState.h"
#include "tests/support/FakeClock.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace quib;

namespace {

class WaitMsTest : public ::testing::Test {
protected:
    void SetUp() override { Core.PerfFrequency = 1000000000; }
};

}  // namespace

TEST_F(WaitMsTest, WaitsMoreThanTheTimeOnTheCounter) {
    test::TFakePerfCounter counter{0, 1000000};  // one millisecond on at every reading
    for (double ms : {0.5, 1.0, 10.0, 25.0}) {
        const int64_t before = counter.Now();
        WaitMs(ms);
        const double waited = (counter.Now() - before) / 1e6;
        EXPECT_GT(waited, ms);
        EXPECT_LE(waited, ms + 2);  // the first reading after the time is up ends the wait
    }
}

TEST_F(WaitMsTest, ZeroEndsWhenTheCounterHasMoved) {
    test::TFakePerfCounter counter{0, 1};
    counter.HoldFor(3);  // standing still for its first readings, then one tick on
    WaitMs(0);
    EXPECT_EQ(counter.Readings(), 4);  // the start reading, two standing still, the one that moved
}

TEST_F(WaitMsTest, PostedEventsRunInsideTheWait) {
    test::TFakePerfCounter counter{0, 1000000};
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    WaitMs(50);
    EXPECT_TRUE(ran);
}

// The wait is a pause: on a counter that follows the real clock it looks at the counter about
// once per millisecond slept, where spinning looks thousands of times.
TEST_F(WaitMsTest, SleepsBetweenLooksAtTheCounter) {
    test::TFakePerfCounter counter;
    counter.RunFaster(1);
    WaitMs(20);
    EXPECT_GE(counter.Readings(), 2);
    EXPECT_LE(counter.Readings(), 60);
}
