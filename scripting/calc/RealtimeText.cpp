// scripting/calc/RealtimeText.cpp
#include "scripting/calc/RealtimeText.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "scripting/calc/CalcWorkspace.h"
#include "state/ScriptingState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

std::string Rounded(double x, int32_t digits) { return FloatToStr(RoundToSignificant(digits, x)); }

}  // namespace

std::string FormatComplexDigits(const TComplex& z, int32_t digits) {
    const std::string re = Rounded(z.Re, digits);
    if (z.Im >= 0) return re + " + i*" + Rounded(z.Im, digits);
    return re + " - i*" + Rounded(std::fabs(z.Im), digits);
}

std::string FormatRealtimeResult(const TComplex& z) {
    const TLPar& p = Scripting.RealtimePar;
    const int32_t digits = std::clamp(p.Digits, 1, 9);
    std::string value;
    switch (p.Mode) {
    case 0: value = Rounded(z.Re, digits); break;
    case 1: value = Rounded(z.Im, digits); break;
    case 2: value = FormatComplexDigits(z, digits); break;
    default: break;
    }
    return p.Pre + value + p.Post;
}

void EvaluateRealtimeExpression(TCalcSession& calc, std::string& text, std::string& errorText) {
    try {
        calc.ExecuteLine(Scripting.RealtimePar.Expr);
        errorText = calc.LastError;
    } catch (const std::exception& e) {
        errorText = e.what();
    }
    text = errorText.empty() ? FormatRealtimeResult(calc.LastAnswer) : "Error in Expression";
}

}  // namespace quib
