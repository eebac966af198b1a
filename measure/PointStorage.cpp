// measure/PointStorage.cpp
#include "measure/PointStorage.h"

#include "state/SweepState.h"

#include <cstddef>

namespace quib {

namespace {

// The slot a store writes, after making sure point I can be written; -1 when it cannot.
int32_t PrepareSlot(int32_t i, int32_t slot) {
    const int32_t n = Sweep.NumPoints;
    if (i < 0 || i >= n || slot < 0 || slot > 3) return -1;
    const std::size_t points = static_cast<std::size_t>(n);
    if (Sweep.MeasS[slot].size() < points) Sweep.MeasS[slot].resize(points);
    if (Sweep.UndeembeddedS[slot].size() < points) Sweep.UndeembeddedS[slot].resize(points);
    if (Sweep.DataSpaces.size() < 99 * points) Sweep.DataSpaces.resize(99 * points);
    return slot;
}

void Store(int32_t i, int32_t slot, TComplex value) {
    if (PrepareSlot(i, slot) < 0) return;
    Sweep.MeasS[slot][i] = value;
    Sweep.UndeembeddedS[slot][i] = value;
    Sweep.DataSpaces[static_cast<std::size_t>(slot) * Sweep.NumPoints + i] = value;
}

}  // namespace

void StoreTransmissionPoint(int32_t i, TComplex reading) { Store(i, Sweep.MeasSlot, reading); }

void StoreReflectionPoint(int32_t i, TComplex reading) { Store(i, Sweep.MeasSlot + 1, reading); }

void StoreSpectrumTransmission(int32_t i, TComplex level) {
    const int32_t slot = PrepareSlot(i, Sweep.MeasSlot);
    if (slot < 0) return;
    Sweep.MeasS[slot][i] = level;
    Sweep.DataSpaces[static_cast<std::size_t>(slot) * Sweep.NumPoints + i] = level;
}

void StoreSpectrumReflection(int32_t i, TComplex level) {
    const int32_t slot = PrepareSlot(i, Sweep.MeasSlot + 1);
    if (slot < 0) return;
    Sweep.MeasS[slot][i] = level;
    Sweep.DataSpaces[static_cast<std::size_t>(slot) * Sweep.NumPoints + i] = level;
}

}  // namespace quib
