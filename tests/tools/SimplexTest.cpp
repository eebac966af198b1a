#include "tools/Simplex.h"

#include "state/ToolsState.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quib;

namespace {

TEST(MinimizeSimplex, FindsTheMinimumOfAValley) {
    // A narrow curved valley (Rosenbrock): the shrink, contraction and expansion all take part.
    TFloatArray x{-1.2, 1};
    const double best = MinimizeSimplex(
        x, {0.1, 0.1}, 5000, 1e-14, 20,
        [](const TFloatArray& v) { return 100 * std::pow(v[1] - v[0] * v[0], 2) + std::pow(1 - v[0], 2); }, 0);
    EXPECT_NEAR(x[0], 1, 1e-4);
    EXPECT_NEAR(x[1], 1, 1e-4);
    EXPECT_LT(best, 1e-8);

    // One variable: the second vertex shrinks half-way to the best one.
    TFloatArray y{10};
    MinimizeSimplex(y, {1}, 1000, 1e-12, 20, [](const TFloatArray& v) { return (v[0] - 3.3) * (v[0] - 3.3); }, 0);
    EXPECT_NEAR(y[0], 3.3, 1e-5);
}

TEST(MinimizeSimplex, StoppingRules) {
    int calls = 0;
    const TSimplexCost constant = [&](const TFloatArray&) { return ++calls, 7.0; };
    // A flat cost ends after the start simplex, the start point untouched.
    TFloatArray x{1, 2};
    EXPECT_EQ(MinimizeSimplex(x, {1, 1}, 100, 1e-12, 20, constant, 1000), 7);
    EXPECT_EQ(x, (TFloatArray{1, 2}));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(SimplexCallCount(), 0);

    // All steps zero: a degenerate simplex, X comes back as it was.
    TFloatArray z{4, 5};
    MinimizeSimplex(z, {0, 0}, 100, 1e-12, 20, [](const TFloatArray& v) { return v[0] + v[1]; }, 0);
    EXPECT_EQ(z, (TFloatArray{4, 5}));

    const TSimplexCost bowl = [](const TFloatArray& v) { return v[0] * v[0] + v[1] * v[1]; };
    // The call limit ends it however far from the minimum.
    TFloatArray a{50, 50};
    MinimizeSimplex(a, {1, 1}, 10, 0, 20, bowl, 0);
    EXPECT_GE(SimplexCallCount(), 10);
    EXPECT_LE(SimplexCallCount(), 9 + 2 + 2);  // an iteration adds at most 2 + n
    EXPECT_GT(std::abs(a[0]) + std::abs(a[1]), 1);

    // MinCalls keeps a search going that is already within the tolerance.
    TFloatArray b{0.001, 0.001};
    MinimizeSimplex(b, {1e-9, 1e-9}, 100000, 1, 20, bowl, 500);
    EXPECT_GT(SimplexCallCount(), 500);

    // The abort flag, raised from within the cost, ends it before the next trial.
    int evaluations = 0;
    TFloatArray c{50, 50};
    MinimizeSimplex(c, {1, 1}, 100000, 0, 20,
                    [&](const TFloatArray& v) {
                        if (++evaluations == 10) Tools.OptimizerAbort = true;
                        return bowl(v);
                    },
                    0);
    EXPECT_LE(evaluations, 10 + 3);
}

TEST(MinimizeSimplex, TheFirstOfEqualBestVerticesWins) {
    // Vertices 0 and 2 tie for the lowest value at the start and nothing better is found.
    TFloatArray x{0, 0};
    MinimizeSimplex(x, {1, 1}, 0, 1e-12, 20, [](const TFloatArray& v) { return v[0] == 1 ? 5.0 : 1.0; }, 0);
    EXPECT_EQ(x, (TFloatArray{0, 0}));
}

}  // namespace
