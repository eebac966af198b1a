// measure/PointStorage.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>

namespace quib {

// Storage of one detected reading per sweep point. Every detector (the audio analysis, the QF6T
// sweeps, instrument libraries) hands its reading of point I of the current direction
// (Sweep.MeasDirection, Sweep.MeasSlot) to one of these. They keep the raw reading in
// Sweep.MeasS, correct it with the calibration available for the direction into
// Calibration.UndeembeddedS and pass the point on to the data spaces (DeembedPoints). A point index
// outside the arrays is ignored. Callers must not store points of one sweep from two threads at
// once: the routines change the direction variables for the duration of a call.

// A transmission reading (S21 forward, S12 reverse). In the internal-plus-external-bridge mode it
// is the reflection of port 2; in RF-IV operation the impedance reading is formed from it.
void StoreTransmissionPoint(int32_t i, const TComplex& reading);
// A reflection reading (S11 forward, S22 reverse).
void StoreReflectionPoint(int32_t i, const TComplex& reading);

// Whether the point is corrected with the full two-port model once its transmission, resp. its
// reflection, arrives: both directions are calibrated, the display option allows it, and the
// sequence has (or with this pass will have) all four S-parameters.
bool TwoPortCorrectionDue();
bool TwoPortCorrectionDueOnReflection();

// Spectrum-analyzer levels (imaginary component zero): the transmission level normalised with the
// isolation and thru readings, the reflection level scaled between the load and the mean of the
// short and open readings; both go straight to the data spaces.
void StoreSpectrumTransmission(int32_t i, const TComplex& level);
void StoreSpectrumReflection(int32_t i, const TComplex& level);

}  // namespace quib
