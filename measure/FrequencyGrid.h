// measure/FrequencyGrid.h
#pragma once
#include "state/CoreState.h"

#include <cstdint>

namespace quib {

// The frequency grid of the sweep and the clock multipliers of the two DDS along it.

// Rewrites Sweep.Frequencies (its length is set beforehand) from FStart, FStop, SweepType and
// ListFreqs: linear, logarithmic (frequencies below 1 Hz taken as 1 Hz) or listed (kept as it
// was when ListFreqs is shorter than the grid); a grid of one point is [FStart]. The QF6T family
// and the instrument libraries (InstrumentType negative) keep every frequency times fScale plus
// fOffset, except a single point. For a built-in model the USB segment table is rebuilt (under
// USB control, or for a single point, and not while the program starts) and the sweep marked
// for reloading.
void FillFrequencyGrid();

// The row of a clock-multiplier table that ratio r (frequency / base clock) falls in: the first
// j with M[j].Frequency <= r < M[j+1].Frequency, else the last row. The table must not be empty.
int32_t FindMultiplierRow(const TMultipliersAy& table, double r);

// Cuts the grid into Sweep.SweepClockSegments, one per row of Core.ActiveMultipliers that the
// grid passes through (at most one row further per point, never back), closed by an entry at
// point 2147483647 when the grid has more than one point. An empty table changes nothing.
void SelectSweepClockSegment();

// The multipliers and premultiplier of the table row for F (Hz) into the DDS settings; nothing
// while Sweep.DDSAutoMult is off.
void SelectClockMultipliers(double f);

// Stretches Count values of each S-parameter block (data spaces 0..3) from FirstPoint over all
// points, interpolating linearly over point indices. Nothing unless Count >= 1 and FirstPoint +
// Count <= NumPoints.
void ResampleSParameters(int32_t firstPoint, int32_t count);

// Remembers trace Trace's scale (1..6) under its display format in Traces.ScaleMemory.
void StoreTraceScale(int32_t trace);

}  // namespace quib
