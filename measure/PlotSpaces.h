// measure/PlotSpaces.h
#pragma once
#include <cstdint>

namespace quib {

// The first data space that shows a plot space: plot space r appears as data space r + 23.
inline constexpr int32_t FirstPlotDataSpace = 23;
// Plot spaces 0 .. 9 have a data space; plot space 10 has none (block 33 is custom trace 1).
inline constexpr int32_t PlotSpacesWithDataSpace = 10;

// Resamples plot space Row (0 .. 10) onto the current grid into data space Row + 23:
// magnitude linear in frequency, phase linear along the shorter way, extrapolated from the two
// outermost entries beyond them. An empty plot space changes nothing; a plot space of one
// entry gives its value at every point. Plot space 10, a row outside 0 .. 10 and data arrays
// shorter than the point count change nothing.
void ResamplePlotSpace(int32_t row);

// Every plot space 0 .. 9 that holds entries resampled onto the current grid.
void ResampleFilledPlotSpaces();

}  // namespace quib
