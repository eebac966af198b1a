// emulator/model/EmulatedParallelPort.h
#pragma once
#include "emulator/model/ConfigCache.h"
#include "emulator/model/ParallelDDS.h"
#include "emulator/model/QF6TBoard.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace quib {

// The emulated parallel port and what hangs on it (LPTDevice=): the built-in analyzer's DDS
// pair (of the type LPTDDS= names) with its detector relay and test set, whose IF tone goes to
// the codec; the second family's board (QF6TBoard.h); or nothing. The host reaches it through
// the library's quib_lpt_* functions (platform/EmulatedParallelPortInterface.h).
//
// The built-in analyzer: data bit 4 is the detector relay (1 reflection, 0 transmission), the
// control register's bit 1 the test set's direction (1 forward; forward until its first write).
// Every update that latches the DDS pair tells ToneChanged the new LO and RF frequencies.
//
// Every access takes LPTAccessUs microseconds, as a real port's bus cycle does. The settings are
// read again at the first access after emulator.ini changed (looked at every 50 ms at most), so
// that another standard connected between two sweeps is measured. Thread-safe.
class TEmulatedParallelPort {
public:
    TEmulatedParallelPort();

    // Where the settings come from (emulator.ini by default) and the CLOCK_MONOTONIC clock in
    // ns. Tests replace them.
    TConfigCache Settings;
    std::function<int64_t()> Clock;
    // The built-in analyzer's tone changed (EmulatedAudio::ParallelToneChanged).
    std::function<void(const TEmulatorConfig&, std::shared_ptr<const TDeviceUnderTest>, double loHz, double rfHz,
                       bool transmission, bool reverse, int64_t atNs)>
        ToneChanged;

    // The base address the port answers at; -1 when no port is there (LPTDevice=none).
    int Base();
    // Register 0 data, 1 status (read only), 2 control. Data and control read back what was
    // written.
    void Write(int reg, uint8_t value);
    uint8_t Read(int reg);

    // Reads the settings again now (tests that change them in place).
    void Reconfigure();
    // For tests: the board of the second family.
    const TQF6TBoard& Board() const { return QF6T; }

private:
    void Refresh(bool force = false);  // under Lock
    void AccessTime() const;

    std::mutex Lock;
    uint8_t Data = 0;
    uint8_t Control = 0;
    // The built-in analyzer.
    TParallelDDS Dds;
    bool Reverse = false;
    // The second family.
    TQF6TBoard QF6T;
};

}  // namespace quib
