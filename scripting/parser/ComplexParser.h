// scripting/parser/ComplexParser.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

namespace formula {
struct TRunProgram;
class TRunFrame;
}  // namespace formula

// The failure of an evaluation. Evaluate reports every failure by throwing it, with the same text
// in ErrorText: callers that evaluate point by point (custom traces, model fits, plots) decide
// what a failed point shows, and an evaluation deep inside a fit unwinds to the window that
// started it. Callers catch it before control returns to a Qt event handler.
class EParserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One entry of the postfix list of the last compilation. Kind is "Number", "Variable",
// "Constant", "Function", "Operator" or "Term"; Token the text as scanned (upper-cased); Value
// the number text, the variable index or negative constant code, the sign, or "0".
struct TParseResult {
    std::string Kind;
    std::string Token;
    std::string Value;
};

struct TCpxOp;
// The routine of one compiled operation. It receives the top of the value stack; below points at
// the element under the top (a push stores the old top at below[1], a binary operation reads its
// left operand at below[0]); args is the caller's argument vector. It then passes the new top on
// to the operation after it in the program (a tail call), and the operation ending the segment
// returns it.
using TCpxFunc = TComplex (*)(TComplex top, TComplex* below, const TCpxOp& op, const TComplex* args);

// One operation of a compiled program, with everything it needs bound at compile time.
struct TCpxOp {
    TCpxFunc Func = nullptr;
    // Bytes by which the evaluation moves below after the operation: one element up for a
    // push, one down for an operator on the stack, else 0 (kept in bytes, the next operation
    // receives below moved by it).
    int64_t StackStep = 0;
    int32_t Index = 0;  // argument index of a variable operand (the right one of an operator)
    int32_t Left = 0;   // argument index of a variable left operand
    TComplex Value;     // the value of a number or fixed constant operand
    double Scale = 0;   // 1/|Value|^2 of a divisor that is a number
};
using TACpxFunc = std::vector<TCpxOp>;  // the compiled program of one slot
using TStringArray = std::vector<std::string>;

// Compiler and evaluator of complex formulas. One instance holds NumberOfFunctions independent
// compiled formulas ("slots") over one table of named variables; the position of a variable in
// the table is its index in the argument vector of Evaluate.
//
// Calling order: add the variables, set aliases, then for each slot assign Expression and
// Compile it; per point fill the argument vector (and the program state that constants and
// functions read: Scripting.CurrentOmega, Sweep.SALevelFactor, the port-extension delays) and
// call Evaluate. Evaluation runs a flat list of operations bound at compile time on a stack
// sized at compile time: it looks up no name and allocates nothing. One evaluation at a time per
// instance: all slots share its value stack. The compiler fuses the push of a variable or number
// into the operation that consumes it (also where it is the left operand of an operator whose
// right operand is computed in between), a function into the operator that follows it or into
// an operator on two variables just before it, and two operators on the stack in a row; a fused
// operation computes bit for bit what the separate ones compute. A division by a number
// takes the reciprocal of its squared modulus when the slot is built.
//
// Text: Expression is Windows-1252, like every text of the program; the middle dot (byte 183)
// multiplies. A formula typed into a Qt edit reaches the compiler through QStringToAnsi
// (platform/AnsiText.h), which turns U+00B7 into that byte; the UTF-8 form of the dot (bytes
// 194 183) is two illegal characters here. Names are matched without regard to case (ASCII).
//
// Choices where the formula has no value:
// - A quotient by exactly 0 + 0i (the "/" operator, also inside TAN and ARCTAN) is 0, as
//   DivComplex gives everywhere else in the program. Other divisors give the quotient also
//   where the square of their modulus would vanish or overflow (1/1e-170 is 1e170).
// - 0^b is 1 for b = 0 and 0 for every other exponent (0^2 takes the squaring path: 0).
// - An argument vector shorter than the highest variable index a formula uses is refused with
//   "Arguments not defined" (as an empty one is); no argument outside the vector is read.
// - ARCTAN gives the principal value (real part within -pi/2 .. pi/2): ARCTAN(0) = 0.
// - A part of a result that is infinite although every operand was finite (overflow), or not a
//   number although no operand was one (invalid operation), is a floating-point fault: it ends
//   the evaluation ("Floating point overflow", "Invalid floating point operation") except in the
//   functions that absorb faults (EXP, LN, LOG, LG, LB, the reflection conversions, and the
//   component values CP .. QL). Infinite and not-a-number arguments otherwise pass through.
// - "^" with a whole exponent from 1 to 64 multiplies by repeated squaring, exact where the
//   products are ((-2)^3 = -8); other exponents than 2 take exp(b ln a). |z| (ABS, DB, LN, SQRT)
//   is scaled where the squares of the parts would overflow or underflow.
// - Parentheses and signs nest at most MaxNesting deep; deeper text is refused at compile time
//   with "Expression too deeply nested" instead of exhausting the stack.
class TComplexParser {
public:
    static constexpr int MaxNesting = 200;

    TComplexParser() = default;

    std::string Expression;  // the formula the next Compile reads

    int GetNumberOfFunctions() const { return SlotCount; }
    // Whether slot index holds a program from a successful Compile (False outside the slots).
    bool IsCompiled(int index) const { return index >= 0 && index < SlotCount && CompiledFlags[index]; }
    // Resizes every per-slot table; slots at and above a smaller count lose their programs, new
    // slots start not compiled. A negative count counts as 0.
    void SetNumberOfFunctions(int n);

    // Appends the upper-cased name and returns its index; -1 when the name equals a variable
    // name or alias already in the table, -2 for "I", "J", "E" and "PI". Other constant words
    // are accepted but can never be reached from a formula.
    int AddVariable(std::string_view name);
    // Gives variable Name the second name Alias (both upper-cased) and returns its index: -3 when
    // Alias is any variable's name, -2 when Name is not a variable name, -1 when Alias is a
    // reserved word. An empty alias removes the alias. Aliases are not compared with each other.
    int SetAlias(std::string_view name, std::string_view alias);
    // The constant code (-2 .. -17) of an upper-cased word, else the index of the last variable
    // whose name or alias it is, else -1.
    int FindVariable(std::string_view name) const;
    // Empties the variable table; every slot becomes not compiled.
    void ClearVariables();
    // Frees every slot and sets NumberOfFunctions to 0; the variables stay.
    void ClearFunctions();

    // Compiles Expression into slot index (raising NumberOfFunctions when needed). False on a
    // negative index or an error: GetErrorMessage and GetErrorPosition tell which and where.
    bool Compile(int index);
    // Runs slot index on args (one value per variable, by index; the vector is read in place,
    // not copied). Throws EParserError: "Function not defined", "Function not compiled",
    // "Arguments not defined", "Complex angle illegal" (DEG, RAD), "Complex argument illegal"
    // (SI, CI) and the floating-point faults above.
    void Evaluate(int index, const TComplexArray& args, TComplex& result);
    // Evaluates slot index at count points at once, which spares the dispatch of every operation
    // at every point: each operation runs over a run of points before the next one. The value of
    // variable v at point k is columns[v][k]; columns must reach every variable the slot reads
    // (a shorter vector, or a null column of such a variable, fails as Evaluate fails on a short
    // argument vector; the others may be null). When omega is not null, omega[k] is the angular
    // frequency of point k for the component values (Scripting.CurrentOmega, left at the value
    // of some point of the run). Each point's result goes to results[k], bit for bit what
    // Evaluate gives on the same arguments (where a part is not a number, it is not one either).
    // False when the formula fails at any point: results then hold nothing of use, and the
    // caller evaluates the points one by one to learn which fail and why (ErrorText is left as
    // it was). Throws as Evaluate for a slot that cannot run at all.
    bool EvaluateRun(int index, const std::vector<const TComplex*>& columns, int count, TComplex* results,
                     const double* omega = nullptr);
    // Whether slot index reads the angular frequency of the point (CP, LP, CS, LS): its value
    // then depends on the point even where it reads no variable.
    bool ReadsOmega(int index) const;
    // The indices of the variables that slot index reads, sorted and without repeats: a variable
    // named through its alias counts as that variable, constants count as none. Empty for a slot
    // that does not exist or is not compiled. Callers that evaluate point by point refill only
    // these entries of the argument vector; the vector must still reach every variable the slot
    // reads (see Evaluate).
    void GetUsedVariables(int index, std::vector<int>& out) const;
    // The same for several slots at once: every variable any of them reads.
    void GetUsedVariables(const std::vector<int>& indices, std::vector<int>& out) const;

    void GetErrorMessage(std::string& msg) const { msg = ErrorText; }
    // 0-based position of the character at which the last compile error was found (-1 for an
    // empty text); callers show Expression up to it.
    int GetErrorPosition() const { return ScanPos - 1; }

private:
    struct TCompileError {};

    // Scanner and first phase: parse Expression into ParseList.
    void NextChar();
    void SkipBlanks();
    void ReadNonBlank();
    [[noreturn]] void CompileError(const char* message);
    void Emit(const char* kind, std::string token, std::string value);
    void ParseExpression();
    void ParseTerm();
    void ParsePower();
    void ParseSigned();
    void ParsePrimary();
    void ParseNumber();
    void ParseIdentifier();
    // Second phase: ParseList into the slot's program. False on an unknown function name or a
    // number text that does not convert.
    bool BuildSlot(int index);

    [[noreturn]] void Fail(const char* message);

    int ScanPos = 0;        // characters of Expression consumed
    char CurrentChar = 0;   // upper-cased; 0 once the text is exhausted
    int Nesting = 0;        // depth of the signed operand being parsed
    std::string ErrorText;

    // Per slot (SlotCount entries each). The numbers and argument indices of a program live in
    // its operations.
    std::vector<TACpxFunc> Programs;
    std::vector<int> OpCounts;
    std::vector<int> SlotArgCounts;                  // highest argument index used + 1
    std::vector<std::vector<int>> SlotVariables;     // sorted argument indices read
    // The program of each slot over runs of points (shared between copies of the parser: a
    // program never changes once built) and the working memory of EvaluateRun.
    std::vector<std::shared_ptr<const formula::TRunProgram>> RunPrograms;
    std::shared_ptr<formula::TRunFrame> RunFrame;
    // Where each segment of a slot's program starts: the position of its first operation, and
    // the offset in bytes from the stack's first element to the element below the top there.
    struct TSegment {
        int32_t First;
        int64_t BelowOffset;
    };
    // Operations per segment: each segment runs as one chain of tail calls (see Evaluate).
    static constexpr int SegmentLength = 64;
    std::vector<std::vector<TSegment>> Segments;
    std::vector<bool> CompiledFlags;
    int SlotCount = 0;

    // Shared by all slots; one longer than the longest program ever compiled, never shrinking.
    TComplexArray ValueStack;

    // Whether the compiler fuses pushes with the operations that consume them. Always on; the
    // tests and the fuzz target turn it off to compare fused operations with the separate ones.
    bool Fusion = true;
    friend struct TComplexParserProbe;

    TStringArray VariableNames;    // upper-cased, in the order of AddVariable
    TStringArray VariableAliases;  // upper-cased, empty when none
    std::vector<TParseResult> ParseList;
};

}  // namespace quib
