#include "instrument/CodecLibrary.h"

#include "platform/EmulatedCodec.h"
#include "platform/PulseConnection.h"
#include "platform/UCodecIF.h"
#include "state/InstrumentState.h"
#include "tests/support/FakeCodecControl.h"
#include "tests/support/PulseDaemon.h"

#include <pulse/introspect.h>
#include <pulse/volume.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace quib;

namespace {

const std::string MainCodec = "USB Audio CODEC ";
const std::string AuxCodec = "USB Audio CODEC  (2)";

// The stand-in's codecs have the range -34 .. +12 dB.
class CodecLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Codec.Handle, nullptr);
        ASSERT_TRUE(RegisterEmulatedCodec(Codec.Handle));
        Codec.Set("codecs", 2);
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-test-socket", 1);
        ASSERT_EQ(LoadCodecDLL(), 0);
    }
    void TearDown() override { unsetenv("PULSE_SERVER"); }
    quib::test::TFakeCodec Codec{QUIB_TEST_EMULATED_CODEC};
};

}  // namespace

TEST_F(CodecLibrary, UnboundDoesNothing) {
    Instrument.CodecLoaded = false;
    float level = 99;
    EXPECT_FALSE(SetCodecVolumeLevel(MainCodec, 100, level));
    EXPECT_FALSE(SetCodecVolume(MainCodec, 100));
    EXPECT_FALSE(TestCodec(MainCodec));
    EXPECT_FALSE(GetCodecVolume(MainCodec, level));
    EXPECT_EQ(GetCodecUnityVolume(MainCodec), -1);
    EXPECT_FALSE(UnmuteCodec(MainCodec));
    EXPECT_EQ(level, 99);
    EXPECT_EQ(Codec.Muted(0), 1);
    Instrument.CodecLoaded = true;
    ASSERT_TRUE(GetCodecVolume(MainCodec, level));
    EXPECT_EQ(level, 0) << "the gain was never set";
}

TEST_F(CodecLibrary, SettingsMapLogarithmicallyOntoTheRange) {
    struct Case { int32_t percent; double level; } cases[] = {
        {1, -34}, {10, -11}, {100, 12}, {0, -34}, {-7, -34}, {30, -34 + std::log10(30.0) / 2 * 46},
    };
    for (const auto& c : cases) {
        float level = 99, readBack = 99;
        ASSERT_TRUE(SetCodecVolumeLevel(MainCodec, c.percent, level)) << c.percent;
        EXPECT_NEAR(level, c.level, 1e-5) << c.percent;
        ASSERT_TRUE(GetCodecVolume(MainCodec, readBack));
        EXPECT_EQ(readBack, level) << c.percent;
    }
    // The auxiliary codec keeps its own level.
    ASSERT_TRUE(SetCodecVolume(AuxCodec, 10));
    float main = 0, aux = 0;
    ASSERT_TRUE(GetCodecVolume(MainCodec, main));
    ASSERT_TRUE(GetCodecVolume(AuxCodec, aux));
    EXPECT_NEAR(main, -34 + std::log10(30.0) / 2 * 46, 1e-5);
    EXPECT_NEAR(aux, -11, 1e-5);
}

TEST_F(CodecLibrary, UnitySettingTestAndUnmute) {
    EXPECT_EQ(GetCodecUnityVolume(MainCodec), 30) << "10^(68/46) = 30.07";
    EXPECT_TRUE(TestCodec(AuxCodec));
    ASSERT_EQ(Codec.Muted(1), 1);
    EXPECT_TRUE(UnmuteCodec(AuxCodec));
    EXPECT_EQ(Codec.Muted(1), 0);
    EXPECT_EQ(Codec.Muted(0), 1);
}

// The setting read back from the codec's level: the inverse of the mapping, to the nearest
// setting, whatever level the codec was left at.
TEST_F(CodecLibrary, SettingOfThePresentLevel) {
    for (int32_t percent : {1, 10, 30, 57, 100}) {
        ASSERT_TRUE(SetCodecVolume(MainCodec, percent));
        EXPECT_EQ(GetCodecVolumeSetting(MainCodec), percent);
    }
    struct Case { float db; int32_t setting; } cases[] = {
        {-34, 1}, {0, 30}, {-11, 10}, {12, 100}, {-40, 1}, {20, 100},
    };
    // Levels beyond the range (the codec keeps them at its ends) give the ends' settings.
    TCodecHandle handle = openCodec(MainCodec.c_str());
    ASSERT_NE(handle, 0);
    for (const auto& c : cases) {
        setVolume(handle, c.db);
        EXPECT_EQ(GetCodecVolumeSetting(MainCodec), c.setting) << c.db;
    }
    closeCodec(handle);
    EXPECT_EQ(GetCodecVolumeSetting("Microphone"), -1);
    Instrument.CodecLoaded = false;
    EXPECT_EQ(GetCodecVolumeSetting(MainCodec), -1);
    Instrument.CodecLoaded = true;
}

TEST_F(CodecLibrary, UnknownOrUnpluggedDeviceFails) {
    for (const std::string& name : {std::string("USB Audio CODEC"), std::string("Microphone")}) {
        float level = 99;
        EXPECT_FALSE(TestCodec(name)) << name;
        EXPECT_FALSE(SetCodecVolumeLevel(name, 50, level)) << name;
        EXPECT_FALSE(GetCodecVolume(name, level)) << name;
        EXPECT_EQ(GetCodecUnityVolume(name), -1) << name;
        EXPECT_FALSE(UnmuteCodec(name)) << name;
        EXPECT_EQ(level, 99);
    }
    Codec.Set("codecs", 0);
    EXPECT_FALSE(TestCodec(MainCodec));
}

// The codec interface's handles: one per open, none after the close, none for an unknown name.
TEST_F(CodecLibrary, HandlesLiveFromOpenToClose) {
    const TCodecHandle first = openCodec(MainCodec.c_str());
    const TCodecHandle second = openCodec(MainCodec.c_str());
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(openCodec("Microphone"), 0);
    EXPECT_EQ(openCodec(nullptr), 0);
    float db = 0;
    ASSERT_TRUE(setVolume(first, -4));
    closeCodec(first);
    EXPECT_FALSE(getVolume(first, &db)) << "a closed handle";
    ASSERT_TRUE(getVolume(second, &db));
    EXPECT_EQ(db, -4);
    EXPECT_EQ(getMuteState(second), -1) << "the emulated codec keeps no mute state to read";
    int32_t rate = 0, channels = 0, bits = 0;
    EXPECT_FALSE(getMixerFormat(second, &rate, &channels, &bits));
    closeCodec(second);
    closeCodec(second);  // twice: nothing
}

namespace {

struct TSourceVolume {
    pa_cvolume Volume{};
    int Mute = -1;
};

TSourceVolume QuerySource(const std::string& source) {
    TSourceVolume out;
    TPulseConnection c;
    if (!c.Connect()) return out;
    auto take = [](pa_context*, const pa_source_info* i, int eol, void* user) {
        if (eol || !i) return;
        static_cast<TSourceVolume*>(user)->Volume = i->volume;
        static_cast<TSourceVolume*>(user)->Mute = i->mute;
    };
    c.Wait(pa_context_get_source_info_by_name(c.Context(), source.c_str(), take, &out));
    return out;
}

bool SetSource(const std::string& source, const pa_cvolume& volume, int mute) {
    TPulseConnection c;
    if (!c.Connect()) return false;
    return c.Wait(pa_context_set_source_volume_by_name(c.Context(), source.c_str(), &volume, nullptr, nullptr)) &&
           c.Wait(pa_context_set_source_mute_by_name(c.Context(), source.c_str(), mute, nullptr, nullptr));
}

}  // namespace

// The sound server's source volume, on a private daemon.
TEST(CodecLibraryPulse, SetsReadsBalancesAndUnmutesTheSource) {
    quib::test::TPulseDaemon daemon;
    ASSERT_TRUE(daemon.Running());
    std::string fifo;
    ASSERT_NE(daemon.LoadPipeSource("codec_src", "s16le", 48000, fifo, "USB Audio CODEC"), PA_INVALID_INDEX);
    ASSERT_EQ(LoadCodecDLL(), 0);
    const std::string name = "USB Audio CODEC";

    // Left and right apart, and muted, as a user might have left them.
    pa_cvolume uneven;
    uneven.channels = 2;
    uneven.values[0] = pa_sw_volume_from_dB(-10);
    uneven.values[1] = pa_sw_volume_from_dB(-20);
    ASSERT_TRUE(SetSource("codec_src", uneven, 1));

    const double maxDb = pa_sw_volume_to_dB(PA_VOLUME_UI_MAX);
    struct Case { int32_t percent; double level; } cases[] = {{100, maxDb}, {1, -60}, {10, (-60 + maxDb) / 2}};
    for (const auto& c : cases) {
        float level = 0, readBack = 0;
        ASSERT_TRUE(SetCodecVolumeLevel(name, c.percent, level));
        EXPECT_NEAR(level, c.level, 1e-4);
        ASSERT_TRUE(GetCodecVolume(name, readBack));
        EXPECT_NEAR(readBack, c.level, 0.01) << c.percent;
        const TSourceVolume source = QuerySource("codec_src");
        ASSERT_EQ(source.Volume.channels, 2);
        EXPECT_EQ(source.Volume.values[0], source.Volume.values[1]) << "both channels at the level";
    }
    EXPECT_EQ(GetCodecUnityVolume(name), 49) << "10^(60 * 2 / 71)";

    EXPECT_EQ(QuerySource("codec_src").Mute, 1);
    const TCodecHandle codec = openCodec(name.c_str());
    ASSERT_NE(codec, 0);
    EXPECT_EQ(getMuteState(codec), 1);
    int32_t rate = 0, channels = 0, bits = 0;
    ASSERT_TRUE(getMixerFormat(codec, &rate, &channels, &bits));
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(bits, 16);
    EXPECT_TRUE(UnmuteCodec(name));
    EXPECT_EQ(getMuteState(codec), 0);
    closeCodec(codec);
    EXPECT_EQ(QuerySource("codec_src").Mute, 0);
    EXPECT_TRUE(TestCodec(name));

    daemon.Stop();
    float level = 0;
    EXPECT_FALSE(TestCodec(name));
    EXPECT_FALSE(GetCodecVolume(name, level));
}
