// calibration/CalibrationView.cpp
#include "calibration/CalibrationView.h"

#include "calibration/ErrorCorrection.h"
#include "state/CalibrationState.h"

namespace quib {

namespace {
TCalibrationView* RegisteredView = nullptr;
}

void SetCalibrationView(TCalibrationView* view) { RegisteredView = view; }

TCalibrationView* CalibrationView() { return RegisteredView; }

void UpdateCalLabel() {
    if (RegisteredView) RegisteredView->UpdateCalLabel();
}

void InvalidateCalibration() {
    Calibration.CalStatus[0] = 0;
    Calibration.CalStatus[2] = 0;
    if (RegisteredView) RegisteredView->RefreshCalibrationWindow();
    UpdateCalSourceCodes();
    UpdateCalLabel();
    if (RegisteredView) RegisteredView->ClearCalibrationDescription();
}

}  // namespace quib
