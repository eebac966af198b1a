// Control transfers to a device model, as the library would carry them.
#pragma once
#include "emulator/model/EmulatedDevice.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace quib::emutest {

constexpr uint8_t VendorIn = 0xC0, VendorOut = 0x40, StandardIn = 0x80, StandardOut = 0x00;

struct TTransfer {
    int Result;
    std::vector<uint8_t> Bytes;  // what came back (IN) or nothing
};

inline TTransfer Transfer(TEmulatedDevice& device, uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                          uint16_t length, std::vector<uint8_t> out = {}) {
    std::vector<uint8_t> data(size_t(length) + 1, 0xEE);
    std::copy(out.begin(), out.end(), data.begin());
    int result = device.ControlTransfer(TUsbSetup{type, request, value, index, length}, data.data());
    TTransfer t{result, {}};
    if ((type & 0x80) && result > 0) t.Bytes.assign(data.begin(), data.begin() + result);
    return t;
}

// A vendor IN request offering the host's usual 64 bytes.
inline TTransfer In(TEmulatedDevice& device, uint8_t request, uint16_t value = 0, uint16_t index = 0,
                    uint16_t length = 64) {
    return Transfer(device, VendorIn, request, value, index, length);
}

// A vendor OUT request carrying bytes.
inline int Out(TEmulatedDevice& device, uint8_t request, const std::vector<uint8_t>& bytes, uint16_t value = 0,
               uint16_t index = 0) {
    return Transfer(device, VendorOut, request, value, index, uint16_t(bytes.size()), bytes).Result;
}

inline std::vector<uint8_t> DoubleBytes(double x) {
    std::vector<uint8_t> b(8);
    std::memcpy(b.data(), &x, 8);
    return b;
}

// The timing block, segment and IF word of the worked example: premultiplier 3 (index 1),
// multipliers 10 and 10, 10 ms per point, two pre-points and gap points, six points from 10 to
// 60 MHz (the sixth is the host's extra end point) and an IF of 12 kHz.
inline const std::vector<uint8_t> ExampleTiming{0x0F, 0x00, 0x02, 0x01, 0x7D, 0x02, 0x00};
inline const std::vector<uint8_t> ExampleSegment{0x06, 0x00, 0x0A, 0x0A, 0xB6, 0x60, 0x0B, 0xB6,
                                                 0x00, 0x0B, 0xB6, 0x60, 0x0B, 0xB6, 0x00};
inline const std::vector<uint8_t> ExampleIFWord{0x94, 0x3D, 0x2F, 0x02, 0x00};
constexpr uint16_t ExamplePremultIndex = 1;

}  // namespace quib::emutest
