// display/traces/AveragingControls.cpp
#include "display/traces/AveragingControls.h"

#include "core/Analysis.h"
#include "core/NumberFormat.h"
#include "measure/DataSpaces.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cstdlib>

namespace quib {

TAveragingStatus AveragingStatus() {
    const std::string n = IntToStr(Traces.AveragingCount);
    const bool smoothing = std::any_of(Sweep.DoSmooth.begin() + 1, Sweep.DoSmooth.end(), [](int32_t d) { return d > 0; });
    const bool autoSave = std::any_of(Traces.AutoSave.begin() + 1, Traces.AutoSave.end(), [](bool on) { return on; });
    if (smoothing) return {true, true, "Sm", "Trace smoothing activated!"};
    if (Traces.Hilbert) return {true, false, "Hi", "Hilbert transform activated!"};
    if (autoSave && Traces.AveragingOn) return {true, false, "AS", "Averaging n = " + n + " , AutoSaving On"};
    if (autoSave) return {true, false, "AS", "AutoSaving On"};
    if (Traces.AveragingOn) return {true, false, "Av", "Averaging n = " + n};
    if (Traces.PeakHoldOn) return {true, false, "PH", "Peak Hold n = " + n};
    return {};
}

std::string AveragingCountText() { return "n = " + IntToStr(Traces.AveragingCount); }

void SetAveragingMode(int32_t item) {
    Traces.AveragingOn = item == 1;
    Traces.PeakHoldOn = item == 2;
}

void ClearAveraging() {
    for (int32_t block : {AveragingAccumulator, Traces.AverageTarget}) {
        // The target comes from the settings: only a memory is ever zeroed.
        if (block != AveragingAccumulator && (block < 4 || block > 7)) continue;
        if (TComplex* values = DataSpaceBlock(block)) std::fill_n(values, Sweep.NumPoints, TComplex{0, 0});
    }
    Traces.AveragingCount = 0;
    Display.RedrawRequested = true;
}

void SetSmoothing(int32_t n, bool on, int32_t position) {
    if (n < 1 || n > 6) return;
    Sweep.DoSmooth[size_t(n)] = on ? position : -position;
}

int32_t SmoothingWidth(int32_t n, int32_t points) {
    if (n < 1 || n > 6) return 0;
    return int32_t(SmoothingWindow(std::abs(Sweep.DoSmooth[size_t(n)]), size_t(std::max(points, 0))));
}

}  // namespace quib
