// measure/PlotSpaces.cpp
#include "measure/PlotSpaces.h"

#include "core/ComplexMath.h"
#include "state/SweepState.h"

#include <cstddef>
#include <numbers>

namespace quib {

namespace {

// Between Z1 at F1 and Z2 at F2, at F: magnitude linear, phase along the shorter way; t is not
// clamped, so the line continues beyond the pair. Z1 when F1 = F2. A difference of exactly half
// a turn either way is kept as it is, as the calibration's magnitude-phase interpolation keeps
// it, so that memories and corrected data resample alike.
TComplex InterpolateMagPhaseAt(const TComplex& z1, const TComplex& z2, double f1, double f2, double f) {
    if (f2 == f1) return z1;
    const double t = (f - f1) / (f2 - f1);
    const double m1 = AbsComplex(z1), p1 = ArgComplex(z1);
    double d = ArgComplex(z2) - p1;
    if (d < -std::numbers::pi) d += 2 * std::numbers::pi;
    if (d > std::numbers::pi) d -= 2 * std::numbers::pi;
    return MakePolar(m1 + (AbsComplex(z2) - m1) * t, p1 + t * d);
}

}  // namespace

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
        out[i] = InterpolateMagPhaseAt(space[j - 1].Value, space[j].Value, space[j - 1].Freq, space[j].Freq, f);
    }
}

}  // namespace quib
