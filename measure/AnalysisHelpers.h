// measure/AnalysisHelpers.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>

namespace quib {

// Analysis routines that read the measurement state.

// The Hilbert transform of data space Source into plot space Row (0 .. 10): with the grid's
// n points and M = n - 1 segments, the new real parts are the transform of the imaginary parts
// (factor +1) and the new imaginary parts that of the real parts (factor -1), both at the
// segment midpoints; plot space Row gets M points, point i at Frequencies[i]. It is then
// resampled into its data space and a redraw is requested.
// False, with the plot space unchanged, for a source or row out of range, data arrays shorter
// than the point count, or a fault of the transform (two equal neighbouring frequencies).
bool HilbertTransformToPlotSpace(int32_t source, int32_t row);
// The same under the name the trace windows use for it.
inline bool HilbertToPlotSpace(int32_t source, int32_t row) { return HilbertTransformToPlotSpace(source, row); }

// Trace smoothing: the moving average of A with the aperture DoSmooth[Trace] (Trace 1 .. 6;
// another trace leaves A unchanged).
void SmoothArray(TFloatArray& a, int32_t trace);

// Mean frequency deviation (Hz) of a zero-span measurement in data space Row: the mean phase
// advance from point to point over the time per point, plus TXOffset; 0 when TimePerPointMs is
// 0 or Row is no data space. A pair whose quotient or phase faults is left out of the sum, the
// divisor stays max(NumPoints - 1, 1).
double CalcMeanFrequencyDeviation(int32_t row);
// The same measure under the name the analysis tools use for it: the frequency offset in Hz of
// the signal measured in data space Block.
inline double CalcAverageDelay(int32_t block) { return CalcMeanFrequencyDeviation(block); }

}  // namespace quib
