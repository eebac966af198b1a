// measure/SweepState.h
#pragma once
#include "core/FloatTypes.h"

#include <cstdint>

namespace quib {

// Program-wide state of the measurement engine. Every subsystem reads and writes it directly,
// from the GUI thread; the struct is plain data so tests can reset it.
struct TSweepState {
    int32_t NumPoints = 200;    // points of the sweep; every per-point array has this length
    TFloatArray Frequencies;    // Hz, one per point
    TComplexArray DataSpaces;   // 99 blocks of NumPoints values: point i of block k at k*NumPoints + i

    void Reset() { *this = TSweepState{}; }
};

// State headers hold data only, with inline instances, so that any subsystem may read them
// without linking the subsystem's code.
inline TSweepState Sweep;

}  // namespace quib
