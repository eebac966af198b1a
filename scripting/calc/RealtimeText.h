// scripting/calc/RealtimeText.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>

namespace quib {

class TCalcSession;

// The text of the main window's realtime expression label, from Scripting.RealtimePar.

// Re rounded to Digits significant digits, then " + i*" and Im rounded, or " - i*" and |Im|
// rounded for a negative imaginary part.
std::string FormatComplexDigits(const TComplex& z, int32_t digits);
// Pre, the value by Mode (0 the real part, 1 the imaginary part, 2 complex) to Digits significant
// digits, Post. Digits outside 1..9 count as the nearest of them.
std::string FormatRealtimeResult(const TComplex& z);

// Runs the label's statement (RealtimePar.Expr) through the calculator. Text is the label's
// text: the formatted answer, or "Error in Expression" when the statement does not compile or
// its evaluation fails (a marker not set, a frequency out of range), so a stale value is never
// shown as current. ErrorText is the calculator's report, empty on success.
void EvaluateRealtimeExpression(TCalcSession& calc, std::string& text, std::string& errorText);

}  // namespace quib
