// calibration/UDeembed.cpp
#include "calibration/UDeembed.h"

#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <cstddef>

namespace quib {

namespace {

bool SpectrumAnalyzerMode() { return App.InstrumentType >= 0 && App.OperationMode == 3; }

// Copies corrected S-parameter slot `slot` at point i into data-space block `block`.
void Pass(int32_t slot, int32_t block, size_t i) {
    const TComplexArray& from = Calibration.CorrectedS[static_cast<size_t>(slot)];
    const size_t n = static_cast<size_t>(Sweep.NumPoints);
    const size_t to = static_cast<size_t>(block) * n + i;
    if (i >= from.size() || i >= n || to >= Sweep.DataSpaces.size()) return;
    Sweep.DataSpaces[to] = from[i];
}

void PassToBuffer(TComplexArray& buffer, int32_t slot, size_t index, size_t i) {
    const TComplexArray& from = Calibration.CorrectedS[static_cast<size_t>(slot)];
    if (i < from.size() && index < buffer.size()) buffer[index] = from[i];
}

void PassTwoPort(size_t i) {
    const size_t n = static_cast<size_t>(Sweep.NumPoints);
    PassToBuffer(Sweep.S2PForward, 1, n + i, i);
    Pass(1, 1, i);
    PassToBuffer(Sweep.S2PReverse, 3, n + i, i);
    Pass(3, 3, i);
    PassToBuffer(Sweep.S2PForward, 0, i, i);
    Pass(0, 0, i);
    PassToBuffer(Sweep.S2PReverse, 2, i, i);
    Pass(2, 2, i);
}

}  // namespace

void DeembedPoints(int32_t point, int32_t mask, bool toS11Block) {
    if (SpectrumAnalyzerMode()) return;
    if (mask == 15) {
        if (point >= 0) {
            PassTwoPort(static_cast<size_t>(point));
        } else {
            for (int32_t i = 0; i < Sweep.NumPoints; ++i) PassTwoPort(static_cast<size_t>(i));
        }
        return;
    }
    if (point < 0) return;
    const size_t i = static_cast<size_t>(point);
    if (mask & 1) {
        const int32_t block = toS11Block ? 1 : Sweep.MeasSlot + 1;
        if (block == 1 || block == 3) Pass(1, block, i);  // only a direction's reflection block
    }
    if (mask & 4) Pass(3, 3, i);
    if (mask & 2) Pass(0, 0, i);
    if (mask & 8) Pass(2, 2, i);
}

void UpdateDeembedding() {
    if (SpectrumAnalyzerMode()) return;
    DeembedPoints(-2, 15, false);
    Display.RedrawRequested = true;
}

}  // namespace quib
