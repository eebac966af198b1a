#include "measure/SweepGroups.h"

#include "measure/SweepDriver.h"
#include "state/SweepState.h"

namespace quib {

int32_t LowestSweepBit(int32_t mask) {
    static constexpr int32_t Bits[] = {1, 2, 4, 8};
    for (int32_t bit : Bits)
        if (mask & bit) return bit;
    return 0;
}

int32_t CurrentSweepGroup() {
    const int32_t bit = LowestSweepBit(Sweep.SweepMask);
    if (bit == 0 || !ActiveSweepDriver().PairedReadings()) return bit;
    return bit <= 2 ? 3 : 12;
}

int32_t GetRemainingSweepGroup() { return Sweep.SweepMask & ~CurrentSweepGroup(); }

}  // namespace quib
