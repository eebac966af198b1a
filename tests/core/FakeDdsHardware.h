// tests/core/FakeDdsHardware.h
#pragma once
#include "state/CoreState.h"
#include "core/DdsHardware.h"

#include <stdexcept>
#include <vector>

namespace quib {

// Records the USB requests of the DDS helpers and answers the read-backs from its fields.
class TFakeDDSHardware : public TDDSHardware {
public:
    struct TPreMult {
        int32_t Index;
        double Value;
        bool Auto;
    };

    std::vector<TUSBDDSRequest> DDSRequests;
    std::vector<TPreMult> PreMults;      // the program state each SetUSBPreMult saw
    std::vector<int32_t> SwitchRequests;
    bool SetUSBDDSResult = true;
    bool PreMultThrows = false;
    uint32_t DDSWord = 0;
    uint8_t DDSMultiplier = 0;
    uint8_t PreMultIndex = 0;
    double Temperature = -300;

    bool SetUSBDDS(const TUSBDDSRequest& request) override {
        DDSRequests.push_back(request);
        return SetUSBDDSResult;
    }
    void SetUSBPreMult() override {
        if (Core.PremultiplierIndex < 0) return;
        PreMults.push_back({Core.PremultiplierIndex, Core.Premultiplier, Core.AutoPremultiplier});
        if (PreMultThrows) throw std::runtime_error("Could not find USB device");
    }
    void SetUSBS11S21Switch(int32_t n) override { SwitchRequests.push_back(n); }
    uint32_t GetUSBDDSWord() override { return DDSWord; }
    uint8_t GetUSBDDSMultiplier() override { return DDSMultiplier; }
    uint8_t GetUSBPreMultIndex() override { return PreMultIndex; }
    double GetUSBTemperature() override { return Temperature; }
};

// Installs a fake for the lifetime of a test.
class TFakeDDSHardwareScope {
public:
    TFakeDDSHardwareScope() { SetDDSHardware(&Fake); }
    ~TFakeDDSHardwareScope() { SetDDSHardware(nullptr); }
    TFakeDDSHardware Fake;
};

}  // namespace quib
