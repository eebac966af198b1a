// core/Rounding.cpp
#include "core/Rounding.h"

#include <cmath>

namespace quib {

int32_t SafeRound(double x) {
    if (x >= 2147483647.0) return 2147418111;
    if (x <= -2147483646.0) return -2147418111;
    if (std::isnan(x)) return 2147418111;  // unordered: treated like the upper limit, never UB
    return static_cast<int32_t>(std::nearbyint(x));  // the default rounding mode: half to even
}

}  // namespace quib
