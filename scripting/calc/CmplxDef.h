// scripting/calc/CmplxDef.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quib {

// The operations behind the calculator's function numbers (scripting/calc/VoComplexParser.h)
// and its text of a complex value. Besides the elementary functions they read the analyzer's
// state: the data spaces at a frequency or a time of the time-domain axis, the markers and the
// spline tables.

// A failure of a calculator evaluation: a function's domain, a data access or a floating-point
// fault. The text is the one the calculator shows.
class ECalcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The texts of the floating-point faults of the calculator's arithmetic.
inline constexpr const char* CalcOverflowText = "Floating point overflow";
inline constexpr const char* CalcInvalidText = "Invalid floating point operation";
inline constexpr const char* CalcZeroDivideText = "Floating point division by zero";

// The calculator's own arithmetic, shared by its byte code and its functions. Each throws
// ECalcError with the fault's text when a part overflows or becomes invalid although no operand
// was infinite or not a number.
TComplex CalcAdd(const TComplex& a, const TComplex& b);
TComplex CalcSubtract(const TComplex& a, const TComplex& b);
// Product: real when both imaginary parts are 0, else the full complex product.
TComplex CalcMultiply(const TComplex& a, const TComplex& b);
// Quotient: real when both imaginary parts are 0 (a zero divisor is a division fault), else
// (a conj b) / |b|^2.
TComplex CalcDivide(const TComplex& a, const TComplex& b);
// a^b: the real power for a real a >= 0 and a real b; otherwise by magnitude r^Re(b) e^(-theta Im b)
// and angle frac((ln r Im b + theta Re b) / 2 pi) 2 pi, theta the angle of a. A zero base on that
// path faults in the logarithm.
TComplex CalcPower(const TComplex& a, const TComplex& b);
// Function number F (the numbers of LookupCalcFunction) applied to Z. Throws ECalcError with the
// function's message. Numbers without an operation give Z back unchanged.
TComplex EvalCalcFunction(int32_t f, const TComplex& z);

// Point k of the frequency grid at or below Freq and the fraction T towards the next point (for
// the last point against the step from the one before). False outside FStart .. FStop, below
// the first point, and without a grid.
bool FrequencyIndex(double freq, int32_t& k, double& t);
// Point k and fraction T of a time on the time-domain axis TStart .. TStop. False outside it, for
// an axis of zero length, and without points.
bool TimeIndex(double time, int32_t& k, double& t);

// The display text of a value: parts below 1e-18 beside a part above 1e-12 are dropped; then
// "0", the real part alone, "j", "-j", the imaginary part and " j", or both parts joined by
// " + j", " - j" or " + " ... " j". Numbers with 15 significant digits.
std::string FormatComplex(const TComplex& z);

}  // namespace quib
