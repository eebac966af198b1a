// scripting/parser/ComplexParser.cpp
#include "scripting/parser/ComplexParser.h"

#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "scripting/parser/FormulaValues.h"
#include "scripting/parser/RunProgram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace quib {

using namespace formula;

namespace {

constexpr unsigned char MiddleDot = 183;  // Windows-1252 "·", a multiplication sign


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

// The fused operations of every function of FormulaFunctions, in its order.
template <size_t... I>
constexpr std::array<TFunctionOps, sizeof...(I)> MakeFunctionTable(std::index_sequence<I...>) {
    return {FunctionOps<FormulaFunctions[I].Value>()...};
}
constexpr auto FunctionTable = MakeFunctionTable(std::make_index_sequence<FormulaFunctionCount>());

const TFunctionOps* FindFunction(const std::string& name) {
    const int k = FindFormulaFunction(name);
    return k < 0 ? nullptr : &FunctionTable[size_t(k)];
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
    default: return FixedConstant(code, fixedValue) ? Op<PushValue> : nullptr;
    }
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
    RunPrograms.resize(n);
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
    RunPrograms.clear();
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
    auto run = std::make_shared<formula::TRunProgram>();
    if (!formula::BuildRunProgram(ParseList, used, *run)) return false;
    RunPrograms[index] = std::move(run);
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

bool TComplexParser::EvaluateRun(int index, const std::vector<const TComplex*>& columns, int count, TComplex* results,
                                 const double* omega) {
    if (index < 0 || index >= SlotCount) Fail("Function not defined");
    if (!CompiledFlags[index]) Fail("Function not compiled");
    const std::vector<int>& used = SlotVariables[index];
    if (columns.empty() || int(columns.size()) < SlotArgCounts[index]) Fail("Arguments not defined");
    for (int v : used)
        if (!columns[size_t(v)]) Fail("Arguments not defined");
    if (count <= 0) return true;
    if (!RunFrame) RunFrame = std::make_shared<formula::TRunFrame>();
    return formula::RunFormula(*RunPrograms[index], used, columns, count, results, omega, *RunFrame);
}

bool TComplexParser::ReadsOmega(int index) const {
    return IsCompiled(index) && RunPrograms[size_t(index)]->ReadsOmega;
}

}  // namespace quib
