// core/Random.cpp
#include "core/Random.h"

#include "state/CoreState.h"

#include <chrono>
#include <cstdint>

namespace quib {

void Randomize() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    Core.RandSeed = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    Core.RandSeeded = true;
}

double RandomFloat() {
    if (!Core.RandSeeded) Randomize();
    Core.RandSeed = Core.RandSeed * 134775813u + 1u;
    return Core.RandSeed / 4294967296.0;
}

}  // namespace quib
