// The codecs as the library offers them: what opens, how reads are paced on a clock the test
// moves, gains, unplugging, and device changes reaching every stream.
#include "emulator/model/EmulatedAudio.h"

#include "emulator/model/EmulatedBus.h"
#include "tests/emulator/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quib;
using namespace quib::emutest;

namespace {

constexpr int64_t Ms = 1000000;

class Codecs : public ::testing::Test {
protected:
    void SetUp() override {
        Config.NoiseOff = true;
        Config.ErrorBox = TErrorBoxKind::None;
        Audio.ConfigSource = [this] { return Config; };
        Audio.Clock = Clock.Source();
        Audio.Sleep = [this](int64_t ns) {
            Clock.Advance(ns);
            Slept += ns;
        };
    }

    int Read(TCodecStream* stream, int frames) {
        Buffer.assign(size_t(frames) * 6, 0);
        return Audio.Read(stream, Buffer.data(), frames);
    }

    test::TFakeClock Clock{5000 * Ms};
    TEmulatorConfig Config;
    TEmulatedAudio Audio;
    int64_t Slept = 0;
    std::vector<uint8_t> Buffer;
};

TEST_F(Codecs, OffersItsCodecsAsConfiguredAndOpensOnlyTheirFormat) {
    EXPECT_EQ(Audio.CodecCount(), 1);
    Config.AuxCodec = true;
    EXPECT_EQ(Audio.CodecCount(), 2);
    Config.AudioFifo = "/tmp/somewhere.fifo";
    EXPECT_EQ(Audio.CodecCount(), 0) << "the audio goes to the sound server instead";
    Config.AudioFifo.clear();
    Config.Connected = false;
    EXPECT_EQ(Audio.CodecCount(), 0);
    Config.Connected = true;

    struct Case {
        int codec, rate, bits, channels;
        bool opens;
    } cases[] = {
        {0, 48000, 16, 2, true}, {1, 48000, 24, 2, true}, {0, 48000, 8, 1, true},
        {0, 44100, 16, 2, false},  // not the configured rate
        {0, 48000, 12, 2, false}, {0, 48000, 16, 3, false}, {2, 48000, 16, 2, false}, {-1, 48000, 16, 2, false},
    };
    for (const Case& c : cases) {
        TCodecStream* stream = Audio.Open(c.codec, c.rate, c.bits, c.channels);
        EXPECT_EQ(stream != nullptr, c.opens) << c.codec << " " << c.rate << " " << c.bits << " " << c.channels;
        if (stream) {
            EXPECT_EQ(Audio.StartTime(stream), Clock.Now());
            Audio.Close(stream);
        }
    }
    Config.SampleRate = 96000;
    TCodecStream* stream = Audio.Open(0, 96000, 16, 2);
    EXPECT_NE(stream, nullptr);
    Audio.Close(stream);
    EXPECT_EQ(Audio.Read(stream, Buffer.data(), 1), -1) << "closed";
}

TEST_F(Codecs, RealTimeReadsWaitForTheirFrames) {
    TCodecStream* stream = Audio.Open(0, 48000, 16, 2);
    const int64_t start = Clock.Now();
    int64_t frames = 0;
    for (int i = 0; i < 10; ++i) frames += Read(stream, 960);
    EXPECT_EQ(frames, 9600);
    // 200 ms of audio took 200 ms of the clock, give or take a frame's rounding.
    EXPECT_NEAR(double(Clock.Now() - start), 200.0 * Ms, 0.1 * Ms);
    EXPECT_EQ(Slept, Clock.Now() - start);
}

TEST_F(Codecs, FastReadsHurryOnlyThroughASweep) {
    Config.Speed = TEmulatorSpeed::Fast;
    TCodecStream* stream = Audio.Open(0, 48000, 16, 2);
    EXPECT_EQ(Read(stream, 960), 960);
    EXPECT_EQ(Slept, 20 * Ms) << "idle: real time";

    TEmulatedInstrument device;
    StartedSweepScene(device, Config);
    Audio.DeviceChanged(device);
    Slept = 0;
    int64_t frames = 0;
    while (frames < 9000) frames += Read(stream, 960);
    EXPECT_EQ(Slept, 0) << "the sweep came as fast as it was read";
    EXPECT_EQ(stream->LastSweepOnset(), 960 + 240);
}

TEST_F(Codecs, UnpluggingEndsEveryStreamWithinAQuarterSecond) {
    TCodecStream* main = Audio.Open(0, 48000, 16, 2);
    EXPECT_EQ(Read(main, 480), 480);
    Config.Connected = false;
    int result = 0;
    for (int i = 0; i < 50 && result >= 0; ++i) result = Read(main, 480);
    EXPECT_EQ(result, -1);
    EXPECT_LE(Slept, 260 * Ms + 10 * Ms);
    Config.Connected = true;
    EXPECT_EQ(Read(main, 480), -1) << "a vanished stream stays gone";
    Audio.Close(main);
}

TEST_F(Codecs, GainMovesInHalfDecibelStepsWithinItsRange) {
    Config.AuxCodec = true;
    float lo = 0, hi = 0, step = 0, db = 1;
    ASSERT_TRUE(Audio.GainRange(1, lo, hi, step));
    EXPECT_EQ(lo, -34);
    EXPECT_EQ(hi, 12);
    EXPECT_EQ(step, 0.5f);
    ASSERT_TRUE(Audio.GetGain(0, db));
    EXPECT_EQ(db, 0) << "unity at power-up";
    struct Case {
        float set, read;
    } cases[] = {{6.2f, 6}, {-3.3f, -3.5f}, {40, 12}, {-100, -34}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Audio.SetGain(1, c.set));
        ASSERT_TRUE(Audio.GetGain(1, db));
        EXPECT_EQ(db, c.read) << c.set;
    }
    EXPECT_FALSE(Audio.SetGain(2, 0));
    EXPECT_FALSE(Audio.SetMute(-1, true));
    Config.AuxCodec = false;
    EXPECT_FALSE(Audio.GetGain(1, db)) << "the aux codec is gone";
}

TEST_F(Codecs, TheGainReachesTheStreamsOfItsCodec) {
    TEmulatedInstrument device;
    TCodecStream* stream = Audio.Open(0, 48000, 16, 2);
    Audio.SetGain(0, -6);
    StartedSweepScene(device, Config);
    Audio.DeviceChanged(device);
    Read(stream, 960);
    Read(stream, 960);  // the pulse is at frame 960 + 240
    EXPECT_NEAR(SampleAt(Buffer, 16, 2, 240, 0), 16384 / 1.9953, 1);
    Audio.SetMute(0, true);
    Read(stream, 960);
    EXPECT_EQ(FirstAboveThreshold(Buffer, 16, 2), -1);
    Audio.Close(stream);
}

TEST_F(Codecs, DeviceChangesReachEveryStreamOnce) {
    Config.AuxCodec = true;
    TCodecStream* main = Audio.Open(0, 48000, 16, 2);
    TCodecStream* aux = Audio.Open(1, 48000, 16, 2);
    Read(main, 480);
    TEmulatedInstrument device;
    StartedSweepScene(device, Config);
    Audio.DeviceChanged(device);
    EXPECT_EQ(main->LastSweepOnset(), 480 + 240);
    EXPECT_EQ(aux->LastSweepOnset(), 480 + 240) << "its frames are sampled as the main codec's";
    // A request that changes nothing of the audio does not start the sweep again.
    Clock.Advance(100 * Ms);
    In(device, 21, 0);
    Audio.DeviceChanged(device);
    EXPECT_EQ(main->LastSweepOnset(), 480 + 240);
    // A new start does.
    In(device, 13, 3);
    Audio.DeviceChanged(device);
    EXPECT_EQ(main->LastSweepOnset(), 4800 + 480 + 240);
    // A stream opened during a sweep joins in silence.
    TCodecStream* late = Audio.Open(0, 48000, 16, 2);
    Clock.Advance(100 * Ms);
    Read(late, 4800);
    EXPECT_EQ(FirstAboveThreshold(Buffer, 16, 2), -1);
    for (TCodecStream* s : {main, aux, late}) Audio.Close(s);
}

// The bus tells the codecs of what its analyzers do.
TEST_F(Codecs, TheBusReportsRequestsAndConfigurations) {
    TEmulatedBus bus;
    bus.ConfigSource = [this] { return Config; };
    bus.ConfigApplied = [this](const TEmulatorConfig& c) { Audio.ConfigApplied(c); };
    bus.VendorRequestDone = [this](TEmulatedInstrument& d) { Audio.DeviceChanged(d); };
    bus.Reload();
    TCodecStream* stream = Audio.Open(0, 48000, 16, 2);
    Read(stream, 480);
    std::vector<uint8_t> data(64);
    ASSERT_EQ(bus.Transfer(1, TUsbSetup{VendorIn, 13, 3, 0, 64}, data.data()), 0);
    EXPECT_EQ(stream->LastSweepOnset(), 480 + 240);
    Audio.Close(stream);
}

}  // namespace
