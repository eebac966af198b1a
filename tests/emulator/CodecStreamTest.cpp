// One codec stream: where a device change lands in its frames, and how it is paced, on a clock
// the test moves.
#include "emulator/model/CodecStream.h"

#include "tests/emulator/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quib;
using namespace quib::emutest;

namespace {

constexpr int Rate = 48000;
constexpr int64_t Ms = 1000000;
constexpr int64_t Latency = 240;  // 5 ms at 48 kHz

TEmulatorConfig Quiet() {
    TEmulatorConfig c;
    c.NoiseOff = true;
    c.ErrorBox = TErrorBoxKind::None;
    return c;
}

std::vector<uint8_t> Frames(TCodecStream& stream, int64_t n, int64_t nowNs) {
    std::vector<uint8_t> bytes(size_t(n) * size_t(stream.Format().BytesPerFrame()));
    stream.Render(bytes.data(), n, nowNs);
    return bytes;
}

TEST(CodecStream, TheSweepStartsAfterTheDeliveredFramesAndTheRequestTime) {
    TEmulatedInstrument device;
    const auto sweep = StartedSweepScene(device, Quiet());
    struct Case {
        int64_t delivered;
        int64_t requestNs;
        int64_t onset;
    } cases[] = {
        {0, 0, Latency},
        {4800, 50 * Ms, 4800 + Latency},           // the reader is ahead of the clock
        {4800, 200 * Ms, 9600 + Latency},          // the reader is behind: the frame sampled now
        {4800, 100 * Ms, 4800 + Latency},          // exactly at a frame
        {4800, 100 * Ms + 10000, 4801 + Latency},  // a frame sampled after the request
    };
    for (const Case& c : cases) {
        TCodecStream stream(TCodecFormat{Rate, 16, 2}, 0, TEmulatorSpeed::Realtime, 0, TAudioScene::Quiet(Quiet()));
        Frames(stream, c.delivered, c.requestNs);
        stream.Apply(sweep, TSceneChange::SweepStart, c.requestNs);
        EXPECT_EQ(stream.LastSweepOnset(), c.onset) << c.requestNs;
        const auto audio = Frames(stream, c.onset + 100 - c.delivered, c.requestNs);
        EXPECT_EQ(FirstAboveThreshold(audio, 16, 2), c.onset - c.delivered) << c.requestNs;
    }
}

TEST(CodecStream, RealTimeDeliversWhatHasBeenSampled) {
    TCodecStream stream(TCodecFormat{Rate, 16, 2}, 0, TEmulatorSpeed::Realtime, 1000 * Ms, TAudioScene::Quiet(Quiet()));
    int64_t nextDue = 0;
    EXPECT_EQ(stream.FramesDue(960, 1000 * Ms, &nextDue), 0);
    EXPECT_EQ(nextDue, 1020 * Ms);
    EXPECT_EQ(stream.FramesDue(960, 1010 * Ms), 480);
    EXPECT_EQ(stream.FramesDue(960, 1030 * Ms), 960);
    Frames(stream, 480, 1010 * Ms);
    EXPECT_EQ(stream.FramesDue(960, 1015 * Ms), 240);
    EXPECT_EQ(stream.FramesDue(960, 1015 * Ms, &nextDue), 240);
    EXPECT_EQ(nextDue, 1030 * Ms);
}

TEST(CodecStream, FastModeHurriesThroughTheSweepAndThenKeepsRealTime) {
    TEmulatedInstrument device;
    const auto sweep = StartedSweepScene(device, Quiet());  // 9 slots of 480 frames to the end mark
    TCodecStream stream(TCodecFormat{Rate, 16, 2}, 0, TEmulatorSpeed::Fast, 0, TAudioScene::Quiet(Quiet()));
    // Idle: real time, so the reader stays with the host's start request.
    EXPECT_EQ(stream.FramesDue(960, 10 * Ms), 480);
    Frames(stream, 960, 20 * Ms);
    stream.Apply(sweep, TSceneChange::SweepStart, 20 * Ms);
    const int64_t onset = 960 + Latency;
    ASSERT_EQ(stream.LastSweepOnset(), onset);
    // Up to three slots and a tenth of a second after the end mark, at once.
    const int64_t hurried = onset + 9 * 480 + SyncPulseFrames + 3 * 480 + Rate / 10 - 960;
    EXPECT_EQ(stream.FramesDue(1000000, 20 * Ms), hurried);
    const auto audio = Frames(stream, hurried, 21 * Ms);
    EXPECT_EQ(FirstAboveThreshold(audio, 16, 2), onset - 960);
    // Then real time again, counted from the moment the hurried frames were taken.
    EXPECT_EQ(stream.FramesDue(960, 21 * Ms), 0);
    EXPECT_EQ(stream.FramesDue(960, 31 * Ms), 480);
}

TEST(CodecStream, AStopEndsTheSweepButOtherChangesLetItFinish) {
    TEmulatedInstrument device;
    const auto sweep = StartedSweepScene(device, Quiet());
    const int64_t endMark = Latency + 9 * 480;
    struct Case {
        TSceneChange change;
        bool endMarkPlays;
    } cases[] = {{TSceneChange::Stop, false}, {TSceneChange::Change, true}};
    for (const Case& c : cases) {
        TCodecStream stream(TCodecFormat{Rate, 16, 2}, 0, TEmulatorSpeed::Fast, 0, TAudioScene::Quiet(Quiet()));
        stream.Apply(sweep, TSceneChange::SweepStart, 0);
        Frames(stream, 1000, 0);
        stream.Apply(TAudioScene::Quiet(Quiet()), c.change, 0);
        const auto audio = Frames(stream, endMark + 1000 - 1000, 0);
        EXPECT_EQ(SampleAt(audio, 16, 2, endMark - 1000, 0) == 16384, c.endMarkPlays);
        // The stop takes effect 5 ms after the frames already delivered.
        if (c.change == TSceneChange::Stop) {
            EXPECT_EQ(FirstAboveThreshold(audio, 16, 2, Latency), -1);
        }
    }
    // A stop also ends the hurry: what follows comes in real time.
    TCodecStream stream(TCodecFormat{Rate, 16, 2}, 0, TEmulatorSpeed::Fast, 0, TAudioScene::Quiet(Quiet()));
    stream.Apply(sweep, TSceneChange::SweepStart, 0);
    stream.Apply(TAudioScene::Quiet(Quiet()), TSceneChange::Stop, 0);
    EXPECT_EQ(stream.FramesDue(100000, 0), Latency);
}

TEST(CodecStream, GainScalesAndMuteSilences) {
    TEmulatedInstrument device;
    TEmulatorConfig config = Quiet();
    const auto sweep = StartedSweepScene(device, config);
    struct Case {
        int bits;
        double gainDb;
        bool muted;
        int32_t pulse;
    } cases[] = {{16, 0, false, 16384}, {16, -6.0206, false, 8192}, {16, 20, false, 32767},  // clipped
                 {16, 0, true, 0},      {8, 0, true, 0}};
    for (const Case& c : cases) {
        TCodecStream stream(TCodecFormat{Rate, c.bits, 2}, 0, TEmulatorSpeed::Fast, 0, TAudioScene::Quiet(config));
        stream.SetGain(c.gainDb, c.muted);
        stream.StartSweepAt(sweep, 10);
        const auto audio = Frames(stream, 20, 0);
        EXPECT_EQ(SampleAt(audio, c.bits, 2, 10, 0), c.pulse) << c.gainDb << " " << c.muted;
        if (c.bits == 8 && c.muted) {
            EXPECT_EQ(audio[20], 128) << "muted 8-bit samples sit at the offset";
        }
    }
}

}  // namespace
