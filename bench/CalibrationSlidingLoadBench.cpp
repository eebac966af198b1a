// The sliding load's fit after a position sweep: a circle per point through 8 slider positions
// over a 10,000-point sweep (FitAll of one port), which runs after every position the user
// measures and must not hold the window up.
#include "calibration/SlidingLoad.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

using namespace quib;

namespace {

constexpr int32_t Points = 10000;
constexpr int32_t Positions = 8;

void SlidingLoadFitAll(benchmark::State& state) {
    Calibration.Reset();
    Sweep.NumPoints = Points;
    auto& positions = Calibration.SlidingLoadData[0];
    positions.assign(Positions, TComplexArray(Points));
    for (int32_t k = 0; k < Positions; ++k) {
        const double angle = 2 * std::numbers::pi * k / Positions + 0.3;
        for (int32_t i = 0; i < Points; ++i) {
            const double radius = 0.05 + 1e-5 * i;
            positions[size_t(k)][size_t(i)] = {0.01 + radius * std::cos(angle + 1e-4 * i), -0.02 + radius * std::sin(angle)};
        }
    }
    for (auto _ : state) {
        FitAll(0);
        benchmark::DoNotOptimize(Calibration.SlidingLoadCentre.data());
    }
}
BENCHMARK(SlidingLoadFitAll)->Unit(benchmark::kMillisecond);

}  // namespace
