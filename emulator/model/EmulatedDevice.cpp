// emulator/model/EmulatedDevice.cpp
#include "emulator/model/EmulatedDevice.h"

#include <algorithm>
#include <cstring>

namespace quib {

namespace {

constexpr uint8_t DescriptorDevice = 1;
constexpr uint8_t DescriptorConfig = 2;
constexpr uint8_t DescriptorString = 3;
constexpr uint8_t DescriptorInterface = 4;
constexpr uint8_t DescriptorEndpoint = 5;

constexpr uint8_t RequestGetStatus = 0;
constexpr uint8_t RequestGetDescriptor = 6;
constexpr uint8_t RequestGetConfiguration = 8;
constexpr uint8_t RequestSetConfiguration = 9;

constexpr uint16_t LanguageUSEnglish = 0x0409;

void PutWord(std::vector<uint8_t>& bytes, uint16_t w) {
    bytes.push_back(uint8_t(w & 0xFF));
    bytes.push_back(uint8_t(w >> 8));
}

}  // namespace

std::vector<uint8_t> MakeStringDescriptor(const std::string& text) {
    // A descriptor's length is one byte: at most 126 characters fit.
    size_t count = std::min<size_t>(text.size(), 126);
    std::vector<uint8_t> d{uint8_t(2 + 2 * count), DescriptorString};
    for (size_t i = 0; i < count; ++i) PutWord(d, uint8_t(text[i]));
    return d;
}

TEmulatedDevice::TEmulatedDevice(const TDeviceIdentity& identity, const TEmulatedConfig& config)
    : DeviceIdentity(identity), Configuration(config), Strings(256) {}

void TEmulatedDevice::SetString(uint8_t index, const std::string& text) {
    if (index != 0) Strings[index] = text;
}

std::vector<uint8_t> TEmulatedDevice::DeviceDescriptor() const {
    const TDeviceIdentity& d = DeviceIdentity;
    std::vector<uint8_t> bytes{18, DescriptorDevice};
    PutWord(bytes, d.BcdUSB);
    bytes.insert(bytes.end(), {d.DeviceClass, d.DeviceSubClass, d.DeviceProtocol, d.MaxPacketSize0});
    PutWord(bytes, d.VendorID);
    PutWord(bytes, d.ProductID);
    PutWord(bytes, d.BcdDevice);
    bytes.insert(bytes.end(), {d.IManufacturer, d.IProduct, d.ISerialNumber, 1});
    return bytes;
}

std::vector<uint8_t> TEmulatedDevice::ConfigDescriptor() const {
    const TEmulatedConfig& c = Configuration;
    std::vector<uint8_t> body;
    for (const TEmulatedInterface& i : c.Interfaces) {
        body.insert(body.end(), {9, DescriptorInterface, i.Number, 0, uint8_t(i.Endpoints.size()), i.Class,
                                 i.SubClass, i.Protocol, 0});
        for (const TEmulatedEndpoint& e : i.Endpoints) {
            body.insert(body.end(), {7, DescriptorEndpoint, e.Address, e.Attributes});
            PutWord(body, e.MaxPacketSize);
            body.push_back(e.Interval);
        }
    }
    std::vector<uint8_t> bytes{9, DescriptorConfig};
    PutWord(bytes, uint16_t(9 + body.size()));
    bytes.insert(bytes.end(), {uint8_t(c.Interfaces.size()), c.Value, 0, c.Attributes, c.MaxPower});
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::optional<std::vector<uint8_t>> TEmulatedDevice::StringDescriptor(uint8_t index) const {
    if (index == 0) {
        std::vector<uint8_t> d{4, DescriptorString};
        PutWord(d, LanguageUSEnglish);
        return d;
    }
    if (Strings[index].empty()) return std::nullopt;
    return MakeStringDescriptor(Strings[index]);
}

int TEmulatedDevice::Reply(const TUsbSetup& setup, uint8_t* data, const std::vector<uint8_t>& reply) {
    size_t n = std::min<size_t>(reply.size(), setup.Length);
    if (n > 0) std::memcpy(data, reply.data(), n);
    return int(n);
}

int TEmulatedDevice::ControlTransfer(const TUsbSetup& setup, uint8_t* data) {
    if (setup.Type() == 0x00) return StandardRequest(setup, data);
    return OtherRequest(setup, data);
}

int TEmulatedDevice::StandardRequest(const TUsbSetup& setup, uint8_t* data) {
    if (setup.IsIn()) {
        switch (setup.Request) {
            case RequestGetStatus:
                return Reply(setup, data, {0, 0});
            case RequestGetConfiguration:
                return Reply(setup, data, {ActiveConfiguration});
            case RequestGetDescriptor: {
                // The language id of a string request is not checked: these devices know one.
                uint8_t type = uint8_t(setup.Value >> 8), index = uint8_t(setup.Value & 0xFF);
                if (type == DescriptorDevice && index == 0) return Reply(setup, data, DeviceDescriptor());
                if (type == DescriptorConfig && index == 0) return Reply(setup, data, ConfigDescriptor());
                if (type == DescriptorString) {
                    auto d = StringDescriptor(index);
                    if (d) return Reply(setup, data, *d);
                }
                return UsbErrStall;
            }
            default:
                return UsbErrStall;
        }
    }
    if (setup.Request == RequestSetConfiguration) {
        if (setup.Value != 0 && setup.Value != Configuration.Value) return UsbErrStall;
        ActiveConfiguration = uint8_t(setup.Value);
        return 0;
    }
    return UsbErrStall;
}

int TEmulatedDevice::OtherRequest(const TUsbSetup&, uint8_t*) { return UsbErrStall; }

}  // namespace quib
