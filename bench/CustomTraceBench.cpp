// A custom trace evaluated over a 10,000-point sweep with the program's 162-variable parser:
// the per-point loading of the variables its formulas read, the ten sub-expressions and the
// trace's own formula. Each figure is printed against its floor, the same formula written by hand
// in C++ over the same data spaces, measured in the same run.
#include "bench/FloorRatio.h"
#include "instrument/InstrumentStartup.h"
#include "measure/CustomTraceEvaluation.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

using namespace quib;

namespace {

constexpr int Points = 10000;
constexpr const char* TCheck =
    "abs(s11*conj(s21)+s12*conj(s22))/(sqrt((1-abs(s11)^2-abs(s12)^2)*(1-abs(s21)^2-abs(s22)^2)))";

void Setup(const char* formula, const char* sub1) {
    Sweep.NumPoints = Points;
    Sweep.Frequencies.resize(Points);
    Sweep.DataSpaces.assign(99 * static_cast<size_t>(Points), TComplex{});
    for (int i = 0; i < Points; ++i) {
        Sweep.Frequencies[i] = 1e6 + 1e4 * i;
        for (int b = 0; b < 8; ++b)
            Sweep.DataSpaces[static_cast<size_t>(b) * Points + i] = {0.5 * std::cos(1e-3 * i * (b + 1)),
                                                                    0.5 * std::sin(1e-3 * i * (b + 1))};
    }
    Scripting.CustomExpressions[0] = formula;
    Scripting.CustomExpressions[6] = sub1;
    InitCustomParser();
}

void Run(benchmark::State& state, const char* formula, const char* sub1) {
    Setup(formula, sub1);
    for (auto _ : state) {
        EvaluateCustomTrace(1);
        benchmark::DoNotOptimize(Sweep.DataSpaces[33 * Points + Points - 1]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Points);
}

// The expression editor's "T-Check" template, the sub-expressions at their default "1".
void BM_TCheck(benchmark::State& state) {
    Run(state, TCheck, "1");
}
BENCHMARK(BM_TCheck)->Unit(benchmark::kMicrosecond)->Repetitions(7);

// The floor: the same formula as a hand-written loop with the standard library's complex numbers,
// over the same blocks into the same block.
void BM_TCheckByHand(benchmark::State& state) {
    Setup(TCheck, "1");
    using C = std::complex<double>;
    const TComplex* data = Sweep.DataSpaces.data();
    TComplex* out = Sweep.DataSpaces.data() + 33 * Points;
    auto at = [data](int block, int i) { return C(data[block * Points + i].Re, data[block * Points + i].Im); };
    for (auto _ : state) {
        for (int i = 0; i < Points; ++i) {
            const C s21 = at(0, i), s11 = at(1, i), s12 = at(2, i), s22 = at(3, i);
            const double value = std::abs(s11 * std::conj(s21) + s12 * std::conj(s22)) /
                                 std::sqrt((1 - std::norm(s11) - std::norm(s12)) * (1 - std::norm(s21) - std::norm(s22)));
            out[i] = {value, 0};
        }
        benchmark::DoNotOptimize(out[Points - 1]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Points);
}
BENCHMARK(BM_TCheckByHand)->Unit(benchmark::kMicrosecond)->Repetitions(7);

// A trace over a group delay, a continuous phase and a sub-expression of the memories.
void BM_DelayAndPhase(benchmark::State& state) {
    Run(state, "delay_s21*1e9 + cphase_s11 + sub1", "db(Mem1/Mem2)");
}
BENCHMARK(BM_DelayAndPhase)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return quib::bench::RunWithFloors(argc, argv, {{"BM_TCheck", "BM_TCheckByHand"}}); }
