// instrument/USBSegments.h
#pragma once
#include <cstdint>

namespace quib {

// The USB analyzer sweeps by itself through a table of frequency segments
// (Instrument.USBSegments). These routines turn the sweep settings into that table and compute
// the time mark of every point; loading it into the instrument is USBSweepLoad.h.

// The clock h in whose units the segment table holds its frequencies: DDS2Clock with the
// automatic premultiplier, else DDS2Clock * Premultiplier.
double USBSegmentClock();

// Rebuilds Instrument.USBSegments, USBSegmentCount, USBSegmentMode and USBExtraEndPoints from
// the sweep settings: one segment per part of the sweep that one row of the clock-multiplier
// table covers (with Sweep.DDSAutoMult), else one segment (one per list segment for a listed
// sweep) with the fixed multipliers; the last segment is extended by USBExtraEndPoints points.
// True when there is a table to load. False, with an empty table and a segment count of 0, for
// a listed sweep without list segments, an unknown sweep type, or a sweep the multiplier table
// does not cover (no row above a frequency it reaches; the status bar says so).
bool BuildUSBSegmentTable();

// Append (linear) or replace (logarithmic) the segments of N points from Start to Stop (units
// of h), cut where the sweep crosses the lower edge of the next row of ActiveMultipliers; each
// segment takes the multipliers and premultiplier of its row. False when the table has no row
// above a frequency of the sweep (the table is then left half built).
bool SplitLinearSweepByMultipliers(int32_t n, double start, double stop);
bool SplitLogSweepByMultipliers(int32_t n, double start, double stop);

// Instrument.PointStartTicks: per point the performance-counter ticks from the sweep start at
// which it begins, after USBPrePoints point times, counting a one-point segment twice and
// USBGapPoints point times after every segment; then one entry for the end of the last point.
// False when there is no segment.
bool BuildPointStartTicks();

}  // namespace quib
