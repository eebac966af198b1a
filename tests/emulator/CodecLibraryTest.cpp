// The emulated library's codecs as quib's audio layer finds them: loaded by path, listed among
// the capture devices, opened, read and steered over USB like the instrument's sound card.
#include "emulator/QuibEmulator.h"
#include "tests/emulator/AudioTestSupport.h"
#include "tests/support/TestFiles.h"

#include "core/ProgramFolder.h"
#include "platform/AudioCapture.h"
#include "platform/UCodecIF.h"
#include "platform/EmulatedCodec.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <usb.h>

using namespace quib;
using namespace quib::emutest;

namespace {

const std::string Fixture = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

class EmulatedCodecLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // No sound server: the emulated codecs are the only capture devices.
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-emulator-test", 1);
        Settings("");
        // A replug: the library is part of this program, so its analyzer would otherwise keep
        // the levels and switches an earlier test left; plugged in again it powers up afresh.
        usb_init();
        usb_find_busses();
        setenv("QUIB_EMULATOR_DEVICES", "0", 1);
        usb_find_devices();
        setenv("QUIB_EMULATOR_DEVICES", "1", 1);
        usb_find_devices();
        Library = dlopen(QUIB_EMULATOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(Library, nullptr) << dlerror();
        ASSERT_TRUE(RegisterEmulatedCodec(Library));
    }
    void TearDown() override {
        if (Handle) usb_close(Handle);
        UnregisterEmulatedCodec();
        if (Library) dlclose(Library);
        std::remove((ProgramFolder() + "emulator.ini").c_str());
    }

    static void Settings(const std::string& text) { test::WriteFileBytes(ProgramFolder() + "emulator.ini", text); }

    usb_dev_handle* OpenAnalyzer() {
        usb_find_devices();
        for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next)
            for (struct usb_device* dev = bus->devices; dev; dev = dev->next)
                if (dev->descriptor.idVendor == 0x20A0) Handle = usb_open(dev);
        return Handle;
    }

    int Send(const TVendorRequest& r) {
        char buffer[64] = {};
        std::copy(r.Data.begin(), r.Data.end(), buffer);
        return usb_control_msg(Handle, r.In ? 0xC0 : 0x40, r.Request, r.Value, r.Index, buffer,
                               r.In ? 64 : int(r.Data.size()), 1000);
    }

    void* Library = nullptr;
    usb_dev_handle* Handle = nullptr;
};

std::vector<uint8_t> ReadFrames(TAudioCaptureStream& stream, int64_t frames, TAudioError& error) {
    std::vector<uint8_t> bytes(size_t(frames) * size_t(stream.BytesPerFrame()));
    error = stream.Read(bytes.data(), int32_t(frames));
    return bytes;
}

TEST_F(EmulatedCodecLibrary, ListedAndOpenedLikeTheInstrumentsSoundCard) {
    struct Case {
        const char* settings;
        std::vector<std::string> names;
    } cases[] = {
        {"", {"USB Audio CODEC "}},
        {"AuxCodec=1\n", {"USB Audio CODEC ", "USB Audio CODEC  (2)"}},
        {"Connected=0\n", {}},
    };
    for (const Case& c : cases) {
        Settings(c.settings);
        std::vector<std::string> names;
        for (const TAudioDevice& d : ListCaptureDevices()) names.push_back(d.Name);
        EXPECT_EQ(names, c.names) << c.settings;
    }

    Settings("");
    TAudioError error = AudioNoError;
    EXPECT_EQ(OpenCaptureDevice(0, 44100, 16, 2, error), nullptr);
    EXPECT_EQ(error, AudioBadFormat) << "the codec runs at its configured 48000 Hz";
    const int64_t before = MonotonicNanoseconds();
    auto stream = OpenCaptureDevice(0, 48000, 16, 2, error);
    ASSERT_TRUE(stream) << AudioErrorText(error);
    ReadFrames(*stream, 480, error);
    EXPECT_EQ(error, AudioNoError);
    EXPECT_GE(stream->FirstFrameTime(), before) << "the same clock as quib's";
    EXPECT_LE(stream->FirstFrameTime(), MonotonicNanoseconds());

    // The recording level through quib's codec binding.
    const TCodecHandle codec = openCodec("USB Audio CODEC ");
    ASSERT_NE(codec, 0);
    float lo = 0, hi = 0, step = 0, db = 1;
    ASSERT_TRUE(getVolumeRange(codec, &lo, &hi, &step));
    EXPECT_LT(lo, 0);
    EXPECT_GT(hi, 0);
    ASSERT_TRUE(setVolume(codec, -6));
    ASSERT_TRUE(getVolume(codec, &db));
    EXPECT_EQ(db, -6);
    setVolume(codec, 0);
    closeCodec(codec);
}

TEST_F(EmulatedCodecLibrary, ASweepLoadedOverUsbReadsTheTwoPortThroughTheCodec) {
    Settings("DUT=" + Fixture + "\nErrorBox=none\nNoiseDb=off\nSpeed=fast\n");
    ASSERT_NE(OpenAnalyzer(), nullptr);
    for (const TVendorRequest& r : SweepRequests(TTestSweep{.Points = 12, .StartHz = 10e6, .StepHz = 5e6}))
        ASSERT_GE(Send(r), 0);

    // As the host does: capture first, the start request after the first buffer.
    TAudioError error = AudioNoError;
    auto stream = OpenCaptureDevice(0, 48000, 16, 2, error);
    ASSERT_TRUE(stream) << AudioErrorText(error);
    std::vector<uint8_t> audio = ReadFrames(*stream, 2400, error);
    ASSERT_EQ(Send({true, 13, 3, 0, {}}), 0);  // forward transmission
    const int64_t afterStart = MonotonicNanoseconds();
    ASSERT_EQ(quibemu_point_count(), 12);
    const int64_t endFrame = std::llround(double(quibemu_point_start_tick(12)) * 48000 / 187500);
    const auto rest = ReadFrames(*stream, 2400 + 480 + endFrame, error);
    ASSERT_EQ(error, AudioNoError);
    audio.insert(audio.end(), rest.begin(), rest.end());

    // The pulse follows the frames already read and the request by the device's 5 ms.
    const int64_t sync = FirstAboveThreshold(audio, 16, 2);
    const int64_t sampledAtStart =
        int64_t(std::ceil(double(afterStart - stream->FirstFrameTime()) * 48000 / 1e9));
    EXPECT_GE(sync, 2400 + 240);
    EXPECT_LE(sync, std::max<int64_t>(2400, sampledAtStart) + 240);

    const std::vector<TFixturePoint> fixture = ReadFixture(Fixture);
    for (int k = 0; k < 12; ++k) {
        // The host's window: 2 presamples in, 119 periods of 4 frames (480 frames per point).
        const int64_t start = sync + std::llround(double(quibemu_point_start_tick(k)) * 48000 / 187500) + 2;
        const auto reading = ToneAt(audio, 16, 2, 1, start, 476, 4) / ToneAt(audio, 16, 2, 0, start, 476, 4);
        const auto expected = fixture[size_t(std::min(k, 10))].S[1];
        EXPECT_NEAR(Db(reading), Db(expected), 0.01) << "point " << k;
        EXPECT_NEAR(AngleDifference(Degrees(reading), Degrees(expected)), 0, 0.1) << "point " << k;
    }
}

TEST_F(EmulatedCodecLibrary, UnpluggingEndsTheRecording) {
    TAudioError error = AudioNoError;
    auto stream = OpenCaptureDevice(0, 48000, 16, 2, error);
    ASSERT_TRUE(stream);
    ReadFrames(*stream, 480, error);
    ASSERT_EQ(error, AudioNoError);
    Settings("Connected=0\n");
    for (int i = 0; i < 40 && error == AudioNoError; ++i) ReadFrames(*stream, 480, error);
    EXPECT_EQ(error, AudioDeviceVanished);
}

}  // namespace
