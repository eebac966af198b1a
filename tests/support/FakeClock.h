// tests/support/FakeClock.h
#pragma once
#include "core/DebugLog.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace quib::test {

// The one stand-in for time, in nanoseconds: a clock the test sets and moves on, or one that
// moves on by itself at every reading, so that waits and timeouts pass at once and time stamps
// are known. Readings may come from other threads (capture, flash routines, timers).
class TFakeClock {
public:
    // Every reading first moves the clock on by StepPerReading (0: only Set and Advance move it).
    explicit TFakeClock(int64_t start = 0, int64_t stepPerReading = 0) : Time(start), Step(stepPerReading) {}
    TFakeClock(const TFakeClock&) = delete;
    TFakeClock& operator=(const TFakeClock&) = delete;

    // One reading, as the code under test takes it.
    int64_t Read() {
        const int reading = ++ReadingCount;
        if (const int factor = Factor.load()) {
            return FollowedFrom.load() + (MonotonicNs() - FollowedFrom.load()) * factor;
        }
        if (reading <= HeldReadings.load()) return Time.load();
        return Time += Step.load();
    }
    // The time now, without taking a reading.
    int64_t Now() const { return Time.load(); }
    void Set(int64_t ns) { Time = ns; }
    void Advance(int64_t ns) { Time += ns; }
    void AdvanceSeconds(double seconds) { Time += int64_t(seconds * 1e9); }
    // The first Readings readings leave the clock where it stands; then it steps again.
    void HoldFor(int readings) { HeldReadings = ReadingCount.load() + readings; }
    int Readings() const { return ReadingCount.load(); }
    // From now on the readings follow the monotonic clock, Factor times faster, from its present
    // reading: for code that waits on real events (audio, timers) but measures long intervals.
    void RunFaster(int factor) {
        FollowedFrom = MonotonicNs();
        Factor = factor;
    }
    // For a clock input that takes a function; the clock must outlive its user.
    std::function<int64_t()> Source() {
        return [this] { return Read(); };
    }
    // A clock input that stands still at Ns for as long as its user lives.
    static std::function<int64_t()> StandingAt(int64_t ns) {
        return [ns] { return ns; };
    }

protected:
    static int64_t MonotonicNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    std::atomic<int64_t> Time;
    std::atomic<int64_t> Step;
    std::atomic<int> ReadingCount{0};
    std::atomic<int> HeldReadings{0};
    std::atomic<int> Factor{0};
    std::atomic<int64_t> FollowedFrom{0};
};

// The fake clock as the performance counter (ReadPerfCounter, at Core.PerfFrequency = 1e9 ticks
// a second) for its lifetime; a counter made inside another one's life hands it back on going.
// The hardware code's plain sleeps (SleepMs) move it on instead of waiting.
class TFakePerfCounter : public TFakeClock {
public:
    explicit TFakePerfCounter(int64_t start = 0, int64_t stepPerReading = 0)
        : TFakeClock(start, stepPerReading), Previous(Installed.exchange(this)) {
        SetPerfCounterSource(&ReadInstalled);
        SetSleepSource(&SleepInstalled);
    }
    ~TFakePerfCounter() {
        Installed = Previous;
        if (!Previous) {
            SetPerfCounterSource(nullptr);
            SetSleepSource(nullptr);
        }
    }

private:
    // A reading that races the counter's end finds none and takes the monotonic clock.
    static int64_t ReadInstalled() {
        TFakePerfCounter* counter = Installed.load();
        return counter ? counter->Read() : MonotonicNs();
    }
    static void SleepInstalled(int32_t ms) {
        if (TFakePerfCounter* counter = Installed.load()) counter->Advance(int64_t(ms) * 1000000);
    }
    static inline std::atomic<TFakePerfCounter*> Installed{nullptr};
    TFakePerfCounter* Previous;
};

}  // namespace quib::test
