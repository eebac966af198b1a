// platform/MultimediaTimer.h
#pragma once
#include <cstdint>
#include <functional>

namespace quib {

// Periodic timers of whole milliseconds whose callbacks run on a thread of their own, for the
// parallel-port timing measurements that switch the DDS at known moments while the GUI thread
// waits for audio. Each timer is one thread that sleeps to absolute deadlines on the monotonic
// clock (clock_nanosleep with TIMER_ABSTIME), so the period does not drift with the callback's
// own run time; a callback that overruns its period is not called twice to catch up, the next
// deadline is taken from the present instead. Callbacks never touch widgets.

using TTimerCallback = std::function<void()>;

// Starts a periodic timer of periodMs (1 .. 1000) milliseconds; its first call comes one
// period after the start. The identifier (>= 1), or -1 when the period is out of range, the
// callback is empty or no thread could be started.
int32_t TimeSetEvent(uint32_t periodMs, TTimerCallback callback);

// Stops timer id: after the return its callback is not running and will not run again, except
// when called from that callback itself, which then ends the timer once it returns. False for
// an identifier that is not running (never started, or stopped already).
bool TimeKillEvent(int32_t id);

}  // namespace quib
