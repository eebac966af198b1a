#include "measure/SweepGroups.h"

#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

namespace quib {

namespace {

bool PairedPasses() {
    if (App.InstrumentType < InstrumentTypeQF6T) return Instrument.DLLPairedReadings;
    if (IsQF6TFamily(App.InstrumentType)) return Instrument.QF6TDetectorMask == 3;
    return App.AuxAudioAvailable;
}

}  // namespace

int32_t LowestSweepBit(int32_t mask) {
    static constexpr int32_t Bits[] = {1, 2, 4, 8};
    for (int32_t bit : Bits)
        if (mask & bit) return bit;
    return 0;
}

int32_t CurrentSweepGroup() {
    const int32_t bit = LowestSweepBit(Sweep.SweepMask);
    if (bit == 0 || !PairedPasses()) return bit;
    return bit <= 2 ? 3 : 12;
}

int32_t GetRemainingSweepGroup() { return Sweep.SweepMask & ~CurrentSweepGroup(); }

}  // namespace quib
