// calibration/CalibrationView.h
#pragma once

namespace quib {

// What the calibration changes on the windows above it: the main window's calibration label
// and "12 term correction" indicator, and the Full Calibration window. The windows register
// their implementation when they are created; without one the calls only change the state.
class TCalibrationView {
public:
    virtual ~TCalibrationView() = default;
    // Shows the main window's calibration label for the current status words.
    virtual void UpdateCalLabel() = 0;
    // Shows or hides the main window's "12 term correction" indicator. The two-port correction
    // calls it from whichever thread stores the sweep's points; the window must hand it to the
    // GUI thread.
    virtual void ShowTwelveTermIndicator(bool visible) = 0;
    // The Full Calibration window shows the status words again.
    virtual void RefreshCalibrationWindow() = 0;
    // The description of the current calibration is cleared.
    virtual void ClearCalibrationDescription() = 0;
    // The port extension was switched, its mode or its delays changed: the main window's labels
    // show it.
    virtual void PortExtensionChanged() {}
};

void SetCalibrationView(TCalibrationView* view);
TCalibrationView* CalibrationView();

// The calibration label follows the status words.
void UpdateCalLabel();

// Afterwards no current calibration counts as present: clears the status words of the current
// slots 0 and 2, refreshes the Full Calibration window, recomputes the correction source codes of
// both directions, updates the calibration label and clears the description. The measured
// standards and the master slots stay. Called whenever the frequency grid or the phase-step
// mode changes.
void InvalidateCalibration();

}  // namespace quib
