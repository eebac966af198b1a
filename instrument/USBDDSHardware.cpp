// instrument/USBDDSHardware.cpp
#include "instrument/USBDDSHardware.h"

#include "instrument/USBMaintenance.h"
#include "instrument/UUSB.h"

namespace quib {

namespace {

class TUSBDDSHardware final : public TDDSHardware {
public:
    bool SetUSBDDS(const TUSBDDSRequest& request) override { return quib::SetUSBDDS(request); }
    void SetUSBPreMult() override { quib::SetUSBPreMult(); }
    void SetUSBS11S21Switch(int32_t n) override { quib::SetUSBS11S21Switch(n); }
    uint32_t GetUSBDDSWord() override { return quib::GetUSBDDSWord(); }
    uint8_t GetUSBDDSMultiplier() override { return quib::GetUSBDDSMultiplier(); }
    uint8_t GetUSBPreMultIndex() override { return quib::GetUSBPreMultIndex(); }
    double GetUSBTemperature() override { return quib::GetUSBTemperature(); }
};

}  // namespace

TDDSHardware& USBDDSHardware() {
    static TUSBDDSHardware hardware;
    return hardware;
}

}  // namespace quib
