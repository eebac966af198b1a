// tools/Simplex.cpp
#include "tools/Simplex.h"

#include "state/ToolsState.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace quib {

namespace {

int32_t CallCount = 0;

struct TSimplexRun {
    size_t N;
    std::vector<TFloatArray> Vertex;  // n + 1 vertices of n coordinates
    TFloatArray Value;                // their costs
    TFloatArray Sum;                  // column sums over all vertices
    TFloatArray Trial;
    const TSimplexCost& Cost;

    void ComputeSums() {
        for (size_t j = 0; j < N; ++j) {
            double s = 0;
            for (const TFloatArray& v : Vertex) s += v[j];
            Sum[j] = s;
        }
    }

    // Fac -1 mirrors the highest vertex through the centroid of the others, 2 doubles that
    // distance beyond it, 0.5 goes half-way towards it. The trial replaces the highest vertex
    // when it is better.
    double Try(size_t high, double fac) {
        const double f1 = (1 - fac) / double(N);
        const double f2 = f1 - fac;
        TFloatArray& h = Vertex[high];
        for (size_t j = 0; j < N; ++j) Trial[j] = Sum[j] * f1 - h[j] * f2;
        const double value = Cost(Trial);
        ++CallCount;
        if (value < Value[high]) {
            Value[high] = value;
            for (size_t j = 0; j < N; ++j) {
                Sum[j] += Trial[j] - h[j];
                h[j] = Trial[j];
            }
        }
        return value;
    }
};

}  // namespace

int32_t SimplexCallCount() { return CallCount; }

double MinimizeSimplex(TFloatArray& x, const TFloatArray& delta, int32_t callLimit, double tolerance,
                       double timeLimit, const TSimplexCost& cost, int32_t minCalls) {
    const auto started = std::chrono::steady_clock::now();
    const size_t n = x.size();
    CallCount = 0;
    if (n == 0) return cost(x);

    TSimplexRun run{n, std::vector<TFloatArray>(n + 1, x), TFloatArray(n + 1), TFloatArray(n), TFloatArray(n), cost};
    for (size_t i = 1; i <= n; ++i) run.Vertex[i][i - 1] += i - 1 < delta.size() ? delta[i - 1] : 0;
    for (size_t i = 0; i <= n; ++i) run.Value[i] = cost(run.Vertex[i]);

    run.ComputeSums();
    TFloatArray& value = run.Value;
    for (;;) {
        size_t low = 0, high, next;
        if (value[0] > value[1]) {
            high = 0;
            next = 1;
        } else {
            high = 1;
            next = 0;
        }
        for (size_t i = 0; i <= n; ++i) {
            if (value[i] < value[low]) low = i;
            if (value[i] > value[high]) {
                next = high;
                high = i;
            } else if (value[i] > value[next] && i != high) {
                next = i;
            }
        }
        const double spread = std::fabs(value[high] - value[low]);
        if (spread == 0 || std::isnan(spread)) break;
        if (spread < tolerance && CallCount > minCalls) break;
        if (CallCount >= callLimit) break;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (seconds > timeLimit) break;
        if (Tools.OptimizerAbort) break;

        const double reflected = run.Try(high, -1);
        if (reflected <= value[low]) {
            run.Try(high, 2);
        } else if (reflected >= value[next]) {
            const double kept = value[high];
            const double contracted = run.Try(high, 0.5);
            if (contracted >= kept) {
                // Everything shrinks towards the best vertex.
                const TFloatArray& best = run.Vertex[low];
                for (size_t i = 0; i <= n; ++i) {
                    if (i == low) continue;
                    for (size_t j = 0; j < n; ++j) run.Sum[j] = run.Vertex[i][j] = (run.Vertex[i][j] + best[j]) * 0.5;
                    value[i] = cost(run.Sum);
                }
                CallCount += int32_t(n);
                run.ComputeSums();
            }
        }
    }

    size_t best = 0;
    for (size_t i = 1; i <= n; ++i)
        if (value[i] < value[best]) best = i;
    x = run.Vertex[best];
    return value[best];
}

}  // namespace quib
