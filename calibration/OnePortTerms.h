// calibration/OnePortTerms.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <vector>

namespace quib {

// The one-port error terms A, B, C of a calibration slot (Calibration.OnePortA/B/C) from the raw
// readings of the SHORT, OPEN and LOAD standards, for the model G = (B - A M) / (C M - 1). The
// slot is Sweep.MeasDirection throughout (0 forward, 2 reverse; 1 and 3 the master slots when
// the caller sets it so). Points beyond any of the arrays involved are left out; quotients go
// through DivComplex, so a degenerate set of standards gives all-zero terms.

// Every point with ideal standards (SHORT -1, OPEN +1, LOAD 0).
void ComputeOnePortErrorTerms();
// Point I from its three readings, the kit's OPEN and SHORT models and the LOAD model GLoad:
// the solution of B - A M = G (C M - 1) for the three standards (with ideal models the same as
// ComputeOnePortErrorTerms).
void ComputeOnePortTermsAtPoint(int32_t i, const TComplex& gLoad);
// Every point from the kit's standard models; with the expression model and a low-loss
// capacitor standard measured in the slot, the load's phase is then refined point by point with
// the LLC standards (data space 7 gets the iteration count, 26 when a point did not converge,
// and the capacitance found).
void ComputeExtendedCalParams();

// The LLC refinement, one range of points per standard.
struct TLLCRange {
    int32_t Std = 0;          // index into Calibration.LLCStandards
    double Key = 0;           // Hz: the range reaches up to this crossover
    int32_t LastPoint = 0;    // -1 when the range holds no point
};
// The standards in use with a reading in the slot, sorted by the centre of their recommended
// frequency ranges, split along the sweep at the geometric means between neighbours; a single
// standard covers every point. The number of ranges.
int32_t BuildLLCRanges(std::vector<TLLCRange>& ranges);

// The state of one point's iteration: the load impedance's magnitude and phase, the phase the
// standard's model wants and its raw reading.
struct TLLCPoint {
    double LoadMag = 0;
    double LoadPhase = 0;
    double ModelPhase = 0;
    TComplex Measured;
};
// The impedance of LLC standard Std read as M at point I: corrected with the slot's terms and
// moved back by the standard's delay.
void LLCStandardImpedance(int32_t i, int32_t std, const TComplex& m, TComplex& z);
// Starts point I with standard Std: the load from its model, the standard's measured
// capacitance set to its nominal one. False when the standard has no reading at the point.
bool LLCInitPoint(int32_t i, int32_t std, TLLCPoint& p);
// One step: the load phase is corrected by the standard's phase error, the terms recomputed,
// the capacitance measured; the phase error (radians) before the step.
double LLCStep(int32_t i, int32_t std, TLLCPoint& p);

}  // namespace quib
