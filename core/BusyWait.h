// core/BusyWait.h
#pragma once

namespace quib {

// Waits more than `ms` milliseconds while the application keeps processing its pending events:
// the GUI stays responsive, and handlers of posted messages run inside the wait (callers must
// expect that). It measures on the performance counter (ReadPerfCounter, Core.PerfFrequency ticks
// per second), so a test that replaces the counter decides how long it takes; between event passes
// it sleeps (at most a millisecond at a time) instead of spinning. WaitMs(0) returns after the
// first event pass whose counter reading has moved on.
void WaitMs(double ms);

}  // namespace quib
