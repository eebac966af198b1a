// core/PerfTicks.cpp
#include "core/PerfTicks.h"

#include "core/Conversions.h"
#include "state/CoreState.h"

#include <cmath>

namespace quib {

int64_t MsToTicks(double ms) {
    return SafeTrunc(std::nearbyint(static_cast<double>(Core.PerfFrequency) * ms / 1000));
}

}  // namespace quib
