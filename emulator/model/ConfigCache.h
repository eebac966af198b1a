// emulator/model/ConfigCache.h
#pragma once
#include "emulator/model/DeviceUnderTest.h"
#include "emulator/model/EmulatorConfig.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace quib {

// The settings of a part of the emulator that is accessed far more often than a file can be
// read (a parallel port, an interface polled without pause): read again, with the device under
// test, only when emulator.ini changed, and looked at every 50 ms at most. Not thread-safe: its
// owner locks.
class TConfigCache {
public:
    TConfigCache();

    // Where the settings come from and a stamp that differs after a change (the file's
    // modification time and size by default). Tests replace them.
    std::function<TEmulatorConfig()> Source;
    std::function<int64_t()> Stamp;

    // Looks whether the settings changed (when the last look is 50 ms ago, or Force); true when
    // they were read again.
    bool Refresh(bool force = false);
    const TEmulatorConfig& Config() const { return Current; }
    const std::shared_ptr<const TDeviceUnderTest>& Dut() const { return CurrentDut; }

private:
    bool Read = false;
    TEmulatorConfig Current;
    std::shared_ptr<const TDeviceUnderTest> CurrentDut;
    int64_t LastStamp = 0;
    int64_t LastLookNs = 0;
};

}  // namespace quib
