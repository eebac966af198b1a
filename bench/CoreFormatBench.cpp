// The shared number formatter: the forms that settings files, data files and labels write for
// every value (10,000 values per run, one sweep's worth).
#include "core/NumberFormat.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace quib;

namespace {

constexpr int Values = 10000;

const std::vector<double>& Numbers() {
    static const std::vector<double> numbers = [] {
        std::vector<double> v(Values);
        for (int i = 0; i < Values; ++i) v[i] = (i % 2 ? -1 : 1) * (1e6 + 12345.678 * i) / (1 + i % 97);
        return v;
    }();
    return numbers;
}

template <class F>
void Run(benchmark::State& state, F format) {
    const auto& numbers = Numbers();
    size_t bytes = 0;
    for (auto _ : state) {
        for (double x : numbers) {
            std::string s = format(x);
            bytes += s.size();
            benchmark::DoNotOptimize(s.data());
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * Values);
}

void BM_FormatE(benchmark::State& state) {
    Run(state, [](double x) { return Format("%e", {x}); });
}
BENCHMARK(BM_FormatE);

void BM_Format7f(benchmark::State& state) {
    Run(state, [](double x) { return Format("%7f", {x}); });
}
BENCHMARK(BM_Format7f);

void BM_FloatToStr(benchmark::State& state) {
    Run(state, [](double x) { return FloatToStr(x); });
}
BENCHMARK(BM_FloatToStr);

void BM_RealToStr23(benchmark::State& state) {
    Run(state, [](double x) { return RealToStr23(x); });
}
BENCHMARK(BM_RealToStr23);

}  // namespace
