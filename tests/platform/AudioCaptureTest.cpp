#include "platform/AudioCapture.h"
#include "platform/EmulatedCodec.h"
#include "tests/support/FakeCodecControl.h"
#include "tests/support/KnownSignal.h"
#include "tests/support/PulseDaemon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

using namespace quib;
using quib::test::KnownFrames;
using quib::test::TFakeCodec;

namespace {

std::string ReadFrames(TAudioCaptureStream& stream, int frames, TAudioError& error) {
    std::string bytes(static_cast<size_t>(frames) * stream.BytesPerFrame(), '\0');
    error = stream.Read(bytes.data(), frames);
    return bytes;
}

class EmulatedCodec : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Codec.Handle, nullptr) << dlerror();
        ASSERT_TRUE(RegisterEmulatedCodec(Codec.Handle));
        // No sound server: only the emulated codecs can be listed.
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-test-socket", 1);
    }
    void TearDown() override {
        unsetenv("PULSE_SERVER");
        EXPECT_EQ(Codec.OpenStreams(), 0) << "a stream was not closed";
    }
    TFakeCodec Codec{QUIB_TEST_EMULATED_CODEC};
};

}  // namespace

TEST_F(EmulatedCodec, ListedFirstWithTheSecondNameNumbered) {
    Codec.Set("codecs", 2);
    TAudioError error = AudioNoError;
    const auto devices = ListCaptureDevices(&error);
    EXPECT_EQ(error, AudioNoServer);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].Name, "USB Audio CODEC ");
    EXPECT_EQ(devices[0].Codec, 0);
    EXPECT_EQ(devices[1].Name, "USB Audio CODEC  (2)");
    EXPECT_EQ(devices[1].Codec, 1);
    EXPECT_TRUE(devices[1].SourceName.empty());

    Codec.Set("codecs", 0);  // unplugged
    EXPECT_TRUE(ListCaptureDevices().empty());
}

TEST_F(EmulatedCodec, LibraryWithoutTheWholeInterfaceAddsNothing) {
    TFakeCodec incomplete(QUIB_TEST_EMULATED_CODEC_INCOMPLETE);
    ASSERT_NE(incomplete.Handle, nullptr);
    EXPECT_FALSE(RegisterEmulatedCodec(incomplete.Handle));  // replaces the complete one
    EXPECT_EQ(EmulatedCodecTable(), nullptr);
    EXPECT_TRUE(ListCaptureDevices().empty());
    EXPECT_FALSE(RegisterEmulatedCodec(nullptr));
}

TEST_F(EmulatedCodec, ReadsTheSignalBitExactAtEveryWidth) {
    for (int bits : {8, 16, 24}) {
        const int64_t before = MonotonicNanoseconds();
        TAudioError error = AudioNoError;
        auto stream = OpenCaptureDevice(0, 48000, bits, 2, error);
        ASSERT_TRUE(stream) << bits;
        EXPECT_EQ(stream->BytesPerFrame(), 2 * bits / 8);
        EXPECT_EQ(stream->FirstFrameTime(), -1);
        // 2500 frames are more than one piece of the layer's reads (960 at 48 kHz).
        EXPECT_EQ(ReadFrames(*stream, 2500, error), KnownFrames(0, 2500, bits)) << bits;
        EXPECT_EQ(error, AudioNoError);
        EXPECT_EQ(ReadFrames(*stream, 7, error), KnownFrames(2500, 7, bits)) << bits;
        EXPECT_GE(stream->FirstFrameTime(), before);
        EXPECT_LE(stream->FirstFrameTime(), MonotonicNanoseconds());
    }
}

TEST_F(EmulatedCodec, OpenFailuresSayWhy) {
    struct Case { int32_t device, rate, bits, channels; bool refuse; TAudioError expected; } cases[] = {
        {0, 48000, 12, 2, false, AudioBadFormat},
        {0, 0, 16, 2, false, AudioBadFormat},
        {0, 48000, 16, 3, false, AudioBadFormat},
        {0, 48000, 16, 2, true, AudioBadFormat},  // the codec refuses the format
        {1, 48000, 16, 2, false, AudioNoServer},  // beyond the list, and the list is short for lack of a server
        {-1, 48000, 16, 2, false, AudioNoServer},
    };
    for (const auto& c : cases) {
        Codec.Set("refuse_open", c.refuse);
        TAudioError error = AudioNoError;
        EXPECT_EQ(OpenCaptureDevice(c.device, c.rate, c.bits, c.channels, error), nullptr);
        EXPECT_EQ(error, c.expected) << c.device << " " << c.rate << " " << c.bits << " " << c.channels;
    }
    TAudioError error = AudioNoError;
    EXPECT_EQ(OpenCaptureStream(TAudioDevice{"gone", "", 3}, 48000, 16, 2, error), nullptr);
    EXPECT_EQ(error, AudioNoDevice);
    EXPECT_EQ(OpenCaptureStream(TAudioDevice{"nothing", "", -1}, 48000, 16, 2, error), nullptr);
    EXPECT_EQ(error, AudioNoDevice);
}

TEST_F(EmulatedCodec, VanishedDeviceEndsTheRecording) {
    Codec.Set("vanish_after", 1500);
    TAudioError error = AudioNoError;
    auto stream = OpenCaptureDevice(0, 48000, 16, 2, error);
    ASSERT_TRUE(stream);
    EXPECT_EQ(ReadFrames(*stream, 1000, error), KnownFrames(0, 1000, 16));
    EXPECT_EQ(error, AudioNoError);
    ReadFrames(*stream, 1000, error);
    EXPECT_EQ(error, AudioDeviceVanished);
    ReadFrames(*stream, 1, error);
    EXPECT_EQ(error, AudioDeviceVanished);
}

TEST_F(EmulatedCodec, AbortEndsAReadThatGetsNothing) {
    Codec.Set("stall", 1);
    TAudioError error = AudioNoError;
    auto stream = OpenCaptureDevice(0, 48000, 16, 2, error);
    ASSERT_TRUE(stream);
    TAudioError readError = AudioNoError;
    std::thread reader([&] { ReadFrames(*stream, 100, readError); });
    stream->Abort();
    reader.join();
    EXPECT_EQ(readError, AudioStopped);
    EXPECT_EQ(stream->FirstFrameTime(), -1);
}

// The sound server's side, on a private daemon with FIFO sources.
class PulseCapture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Daemon.Running()) << "pulseaudio did not start"; }
    quib::test::TPulseDaemon Daemon;
};

TEST_F(PulseCapture, ListsSourcesButNotMonitors) {
    std::string fifo;
    ASSERT_NE(Daemon.LoadPipeSource("codec_src", "s16le", 48000, fifo, "Test Codec"), PA_INVALID_INDEX);
    ASSERT_NE(Daemon.LoadPipeSource("other_src", "s16le", 48000, fifo, "Test Codec"), PA_INVALID_INDEX);
    TAudioError error = AudioFailed;
    const auto devices = ListCaptureDevices(&error);
    EXPECT_EQ(error, AudioNoError);
    ASSERT_EQ(devices.size(), 2u) << "the null sink's monitor is not a capture device";
    EXPECT_EQ(devices[0].SourceName, "codec_src");
    EXPECT_EQ(devices[0].Name, "Test Codec");
    EXPECT_EQ(devices[0].Codec, -1);
    EXPECT_EQ(devices[1].SourceName, "other_src");
    EXPECT_EQ(devices[1].Name, "Test Codec (2)");
}

TEST_F(PulseCapture, CapturesTheKnownSignalBitExact) {
    for (int bits : {16, 24, 8}) {
        std::string fifo;
        const std::string name = "src_" + std::to_string(bits);
        ASSERT_NE(Daemon.LoadPipeSource(name, quib::test::PipeFormat(bits), 48000, fifo), PA_INVALID_INDEX);
        TAudioError error = AudioNoError;
        auto stream = OpenCaptureStream(TAudioDevice{name, name, -1}, 48000, bits, 2, error);
        ASSERT_TRUE(stream) << AudioErrorText(error);
        const int64_t before = MonotonicNanoseconds();
        ASSERT_TRUE(quib::test::WriteToFifo(fifo, quib::test::PipeBytes(KnownFrames(0, 4800, bits), bits)));
        EXPECT_EQ(ReadFrames(*stream, 1000, error), KnownFrames(0, 1000, bits)) << bits;
        EXPECT_EQ(ReadFrames(*stream, 3800, error), KnownFrames(1000, 3800, bits)) << bits;
        EXPECT_EQ(error, AudioNoError);
        // The first frame went into the FIFO after Before and was read before now; the stream's
        // latency estimate may place it somewhat earlier, but not by seconds (a unit error).
        EXPECT_GE(stream->FirstFrameTime(), before - 1000000000);
        EXPECT_LE(stream->FirstFrameTime(), MonotonicNanoseconds());
    }
}

TEST_F(PulseCapture, RemovedSourceEndsTheRecording) {
    std::string fifo;
    const uint32_t module = Daemon.LoadPipeSource("codec_src", "s16le", 48000, fifo);
    ASSERT_NE(module, PA_INVALID_INDEX);
    TAudioError error = AudioNoError;
    auto stream = OpenCaptureDevice(0, 48000, 16, 2, error);
    ASSERT_TRUE(stream) << AudioErrorText(error);
    ASSERT_TRUE(quib::test::WriteToFifo(fifo, KnownFrames(0, 480, 16)));
    EXPECT_EQ(ReadFrames(*stream, 480, error), KnownFrames(0, 480, 16));
    ASSERT_TRUE(Daemon.UnloadModule(module));
    ReadFrames(*stream, 480, error);
    EXPECT_EQ(error, AudioDeviceVanished);
}

TEST_F(PulseCapture, StoppedServerEndsTheRecording) {
    std::string fifo;
    ASSERT_NE(Daemon.LoadPipeSource("codec_src", "s16le", 48000, fifo), PA_INVALID_INDEX);
    TAudioError error = AudioNoError;
    auto stream = OpenCaptureDevice(0, 48000, 16, 2, error);
    ASSERT_TRUE(stream) << AudioErrorText(error);
    Daemon.Stop();
    ReadFrames(*stream, 480, error);
    EXPECT_EQ(error, AudioNoServer);
}

TEST_F(PulseCapture, UnknownSourceAndAbort) {
    TAudioError error = AudioNoError;
    EXPECT_EQ(OpenCaptureStream(TAudioDevice{"x", "no_such_source", -1}, 48000, 16, 2, error), nullptr);
    EXPECT_EQ(error, AudioNoDevice);

    // A source nobody writes to delivers nothing; Abort ends the wait.
    std::string fifo;
    ASSERT_NE(Daemon.LoadPipeSource("silent_src", "s16le", 48000, fifo), PA_INVALID_INDEX);
    auto stream = OpenCaptureStream(TAudioDevice{"x", "silent_src", -1}, 48000, 16, 2, error);
    ASSERT_TRUE(stream);
    TAudioError readError = AudioNoError;
    std::thread reader([&] { ReadFrames(*stream, 100, readError); });
    stream->Abort();
    reader.join();
    EXPECT_EQ(readError, AudioStopped);
}

TEST(AudioCaptureNoServer, ListingAndOpeningSayNoServer) {
    setenv("PULSE_SERVER", "unix:/nonexistent/quib-test-socket", 1);
    TAudioError error = AudioNoError;
    EXPECT_TRUE(ListCaptureDevices(&error).empty());
    EXPECT_EQ(error, AudioNoServer);
    EXPECT_EQ(OpenCaptureStream(TAudioDevice{"x", "some_source", -1}, 48000, 16, 2, error), nullptr);
    EXPECT_EQ(error, AudioNoServer);
    EXPECT_EQ(AudioErrorText(error), "No sound server is running");
    unsetenv("PULSE_SERVER");
}
