// tools/Simplex.cpp
#include "tools/Simplex.h"

#include "core/DebugLog.h"
#include "state/ToolsState.h"

#include <cmath>
#include <vector>

namespace quib {

namespace {

// Module state of the running minimisation: one at a time.
int64_t StartTicks = 0;
double TimeLimitSeconds = 0;
int32_t CountedCalls = 0;

bool TimeIsUp() {
    const int64_t frequency = ReadPerfFrequency();
    if (frequency <= 0) return false;
    return double(ReadPerfCounter() - StartTicks) / double(frequency) > TimeLimitSeconds;
}

struct TSimplex {
    RealArrayMPbyNP P;  // n + 1 vertices
    TFloatArray Y;               // their costs
    TFloatArray Sum;             // column sums over all vertices
    TFloatArray Trial;
    size_t N = 0;
    const TSimplexCost* Cost = nullptr;

    void ComputeSums() {
        for (size_t j = 0; j < N; ++j) {
            double s = 0;
            for (const TFloatArray& v : P) s += v[j];
            Sum[j] = s;
        }
    }

    // The point on the line through the highest vertex and the centroid of the others at factor
    // Fac (-1 mirrors, 2 goes twice as far beyond, 0.5 half-way back); it replaces the highest
    // vertex when it is better.
    double Try(size_t high, double fac) {
        const double f1 = (1 - fac) / double(N);
        const double f2 = f1 - fac;
        TFloatArray& h = P[high];
        for (size_t j = 0; j < N; ++j) Trial[j] = Sum[j] * f1 - h[j] * f2;
        const double value = (*Cost)(Trial);
        ++CountedCalls;
        if (value < Y[high]) {
            Y[high] = value;
            for (size_t j = 0; j < N; ++j) {
                Sum[j] += Trial[j] - h[j];
                h[j] = Trial[j];
            }
        }
        return value;
    }
};

}  // namespace

int32_t LastSimplexCallCount() { return CountedCalls; }

double MinimizeSimplex(TFloatArray& x, const TFloatArray& delta, int32_t callLimit, double tolerance, double timeLimit,
                       const TSimplexCost& cost, int32_t minCalls) {
    StartTicks = ReadPerfCounter();
    TimeLimitSeconds = timeLimit;
    Tools.SimplexCallLimit = callLimit;
    CountedCalls = 0;
    const size_t n = x.size();
    // The callers never pass an empty vector; its cost is all there is to tell then.
    if (n == 0) return cost(x);

    TSimplex s;
    s.N = n;
    s.Cost = &cost;
    s.P.assign(n + 1, x);
    for (size_t i = 1; i <= n; ++i)
        if (i - 1 < delta.size()) s.P[i][i - 1] += delta[i - 1];
    s.Y.resize(n + 1);
    for (size_t i = 0; i <= n; ++i) s.Y[i] = cost(s.P[i]);
    s.Sum.resize(n);
    s.Trial.resize(n);
    s.ComputeSums();

    for (;;) {
        size_t low = 0, high, nextHigh;
        if (s.Y[0] > s.Y[1]) {
            high = 0;
            nextHigh = 1;
        } else {
            high = 1;
            nextHigh = 0;
        }
        for (size_t i = 0; i <= n; ++i) {
            if (s.Y[i] < s.Y[low]) low = i;
            if (s.Y[i] > s.Y[high]) {
                nextHigh = high;
                high = i;
            } else if (s.Y[i] > s.Y[nextHigh] && i != high) {
                nextHigh = i;
            }
        }
        const double spread = std::fabs(s.Y[high] - s.Y[low]);
        if (spread == 0 || std::isnan(spread)) break;
        if (spread < tolerance && CountedCalls > minCalls) break;
        if (CountedCalls >= callLimit) break;
        if (TimeIsUp()) break;
        if (Tools.OptimizerAbort != 0) break;

        const double reflected = s.Try(high, -1);
        if (reflected <= s.Y[low]) {
            s.Try(high, 2);
        } else if (reflected >= s.Y[nextHigh]) {
            const double saved = s.Y[high];
            if (s.Try(high, 0.5) >= saved) {
                // No better point along the line: pull every vertex half-way to the best one.
                for (size_t i = 0; i <= n; ++i) {
                    if (i == low) continue;
                    for (size_t j = 0; j < n; ++j) s.Sum[j] = s.P[i][j] = (s.P[i][j] + s.P[low][j]) * 0.5;
                    s.Y[i] = cost(s.Sum);
                }
                CountedCalls += int32_t(n);
                s.ComputeSums();
            }
        }
    }

    // The first of equal lowest values wins, so the start point wins a tie.
    size_t best = 0;
    for (size_t i = 1; i <= n; ++i)
        if (s.Y[i] < s.Y[best]) best = i;
    x = s.P[best];
    return s.Y[best];
}

}  // namespace quib
