// core/BusyWait.cpp
#include "core/BusyWait.h"

#include "core/DebugLog.h"
#include "state/CoreState.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <thread>

namespace quib {

void WaitMs(double ms) {
    const int64_t start = ReadPerfCounter();
    const double ticksPerMs = (Core.PerfFrequency > 0 ? Core.PerfFrequency : ReadPerfFrequency()) / 1000.0;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const int64_t now = ReadPerfCounter();
        const double waited = (now - start) / ticksPerMs;
        if (now != start && waited > ms) return;
        // A pause, not a spin: sleep in slices of at most a millisecond, so that the events that
        // arrive meanwhile still run within a millisecond and the processor is free for the other
        // threads (capture, the emulator's pacing). Only the last tick of a wait of 0 is spun.
        const double remaining = std::min(ms - waited, 1.0);
        if (remaining > 0)
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(remaining));
        else
            std::this_thread::yield();
    }
}

}  // namespace quib
