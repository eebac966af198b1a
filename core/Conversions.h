// core/Conversions.h
#pragma once
#include <cstdint>

namespace quib {

// Truncates toward zero into 64 bits, saturating: X at or above 2^63 - 1 (or not a number)
// gives 9223372036854775807, X at or below -9223372036854775806 gives -9223372036854775807.
// Every tuning word, frequency word and timer count of the instruments is formed with it; the
// truncation, not rounding, is part of those formats.
int64_t SafeTrunc(double x);

}  // namespace quib
