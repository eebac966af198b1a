// bench/TimeDomainBench.cpp
// The time-domain view of a 10,000-point sweep with its gate: impulse FFT, nearest-bin read-out
// at every point of the time axis, gate and transform back. It runs before every redraw of a
// shown time-domain trace, so it must stay well under a frame (budget: 2 ms on one core).
#include "display/timedomain/TimeDomain.h"

#include "core/ComplexMath.h"
#include "measure/DataSpaces.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <benchmark/benchmark.h>

#include <numbers>

namespace {

using namespace quib;

void SetUpSweep(int32_t points) {
    Sweep.NumPoints = points;
    Sweep.FStart = 1e6;
    Sweep.FStop = 3e9;
    Sweep.Frequencies.resize(size_t(points));
    Sweep.DataSpaces.assign(size_t(DataSpaceCount) * size_t(points), TComplex{});
    const double df = (Sweep.FStop - Sweep.FStart) / (points - 1);
    TComplex* s11 = DataSpaceBlock(1);
    for (int32_t k = 0; k < points; ++k) {
        const double f = Sweep.FStart + k * df;
        Sweep.Frequencies[size_t(k)] = f;
        TComplex a = MakePolar(0.5, -2 * std::numbers::pi * f * 3e-9), b = MakePolar(0.3, -2 * std::numbers::pi * f * 12e-9);
        AddComplex(a, b, s11[k]);
    }
    Traces.FFTSource[1] = 1;
    Traces.TraceEnabled[1] = true;
    Traces.TraceType[1] = GatedBlock(1);
    Traces.GateOn[1] = true;
    Display.TStart = 0;
    Display.TStop = 20e-9;
    Display.GateStart = 1e-9;
    Display.GateStop = 5e-9;
}

void BM_TimeDomainGated10000(benchmark::State& state) {
    SetUpSweep(10000);
    TDSXFastFourier engine;
    for (auto _ : state) {
        ComputeTimeDomainTrace(1, 1000, engine);
        benchmark::DoNotOptimize(Sweep.DataSpaces.data());
    }
}
BENCHMARK(BM_TimeDomainGated10000)->Unit(benchmark::kMicrosecond);

}  // namespace
