// core/BusyWait.cpp
#include "core/BusyWait.h"

#include "core/DebugLog.h"
#include "state/CoreState.h"

#include <QCoreApplication>

#include <thread>

namespace quib {

void WaitMs(double ms) {
    const int64_t start = ReadPerfCounter();
    const double ticksPerMs = (Core.PerfFrequency > 0 ? Core.PerfFrequency : ReadPerfFrequency()) / 1000.0;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const int64_t now = ReadPerfCounter();
        if (now != start && (now - start) / ticksPerMs > ms) return;
        // Give the other threads of the machine (capture, the emulator's pacing) their turn; the
        // wait stays a busy one.
        std::this_thread::yield();
    }
}

}  // namespace quib
