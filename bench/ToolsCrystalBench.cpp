// The crystal analyzer's fit of a 2,001-point sweep of a 10 MHz crystal, as "auto-optimize" runs
// it after a sweep: the estimate and the coordinate fit on a well-resolved sweep, and the same
// sweep fitted by the simplex (the retry, or the choice for sweeps with few points between the
// resonances), which is bounded by 3,000 evaluations.
#include "state/SweepState.h"
#include "tests/support/CrystalData.h"
#include "tests/support/FakeCrystalHost.h"

#include <benchmark/benchmark.h>

using namespace quib;
using namespace quib::test;

namespace {

void Fit(benchmark::State& state, TCrystalMethod method) {
    SweepCrystal(TenMHzCrystal, 2001);
    for (auto _ : state) {
        TFakeCrystalHost host;
        host.Engine.Method = method;
        host.Engine.RunAutoOptimize();
        if (!host.Engine.FitOK) state.SkipWithError("the fit failed");
        benchmark::DoNotOptimize(host.Engine.L);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2001);
}

void BM_CrystalAutoOptimize2001(benchmark::State& state) { Fit(state, TCrystalMethod::Auto); }
void BM_CrystalSimplexFit2001(benchmark::State& state) { Fit(state, TCrystalMethod::Simplex); }

}  // namespace

BENCHMARK(BM_CrystalAutoOptimize2001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrystalSimplexFit2001)->Unit(benchmark::kMillisecond);
