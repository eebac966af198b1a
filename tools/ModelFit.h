// tools/ModelFit.h
#pragma once
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quib {

// The engine of the model-fitting tool: its three expression evaluators over the measured data,
// the model with its sub-expressions evaluated point by point into the data spaces, the figure
// of merit that the downhill simplex minimises, and the RMS distance of an expression from zero.
// Everything runs in the GUI thread; the window (tools/FFit.h) reads its fields into the
// settings and these variables and calls in here.

inline constexpr int32_t FitModelBlock = 51;   // the model; Sub k lies in block 51 + k
inline constexpr int32_t FitSplineBlock = 88;  // the spline of the Splines page
inline constexpr int32_t FitSubCount = 20;     // Sub1 .. Sub20
inline constexpr int32_t FitXCount = 10;       // x1 .. x10
inline constexpr int32_t FitAliasCount = 30;   // the aliases of Sub1 .. Sub20, then of x1 .. x10

// The items of the target list ("Expression to be globally fitted to ") and of the destination
// list ("Simulation stored to ").
inline constexpr std::array<const char*, 29> FitTargetNames{
    "ZERO",   "S21",    "S11",    "S12",    "S22",    "Mem1",   "Mem2",   "Mem3",   "Mem4",   "Cust1",
    "Cust2",  "Cust3",  "Cust4",  "Cust5",  "Cust6",  "|S21|",  "|S11|",  "|S12|",  "|S22|",  "|Mem1|",
    "|Mem2|", "|Mem3|", "|Mem4|", "|Cust1|", "|Cust2|", "|Cust3|", "|Cust4|", "|Cust5|", "|Cust6|"};
inline constexpr std::array<const char*, 3> FitDestinationNames{"s_21", "s_11", "Opt"};
// The data space target T compares with (1..28: S21..Cust6, twice); -1 for "ZERO" and any other T.
int32_t FitTargetBlock(int32_t t);
// 17 (s_21), 14 (s_11) or 51 (Opt) for destination 0, 1, 2; -1 otherwise.
int32_t FitDestinationBlock(int32_t d);

// "Sub1" .. "Sub20" for k = 0..19, "x1" .. "x10" for k = 20..29: the names the aliases belong to.
std::string FitAliasName(int32_t k);
// An alias is empty (blanks and tabs only: no alias) or, as typed and upper-cased, a letter
// A..Z followed by letters, digits and "_".
bool IsValidAlias(const std::string& s);

// ---- The evaluators ---------------------------------------------------------------------------

// Creates whichever of the three evaluators does not exist yet: the model's (69 variables,
// 21 slots: the model and Sub1..Sub20), the spline target's (37 variables) and the distance's
// (39 variables). The model's evaluator gets the remembered aliases.
void CreateFitParsers();
bool FitParsersExist();
// Frees all three (the window's end; tests start from none).
void FreeFitParsers();

// Remembers alias K (0..29) and gives it to its name in the model's evaluator; the evaluator's
// answer (negative: refused, for instance a constant's name). -100 without the evaluator.
int32_t SetFitAlias(int32_t k, const std::string& alias);
// The aliases as last taken from the window: Sub1..Sub20, then x1..x10.
const std::array<std::string, 30>& FitAliases();
// Remembers alias K without giving it to the evaluator.
void RememberFitAlias(int32_t k, const std::string& alias);

// Compiles Text into a slot: 0 the model, k = 1..20 Sub k. False with the evaluator's error
// position (0-based; the text shown ends there) and message on failure, or without an evaluator.
bool CompileFitSlot(int32_t slot, const std::string& text, int32_t& errorPos, std::string& message);
// The same for the spline target and the distance expression (one slot each).
bool CompileSplineTarget(const std::string& text, int32_t& errorPos, std::string& message);
bool CompileDistanceExpression(const std::string& text, int32_t& errorPos, std::string& message);
// Whether the spline target evaluator holds a compiled, non-empty expression.
bool SplineTargetReady();

// The real value of x N (1..10); its imaginary part stays 0.
void SetFitX(int32_t n, double value);
double FitX(int32_t n);

// ---- Evaluation over the sweep -----------------------------------------------------------------

// What the figure of merit compares: the target and destination list indices, the optional
// frequency range (Hz, limits included) and the variables (numbers 1..10) that a vector of the
// minimiser sets, in its order.
struct TFitSetup {
    int32_t Target = 2;
    int32_t Destination = 1;
    bool Restrict = false;
    double F1 = 0;
    double F2 = 1.3e9;
    std::vector<int32_t> Rows;
};

// The model at sweep point I: Sub20 down to Sub1, each stored into its variable and data space
// 51 + k (so a sub-expression sees this point's value of every higher-numbered one and the
// previous evaluation's value of every lower-numbered one), then the model into data space 51.
// A failing evaluation (a slot not compiled, a mathematical fault) makes Value.Re 1e300, leaves
// Value.Im and stores nothing more for the point; the result tells whether it succeeded.
bool EvaluateModelAt(int32_t i, TComplex& value);
// The figure of merit of the vector Values (for Setup.Rows; empty: x1..x10 as they are): the
// model at every sweep point into the destination, then the sum over the counted points of
// |model|^2 (ZERO), |model - target|^2 (complex targets) or (Re model - |target|)^2 (magnitude
// targets). 0 without a destination; 1e100 when the sum overflows. Pending messages are
// processed before it returns (FitHooks.ProcessMessages).
double ComputeFigureOfMerit(const TFloatArray& values, const TFitSetup& setup);
// The target of the Splines page at point I; Value.Re 1e200 when it cannot be evaluated.
void EvaluateSplineTargetAt(int32_t i, TComplex& value);
// The distance expression at point I; Value.Re 1e200 when it cannot be evaluated.
void EvaluateDistanceAt(int32_t i, TComplex& value);
// The quadratic mean of |Expression| over the sweep points (only Tools.OptDF1..OptDF2 when
// Tools.OptDRestrictF); 0 when no point counts; 1e30 when the expression does not compile or the
// sum overflows.
double ComputeRMSDistance(const std::string& expression);

// ---- Optimisation --------------------------------------------------------------------------------

// What the last optimisation's cost function left: the figure of merit of its last evaluation,
// the evaluations counted (the start simplex included), and whether the realtime display is due.
struct TFitRunState {
    double FigureOfMerit = 0;
    int32_t CallCounter = 0;
    bool RealtimePending = false;
};
inline TFitRunState FitRun;

// The Optimizer page's optimisation of the vector X (the values of Setup.Rows) with the initial
// steps Delta: 3000 calls, tolerance 1e-12, 20 s. Each evaluation updates FitRun (the realtime
// flag when Tools.OptRT). X is the best vector found; the result its figure of merit.
double RunModelFit(TFloatArray& x, const TFloatArray& delta, const TFitSetup& setup);

// What the engine asks of the window; each may be empty (tests, no window).
struct TFitHooks {
    // Processes pending window messages: after each cost evaluation (Esc and the realtime
    // display reach the program there).
    std::function<void()> ProcessMessages;
    // Re-runs the real-time recalibration (when enabled) after data space 88 changed.
    std::function<void()> Recalibrate;
};
inline TFitHooks FitHooks;
void ProcessFitMessages();

}  // namespace quib
