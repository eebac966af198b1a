// The analyzer's audio in process: sweeps rendered from the device model and read back with
// an independent detector placed where the host places its windows.
#include "emulator/model/AudioScene.h"
#include "emulator/model/CodecStream.h"
#include "emulator/model/EmulatedInstrument.h"
#include "tests/emulator/AudioTestSupport.h"
#include "tests/support/TestFiles.h"

#include "core/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace quib;
using namespace quib::emutest;

namespace {

const std::string Fixture = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

constexpr int Rate = 48000;

// Where the host analyses point K: its window starts 2 presamples after the point's start
// (sync position plus the point's start tick in frames) and covers as many whole IF periods of
// 4 frames as fit between 2 presamples and 2 postsamples.
struct THostWindow {
    int64_t Start;
    int N;
};
THostWindow HostWindow(const TSweepPlan& plan, int k, int64_t sync) {
    const int framesPerPoint = int(std::lround(plan.Timing().SlotTicks() / DeviceTimerHz * Rate));
    const int64_t tickFrames = std::llround(double(plan.PointStartTick(k)) * Rate / DeviceTimerHz);
    return {sync + tickFrames + 2, (framesPerPoint - 4) / 4 * 4};
}

class RenderedSweep : public ::testing::Test {
protected:
    void SetUp() override {
        Device.Clock = test::TFakeClock::StandingAt(0);
        Device.PowerUp();
        Config.Dut = TDutKind::File;
        Config.DutFile = Fixture;
        Config.ErrorBox = TErrorBoxKind::None;
        Config.NoiseOff = true;
    }

    // Loads and starts the sweep and renders it with Lead frames before the pulse and some
    // silence after the end.
    std::vector<uint8_t> Run(uint16_t switchWord, const TCodecFormat& format, const TTestSweep& sweep = {},
                             int codec = 0) {
        Device.ApplyFaults(Config);
        LoadSweep(Device, sweep);
        EXPECT_EQ(In(Device, 13, switchWord).Result, 0);
        const TSweepPlan plan = Device.SweepPlan();
        return RenderSweep(Device, format, Lead, Lead + SlotStartFrame(plan.EndSlot() + 3, plan.Timing().SlotTicks(), format.Rate),
                           codec);
    }

    TEmulatedInstrument Device;
    TEmulatorConfig Config;
    static constexpr int64_t Lead = 1000;
};

TEST_F(RenderedSweep, EveryPointReadsTheDeviceUnderTestThroughAnIdealAnalyzer) {
    const std::vector<TFixturePoint> fixture = ReadFixture(Fixture);
    ASSERT_EQ(fixture.size(), 11u);
    // Switch word b0: bit 0 detector (1 transmission), bit 1 direction (1 forward).
    struct Case {
        uint16_t switchWord;
        int parameter;  // 0 S11, 1 S21, 2 S12, 3 S22
        const char* name;
    } cases[] = {{2, 0, "S11"}, {3, 1, "S21"}, {1, 2, "S12"}, {0, 3, "S22"}};
    for (int bits : {16, 24}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(bits) + " bits");
            const TCodecFormat format{Rate, bits, 2};
            // Eleven points on the fixture's frequencies, and the host's extra end point beyond.
            const auto audio = Run(c.switchWord, format, TTestSweep{.Points = 12, .StartHz = 10e6, .StepHz = 5e6});
            const int64_t sync = FirstAboveThreshold(audio, bits, 2);
            ASSERT_EQ(sync, Lead);
            const TSweepPlan plan = Device.SweepPlan();
            ASSERT_EQ(plan.PointCount(), 12);
            for (int k = 0; k < plan.PointCount(); ++k) {
                const THostWindow w = HostWindow(plan, k, sync);
                const auto reading =
                    ToneAt(audio, bits, 2, 1, w.Start, w.N, 4) / ToneAt(audio, bits, 2, 0, w.Start, w.N, 4);
                const std::complex<double> expected = fixture[size_t(std::min(k, 10))].S[size_t(c.parameter)];
                EXPECT_NEAR(Db(reading), Db(expected), 0.01) << "point " << k;
                EXPECT_NEAR(AngleDifference(Degrees(reading), Degrees(expected)), 0, 0.1) << "point " << k;
            }
        }
    }
}

TEST_F(RenderedSweep, TheAuxCodecCarriesTheTransmissionWhateverTheDetectorSwitch) {
    const std::vector<TFixturePoint> fixture = ReadFixture(Fixture);
    for (uint16_t switchWord : {2, 3}) {
        const auto audio = Run(switchWord, TCodecFormat{Rate, 24, 2}, TTestSweep{.Points = 3, .StartHz = 20e6, .StepHz = 5e6},
                               1);
        const TSweepPlan plan = Device.SweepPlan();
        for (int k = 0; k < 3; ++k) {
            const THostWindow w = HostWindow(plan, k, Lead);
            const auto reading = ToneAt(audio, 24, 2, 1, w.Start, w.N, 4) / ToneAt(audio, 24, 2, 0, w.Start, w.N, 4);
            EXPECT_NEAR(std::abs(reading - fixture[size_t(2 + k)].S[1]), 0, 1e-4) << switchWord << " point " << k;
        }
    }
}

TEST_F(RenderedSweep, PulseAtTheSweepStartAndEndMarkAfterTheLastPoint) {
    const auto audio = Run(3, TCodecFormat{Rate, 16, 2});
    const TSweepPlan plan = Device.SweepPlan();
    const int64_t endFrame = Lead + SlotStartFrame(plan.EndSlot(), plan.Timing().SlotTicks(), Rate);
    ASSERT_EQ(endFrame, Lead + 9 * 480);  // sync slot, 2 pre-points, 6 points of 10 ms
    const int32_t pulse = 16384;          // half of full scale
    for (int64_t k = 0; k < SyncPulseFrames; ++k) {
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(SampleAt(audio, 16, 2, Lead + k, c), pulse);
            EXPECT_EQ(SampleAt(audio, 16, 2, endFrame + k, c), pulse);
        }
    }
    // Silence before the pulse and in the rest of the sync slot, then the first pre-point's tone.
    EXPECT_EQ(FirstAboveThreshold(audio, 16, 2), Lead);
    for (int64_t k = Lead + SyncPulseFrames; k < Lead + 480; ++k) ASSERT_EQ(SampleAt(audio, 16, 2, k, 0), 0) << k;
    EXPECT_EQ(FirstAboveThreshold(audio, 16, 2, Lead + SyncPulseFrames), Lead + 480);
    // After the end mark: silence until the next start.
    for (int64_t k = endFrame + SyncPulseFrames; k < endFrame + 960; ++k) ASSERT_EQ(SampleAt(audio, 16, 2, k, 0), 0) << k;
}

TEST_F(RenderedSweep, DropSyncLosesTheAudioOfTheNextSweeps) {
    struct Case {
        int dropSync;
        std::vector<bool> silent;  // per sweep started
    } cases[] = {{0, {false, false}}, {2, {true, true, false}}, {DropSyncAlways, {true, true, true}}};
    for (const Case& c : cases) {
        Config.DropSync = c.dropSync;
        for (size_t sweep = 0; sweep < c.silent.size(); ++sweep) {
            const auto audio = Run(3, TCodecFormat{Rate, 16, 2});
            // Without the pulse nothing reaches the host's sync threshold: no tone either.
            EXPECT_EQ(FirstAboveThreshold(audio, 16, 2) < 0, c.silent[sweep]) << c.dropSync << " sweep " << sweep;
        }
    }
}

TEST_F(RenderedSweep, ForceOverloadDrivesTheMeasurementChannelIntoClipping) {
    for (bool force : {false, true}) {
        Config.ForceOverload = force;
        const auto audio = Run(3, TCodecFormat{Rate, 16, 2});
        const TSweepPlan plan = Device.SweepPlan();
        const THostWindow w = HostWindow(plan, 2, Lead);
        // The host's overload level: Trunc(0.995 * 2^15).
        int over = 0;
        int32_t referencePeak = 0;
        for (int64_t k = w.Start; k < w.Start + w.N; ++k) {
            over += std::abs(SampleAt(audio, 16, 2, k, 1)) > 32604;
            referencePeak = std::max(referencePeak, std::abs(SampleAt(audio, 16, 2, k, 0)));
        }
        EXPECT_EQ(over > 0, force);
        if (force) {
            EXPECT_GE(over, w.N / 4);
        }
        EXPECT_LE(referencePeak, 16384) << "the reference stays in range";
    }
}

TEST_F(RenderedSweep, NoiseHasTheConfiguredLevel) {
    struct Case {
        bool off;
        double db;
    } cases[] = {{false, -60}, {false, -80}, {true, 0}};
    for (const Case& c : cases) {
        Config.NoiseOff = c.off;
        Config.NoiseDb = c.db;
        const auto audio = Run(3, TCodecFormat{Rate, 24, 2});
        // The lead frames are the idle device's: noise alone.
        double sum = 0;
        for (int64_t k = 0; k < Lead; ++k)
            for (int ch = 0; ch < 2; ++ch) sum += std::pow(double(SampleAt(audio, 24, 2, k, ch)), 2);
        const double rmsDb = 10 * std::log10(sum / (2 * Lead) + 1e-300) - 20 * std::log10(8388607.0);
        if (c.off) {
            EXPECT_EQ(sum, 0);
        } else {
            EXPECT_NEAR(rmsDb, c.db, 0.5) << c.db;
        }
    }
}

TEST_F(RenderedSweep, SampleFormatsAndTheOneChannelStream) {
    struct Case {
        TCodecFormat format;
        int32_t pulse;
        int bytesPerFrame;
    } cases[] = {{{Rate, 8, 2}, 64, 2}, {{Rate, 16, 2}, 16384, 4}, {{Rate, 24, 2}, 4194304, 6}, {{Rate, 16, 1}, 16384, 2}};
    for (const Case& c : cases) {
        const auto audio = Run(3, c.format);
        ASSERT_EQ(audio.size() % size_t(c.bytesPerFrame), 0u);
        EXPECT_EQ(SampleAt(audio, c.format.Bits, c.format.Channels, Lead, 0), c.pulse) << c.format.Bits;
        EXPECT_EQ(SampleAt(audio, c.format.Bits, c.format.Channels, Lead - 1, 0), 0) << c.format.Bits;
        if (c.format.Bits == 8) {
            EXPECT_EQ(audio[size_t(2 * (Lead - 1))], 128) << "silence is the offset";
        }
    }
}

TEST_F(RenderedSweep, LevelsPowerAndGeneratorsShapeTheTones) {
    const TSweepPlan plan = [&] {
        Run(3, TCodecFormat{Rate, 24, 2});
        return Device.SweepPlan();
    }();
    const THostWindow w = HostWindow(plan, 1, Lead);
    struct Case {
        const char* name;
        std::function<void()> set;
        double reference;  // expected |reference| as a fraction of full scale
        bool pulse;
    } cases[] = {
        {"full levels", [&] { In(Device, 88, 16383, 16383); }, 0.5, true},
        {"half TX level", [&] { In(Device, 88, 8192, 16383); }, 0.5 * 8192 / 16383, true},
        {"RF generator off", [&] { Out(Device, 100, {}, 1); }, 0, true},
        {"power off", [&] { In(Device, 96, 0); }, 0, false},
    };
    for (const Case& c : cases) {
        Device.PowerUp();
        c.set();
        const auto audio = Run(3, TCodecFormat{Rate, 24, 2});
        EXPECT_NEAR(std::abs(ToneAt(audio, 24, 2, 0, w.Start, w.N, 4)) / 8388607, c.reference, 1e-5) << c.name;
        EXPECT_EQ(SampleAt(audio, 24, 2, Lead, 0) > 0, c.pulse) << c.name;
    }
}

// The rate calibration's sweep (10 ms points at 5 MHz with the IF far out of the codec's band)
// leaves two edges a known time apart: the pulse and the end mark, nothing in between.
TEST_F(RenderedSweep, TheRateCalibrationSweepShowsOnlyItsTwoMarks) {
    const int points = 29;  // the host's N - 1 for N = 30: the marks lie 300 ms apart
    const auto audio = Run(0, TCodecFormat{Rate, 16, 2},
                           TTestSweep{.Points = points, .StartHz = 5e6, .StepHz = 0, .PrePoints = 0, .IFHz = 300000});
    std::vector<int64_t> edges;
    const int64_t frames = int64_t(audio.size()) / 4;
    for (int64_t k = 1; k < frames; ++k)
        if (std::abs(SampleAt(audio, 16, 2, k, 0) - SampleAt(audio, 16, 2, k - 1, 0)) > 3276) edges.push_back(k);
    const int64_t second = Lead + (points + 1) * 480;
    EXPECT_EQ(edges, (std::vector<int64_t>{Lead, Lead + SyncPulseFrames, second, second + SyncPulseFrames}));
}

// What the host's automatic audio setup looks for on a 3000-frame buffer at 48 kHz: the LO's
// 1.2 kHz feedthrough while the RF generator stands at 0 Hz, silence with both at 0 Hz, and with
// RF 5 MHz and the LO 12 kHz off it the IF on the reference always and on the measurement channel
// only in the reflection position (the demo filter and an open pass nothing at 5 MHz: the
// transmission channel's ratio stays near 10, a tenth of the limit). Default error box and noise.
TEST(FixedFrequencies, GiveTheTonesTheAudioSetupLooksFor) {
    constexpr int N = 3000;
    auto word = [](double hz) { return LittleEndianBytes(uint64_t(std::llround(std::ldexp(hz / 12e6, 32))), 4); };
    auto magnitude = [](const std::vector<uint8_t>& audio, int channel, double cyclesPerFrame) {
        std::complex<double> sum;
        for (int j = 0; j < N; ++j)
            sum += double(SampleAt(audio, 16, 2, j, channel)) * std::polar(1.0, -2 * std::numbers::pi * cyclesPerFrame * j);
        return std::abs(sum);
    };
    // The test tone: the 1.2 kHz bin and its harmonics against the bin between the first two.
    auto toneFound = [&](const std::vector<uint8_t>& audio) {
        const int f0 = int(std::lround(1200.0 * N / Rate));
        double u = 0;
        for (int h = 1; h <= 5; ++h) u += magnitude(audio, 0, double(h * f0) / N);
        return u / std::max(magnitude(audio, 0, double(3 * f0 / 2) / N), 1.0) > 100;
    };
    // The IF at a quarter of the rate against an eighth.
    auto ifFound = [&](const std::vector<uint8_t>& audio, int channel) {
        return magnitude(audio, channel, 0.25) / std::max(magnitude(audio, channel, 0.125), 1.0) > 100;
    };
    struct Case {
        TDutKind dut;
        double rfHz, loHz;
        uint16_t detector;  // request 97: 1 transmission
        bool tone, left, right;
    } cases[] = {
        {TDutKind::Demo, 0, 1200, 1, true, false, false},
        {TDutKind::Demo, 0, 0, 1, false, false, false},
        {TDutKind::Demo, 5e6, 5e6 + 12000, 1, false, true, false},
        {TDutKind::Demo, 5e6, 5e6 - 12000, 0, false, true, true},
        {TDutKind::Open, 5e6, 5e6 + 12000, 1, false, true, false},
        {TDutKind::Open, 5e6, 5e6 + 12000, 0, false, true, true},
    };
    for (const Case& c : cases) {
        TEmulatedInstrument device;
        device.Clock = test::TFakeClock::StandingAt(0);
        device.PowerUp();
        TEmulatorConfig config;
        config.Dut = c.dut;
        device.ApplyFaults(config);
        std::vector<uint8_t> words = word(c.loHz);
        const std::vector<uint8_t> rf = word(c.rfHz);
        words.insert(words.end(), rf.begin(), rf.end());
        Out(device, 76, words);
        In(device, 4, 1 + 256 * 1);
        In(device, 97, c.detector);
        TCodecStream stream(TCodecFormat{Rate, 16, 2}, 0, TEmulatorSpeed::Realtime, 0,
                            TAudioScene::Build(device, config, nullptr));
        std::vector<uint8_t> audio(N * 4);
        stream.Render(audio.data(), N, 0);
        const std::string what = std::to_string(c.rfHz) + " " + std::to_string(c.loHz) + " " + std::to_string(c.detector);
        EXPECT_EQ(toneFound(audio), c.tone) << what;
        EXPECT_EQ(ifFound(audio, 0), c.left) << what;
        EXPECT_EQ(ifFound(audio, 1), c.right) << what;
    }
}

// The one-port error correction with the default kit's ideal standards (short -1, open +1,
// load 0) removes the typical error box: the emulator's standards are exactly those.
TEST(ErrorBox, CalibrationWithTheDefaultKitRecoversTheDevice) {
    const std::string onePort = ProgramFolder() + "oneport.s1p";
    test::WriteFileBytes(onePort, "# MHz S RI R 50\n5 0.3 -0.4\n50 -0.6 0.2\n");
    TEmulatorConfig config;
    config.ErrorBox = TErrorBoxKind::Typical;
    config.DutFile = onePort;
    auto raw = [&](TDutKind kind, bool reverse, double hz, TPhasor* dutReflection = nullptr) {
        config.Dut = kind;
        const TSParameters s = TDeviceUnderTest::FromConfig(config)->At(hz);
        if (dutReflection) *dutReflection = reverse ? s.S22 : s.S11;
        return RawQuotient(s, ErrorTermsAt(config.ErrorBox, hz, reverse), false, reverse);
    };
    for (bool reverse : {false, true}) {
        for (double hz : {10e6, 22.5e6, 47e6}) {
            TPhasor expected;
            const TPhasor s = raw(TDutKind::Short, reverse, hz), o = raw(TDutKind::Open, reverse, hz),
                          l = raw(TDutKind::Load, reverse, hz), m = raw(TDutKind::File, reverse, hz, &expected);
            const TPhasor k = 1.0 / (l * (s + o) - 2.0 * s * o);
            const TPhasor b = k * l * (o - s), c = k * (2.0 * l - s - o), a = k * (o - s);
            const TPhasor corrected = (b - a * m) / (c * m - 1.0);
            EXPECT_NEAR(std::abs(corrected - expected), 0, 1e-9) << hz << " " << reverse;
            EXPECT_GT(std::abs(m - expected), 0.01) << "the raw reading is off";
        }
    }
}

}  // namespace
