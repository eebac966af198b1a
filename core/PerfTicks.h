// core/PerfTicks.h
#pragma once
#include <cstdint>

namespace quib {

// Milliseconds as ticks of the performance counter (Core.PerfFrequency per second), to the
// nearest tick; the sweep's point times are kept in these ticks. Saturates at the 64-bit limits.
int64_t MsToTicks(double ms);

}  // namespace quib
