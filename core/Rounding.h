// core/Rounding.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// Rounding for display and edit fields, saturating conversions to pixels, and the frequency,
// time and impedance texts of labels, markers and readouts. "Round" is always to the nearest
// integer with an exact half to the even neighbour (2.5 gives 2, 3.5 gives 4). The texts are
// built with the shared formatter (NumberFormat.h) and use "." as the decimal separator.

// Display units. Names are Windows-1252: "\xB5" is the micro sign.
inline constexpr double FreqUnitFactors[4] = {1, 1e3, 1e6, 1e9};
inline constexpr const char* FreqUnitNames[4] = {"Hz", "kHz", "MHz", "GHz"};
inline constexpr double TimeUnitFactors[6] = {1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 1};
inline constexpr const char* TimeUnitNames[6] = {"fs", "ps", "ns", "\xB5s", "ms", "s"};
inline constexpr const char* DistanceUnitNames[5] = {"nm", "\xB5m", "mm", "m", "km"};
inline constexpr const char* CapacitanceUnitNames[6] = {"F", "mF", "uF", "nF", "pF", "fF"};

// The largest integer not above X. The callers pass decade exponents, which always fit; a value
// beyond 32 bits saturates at the 32-bit limits (not a number: the upper one).
int32_t FloorInt(double x);

// X truncated toward zero to N significant digits (a factor 1.000000000001 absorbs the binary
// representation error, so 0.999 to two digits is 0.99). 0 and not-a-number come back
// unchanged. Any other fault (an infinite X, a decade beyond the double range) sounds ErrorBeep
// and gives 0.
double TruncToSignificant(int32_t n, double x);
// X rounded to N significant digits through SafeRound, so the kept digits saturate above nine.
// A value that is not finite comes back unchanged.
double RoundToSignificant(int32_t n, double x);
// The same with a 64-bit quotient.
double RoundToSignificantInt64(int32_t n, double x);
// X rounded to a multiple of the decade of Ref, 10^trunc(log10 |Ref|) (Ref 0.05 gives steps of
// 0.1, Ref 50 steps of 10). X comes back unchanged when that step cannot be formed (Ref 0) or
// the rounding would leave the integer range.
double RoundToDecadeOf(double x, double ref);
// X rounded to a multiple of 10^(trunc(log10 |X|) + Offset): RoundToDecade(-2, 1234) = 1230.
// X comes back unchanged when the step cannot be formed.
double RoundToDecade(int32_t offset, double x);
// A frequency X typed in unit UnitIndex (0 Hz .. 3 GHz) rounded to whole hertz; any other unit,
// or a value beyond the 64-bit range of hertz, comes back unchanged.
double RoundToUnitStep(int32_t unitIndex, double x);

// Rounded and saturated: X >= 2147483647 gives 2147418111, X <= -2147483646 gives -2147418111
// (not the type's limits); not a number gives the upper value.
int32_t SafeRound(double x);
// A rounded pixel coordinate inside [Core.PixelMin, Core.PixelMax], so that far-off points never
// overflow the drawing calls. Not a number gives PixelMax.
int32_t ClipToPixel(double x);

// The impedance readout of the reflection coefficient Re + jIm at Freq (Hz): series form, the
// parallel resistance and the parallel capacitance, e.g. for G = 0 at 10 MHz
// " => Z =   50.00+i   0.00 Ohm  =   50.00 Ohm ||    0.00 fF". At Freq 0 there is no parallel
// capacitance and the text ends after "||".
void FormatImpedanceText(double re, double im, double freq, std::string& text);

// A frequency in Hz as a label text in the unit Core.cUnit. Linear sweeps get as many decimals
// as resolve 1/1024 of the sweep span, right-aligned in that count + 5 characters ("  30.5MHz");
// other sweep types four significant digits ("12.35MHz"). The unit follows without a blank.
void FreqToStr(double f, std::string& text);
std::string FreqToStr(double f);
// The same with two decimals fewer (the labels of the rectangular frequency grid).
void FreqToStrShort(double f, std::string& text);
std::string FreqToStrShort(double f);
// A time in seconds in the unit Core.TimeUnitIndex with the decimals that resolve 1/1024 of the
// time axis, followed by the distance a signal travels in that time on the cable
// ("  10.0ns = 1.978 m").
void TimeValueToStr(double t, std::string& text);
std::string TimeValueToStr(double t);
// T in the time unit, rounded to the decimals TimeValueToStr shows: the number its text reads.
double RoundTimeValue(double t);

// The main window's error beep (a number that does not convert, a fault while truncating).
// Core cannot call the window, so the window installs its beep here; without one the beep is
// only counted. Tests read the count.
using TErrorBeepHandler = void (*)();
void SetErrorBeepHandler(TErrorBeepHandler handler);
void ErrorBeep();
int64_t ErrorBeepCount();

}  // namespace quib
