// measure/PlanePoints.h
#pragma once
#include <cstdint>

namespace quib {

// Plane points of a trace or a plot space for the Smith chart, the polar and the radar diagram,
// into Sweep.DispPointsA (x = real, y = imaginary part, polar and radar in units of the outer
// radius) with companion values in Sweep.DispPointsB (polar: the value itself; radar: the
// unscaled radius quantity and the angle in radians; the Smith chart writes none). Both arrays
// are sized to the points prepared first. Nothing changes while Sweep.DataSpaceUpdating is set, or
// for a trace outside 1..6, a plot space outside 0..10 or a source that is no data space.

// The reflection re-referenced to the Smith chart's reference Display.RenormZ0 (resistance and
// series reactance); a point whose conversion faults keeps its previous entry.
void PrepareSmithTrace(int32_t trace);
void PrepareSmithMemory(int32_t space);
// Direction of the value, radius (|v| - YRefLevel) / (rDivs YPerDiv) but not below the centre.
void PreparePolarTrace(int32_t trace);
void PreparePolarMemory(int32_t trace, int32_t space);
// Radius from the magnitude (times SALevelFactor in spectrum-analyzer operation), in linear
// units or in dB (-200 dB for zero); angle from AngStart to AngStop over the points, counted
// from the vertical axis.
void PrepareRadarTraceLin(int32_t trace);
void PrepareRadarTraceDb(int32_t trace);
void PrepareRadarMemoryLin(int32_t trace, int32_t space);
void PrepareRadarMemoryDb(int32_t trace, int32_t space);

// The radar angle in degrees at fractional point K of N points of trace Trace; the middle of
// the range for fewer than two points.
double InterpolateTraceRange(int32_t trace, int32_t n, double k);

}  // namespace quib
