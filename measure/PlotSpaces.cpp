// measure/PlotSpaces.cpp
#include "measure/PlotSpaces.h"

#include "calibration/CalibrationMath.h"
#include "state/SweepState.h"

#include <cstddef>

namespace quib {

void ResamplePlotSpace(int32_t row) {
    if (row < 0 || row >= PlotSpacesWithDataSpace) return;
    const TMemArray& space = Sweep.PlotSpaces[static_cast<size_t>(row)];
    if (space.empty()) return;
    const int32_t n = Sweep.NumPoints;
    if (n <= 0) return;
    const size_t base = static_cast<size_t>(row + FirstPlotDataSpace) * static_cast<size_t>(n);
    if (Sweep.Frequencies.size() < static_cast<size_t>(n) || Sweep.DataSpaces.size() < base + static_cast<size_t>(n))
        return;
    TComplex* out = Sweep.DataSpaces.data() + base;
    if (space.size() == 1) {
        // A single entry has no neighbour to interpolate with: it holds everywhere.
        for (int32_t i = 0; i < n; ++i) out[i] = space[0].Value;
        return;
    }
    const size_t last = space.size() - 1;
    size_t j = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double f = Sweep.Frequencies[static_cast<size_t>(i)];
        while (f > space[j].Freq && j < last) ++j;
        if (j < 1) j = 1;
        InterpolateMagPhase(space[j - 1].Value, space[j].Value, out[i], space[j - 1].Freq, space[j].Freq, f);
    }
}

void ResampleFilledPlotSpaces() {
    for (int32_t row = 0; row < PlotSpacesWithDataSpace; ++row)
        if (!Sweep.PlotSpaces[size_t(row)].empty()) ResamplePlotSpace(row);
}

}  // namespace quib
