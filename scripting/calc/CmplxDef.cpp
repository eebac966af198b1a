// scripting/calc/CmplxDef.cpp
#include "scripting/calc/CmplxDef.h"

#include "calibration/CalibrationMath.h"
#include "core/Analysis.h"
#include "core/ComplexMath.h"
#include "core/Conversions.h"
#include "core/NumberFormat.h"
#include "core/SpecialFunctions.h"
#include "scripting/parser/FormulaArg.h"
#include "scripting/parser/UCBessel.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quib {

namespace {

constexpr double Pi = std::numbers::pi;

// A part of a result is a fault when it is infinite although every operand was finite
// (overflow) or not a number although no operand was one (invalid operation); values that are
// already infinite or not numbers pass through, as on the processor the formulas were made for.
template <class... T>
TComplex Checked(const TComplex& r, T... operands) {
    for (double part : {r.Re, r.Im})
        if (ComplexDetail::Faulted(part, operands...)) throw ECalcError(std::isnan(part) ? CalcInvalidText : CalcOverflowText);
    return r;
}

double Modulus(const TComplex& z) { return std::hypot(z.Re, z.Im); }
bool IsZero(const TComplex& z) { return z.Re == 0 && z.Im == 0; }

void RequireReal(const TComplex& z, const char* message) {
    if (z.Im != 0) throw ECalcError(message);
}

TComplex Real(double x, double operand) { return Checked({x, 0}, operand); }

TComplex Sin(const TComplex& z) {
    if (z.Im == 0) return Real(std::sin(z.Re), z.Re);
    return Checked({std::sin(z.Re) * std::cosh(z.Im), std::cos(z.Re) * std::sinh(z.Im)}, z.Re, z.Im);
}

TComplex Cos(const TComplex& z) {
    if (z.Im == 0) return Real(std::cos(z.Re), z.Re);
    return Checked({std::cos(z.Re) * std::cosh(z.Im), -std::sin(z.Re) * std::sinh(z.Im)}, z.Re, z.Im);
}

// ln|z| + i ARG(z) times Factor. A result that faults although Z did not is absorbed: Z comes
// back as it was.
TComplex Logarithm(const TComplex& z, double factor, const char* zeroMessage) {
    if (IsZero(z)) throw ECalcError(zeroMessage);
    const TComplex r{std::log(Modulus(z)) * factor, FormulaArg(z) * factor};
    if (ComplexDetail::Faulted(r.Re, z.Re, z.Im) || ComplexDetail::Faulted(r.Im, z.Re, z.Im)) return z;
    return r;
}

// Numerator / denominator through the program's guarded quotient: a vanishing denominator gives
// 0, one beyond its range leaves 0.
TComplex Quotient(const TComplex& numerator, const TComplex& denominator, double scale = 1) {
    TComplex q{}, r{};
    DivComplex(numerator, denominator, q);
    ScaleComplex(q, scale, r);
    return r;
}

TComplex Affine(double a, const TComplex& z, double b) { return {a * z.Re + b, a * z.Im}; }

// The value of data space Block at point K, or between K and the next point at fraction T
// (magnitude linear, angle along the shorter way). At the last point there is no next one: its
// value stands for the whole step beyond it.
TComplex BlockValue(int32_t block, int32_t k, double t) {
    const int32_t n = Sweep.NumPoints;
    const size_t base = size_t(block) * size_t(n);
    if (Sweep.DataSpaces.size() < base + size_t(n)) throw ECalcError("Frequency out of data range");
    const TComplex& here = Sweep.DataSpaces[base + size_t(k)];
    if (t == 0 || k >= n - 1) return here;
    TComplex r;
    InterpolateMagPhase(here, Sweep.DataSpaces[base + size_t(k) + 1], r, 0, 1, t);
    return r;
}

TComplex AtFrequency(int32_t block, const TComplex& z) {
    RequireReal(z, "Complex frequency illegal on measured data");
    int32_t k;
    double t;
    if (!FrequencyIndex(z.Re, k, t)) throw ECalcError("Frequency out of data range");
    return BlockValue(block, k, t);
}

TComplex AtTime(int32_t block, const TComplex& z) {
    RequireReal(z, "Complex time illegal as argument");
    int32_t k;
    double t;
    if (!TimeIndex(z.Re, k, t)) throw ECalcError("Time out of data range");
    return BlockValue(block, k, t);
}

// The marker number Z names, checked for use.
size_t MarkerNumber(const TComplex& z) {
    RequireReal(z, "Marker index must be real!");
    const double k = std::nearbyint(z.Re);
    if (!(k >= 1 && k <= 6)) throw ECalcError("Marker index out of range!");
    const size_t m = size_t(k);
    if (!Traces.MarkerEnabled[m]) throw ECalcError("Marker not available!");
    if (Sweep.FStart == Sweep.FStop) throw ECalcError("Marker not positionable by frequency: Zero span!");
    return m;
}

// Data space block of the functions 27 .. 51 (the measured data at a frequency).
int32_t FrequencyBlock(int32_t f) {
    if (f <= 30) return f - 27;          // s21, s11, s12, s22
    if (f <= 34) return f - 31 + 4;      // mem1 .. mem4
    if (f <= 40) return f - 35 + 82;     // mem5 .. mem10
    if (f <= 50) return f - 41 + 23;     // plot1 .. plot10
    return 88;                           // spline
}

}  // namespace

TComplex CalcAdd(const TComplex& a, const TComplex& b) {
    return Checked({a.Re + b.Re, a.Im + b.Im}, a.Re, a.Im, b.Re, b.Im);
}

TComplex CalcSubtract(const TComplex& a, const TComplex& b) {
    return Checked({a.Re - b.Re, a.Im - b.Im}, a.Re, a.Im, b.Re, b.Im);
}

TComplex CalcMultiply(const TComplex& a, const TComplex& b) {
    if (a.Im == 0 && b.Im == 0) return Checked({a.Re * b.Re, 0}, a.Re, b.Re);
    return Checked({a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re}, a.Re, a.Im, b.Re, b.Im);
}

TComplex CalcDivide(const TComplex& a, const TComplex& b) {
    if (a.Im == 0 && b.Im == 0) {
        if (b.Re == 0 && !std::isnan(a.Re)) throw ECalcError(a.Re == 0 ? CalcInvalidText : CalcZeroDivideText);
        return Checked({a.Re / b.Re, 0}, a.Re, b.Re);
    }
    const double d = b.Re * b.Re + b.Im * b.Im;
    const TComplex n{a.Re * b.Re + a.Im * b.Im, a.Im * b.Re - a.Re * b.Im};
    Checked({d, 0}, b.Re, b.Im);
    if (d == 0) throw ECalcError(n.Re == 0 && n.Im == 0 ? CalcInvalidText : CalcZeroDivideText);
    return Checked({n.Re / d, n.Im / d}, a.Re, a.Im, b.Re, b.Im);
}

TComplex CalcPower(const TComplex& a, const TComplex& b) {
    if (a.Im == 0 && b.Im == 0 && a.Re >= 0) {
        if (a.Re == 0 && b.Re < 0) throw ECalcError(CalcZeroDivideText);
        return Checked({std::pow(a.Re, b.Re), 0}, a.Re, b.Re);
    }
    const double r = Modulus(a);
    if (r == 0) throw ECalcError(CalcZeroDivideText);  // the logarithm of the angle's term
    const double theta = std::atan2(a.Im, a.Re);
    const double m = std::pow(r, b.Re) * std::exp(-theta * b.Im);
    const double turns = (std::log(r) * b.Im + theta * b.Re) / (2 * Pi);
    // The fractional part keeps the sign of the sum: the angle lies within +-2 pi.
    const double phi = (turns - std::trunc(turns)) * 2 * Pi;
    return Checked({m * std::cos(phi), m * std::sin(phi)}, a.Re, a.Im, b.Re, b.Im);
}

bool FrequencyIndex(double freq, int32_t& k, double& t) {
    const int32_t n = Sweep.NumPoints;
    if (n < 1 || Sweep.Frequencies.size() < size_t(n)) return false;
    if (!(freq >= Sweep.FStart && freq <= Sweep.FStop)) return false;
    const TFloatArray& f = Sweep.Frequencies;
    int32_t found = -1;
    for (int32_t i = 0; i < n && f[size_t(i)] <= freq; ++i) found = i;
    if (found < 0) return false;
    const size_t i = size_t(found);
    double step = 0;
    if (found < n - 1)
        step = f[i + 1] - f[i];
    else if (found > 0)
        step = f[i] - f[i - 1];
    k = found;
    // Points of equal frequency (a zero span) have no step between them: the point itself.
    t = step != 0 ? (freq - f[i]) / step : 0;
    return true;
}

bool TimeIndex(double time, int32_t& k, double& t) {
    const double start = Display.TStart, stop = Display.TStop;
    const int32_t n = Sweep.NumPoints;
    if (start == stop || n < 1) return false;
    if (!(time >= std::min(start, stop) && time <= std::max(start, stop))) return false;
    const double p = (time - start) / (stop - start) * (n - 1);
    k = int32_t(std::clamp<int64_t>(SafeTrunc(p), 0, n - 1));
    t = p - k;
    return true;
}

TComplex EvalCalcFunction(int32_t f, const TComplex& z) {
    const double x = z.Re, y = z.Im;
    switch (f) {
    case 0: return Sin(z);
    case 1: return Cos(z);
    case 2: return CalcMultiply(Sin({-y, x}), {0, -1});
    case 3: return Cos({-y, x});
    case 4: RequireReal(z, "ComplexTan: Not yet Implemented"); return Real(std::tan(x), x);
    case 5:
        RequireReal(z, "ComplexCot: Not yet Implemented");
        return CalcDivide({1, 0}, Real(std::tan(x), x));
    case 6: RequireReal(z, "ComplexArcSin: Not yet Implemented"); return Real(std::asin(x), x);
    case 7: RequireReal(z, "ComplexArcCos: Not yet Implemented"); return Real(std::acos(x), x);
    case 8: RequireReal(z, "ComplexArcTan: Not yet Implemented"); return Real(std::atan(x), x);
    case 9: RequireReal(z, "ComplexArcCot: Not yet Implemented"); return Real(x == 0 ? Pi / 2 : std::atan(1 / x), x);
    case 10: return Logarithm(z, 1, "ComplexLn: illegal argument");
    case 11: return Logarithm(z, std::numbers::log2e, "ComplexLb: illegal argument");
    case 12: return Logarithm(z, std::numbers::log10e, "ComplexLog: illegal argument");
    case 13: return CalcPower({std::exp(1.0), 0}, z);
    case 14: return CalcPower(z, {0.5, 0});
    case 15: return CalcMultiply(z, z);
    case 16: return IsZero(z) ? TComplex{-200, 0} : Real(20 * std::log10(Modulus(z)), x);
    case 17: {
        if (IsZero(z)) return {0, 0};
        const double m = Modulus(z);
        return {x / m, y / m};
    }
    case 18: return {Modulus(z), 0};
    case 19: return {std::nearbyint(x), std::nearbyint(y)};  // halves to the even neighbour
    case 20: return {std::floor(x), std::floor(y)};
    case 21: return {std::ceil(x), std::ceil(y)};
    case 22: throw ECalcError("ComplexHeaviside: Not yet Implemented");
    case 23: return {x, 0};
    case 24: return {0, y};
    case 25: return {y, 0};
    case 26: return {x, -y};
    case 52: return {Traces.MarkerFreq[MarkerNumber(z)], 0};
    case 69: return Quotient(Affine(1, z, 1), Affine(-1, z, 1), 50);     // s2z
    case 70: return Quotient(Affine(1, z, -50), Affine(1, z, 50));        // z2s
    case 71: return Quotient(Affine(-1, z, 1), Affine(1, z, 1), 0.02);    // s2y
    case 72: return Quotient(Affine(-50, z, 1), Affine(50, z, 1));        // y2s
    case 73: return Quotient(Affine(3, z, -2), Affine(1, z, -2));         // t2s
    case 74: return Quotient(Affine(1, z, -1), Affine(1, z, -3), 2);      // s2t
    case 75: return Quotient(z, Affine(-1, z, 1), 0.5);                   // t2zs
    case 76: return Quotient(Affine(3, z, -2), Affine(-1, z, 2));         // t2ss
    case 77: return Quotient(z, Affine(1, z, 0.5));                       // zs2t
    case 78: return Quotient(Affine(1, z, 1), Affine(1, z, 3), 2);        // ss2t
    case 79: RequireReal(z, "Complex angle illegal"); return Real(x * Pi / 180, x);
    case 80: return {FormulaArg(z), 0};
    case 81: RequireReal(z, "Complex angle illegal"); return Real(x * 180 / Pi, x);
    case 83:
    case 84: {
        TComplex r;
        BesselJ(f - 83, z, r);
        return r;
    }
    case 99:
    case 100: {
        TComplex r;
        if (!(f == 99 ? SinIntegralComplex(z, r) : CosIntegralComplex(z, r)))
            throw ECalcError(ComplexArgumentNotImplementedText);
        return r;
    }
    default: break;
    }
    if (f >= 27 && f <= 51) return AtFrequency(FrequencyBlock(f), z);
    if (f >= 53 && f <= 62) {
        RequireReal(z, "ComplexLb: complex argument illegal");
        return EvalSplineTable(f - 53, x);
    }
    if (f >= 63 && f <= 68) {
        const size_t m = MarkerNumber(z);
        return {Traces.MarkerData[size_t(f - 62)][m].Re, 0};
    }
    if (f >= 93 && f <= 98) return AtTime(39 + f - 93, z);
    return z;
}

std::string FormatComplex(const TComplex& value) {
    TComplex z = value;
    if (std::fabs(z.Re) < 1e-18 && std::fabs(z.Im) > 1e-12) z.Re = 0;
    if (std::fabs(z.Im) < 1e-18 && std::fabs(z.Re) > 1e-12) z.Im = 0;
    if (z.Im == 0) return z.Re == 0 ? "0" : FloatToStr(z.Re);
    if (z.Re == 0) {
        if (z.Im == 1) return "j";
        if (z.Im == -1) return "-j";
        return FloatToStr(z.Im) + " j";
    }
    if (z.Im == 1) return FloatToStr(z.Re) + " + j";
    if (z.Im == -1) return FloatToStr(z.Re) + " - j";
    return FloatToStr(z.Re) + " + " + FloatToStr(z.Im) + " j";
}

}  // namespace quib
