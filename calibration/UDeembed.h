// calibration/UDeembed.h
#pragma once
#include <cstdint>

namespace quib {

// The step from the corrected S-parameters (Calibration.CorrectedS) to the displayed data
// spaces 0..3 (S21, S11, S12, S22). This unit applies no port extensions or networks yet: every
// path copies the corrected values through, as all modes do with the port extensions switched
// off. Nothing happens in spectrum-analyzer operation of a built-in instrument.

// Point: a point index, or -1 / -2 for all points. Mask: the S-parameters to pass, bits 1 S11,
// 2 S21, 4 S22, 8 S12. With Mask 15 the two-port buffer (Sweep.S2PForward, S2PReverse) gets the
// values too. A single reflection (bit 1) goes to the current direction's reflection block
// (Sweep.MeasSlot + 1) unless ToS11Block sends it to block 1. Points and arrays that do not
// cover each other are left out.
void DeembedPoints(int32_t point, int32_t mask, bool toS11Block);

// Applies the current settings to all points again and requests a redraw.
void UpdateDeembedding();

}  // namespace quib
