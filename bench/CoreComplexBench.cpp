// Complex kernels over one sweep of 10,000 points: what every sweep, redraw and calibration
// runs per point.
#include "core/ComplexMath.h"
#include "core/ComplexMatrix.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace quib;

namespace {

constexpr int Points = 10000;

struct TSweepData {
    std::vector<TComplex> A, B, Out;
    std::vector<TComplexMatrix2> M2, R2;
    std::vector<TComplexMatrix3> M3, R3;
    TSweepData() : A(Points), B(Points), Out(Points), M2(Points), R2(Points), M3(Points), R3(Points) {
        for (int i = 0; i < Points; ++i) {
            const double x = double(i) / Points;
            A[i] = {0.3 + x, -0.2 + 0.5 * x};
            B[i] = {0.5 - 0.3 * x, 0.4 + x};
            M2[i] = {{{0.3, x}, {0.5, 0.4}, {0.45, 0.35}, {-0.1, 0.2 * x}}};
            M3[i] = {{{0.2, x}, {0.4, -0.3}, {0.1, 0.05}, {0.35, -0.25}, {-0.15, x}, {0.3, 0.1},
                      {0.05, 0.1}, {0.25, 0.15}, {0.1, -x}}};
        }
    }
};

TSweepData& Data() {
    static TSweepData data;
    return data;
}

void SetPoints(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * Points); }

void BM_MulComplex(benchmark::State& state) {
    auto& d = Data();
    for (auto _ : state) {
        for (int i = 0; i < Points; ++i) MulComplex(d.A[i], d.B[i], d.Out[i]);
        benchmark::DoNotOptimize(d.Out.data());
        benchmark::ClobberMemory();
    }
    SetPoints(state);
}
BENCHMARK(BM_MulComplex);

void BM_DivComplex(benchmark::State& state) {
    auto& d = Data();
    for (auto _ : state) {
        for (int i = 0; i < Points; ++i) DivComplex(d.A[i], d.B[i], d.Out[i]);
        benchmark::DoNotOptimize(d.Out.data());
        benchmark::ClobberMemory();
    }
    SetPoints(state);
}
BENCHMARK(BM_DivComplex);

void BM_InvertMatrix2x2(benchmark::State& state) {
    auto& d = Data();
    for (auto _ : state) {
        for (int i = 0; i < Points; ++i) InvertMatrix2x2(d.M2[i], d.R2[i]);
        benchmark::DoNotOptimize(d.R2.data());
        benchmark::ClobberMemory();
    }
    SetPoints(state);
}
BENCHMARK(BM_InvertMatrix2x2);

void BM_InvertMatrix3x3(benchmark::State& state) {
    auto& d = Data();
    for (auto _ : state) {
        for (int i = 0; i < Points; ++i) InvertMatrix3x3(d.M3[i], d.R3[i]);
        benchmark::DoNotOptimize(d.R3.data());
        benchmark::ClobberMemory();
    }
    SetPoints(state);
}
BENCHMARK(BM_InvertMatrix3x3);

void BM_ConvertSY2x2(benchmark::State& state) {
    auto& d = Data();
    for (auto _ : state) {
        for (int i = 0; i < Points; ++i) ConvertSY2x2(d.M2[i], d.R2[i]);
        benchmark::DoNotOptimize(d.R2.data());
        benchmark::ClobberMemory();
    }
    SetPoints(state);
}
BENCHMARK(BM_ConvertSY2x2);

void BM_ConvertSY3x3(benchmark::State& state) {
    auto& d = Data();
    for (auto _ : state) {
        for (int i = 0; i < Points; ++i) ConvertSY3x3(d.M3[i], d.R3[i]);
        benchmark::DoNotOptimize(d.R3.data());
        benchmark::ClobberMemory();
    }
    SetPoints(state);
}
BENCHMARK(BM_ConvertSY3x3);

}  // namespace
