// scripting/parser/ComplexParser.cpp
#include "scripting/parser/ComplexParser.h"

#include "core/ComplexMath.h"
#include "core/NumberFormat.h"
#include "core/SpecialFunctions.h"
#include "core/StringUtils.h"
#include "scripting/parser/UCBessel.h"
#include "state/CalibrationState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quib {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr unsigned char MiddleDot = 183;  // Windows-1252 "·", a multiplication sign
constexpr double ReferenceOhms = 50;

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

bool Finite(const TComplex& z) { return std::isfinite(z.Re) && std::isfinite(z.Im); }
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

// ---- Complex arithmetic of the formula language ------------------------------------------

// The angle in [-pi, pi): a negative real number gives -pi, zero -pi/2.
double Arg(const TComplex& z) {
    if (z.Im == 0) return z.Re > 0 ? z.Im : (z.Re < 0 ? -Pi : -Pi / 2);  // real: no arctangent needed
    double phi;
    if (z.Re > 0)
        phi = std::atan(z.Im / z.Re);
    else if (z.Re < 0)
        phi = std::atan(z.Im / z.Re) + Pi;
    else
        phi = z.Im > 0 ? Pi / 2 : -Pi / 2;
    if (phi >= Pi) phi -= 2 * Pi;
    return phi;
}

bool IsNormal(double s) { return s >= std::numeric_limits<double>::min() && s <= std::numeric_limits<double>::max(); }

// |z|; the plain square root where the squares stay in the normal range, else the scaled form.
// On the real axis that root is |x| itself (in binary floating point rounding to nearest,
// sqrt(x*x) is exactly |x| whenever x*x is normal), which spares a square root where moduli
// are taken of moduli: SQRT(ABS(z)), LN(ABS(z)).
double Modulus(const TComplex& z) {
    const double s = z.Re * z.Re + z.Im * z.Im;
    if (!IsNormal(s)) return std::hypot(z.Re, z.Im);
    return z.Im == 0 ? std::fabs(z.Re) : std::sqrt(s);
}

// ln|z| + i Arg(z), for z other than 0.
TComplex Log(const TComplex& z) { return {std::log(Modulus(z)), Arg(z)}; }

TComplex Exp(const TComplex& z) {
    const double m = std::exp(z.Re);
    if (z.Im == 0) return {m, 0};  // a real power stays real, also where it overflows
    return {m * std::cos(z.Im), m * std::sin(z.Im)};
}

TComplex Add(const TComplex& a, const TComplex& b) { return {a.Re + b.Re, a.Im + b.Im}; }
TComplex Sub(const TComplex& a, const TComplex& b) { return {a.Re - b.Re, a.Im - b.Im}; }
TComplex Mul(const TComplex& a, const TComplex& b) {
    return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
}

// The "/" operator: a divisor of exactly 0 gives 0.
TComplex Quotient(const TComplex& a, const TComplex& b) {
    const double d = b.Re * b.Re + b.Im * b.Im;
    if (d == 0) return {0, 0};
    return {(a.Re * b.Re + a.Im * b.Im) / d, (a.Im * b.Re - a.Re * b.Im) / d};
}

TComplex Square(const TComplex& z) { return {z.Re * z.Re - z.Im * z.Im, 2 * z.Re * z.Im}; }

// a^n for a whole n >= 1 by repeated squaring: exact where the products are, and without the
// angle error of the exponential form ((-2)^3 is -8, not -8 - 3e-15i).
TComplex WholePower(TComplex a, int n) {
    TComplex r = a;
    for (n -= 1; n > 0; n >>= 1) {
        if (n & 1) r = Mul(r, a);
        if (n > 1) a = Square(a);
    }
    return r;
}

constexpr double MaxWholeExponent = 64;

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

TComplex LnOf(const TComplex& z) { return (z.Re == 0 && z.Im == 0) ? z : Log(z); }
TComplex LogOf(const TComplex& z) {
    const TComplex l = LnOf(z);
    return {l.Re * std::numbers::log10e, l.Im * std::numbers::log10e};
}
TComplex LbOf(const TComplex& z) {
    const TComplex l = LnOf(z);
    return {l.Re * std::numbers::log2e, l.Im * std::numbers::log2e};
}
// sqrt|z| at half the angle of Arg: the principal root, except on the negative real axis,
// whose angle -pi gives the root below the axis (SQRT(-1) = -i). Computed without trigonometry.
TComplex SqrtOf(const TComplex& z) {
    const double x = z.Re, y = z.Im;
    if (x == 0 && y == 0) return {0, 0};
    const double r = Modulus(z);
    if (x >= 0) {
        const double t = std::sqrt(r / 2 + x / 2);
        // t > 0 here, so a zero y keeps its sign without the division's latency.
        return {t, y == 0 ? y : y / (2 * t)};
    }
    const double t = std::sqrt(r / 2 - x / 2);
    return {std::fabs(y) / (2 * t), y > 0 ? t : -t};
}
TComplex AbsOf(const TComplex& z) { return {Modulus(z), 0}; }
TComplex AbsSqrOf(const TComplex& z) { return {z.Re * z.Re + z.Im * z.Im, 0}; }
TComplex DbOf(const TComplex& z) {
    if (z.Re == 0 && z.Im == 0) return {-200, 0};
    const double s = z.Re * z.Re + z.Im * z.Im;
    return {IsNormal(s) ? 10 * std::log10(s) : 20 * std::log10(Modulus(z)), 0};
}
TComplex ArgOf(const TComplex& z) { return {Arg(z), 0}; }
TComplex ReOf(const TComplex& z) { return {z.Re, 0}; }
TComplex ImagOf(const TComplex& z) { return {z.Im, 0}; }
TComplex ImOf(const TComplex& z) { return {0, z.Im}; }
TComplex ConjOf(const TComplex& z) { return {z.Re, -z.Im}; }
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

bool Divided(const TComplex& num, const TComplex& den, TComplex& r) {
    r = {NaN, NaN};
    DivComplex(num, den, r);
    return Finite(r);
}

bool S2Z(const TComplex& z, TComplex& r) {  // 50 (1 + z)/(1 - z)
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
// operation's StackChange. A fault throws; Evaluate records the text.
//
// Most operands of a formula are variables and numbers, so the compiler fuses a push with the
// operation that consumes it: an operator whose right operand is an argument or a number reads
// it from its own operation (no push, no pop), a function of an argument pushes its value at
// once. Every function and operator is one value function with its fault rule, and the
// operations only fetch its operands: a fused operation computes bit for bit what the push and
// the operation compute one after the other, and fails with the same text.

namespace {

[[noreturn]] void Raise(const char* message) { throw EParserError(message); }

TComplex Checked(const TComplex& r, const TComplex& a) {
    if (!Finite(r) && Faulted(r, a)) Raise(FaultText(r));
    return r;
}

using TUnaryFn = TComplex (*)(const TComplex&);
using TBinaryFn = TComplex (*)(const TComplex&, const TComplex&);

// ---- The fault rules, as value functions of the operands

// A function whose faults end the evaluation.
template <TUnaryFn F>
TComplex Faulting(const TComplex& z) {
    return Checked(F(z), z);
}

// A function that copies or drops parts of its operand, or gives a finite value whatever the
// operand: its result is infinite or not a number only where the operand already was, which is
// never a fault, so it needs no check.
template <TUnaryFn F>
TComplex Exact(const TComplex& z) {
    return F(z);
}

// A function that absorbs its faults: the operand stays.
template <TUnaryFn F>
TComplex Absorbing(const TComplex& z) {
    const TComplex r = F(z);
    return Finite(r) || !Faulted(r, z) ? r : z;
}

// A conversion that absorbs its faults: the operand stays.
template <bool (*F)(const TComplex&, TComplex&)>
TComplex Conversion(const TComplex& z) {
    TComplex r;
    return F(z, r) ? r : z;
}

// A component value: real. On a fault the real part of the operand stays.
template <bool (*F)(const TComplex&, double&)>
TComplex Component(const TComplex& z) {
    double v = 0;
    if (F(z, v) && std::isfinite(v)) return {v, 0};
    return {z.Re, 0};
}

// Real-only functions refuse a complex operand.
template <TUnaryFn F>
TComplex Angle(const TComplex& z) {
    if (z.Im != 0) Raise("Complex angle illegal");
    return Checked(F(z), z);
}
template <bool (*F)(const TComplex&, TComplex&)>
TComplex RealArgument(const TComplex& z) {
    TComplex r;
    if (!F(z, r)) Raise("Complex argument illegal");
    return Checked(r, z);
}

TComplex Negative(const TComplex& z) { return {-z.Re, -z.Im}; }

// An operator: a fault ends the evaluation.
template <TBinaryFn F>
TComplex Operator(const TComplex& a, const TComplex& b) {
    const TComplex r = F(a, b);
    if (!Finite(r) && Faulted(r, a, b)) Raise(FaultText(r));
    return r;
}

// ---- The operations, by where their operands come from

TComplex PushValue(TComplex top, TComplex* below, const TCpxOp& op, const TComplex*) {
    below[1] = top;
    return op.Value;
}
TComplex PushArgument(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    return args[op.Index];
}
// Constants standing for program state read it when they run.
template <double (*State)()>
TComplex PushState(TComplex top, TComplex* below, const TCpxOp&, const TComplex*) {
    below[1] = top;
    return {State(), 0};
}
double SALevelFactor() { return Sweep.SALevelFactor; }
double PortExtDelay1() { return Calibration.PortExtDelay1; }
double PortExtDelay2() { return Calibration.PortExtDelay2; }
double PortExtThruDelay() { return Calibration.PortExtThruDelay; }

TComplex NoOp(TComplex top, TComplex*, const TCpxOp&, const TComplex*) { return top; }

template <TUnaryFn G>
TComplex FunctionOfTop(TComplex top, TComplex*, const TCpxOp&, const TComplex*) {
    return G(top);
}
// Fused: the push of a function of an argument.
template <TUnaryFn G>
TComplex FunctionOfArgument(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args) {
    below[1] = top;
    return G(args[op.Index]);
}

template <TBinaryFn G>
TComplex OperatorOnStack(TComplex top, TComplex* below, const TCpxOp&, const TComplex*) {
    return G(below[0], top);
}
// Fused: the right operand is an argument or a number.
template <TBinaryFn G>
TComplex OperatorWithArgument(TComplex top, TComplex*, const TCpxOp& op, const TComplex* args) {
    return G(top, args[op.Index]);
}
template <TBinaryFn G>
TComplex OperatorWithValue(TComplex top, TComplex*, const TCpxOp& op, const TComplex*) {
    return G(top, op.Value);
}

// Fused "^" by a number that is a whole exponent from 1 to 64, held in Index: Power's path for
// such an exponent (never 0, so a zero base gives 0). A finite exponent adds nothing to the
// fault rule.
TComplex WholePowerOfTop(TComplex top, TComplex*, const TCpxOp& op, const TComplex*) {
    if (top.Re == 0 && top.Im == 0) return {0, 0};
    return Checked(WholePower(top, op.Index), top);
}

// The operation "^" by the number b becomes; a whole exponent goes to index.
TCpxFunc PowerByValue(const TComplex& b, int32_t& index) {
    if (b.Re == 2 && b.Im == 0) return FunctionOfTop<Faulting<Square>>;
    if (b.Im == 0 && b.Re >= 1 && b.Re <= MaxWholeExponent && b.Re == std::floor(b.Re)) {
        index = int32_t(b.Re);
        return WholePowerOfTop;
    }
    return OperatorWithValue<Operator<Power>>;
}

struct TFunctionOps {
    TCpxFunc Top = nullptr;
    TCpxFunc Argument = nullptr;
};
template <TUnaryFn G>
constexpr TFunctionOps FunctionOps() {
    return {FunctionOfTop<G>, FunctionOfArgument<G>};
}

struct TOperatorOps {
    TCpxFunc Stack = nullptr;
    TCpxFunc Argument = nullptr;
    TCpxFunc Value = nullptr;
};
template <TBinaryFn G>
constexpr TOperatorOps OperatorOps() {
    return {OperatorOnStack<G>, OperatorWithArgument<G>, OperatorWithValue<G>};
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

const TFunctionOps* FindFunction(const std::string& name) {
    static const TNamed<TFunctionOps> functions[] = {
        {"EXP", FunctionOps<Absorbing<Exp>>()},
        {"LN", FunctionOps<Absorbing<LnOf>>()},
        {"LOG", FunctionOps<Absorbing<LogOf>>()},
        {"LG", FunctionOps<Absorbing<LogOf>>()},
        {"LB", FunctionOps<Absorbing<LbOf>>()},
        {"SQRT", FunctionOps<Faulting<SqrtOf>>()},
        {"SQR", FunctionOps<Faulting<Square>>()},
        {"ABS", FunctionOps<Faulting<AbsOf>>()},
        {"ABSSQR", FunctionOps<Faulting<AbsSqrOf>>()},
        {"DB", FunctionOps<Faulting<DbOf>>()},
        {"ARG", FunctionOps<Faulting<ArgOf>>()},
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
    static const TNamed<TOperatorOps> operators[] = {
        {"+", OperatorOps<Operator<Add>>()},
        {"-", OperatorOps<Operator<Sub>>()},
        {"*", OperatorOps<Operator<Mul>>()},
        {"/", OperatorOps<Operator<Quotient>>()},
        {"^", OperatorOps<Operator<Power>>()},
    };
    return FindOps(operators, sign);
}

// The push of a constant code; a fixed constant is pushed like a number, from fixedValue.
TCpxFunc ConstantOp(int code, TComplex& fixedValue) {
    switch (code) {
    case -12: return PushState<SALevelFactor>;
    case -14: return PushState<PortExtDelay1>;
    case -15: return PushState<PortExtDelay2>;
    case -16: return PushState<PortExtThruDelay>;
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
    return PushValue;
}

}  // namespace


// ---- Tables ------------------------------------------------------------------------------

void TComplexParser::SetNumberOfFunctions(int n) {
    n = std::max(n, 0);
    Programs.resize(n);
    OpCounts.resize(n, 0);
    SlotArgCounts.resize(n, 0);
    SlotVariables.resize(n);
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

bool TComplexParser::BuildSlot(int index) {
    const int n = int(ParseList.size());
    OpCounts[index] = n;
    TACpxFunc& program = Programs[index];
    program.clear();
    program.reserve(n);
    // One element more than the longest program: the evaluation's first push stores its
    // (meaningless) previous top below the first element. Fused programs need less.
    if (int(ValueStack.size()) < n + 1) ValueStack.resize(n + 1);
    int argCount = 0;
    std::vector<int>& used = SlotVariables[index];
    used.clear();
    // The operation just emitted when it is a plain push of that kind, which the operation
    // being built may take over.
    auto lastPush = [&](TCpxFunc push) -> TCpxOp* {
        return Fusion && !program.empty() && program.back().Func == push ? &program.back() : nullptr;
    };
    for (const TParseResult& entry : ParseList) {
        TCpxOp op;
        if (entry.Kind == "Number") {
            double value;
            if (!TryStrToFloat(entry.Token, value)) return false;
            op.Value = {value, 0};
            op.Func = PushValue;
            op.StackChange = 1;
        } else if (entry.Kind == "Variable") {
            int32_t v;
            if (!TryStrToInt(entry.Value, v) || v < 0) return false;
            op.Index = v;
            argCount = std::max(argCount, v + 1);
            used.push_back(v);
            op.Func = PushArgument;
            op.StackChange = 1;
        } else if (entry.Kind == "Constant") {
            op.Func = ConstantOp(FindVariable(entry.Token), op.Value);
            op.StackChange = 1;
        } else if (entry.Kind == "Term") {
            if (entry.Token == "-") {
                if (TCpxOp* last = lastPush(PushValue)) {
                    last->Value = Negative(last->Value);
                    continue;
                }
                if (TCpxOp* last = lastPush(PushArgument)) {
                    last->Func = FunctionOfArgument<Negative>;
                    continue;
                }
                op.Func = FunctionOfTop<Negative>;
            } else {
                if (Fusion) continue;  // a plus sign changes nothing
                op.Func = NoOp;
            }
        } else if (entry.Kind == "Function") {
            const TFunctionOps* f = FindFunction(entry.Token);
            if (!f) return false;
            if (TCpxOp* last = lastPush(PushArgument)) {
                last->Func = f->Argument;
                continue;
            }
            op.Func = f->Top;
        } else if (entry.Kind == "Operator") {
            const TOperatorOps* o = FindOperator(entry.Token);
            if (!o) return false;
            if (TCpxOp* last = lastPush(PushArgument)) {
                last->Func = o->Argument;
                last->StackChange = 0;
                continue;
            }
            if (TCpxOp* last = lastPush(PushValue)) {
                last->Func = entry.Token == "^" ? PowerByValue(last->Value, last->Index) : o->Value;
                last->StackChange = 0;
                continue;
            }
            op.Func = o->Stack;
            op.StackChange = -1;
        }
        if (!op.Func) return false;
        program.push_back(op);
    }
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
    TComplex* below = ValueStack.data();
    try {
        for (const TCpxOp& op : Programs[index]) {
            top = op.Func(top, below, op, arguments);
            below += op.StackChange;
        }
    } catch (const EParserError& e) {
        ErrorText = e.what();
        throw;
    }
    result = top;
}

}  // namespace quib
