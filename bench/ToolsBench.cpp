// The analysis tools: the Allan deviation of a record of a million samples at every octave of the
// averaging time, and one redraw of the custom plot (evaluating its formulas at 10,000 sweep
// points, finding the ranges and drawing the chart with both axes and the guide line).
#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/AllanDeviation.h"
#include "tools/FCustomPlot.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <random>

namespace quib {
namespace {

// White frequency noise on a 10 MHz carrier, sampled every 10 ms.
TFloatArray NoisyPhase(size_t m) {
    std::mt19937_64 random(5);
    std::normal_distribution<double> noise(0, 1e-9);
    TFloatArray phase(m);
    for (size_t i = 1; i < m; ++i) phase[i] = phase[i - 1] + 2 * std::numbers::pi * 10e6 * noise(random) * 0.01;
    return phase;
}

void BM_AllanDeviationOctaves(benchmark::State& state) {
    const TFloatArray phase = NoisyPhase(size_t(state.range(0)));
    const std::vector<int32_t> factors = AllanFactors(phase.size());
    TAllan curve;
    for (auto _ : state) {
        ComputeAllanDeviation(phase, 0.01, 10e6, factors, curve);
        benchmark::DoNotOptimize(curve.Values.data());
    }
    state.counters["averaging times"] = double(factors.size());
}
BENCHMARK(BM_AllanDeviationOctaves)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The unwrapped phase of the same record from its complex values.
void BM_AllanPhase(benchmark::State& state) {
    const TFloatArray phase = NoisyPhase(size_t(state.range(0)));
    TComplexArray z(phase.size());
    for (size_t i = 0; i < z.size(); ++i) z[i] = {std::cos(phase[i]), std::sin(phase[i])};
    TFloatArray out;
    for (auto _ : state) {
        ComputeAllanPhase(z.data(), z.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_AllanPhase)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A band-pass filter's magnitude in dB against the left axis and its phase against the right
// one, over 10,000 points, with the guide line at -3 dB.
void BM_CustomPlotRedraw(benchmark::State& state) {
    const int32_t n = 10000;
    Sweep.SweepType = 1;
    Sweep.NumPoints = n;
    Sweep.FStart = 1e6;
    Sweep.FStop = 61e6;
    AllocatePointArrays();
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 0.004);
    for (int32_t i = 0; i < n; ++i) {
        const double x = 8.0 * (i - n / 2) / n;
        DataSpaceBlock(0)[i] = {1 / (1 + x * x) + noise(random), -x / (1 + x * x) + noise(random)};
    }
    Tools.CPExprY = std::string("db(S21)+j*arg(S21)");
    Tools.CPLogZ = 1;
    Tools.CPGuide = true;
    Tools.CPGuideExpr = "-3";
    TFCustomPlot form;
    form.FormActivate();
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        form.DrawPlot(painter, image.size(), 10);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CustomPlotRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quib

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
