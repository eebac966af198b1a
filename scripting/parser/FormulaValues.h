// scripting/parser/FormulaValues.h
#pragma once
// The value functions of the formula language, shared by the two ways the compiler evaluates a
// program: point by point (ComplexParser.cpp) and over runs of points (RunProgram.cpp). Both must
// compute every bit alike, so both take the arithmetic, the fault rules and the tables of
// functions, operators and constants from here. Internal to the parser.
#include "core/ComplexMath.h"
#include "core/SpecialFunctions.h"
#include "scripting/parser/ComplexParser.h"
#include "scripting/parser/FormulaArg.h"
#include "scripting/parser/UCBessel.h"
#include "state/CalibrationState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

namespace quib::formula {

constexpr double Pi = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double ReferenceOhms = 50;

// The small functions of the evaluation are written once and instantiated into several hundred
// fused operations; forced inlining keeps each of those one straight routine when the compiler's
// growth limits for the unit would stop it halfway.
#define AlwaysInline [[gnu::always_inline]] inline

// ---- Floating-point faults ---------------------------------------------------------------
// A part of a result is a fault when it is infinite although every operand was finite
// (overflow) or not a number although no operand was one (invalid operation); values that are
// already infinite or not numbers simply propagate.

// One test for both parts, as every operation makes it: x - x is 0 for a finite x and not a
// number for any other, so the sum is a number only where both parts are finite.
AlwaysInline bool Finite(const TComplex& z) {
    const double t = (z.Re - z.Re) + (z.Im - z.Im);
    return t == t;
}
inline bool HasNaN(const TComplex& z) { return std::isnan(z.Re) || std::isnan(z.Im); }

inline bool PartFaulted(double x, bool operandNaN, bool operandsFinite) {
    if (std::isfinite(x)) return false;
    return std::isnan(x) ? !operandNaN : operandsFinite;
}

inline bool Faulted(const TComplex& r, const TComplex& a) {
    if (Finite(r)) return false;
    return PartFaulted(r.Re, HasNaN(a), Finite(a)) || PartFaulted(r.Im, HasNaN(a), Finite(a));
}

inline bool Faulted(const TComplex& r, const TComplex& a, const TComplex& b) {
    if (Finite(r)) return false;
    const bool nan = HasNaN(a) || HasNaN(b), finite = Finite(a) && Finite(b);
    return PartFaulted(r.Re, nan, finite) || PartFaulted(r.Im, nan, finite);
}

// An infinite part means something overflowed on the way, even where its product with 0 left
// the other part not a number.
inline const char* FaultText(const TComplex& r) {
    return std::isinf(r.Re) || std::isinf(r.Im) ? "Floating point overflow" : "Invalid floating point operation";
}

// The screen of the checks below: false whenever a part is infinite or not a number (their sum
// then is too), and also, rarely, where two huge finite parts add up beyond the range; the
// exact test behind it sorts those out.
AlwaysInline bool SurelyFinite(const TComplex& z) { return std::fabs(z.Re + z.Im) <= std::numeric_limits<double>::max(); }

// The rare path of the checks below, out of line so that the common one stays short; the
// values travel in registers, so the common path stores nothing for it.
[[gnu::cold, gnu::noinline]] inline void RaiseIfFaulted(TComplex r, TComplex a) {
    if (Faulted(r, a)) throw EParserError(FaultText(r));
}
[[gnu::cold, gnu::noinline]] inline void RaiseIfFaulted(TComplex r, TComplex a, TComplex b) {
    if (Faulted(r, a, b)) throw EParserError(FaultText(r));
}

// ---- Complex arithmetic of the formula language ------------------------------------------

AlwaysInline bool IsNormal(double s) { return s >= std::numeric_limits<double>::min() && s <= std::numeric_limits<double>::max(); }

// |z|; the plain square root where the squares stay in the normal range, else the scaled form.
// On the real axis that root is |x| itself (in binary floating point rounding to nearest,
// sqrt(x*x) is exactly |x| whenever x*x is normal), which spares a square root where moduli
// are taken of moduli: SQRT(ABS(z)), LN(ABS(z)).
// The scaled form is out of line: an operation that may call it then keeps its own registers
// only on that path, instead of saving them on every evaluation.
[[gnu::cold, gnu::noinline]] inline double ScaledModulus(double re, double im) { return std::hypot(re, im); }
AlwaysInline double Modulus(const TComplex& z) {
    const double s = z.Re * z.Re + z.Im * z.Im;
    if (!IsNormal(s)) [[unlikely]]
        return ScaledModulus(z.Re, z.Im);
    return z.Im == 0 ? std::fabs(z.Re) : std::sqrt(s);
}

// ln|z| + i FormulaArg(z), for z other than 0.
AlwaysInline TComplex Log(const TComplex& z) { return {std::log(Modulus(z)), FormulaArg(z)}; }

inline TComplex Exp(const TComplex& z) {
    const double m = std::exp(z.Re);
    if (z.Im == 0) return {m, 0};  // a real power stays real, also where it overflows
    return {m * std::cos(z.Im), m * std::sin(z.Im)};
}

AlwaysInline TComplex Add(const TComplex& a, const TComplex& b) { return {a.Re + b.Re, a.Im + b.Im}; }
AlwaysInline TComplex Sub(const TComplex& a, const TComplex& b) { return {a.Re - b.Re, a.Im - b.Im}; }
AlwaysInline TComplex Mul(const TComplex& a, const TComplex& b) {
    return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
}

// Whether 1/d is a normal number and multiplying by it loses at most a rounding against
// dividing by d: false for 0, subnormal d, d beyond 2^1022, infinity and not-a-number.
AlwaysInline bool HasNormalReciprocal(double d) {
    return d >= std::numeric_limits<double>::min() && d <= 1 / std::numeric_limits<double>::min();
}

// a/b given s = 1/|b|^2: the two parts share that one division (a multiplication costs a
// fraction of a second division).
AlwaysInline TComplex QuotientScaled(const TComplex& a, const TComplex& b, double s) {
    return {(a.Re * b.Re + a.Im * b.Im) * s, (a.Im * b.Re - a.Re * b.Im) * s};
}

// a/b where |b|^2 = d lies outside the range that QuotientScaled serves. A divisor of exactly
// 0 gives 0. Finite divisors divide by the larger part first (Smith), which needs no square:
// the square of a divisor such as 1e-170 vanishes and that of 1e160 overflows, which would
// turn a representable quotient into 0 or a fault. Infinite and not-a-number divisors divide
// as written.
[[gnu::cold, gnu::noinline]] inline TComplex QuotientOutOfRange(TComplex a, TComplex b, double d) {
    if (b.Re == 0 && b.Im == 0) return {0, 0};
    if (!Finite(b)) return {(a.Re * b.Re + a.Im * b.Im) / d, (a.Im * b.Re - a.Re * b.Im) / d};
    if (std::fabs(b.Re) >= std::fabs(b.Im)) {
        const double r = b.Im / b.Re, den = b.Re + b.Im * r;
        return {(a.Re + a.Im * r) / den, (a.Im - a.Re * r) / den};
    }
    const double r = b.Re / b.Im, den = b.Re * r + b.Im;
    return {(a.Re * r + a.Im) / den, (a.Im * r - a.Re) / den};
}

// The "/" operator.
AlwaysInline TComplex Quotient(const TComplex& a, const TComplex& b) {
    const double d = b.Re * b.Re + b.Im * b.Im;
    if (HasNormalReciprocal(d)) [[likely]]
        return QuotientScaled(a, b, 1 / d);
    return QuotientOutOfRange(a, b, d);
}

AlwaysInline TComplex Square(const TComplex& z) { return {z.Re * z.Re - z.Im * z.Im, 2 * z.Re * z.Im}; }

// a^n for a whole n >= 1 by repeated squaring: exact where the products are, and without the
// angle error of the exponential form ((-2)^3 is -8, not -8 - 3e-15i).
AlwaysInline TComplex WholePower(TComplex a, int n) {
    TComplex r = a;
    for (n -= 1; n > 0; n >>= 1) {
        if (n & 1) r = Mul(r, a);
        if (n > 1) a = Square(a);
    }
    return r;
}

constexpr int MaxWholeExponent = 64;

inline TComplex Power(const TComplex& a, const TComplex& b) {
    if (b.Re == 2 && b.Im == 0) return Square(a);
    if (a.Re == 0 && a.Im == 0) return {b.Re == 0 && b.Im == 0 ? 1.0 : 0.0, 0};
    if (b.Im == 0 && b.Re >= 1 && b.Re <= MaxWholeExponent && b.Re == std::floor(b.Re))
        return WholePower(a, int(b.Re));
    return Exp(Mul(b, Log(a)));
}

inline TComplex Sin(const TComplex& z) {
    return {std::sin(z.Re) * std::cosh(z.Im), std::cos(z.Re) * std::sinh(z.Im)};
}
inline TComplex Cos(const TComplex& z) {
    return {std::cos(z.Re) * std::cosh(z.Im), -std::sin(z.Re) * std::sinh(z.Im)};
}
// -i sin(iz) and cos(iz), written out.
inline TComplex Sinh(const TComplex& z) {
    return {std::cos(z.Im) * std::sinh(z.Re), std::sin(z.Im) * std::cosh(z.Re)};
}
inline TComplex Cosh(const TComplex& z) {
    return {std::cos(z.Im) * std::cosh(z.Re), std::sin(z.Im) * std::sinh(z.Re)};
}
inline TComplex Tan(const TComplex& z) { return Quotient(Sin(z), Cos(z)); }

// pi/2 + (i/2) ln((z + i)/(z - i)) lands on a real part in (0, pi]; one period down where it
// lies above pi/2 gives the principal value, so that ARCTAN(0) = 0 and ARCTAN(-x) = -ARCTAN(x).
inline TComplex ArcTan(const TComplex& z) {
    const TComplex w = Quotient({z.Re, z.Im + 1}, {z.Re, z.Im - 1});
    const TComplex l = (w.Re == 0 && w.Im == 0) ? w : Log(w);
    TComplex r{Pi / 2 - l.Im / 2, l.Re / 2};
    if (r.Re > Pi / 2) r.Re -= Pi;
    return r;
}

AlwaysInline TComplex LnOf(const TComplex& z) { return (z.Re == 0 && z.Im == 0) ? z : Log(z); }
AlwaysInline TComplex LogOf(const TComplex& z) {
    const TComplex l = LnOf(z);
    return {l.Re * std::numbers::log10e, l.Im * std::numbers::log10e};
}
inline TComplex LbOf(const TComplex& z) {
    const TComplex l = LnOf(z);
    return {l.Re * std::numbers::log2e, l.Im * std::numbers::log2e};
}
// sqrt|z| at half the angle of Arg: the principal root, except on the negative real axis,
// whose angle -pi gives the root below the axis (SQRT(-1) = -i). Computed without trigonometry.
AlwaysInline TComplex SqrtOf(const TComplex& z) {
    const double x = z.Re, y = z.Im;
    // On the real axis the forms below reduce to the root of |x| (the halves add up to |x|
    // exactly); taken directly, the root does not wait for the modulus and the halves.
    if (y == 0) {
        if (x > 0) return {std::sqrt(x), y};
        if (x < 0) return {0, -std::sqrt(-x)};
    }
    if (x == 0 && y == 0) [[unlikely]]
        return {0, 0};
    const double r = Modulus(z);
    if (x >= 0) {
        const double t = std::sqrt(r / 2 + x / 2);
        // t > 0 here, so a zero y keeps its sign without the division's latency.
        return {t, y == 0 ? y : y / (2 * t)};
    }
    const double t = std::sqrt(r / 2 - x / 2);
    return {std::fabs(y) / (2 * t), y > 0 ? t : -t};
}
AlwaysInline TComplex AbsOf(const TComplex& z) { return {Modulus(z), 0}; }
AlwaysInline TComplex AbsSqrOf(const TComplex& z) { return {z.Re * z.Re + z.Im * z.Im, 0}; }
// 10 lg s as ln s times 10 lg e: the library's decimal logarithm takes the natural one and
// then as long again for the conversion.
constexpr double TenLgE = 10 * std::numbers::log10e;
// DB where |z|^2 leaves the normal range: 0 gives -200, the rest goes through the scaled modulus.
// Only here can a finite operand give an infinite result (a modulus beyond the double range),
// so the fault check lives here, off the common path.
[[gnu::cold, gnu::noinline]] inline TComplex DbOutOfRange(TComplex z) {
    if (z.Re == 0 && z.Im == 0) return {-200, 0};
    const TComplex r{2 * TenLgE * std::log(Modulus(z)), 0};
    if (!Finite(r) && Faulted(r, z)) throw EParserError(FaultText(r));
    return r;
}
// Checks its own faults (see DbOutOfRange): a normal |z|^2 has a finite logarithm.
AlwaysInline TComplex DbOf(const TComplex& z) {
    const double s = z.Re * z.Re + z.Im * z.Im;
    if (IsNormal(s)) [[likely]]
        return {TenLgE * std::log(s), 0};
    return DbOutOfRange(z);
}
// Finite for every finite operand (an arctangent, plus or minus pi): it never faults.
AlwaysInline TComplex ArgOf(const TComplex& z) { return {FormulaArg(z), 0}; }
AlwaysInline TComplex ReOf(const TComplex& z) { return {z.Re, 0}; }
AlwaysInline TComplex ImagOf(const TComplex& z) { return {z.Im, 0}; }
AlwaysInline TComplex ImOf(const TComplex& z) { return {0, z.Im}; }
AlwaysInline TComplex ConjOf(const TComplex& z) { return {z.Re, -z.Im}; }
inline TComplex DegOf(const TComplex& z) { return {z.Re * (180 / Pi), 0}; }
inline TComplex RadOf(const TComplex& z) { return {z.Re * (Pi / 180), 0}; }
inline TComplex HeavisideOf(const TComplex& z) { return {z.Re > 0 ? 1.0 : 0.0, 0}; }
inline TComplex J0Of(const TComplex& z) {
    TComplex r;
    BesselJ(0, z, r);
    return r;
}
inline TComplex J1Of(const TComplex& z) {
    TComplex r;
    BesselJ(1, z, r);
    return r;
}

// ---- Reflection conversions, 50 Ohm ------------------------------------------------------
// Each quotient goes through DivComplex. False when it was not formed (DivComplex refuses a
// huge divisor and leaves the not-a-number preset) or a part faulted.

AlwaysInline bool Divided(const TComplex& num, const TComplex& den, TComplex& r) {
    r = {NaN, NaN};
    DivComplex(num, den, r);
    return Finite(r);
}

AlwaysInline bool S2Z(const TComplex& z, TComplex& r) {  // 50 (1 + z)/(1 - z)
    return Divided({ReferenceOhms * (1 + z.Re), ReferenceOhms * z.Im}, {1 - z.Re, -z.Im}, r);
}
inline bool S2Y(const TComplex& z, TComplex& r) {  // (1 - z)/(50 (1 + z))
    return Divided({1 - z.Re, -z.Im}, {ReferenceOhms * (1 + z.Re), ReferenceOhms * z.Im}, r);
}
inline bool Z2S(const TComplex& z, TComplex& r) {  // (z - 50)/(z + 50)
    r = {NaN, NaN};
    ZToGamma(z, ReferenceOhms, r);
    return Finite(r);
}
inline bool Y2S(const TComplex& z, TComplex& r) {  // (1 - 50z)/(1 + 50z)
    r = {NaN, NaN};
    YToGamma(z, ReferenceOhms, r);
    return Finite(r);
}
inline bool T2S(const TComplex& z, TComplex& r) {  // (3z - 2)/(z - 2)
    r = {NaN, NaN};
    MoebiusForward(z, r);
    return Finite(r);
}
inline bool S2T(const TComplex& z, TComplex& r) {  // 2 (z - 1)/(z - 3)
    r = {NaN, NaN};
    MoebiusInverse(z, r);
    return Finite(r);
}
inline bool T2ZS(const TComplex& z, TComplex& r) {  // z/(2 (1 - z))
    return Divided(z, {2 * (1 - z.Re), -2 * z.Im}, r);
}
inline bool T2SS(const TComplex& z, TComplex& r) {  // (3z - 2)/(2 - z)
    return Divided({3 * z.Re - 2, 3 * z.Im}, {2 - z.Re, -z.Im}, r);
}
inline bool ZS2T(const TComplex& z, TComplex& r) {  // z/(z + 0.5)
    return Divided(z, {z.Re + 0.5, z.Im}, r);
}
inline bool SS2T(const TComplex& z, TComplex& r) {  // 2 (z + 1)/(z + 3)
    return Divided({2 * (z.Re + 1), 2 * z.Im}, {z.Re + 3, z.Im}, r);
}

// ---- Equivalent component values at the angular frequency CurrentOmega ------------------

inline bool CpOf(const TComplex& z, double& v) {
    TComplex y;
    if (!S2Y(z, y)) return false;
    v = y.Im / Scripting.CurrentOmega;
    return true;
}
inline bool LpOf(const TComplex& z, double& v) {
    TComplex y;
    if (!S2Y(z, y)) return false;
    v = -1 / (y.Im * Scripting.CurrentOmega);
    return true;
}
inline bool RpOf(const TComplex& z, double& v) {
    TComplex y;
    if (!S2Y(z, y)) return false;
    v = 1 / y.Re;
    return true;
}
inline bool QcOf(const TComplex& z, double& v) {
    TComplex y;
    if (!S2Y(z, y)) return false;
    v = std::fabs(y.Im / y.Re);
    return true;
}
inline bool CsOf(const TComplex& z, double& v) {
    TComplex s;
    if (!S2Z(z, s)) return false;
    v = -1 / (s.Im * Scripting.CurrentOmega);
    return true;
}
inline bool LsOf(const TComplex& z, double& v) {
    TComplex s;
    if (!S2Z(z, s)) return false;
    v = s.Im / Scripting.CurrentOmega;
    return true;
}
inline bool RsOf(const TComplex& z, double& v) {
    TComplex s;
    if (!S2Z(z, s)) return false;
    v = s.Re;
    return true;
}
inline bool QlOf(const TComplex& z, double& v) {
    TComplex s;
    if (!S2Z(z, s)) return false;
    v = std::fabs(s.Im / s.Re);
    return true;
}

// ---- The fault rules, as value functions of the operands -------------------------------

[[noreturn]] inline void Raise(const char* message) { throw EParserError(message); }

AlwaysInline TComplex Checked(const TComplex& r, const TComplex& a) {
    if (!SurelyFinite(r)) [[unlikely]]
        RaiseIfFaulted(r, a);
    return r;
}

using TUnaryFn = TComplex (*)(const TComplex&);
using TBinaryFn = TComplex (*)(const TComplex&, const TComplex&);

// ---- The fault rules, as value functions of the operands

// A function whose faults end the evaluation.
template <TUnaryFn F>
AlwaysInline TComplex Faulting(const TComplex& z) {
    return Checked(F(z), z);
}

// A function that copies or drops parts of its operand, or gives a finite value whatever the
// operand: its result is infinite or not a number only where the operand already was, which is
// never a fault, so it needs no check.
template <TUnaryFn F>
AlwaysInline TComplex Exact(const TComplex& z) {
    return F(z);
}

// A function that absorbs its faults: the operand stays.
template <TUnaryFn F>
AlwaysInline TComplex Absorbing(const TComplex& z) {
    const TComplex r = F(z);
    return Finite(r) || !Faulted(r, z) ? r : z;
}

// A logarithm (LN, LOG, LG, LB), which absorbs its faults. Where |z|^2 is normal the logarithm
// is finite and there is nothing to absorb, so the rule, and the operand it may fall back to,
// stay on the rare path out of line instead of being kept across the library call.
template <TUnaryFn F>
[[gnu::cold, gnu::noinline]] TComplex AbsorbingOutOfLine(TComplex z) {
    return Absorbing<F>(z);
}
template <TUnaryFn F>
AlwaysInline TComplex Logarithm(const TComplex& z) {
    if (IsNormal(z.Re * z.Re + z.Im * z.Im)) [[likely]]
        return F(z);
    return AbsorbingOutOfLine<F>(z);
}

// A conversion that absorbs its faults: the operand stays.
template <bool (*F)(const TComplex&, TComplex&)>
AlwaysInline TComplex Conversion(const TComplex& z) {
    TComplex r;
    return F(z, r) ? r : z;
}

// A component value: real. On a fault the real part of the operand stays.
template <bool (*F)(const TComplex&, double&)>
AlwaysInline TComplex Component(const TComplex& z) {
    double v = 0;
    if (F(z, v) && std::isfinite(v)) return {v, 0};
    return {z.Re, 0};
}

// Real-only functions refuse a complex operand.
template <TUnaryFn F>
AlwaysInline TComplex Angle(const TComplex& z) {
    if (z.Im != 0) Raise("Complex angle illegal");
    return Checked(F(z), z);
}
template <bool (*F)(const TComplex&, TComplex&)>
AlwaysInline TComplex RealArgument(const TComplex& z) {
    TComplex r;
    if (!F(z, r)) Raise("Complex argument illegal");
    return Checked(r, z);
}

AlwaysInline TComplex Negative(const TComplex& z) { return {-z.Re, -z.Im}; }

// An operator: a fault ends the evaluation.
template <TBinaryFn F>
AlwaysInline TComplex Operator(const TComplex& a, const TComplex& b) {
    const TComplex r = F(a, b);
    if (!SurelyFinite(r)) [[unlikely]]
        RaiseIfFaulted(r, a, b);
    return r;
}

// "^" by a number that is a whole exponent from 1 to 64: Power's path for such an exponent,
// which is never 0, so a zero base gives 0. A finite exponent adds nothing to the fault rule.
AlwaysInline TComplex WholePowerOf(const TComplex& a, int n) {
    const TComplex r = a.Re == 0 && a.Im == 0 ? TComplex{0, 0} : WholePower(a, n);
    return Checked(r, a);
}

// The operators, in the order of every per-operator table.
enum TOperatorId { OpAdd, OpSub, OpMul, OpDiv, OpPow, OperatorCount };
constexpr TBinaryFn Operators[OperatorCount] = {Operator<Add>, Operator<Sub>, Operator<Mul>, Operator<Quotient>,
                                                Operator<Power>};

// ---- Constants ---------------------------------------------------------------------------

// Constants standing for program state read it when they run.
inline double SALevelFactor() { return Sweep.SALevelFactor; }
inline double PortExtDelay1() { return Calibration.PortExtDelay1; }
inline double PortExtDelay2() { return Calibration.PortExtDelay2; }
inline double PortExtThruDelay() { return Calibration.PortExtThruDelay; }

// The reader of a constant code that stands for program state, else null.
inline double (*StateConstant(int code))() {
    switch (code) {
    case -12: return SALevelFactor;
    case -14: return PortExtDelay1;
    case -15: return PortExtDelay2;
    case -16: return PortExtThruDelay;
    default: return nullptr;
    }
}

// The value of a fixed constant code; False for the others.
inline bool FixedConstant(int code, TComplex& value) {
    switch (code) {
    case -2: value = {0, 1}; return true;
    case -3: value = {2.718281828459045, 0}; return true;
    case -4: value = {Pi, 0}; return true;
    case -5: value = {0.5772156649015329, 0}; return true;  // Euler's constant
    case -6: value = {2.54e-5, 0}; return true;             // lengths in metres
    case -7: value = {0.0254, 0}; return true;
    case -8: value = {0.3048, 0}; return true;
    case -9: value = {0.9144, 0}; return true;
    case -10: value = {1609.344, 0}; return true;
    case -11: value = {299792458, 0}; return true;          // speed of light, m/s
    case -13: value = {20 / std::numbers::ln10, 0}; return true;  // dB per neper
    case -17: value = {1.38064852e-23, 0}; return true;     // Boltzmann's constant, J/K
    default: return false;
    }
}

// ---- Functions ---------------------------------------------------------------------------

struct TFormulaFunction {
    const char* Name;
    TUnaryFn Value;
    bool ReadsOmega = false;  // divides or multiplies by the point's angular frequency
};

// Every function of the language by name, with the value function and fault rule it runs.
constexpr TFormulaFunction FormulaFunctions[] = {
    {"EXP", Absorbing<Exp>},
    {"LN", Logarithm<LnOf>},
    {"LOG", Logarithm<LogOf>},
    {"LG", Logarithm<LogOf>},
    {"LB", Logarithm<LbOf>},
    {"SQRT", Faulting<SqrtOf>},
    {"SQR", Faulting<Square>},
    {"ABS", Faulting<AbsOf>},
    {"ABSSQR", Faulting<AbsSqrOf>},
    {"DB", DbOf},
    {"ARG", Exact<ArgOf>},
    {"RE", Exact<ReOf>},
    {"IMAG", Exact<ImagOf>},
    {"IM", Exact<ImOf>},
    {"CONJ", Exact<ConjOf>},
    {"DEG", Angle<DegOf>},
    {"RAD", Angle<RadOf>},
    {"SIN", Faulting<Sin>},
    {"COS", Faulting<Cos>},
    {"SINH", Faulting<Sinh>},
    {"COSH", Faulting<Cosh>},
    {"TAN", Faulting<Tan>},
    {"ARCTAN", Faulting<ArcTan>},
    {"ATAN", Faulting<ArcTan>},
    {"HEAVISIDE", Exact<HeavisideOf>},
    {"SI", RealArgument<SinIntegralComplex>},
    {"CI", RealArgument<CosIntegralComplex>},
    {"J0", Faulting<J0Of>},
    {"J1", Faulting<J1Of>},
    {"S2Z", Conversion<S2Z>},
    {"Z", Conversion<S2Z>},
    {"S2Y", Conversion<S2Y>},
    {"Y", Conversion<S2Y>},
    {"Z2S", Conversion<Z2S>},
    {"Y2S", Conversion<Y2S>},
    {"T2S", Conversion<T2S>},
    {"S2T", Conversion<S2T>},
    {"T2ZS", Conversion<T2ZS>},
    {"T2SS", Conversion<T2SS>},
    {"ZS2T", Conversion<ZS2T>},
    {"SS2T", Conversion<SS2T>},
    {"CP", Component<CpOf>, true},
    {"LP", Component<LpOf>, true},
    {"RP", Component<RpOf>},
    {"QC", Component<QcOf>},
    {"CS", Component<CsOf>, true},
    {"LS", Component<LsOf>, true},
    {"RS", Component<RsOf>},
    {"QL", Component<QlOf>},
};
constexpr size_t FormulaFunctionCount = std::size(FormulaFunctions);

// The position of a function name (upper-cased) in FormulaFunctions, -1 when there is none.
inline int FindFormulaFunction(std::string_view name) {
    for (size_t i = 0; i < FormulaFunctionCount; ++i)
        if (name == FormulaFunctions[i].Name) return int(i);
    return -1;
}

}  // namespace quib::formula
