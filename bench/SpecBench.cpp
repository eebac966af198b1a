// The specification tester's evaluation of a full table, 40 lines, on a 10,000-point sweep: a
// band-pass transmission, a reflection and a memory, each line a band statistic, a level search
// or a spot value over most of the sweep, as after every measurement of a timed series.
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/FakeSpecServices.h"
#include "tools/SpecEvaluation.h"
#include "tools/SpecLines.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace quib;

namespace {

constexpr int32_t Points = 10000;

void FillSweep() {
    Sweep.NumPoints = Points;
    Sweep.Frequencies.resize(Points);
    Sweep.DataSpaces.assign(size_t(99) * Points, TComplex{});
    Sweep.FStart = 10e6;
    Sweep.FStop = 20e6;
    for (int32_t k = 0; k < Points; ++k) {
        const double f = 10e6 + k * (10e6 / (Points - 1));
        const double w = 2 * std::numbers::pi * f;
        Sweep.Frequencies[size_t(k)] = f;
        const std::complex<double> s21 = std::polar(std::pow(10, -6 * std::fabs(f - 15e6) / 1e6 / 20), -w * 100e-9);
        const std::complex<double> z(25, w * 100e-9), y(0.01, w * 10e-12);
        const std::complex<double> s11 = (z - 50.0) / (z + 50.0), mem = (0.02 - y) / (0.02 + y);
        Sweep.DataSpaces[size_t(k)] = {s21.real(), s21.imag()};
        Sweep.DataSpaces[size_t(Points + k)] = {s11.real(), s11.imag()};
        Sweep.DataSpaces[size_t(4 * Points + k)] = {mem.real(), mem.imag()};
    }
}

void FortyLines() {
    struct TRow { int32_t source; int32_t command; double p1, p2; };
    const TRow rows[] = {
        {0, scInMin, 14.5, 15.5},  {0, scInMax, 14.5, 15.5}, {0, scARipp, 14, 16},    {0, scDRMax, 11, 13},
        {0, scDAMax, 17, 19},      {0, scGDMax, 12, 18},     {0, scDelay, 12, 18},    {0, scFCent, -3, 0},
        {0, scPPMCe, -3, 15},      {0, scBandW, -3, 0},      {0, scFCAbs, -6, 0},     {0, scPPMAb, -6, 15},
        {0, scBandA, -6, 0},       {0, scValue, 14.2, 0},    {0, scValPh, 14.2, 0},   {0, scPhMin, 12, 18},
        {0, scPhMax, 12, 18},      {0, scInMin, 10, 20},     {0, scARipp, 10, 20},    {0, scBandW, -20, 0},
        {1, scAZMin, 12, 18},      {1, scAZMax, 12, 18},     {1, scRZMin, 12, 18},    {1, scRZMax, 12, 18},
        {1, scRZAvg, 12, 18},      {1, scIZMin, 12, 18},     {1, scIZMax, 12, 18},    {1, scIZAvg, 12, 18},
        {1, scLsMin, 12, 18},      {1, scLsMax, 12, 18},     {1, scLsAvg, 12, 18},    {1, scZPMin, 12, 18},
        {1, scZPMax, 12, 18},      {1, scPhMin, 10, 20},     {4, scCpMin, 12, 18},    {4, scCpMax, 12, 18},
        {4, scCpAvg, 12, 18},      {4, scAZMax, 10, 20},     {4, scGDMax, 10, 20},    {4, scInMin, 10, 20},
    };
    Tools.SpecLines.clear();
    for (const TRow& r : rows) Tools.SpecLines.push_back({r.source, uint8_t(r.command), r.p1, r.p2, -1e9, 1e9});
}

void BM_SpecFortyLinesOn10000Points(benchmark::State& state) {
    FillSweep();
    FortyLines();
    test::TFakeSpecServices services;
    TSpecEvaluator evaluator(services);
    for (auto _ : state) {
        evaluator.NewMeasurement();
        for (int32_t k = 0; k < int32_t(Tools.SpecLines.size()); ++k) {
            bool pass = false;
            std::string text, error;
            evaluator.EvaluateSpecLine(k, pass, text, error);
            benchmark::DoNotOptimize(pass);
        }
    }
}
BENCHMARK(BM_SpecFortyLinesOn10000Points)->Unit(benchmark::kMillisecond);

}  // namespace
