// measure/PointStorage.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>

namespace quib {

// Where every detector hands over its reading of point I of the current direction
// (Sweep.MeasSlot): the raw value goes to Sweep.MeasS, the value after correction to
// Sweep.UndeembeddedS and to the data spaces the display reads (block = slot: 0 S21, 1 S11,
// 2 S12, 3 S22). No correction is applied yet: the stored value is the raw reading.
// A point outside 0 .. NumPoints - 1 is ignored; arrays shorter than the point count are grown
// to it first (new values zero).
void StoreTransmissionPoint(int32_t i, TComplex reading);
void StoreReflectionPoint(int32_t i, TComplex reading);

// Spectrum-analyzer levels (zero imaginary part) of point I: the transmission level into slot
// MeasSlot, the reflection level into slot MeasSlot + 1, both raw and into their data space.
void StoreSpectrumTransmission(int32_t i, TComplex level);
void StoreSpectrumReflection(int32_t i, TComplex level);

}  // namespace quib
