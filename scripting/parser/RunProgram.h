// scripting/parser/RunProgram.h
#pragma once
// The evaluation of a compiled formula over a run of points at once (TComplexParser::EvaluateRun).
// Internal to the parser.
//
// Point by point, an evaluation pays a dispatch for every operation of the formula at every point.
// Over a run, each operation is one pass over all the points' values, held part by part (the real
// parts of the points in one array, the imaginary parts in another) so that the passes of the
// common operations run on several points per instruction. A pass computes every point exactly
// as the point-by-point operation does (the same IEEE operations in the same order); the points
// where that operation's value function would take its rare path (a modulus out of the normal
// range, a divisor without a normal reciprocal, a result that may be a fault) are computed again
// by the value function itself, which also raises the fault.
#include "scripting/parser/ComplexParser.h"

#include <cstdint>
#include <vector>

namespace quib::formula {

// Points per pass: the columns of a formula stay in the first-level cache.
constexpr int RunPassLength = 256;

class TRunFrame;
struct TRunStep;
using TRunKernel = void (*)(const TRunStep& step, TRunFrame& frame, int count);

// One operation: Out := F(A) or F(A, B), on columns of the frame.
struct TRunStep {
    TRunKernel Kernel = nullptr;
    int32_t Out = 0;
    int32_t A = 0;
    int32_t B = 0;
    int32_t Power = 0;  // the exponent of a whole power
};

// A column that holds one value at every point: a number, a fixed constant, or a constant that
// stands for program state, read when the run starts.
struct TRunConstant {
    int32_t Column = 0;
    TComplex Value;
    double (*State)() = nullptr;
};

// Columns: first one per place of the value stack, then one per variable the formula reads (in
// the order of the sorted list of those variables), then the constants.
struct TRunProgram {
    std::vector<TRunStep> Steps;
    std::vector<TRunConstant> Constants;
    int32_t StackColumns = 0;
    int32_t ArgumentColumns = 0;
    int32_t Result = 0;  // the column that holds the formula's value at the end
    bool ReadsOmega = false;  // a function reads the point's angular frequency
    int32_t Columns() const { return StackColumns + ArgumentColumns + int32_t(Constants.size()); }
};

// The working memory of a run: two arrays of RunPassLength parts per column.
class TRunFrame {
public:
    double* Re(int32_t column) { return Parts.data() + size_t(column) * 2 * RunPassLength; }
    double* Im(int32_t column) { return Re(column) + RunPassLength; }
    double* Slow() { return Parts.data() + size_t(ColumnCount) * 2 * RunPassLength; }  // per point: 1 to redo
    void Size(int32_t columns) {
        ColumnCount = columns;
        Parts.resize((size_t(columns) * 2 + 1) * RunPassLength);
    }
    const double* Omega = nullptr;  // the pass's angular frequencies, or null

private:
    int32_t ColumnCount = 0;
    std::vector<double> Parts;
};

// Which passes the programs built from now on take: those on 256-bit vectors (the default where
// the processor has them) or those for any processor of the family. Both give the same bits; tests
// hold each to the point-by-point evaluation. False when the processor has no wide ones.
bool SetWideKernels(bool wide);

// The run program of a postfix list that compiled (its numbers convert, its functions exist);
// used is the sorted list of the variables it reads. False where the list is not one.
bool BuildRunProgram(const std::vector<TParseResult>& list, const std::vector<int>& used, TRunProgram& program);

// Runs program over count points: argument column c of the program is columns[used[c]], the
// results go to results. False when the formula faults at any point (EParserError inside).
bool RunFormula(const TRunProgram& program, const std::vector<int>& used, const std::vector<const TComplex*>& columns,
                int count, TComplex* results, const double* omega, TRunFrame& frame);

}  // namespace quib::formula
