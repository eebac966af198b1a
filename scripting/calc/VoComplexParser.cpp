// scripting/calc/VoComplexParser.cpp
#include "scripting/calc/VoComplexParser.h"

#include "core/Analysis.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "scripting/calc/CmplxDef.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

namespace quib {

namespace {

enum : uint8_t { OpEnd, OpVariable, OpLiteral, OpConstant, OpAdd, OpSubtract, OpMultiply, OpDivide, OpPower, OpNegate, OpFunction };

constexpr uint8_t ConstE = 1, ConstJ = 2, ConstOne = 3, ConstZero = 4;
constexpr unsigned char DegreeSign = 176;  // Windows-1252 "°"
constexpr uint8_t ErrParenthesis = 1, ErrUnknownName = 2, ErrNumber = 3, ErrOperand = 4, ErrOperator = 5,
                  ErrUnknownFunction = 6, ErrTooComplex = 7;

// The constant words of more than one letter, by constant number.
struct TConstantWord {
    std::string_view Word;
    uint8_t Number;
};
constexpr TConstantWord ConstantWords[] = {
    {"pi", 0},     {"gamma", 5}, {"mil", 6},   {"inch", 7},  {"foot", 8},  {"yard", 9},  {"mile", 10},
    {"c0", 11},    {"sa", 12},   {"neper", 13}, {"kb", 14},  {"dly1", 15}, {"dly2", 16}, {"dlyt", 17},
    {"x1", 18},    {"x2", 19},   {"x3", 20},   {"x4", 21},   {"x5", 22},   {"x6", 23},   {"x7", 24},
    {"x8", 25},    {"x9", 26},   {"x10", 27},
};

// How a function name must be spelled.
enum class TSpelling : uint8_t { Lower, LowerOrCapital, AnyCase };
struct TFunctionName {
    std::string_view Lower;    // the lower-case spelling
    std::string_view Capital;  // the other accepted spelling of LowerOrCapital
    int32_t Number;
    TSpelling Spelling;
};
constexpr TFunctionName FunctionNames[] = {
    {"sin", "", 0, TSpelling::Lower},          {"cos", "", 1, TSpelling::Lower},
    {"sinh", "", 2, TSpelling::Lower},         {"cosh", "", 3, TSpelling::Lower},
    {"tan", "", 4, TSpelling::Lower},          {"cot", "", 5, TSpelling::Lower},
    {"arcsin", "", 6, TSpelling::Lower},       {"arccos", "", 7, TSpelling::Lower},
    {"arctan", "", 8, TSpelling::Lower},       {"arccot", "", 9, TSpelling::Lower},
    {"ln", "", 10, TSpelling::Lower},          {"lb", "", 11, TSpelling::Lower},
    {"log", "", 12, TSpelling::Lower},         {"lg", "", 12, TSpelling::Lower},
    {"exp", "", 13, TSpelling::Lower},         {"sqrt", "", 14, TSpelling::Lower},
    {"sqr", "", 15, TSpelling::Lower},         {"db", "", 16, TSpelling::AnyCase},
    {"sign", "", 17, TSpelling::Lower},        {"abs", "", 18, TSpelling::Lower},
    {"mag", "", 18, TSpelling::Lower},         {"round", "", 19, TSpelling::Lower},
    {"floor", "", 20, TSpelling::Lower},       {"ceil", "", 21, TSpelling::Lower},
    {"heaviside", "", 22, TSpelling::Lower},   {"re", "", 23, TSpelling::Lower},
    {"im", "", 24, TSpelling::Lower},          {"imag", "", 25, TSpelling::Lower},
    {"conj", "", 26, TSpelling::Lower},        {"s21", "S21", 27, TSpelling::LowerOrCapital},
    {"s11", "S11", 28, TSpelling::LowerOrCapital}, {"s12", "S12", 29, TSpelling::LowerOrCapital},
    {"s22", "S22", 30, TSpelling::LowerOrCapital}, {"mem1", "Mem1", 31, TSpelling::LowerOrCapital},
    {"mem2", "Mem2", 32, TSpelling::LowerOrCapital}, {"mem3", "Mem3", 33, TSpelling::LowerOrCapital},
    {"mem4", "Mem4", 34, TSpelling::LowerOrCapital}, {"mem5", "Mem5", 35, TSpelling::LowerOrCapital},
    {"mem6", "Mem6", 36, TSpelling::LowerOrCapital}, {"mem7", "Mem7", 37, TSpelling::LowerOrCapital},
    {"mem8", "Mem8", 38, TSpelling::LowerOrCapital}, {"mem9", "Mem9", 39, TSpelling::LowerOrCapital},
    {"mem10", "Mem10", 40, TSpelling::LowerOrCapital}, {"plot1", "Plot1", 41, TSpelling::LowerOrCapital},
    {"plot2", "Plot2", 42, TSpelling::LowerOrCapital}, {"plot3", "Plot3", 43, TSpelling::LowerOrCapital},
    {"plot4", "Plot4", 44, TSpelling::LowerOrCapital}, {"plot5", "Plot5", 45, TSpelling::LowerOrCapital},
    {"plot6", "Plot6", 46, TSpelling::LowerOrCapital}, {"plot7", "Plot7", 47, TSpelling::LowerOrCapital},
    {"plot8", "Plot8", 48, TSpelling::LowerOrCapital}, {"plot9", "Plot9", 49, TSpelling::LowerOrCapital},
    {"plot10", "Plot10", 50, TSpelling::LowerOrCapital}, {"spline", "", 51, TSpelling::AnyCase},
    {"marker", "Marker", 52, TSpelling::LowerOrCapital}, {"m", "M", 52, TSpelling::LowerOrCapital},
    {"spline0", "", 53, TSpelling::AnyCase},   {"spline1", "", 54, TSpelling::AnyCase},
    {"spline2", "", 55, TSpelling::AnyCase},   {"spline3", "", 56, TSpelling::AnyCase},
    {"spline4", "", 57, TSpelling::AnyCase},   {"spline5", "", 58, TSpelling::AnyCase},
    {"spline6", "", 59, TSpelling::AnyCase},   {"spline7", "", 60, TSpelling::AnyCase},
    {"spline8", "", 61, TSpelling::AnyCase},   {"spline9", "", 62, TSpelling::AnyCase},
    {"mval1", "MVal1", 63, TSpelling::LowerOrCapital}, {"mval2", "MVal2", 64, TSpelling::LowerOrCapital},
    {"mval3", "MVal3", 65, TSpelling::LowerOrCapital}, {"mval4", "MVal4", 66, TSpelling::LowerOrCapital},
    {"mval5", "MVal5", 67, TSpelling::LowerOrCapital}, {"mval6", "MVal6", 68, TSpelling::LowerOrCapital},
    {"s2z", "", 69, TSpelling::AnyCase},       {"z2s", "", 70, TSpelling::AnyCase},
    {"s2y", "", 71, TSpelling::AnyCase},       {"y2s", "", 72, TSpelling::AnyCase},
    {"t2s", "", 73, TSpelling::AnyCase},       {"s2t", "", 74, TSpelling::AnyCase},
    {"t2zs", "", 75, TSpelling::AnyCase},      {"t2ss", "", 76, TSpelling::AnyCase},
    {"zs2t", "", 77, TSpelling::AnyCase},      {"ss2t", "", 78, TSpelling::AnyCase},
    {"rad", "", 79, TSpelling::Lower},         {"arg", "Arg", 80, TSpelling::LowerOrCapital},
    {"deg", "", 81, TSpelling::Lower},         {"j0", "", 83, TSpelling::AnyCase},
    {"j1", "", 84, TSpelling::AnyCase},        {"time1", "", 93, TSpelling::AnyCase},
    {"time2", "", 94, TSpelling::AnyCase},     {"time3", "", 95, TSpelling::AnyCase},
    {"time4", "", 96, TSpelling::AnyCase},     {"time5", "", 97, TSpelling::AnyCase},
    {"time6", "", 98, TSpelling::AnyCase},     {"si", "", 99, TSpelling::Lower},
    {"ci", "", 100, TSpelling::Lower},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The recursive-descent compiler. Each parse routine answers whether its construct was found;
// a failed attempt of an implicit product is undone (code, literals, position) but keeps the
// error it recorded.
class TCalcCompiler {
public:
    TCalcCompiler(const std::string& text, const std::vector<std::string>& names, Expression& out)
        : Text(text), Names(names), Out(out) {}

    void Run() {
        Out = Expression{};
        const bool parsed = ParseExpression();
        const bool complete = parsed && Pos >= Text.size();
        if (!complete) {
            Out.HasError = true;
            if (ErrCode != 0) {
                Out.ErrorCode = ErrCode;
                Out.ErrorPos = ErrPos < 0 ? 0 : ErrPos;
            } else if (parsed) {
                Out.ErrorCode = ErrOperator;
                Out.ErrorPos = int32_t(Pos);
            } else {
                Out.ErrorCode = ErrOperand;
                Out.ErrorPos = 0;
            }
            Out.Code.clear();
        }
        Out.Code.push_back(OpEnd);
    }

private:
    struct TState {
        size_t Pos, CodeSize, NumberCount;
        int Depth;
    };

    char Cur() const { return Pos < Text.size() ? Text[Pos] : '\0'; }
    bool AtEnd() const { return Pos >= Text.size(); }
    void SkipSpaces() {
        while (Pos < Text.size() && Text[Pos] == ' ') ++Pos;
    }
    // A token was taken: an error recorded by an earlier failed test no longer stands.
    void Matched() {
        ErrCode = 0;
        ErrPos = -1;
    }
    bool Fail(uint8_t code, size_t pos) {
        if (ErrCode == 0) {
            ErrCode = code;
            ErrPos = int32_t(pos);
        }
        return false;
    }
    TState Save() const { return {Pos, Out.Code.size(), Out.Numbers.size(), Depth}; }
    void Restore(const TState& s) {
        Pos = s.Pos;
        Out.Code.resize(s.CodeSize);
        Out.Numbers.resize(s.NumberCount);
        Depth = s.Depth;
    }

    // Appends an instruction; Stack is what it does to the stack depth.
    bool Emit(uint8_t op, int stack) {
        if (Out.Code.size() + 1 > size_t(CalcMaxCode)) return Fail(ErrTooComplex, Pos);
        Out.Code.push_back(op);
        return Grow(stack);
    }
    bool Emit(uint8_t op, uint8_t operand, int stack) {
        if (Out.Code.size() + 2 > size_t(CalcMaxCode)) return Fail(ErrTooComplex, Pos);
        Out.Code.push_back(op);
        Out.Code.push_back(operand);
        return Grow(stack);
    }
    bool Grow(int stack) {
        Depth += stack;
        if (Depth > CalcMaxStack) return Fail(ErrTooComplex, Pos);
        return true;
    }
    bool Enter() {
        if (Nesting >= CalcMaxNesting) return Fail(ErrTooComplex, Pos);
        ++Nesting;
        return true;
    }

    bool ParseExpression() {
        if (!ParseTerm()) return false;
        for (;;) {
            SkipSpaces();
            const char c = Cur();
            if (c != '+' && c != '-') break;
            ++Pos;
            Matched();
            if (!ParseTerm()) return false;
            if (!Emit(c == '+' ? OpAdd : OpSubtract, -1)) return false;
        }
        SkipSpaces();
        return true;
    }

    bool ParseTerm() {
        if (!ParseSigned()) return false;
        for (;;) {
            SkipSpaces();
            const char c = Cur();
            if (AtEnd() || c == '+' || c == '-') break;
            if (c == '*' || c == '/') {
                ++Pos;
                Matched();
                if (!ParseSigned()) return false;
                if (!Emit(c == '*' ? OpMultiply : OpDivide, -1)) return false;
                continue;
            }
            // Any other character may begin the next factor of an implicit product; when it
            // does not, the term ends before it.
            const TState before = Save();
            if (!ParseSigned() || !Emit(OpMultiply, -1)) {
                Restore(before);
                break;
            }
        }
        return true;
    }

    bool ParseSigned() {
        SkipSpaces();
        const char c = Cur();
        if (c == '+' || c == '-') {
            ++Pos;
            Matched();
            if (!Enter()) return false;
            const bool ok = ParseSigned();
            --Nesting;
            if (!ok) return false;
            return c == '-' ? Emit(OpNegate, 0) : true;
        }
        if (!ParsePrimary()) return false;
        const size_t afterPrimary = Pos;
        SkipSpaces();
        if (Cur() != '^') {
            Pos = afterPrimary;
            return true;
        }
        ++Pos;
        Matched();
        if (!Enter()) return false;
        const bool ok = ParseSigned();
        --Nesting;
        return ok && Emit(OpPower, -1);
    }

    bool ParsePrimary() {
        SkipSpaces();
        const char c = Cur();
        if (c == '(') {
            ++Pos;
            Matched();
            if (!Enter()) return false;
            const bool ok = ParseExpression();
            --Nesting;
            if (!ok) return false;
            return CloseParenthesis();
        }
        if (IsDigit(c)) return ParseNumber();
        if (IsLetter(c)) return ParseName();
        return Fail(ErrOperand, Pos);
    }

    bool CloseParenthesis() {
        SkipSpaces();
        if (Cur() != ')') return Fail(ErrParenthesis, Pos);
        ++Pos;
        Matched();
        return true;
    }

    bool ParseNumber() {
        double whole = 0, fraction = 0;
        int fractionDigits = 0;
        while (IsDigit(Cur())) whole = whole * 10 + (Text[Pos++] - '0');
        Matched();
        if (Cur() == '.' || Cur() == ',') {
            ++Pos;
            if (!IsDigit(Cur())) return Fail(ErrNumber, Pos);
            while (IsDigit(Cur())) {
                fraction = fraction * 10 + (Text[Pos++] - '0');
                ++fractionDigits;
            }
        }
        int exponent = 0;
        if (Cur() == 'E' || Cur() == 'e') {
            // Only an exponent with digits is one: otherwise the letter begins a name (2e is 2 e).
            size_t p = Pos + 1;
            bool negative = false;
            if (p < Text.size() && (Text[p] == '+' || Text[p] == '-')) negative = Text[p++] == '-';
            if (p < Text.size() && IsDigit(Text[p])) {
                while (p < Text.size() && IsDigit(Text[p])) exponent = std::min(exponent * 10 + (Text[p++] - '0'), 100000);
                if (negative) exponent = -exponent;
                Pos = p;
            }
        }
        double value = (whole + fraction / std::pow(10.0, fractionDigits)) * std::pow(10.0, exponent);
        const size_t afterNumber = Pos;
        SkipSpaces();
        if (static_cast<unsigned char>(Cur()) == DegreeSign) {
            ++Pos;
            value *= std::numbers::pi / 180;
        } else {
            Pos = afterNumber;
        }
        // Digits beyond the range of a double make no number.
        if (!std::isfinite(value)) return Fail(ErrNumber, afterNumber);
        if (value == 0) return Emit(OpConstant, ConstZero, 1);
        if (value == 1) return Emit(OpConstant, ConstOne, 1);
        auto it = std::find(Out.Numbers.begin(), Out.Numbers.end(), value);
        if (it == Out.Numbers.end()) {
            if (Out.Numbers.size() >= 256) return Fail(ErrTooComplex, afterNumber);
            Out.Numbers.push_back(value);
            it = Out.Numbers.end() - 1;
        }
        return Emit(OpLiteral, uint8_t(it - Out.Numbers.begin()), 1);
    }

    bool ParseName() {
        const size_t start = Pos;
        while (IsLetter(Cur()) || IsDigit(Cur())) ++Pos;
        const std::string name = Text.substr(start, Pos - start);
        Matched();
        SkipSpaces();
        if (Cur() == '(') {
            const int32_t f = LookupCalcFunction(name);
            if (f == CalcUnknownFunction) return Fail(ErrUnknownFunction, start);
            ++Pos;
            Matched();
            if (!Enter()) return false;
            const bool ok = ParseExpression();
            --Nesting;
            if (!ok || !CloseParenthesis()) return false;
            return Emit(OpFunction, uint8_t(f), 0);
        }
        const auto variable = std::find(Names.begin(), Names.end(), name);
        if (variable != Names.end()) {
            const auto index = variable - Names.begin();
            if (index > 255) return Fail(ErrTooComplex, start);
            return Emit(OpVariable, uint8_t(index), 1);
        }
        if (name == "e") return Emit(OpConstant, ConstE, 1);
        if (name == "j" || name == "i") return Emit(OpConstant, ConstJ, 1);
        for (const TConstantWord& w : ConstantWords)
            if (name == w.Word) return Emit(OpConstant, w.Number, 1);
        return Fail(ErrUnknownName, start);
    }

    const std::string& Text;
    const std::vector<std::string>& Names;
    Expression& Out;
    size_t Pos = 0;
    uint8_t ErrCode = 0;
    int32_t ErrPos = -1;
    int Nesting = 0;
    int Depth = 0;
};

TComplex ConstantValue(uint8_t number) {
    switch (number) {
    case 0: return {std::numbers::pi, 0};
    case ConstE: return {std::exp(1.0), 0};
    case ConstJ: return {0, 1};
    case ConstOne: return {1, 0};
    case ConstZero: return {0, 0};
    case 5: return {0.5772156649015329, 0};
    case 6: return {2.54e-5, 0};
    case 7: return {0.0254, 0};
    case 8: return {0.3048, 0};
    case 9: return {0.9144, 0};
    case 10: return {1609.344, 0};
    case 11: return {299792458, 0};
    case 12: return {Sweep.SALevelFactor, 0};
    case 13: return {20 / std::log(10.0), 0};
    case 14: return {1.38064852e-23, 0};
    case 15: return {Calibration.PortExtDelay1, 0};
    case 16: return {Calibration.PortExtDelay2, 0};
    case 17: return {Calibration.PortExtThruDelay, 0};
    default: break;
    }
    // x1 .. x10: a field that holds no number reads as 0.
    TComplex z{0, 0};
    if (number >= 18 && number <= 27) GetFitParameterValue(number - 17, z);
    return z;
}

[[noreturn]] void NotEnoughArguments() { throw ECalcError("EvalExpr: Not enough arguments."); }
[[noreturn]] void SyntaxError() { throw ECalcError("EvalExpr: Syntax error"); }

}  // namespace

void CompileCalcExpression(const std::string& text, const std::vector<std::string>& names, Expression& expr) {
    TCalcCompiler(text, names, expr).Run();
}

void EvalCalcExpression(const Expression& expr, const std::vector<TComplex>& values, TComplex& result) {
    if (expr.HasError) SyntaxError();
    std::array<TComplex, CalcMaxStack> stack;
    size_t top = 0;  // entries on the stack
    const std::vector<uint8_t>& code = expr.Code;
    // Records are plain values: one that was not made by the compiler must not read or write
    // outside its code, its literals or the stack.
    auto operand = [&code](size_t& pc) -> uint8_t {
        if (++pc >= code.size()) SyntaxError();
        return code[pc];
    };
    auto push = [&](const TComplex& z) {
        if (top >= stack.size()) SyntaxError();
        stack[top++] = z;
    };
    auto need = [&top](size_t n) {
        if (top < n) SyntaxError();
    };
    for (size_t pc = 0; pc < code.size() && code[pc] != OpEnd; ++pc) {
        switch (code[pc]) {
        case OpVariable: {
            const uint8_t i = operand(pc);
            if (i >= values.size()) NotEnoughArguments();
            push(values[i]);
            break;
        }
        case OpLiteral: {
            const uint8_t i = operand(pc);
            if (i >= expr.Numbers.size()) SyntaxError();
            push({expr.Numbers[i], 0});
            break;
        }
        case OpConstant: push(ConstantValue(operand(pc))); break;
        case OpAdd:
        case OpSubtract:
        case OpMultiply:
        case OpDivide:
        case OpPower: {
            need(2);
            const TComplex b = stack[--top];
            TComplex& a = stack[top - 1];
            switch (code[pc]) {
            case OpAdd: a = CalcAdd(a, b); break;
            case OpSubtract: a = CalcSubtract(a, b); break;
            case OpMultiply: a = CalcMultiply(a, b); break;
            case OpDivide: a = CalcDivide(a, b); break;
            default: a = CalcPower(a, b); break;
            }
            break;
        }
        case OpNegate: {
            need(1);
            TComplex& a = stack[top - 1];
            a.Re = -a.Re;
            if (a.Im != 0) a.Im = -a.Im;
            break;
        }
        case OpFunction: {
            const uint8_t f = operand(pc);
            need(1);
            stack[top - 1] = EvalCalcFunction(f, stack[top - 1]);
            break;
        }
        default: SyntaxError();
        }
    }
    if (top == 0) SyntaxError();
    result = stack[top - 1];
}

void ListUsedVariables(const Expression& expr, const std::vector<std::string>& names, std::vector<int32_t>& indices) {
    indices.clear();
    if (expr.HasError) return;
    const std::vector<uint8_t>& code = expr.Code;
    for (size_t pc = 0; pc < code.size() && code[pc] != OpEnd; ++pc) {
        const uint8_t op = code[pc];
        if (op != OpVariable && op != OpLiteral && op != OpConstant && op != OpFunction) continue;
        if (++pc >= code.size()) break;
        if (op != OpVariable) continue;
        const int32_t i = code[pc];
        if (size_t(i) >= names.size()) NotEnoughArguments();
        indices.push_back(i);
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

std::string CalcErrorMessage(int32_t code, int32_t pos) {
    const char* text = nullptr;
    switch (code) {
    case ErrParenthesis: text = "Error on char %d: \")\" or operator expected"; break;
    case ErrUnknownName: text = "Error on char %d: Unknown variable or constant"; break;
    case ErrNumber: text = "Error on char %d: Invalid number"; break;
    case ErrOperand: text = "Error on char %d: Number, variable, constant, function or parenthesis expected"; break;
    case ErrOperator: text = "Error on char %d: Operator expected"; break;
    case ErrUnknownFunction: text = "Error on char %d: Unknown function"; break;
    case ErrTooComplex: text = "Error on char %d: Expression too complex"; break;
    default: return "ParseExpr: Unknown syntax error";
    }
    return Format(text, {pos});
}

int32_t LookupCalcFunction(const std::string& name) {
    const std::string lower = LowerCaseAscii(name);
    for (const TFunctionName& f : FunctionNames) {
        switch (f.Spelling) {
        case TSpelling::Lower:
            if (name == f.Lower) return f.Number;
            break;
        case TSpelling::LowerOrCapital:
            if (name == f.Lower || name == f.Capital) return f.Number;
            break;
        case TSpelling::AnyCase:
            if (lower == f.Lower) return f.Number;
            break;
        }
    }
    return CalcUnknownFunction;
}

}  // namespace quib
