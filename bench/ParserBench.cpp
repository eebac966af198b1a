// Formula evaluation as the custom traces and the calibration kit models run it: compiled once,
// then evaluated point by point with the argument vector refilled before each point.
#include "scripting/parser/ComplexParser.h"

#include "state/ScriptingState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace quib;

namespace {

constexpr int Points = 10000;

// With --benchmark_repetitions the fastest repetition is reported beside the mean and median:
// on a shared machine the others carry whatever else the host ran meanwhile.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// A calibration kit's load model: three variables.
void BM_KitModel(benchmark::State& state) {
    TComplexParser p;
    p.AddVariable("w");
    p.AddVariable("c");
    p.AddVariable("ESR");
    p.Expression = "z2s(1/(i*w*c)+ESR)";
    if (!p.Compile(0)) state.SkipWithError("compile failed");
    TComplexArray args(3);
    TComplex r;
    for (auto _ : state) {
        for (int i = 0; i < Points; ++i) {
            const double f = 1e6 + 1e4 * i;
            args[0] = {2 * M_PI * f, 0};
            args[1] = {100e-12, 0};
            args[2] = {0.05, 0};
            p.Evaluate(0, args, r);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Points);
}
BENCHMARK(BM_KitModel)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

const char* const CustomFormula =
    "db(S21/Mem1) + 20*log(abs(S11 - Mem2)) + sqrt(abs(S22))^3 - arg(S12*conj(Mem3))/pi"
    " + re(z(S11))/(w*sub1) + im(sub2)^2";
// The ready-made "T-Check" formula of the expression editor, over four of the variables.
const char* const TCheckFormula =
    "abs(s11*conj(s21)+s12*conj(s22))/(sqrt((1-abs(s11)^2-abs(s12)^2)*(1-abs(s21)^2-abs(s22)^2)))";

// A custom trace over a table of 162 variables, of which the formula uses ten, with nested
// functions and a power. The values come from the data spaces as the program keeps them, one
// block of NumPoints values per variable in one array; per point the caller refills only the
// entries the formula reads. With evaluate false the benchmark measures that refill alone, the
// caller's share of the figure.
void CustomTrace(benchmark::State& state, bool evaluate, const char* formula) {
    constexpr int VariableCount = 162;
    TComplexParser p;
    const char* names[] = {"f", "w", "s", "S21", "S11", "S12", "S22", "Mem1", "Mem2", "Mem3", "sub1", "sub2"};
    for (const char* n : names) p.AddVariable(n);
    for (int k = int(std::size(names)); k < VariableCount; ++k) {
        std::string name = "var";
        name += std::to_string(k);
        p.AddVariable(name);
    }
    p.Expression = formula;
    if (!p.Compile(0)) state.SkipWithError("compile failed");
    std::vector<int> used;
    p.GetUsedVariables(0, used);
    TComplexArray data(size_t(VariableCount) * Points);
    for (int i = 0; i < Points; ++i) {
        const double x = 1e-4 * i, f = 1e6 + 1e4 * i;
        for (int v = 0; v < VariableCount; ++v) data[size_t(v) * Points + i] = {0.3 + 0.001 * v + x, 0.2 - x};
        data[i] = {f, 0};
        data[size_t(Points) + i] = {2 * M_PI * f, 0};
    }
    TComplexArray args(VariableCount);
    TComplex r;
    for (auto _ : state) {
        for (int i = 0; i < Points; ++i) {
            for (int v : used) args[v] = data[size_t(v) * Points + i];
            if (evaluate) p.Evaluate(0, args, r);
            benchmark::DoNotOptimize(args.data());
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Points);
}

void BM_CustomTrace(benchmark::State& state) { CustomTrace(state, true, CustomFormula); }
BENCHMARK(BM_CustomTrace)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

void BM_CustomTraceArgumentsOnly(benchmark::State& state) { CustomTrace(state, false, CustomFormula); }
BENCHMARK(BM_CustomTraceArgumentsOnly)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

void BM_TCheckTemplate(benchmark::State& state) { CustomTrace(state, true, TCheckFormula); }
BENCHMARK(BM_TCheckTemplate)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// The same formula evaluated over all points at once, the argument columns read in place.
void BM_TCheckRun(benchmark::State& state) {
    TComplexParser p;
    const char* names[] = {"S21", "S11", "S12", "S22"};
    for (const char* n : names) p.AddVariable(n);
    p.Expression = TCheckFormula;
    if (!p.Compile(0)) state.SkipWithError("compile failed");
    TComplexArray data(4 * size_t(Points)), results(Points);
    for (int i = 0; i < Points; ++i)
        for (int v = 0; v < 4; ++v) data[size_t(v) * Points + i] = {0.3 + 0.001 * v + 1e-5 * i, 0.2 - 1e-5 * i};
    std::vector<const TComplex*> columns;
    for (int v = 0; v < 4; ++v) columns.push_back(data.data() + size_t(v) * Points);
    for (auto _ : state) {
        if (!p.EvaluateRun(0, columns, Points, results.data())) state.SkipWithError("evaluation failed");
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Points);
}
BENCHMARK(BM_TCheckRun)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

}  // namespace
