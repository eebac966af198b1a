// measure/AnalysisHelpers.cpp
#include "measure/AnalysisHelpers.h"

#include "core/Analysis.h"
#include "core/ComplexMath.h"
#include "state/DisplayState.h"
#include "measure/PlotSpaces.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quib {

namespace {

constexpr int32_t DataSpaceCount = 99;

// Whether data space Block can be read at every point of the current grid.
bool DataSpaceReadable(int32_t block) {
    const int32_t n = Sweep.NumPoints;
    if (block < 0 || block >= DataSpaceCount || n < 0) return false;
    return Sweep.DataSpaces.size() >= (static_cast<size_t>(block) + 1) * static_cast<size_t>(n);
}

}  // namespace

bool HilbertTransformToPlotSpace(int32_t source, int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(Sweep.PlotSpaces.size())) return false;
    if (!DataSpaceReadable(source)) return false;
    const auto n = static_cast<size_t>(Sweep.NumPoints);
    if (Sweep.Frequencies.size() < n) return false;

    TFloatArray f(Sweep.Frequencies.begin(), Sweep.Frequencies.begin() + static_cast<long>(n));
    TFloatArray re(n), im(n);
    const TComplex* data = Sweep.DataSpaces.data() + static_cast<size_t>(source) * n;
    for (size_t i = 0; i < n; ++i) {
        re[i] = data[i].Re;
        im[i] = data[i].Im;
    }
    TFloatArray newRe, newIm;
    if (!HilbertTransformRow(f, im, 1, newRe) || !HilbertTransformRow(f, re, -1, newIm)) return false;

    TMemArray& space = Sweep.PlotSpaces[static_cast<size_t>(row)];
    space.resize(newRe.size());
    for (size_t i = 0; i < newRe.size(); ++i) space[i] = {f[i], {newRe[i], newIm[i]}};
    ResamplePlotSpace(row);
    Display.RedrawRequested = true;
    return true;
}

void SmoothArray(TFloatArray& a, int32_t trace) {
    if (trace < 1 || trace > 6) return;
    SmoothWithAperture(a, Sweep.DoSmooth[static_cast<size_t>(trace)]);
}

double CalcMeanFrequencyDeviation(int32_t row) {
    if (Sweep.TimePerPointMs == 0 || !DataSpaceReadable(row)) return 0;
    const int32_t n = Sweep.NumPoints;
    const TComplex* data = Sweep.DataSpaces.data() + static_cast<size_t>(row) * static_cast<size_t>(n);
    const double radiansPerHz = 2 * std::numbers::pi * Sweep.TimePerPointMs / 1000;
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    double sum = 0;
    for (int32_t k = 0; k + 1 < n; ++k) {
        TComplex q{NaN, NaN};  // a refused quotient stays not-a-number and is skipped
        DivComplex(data[k + 1], data[k], q);
        const double d = ArgComplexOrZero(q) / radiansPerHz;
        if (std::isfinite(q.Re) && std::isfinite(q.Im) && std::isfinite(d)) sum += d;
    }
    return sum / std::max(n - 1, 1) + Sweep.TXOffset;
}

}  // namespace quib
