// A full two-port calibration on a 10,000-point sweep: the one-port error terms of both
// directions from the raw SHORT, OPEN and LOAD readings, then every point of a measured
// two-port corrected with the 12-term model (thru and isolation included). Once with the default
// kit (the standards the emulator connects), once with a kit of imperfect standards, whose
// delays cost a phasor per standard and point.
#include "calibration/CalKitModel.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/OnePortTerms.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ErrorBox.h"

#include <benchmark/benchmark.h>

using namespace quib;
using namespace quib::test;

namespace {

constexpr int32_t Points = 10000;

enum class TKit { Default, WithDelays };

// The raw standards, thru, isolation and device readings of the sweep, measured through the
// error boxes of the engine's benchmark (one box per point, repeating every 50 points).
void PrepareCalibration(TKit kit) {
    Calibration.Reset();
    SizeCalibrationArrays(Points);
    Sweep.Frequencies.resize(Points);
    if (kit == TKit::WithDelays) {
        Calibration.DelayOpen = 15e-12;
        Calibration.DelayShort = -5e-12;
        Calibration.R_Load = 50.2;
        Calibration.C_Load = 20e-15;
        Calibration.L_Load = 0.1e-9;
        Calibration.CalTThru = 0.98;
        Calibration.CalDelThru = 25e-12;
    }
    for (int32_t i = 0; i < Points; ++i) {
        Sweep.Frequencies[i] = 1e6 + (200e6 - 1e6) * i / (Points - 1);
        const TPortErrors f = ForwardErrors(i % 50), r = ReverseErrors(i % 50);
        MeasureCalibrationStandards(i, f, r, KitStandards(i));
        MeasureDevice(i, f, r, SampleDevice(i % 50));
    }
    Calibration.CalStatus = {0x3F, 0, 0x3F, 0};
}

void ComputeTerms() {
    for (int32_t direction : {0, 2}) {
        Sweep.MeasDirection = direction;
        ComputeExtendedCalParams();
    }
    Sweep.MeasDirection = 0;
}

void BM_OnePortTermsOfBothDirections(benchmark::State& state) {
    PrepareCalibration(static_cast<TKit>(state.range(0)));
    for (auto _ : state) {
        ComputeTerms();
        benchmark::DoNotOptimize(Calibration.OnePortA[2].data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * Points);
}
BENCHMARK(BM_OnePortTermsOfBothDirections)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TwelveTermCorrection(benchmark::State& state) {
    PrepareCalibration(static_cast<TKit>(state.range(0)));
    ComputeTerms();
    SelectCalibrationSources();
    for (auto _ : state) {
        Correct12TermAll();
        benchmark::DoNotOptimize(Calibration.UndeembeddedS[3].data());
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_TwelveTermCorrection)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The figure: terms from the raw standards and the corrected sweep (argument 0 the default kit,
// 1 the kit with delays).
void BM_TwoPortCalibrationAndCorrection(benchmark::State& state) {
    PrepareCalibration(static_cast<TKit>(state.range(0)));
    for (auto _ : state) {
        ComputeTerms();
        SelectCalibrationSources();
        Correct12TermAll();
        benchmark::DoNotOptimize(Calibration.UndeembeddedS[3].data());
    }
}
BENCHMARK(BM_TwoPortCalibrationAndCorrection)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
