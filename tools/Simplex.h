// tools/Simplex.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace quib {

// The cost of one point of the search. It must not change the vector; a point it cannot
// evaluate costs a large value (the callers use 1e100 or more) rather than an exception.
using TSimplexCost = std::function<double(const TFloatArray& x)>;
// The n + 1 vertices of the simplex, n coordinates each; vertex 0 is the start point.
using RealArrayMPbyNP = std::vector<TFloatArray>;

// Finds a local minimum of Cost by the downhill simplex method, starting from X with the
// initial step Delta[j] along each coordinate j (a step of 0 keeps that coordinate where it is).
// X holds at least one variable; on return it is the best vertex found, and the result is its
// cost. The search ends at the first of these, tested before every trial point:
// - the spread |highest - lowest| of the vertex values is 0 or not a number;
// - the spread is below Tolerance (absolute) after more than MinCalls counted evaluations;
// - CallLimit evaluations have been counted (the n + 1 of the start simplex do not count);
// - more than TimeLimit seconds of wall-clock time have passed since the call;
// - Tools.OptimizerAbort is set (the cost function may set it, or a message it processes).
// The cost function runs in the caller's thread and may process window messages; one
// minimisation at a time (the call limit and time base are module state, Tools.SimplexCallLimit
// keeps the last call limit). The clock is the debug log's counter (ReadPerfCounter).
double MinimizeSimplex(TFloatArray& x, const TFloatArray& delta, int32_t callLimit, double tolerance, double timeLimit,
                       const TSimplexCost& cost, int32_t minCalls);

// The counted evaluations of the last minimisation (start simplex excluded).
int32_t LastSimplexCallCount();

}  // namespace quib
