// calibration/KitCommands.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The rules behind the kit window's thru, velocity-factor and kit-wide commands; the window
// reads its edits, calls these and shows the texts they give.

inline constexpr double SpeedOfLight = 299792458;  // m/s, in every length text

// Metres to 4 significant digits with an SI prefix, a blank and "m" ("20.99 mm").
std::string FormatLengthText(double metres);
// "=>  one way mechanical length = " and the one-way length of a reflect standard's delay (the
// wave passes it twice): delay * 0.5 * c * CVF.
std::string ReflectLengthText(double delay);
// "=>  mechanical length = " and the length of a thru delay (passed once): delay * c * CVF.
std::string ThruLengthText(double delay);

// The dB edit's text for a linear thru factor: "%7.4f" of -20 log10(max(1e-20, Factor)).
std::string ThruFactorDbText(double factor);
// The thru factor from its linear edit: CalTThru := max(1e-20, Factor); the dB edit's text
// "%7.4f" of the attenuation -20 log10(CalTThru).
std::string SetThruFactorLinear(double factor);
// The thru factor from its dB edit (positive dB = loss): CalTThru := 10^(-dB/20); the linear
// edit's text (up to 15 significant digits).
std::string SetThruFactorDb(double db);

// "Delay S21=" with the transmission delay of the port extensions in ps ("%7f") and "ps":
// (PortExtDelay1 - PortExtThruDelay + PortExtDelay2).
std::string ThruDelayLabelText();
// The compatibility thru delay (s) changes: the de-embedding follows.
void SetPortExtThruDelay(double seconds);

// Only with Calibration.GenCal: data space 1 (S11) at every point := the model of a standard of
// the current model type, Standard 1 OPEN, 2 SHORT, 3 LOAD (GetOpenModel, GetShortModel,
// GetLoadModel). Requests a redraw in any case.
void GenerateModelTrace(int32_t standard);

// "Clear ALL": the pictures in use are deleted, the kit's name and comment forgotten, the ideal
// model selected, CVF 0.7, the simple values and the expressions back to their defaults (and
// compiled), the compatibility thru delay 0, the kit type empty, every LLC standard (with its
// readings) and every spline deleted; the kit window shows the kit again. The final
// recalculation may raise ECalibrationError.
void ResetCalKit();
// "Clear Comment": the kit's file name and comment are forgotten.
void ForgetKitName();

}  // namespace quib
