// A device model on a clock the test moves on.
#pragma once
#include "emulator/model/EmulatedInstrument.h"
#include "tests/support/FakeClock.h"

#include <cstdint>

namespace quib::emutest {

struct TClockedDevice {
    static constexpr int64_t Base = 5'000'000'000;
    test::TFakeClock Clock{Base};
    TEmulatedInstrument Device;
    TClockedDevice() {
        Device.Clock = Clock.Source();
        Device.PowerUp();
    }
    // Ticks of the 187.5 kHz timer (16/3 microseconds) since Base; the clock stands at the first
    // nanosecond of the tick.
    void AdvanceTicks(int64_t ticks) {
        Ticks += ticks;
        Clock.Set(Base + (Ticks * 16000 + 2) / 3);
    }
    void AdvanceSeconds(double seconds) { Clock.AdvanceSeconds(seconds); }
    int64_t Ticks = 0;
};

}  // namespace quib::emutest
