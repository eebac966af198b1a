// emulator/model/EmulatedBus.cpp
#include "emulator/model/EmulatedBus.h"

#include "core/NumberFormat.h"

#include <algorithm>

namespace quib {

namespace {

// A USB 2.0 root hub as Linux presents it; it shares the bus with the analyzers, so that
// device searches have something to pass over.
std::unique_ptr<TEmulatedDevice> MakeRootHub() {
    auto hub = std::make_unique<TEmulatedDevice>(
        TDeviceIdentity{.BcdUSB = 0x0200,
                        .DeviceClass = 9,
                        .DeviceProtocol = 1,
                        .MaxPacketSize0 = 64,
                        .VendorID = 0x1D6B,
                        .ProductID = 0x0002,
                        .BcdDevice = 0x0601,
                        .IManufacturer = 3,
                        .IProduct = 2,
                        .ISerialNumber = 1},
        TEmulatedConfig{.Value = 1,
                        .Attributes = 0xE0,
                        .MaxPower = 0,
                        .Interfaces = {TEmulatedInterface{.Class = 9,
                                                          .Endpoints = {TEmulatedEndpoint{.Address = 0x81,
                                                                                          .Attributes = 3,
                                                                                          .MaxPacketSize = 4,
                                                                                          .Interval = 12}}}}});
    hub->SetString(1, "0000:00:14.0");
    hub->SetString(2, "xHCI Host Controller");
    hub->SetString(3, "Linux 6.1.0 xhci-hcd");
    return hub;
}

}  // namespace

TEmulatedBus::TEmulatedBus() : ConfigSource([] { return ReadEmulatorConfig(EmulatorConfigFileName()); }) {
    DeviceSlots.push_back(TSlot{1, MakeRootHub(), true});
}

void TEmulatedBus::Reload() {
    Current = ConfigSource();
    SetAnalyzerCount(Current.Connected ? Current.Devices : 0);
    for (size_t i = 1; i < DeviceSlots.size(); ++i) Analyzer(int(i) - 1)->ApplyFaults(Current);
    if (ConfigApplied) ConfigApplied(Current);
}

int TEmulatedBus::Transfer(size_t slot, const TUsbSetup& setup, uint8_t* data) {
    const bool sweepStart = setup.Type() == 0x40 && setup.IsIn() && setup.Request == 13;
    if (sweepStart && slot > 0) Reload();
    if (slot >= DeviceSlots.size() || !DeviceSlots[slot].Attached) return UsbErrNoDevice;
    if (slot == 0 || setup.Type() != 0x40) return DeviceSlots[slot].Device->ControlTransfer(setup, data);
    Addressed = static_cast<TEmulatedInstrument*>(DeviceSlots[slot].Device.get());
    const int result = Addressed->ControlTransfer(setup, data);
    if (VendorRequestDone) VendorRequestDone(*Addressed);
    return result;
}

void TEmulatedBus::SetAnalyzerCount(int count) {
    count = std::clamp(count, 0, MaxAnalyzers);
    while (int(DeviceSlots.size()) - 1 < count) {
        int k = int(DeviceSlots.size()) - 1;
        DeviceSlots.push_back(
            TSlot{uint8_t(k + 2), std::make_unique<TEmulatedInstrument>(Format("%.4d", {k + 1})), false});
    }
    for (size_t i = 1; i < DeviceSlots.size(); ++i) {
        const bool attach = int(i) <= count;
        // Plugging in powers the device up: what it held in volatile memory is gone.
        if (attach && !DeviceSlots[i].Attached) Analyzer(int(i) - 1)->PowerUp();
        DeviceSlots[i].Attached = attach;
    }
}

int TEmulatedBus::AnalyzerCount() const {
    int n = 0;
    for (size_t i = 1; i < DeviceSlots.size(); ++i) n += DeviceSlots[i].Attached;
    return n;
}

TEmulatedInstrument* TEmulatedBus::Analyzer(int k) {
    if (k < 0 || k + 1 >= int(DeviceSlots.size())) return nullptr;
    return static_cast<TEmulatedInstrument*>(DeviceSlots[k + 1].Device.get());
}

}  // namespace quib
