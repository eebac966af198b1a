// The model-fitting tool's optimisation as the Optimizer page runs it: a series R, L, C fitted to
// 1,001 points of a reflection measured from 1 to 100 MHz (the circuit's S11 with the noise of a
// measurement, -60 dB), from a start 30 % off, with the compiled model expression, its twenty
// sub-expressions at their default "1" and the simulation written into data space 51 at every
// evaluation. bench/modelfit_scipy.py runs the same fit with scipy's Nelder-Mead and a
// numpy-vectorised cost for comparison.
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/ModelFit.h"
#include "tools/Simplex.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

using namespace quib;

namespace {

constexpr int Points = 1001;
constexpr double R = 12, L = 330e-9, C = 47e-12;

void MeasuredSeriesCircuit() {
    Sweep.NumPoints = Points;
    Sweep.Frequencies.resize(Points);
    Sweep.DataSpaces.assign(99 * size_t(Points), TComplex{});
    std::mt19937 noise(1);
    std::normal_distribution<double> n(0, 1e-3);
    for (int i = 0; i < Points; ++i) {
        const double f = 1e6 + 99e6 * i / (Points - 1);
        const double w = 2 * std::numbers::pi * f;
        const std::complex<double> z(R, w * L - 1 / (w * C));
        const std::complex<double> s = (z - 50.0) / (z + 50.0);
        Sweep.Frequencies[size_t(i)] = f;
        Sweep.DataSpaces[size_t(Points) + size_t(i)] = {s.real() + n(noise), s.imag() + n(noise)};
    }
}

void SetUpModel() {
    FreeFitParsers();
    CreateFitParsers();
    SetFitAlias(20, "r");
    SetFitAlias(21, "l");
    SetFitAlias(22, "c");
    int32_t pos;
    std::string message;
    for (int k = 1; k <= 20; ++k) CompileFitSlot(k, "1", pos, message);
    CompileFitSlot(0, "z2s(r+i*w*l+1/(i*w*c))", pos, message);
}

void BM_SeriesRLCFit(benchmark::State& state) {
    MeasuredSeriesCircuit();
    SetUpModel();
    TFitSetup setup;
    setup.Target = 2;       // S11
    setup.Destination = 2;  // Opt
    setup.Rows = {1, 2, 3};
    TFloatArray x;
    double merit = 0;
    for (auto _ : state) {
        x = {R * 1.3, L * 1.3, C * 1.3};
        const TFloatArray delta{x[0] / 10, x[1] / 10, x[2] / 10};
        FitRun = {};
        merit = RunModelFit(x, delta, setup);
        benchmark::DoNotOptimize(merit);
    }
    state.counters["calls"] = FitRun.CallCounter;
    state.counters["merit"] = merit;
    state.counters["R_err_ppm"] = 1e6 * std::fabs(x[0] / R - 1);
    state.counters["L_err_ppm"] = 1e6 * std::fabs(x[1] / L - 1);
    state.counters["C_err_ppm"] = 1e6 * std::fabs(x[2] / C - 1);
    FreeFitParsers();
}
BENCHMARK(BM_SeriesRLCFit)->Unit(benchmark::kMillisecond);

// One evaluation of the figure of merit: the model and its sub-expressions over the sweep.
void BM_FigureOfMerit(benchmark::State& state) {
    MeasuredSeriesCircuit();
    SetUpModel();
    TFitSetup setup;
    setup.Target = 2;
    setup.Destination = 2;
    setup.Rows = {1, 2, 3};
    const TFloatArray x{R, L, C};
    for (auto _ : state) benchmark::DoNotOptimize(ComputeFigureOfMerit(x, setup));
    state.SetItemsProcessed(int64_t(state.iterations()) * Points);
    FreeFitParsers();
}
BENCHMARK(BM_FigureOfMerit)->Unit(benchmark::kMicrosecond);

}  // namespace
