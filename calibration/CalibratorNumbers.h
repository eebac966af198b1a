// calibration/CalibratorNumbers.h
#pragma once
#include <cstdint>

namespace quib {

// The 16-bit floating-point format of the electronic calibrator's memory: the sign, a 7-bit
// exponent and the upper 8 bits of the single-precision mantissa. Magnitudes are clamped to
// 1e-19 .. 1e19 first (zero and tiny values become +1e-19, not-a-number +1e19), so the exponent
// always fits.
uint16_t PackFloat16(float x);
float UnpackFloat16(uint16_t w);

}  // namespace quib
