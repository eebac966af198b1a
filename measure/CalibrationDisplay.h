// measure/CalibrationDisplay.h
#pragma once
#include "calibration/CalibrationProcedure.h"
#include "measure/CaptureTiming.h"

#include <array>
#include <string>

namespace quib {

// The status display of the Full Calibration window: which standards are measured, which terms
// are in use, what the master calibration holds, the low-loss capacitor (LLC) selectors and the
// error line of the last sweep. The window asks for the look after every calibration sweep and
// every change of the calibration, and shows it.

// One group of standards (indexed by TCalGroup): the colour of its "M" label (the master
// calibration) and of its circle (the current calibration of both directions), and for the four
// switchable groups the state of its on/off box.
struct TCalGroupLook {
    TColor MasterColor = 0;
    TColor ShapeColor = 0;
    bool CheckEnabled = false;
    bool Checked = false;
};

// Selector and status circle of LLC standard k.
struct TLLCLook {
    bool Visible = false;
    std::string Caption;   // the standard's name, for standards in the list
    bool Selected = false; // the standard measured next: bold and underlined
    TColor ShapeColor = 0;
};

struct TCalibrationLook {
    std::array<TCalGroupLook, CalGroupCount> Groups;
    std::array<TLLCLook, 8> LLC;
    // The error line: left as it is (QF6T family), hidden, or shown with Text.
    bool ErrorChanged = false;
    bool ErrorVisible = false;
    std::string ErrorText;
};

// With Recompute, the one-port terms of the current direction are computed again first when its
// three reflect standards are measured. The LLC selection is moved onto a standard in use (the
// lowest), or to -1 when none is.
TCalibrationLook CalibrationStateLook(bool recompute);

// The calibration label's menu items "Reflect off", "Isolation off", "Thru off" (the group's
// terms are in use in the current direction) and "all off" (any of them).
struct TCalOffItems {
    bool Reflect = false;
    bool Isolation = false;
    bool Thru = false;
    bool All = false;
};
TCalOffItems CalOffItems();

// The calibration window is locked while it measures a standard, its progress shape shown when
// "ProgressBarOn=" asks for it (TCalibrationSweepView::EnableCalibrationWindow).
void SetCalibrationFormEnabled(bool enable);
void LockCalibrationForm();
void UnlockCalibrationForm();

}  // namespace quib
