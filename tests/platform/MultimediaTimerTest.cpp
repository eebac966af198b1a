#include "platform/MultimediaTimer.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace quib;

namespace {

int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Waits (without asserting on how long) until pred holds or a generous limit passes.
template <class Pred>
bool Eventually(Pred pred) {
    for (int i = 0; i < 5000 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pred();
}

TEST(MultimediaTimer, RefusesBadRequestsAndUnknownIds) {
    EXPECT_EQ(TimeSetEvent(0, [] {}), -1);
    EXPECT_EQ(TimeSetEvent(1001, [] {}), -1);
    EXPECT_EQ(TimeSetEvent(1, nullptr), -1);
    EXPECT_FALSE(TimeKillEvent(-1));
    EXPECT_FALSE(TimeKillEvent(987654));
}

// The calls run on a thread of their own, never before their absolute deadline (start + k
// periods), and none comes after the stop has returned.
TEST(MultimediaTimer, RunsOnItsOwnThreadOnAbsoluteDeadlines) {
    std::mutex lock;
    std::vector<int64_t> times;
    std::thread::id callbackThread;
    const auto snapshot = [&] {
        std::lock_guard guard(lock);
        return times;
    };
    const int64_t start = MonotonicNs();
    const int32_t id = TimeSetEvent(2, [&] {
        std::lock_guard guard(lock);
        times.push_back(MonotonicNs());
        callbackThread = std::this_thread::get_id();
    });
    ASSERT_GE(id, 1);
    ASSERT_TRUE(Eventually([&] { return snapshot().size() >= 10; }));
    EXPECT_TRUE(TimeKillEvent(id));
    EXPECT_FALSE(TimeKillEvent(id));  // a second stop finds nothing
    const std::vector<int64_t> seen = snapshot();
    EXPECT_NE(callbackThread, std::this_thread::get_id());
    for (size_t k = 0; k < seen.size(); ++k) EXPECT_GE(seen[k], start + int64_t(k + 1) * 2000000) << k;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(snapshot().size(), seen.size());
}

// A callback may end its own timer (the delay measurement stops after its last step): it is
// not called again and its identifier is free.
TEST(MultimediaTimer, CallbackCanStopItsOwnTimer) {
    std::atomic<int> calls{0};
    std::atomic<int32_t> id{-1};
    std::atomic<bool> killed{false};
    id = TimeSetEvent(1, [&] {
        if (++calls == 5) killed = TimeKillEvent(id.load());
    });
    ASSERT_GE(id.load(), 1);
    ASSERT_TRUE(Eventually([&] { return killed.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(calls.load(), 5);
    EXPECT_FALSE(TimeKillEvent(id.load()));
}

// Two timers run side by side with their own identifiers.
TEST(MultimediaTimer, TimersAreIndependent) {
    std::atomic<int> a{0}, b{0};
    const int32_t first = TimeSetEvent(1, [&] { ++a; });
    const int32_t second = TimeSetEvent(1, [&] { ++b; });
    ASSERT_NE(first, second);
    ASSERT_TRUE(Eventually([&] { return a.load() >= 3 && b.load() >= 3; }));
    EXPECT_TRUE(TimeKillEvent(first));
    const int stopped = a.load();
    const int before = b.load();
    ASSERT_TRUE(Eventually([&] { return b.load() >= before + 3; }));
    EXPECT_EQ(a.load(), stopped);
    EXPECT_TRUE(TimeKillEvent(second));
}

}  // namespace
