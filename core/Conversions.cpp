// core/Conversions.cpp
#include "core/Conversions.h"

#include <cmath>

namespace quib {

int64_t SafeTrunc(double x) {
    constexpr int64_t Max = 9223372036854775807LL;
    // The limits are compared in extended precision, where they are exact.
    const long double v = x;
    if (std::isnan(x) || v >= 9223372036854775807.0L) return Max;
    if (v <= -9223372036854775806.0L) return -Max;
    return static_cast<int64_t>(std::trunc(x));
}

}  // namespace quib
