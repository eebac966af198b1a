// state/CalibrationState.h
#pragma once
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>

namespace quib {

// Program-wide state of the calibration.
struct TCalibrationState {
    // Port extensions, seconds: the ideal extension of port 1 and of port 2, and the thru delay
    // that shifts the transmission against the reflection reference planes.
    double PortExtDelay1 = 0;
    double PortExtDelay2 = 0;
    double PortExtThruDelay = 0;

    // Per calibration slot (0 forward current, 1 forward master, 2 reverse current, 3 reverse
    // master), NumPoints values each: the raw readings of the standards, and the one-port terms
    // of the model G = (B - A M) / (C M - 1).
    std::array<TComplexArray, 4> MeasShort, MeasOpen, MeasLoad, MeasThru, MeasThruMatch;
    std::array<TComplexArray, 4> OnePortA, OnePortB, OnePortC;
    // Per slot, the standards whose readings are stored: 1 short, 2 open, 4 load, 8 isolation,
    // 16 thru, 32 thru match (65536 shl k the low-loss capacitor standard k).
    std::array<uint32_t, 4> CalMeasured{};

    // The corrected S-parameters of the last sweep before de-embedding: S21, S11, S12, S22.
    std::array<TComplexArray, 4> CorrectedS;

    void Reset() { *this = TCalibrationState{}; }
};

inline TCalibrationState Calibration;

}  // namespace quib
