// display/diagrams/DisplayAxis.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>

namespace quib {

// The frequency axis of the rectangular diagram: the sweep grid and the window of it that is
// displayed. The mappings between point index, frequency, axis fraction and pixel column that
// the grid, the zoom and the plot traces need.
struct TDisplayAxis {
    int32_t SweepType = 1;           // 1 linear, 2 logarithmic, 3 listed
    const TFloatArray* Frequencies = nullptr;  // the sweep grid, ascending
    int32_t NumPoints = 0;
    double DispFStart = 0;           // Hz, first displayed point
    double DispFStop = 0;            // Hz, last displayed point
    int32_t ZoomStartIndex = 0;      // grid index of the first displayed point
    int32_t DispPoints = 0;          // displayed points

    // The program's current axis (sweep and display state).
    static TDisplayAxis Current();

    // Frequency at fraction P (0 .. 1) of the displayed axis: linear, logarithmic, or the grid
    // point at that position of a listed sweep.
    double FractionToFrequency(double p) const;
    // Pixel column of F on a diagram Width pixels wide (0 .. Width - 1 over the displayed axis,
    // not clamped); -1 for a listed sweep, 0 when it cannot be computed.
    int32_t FrequencyToPixel(double f, int32_t width) const;
    // Fractional index of F on the sweep grid: 0 at or below the first frequency, the last
    // index at or above the last; between them linear, logarithmic, or for a listed sweep the
    // upper neighbour unless F is a grid frequency.
    double FrequencyToPointIndex(double f) const;
    // Frequency of the fractional point index X on the sweep grid.
    double PointToFrequency(double x) const;
};

}  // namespace quib
