// The analyzer's audio through a sound server: the FIFO writer feeds a pipe source of a private
// PulseAudio daemon, and quib's audio layer records it from there.
#include "emulator/model/AudioFifoWriter.h"

#include "emulator/model/EmulatedAudio.h"
#include "tests/emulator/AudioTestSupport.h"
#include "tests/support/PulseDaemon.h"

#include "platform/AudioCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quib;
using namespace quib::emutest;

namespace {

const std::string Fixture = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

TEST(AudioFifoWriter, TwentyFourBitSamplesTravelInThirtyTwoBitContainers) {
    const std::vector<uint8_t> codec{0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x40, 0x01, 0x02, 0x83};
    EXPECT_EQ(FifoBytes(codec.data(), codec.size(), 24),
              std::string("\xFF\xFF\xFF\xFF\x00\x00\x40\x00\x01\x02\x83\xFF", 12));
    EXPECT_EQ(FifoBytes(codec.data(), 4, 16), std::string("\xFF\xFF\xFF\x00", 4));
}

TEST(AudioFifoWriter, ASweepReachesQuibThroughThePipeSource) {
    test::TPulseDaemon daemon;
    ASSERT_TRUE(daemon.Running()) << "pulseaudio did not start";
    std::string fifo;
    ASSERT_NE(daemon.LoadPipeSource("quib_codec", test::PipeFormat(24), 48000, fifo, "USB Audio CODEC"),
              PA_INVALID_INDEX);

    TEmulatorConfig config;
    config.Dut = TDutKind::File;
    config.DutFile = Fixture;
    config.ErrorBox = TErrorBoxKind::None;
    config.NoiseOff = true;
    config.AudioFifo = fifo;
    config.AudioFifoFormat = TFifoFormat::S24In32LE;
    TEmulatedAudio audio;
    audio.ConfigSource = [&] { return config; };
    audio.ConfigApplied(config);
    EXPECT_EQ(audio.CodecCount(), 0) << "the codec is reached through the sound server";

    TAudioError error = AudioNoError;
    const auto devices = ListCaptureDevices(&error);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].Name, "USB Audio CODEC");
    auto stream = OpenCaptureStream(devices[0], 48000, 24, 2, error);
    ASSERT_TRUE(stream) << AudioErrorText(error);
    std::vector<uint8_t> bytes(size_t(2400) * 6);
    ASSERT_EQ(stream->Read(bytes.data(), 2400), AudioNoError);

    TEmulatedInstrument device;
    device.ApplyFaults(config);
    LoadSweep(device, TTestSweep{.Points = 12, .StartHz = 10e6, .StepHz = 5e6});
    In(device, 13, 2);  // forward reflection
    audio.DeviceChanged(device);
    // What the pipe held before the recorder came, then the sweep in real time.
    const int64_t frames = 36000;
    bytes.resize(size_t(frames) * 6);
    ASSERT_EQ(stream->Read(bytes.data(), int32_t(frames)), AudioNoError);

    const int64_t sync = FirstAboveThreshold(bytes, 24, 2);
    ASSERT_GE(sync, 0);
    const std::vector<TFixturePoint> fixture = ReadFixture(Fixture);
    const TSweepPlan plan = device.SweepPlan();
    ASSERT_LT(sync + std::llround(double(plan.EndTick()) * 48000 / 187500), frames);
    for (int k = 0; k < plan.PointCount(); ++k) {
        const int64_t start = sync + std::llround(double(plan.PointStartTick(k)) * 48000 / 187500) + 2;
        const auto reading = ToneAt(bytes, 24, 2, 1, start, 476, 4) / ToneAt(bytes, 24, 2, 0, start, 476, 4);
        const auto expected = fixture[size_t(std::min(k, 10))].S[0];
        EXPECT_NEAR(Db(reading), Db(expected), 0.01) << "point " << k;
        EXPECT_NEAR(AngleDifference(Degrees(reading), Degrees(expected)), 0, 0.1) << "point " << k;
    }
}

}  // namespace
