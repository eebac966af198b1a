// Hilbert transform of a 10,000-point sweep: the direct sum and the FFT convolution, and the
// choice between them on a linear and on a logarithmic sweep.
#include "core/Analysis.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace quib;

namespace {

constexpr size_t Points = 10000;

TFloatArray LinearSweep() {
    TFloatArray f(Points);
    for (size_t i = 0; i < Points; ++i) f[i] = 1e6 + (1.3e9 - 1e6) * static_cast<double>(i) / (Points - 1);
    return f;
}

TFloatArray LogSweep() {
    TFloatArray f(Points);
    for (size_t i = 0; i < Points; ++i) f[i] = 1e6 * std::pow(1300.0, static_cast<double>(i) / (Points - 1));
    return f;
}

TFloatArray Values() {
    TFloatArray y(Points);
    for (size_t i = 0; i < Points; ++i) y[i] = std::cos(0.01 * static_cast<double>(i)) / (1 + 1e-3 * i);
    return y;
}

void BM_HilbertDirect10000(benchmark::State& state) {
    const TFloatArray f = LinearSweep(), y = Values();
    TFloatArray out;
    for (auto _ : state) benchmark::DoNotOptimize(HilbertTransformRowDirect(f, y, 1, out));
}
BENCHMARK(BM_HilbertDirect10000)->Unit(benchmark::kMillisecond);

void BM_HilbertConvolution10000(benchmark::State& state) {
    const TFloatArray f = LinearSweep(), y = Values();
    TFloatArray out;
    for (auto _ : state) benchmark::DoNotOptimize(HilbertTransformRowUniform(f, y, 1, out));
}
BENCHMARK(BM_HilbertConvolution10000)->Unit(benchmark::kMicrosecond);

// What a linear sweep costs through the public entry (grid check included).
void BM_HilbertLinearSweep10000(benchmark::State& state) {
    const TFloatArray f = LinearSweep(), y = Values();
    TFloatArray out;
    for (auto _ : state) benchmark::DoNotOptimize(HilbertTransformRow(f, y, 1, out));
}
BENCHMARK(BM_HilbertLinearSweep10000)->Unit(benchmark::kMicrosecond);

void BM_HilbertLogSweep10000(benchmark::State& state) {
    const TFloatArray f = LogSweep(), y = Values();
    TFloatArray out;
    for (auto _ : state) benchmark::DoNotOptimize(HilbertTransformRow(f, y, 1, out));
}
BENCHMARK(BM_HilbertLogSweep10000)->Unit(benchmark::kMillisecond);

void BM_SmoothWithAperture10000(benchmark::State& state) {
    TFloatArray y = Values();
    for (auto _ : state) {
        TFloatArray a = y;
        SmoothWithAperture(a, 30);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_SmoothWithAperture10000)->Unit(benchmark::kMicrosecond);

}  // namespace
