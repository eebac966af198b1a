#include "tools/Simplex.h"

#include "core/DebugLog.h"
#include "state/ToolsState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quib;

namespace {

double Rosenbrock(const TFloatArray& x) {
    const double a = 1 - x[0], b = x[1] - x[0] * x[0];
    return a * a + 100 * b * b;
}

// A clock that moves only when the cost function says so.
int64_t FakeNow = 0;
int64_t FakeCounter() { return FakeNow; }

struct TFakeClock {
    TFakeClock() {
        FakeNow = 0;
        SetPerfCounterSource(&FakeCounter);
    }
    ~TFakeClock() { SetPerfCounterSource(nullptr); }
    void Advance(double seconds) { FakeNow += int64_t(seconds * double(ReadPerfFrequency())); }
};

TEST(MinimizeSimplex, FindsTheRosenbrockValley) {
    TFloatArray x{-1.2, 1};
    int calls = 0;
    const double best = MinimizeSimplex(
        x, {0.5, 0.5}, 5000, 1e-20, 60, [&](const TFloatArray& v) { ++calls; return Rosenbrock(v); }, 0);
    EXPECT_NEAR(x[0], 1, 1e-4);
    EXPECT_NEAR(x[1], 1, 1e-4);
    EXPECT_LT(best, 1e-8);
    EXPECT_DOUBLE_EQ(best, Rosenbrock(x)) << "the result is the cost of the returned point";
    EXPECT_EQ(calls, LastSimplexCallCount() + 3) << "the start simplex is not counted";
    EXPECT_LT(LastSimplexCallCount(), 5000) << "it ended by its tolerance, not its call limit";
}

TEST(MinimizeSimplex, OneVariable) {
    const double pi = std::acos(-1.0);
    TFloatArray x{10};
    MinimizeSimplex(x, {1}, 1000, 1e-18, 60, [pi](const TFloatArray& v) { return (v[0] - pi) * (v[0] - pi); }, 0);
    EXPECT_NEAR(x[0], pi, 1e-8);
}

TEST(MinimizeSimplex, StopsAtOnceWithoutSpread) {
    struct Case {
        const char* what;
        TFloatArray delta;
        double (*cost)(const TFloatArray&);
    } cases[] = {
        {"constant cost", {0.1, 0.1}, [](const TFloatArray&) { return 7.0; }},
        {"no steps: every vertex is the start", {0, 0}, [](const TFloatArray& v) { return v[0] * v[0] + v[1]; }},
        {"not a number", {0.1, 0.1}, [](const TFloatArray&) { return std::numeric_limits<double>::quiet_NaN(); }},
    };
    for (const Case& c : cases) {
        TFloatArray x{2, 3};
        int calls = 0;
        MinimizeSimplex(x, c.delta, 100, 1e-12, 60, [&](const TFloatArray& v) { ++calls; return c.cost(v); }, 1000);
        EXPECT_EQ(x, (TFloatArray{2, 3})) << c.what;
        EXPECT_EQ(calls, 3) << c.what;
        EXPECT_EQ(LastSimplexCallCount(), 0) << c.what;
    }
}

TEST(MinimizeSimplex, TiesGoToTheStartPoint) {
    // Vertex 1 ties with the start; vertex 2 is worse. Nothing better is found (a call limit of 0
    // stops before the first trial), and the first of the equal lowest values wins.
    TFloatArray x{0, 0};
    const double best =
        MinimizeSimplex(x, {1, 1}, 0, 1e-12, 60, [](const TFloatArray& v) { return v[1] * v[1]; }, 0);
    EXPECT_EQ(x, (TFloatArray{0, 0}));
    EXPECT_EQ(best, 0);
}

TEST(MinimizeSimplex, MinimumCallsDelayTheToleranceTest) {
    // Flat to well within the tolerance, but never exactly flat: every value is another one.
    int k = 0;
    const auto flat = [&k](const TFloatArray&) { return 1e-20 * std::fmod(++k * 0.6180339887498949, 1.0); };
    TFloatArray x{1, 1};
    MinimizeSimplex(x, {1, 1}, 30000, 1e-14, 60, flat, 1000);
    EXPECT_GT(LastSimplexCallCount(), 1000);
    EXPECT_LE(LastSimplexCallCount(), 1000 + 3);
    MinimizeSimplex(x, {1, 1}, 30000, 1e-14, 60, flat, 0);
    EXPECT_LE(LastSimplexCallCount(), 3);
}

TEST(MinimizeSimplex, CallLimitEndsTheSearch) {
    TFloatArray x{-1.2, 1};
    MinimizeSimplex(x, {0.5, 0.5}, 50, 0, 60, Rosenbrock, 0);
    // The limit is tested before each trial; the last iteration may shrink (n more calls).
    EXPECT_GE(LastSimplexCallCount(), 50);
    EXPECT_LE(LastSimplexCallCount(), 50 + 2 + 2);
    EXPECT_EQ(Tools.SimplexCallLimit, 50);
    EXPECT_LT(Rosenbrock(x), Rosenbrock({-1.2, 1})) << "the best point so far";
}

TEST(MinimizeSimplex, TimeLimitEndsTheSearch) {
    TFakeClock clock;
    TFloatArray x{-1.2, 1};
    // Each evaluation takes a tenth of a second: 20 s allow about 200.
    MinimizeSimplex(
        x, {0.5, 0.5}, 100000, 0, 20, [&](const TFloatArray& v) { clock.Advance(0.1); return Rosenbrock(v); }, 0);
    EXPECT_GE(LastSimplexCallCount(), 195);
    EXPECT_LE(LastSimplexCallCount(), 205);
}

TEST(MinimizeSimplex, AbortFlagEndsTheSearchBeforeTheNextTrial) {
    TFloatArray x{-1.2, 1};
    int calls = 0;
    TFloatArray bestSeen;
    double bestValue = 1e300;
    MinimizeSimplex(
        x, {0.5, 0.5}, 5000, 0, 60,
        [&](const TFloatArray& v) {
            const double value = Rosenbrock(v);
            if (value < bestValue) {
                bestValue = value;
                bestSeen = v;
            }
            if (++calls == 3 + 10) Tools.OptimizerAbort = 1;  // ten counted calls, as a key press would
            return value;
        },
        0);
    // The trial under way finishes (an expansion, a contraction or a shrink may follow it in the
    // same step); no further step starts.
    EXPECT_LE(LastSimplexCallCount(), 10 + 2);
    EXPECT_EQ(x, bestSeen);
    Tools.OptimizerAbort = 0;
}

}  // namespace
