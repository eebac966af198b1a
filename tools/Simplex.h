// tools/Simplex.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <functional>

namespace quib {

// The downhill simplex (Nelder and Mead) of the program's fitting tools: a local minimum of a
// cost of n real variables without derivatives. The cost runs in the caller's thread and may
// process pending events, so that a run can be watched and stopped through Tools.OptimizerAbort.

using TSimplexCost = std::function<double(const TFloatArray& x)>;

// X (n >= 1 variables) is the start point and receives the best vertex found; Delta gives each
// variable's initial step (0 keeps it at its start value). The search stops at the first of: a
// zero or not-a-number spread of the vertex values; a spread below Tolerance after more than
// MinCalls counted evaluations; CallLimit counted evaluations; TimeLimit seconds of wall-clock
// time; Tools.OptimizerAbort. The n + 1 evaluations of the start simplex are not counted.
// Returns the cost of X. Not re-entrant.
double MinimizeSimplex(TFloatArray& x, const TFloatArray& delta, int32_t callLimit, double tolerance,
                       double timeLimit, const TSimplexCost& cost, int32_t minCalls);

// The counted evaluations of the last run (after the start simplex).
int32_t SimplexCallCount();

}  // namespace quib
