// emulator/model/EmulatedBus.h
#pragma once
#include "emulator/model/EmulatedDevice.h"
#include "emulator/model/EmulatedInstrument.h"

#include <memory>
#include <vector>

namespace quib {

// One USB bus of the emulated machine: its root hub and the analyzers plugged into it.
// Devices keep their state (flash, EEPROM) while unplugged, as real ones do.
class TEmulatedBus {
public:
    static constexpr int MaxAnalyzers = 8;

    struct TSlot {
        uint8_t DevNum;
        std::unique_ptr<TEmulatedDevice> Device;
        bool Attached;
    };

    TEmulatedBus();

    // Plugs analyzers 0..count-1 in and unplugs the others (count is clamped to 0..MaxAnalyzers).
    // Analyzer k has device number k + 2 and serial number k + 1 in four digits.
    void SetAnalyzerCount(int count);
    int AnalyzerCount() const;

    std::vector<TSlot>& Slots() { return DeviceSlots; }
    const std::vector<TSlot>& Slots() const { return DeviceSlots; }
    TEmulatedInstrument* Analyzer(int k);  // nullptr when never plugged in

private:
    std::vector<TSlot> DeviceSlots;  // [0] the root hub, then the analyzers in plug order
};

}  // namespace quib
