// calibration/Workbench.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The recalibration workbench of the kit window: uncalibrated one-port readings of the reflect
// standards and of a device, read from files into data space 1, stand in for measured ones, so
// every kit change recorrects the stored device reading at once. These store what the window has
// just loaded into data space 1.

// The reading of one reflect standard (Bit 1 SHORT, 2 OPEN, 4 LOAD) of the current direction's
// slot := data space 1; the standard counts as measured and its term in use.
void StoreWorkbenchStandard(uint32_t bit);
// The stored device reading (MeasS S11) := data space 1, and the kit's recalculation with the
// reading recorrected (RecalculateCalibration(true), which may raise ECalibrationError).
void StoreWorkbenchDut();
// The current direction's reflect calibration is complete.
bool WorkbenchReflectComplete();

// Data space Block as a one-port Touchstone file in the display's frequency unit: "! ListType="
// with the sweep type, the option line "# MHZ S RI R 50" (the unit upper-cased), then per point
// the frequency, the real and the imaginary part as "%11.7f", the frequency's leading blanks
// moved behind it. False, writing nothing, when the file's folder does not exist or the file
// cannot be written.
bool WriteS1PDataSpace(const std::string& fileName, int32_t block);
std::string S1PDataSpaceText(int32_t block);

}  // namespace quib
