// calibration/MeasurementSimulation.h
#pragma once
#include "calibration/CalKitModel.h"

#include <cstdint>
#include <string>

namespace quib {

// The simulated measurement: the two-port typed as the expressions Calibration.Sim11, Sim21,
// Sim12, Sim22 (SimParser's variables f, w, Mem1.., Spline0.., plot1.., spline, opt) is fed
// through the instrument's current two-port error model (the slots SelectCalibrationSources
// chooses) into raw readings, stored in Sweep.MeasS as if a sweep had delivered them, and
// corrected and de-embedded as a sweep would be. The calibration itself is not changed. The
// raw transmissions carry no crosstalk, so an active isolation term shows in the result.

inline constexpr const char* SimNotAvailableText = "Error: 12 term correction NOT available.";
inline constexpr const char* SimAvailableText = "12 term correction available.";

struct TSimulationResult {
    std::string Status;              // what the status bar shows
    bool Done = false;               // the readings were replaced and corrected
    int32_t FailedExpression = -1;   // 0 S11, 1 S21, 2 S12, 3 S22: the one that did not compile
    TModelError Error;               // its text up to the error and the parser's message
};

// Without a full two-port calibration (current or master) nothing happens; an expression that
// does not compile ends the run before anything is written. A point at which an expression
// cannot be evaluated takes 0 for it.
TSimulationResult SimulateTwoPortMeasurement();

}  // namespace quib
