// state/CalibrationState.h
#pragma once

namespace quib {

// Program-wide state of the calibration.
struct TCalibrationState {
    // Port extensions, seconds: the ideal extension of port 1 and of port 2, and the thru delay
    // that shifts the transmission against the reflection reference planes.
    double PortExtDelay1 = 0;
    double PortExtDelay2 = 0;
    double PortExtThruDelay = 0;

    void Reset() { *this = TCalibrationState{}; }
};

inline TCalibrationState Calibration;

}  // namespace quib
