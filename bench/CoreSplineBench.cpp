// Spline build and evaluation over 10,000 points.
#include "core/Splines.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace quib;

namespace {

constexpr int Points = 10000;

TAP SampleTable() {
    TAP p(Points);
    for (int i = 0; i < Points; ++i) {
        const double x = 1e6 + 1e4 * i + 37 * std::sin(0.1 * i);  // slightly irregular
        p[i] = {x, std::sin(x * 1e-6) + 0.1 * std::cos(x * 3e-5)};
    }
    return p;
}

// Evaluation points spread over the table and a little beyond it.
std::vector<double> Arguments(const TAP& p) {
    std::vector<double> x(Points);
    const double lo = p.front().X - 1e4, span = p.back().X - p.front().X + 2e4;
    for (int i = 0; i < Points; ++i) x[i] = lo + span * ((i * 7919) % Points) / Points;
    return x;
}

void BM_CubicSplineBuild(benchmark::State& state) {
    TAP p = SampleTable();
    TAK k(Points);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildCubicSpline(3, Points - 1, p, 0.5, -0.5, k));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CubicSplineBuild)->Unit(benchmark::kMicrosecond);

void BM_PeriodicCubicSplineBuild(benchmark::State& state) {
    TAP p = SampleTable();
    TAK k(Points);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildCubicSpline(5, Points - 1, p, 0, 0, k));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PeriodicCubicSplineBuild)->Unit(benchmark::kMicrosecond);

// 10,000 evaluations per iteration.
void BM_CubicSplineEval(benchmark::State& state) {
    TAP p = SampleTable();
    TAK k(Points);
    BuildCubicSpline(3, Points - 1, p, 0.5, -0.5, k);
    const auto x = Arguments(p);
    for (auto _ : state) {
        double sum = 0;
        for (double v : x) sum += EvalCubicSpline(Points, p, k, v);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CubicSplineEval)->Unit(benchmark::kMicrosecond);

void BM_QuadSplineBuild(benchmark::State& state) {
    TAP p = SampleTable();
    TAK k;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildQuadSpline(p, k, 0.5));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QuadSplineBuild)->Unit(benchmark::kMicrosecond);

void BM_QuadSplineEval(benchmark::State& state) {
    TAP p = SampleTable();
    TAK k;
    BuildQuadSpline(p, k, 0.5);
    const auto x = Arguments(p);
    for (auto _ : state) {
        double sum = 0;
        for (double v : x) sum += EvalQuadSpline(p, k, v);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_QuadSplineEval)->Unit(benchmark::kMicrosecond);

// The linear interpolation scans its table, which is unchecked for order.
void BM_LinearInterpolation(benchmark::State& state) {
    TAP p = SampleTable();
    const auto x = Arguments(p);
    for (auto _ : state) {
        double sum = 0;
        for (double v : x) sum += InterpolateLinear(p, v);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LinearInterpolation)->Unit(benchmark::kMillisecond);

// A complex cubic model rebuilt and evaluated at every point of a 10,000-point sweep.
void BM_ComplexSplineBuildAndSweep(benchmark::State& state) {
    TSPL s;
    s.Count = Points;
    s.Mode = 3;
    s.Order = 3;
    s.Points1 = SampleTable();
    s.Points2 = SampleTable();
    const auto x = Arguments(s.Points1);
    for (auto _ : state) {
        s.Changed = 1;
        TComplex z, sum;
        for (double v : x) {
            EvalComplexSpline(z, s, v);
            sum.Re += z.Re;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ComplexSplineBuildAndSweep)->Unit(benchmark::kMicrosecond);

}  // namespace
