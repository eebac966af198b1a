// scripting/parser/ComplexParser.cpp
#include "scripting/parser/ComplexParser.h"

#include "core/ComplexMath.h"
#include "core/NumberFormat.h"
#include "core/SpecialFunctions.h"
#include "core/StringUtils.h"
#include "scripting/parser/FormulaArg.h"
#include "scripting/parser/UCBessel.h"
#include "state/CalibrationState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace quib {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr unsigned char MiddleDot = 183;  // Windows-1252 "·", a multiplication sign
constexpr double ReferenceOhms = 50;

// The small functions of the evaluation are written once and instantiated into several hundred
// fused operations; forced inlining keeps each of those one straight routine when the compiler's
// growth limits for the unit would stop it halfway.
#define AlwaysInline [[gnu::always_inline]] inline

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }  // the scanner has upper-cased it
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct TConstantWord {
    const char* Word;
    int Code;
};
constexpr TConstantWord ConstantWords[] = {
    {"J", -2},      {"I", -2},      {"E", -3},      {"PI", -4},     {"GAMMA", -5},  {"MIL", -6},
    {"INCH", -7},   {"FOOT", -8},   {"YARD", -9},   {"MILE", -10},  {"C0", -11},    {"SA", -12},
    {"NEPER", -13}, {"DLY1", -14},  {"DLY2", -15},  {"DLYT", -16},  {"KB", -17},
};
// Words a variable may not be called: they would be unreachable behind constants that every
// formula uses.
constexpr const char* ReservedNames[] = {"I", "J", "E", "PI"};
// Words an alias may not be.
constexpr const char* ReservedAliases[] = {"I",    "J",    "E",    "PI", "GAMMA", "MIL",   "INCH",
                                           "FOOT", "YARD", "MILE", "C0", "SA",    "NEPER", "KB"};

template <size_t N>
bool IsOneOf(const std::string& word, const char* const (&list)[N]) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* w) { return word == w; });
}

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
bool HasNaN(const TComplex& z) { return std::isnan(z.Re) || std::isnan(z.Im); }

bool PartFaulted(double x, bool operandNaN, bool operandsFinite) {
    if (std::isfinite(x)) return false;
    return std::isnan(x) ? !operandNaN : operandsFinite;
}

bool Faulted(const TComplex& r, const TComplex& a) {
    if (Finite(r)) return false;
    return PartFaulted(r.Re, HasNaN(a), Finite(a)) || PartFaulted(r.Im, HasNaN(a), Finite(a));
}

bool Faulted(const TComplex& r, const TComplex& a, const TComplex& b) {
    if (Finite(r)) return false;
    const bool nan = HasNaN(a) || HasNaN(b), finite = Finite(a) && Finite(b);
    return PartFaulted(r.Re, nan, finite) || PartFaulted(r.Im, nan, finite);
}

// An infinite part means something overflowed on the way, even where its product with 0 left
// the other part not a number.
const char* FaultText(const TComplex& r) {
    return std::isinf(r.Re) || std::isinf(r.Im) ? "Floating point overflow" : "Invalid floating point operation";
}

// The screen of the checks below: false whenever a part is infinite or not a number (their sum
// then is too), and also, rarely, where two huge finite parts add up beyond the range; the
// exact test behind it sorts those out.
AlwaysInline bool SurelyFinite(const TComplex& z) { return std::fabs(z.Re + z.Im) <= std::numeric_limits<double>::max(); }

// The rare path of the checks below, out of line so that the common one stays short; the
// values travel in registers, so the common path stores nothing for it.
[[gnu::cold, gnu::noinline]] void RaiseIfFaulted(TComplex r, TComplex a) {
    if (Faulted(r, a)) throw EParserError(FaultText(r));
}
[[gnu::cold, gnu::noinline]] void RaiseIfFaulted(TComplex r, TComplex a, TComplex b) {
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
[[gnu::cold, gnu::noinline]] double ScaledModulus(double re, double im) { return std::hypot(re, im); }
AlwaysInline double Modulus(const TComplex& z) {
    const double s = z.Re * z.Re + z.Im * z.Im;
    if (!IsNormal(s)) [[unlikely]]
        return ScaledModulus(z.Re, z.Im);
    return z.Im == 0 ? std::fabs(z.Re) : std::sqrt(s);
}

// ln|z| + i FormulaArg(z), for z other than 0.
AlwaysInline TComplex Log(const TComplex& z) { return {std::log(Modulus(z)), FormulaArg(z)}; }

TComplex Exp(const TComplex& z) {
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
[[gnu::cold, gnu::noinline]] TComplex QuotientOutOfRange(TComplex a, TComplex b, double d) {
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

TComplex Power(const TComplex& a, const TComplex& b) {
    if (b.Re == 2 && b.Im == 0) return Square(a);
    if (a.Re == 0 && a.Im == 0) return {b.Re == 0 && b.Im == 0 ? 1.0 : 0.0, 0};
    if (b.Im == 0 && b.Re >= 1 && b.Re <= MaxWholeExponent && b.Re == std::floor(b.Re))
        return WholePower(a, int(b.Re));
    return Exp(Mul(b, Log(a)));
}

TComplex Sin(const TComplex& z) {
    return {std::sin(z.Re) * std::cosh(z.Im), std::cos(z.Re) * std::sinh(z.Im)};
}
TComplex Cos(const TComplex& z) {
    return {std::cos(z.Re) * std::cosh(z.Im), -std::sin(z.Re) * std::sinh(z.Im)};
}
// -i sin(iz) and cos(iz), written out.
TComplex Sinh(const TComplex& z) {
    return {std::cos(z.Im) * std::sinh(z.Re), std::sin(z.Im) * std::cosh(z.Re)};
}
TComplex Cosh(const TComplex& z) {
    return {std::cos(z.Im) * std::cosh(z.Re), std::sin(z.Im) * std::sinh(z.Re)};
}
TComplex Tan(const TComplex& z) { return Quotient(Sin(z), Cos(z)); }

// pi/2 + (i/2) ln((z + i)/(z - i)) lands on a real part in (0, pi]; one period down where it
// lies above pi/2 gives the principal value, so that ARCTAN(0) = 0 and ARCTAN(-x) = -ARCTAN(x).
TComplex ArcTan(const TComplex& z) {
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
TComplex LbOf(const TComplex& z) {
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
[[gnu::cold, gnu::noinline]] TComplex DbOutOfRange(TComplex z) {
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
TComplex DegOf(const TComplex& z) { return {z.Re * (180 / Pi), 0}; }
TComplex RadOf(const TComplex& z) { return {z.Re * (Pi / 180), 0}; }
TComplex HeavisideOf(const TComplex& z) { return {z.Re > 0 ? 1.0 : 0.0, 0}; }
TComplex J0Of(const TComplex& z) {
    TComplex r;
    BesselJ(0, z, r);
    return r;
}
TComplex J1Of(const TComplex& z) {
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
bool S2Y(const TComplex& z, TComplex& r) {  // (1 - z)/(50 (1 + z))
    return Divided({1 - z.Re, -z.Im}, {ReferenceOhms * (1 + z.Re), ReferenceOhms * z.Im}, r);
}
bool Z2S(const TComplex& z, TComplex& r) {  // (z - 50)/(z + 50)
    r = {NaN, NaN};
    ZToGamma(z, ReferenceOhms, r);
    return Finite(r);
}
bool Y2S(const TComplex& z, TComplex& r) {  // (1 - 50z)/(1 + 50z)
    r = {NaN, NaN};
    YToGamma(z, ReferenceOhms, r);
    return Finite(r);
}
bool T2S(const TComplex& z, TComplex& r) {  // (3z - 2)/(z - 2)
    r = {NaN, NaN};
    MoebiusForward(z, r);
    return Finite(r);
}
bool S2T(const TComplex& z, TComplex& r) {  // 2 (z - 1)/(z - 3)
    r = {NaN, NaN};
    MoebiusInverse(z, r);
    return Finite(r);
}
bool T2ZS(const TComplex& z, TComplex& r) {  // z/(2 (1 - z))
    return Divided(z, {2 * (1 - z.Re), -2 * z.Im}, r);
}
bool T2SS(const TComplex& z, TComplex& r) {  // (3z - 2)/(2 - z)
    return Divided({3 * z.Re - 2, 3 * z.Im}, {2 - z.Re, -z.Im}, r);
}
bool ZS2T(const TComplex& z, TComplex& r) {  // z/(z + 0.5)
    return Divided(z, {z.Re + 0.5, z.Im}, r);
}
bool SS2T(const TComplex& z, TComplex& r) {  // 2 (z + 1)/(z + 3)
    return Divided({2 * (z.Re + 1), 2 * z.Im}, {z.Re + 3, z.Im}, r);
}

// ---- Equivalent component values at the angular frequency CurrentOmega ------------------

bool CpOf(const TComplex& z, double& v) {
    TComplex y;
    if (!S2Y(z, y)) return false;
    v = y.Im / Scripting.CurrentOmega;
    return true;
}
bool LpOf(const TComplex& z, double& v) {
    TComplex y;
    if (!S2Y(z, y)) return false;
    v = -1 / (y.Im * Scripting.CurrentOmega);
    return true;
}
bool RpOf(const TComplex& z, double& v) {
    TComplex y;
    if (!S2Y(z, y)) return false;
    v = 1 / y.Re;
    return true;
}
bool QcOf(const TComplex& z, double& v) {
    TComplex y;
    if (!S2Y(z, y)) return false;
    v = std::fabs(y.Im / y.Re);
    return true;
}
bool CsOf(const TComplex& z, double& v) {
    TComplex s;
    if (!S2Z(z, s)) return false;
    v = -1 / (s.Im * Scripting.CurrentOmega);
    return true;
}
bool LsOf(const TComplex& z, double& v) {
    TComplex s;
    if (!S2Z(z, s)) return false;
    v = s.Im / Scripting.CurrentOmega;
    return true;
}
bool RsOf(const TComplex& z, double& v) {
    TComplex s;
    if (!S2Z(z, s)) return false;
    v = s.Re;
    return true;
}
bool QlOf(const TComplex& z, double& v) {
    TComplex s;
    if (!S2Z(z, s)) return false;
    v = std::fabs(s.Im / s.Re);
    return true;
}

}  // namespace

// ---- The operations ----------------------------------------------------------------------
// The evaluation keeps the top of the stack in registers: an operation gets it as Top and
// returns the new top, Below points at the element under it. A push stores Top at Below[1],
// a binary operation takes its left operand from Below[0]; the caller moves Below by the
// operation's StackStep. A fault throws; Evaluate records the text.
//
// Most operands of a formula are variables and numbers, and every operation costs a call, so
// the compiler fuses a push with the operation that consumes it: an operator on two variables or
// numbers pushes its result at once, an operator whose right operand is a variable, a number or
// a function of a variable reads it from its own operation (no push, no pop), a function of a
// variable pushes its value at once, so does an operator on a variable or a number and a
// function of a variable (X*CONJ(Y)), an operator on the stack takes over the function of the
// top just before it, a function takes over an operator on two variables just before it
// (DB(S21/S11)), and an operator on the stack takes over one on the stack just before it
// (a + b/c with b and c computed). Every function and operator is one value function with its
// fault rule, and the operations only fetch its operands: a fused operation computes bit for bit
// what the separate operations compute one after the other, and fails with the same text.

namespace {

[[noreturn]] void Raise(const char* message) { throw EParserError(message); }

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

// ---- The operations, by where their operands come from
// Each routine below is the body of one operation. The operation itself (Chained) runs the body
// and then jumps on to the next operation of the program: a call per operation and its return
// cost about as much as a simple operation, so a segment of the program runs as one chain of
// tail calls, and Evaluate only starts each segment. Every segment ends in EndOfSegment, which
// returns; segments are short enough that a build that keeps the calls (no optimisation, the
// sanitizers) stays shallow on the stack.

template <TCpxFunc Body>
TComplex Chained(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    top = Body(top, below, op, args);
    const TCpxOp& next = (&op)[1];
    return next.Func(top, reinterpret_cast<TComplex*>(reinterpret_cast<char*>(below) + op.StackStep), next, args);
}
template <TCpxFunc Body>
constexpr TCpxFunc Op = Chained<Body>;

TComplex EndOfSegment(TComplex top, TComplex*, const TCpxOp&, const TComplex*) { return top; }

AlwaysInline TComplex PushValue(TComplex top, TComplex* below, const TCpxOp& op, const TComplex*) {
    below[1] = top;
    return op.Value;
}
AlwaysInline TComplex PushArgument(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    return args[op.Index];
}
// Constants standing for program state read it when they run.
template <double (*State)()>
AlwaysInline TComplex PushState(TComplex top, TComplex* below, const TCpxOp&, const TComplex*) {
    below[1] = top;
    return {State(), 0};
}
double SALevelFactor() { return Sweep.SALevelFactor; }
double PortExtDelay1() { return Calibration.PortExtDelay1; }
double PortExtDelay2() { return Calibration.PortExtDelay2; }
double PortExtThruDelay() { return Calibration.PortExtThruDelay; }

AlwaysInline TComplex NoOp(TComplex top, TComplex*, const TCpxOp&, const TComplex*) { return top; }

template <TUnaryFn G>
AlwaysInline TComplex FunctionOfTop(TComplex top, TComplex*, const TCpxOp&, const TComplex*) {
    return G(top);
}
template <TBinaryFn B>
AlwaysInline TComplex OperatorOnStack(TComplex top, TComplex* below, const TCpxOp&, const TComplex*) {
    return B(below[0], top);
}

// Fused: a function of an argument, pushed.
template <TUnaryFn G>
AlwaysInline TComplex FunctionOfArgument(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    return G(args[op.Index]);
}
// Fused: an operator whose right operand is an argument, a number or a function of an argument.
template <TBinaryFn B>
AlwaysInline TComplex OperatorWithArgument(TComplex top, TComplex*, const TCpxOp& op, const TComplex* args) {
    return B(top, args[op.Index]);
}
template <TBinaryFn B>
AlwaysInline TComplex OperatorWithValue(TComplex top, TComplex*, const TCpxOp& op, const TComplex*) {
    return B(top, op.Value);
}
template <TBinaryFn B, TUnaryFn G>
AlwaysInline TComplex OperatorWithFunctionOfArgument(TComplex top, TComplex*, const TCpxOp& op, const TComplex* args) {
    const TComplex right = G(args[op.Index]);
    return B(top, right);
}
// Fused: an operator whose left operand is an argument or a number and whose right operand is a
// function of an argument, pushed.
template <TBinaryFn B, TUnaryFn G>
AlwaysInline TComplex OperatorOfArgumentAndFunctionOfArgument(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    const TComplex right = G(args[op.Index]);
    return B(args[op.Left], right);
}
template <TBinaryFn B, TUnaryFn G>
AlwaysInline TComplex OperatorOfValueAndFunctionOfArgument(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    const TComplex right = G(args[op.Index]);
    return B(op.Value, right);
}
// Fused: a function of an operator on two arguments, pushed.
template <TUnaryFn G, TBinaryFn B>
AlwaysInline TComplex FunctionOfOperatorOfArguments(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    const TComplex inner = B(args[op.Left], args[op.Index]);
    return G(inner);
}
// Fused: two operators on the stack, the inner one (C) on the two upper elements, the outer one
// (B) on the element below them and that result.
template <TBinaryFn B, TBinaryFn C>
AlwaysInline TComplex OperatorOnStackAfterOperator(TComplex top, TComplex* below, const TCpxOp&, const TComplex*) {
    const TComplex right = C(below[0], top);
    return B(below[-1], right);
}
// Fused: a function of the top, then an operator on the element below and that value.
template <TBinaryFn B, TUnaryFn G>
AlwaysInline TComplex OperatorOnStackAfterFunction(TComplex top, TComplex* below, const TCpxOp&, const TComplex*) {
    const TComplex right = G(top);
    return B(below[0], right);
}
// Fused: an operator whose left operand is a number or an argument, pushed before the right
// operand was computed on the stack: the operation takes it from its own fields, and the push
// is gone. With or without a function of the top just before the operator.
template <TBinaryFn B>
AlwaysInline TComplex OperatorOfValueAndTop(TComplex top, TComplex*, const TCpxOp& op, const TComplex*) {
    return B(op.Value, top);
}
template <TBinaryFn B>
AlwaysInline TComplex OperatorOfArgumentAndTop(TComplex top, TComplex*, const TCpxOp& op, const TComplex* args) {
    return B(args[op.Left], top);
}
template <TBinaryFn B, TUnaryFn G>
AlwaysInline TComplex OperatorOfValueAfterFunction(TComplex top, TComplex*, const TCpxOp& op, const TComplex*) {
    const TComplex right = G(top);
    return B(op.Value, right);
}
template <TBinaryFn B, TUnaryFn G>
AlwaysInline TComplex OperatorOfArgumentAfterFunction(TComplex top, TComplex*, const TCpxOp& op, const TComplex* args) {
    const TComplex right = G(top);
    return B(args[op.Left], right);
}
// Fused: an operator on two arguments or an argument and a number, pushed.
template <TBinaryFn B>
AlwaysInline TComplex OperatorOfArguments(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    return B(args[op.Left], args[op.Index]);
}
template <TBinaryFn B>
AlwaysInline TComplex OperatorOfArgumentAndValue(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    return B(args[op.Left], op.Value);
}
template <TBinaryFn B>
AlwaysInline TComplex OperatorOfValueAndArgument(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    return B(op.Value, args[op.Index]);
}

// Fused: "/" by a number, whose squared modulus has a normal reciprocal, taken once when the
// slot is built: what Quotient computes for that divisor, without its division.
AlwaysInline TComplex QuotientOperatorScaled(const TComplex& a, const TComplex& b, double s) {
    const TComplex r = QuotientScaled(a, b, s);
    if (!SurelyFinite(r)) [[unlikely]]
        RaiseIfFaulted(r, a, b);
    return r;
}
AlwaysInline TComplex QuotientWithScaledValue(TComplex top, TComplex*, const TCpxOp& op, const TComplex*) {
    return QuotientOperatorScaled(top, op.Value, op.Scale);
}
AlwaysInline TComplex QuotientOfArgumentAndScaledValue(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    return QuotientOperatorScaled(args[op.Left], op.Value, op.Scale);
}

// "^" by a number that is a whole exponent from 1 to 64: Power's path for such an exponent,
// which is never 0, so a zero base gives 0. A finite exponent adds nothing to the fault rule.
AlwaysInline TComplex WholePowerOf(const TComplex& a, int n) {
    const TComplex r = a.Re == 0 && a.Im == 0 ? TComplex{0, 0} : WholePower(a, n);
    return Checked(r, a);
}
// Fused: of the top or of an argument (pushed), one routine per exponent, unrolled.
template <int N>
AlwaysInline TComplex WholePowerOfTop(TComplex top, TComplex*, const TCpxOp&, const TComplex*) {
    return WholePowerOf(top, N);
}
template <int N>
AlwaysInline TComplex WholePowerOfArgument(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    return WholePowerOf(args[op.Index], N);
}
struct TWholePowerOps {
    TCpxFunc Top[MaxWholeExponent];
    TCpxFunc Argument[MaxWholeExponent];
};
template <size_t... K>
constexpr TWholePowerOps MakeWholePowerOps(std::index_sequence<K...>) {
    return {{Op<WholePowerOfTop<int(K) + 1>>...}, {Op<WholePowerOfArgument<int(K) + 1>>...}};
}
constexpr TWholePowerOps WholePowerOps = MakeWholePowerOps(std::make_index_sequence<MaxWholeExponent>());

// The operators, in the order of every per-operator table below.
enum TOperatorId { OpAdd, OpSub, OpMul, OpDiv, OpPow, OperatorCount };
constexpr TBinaryFn Operators[OperatorCount] = {Operator<Add>, Operator<Sub>, Operator<Mul>, Operator<Quotient>,
                                                Operator<Power>};

// The operations of one function, fused or not.
struct TFunctionOps {
    TCpxFunc Top = nullptr;
    TCpxFunc Argument = nullptr;
    TCpxFunc WithFunctionOfArgument[OperatorCount] = {};  // per operator: OperatorWithFunctionOfArgument
    TCpxFunc OnStackAfter[OperatorCount] = {};            // per operator: OperatorOnStackAfterFunction
    TCpxFunc ValueAfter[OperatorCount] = {};              // per operator: OperatorOfValueAfterFunction
    TCpxFunc ArgumentAfter[OperatorCount] = {};           // per operator: OperatorOfArgumentAfterFunction
    TCpxFunc OfOperatorOfArguments[OperatorCount] = {};   // per operator: FunctionOfOperatorOfArguments
    TCpxFunc ArgumentWith[OperatorCount] = {};            // per operator: OperatorOfArgumentAndFunctionOfArgument
    TCpxFunc ValueWith[OperatorCount] = {};               // per operator: OperatorOfValueAndFunctionOfArgument
};
template <TUnaryFn G, size_t... K>
constexpr TFunctionOps MakeFunctionOps(std::index_sequence<K...>) {
    return {Op<FunctionOfTop<G>>, Op<FunctionOfArgument<G>>, {Op<OperatorWithFunctionOfArgument<Operators[K], G>>...},
            {Op<OperatorOnStackAfterFunction<Operators[K], G>>...},
            {Op<OperatorOfValueAfterFunction<Operators[K], G>>...},
            {Op<OperatorOfArgumentAfterFunction<Operators[K], G>>...},
            {Op<FunctionOfOperatorOfArguments<G, Operators[K]>>...},
            {Op<OperatorOfArgumentAndFunctionOfArgument<Operators[K], G>>...},
            {Op<OperatorOfValueAndFunctionOfArgument<Operators[K], G>>...}};
}
template <TUnaryFn G>
constexpr TFunctionOps FunctionOps() {
    return MakeFunctionOps<G>(std::make_index_sequence<OperatorCount>());
}

// The operations of one operator, fused or not.
struct TOperatorOps {
    TOperatorId Id;
    TCpxFunc Stack = nullptr;
    TCpxFunc Argument = nullptr;
    TCpxFunc Value = nullptr;
    TCpxFunc OfArguments = nullptr;
    TCpxFunc OfArgumentAndValue = nullptr;
    TCpxFunc OfValueAndArgument = nullptr;
    TCpxFunc ValueAndTop = nullptr;
    TCpxFunc ArgumentAndTop = nullptr;
    TCpxFunc StackAfterStack[OperatorCount] = {};  // per inner operator: OperatorOnStackAfterOperator
};
template <TOperatorId K, size_t... C>
constexpr TOperatorOps MakeOperatorOps(std::index_sequence<C...>) {
    constexpr TBinaryFn B = Operators[K];
    return {K,
            Op<OperatorOnStack<B>>,
            Op<OperatorWithArgument<B>>,
            Op<OperatorWithValue<B>>,
            Op<OperatorOfArguments<B>>,
            Op<OperatorOfArgumentAndValue<B>>,
            Op<OperatorOfValueAndArgument<B>>,
            Op<OperatorOfValueAndTop<B>>,
            Op<OperatorOfArgumentAndTop<B>>,
            {Op<OperatorOnStackAfterOperator<B, Operators[C]>>...}};
}
template <TOperatorId K>
constexpr TOperatorOps OperatorOps() {
    return MakeOperatorOps<K>(std::make_index_sequence<OperatorCount>());
}

template <typename T>
struct TNamed {
    const char* Name;
    T Ops;
};

template <typename T, size_t N>
const T* FindOps(const TNamed<T> (&table)[N], const std::string& name) {
    const auto it = std::find_if(std::begin(table), std::end(table), [&](const TNamed<T>& e) { return name == e.Name; });
    return it == std::end(table) ? nullptr : &it->Ops;
}

constexpr TFunctionOps NegativeOps = FunctionOps<Negative>();
constexpr TFunctionOps SquareOps = FunctionOps<Faulting<Square>>();

const TFunctionOps* FindFunction(const std::string& name) {
    static constexpr TNamed<TFunctionOps> functions[] = {
        {"EXP", FunctionOps<Absorbing<Exp>>()},
        {"LN", FunctionOps<Logarithm<LnOf>>()},
        {"LOG", FunctionOps<Logarithm<LogOf>>()},
        {"LG", FunctionOps<Logarithm<LogOf>>()},
        {"LB", FunctionOps<Logarithm<LbOf>>()},
        {"SQRT", FunctionOps<Faulting<SqrtOf>>()},
        {"SQR", SquareOps},
        {"ABS", FunctionOps<Faulting<AbsOf>>()},
        {"ABSSQR", FunctionOps<Faulting<AbsSqrOf>>()},
        {"DB", FunctionOps<DbOf>()},
        {"ARG", FunctionOps<Exact<ArgOf>>()},
        {"RE", FunctionOps<Exact<ReOf>>()},
        {"IMAG", FunctionOps<Exact<ImagOf>>()},
        {"IM", FunctionOps<Exact<ImOf>>()},
        {"CONJ", FunctionOps<Exact<ConjOf>>()},
        {"DEG", FunctionOps<Angle<DegOf>>()},
        {"RAD", FunctionOps<Angle<RadOf>>()},
        {"SIN", FunctionOps<Faulting<Sin>>()},
        {"COS", FunctionOps<Faulting<Cos>>()},
        {"SINH", FunctionOps<Faulting<Sinh>>()},
        {"COSH", FunctionOps<Faulting<Cosh>>()},
        {"TAN", FunctionOps<Faulting<Tan>>()},
        {"ARCTAN", FunctionOps<Faulting<ArcTan>>()},
        {"ATAN", FunctionOps<Faulting<ArcTan>>()},
        {"HEAVISIDE", FunctionOps<Exact<HeavisideOf>>()},
        {"SI", FunctionOps<RealArgument<SinIntegralComplex>>()},
        {"CI", FunctionOps<RealArgument<CosIntegralComplex>>()},
        {"J0", FunctionOps<Faulting<J0Of>>()},
        {"J1", FunctionOps<Faulting<J1Of>>()},
        {"S2Z", FunctionOps<Conversion<S2Z>>()},
        {"Z", FunctionOps<Conversion<S2Z>>()},
        {"S2Y", FunctionOps<Conversion<S2Y>>()},
        {"Y", FunctionOps<Conversion<S2Y>>()},
        {"Z2S", FunctionOps<Conversion<Z2S>>()},
        {"Y2S", FunctionOps<Conversion<Y2S>>()},
        {"T2S", FunctionOps<Conversion<T2S>>()},
        {"S2T", FunctionOps<Conversion<S2T>>()},
        {"T2ZS", FunctionOps<Conversion<T2ZS>>()},
        {"T2SS", FunctionOps<Conversion<T2SS>>()},
        {"ZS2T", FunctionOps<Conversion<ZS2T>>()},
        {"SS2T", FunctionOps<Conversion<SS2T>>()},
        {"CP", FunctionOps<Component<CpOf>>()},
        {"LP", FunctionOps<Component<LpOf>>()},
        {"RP", FunctionOps<Component<RpOf>>()},
        {"QC", FunctionOps<Component<QcOf>>()},
        {"CS", FunctionOps<Component<CsOf>>()},
        {"LS", FunctionOps<Component<LsOf>>()},
        {"RS", FunctionOps<Component<RsOf>>()},
        {"QL", FunctionOps<Component<QlOf>>()},
    };
    return FindOps(functions, name);
}

const TOperatorOps* FindOperator(const std::string& sign) {
    static constexpr TNamed<TOperatorOps> operators[] = {
        {"+", OperatorOps<OpAdd>()}, {"-", OperatorOps<OpSub>()}, {"*", OperatorOps<OpMul>()},
        {"/", OperatorOps<OpDiv>()}, {"^", OperatorOps<OpPow>()},
    };
    return FindOps(operators, sign);
}

// The push of a constant code; a fixed constant is pushed like a number, from fixedValue.
TCpxFunc ConstantOp(int code, TComplex& fixedValue) {
    switch (code) {
    case -12: return Op<PushState<SALevelFactor>>;
    case -14: return Op<PushState<PortExtDelay1>>;
    case -15: return Op<PushState<PortExtDelay2>>;
    case -16: return Op<PushState<PortExtThruDelay>>;
    case -2: fixedValue = {0, 1}; break;
    case -3: fixedValue = {2.718281828459045, 0}; break;
    case -4: fixedValue = {Pi, 0}; break;
    case -5: fixedValue = {0.5772156649015329, 0}; break;  // Euler's constant
    case -6: fixedValue = {2.54e-5, 0}; break;             // lengths in metres
    case -7: fixedValue = {0.0254, 0}; break;
    case -8: fixedValue = {0.3048, 0}; break;
    case -9: fixedValue = {0.9144, 0}; break;
    case -10: fixedValue = {1609.344, 0}; break;
    case -11: fixedValue = {299792458, 0}; break;          // speed of light, m/s
    case -13: fixedValue = {20 / std::numbers::ln10, 0}; break;  // dB per neper
    case -17: fixedValue = {1.38064852e-23, 0}; break;     // Boltzmann's constant, J/K
    default: return nullptr;
    }
    return Op<PushValue>;
}

// The operation of "/" by the number in op.Value: the scaled form where the divisor allows
// it (it sets op.Scale), else fallback.
TCpxFunc QuotientByValueOp(TCpxOp& op, bool leftIsArgument, TCpxFunc fallback) {
    const double d = op.Value.Re * op.Value.Re + op.Value.Im * op.Value.Im;
    if (!HasNormalReciprocal(d)) return fallback;
    op.Scale = 1 / d;
    return leftIsArgument ? Op<QuotientOfArgumentAndScaledValue> : Op<QuotientWithScaledValue>;
}

}  // namespace


// ---- Tables ------------------------------------------------------------------------------

void TComplexParser::SetNumberOfFunctions(int n) {
    n = std::max(n, 0);
    Programs.resize(n);
    OpCounts.resize(n, 0);
    SlotArgCounts.resize(n, 0);
    SlotVariables.resize(n);
    Segments.resize(n);
    CompiledFlags.resize(n, false);
    SlotCount = n;
}

int TComplexParser::AddVariable(std::string_view name) {
    const std::string n = UpperCaseAscii(std::string(name));
    if (IsOneOf(n, ReservedNames)) return -2;
    for (size_t i = 0; i < VariableNames.size(); ++i)
        if (VariableNames[i] == n || (!VariableAliases[i].empty() && VariableAliases[i] == n)) return -1;
    VariableNames.push_back(n);
    VariableAliases.emplace_back();
    return int(VariableNames.size()) - 1;
}

int TComplexParser::SetAlias(std::string_view name, std::string_view alias) {
    const std::string n = UpperCaseAscii(std::string(name)), a = UpperCaseAscii(std::string(alias));
    if (std::find(VariableNames.begin(), VariableNames.end(), a) != VariableNames.end()) return -3;
    const auto it = std::find(VariableNames.begin(), VariableNames.end(), n);
    if (it == VariableNames.end()) return -2;
    if (IsOneOf(a, ReservedAliases)) return -1;
    const size_t index = it - VariableNames.begin();
    VariableAliases[index] = a;
    return int(index);
}

int TComplexParser::FindVariable(std::string_view name) const {
    for (const auto& c : ConstantWords)
        if (name == c.Word) return c.Code;
    int found = -1;
    for (size_t i = 0; i < VariableNames.size(); ++i)
        if (VariableNames[i] == name || (!VariableAliases[i].empty() && VariableAliases[i] == name)) found = int(i);
    return found;
}

void TComplexParser::ClearVariables() {
    VariableNames.clear();
    VariableAliases.clear();
    std::fill(CompiledFlags.begin(), CompiledFlags.end(), false);
}

void TComplexParser::ClearFunctions() {
    Programs.clear();
    OpCounts.clear();
    SlotArgCounts.clear();
    SlotVariables.clear();
    Segments.clear();
    CompiledFlags.clear();
    SlotCount = 0;
}

// ---- First phase: the text into the postfix list -----------------------------------------

void TComplexParser::NextChar() {
    if (ScanPos < int(Expression.size())) {
        CurrentChar = UpperAscii(Expression[ScanPos]);
        ++ScanPos;
    } else {
        CurrentChar = 0;
    }
}

void TComplexParser::SkipBlanks() {
    while (IsBlank(CurrentChar)) NextChar();
}

void TComplexParser::ReadNonBlank() {
    NextChar();
    SkipBlanks();
}

void TComplexParser::CompileError(const char* message) {
    ErrorText = message;
    throw TCompileError{};
}

void TComplexParser::Emit(const char* kind, std::string token, std::string value) {
    ParseList.push_back({kind, std::move(token), std::move(value)});
}

void TComplexParser::ParseExpression() {
    ParseTerm();
    while (CurrentChar == '+' || CurrentChar == '-') {
        const std::string sign(1, CurrentChar);
        ParseTerm();
        Emit("Operator", sign, sign);
    }
}

void TComplexParser::ParseTerm() {
    ParsePower();
    while (CurrentChar == '*' || CurrentChar == '/' || static_cast<unsigned char>(CurrentChar) == MiddleDot) {
        const std::string sign = CurrentChar == '/' ? "/" : "*";
        ParsePower();
        Emit("Operator", sign, sign);
    }
}

void TComplexParser::ParsePower() {
    ParseSigned();
    while (CurrentChar == '^') {
        ParseSigned();
        Emit("Operator", "^", "^");
    }
}

// Every nesting (a parenthesis, a function argument, a sign) passes through here, which makes
// it the place to bound the depth of the recursion.
void TComplexParser::ParseSigned() {
    if (++Nesting > MaxNesting) CompileError("Expression too deeply nested");
    ReadNonBlank();
    if (CurrentChar == '+' || CurrentChar == '-') {
        const std::string sign(1, CurrentChar);
        ParseSigned();
        Emit("Term", sign, sign);
    } else {
        ParsePrimary();
    }
    --Nesting;
}

void TComplexParser::ParsePrimary() {
    if (CurrentChar == '(') {
        ParseExpression();
        if (CurrentChar != ')') CompileError("Mismatched parentheses or illegal character");
        ReadNonBlank();
    } else if (IsDigit(CurrentChar)) {
        ParseNumber();
    } else if (IsLetter(CurrentChar)) {
        ParseIdentifier();
    } else {
        CompileError("Syntax error in expression");
    }
}

// Digits, the decimal point and digits, then "E", an optional sign and one more character
// whatever it is, and digits. The text is converted only when the slot is built, so "1EX"
// passes here.
void TComplexParser::ParseNumber() {
    std::string text;
    auto take = [&] {
        text += CurrentChar;
        NextChar();
    };
    while (IsDigit(CurrentChar)) take();
    if (CurrentChar == '.') {
        take();
        while (IsDigit(CurrentChar)) take();
    }
    if (CurrentChar == 'E') {
        take();
        if (CurrentChar == '+' || CurrentChar == '-') take();
        take();
        while (IsDigit(CurrentChar)) take();
    }
    const char last = text.back();
    if (last == 'E' || last == '+' || last == '-' || last == 0) CompileError("Illegal floatingpoint number");
    SkipBlanks();
    Emit("Number", text, text);
}

void TComplexParser::ParseIdentifier() {
    std::string name;
    while (IsLetter(CurrentChar) || IsDigit(CurrentChar) || CurrentChar == '_') {
        name += CurrentChar;
        NextChar();
    }
    SkipBlanks();
    if (CurrentChar == '(') {
        // Every function takes one argument; its name is checked when the slot is built.
        ParseExpression();
        if (CurrentChar != ')') CompileError("Mismatched parentheses or illegal character");
        ReadNonBlank();
        Emit("Function", name, "0");
        return;
    }
    const int code = FindVariable(name);
    if (code == -1) CompileError("Unknown variable");
    Emit(code < -1 ? "Constant" : "Variable", name, IntToStr(code));
}

// ---- Second phase: the postfix list into the slot's program ------------------------------

namespace {

constexpr int64_t StepUp = int64_t(sizeof(TComplex));

// What the slot builder knows of an operation it emitted, for fusing the next one into it.
enum class TEmitted { Other, PushArgument, PushValue, FunctionOfArgument, FunctionOfTop, OperatorOfArguments, OperatorOnStack };
struct TBuildOp {
    TCpxOp Op;
    TEmitted Kind = TEmitted::Other;
    const TFunctionOps* Function = nullptr;  // of a function operation
    TOperatorId Operator = OpAdd;            // of an operator on two arguments or on the stack
    int Depth = 0;                           // elements on the stack after it, the top included
};

// An argument or a number under "^" becomes the operation of Power's path for that exponent b.
// The new operation replaces x, which pushed or held the base.
void FusePowerByValue(TBuildOp& x, const TComplex& b, bool baseIsArgument) {
    if (b.Re == 2 && b.Im == 0) {
        x.Op.Func = baseIsArgument ? SquareOps.Argument : SquareOps.Top;
        x.Kind = baseIsArgument ? TEmitted::FunctionOfArgument : TEmitted::FunctionOfTop;
        x.Function = &SquareOps;
    } else if (b.Im == 0 && b.Re >= 1 && b.Re <= MaxWholeExponent && b.Re == std::floor(b.Re)) {
        const int n = int(b.Re);
        x.Op.Func = baseIsArgument ? WholePowerOps.Argument[n - 1] : WholePowerOps.Top[n - 1];
        x.Kind = TEmitted::Other;
    } else {
        x.Op.Func = baseIsArgument ? Op<OperatorOfArgumentAndValue<Operator<Power>>> : Op<OperatorWithValue<Operator<Power>>>;
        x.Op.Left = x.Op.Index;
        x.Op.Value = b;
        x.Kind = TEmitted::Other;
    }
}

}  // namespace

bool TComplexParser::BuildSlot(int index) {
    const int n = int(ParseList.size());
    OpCounts[index] = n;
    // One element more than the longest program: the evaluation's first push stores its
    // (meaningless) previous top below the first element. Fused programs need less.
    if (int(ValueStack.size()) < n + 1) ValueStack.resize(n + 1);
    int argCount = 0;
    std::vector<int>& used = SlotVariables[index];
    used.clear();
    std::vector<TBuildOp> ops;
    ops.reserve(n);
    // The last and the one but last operation emitted, when fusion is on.
    auto emitted = [&](size_t back) -> TBuildOp* {
        return Fusion && ops.size() > back ? &ops[ops.size() - 1 - back] : nullptr;
    };
    auto kindOf = [&](size_t back) { return emitted(back) ? emitted(back)->Kind : TEmitted::Other; };
    // The depths of the operations from position k on, after a change there.
    auto settleFrom = [&](size_t k) {
        for (; k < ops.size(); ++k) ops[k].Depth = (k > 0 ? ops[k - 1].Depth : 0) + int(ops[k].Op.StackStep / StepUp);
    };
    // The position of the push that made the left operand of an operator on the stack, when
    // that operand is one push of a number or an argument; -1 otherwise. The left operand was
    // made by the last operation that left the stack one element lower than it is now.
    auto leftPush = [&]() -> ptrdiff_t {
        if (!Fusion || ops.empty()) return -1;
        const int depth = ops.back().Depth;
        for (size_t k = ops.size(); k-- > 0;)
            if (ops[k].Depth < depth)
                return ops[k].Kind == TEmitted::PushValue || ops[k].Kind == TEmitted::PushArgument ? ptrdiff_t(k) : -1;
        return -1;
    };
    for (const TParseResult& entry : ParseList) {
        // Every change of the last iteration touched the last two operations.
        settleFrom(ops.size() >= 2 ? ops.size() - 2 : 0);
        TBuildOp b;
        TCpxOp& op = b.Op;
        if (entry.Kind == "Number") {
            double value;
            if (!TryStrToFloat(entry.Token, value)) return false;
            op = {Op<PushValue>, StepUp, 0, 0, {value, 0}};
            b.Kind = TEmitted::PushValue;
        } else if (entry.Kind == "Variable") {
            int32_t v;
            if (!TryStrToInt(entry.Value, v) || v < 0) return false;
            argCount = std::max(argCount, v + 1);
            used.push_back(v);
            op = {Op<PushArgument>, StepUp, v, 0, {}};
            b.Kind = TEmitted::PushArgument;
        } else if (entry.Kind == "Constant") {
            op.Func = ConstantOp(FindVariable(entry.Token), op.Value);
            op.StackStep = StepUp;
            if (op.Func == Op<PushValue>) b.Kind = TEmitted::PushValue;
        } else if (entry.Kind == "Term" && entry.Token != "-") {
            if (Fusion) continue;  // a plus sign changes nothing
            op.Func = Op<NoOp>;
        } else if (entry.Kind == "Term" || entry.Kind == "Function") {
            const TFunctionOps* f = entry.Kind == "Term" ? &NegativeOps : FindFunction(entry.Token);
            if (!f) return false;
            if (f == &NegativeOps && kindOf(0) == TEmitted::PushValue) {
                emitted(0)->Op.Value = Negative(emitted(0)->Op.Value);  // a negative number
                continue;
            }
            if (kindOf(0) == TEmitted::PushArgument) {
                TBuildOp& last = *emitted(0);
                last.Op.Func = f->Argument;
                last.Kind = TEmitted::FunctionOfArgument;
                last.Function = f;
                continue;
            }
            if (kindOf(0) == TEmitted::OperatorOfArguments) {
                TBuildOp& last = *emitted(0);
                last.Op.Func = f->OfOperatorOfArguments[last.Operator];
                last.Kind = TEmitted::Other;
                continue;
            }
            op.Func = f->Top;
            b.Kind = TEmitted::FunctionOfTop;
            b.Function = f;
        } else if (entry.Kind == "Operator") {
            const TOperatorOps* o = FindOperator(entry.Token);
            if (!o) return false;
            const TEmitted right = kindOf(0), left = kindOf(1);
            // The right operand is one push: a push just before it is the whole left operand.
            if (right == TEmitted::PushArgument || right == TEmitted::PushValue) {
                TBuildOp& last = *emitted(0);
                const bool rightIsArgument = right == TEmitted::PushArgument;
                if (left == TEmitted::PushArgument && (rightIsArgument || o->Id != OpPow)) {
                    TBuildOp& first = *emitted(1);
                    first.Op.Func = rightIsArgument ? o->OfArguments : o->OfArgumentAndValue;
                    first.Op.Left = first.Op.Index;
                    first.Op.Index = last.Op.Index;
                    first.Op.Value = last.Op.Value;
                    first.Kind = rightIsArgument ? TEmitted::OperatorOfArguments : TEmitted::Other;
                    first.Operator = o->Id;
                    if (!rightIsArgument && o->Id == OpDiv) first.Op.Func = QuotientByValueOp(first.Op, true, first.Op.Func);
                    ops.pop_back();
                } else if (left == TEmitted::PushArgument) {
                    TBuildOp& first = *emitted(1);
                    FusePowerByValue(first, last.Op.Value, true);
                    ops.pop_back();
                } else if (left == TEmitted::PushValue && rightIsArgument) {
                    TBuildOp& first = *emitted(1);
                    first.Op.Func = o->OfValueAndArgument;
                    first.Op.Index = last.Op.Index;
                    first.Kind = TEmitted::Other;
                    ops.pop_back();
                } else if (!rightIsArgument && o->Id == OpPow) {
                    const TComplex exponent = last.Op.Value;
                    FusePowerByValue(last, exponent, false);
                    last.Op.StackStep = 0;
                } else {
                    last.Op.Func = rightIsArgument ? o->Argument : o->Value;
                    last.Op.StackStep = 0;
                    last.Kind = TEmitted::Other;
                    if (!rightIsArgument && o->Id == OpDiv) last.Op.Func = QuotientByValueOp(last.Op, false, last.Op.Func);
                }
                continue;
            }
            if (right == TEmitted::FunctionOfArgument) {
                TBuildOp& last = *emitted(0);
                // A push just before it is the whole left operand.
                if (left == TEmitted::PushArgument || left == TEmitted::PushValue) {
                    TBuildOp& first = *emitted(1);
                    const bool leftIsArgument = left == TEmitted::PushArgument;
                    first.Op.Func = leftIsArgument ? last.Function->ArgumentWith[o->Id] : last.Function->ValueWith[o->Id];
                    first.Op.Left = first.Op.Index;
                    first.Op.Index = last.Op.Index;
                    first.Kind = TEmitted::Other;
                    ops.pop_back();
                    continue;
                }
                last.Op.Func = last.Function->WithFunctionOfArgument[o->Id];
                last.Op.StackStep = 0;
                last.Kind = TEmitted::Other;
                continue;
            }
            if (const ptrdiff_t k = leftPush(); k >= 0) {
                const TCpxOp left = ops[k].Op;
                const bool leftIsArgument = ops[k].Kind == TEmitted::PushArgument;
                TCpxOp* fused = &op;
                if (right == TEmitted::FunctionOfTop) {
                    TBuildOp& last = *emitted(0);
                    last.Op.Func = leftIsArgument ? last.Function->ArgumentAfter[o->Id] : last.Function->ValueAfter[o->Id];
                    last.Kind = TEmitted::Other;
                    fused = &last.Op;
                } else {
                    op.Func = leftIsArgument ? o->ArgumentAndTop : o->ValueAndTop;
                    op.StackStep = 0;
                    ops.push_back(b);
                    fused = &ops.back().Op;
                }
                fused->StackStep = 0;
                fused->Left = left.Index;
                fused->Value = left.Value;
                ops.erase(ops.begin() + k);
                settleFrom(size_t(k));
                continue;
            }
            if (right == TEmitted::FunctionOfTop) {
                TBuildOp& last = *emitted(0);
                last.Op.Func = last.Function->OnStackAfter[o->Id];
                last.Op.StackStep = -StepUp;
                last.Kind = TEmitted::Other;
                continue;
            }
            if (right == TEmitted::OperatorOnStack) {
                TBuildOp& last = *emitted(0);
                last.Op.Func = o->StackAfterStack[last.Operator];
                last.Op.StackStep = -2 * StepUp;
                last.Kind = TEmitted::Other;
                continue;
            }
            op.Func = o->Stack;
            op.StackStep = -StepUp;
            b.Kind = TEmitted::OperatorOnStack;
            b.Operator = o->Id;
        }
        if (!op.Func) return false;
        ops.push_back(b);
    }
    TACpxFunc& program = Programs[index];
    std::vector<TSegment>& segments = Segments[index];
    program.clear();
    segments.clear();
    TCpxOp end;
    end.Func = EndOfSegment;
    int64_t below = 0;  // the offset of the stack position below the top, in bytes
    for (size_t k = 0; k < ops.size(); ++k) {
        if (k % SegmentLength == 0) {
            if (k > 0) program.push_back(end);
            segments.push_back({int32_t(program.size()), below});
        }
        program.push_back(ops[k].Op);
        below += ops[k].Op.StackStep;
    }
    if (!ops.empty()) program.push_back(end);
    SlotArgCounts[index] = argCount;
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return true;
}

bool TComplexParser::Compile(int index) {
    if (index < 0) return false;
    if (index >= SlotCount) SetNumberOfFunctions(index + 1);
    CompiledFlags[index] = false;
    ParseList.clear();
    ScanPos = 0;
    CurrentChar = 0;
    Nesting = 0;
    ErrorText.clear();
    try {
        ParseExpression();
        if (CurrentChar != 0) CompileError("Unexpected end of expression or illegal character");
    } catch (const TCompileError&) {
        return false;
    }
    if (!BuildSlot(index)) {
        ErrorText = "error in expression";
        return false;
    }
    CompiledFlags[index] = true;
    return true;
}

void TComplexParser::GetUsedVariables(int index, std::vector<int>& out) const {
    out.clear();
    if (index >= 0 && index < SlotCount && CompiledFlags[index]) out = SlotVariables[index];
}

void TComplexParser::GetUsedVariables(const std::vector<int>& indices, std::vector<int>& out) const {
    out.clear();
    for (int index : indices)
        if (index >= 0 && index < SlotCount && CompiledFlags[index])
            out.insert(out.end(), SlotVariables[index].begin(), SlotVariables[index].end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// ---- Evaluation --------------------------------------------------------------------------

void TComplexParser::Fail(const char* message) {
    ErrorText = message;
    throw EParserError(message);
}

void TComplexParser::Evaluate(int index, const TComplexArray& args, TComplex& result) {
    if (index < 0 || index >= SlotCount) Fail("Function not defined");
    if (!CompiledFlags[index]) Fail("Function not compiled");
    if (args.empty() || int(args.size()) < SlotArgCounts[index]) Fail("Arguments not defined");
    const TComplex* arguments = args.data();
    TComplex top{};
    char* const base = reinterpret_cast<char*>(ValueStack.data());
    try {
        const TCpxOp* program = Programs[index].data();
        for (const TSegment& s : Segments[index]) {
            const TCpxOp& first = program[s.First];
            top = first.Func(top, reinterpret_cast<TComplex*>(base + s.BelowOffset), first, arguments);
        }
    } catch (const EParserError& e) {
        ErrorText = e.what();
        throw;
    }
    result = top;
}

}  // namespace quib
