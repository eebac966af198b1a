// files/DataSpaceCopy.cpp
#include "files/DataSpaceCopy.h"

#include "calibration/UDeembed.h"
#include "core/Random.h"
#include "files/DataFileView.h"
#include "measure/DataSpaceCommands.h"
#include "measure/DataSpaces.h"
#include "measure/PlotSpaces.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace quib {

namespace {

void ShowStatus(const std::string& text) {
    if (TDataFileView* view = DataFileView()) view->ShowStatus(text);
}

// The target's data-space block: S-parameters 0..3, memories, three-port slots; -1 for a plot
// space or an item outside the box.
int32_t TargetBlock(int32_t to) {
    if (to >= 0 && to <= 7) return to;
    if (to >= 8 && to <= 13) return 82 + (to - 8);
    if (to >= 14 && to <= 22) return to;
    return -1;
}

}  // namespace

int32_t CopySourceBlock(int32_t from) {
    if (from >= 0 && from <= 7) return from;
    if (from >= 8 && from <= 13) return 82 + (from - 8);
    if (from >= 14 && from <= 19) return 33 + (from - 14);
    if (from >= 20 && from <= 28) return 14 + (from - 20);
    if (from >= 29 && from <= 34) return 45 + (from - 29);
    return -1;
}

void CopyDataSpace(int32_t from, int32_t to) {
    ShowStatus("");
    const size_t n = size_t(std::max(Sweep.NumPoints, 0));
    const bool noise = from == CopySourceNoise;
    const int32_t sourceBlock = CopySourceBlock(from);
    const int32_t targetBlock = TargetBlock(to);
    const bool plotTarget = to >= 23 && to <= 32;
    if (Sweep.DataSpaces.empty() || (!noise && !DataSpaceBlock(sourceBlock)) ||
        (!plotTarget && !DataSpaceBlock(targetBlock)) || (plotTarget && Sweep.Frequencies.size() < n)) {
        ShowStatus("Nothing to save!");
        return;
    }

    Sweep.DataSpaceUpdating = true;
    if (to <= 3) {
        if (TDataFileView* view = DataFileView()) view->SwitchPortExtensionsOff();
    }
    // The values first, so that a source may be its own target.
    std::vector<TComplex> values(n);
    if (noise) {
        for (TComplex& z : values) {
            const double magnitude = RandomFloat();
            const double phase = 2 * std::numbers::pi * RandomFloat();
            z = {magnitude * std::cos(phase), magnitude * std::sin(phase)};
        }
    } else {
        const TComplex* source = DataSpaceBlock(sourceBlock);
        values.assign(source, source + n);
    }

    StoreDataSpaceValues(values, plotTarget ? to : targetBlock);
    Sweep.DataSpaceUpdating = false;
    UpdateDeembedding();
    Display.RedrawRequested = true;
}

}  // namespace quib
