// core/Rounding.h
#pragma once
#include <cstdint>

namespace quib {

// Rounds to the nearest integer, an exact half to the even neighbour, and saturates:
// X >= 2147483647 gives 2147418111, X <= -2147483646 gives -2147418111 (not the type's limits).
int32_t SafeRound(double x);

}  // namespace quib
