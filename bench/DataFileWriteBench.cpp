// Writing a 100,000-point two-port Touchstone file, real-imaginary and dB-angle, the whole
// write as the export command does it: text of every number through the shared formatter, then
// the temporary file renamed into place.
#include "core/ComplexMath.h"
#include "files/TouchstoneWriter.h"
#include "state/CoreState.h"
#include "state/SweepState.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>

using namespace quib;

namespace {

constexpr int32_t Points = 100000;

// A band-pass-like two-port over 1 .. 1000 MHz, every value different.
void FillTwoPortBuffer() {
    Sweep.NumPoints = Points;
    Sweep.SweepType = 1;
    Core.fUnit = 2;
    Sweep.Frequencies.resize(Points);
    Sweep.S2PForward.resize(2 * size_t(Points));
    Sweep.S2PReverse.resize(2 * size_t(Points));
    for (int32_t i = 0; i < Points; ++i) {
        const double f = 1e6 + i * 9990.0;
        const double x = i / double(Points);
        Sweep.Frequencies[size_t(i)] = f;
        Sweep.S2PForward[size_t(i)] = MakePolar(0.9 * std::exp(-8 * (x - 0.5) * (x - 0.5)), -40 * x);
        Sweep.S2PForward[size_t(Points + i)] = MakePolar(0.3 + 0.6 * x, 7 * x);
        Sweep.S2PReverse[size_t(i)] = MakePolar(0.89 * std::exp(-8 * (x - 0.5) * (x - 0.5)), -40 * x + 0.01);
        Sweep.S2PReverse[size_t(Points + i)] = MakePolar(0.35 + 0.5 * x, -5 * x);
    }
}

void WriteTwoPort(benchmark::State& state, int32_t format) {
    FillTwoPortBuffer();
    QTemporaryDir dir;
    const std::string name = dir.path().toStdString() + "/bench.s2p";
    for (auto _ : state) {
        // A new file each time: replacing a 10 MB file makes ext4 push the new data to the disk
        // at the rename, which measures the file system rather than the writer.
        state.PauseTiming();
        std::remove(name.c_str());
        state.ResumeTiming();
        if (!WriteS2PFile(name, "", format)) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Points);
}

void BM_WriteS2P_RI(benchmark::State& state) {
    WriteTwoPort(state, TouchstoneRI);
}
BENCHMARK(BM_WriteS2P_RI)->Unit(benchmark::kMillisecond);

void BM_WriteS2P_DB(benchmark::State& state) {
    WriteTwoPort(state, TouchstoneDB);
}
BENCHMARK(BM_WriteS2P_DB)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The text alone, without the file: how much of the write is formatting.
void BuildTwoPortText(benchmark::State& state, int32_t format) {
    FillTwoPortBuffer();
    const size_t n = size_t(Points);
    for (auto _ : state) {
        std::string text;
        AppendTwoPortLines(text, Sweep.Frequencies.data(), Sweep.S2PForward.data() + n,
                           Sweep.S2PForward.data(), Sweep.S2PReverse.data(), Sweep.S2PReverse.data() + n, n,
                           1e6, format);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Points);
}

void BM_BuildS2PText_RI(benchmark::State& state) {
    BuildTwoPortText(state, TouchstoneRI);
}
BENCHMARK(BM_BuildS2PText_RI)->Unit(benchmark::kMillisecond);

void BM_BuildS2PText_DB(benchmark::State& state) {
    BuildTwoPortText(state, TouchstoneDB);
}
BENCHMARK(BM_BuildS2PText_DB)->Unit(benchmark::kMillisecond);

}  // namespace
