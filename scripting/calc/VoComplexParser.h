// scripting/calc/VoComplexParser.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The complex calculator's formula engine. Its grammar differs from TComplexParser's: names are
// case-sensitive, a product may be written without "*" (2pi, 2(3), x y), a number may carry a
// degree sign (90° is pi/2; byte 176 of Windows-1252), powers group to the right (2^3^2 is
// 2^9), a sign applies to a whole power (-2^2 is -4), and functions read the analyzer's data at
// a frequency (scripting/calc/CmplxDef.h). A formula is compiled against the calculator's list
// of variable names into byte code and evaluated against their values.
//
// Byte code, postfix, one opcode byte and for some one operand byte: 0 end; 1 push variable n;
// 2 push literal n; 3 push constant n; 4 add; 5 subtract; 6 multiply; 7 divide; 8 power;
// 9 negate; 10 function n. Constants: 0 pi, 1 e, 2 j, 3 one, 4 zero, 5 gamma, 6 mil, 7 inch,
// 8 foot, 9 yard, 10 mile, 11 c0, 12 sa, 13 neper, 14 kb, 15 dly1, 16 dly2, 17 dlyt,
// 18 .. 27 x1 .. x10 (the model fitting tool's value fields, read when they run).
//
// Limits of the one-byte operands and of the value stack: a formula that would address a
// variable beyond the first 256, hold more than 256 different literals, nest more than
// CalcMaxNesting levels deep, need more than 256 stack entries or more than 32767 bytes of code
// is refused with error 7 ("Expression too complex") where it crosses the limit, so no index
// ever wraps.

inline constexpr int CalcMaxNesting = 200;
inline constexpr int CalcMaxStack = 256;
inline constexpr int CalcMaxCode = 32767;

// One compiled formula; a value, copied freely.
struct Expression {
    std::vector<uint8_t> Code;    // the byte code, always ended by a 0 byte
    std::vector<double> Numbers;  // the numeric literals, each once
    int32_t ErrorPos = -1;        // 0-based position of the syntax error, -1 when none
    uint8_t ErrorCode = 0;        // 0 none, 1 .. 7 (CalcErrorMessage)
    bool HasError = false;        // the text did not compile; such a record cannot be evaluated
};

// Compiles Text (Windows-1252) against the workspace's variable names (exact, case-sensitive,
// the first of equal names winning). Always fills Expr; HasError, ErrorCode and ErrorPos tell
// the outcome.
void CompileCalcExpression(const std::string& text, const std::vector<std::string>& names, Expression& expr);

// Runs Expr over Values (one per name, in the order of the names). Throws ECalcError:
// "EvalExpr: Syntax error" for a record with HasError, "EvalExpr: Not enough arguments." when a
// variable index lies beyond Values, the floating-point faults of the arithmetic and the
// messages of the functions.
void EvalCalcExpression(const Expression& expr, const std::vector<TComplex>& values, TComplex& result);

// The indices of the variables that Expr pushes, ascending and each once; nothing for a record
// with HasError. Throws ECalcError "EvalExpr: Not enough arguments." for an index beyond Names.
void ListUsedVariables(const Expression& expr, const std::vector<std::string>& names, std::vector<int32_t>& indices);

// "Error on char <pos>: ..." for the error codes 1 .. 7, "ParseExpr: Unknown syntax error" for
// any other.
std::string CalcErrorMessage(int32_t code, int32_t pos);

// The function number of a name, 82 when the name is not a function. Some names are known in
// lower case only ("sin"), some also capitalised ("S21", "Mem1", "Arg"), some in any case ("DB",
// "S2Z", "Time1"); see the table in the source.
int32_t LookupCalcFunction(const std::string& name);
inline constexpr int32_t CalcUnknownFunction = 82;

}  // namespace quib
