// The audio analysis of a sweep of one second at 192 kHz, 24 bits stereo: sync search,
// windowed single-bin detection of both channels per point and the quotient, buffer by buffer
// as the capture delivers them. It must run at least 500 times faster than the audio arrives.
#include "measure/AudioAnalysis.h"
#include "measure/DspWindows.h"
#include "tests/support/SyntheticIF.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace quib;

namespace {

struct TCase {
    int32_t Windowing;      // 0 none, 2 always
    int32_t SamplesPerPeriod;
};

// A sweep of 990 points of 1 ms after 10 ms of settling: one second of audio.
test::TTestSweep SweepOfOneSecond() {
    test::TTestSweep s;
    s.Bits = 24;
    s.SampleRate = 192000;
    s.BufferFrames = 12000;  // 62.5 ms
    s.Buffers = 22;
    s.Points = 990;
    s.PointMs = 1;
    s.PrePoints = 9;
    return s;
}

void Prepare(const TCase& c) {
    Sweep.AnalysisWindowing = c.Windowing;
    Sweep.AnalysisWindow = WindowTypeHamming;
    Sweep.SamplesPerPeriod = c.SamplesPerPeriod;
    Sweep.LeftChannel = true;
    PrepareSweep(SweepOfOneSecond());
}

void BM_AnalyseOneSecond192k24Bit(benchmark::State& state) {
    const TCase c{static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))};
    Prepare(c);
    // The instrument's stream: its pulse well inside the first buffer, then every point's tones.
    test::TSyntheticIF stream;
    stream.FollowSweep(5000);
    for (int32_t i = 0; i < Sweep.NumPoints; ++i)
        stream.Points.push_back({TComplex{0.5, 0.1}, TComplex{0.2 * (1 + i % 3), -0.1}});
    const int32_t frames = App.CaptureBufferSamples;
    const int64_t total = 5000 + Sweep.SweepSamples + 1;
    std::vector<std::vector<uint8_t>> buffers;
    for (int64_t first = 0; first < total; first += frames) buffers.push_back(stream.Frames(first, frames));
    const double audioSeconds = double(buffers.size()) * frames / App.SampleRate;

    for (auto _ : state) {
        state.PauseTiming();
        Prepare(c);
        state.ResumeTiming();
        for (const auto& buffer : buffers) ProcessMainAudioBuffer(buffer);
        if (Sweep.AnalysisActive || Sweep.SweepPoint != Sweep.NumPoints) state.SkipWithError("the sweep did not complete");
        benchmark::DoNotOptimize(Sweep.DataSpaces.data());
    }
    state.counters["audio_s"] = audioSeconds;
    // Seconds of audio analysed per second: the factor over real time.
    state.counters["x_realtime"] =
        benchmark::Counter(audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalyseOneSecond192k24Bit)
    ->ArgNames({"windowing", "spp"})
    ->Args({2, 4})
    ->Args({0, 4})
    ->Args({2, 16})
    ->Unit(benchmark::kMillisecond);

}  // namespace
