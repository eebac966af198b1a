// calibration/gui/CalibrationCompanions.h
#pragma once
#include "calibration/gui/FormCalFull.h"

namespace quib {

// What the Full Calibration window opens of the other calibration windows: the kit window's
// download of the electronic calibrator's model and the sliding-load window. The main window
// registers it when it has created the calibration windows.
TCalibrationCompanions& CalibrationWindowCompanions();

}  // namespace quib
