// emulator/model/EmulatedBus.h
#pragma once
#include "emulator/model/EmulatedDevice.h"
#include "emulator/model/EmulatedInstrument.h"
#include "emulator/model/EmulatorConfig.h"

#include <functional>
#include <memory>
#include <vector>

namespace quib {

// One USB bus of the emulated machine: its root hub and the analyzers plugged into it.
// Devices keep their non-volatile state (flash, EEPROM) while unplugged, as real ones do, and
// power up afresh when plugged back in.
class TEmulatedBus {
public:
    static constexpr int MaxAnalyzers = MaxEmulatedDevices;

    struct TSlot {
        uint8_t DevNum;
        std::unique_ptr<TEmulatedDevice> Device;
        bool Attached;
    };

    TEmulatedBus();

    // Where the configuration comes from; by default emulator.ini in the program folder.
    std::function<TEmulatorConfig()> ConfigSource;
    // Told of every configuration applied, and of every vendor request an analyzer received
    // (the audio side follows the device through them).
    std::function<void(const TEmulatorConfig&)> ConfigApplied;
    std::function<void(TEmulatedInstrument&)> VendorRequestDone;
    // Reads the configuration and applies it: as many analyzers as it names are plugged in
    // (none when it says unplugged), and each takes its fault switches.
    void Reload();
    const TEmulatorConfig& Config() const { return Current; }

    // Plugs analyzers 0..count-1 in and unplugs the others (count is clamped to 0..MaxAnalyzers).
    // Analyzer k has device number k + 2 and serial number k + 1 in four digits.
    void SetAnalyzerCount(int count);
    int AnalyzerCount() const;

    std::vector<TSlot>& Slots() { return DeviceSlots; }
    const std::vector<TSlot>& Slots() const { return DeviceSlots; }
    TEmulatedInstrument* Analyzer(int k);  // nullptr when never plugged in

    // One control transfer to the device of a slot. A sweep start reads the configuration
    // first, so a test can change what the next sweep meets; an unplugged device answers
    // "no such device".
    int Transfer(size_t slot, const TUsbSetup& setup, uint8_t* data);
    // The analyzer that received the last vendor transfer (the one the host works with);
    // nullptr before any.
    TEmulatedInstrument* LastAddressed() { return Addressed; }

private:
    std::vector<TSlot> DeviceSlots;  // [0] the root hub, then the analyzers in plug order
    TEmulatorConfig Current;
    TEmulatedInstrument* Addressed = nullptr;
};

}  // namespace quib
