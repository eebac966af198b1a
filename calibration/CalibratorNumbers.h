// calibration/CalibratorNumbers.h
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace quib {

// The number formats of the electronic calibrator's memory.

// 16 bits: the sign, a 7-bit exponent and the upper 8 bits of the single-precision mantissa.
// Magnitudes are clamped to 1e-19 .. 1e19 first (zero and tiny values become +1e-19, not-a-number
// +1e19), so the exponent always fits.
uint16_t PackFloat16(float x);
float UnpackFloat16(uint16_t w);

// 48 bits: the six most significant bytes of a double in memory order (bytes 2..7); the two
// lowest mantissa bytes are dropped, and read back as zero.
void PackDouble48(std::array<uint8_t, 6>& r, double x);
double UnpackDouble48(std::span<const uint8_t, 6> p);

// The checksum of an image: the sum of bytes 5..255 and 261..511, kept to 16 bits (the sum wraps,
// as the calibrator's own does). Bytes beyond High are not there; they count as 0.
uint16_t CalcEEPROMChecksum(std::span<const uint8_t> data, int32_t high);

}  // namespace quib
