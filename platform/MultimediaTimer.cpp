// platform/MultimediaTimer.cpp
#include "platform/MultimediaTimer.h"

#include <time.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace quib {

namespace {

constexpr uint32_t MaxPeriodMs = 1000;  // a stop waits for the sleep in progress
constexpr int64_t NsPerSecond = 1000000000;

struct TTimer {
    std::atomic<bool> Stop{false};
    TTimerCallback Callback;
    int64_t PeriodNs = 0;
    std::thread Thread;
};

std::mutex RegistryLock;
std::map<int32_t, std::shared_ptr<TTimer>> Timers;
int32_t NextId = 1;

int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * NsPerSecond + t.tv_nsec;
}

void SleepUntil(int64_t deadlineNs) {
    const timespec t{time_t(deadlineNs / NsPerSecond), long(deadlineNs % NsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

void Run(const std::shared_ptr<TTimer>& timer) {
    int64_t deadline = NowNs() + timer->PeriodNs;
    while (!timer->Stop.load(std::memory_order_acquire)) {
        SleepUntil(deadline);
        if (timer->Stop.load(std::memory_order_acquire)) break;
        timer->Callback();
        deadline += timer->PeriodNs;
        const int64_t now = NowNs();
        if (deadline <= now) deadline = now + timer->PeriodNs;
    }
}

}  // namespace

int32_t TimeSetEvent(uint32_t periodMs, TTimerCallback callback) {
    if (periodMs < 1 || periodMs > MaxPeriodMs || !callback) return -1;
    auto timer = std::make_shared<TTimer>();
    timer->Callback = std::move(callback);
    timer->PeriodNs = int64_t(periodMs) * 1000000;
    std::lock_guard guard(RegistryLock);
    try {
        // The thread holds its own reference: a timer that stops itself outlives its entry.
        timer->Thread = std::thread([timer] { Run(timer); });
    } catch (const std::system_error&) {
        return -1;
    }
    const int32_t id = NextId++;
    Timers[id] = std::move(timer);
    return id;
}

bool TimeKillEvent(int32_t id) {
    std::shared_ptr<TTimer> timer;
    {
        std::lock_guard guard(RegistryLock);
        const auto found = Timers.find(id);
        if (found == Timers.end()) return false;
        timer = std::move(found->second);
        Timers.erase(found);
    }
    timer->Stop.store(true, std::memory_order_release);
    if (timer->Thread.get_id() == std::this_thread::get_id())
        timer->Thread.detach();  // the callback ends its own timer: the loop stops after it
    else
        timer->Thread.join();  // at most one period plus the callback's run
    return true;
}

}  // namespace quib
