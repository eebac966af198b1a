// Sweep-end work of the measurement engine on a 10,000-point two-port sweep: every point of the
// reverse pass stored and corrected with the full two-port model (and passed to the data
// spaces), the sweep-done handler's averaging and peak hold, then the values of six traces in
// different display formats, two of them smoothed.
#include "measure/DataSpaces.h"
#include "measure/PointStorage.h"
#include "measure/SweepDone.h"
#include "measure/TraceValues.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/ErrorBox.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

constexpr int32_t Points = 10000;

// The raw reverse-pass readings (S12) of the sweep.
std::vector<TComplex> ReverseReadings;

// A calibrated two-port sweep whose forward pass is stored: the reverse pass corrects every
// point with the 12-term model.
void PrepareSweep() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    App.ControlMode = 0;
    App.InstrumentType = 3;
    Sweep.NumPoints = Points;
    Sweep.FStart = 1e6;
    Sweep.FStop = 200e6;
    AllocatePointArrays();
    Calibration.CalStandardModel = 0;
    Calibration.CalTThru = 0.98;
    Calibration.CalDelThru = 25e-12;
    Calibration.CalStatus = {0x3F, 0, 0x3F, 0};
    Calibration.DisplayCalOption = 3;
    Sweep.BothDirectionsCalibrated = SelectCalibrationSources();
    Sweep.SeqState = 7;
    Sweep.SweepMask = 8;
    ReverseReadings.resize(Points);
    for (int32_t i = 0; i < Points; ++i) {
        const TCx t = 0.98 * std::polar(1.0, -2 * 3.141592653589793 * Sweep.Frequencies[i] * 25e-12);
        InstallTwoPortCalibration(i, ForwardErrors(i % 50), ReverseErrors(i % 50), t, 0.0);
        const TRawReadings raw = MeasureThroughErrorBox(ForwardErrors(i % 50), ReverseErrors(i % 50), SampleDevice(i % 50));
        Sweep.MeasS[0][i] = ToT(raw.S21);
        Sweep.MeasS[1][i] = ToT(raw.S11);
        Sweep.MeasS[3][i] = ToT(raw.S22);
        ReverseReadings[i] = ToT(raw.S12);
    }
    // Six traces: S21 in dB (smoothed), S11 as continuous phase, S11 as VSWR, S21 as group
    // delay (smoothed), S11 as series inductance, S12 as magnitude.
    const int32_t sources[7] = {0, 0, 1, 1, 0, 1, 2};
    const int32_t formats[7] = {0, 0, 7, 2, 9, 14, 5};
    for (int32_t t = 1; t <= 6; ++t) {
        Traces.TraceType[t] = sources[t];
        Traces.DisplayType[t] = formats[t];
    }
    Sweep.DoSmooth[1] = 5;
    Sweep.DoSmooth[4] = 10;
    // Both at once, although the averaging window offers one or the other: the figure covers
    // the arithmetic of each. S21 is averaged into Mem1, whose magnitudes are then held.
    Traces.AveragingOn = true;
    Traces.PeakHoldOn = true;
    Traces.AverageSource = 0;
    Traces.AverageTarget = 4;
}

void StoreReversePass() {
    Sweep.MeasDirection = Sweep.MeasSlot = 2;
    for (int32_t i = 0; i < Points; ++i) StoreTransmissionPoint({i, 2, 2, ReverseReadings[i]});
}

void ComputeSixTraces() {
    for (int32_t t = 1; t <= 6; ++t) {
        ComputeTraceValues(t);
        benchmark::DoNotOptimize(Sweep.DispValues.data());
    }
}

void BM_TwoPortCorrectionOfEveryPoint(benchmark::State& state) {
    PrepareSweep();
    for (auto _ : state) StoreReversePass();
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_TwoPortCorrectionOfEveryPoint)->Unit(benchmark::kMicrosecond);

void BM_SixTraceValues(benchmark::State& state) {
    PrepareSweep();
    StoreReversePass();
    for (auto _ : state) ComputeSixTraces();
    state.SetItemsProcessed(state.iterations() * Points * 6);
}
BENCHMARK(BM_SixTraceValues)->Unit(benchmark::kMicrosecond);

void BM_AveragingAndPeakHold(benchmark::State& state) {
    PrepareSweep();
    StoreReversePass();
    for (auto _ : state) {
        UpdateAveraging();
        benchmark::DoNotOptimize(Sweep.DataSpaces.data());
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_AveragingAndPeakHold)->Unit(benchmark::kMicrosecond);

// The figure: correction of every point, averaging and peak hold, and the six traces' values.
void BM_SweepEnd_CorrectionAveragingAndTraceValues(benchmark::State& state) {
    PrepareSweep();
    for (auto _ : state) {
        StoreReversePass();
        UpdateAveraging();
        ComputeSixTraces();
    }
}
BENCHMARK(BM_SweepEnd_CorrectionAveragingAndTraceValues)->Unit(benchmark::kMicrosecond);

}  // namespace
