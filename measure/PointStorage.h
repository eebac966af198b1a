#pragma once
#include "state/FloatTypes.h"

#include <cstdint>

namespace quib {

// Storage of one detected reading per sweep point. Every detector (the audio analysis, the QF6T
// sweeps, instrument libraries) hands each reading to one of these, as a TReading that says which
// point, which direction and which slot it belongs to. They keep the raw reading in Sweep.MeasS,
// correct it with the calibration available for its direction into Calibration.UndeembeddedS and
// pass the point on to the data spaces (DeembedPoints). A reading whose point lies outside the
// arrays, or whose direction or slot is neither forward nor reverse, is ignored. The program's
// direction (Sweep.MeasDirection, MeasSlot) is left alone, except by the two-bridges mode's
// transmission, which leaves it forward. The arrays are written without locks: points of one
// sweep must not be stored from two threads at once.

// One reading of a point.
struct TReading {
    int32_t Point = 0;      // index of the sweep point
    int32_t Direction = 0;  // the calibration slot of its direction: 0 forward, 2 reverse
    int32_t Slot = 0;       // its direction's transmission slot in Sweep.MeasS (0, 2); reflection Slot + 1
    TComplex Value;
};

// A reading of point Point in the direction of the running pass (Sweep.MeasDirection, MeasSlot).
TReading ReadingOfPass(int32_t point, const TComplex& value);

// A transmission reading (S21 forward, S12 reverse). In the internal-plus-external-bridge mode it
// is the reflection of port 2; in RF-IV operation the impedance reading is formed from it.
void StoreTransmissionPoint(const TReading& reading);
// A reflection reading (S11 forward, S22 reverse).
void StoreReflectionPoint(const TReading& reading);

// Whether the point is corrected with the full two-port model once its transmission, resp. its
// reflection, arrives: both directions are calibrated, the display option allows it, and the
// sequence has (or with this pass will have) all four S-parameters.
bool TwoPortCorrectionDue();
bool TwoPortCorrectionDueOnReflection();

// Spectrum-analyzer levels (imaginary component zero): the transmission level normalised with the
// isolation and thru readings, the reflection level scaled between the load and the mean of the
// short and open readings; both go straight to the data spaces.
void StoreSpectrumTransmission(const TReading& level);
void StoreSpectrumReflection(const TReading& level);

// What a detector measured, and the storage that takes it.
enum class TReadingKind { Transmission, Reflection, SpectrumTransmission, SpectrumReflection };
void StoreReading(TReadingKind kind, const TReading& reading);

}  // namespace quib
