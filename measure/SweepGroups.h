// measure/SweepGroups.h
#pragma once
#include <cstdint>

namespace quib {

// The passes of a sweep. Mask bits: 1 S11, 2 S21, 4 S22, 8 S12.

// The lowest of the bits 1, 2, 4, 8 set in Mask; 0 when none is.
int32_t LowestSweepBit(int32_t mask);
// The S-parameters of the coming pass: the lowest bit of SweepMask, widened to its direction's
// pair (3 forward, 12 reverse) when the instrument measures reflection and transmission in one
// pass (an instrument library with paired readings, the QF6T family with both detectors, a
// built-in model with an auxiliary audio channel).
int32_t CurrentSweepGroup();
// SweepMask without the bits of the current pass: what the sweep still has to deliver after it.
int32_t GetRemainingSweepGroup();

}  // namespace quib
