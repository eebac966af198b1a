// calibration/CalibratorNumbers.cpp
#include "calibration/CalibratorNumbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace quib {

uint16_t PackFloat16(float x) {
    if (std::fabs(x) < 1e-19f) x = 1e-19f;
    if (std::isnan(x) || x > 1e19f) x = 1e19f;
    if (x < -1e19f) x = -1e19f;
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const uint32_t sign = bits >> 31;
    const int32_t exponent = int32_t((bits >> 23) & 0xFF) - 127;
    const uint32_t mantissa = bits & 0x7FFFFF;
    return uint16_t((sign << 15) | ((uint32_t(exponent) & 0x7F) << 8) | (mantissa >> 15));
}

float UnpackFloat16(uint16_t w) {
    const uint32_t sign = w >> 15;
    int32_t k = (w >> 8) & 0x7F;
    if (k & 0x40) k -= 0x80;  // seven bits, two's complement
    const uint32_t mantissa = uint32_t(w & 0xFF) << 15;
    return std::bit_cast<float>((sign << 31) | (uint32_t(k + 127) << 23) | mantissa);
}

void PackDouble48(std::array<uint8_t, 6>& r, double x) {
    uint8_t bytes[8];
    std::memcpy(bytes, &x, sizeof bytes);
    std::memcpy(r.data(), bytes + 2, 6);
}

double UnpackDouble48(std::span<const uint8_t, 6> p) {
    uint8_t bytes[8] = {};
    std::memcpy(bytes + 2, p.data(), 6);
    double x = 0;
    std::memcpy(&x, bytes, sizeof x);
    return x;
}

uint16_t CalcEEPROMChecksum(std::span<const uint8_t> data, int32_t high) {
    const size_t last = high < 0 ? 0 : std::min(data.size(), static_cast<size_t>(high) + 1);
    uint16_t sum = 0;
    for (size_t i = 5; i <= 255 && i < last; ++i) sum = static_cast<uint16_t>(sum + data[i]);
    for (size_t i = 261; i <= 511 && i < last; ++i) sum = static_cast<uint16_t>(sum + data[i]);
    return sum;
}

}  // namespace quib
