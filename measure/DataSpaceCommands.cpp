// measure/DataSpaceCommands.cpp
#include "measure/DataSpaceCommands.h"

#include "calibration/UDeembed.h"
#include "measure/DataSpaces.h"
#include "measure/PlotSpaces.h"
#include "measure/TraceValues.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

TDataSpaceView* View = nullptr;

size_t Points() { return size_t(std::max(Sweep.NumPoints, 0)); }

bool IsPlotDataSpace(int32_t k) { return k >= FirstPlotDataSpace && k < FirstPlotDataSpace + PlotSpacesWithDataSpace; }

void SwitchPortExtensionsOff() {
    if (View)
        View->SwitchPortExtensionsOff();
    else
        Calibration.PortExtOn = false;
}

void RefreshShownTraceMarkers() {
    if (View) View->RefreshShownTraceMarkers();
}

void ZeroCorrectedS() {
    for (TComplexArray& slot : Calibration.UndeembeddedS) slot.assign(Points(), TComplex{0, 0});
}

// Plot space R holds the current frequencies with Values, taken at the sweep type in force.
bool FillPlotSpace(int32_t r, const std::vector<TComplex>& values) {
    const size_t n = Points();
    if (Sweep.Frequencies.size() < n || values.size() < n) return false;
    TMemArray& plot = Sweep.PlotSpaces[size_t(r)];
    plot.resize(n);
    for (size_t i = 0; i < n; ++i) plot[i] = {Sweep.Frequencies[i], values[i]};
    Sweep.PlotSweepType[size_t(r)] = Sweep.SweepType;
    ResamplePlotSpace(r);
    return true;
}

std::vector<TComplex> BlockValues(int32_t block) {
    const TComplex* values = DataSpaceBlock(block);
    if (!values) return {};
    return std::vector<TComplex>(values, values + Points());
}

// Releases and rebuilds every per-point array from zero; the noise block is filled anew.
void ReallocateFromZero() {
    Sweep.DataSpaces.clear();
    for (TComplexArray& slot : Sweep.MeasS) slot.clear();
    for (TComplexArray& slot : Calibration.UndeembeddedS) slot.clear();
    Sweep.S2PForward.clear();
    Sweep.S2PReverse.clear();
    AllocatePointArrays();
    Sweep.S2PBufferValid = false;
    Sweep.S3PBufferValid = false;
}

}  // namespace

void SetDataSpaceView(TDataSpaceView* view) { View = view; }

void ZeroDataSpace(int32_t k) {
    if (TComplex* block = DataSpaceBlock(k)) std::fill(block, block + Points(), TComplex{0, 0});
}

void ClearDataSpace(int32_t k) {
    if (k >= 0 && k <= 3) SwitchPortExtensionsOff();
    ZeroDataSpace(k);
    if (IsPlotDataSpace(k)) Sweep.PlotSpaces[size_t(k - FirstPlotDataSpace)].clear();
    if (k >= 0 && k <= 3) Calibration.UndeembeddedS[size_t(k)].assign(Points(), TComplex{0, 0});
    UpdateDeembedding();
    RefreshShownTraceMarkers();
    Display.RedrawRequested = true;
}

void ClearSijAndS2PBuffer() {
    for (int32_t k : {1, 0, 2, 3}) ZeroDataSpace(k);
    ZeroCorrectedS();
    Sweep.S2PBufferValid = false;
    Display.RedrawRequested = true;
}

void ClearMemDataSpaces() {
    for (int32_t k = 4; k <= 7; ++k) ZeroDataSpace(k);
    for (int32_t k = 82; k <= 87; ++k) ZeroDataSpace(k);
    RefreshShownTraceMarkers();
    Display.RedrawRequested = true;
}

void ClearPlotDataSpaces() {
    for (int32_t r = 0; r < PlotSpacesWithDataSpace; ++r) {
        Sweep.PlotSpaces[size_t(r)].clear();
        ZeroDataSpace(FirstPlotDataSpace + r);
    }
    RefreshShownTraceMarkers();
    Display.RedrawRequested = true;
}

void ClearAllButPlotDataSpaces() {
    ReallocateFromZero();
    ResampleFilledPlotSpaces();
    RefreshShownTraceMarkers();
    Display.RedrawRequested = true;
}

void ClearAllDataSpaces() {
    ReallocateFromZero();
    for (int32_t r = 0; r < PlotSpacesWithDataSpace; ++r) Sweep.PlotSpaces[size_t(r)].clear();
    RefreshShownTraceMarkers();
    Display.RedrawRequested = true;
}

bool StoreDataSpaceValues(const std::vector<TComplex>& values, int32_t target) {
    const size_t n = Points();
    if (values.size() < n) return false;
    if (IsPlotDataSpace(target)) return FillPlotSpace(target - FirstPlotDataSpace, values);
    TComplex* block = DataSpaceBlock(target);
    if (!block || target >= TraceSourceCount) return false;
    std::copy(values.begin(), values.begin() + ptrdiff_t(n), block);
    if (target <= 3) Calibration.UndeembeddedS[size_t(target)].assign(values.begin(), values.begin() + ptrdiff_t(n));
    return true;
}

std::string CopyTraceData(int32_t source) {
    Traces.CopiedTraceSource = source;
    const bool named = source >= 0 && size_t(source) < TraceSourceNames.size();
    return "Copy source is " + (named ? std::string(TraceSourceNames[size_t(source)]) : std::string());
}

bool PasteTraceData(int32_t target) {
    if (Traces.CopiedTraceSource < 0) return false;
    // Read first: the source may be the target itself.
    const std::vector<TComplex> values = BlockValues(Traces.CopiedTraceSource);
    if (values.empty()) return false;
    if (target >= 0 && target <= 3) SwitchPortExtensionsOff();
    Sweep.DataSpaceUpdating = true;
    const bool stored = StoreDataSpaceValues(values, target);
    Sweep.DataSpaceUpdating = false;
    UpdateDeembedding();
    Display.RedrawRequested = true;
    return stored;
}

void CopyDataSpaceBlocks(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
    for (const auto& [source, target] : pairs) {
        const std::vector<TComplex> values = BlockValues(source);
        if (!values.empty()) StoreDataSpaceValues(values, target);
    }
    UpdateDeembedding();
    Display.RedrawRequested = true;
}

void CopyDataSpacesToPlots(int32_t firstSource) {
    Sweep.DataSpaceUpdating = true;
    for (int32_t r = 0; r < 4; ++r) {
        const std::vector<TComplex> values = BlockValues(firstSource + r);
        if (!values.empty()) FillPlotSpace(r, values);
    }
    Sweep.DataSpaceUpdating = false;
    UpdateDeembedding();
    Display.RedrawRequested = true;
}

void FixSign(int32_t block, bool negateFirst) {
    TComplex* values = DataSpaceBlock(block);
    if (!values) return;
    const size_t n = Points();
    double sign = 1;
    TComplex before = n > 0 ? values[0] : TComplex{0, 0};
    for (size_t i = 1; i < n; ++i) {
        const TComplex z = values[i];
        if (z.Re != 0 || z.Im != 0) {
            // The phase of z / before, without the division: arg(z * conj(before)).
            const double phase = std::atan2(z.Im * before.Re - z.Re * before.Im, z.Re * before.Re + z.Im * before.Im);
            if (std::fabs(phase) > 2) sign = -sign;
            values[i] = {sign * z.Re, sign * z.Im};
        }
        before = z;
    }
    if (negateFirst)
        for (size_t i = 0; i < n; ++i) values[i] = {-values[i].Re, -values[i].Im};
    // S21..S22 are recomputed from their corrected values by the de-embedding: those take the
    // mended values too, or the command would undo itself.
    if (block >= 0 && block <= 3) Calibration.UndeembeddedS[size_t(block)].assign(values, values + n);
    UpdateDeembedding();
    Display.RedrawRequested = true;
}

}  // namespace quib
