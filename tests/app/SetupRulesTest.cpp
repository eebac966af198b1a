// The audio, close and miscellaneous rules of the hardware setup with the worked numbers.
#include "app/SetupRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace quib;

TEST(BufferRule, AtLeastOneSixtiethOfASecond) {
    struct Case {
        int32_t samples, rate;
        bool accepted;
    } cases[] = {
        {700, 48000, false}, {799, 48000, false}, {800, 48000, true}, {3000, 48000, true},
        {735, 44100, true},  {734, 44100, false}, {5, 300, true},     {4, 300, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBufferLongEnough(c.samples, c.rate), c.accepted) << c.samples << " at " << c.rate;
    EXPECT_EQ(BufferTooShortText(48000), "Buffer size must be >= 800 !");
    EXPECT_EQ(MinimumBufferSamples(44100), 735);
}

TEST(BufferRule, CaptureBufferAfterClose) {
    struct Case {
        int32_t buffer, rate, expected;
    } cases[] = {
        {3001, 48000, 3000},  // down to a multiple of 8
        {3000, 48000, 3000},
        {700, 48000, 800},    // shorter than 1/60 s: the minimum
        {807, 48000, 800},    // 800 is a multiple of 8 and exactly long enough
        {799, 48000, 800},    // 792 after rounding down is too short
        {12000, 192000, 12000},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptureBufferAfterSetup(c.buffer, c.rate), c.expected) << c.buffer;
}

TEST(TestCapture, BufferCoversFiftyMilliseconds) {
    struct Case {
        int32_t samplesPerPeriod, rate, expected;
    } cases[] = {
        {80, 48000, 2560},    // 320 * round(7.5) = 320 * 8
        {4, 48000, 2400},     // 16 * 150
        {2000, 48000, 8000},  // already longer than 50 ms: four periods
        {12, 300, 48},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestCaptureBufferSamples(c.samplesPerPeriod, c.rate), c.expected) << c.samplesPerPeriod;
}

TEST(IFAndSamplingTime, WorkedNumbers) {
    EXPECT_DOUBLE_EQ(IFForSamples(48000, 80), 600);
    EXPECT_DOUBLE_EQ(IFForSamples(48000, 4), 12000);
    // 3 + 3 + 80 samples at 48 kHz: 1.79 ms, above the warning limit.
    const double t = MinimumSamplingTimeMs(3, 3, 80, 48000);
    EXPECT_NEAR(t, 1.7917, 1e-4);
    EXPECT_GT(t, SamplingTimeWarningMs);
    EXPECT_LT(MinimumSamplingTimeMs(2, 2, 4, 48000), SamplingTimeWarningMs);
    EXPECT_EQ(IFForSamples(48000, 0), 0) << "no division by a zero period";
    EXPECT_EQ(SampleRateItemText(11025), "11025 Hz");
}

TEST(OverloadAndNoSyncChoices, RoundTripAndNormalisation) {
    for (int index = 0; index < 3; ++index) EXPECT_EQ(OverloadIndexForBits(OverloadBitsForIndex(index)), index);
    EXPECT_EQ(OverloadBitsForIndex(2), 3) << "immediately implies stopping";
    EXPECT_EQ(OverloadIndexForBits(2), 1) << "at once without stop shows one bit";

    for (int index = 0; index < 4; ++index) EXPECT_EQ(NoSyncIndexForPolicy(NoSyncPolicyForIndex(index)), index);
    struct Case {
        TNoSyncPolicy stored;
        int32_t index;
    } cases[] = {
        {{false, false, false}, 2}, {{true, false, false}, 0}, {{false, true, false}, 1},
        {{true, true, false}, 1},   {{false, false, true}, 3}, {{true, true, true}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(NoSyncIndexForPolicy(c.stored), c.index);
    // The handler then stores the item's own flags: a silent restart always stops and restarts.
    const TNoSyncPolicy silent = NoSyncPolicyForIndex(3);
    EXPECT_TRUE(silent.Stop && silent.Restart && silent.Silent);
}

TEST(OptionWord, BitsAndTheRFIVModeKeepsTheDevicesTestSetBits) {
    TOptionWordSettings s;
    s.TestSetAvailable = true;
    s.ControlTestSet = true;
    s.ControlS11S21 = true;
    s.TestSetDelay = 100;
    EXPECT_EQ(ComposeOptionWord(s), 0x00640000u | 1u | 4u | 8u);

    s.RFIVMode = true;
    s.DeviceWord = 0xFFFFFFFAu;  // device bits 0-2: 0b010
    s.LeftChannel = true;
    EXPECT_EQ(ComposeOptionWord(s), 0x00640000u | 2u | 8u | 16u);

    s.TestSetDelay = 32767;
    EXPECT_EQ(ComposeOptionWord(s) >> 16, 32767u);
    EXPECT_EQ(ComposeOptionWord(s) & 0x8000FFE0u, 0u) << "bits 5-15 and 31 stay 0";
    s.TestSetDelay = 32768;
    EXPECT_EQ(ComposeOptionWord(s) >> 16, 0u) << "a delay beyond 15 bits is not sent";
    s.TestSetDelay = -1;
    EXPECT_EQ(ComposeOptionWord(s) >> 16, 0u);
}

namespace {

std::vector<uint8_t> Frames16(const std::vector<std::pair<int16_t, int16_t>>& frames) {
    std::vector<uint8_t> bytes;
    for (auto [l, r] : frames)
        for (int16_t v : {l, r}) {
            bytes.push_back(uint8_t(v & 0xFF));
            bytes.push_back(uint8_t((v >> 8) & 0xFF));
        }
    return bytes;
}

}  // namespace

TEST(LevelDisplay, ScalesSamplesAndStartsExtremesAtTheFirstLeftSample) {
    TLevelBlock levels;
    const auto block = Frames16({{1000, -2000}, {2560, 512}, {-256, 300}});
    ReadLevelBlock(block, 16, 3, levels);
    EXPECT_EQ(levels.Left, (std::vector<int32_t>{131, 138, 127}));
    EXPECT_EQ(levels.Right, (std::vector<int32_t>{121, 130, 129}));
    EXPECT_EQ(levels.Min, -2000);
    EXPECT_EQ(levels.Max, 2560);

    // Extremes start at the block's first left sample, not at zero.
    ReadLevelBlock(Frames16({{5000, 6000}, {7000, 5500}}), 16, 2, levels);
    EXPECT_EQ(levels.Min, 5000);
    EXPECT_EQ(levels.Max, 7000);

    // A block shorter than the arrays: the rest stays on the centre line, nothing is read beyond.
    ReadLevelBlock(Frames16({{-32768, 32767}}), 16, 4, levels);
    ASSERT_EQ(levels.Left.size(), 4u);
    EXPECT_EQ(levels.Left[0], 0);
    EXPECT_EQ(levels.Right[0], 255);
    EXPECT_EQ(levels.Left[3], 128);
}

TEST(LevelDisplay, TuningStepIsOneLOWordStep) {
    EXPECT_DOUBLE_EQ(LOTuningStep(10, 12e6, 3), 10 * 12e6 * 3 / 4294967296.0);
    EXPECT_NEAR(LOTuningStep(10, 12e6, 3), 0.0838, 1e-4);
}

TEST(MiscSettings, TemperatureCorrectionAndStatistics) {
    EXPECT_EQ(TemperatureCorrectionText(337.5), "2.5");
    EXPECT_EQ(TemperatureCorrectionText(0), "340");
    EXPECT_EQ(TemperatureCorrectionText(339.96), "0");
    EXPECT_EQ(TemperatureCorrectionText(NoTemperatureCalibration), "-") << "no calibration: no number";

    EXPECT_EQ(SweepStatisticsText(0, 0, 0, 48000, 0), "No statistics available!");
    EXPECT_EQ(SweepStatisticsText(3, 480, 4800, 48000, 1234.4),
              "Sweep Statistics:\r\rmin sync delay time = 10 millisecs\rmax sync delay time = 100 millisecs\r"
              "average sweep time  = 1234 millisecs");
}

TEST(RateCalibration, PlanOfTheUSBMeasurement) {
    struct Case {
        int32_t rate, buffer;
        int32_t hundredths, maxBuffers, firstLimit;
    } cases[] = {
        {48000, 2400, 3002, 672, 11},  // n = 600, interval 30.025 s, u = 30.02 s
        {48000, 3000, 3003, 538, 9},   // n = 480: 30.03125 s
        {96000, 2400, 3001, 1343, 21}, // n = 1200: 30.0125 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buffer);
        const TRateCalPlan plan = PlanUSBRateCalibration(c.rate, c.buffer);
        EXPECT_EQ(plan.IntervalHundredths, c.hundredths);
        EXPECT_EQ(plan.MaxBuffers, c.maxBuffers);
        EXPECT_EQ(plan.FirstMarkBufferLimit, c.firstLimit);
    }
}

TEST(RateCalibration, MarksAndPlausibility) {
    // A step of more than a tenth of full scale is the mark, also across two blocks.
    std::vector<uint8_t> block(4 * 4, 0);
    const auto put = [&](int frame, int16_t right) {
        block[size_t(frame) * 4 + 2] = uint8_t(right);
        block[size_t(frame) * 4 + 3] = uint8_t(uint16_t(right) >> 8);
    };
    put(0, 100), put(1, 3300), put(2, 3400), put(3, 20000);
    int32_t last = 0;
    EXPECT_EQ(FindTimeMark(block, 4, false, 16, last), 3);  // 3200 is not above 3276
    EXPECT_EQ(last, 20000);
    EXPECT_EQ(FindTimeMark(block, 1, false, 16, last), 0);  // from the last block's 20000 down to 100
    EXPECT_EQ(FindTimeMark(block, 4, true, 16, last), -1);   // the silent left channel

    EXPECT_DOUBLE_EQ(MeasuredSampleRate(1000, 1000 + 1440960, 30020), 48000);
    EXPECT_TRUE(IsPlausibleSampleRate(47000, 48000));
    EXPECT_TRUE(IsPlausibleSampleRate(34000, 48000));
    EXPECT_FALSE(IsPlausibleSampleRate(30000, 48000));
}

TEST(DelayCalibration, PlanOfTheSwitching) {
    struct Case {
        int32_t rate;
        int32_t periodMs;
        double toneOnIF;
        int32_t buffer;
    } cases[] = {
        {48000, 2, 7500, 4089},     // trunc(2 * 71 * 0.001 * 48000 * 0.6)
        {192000, 1, 30000, 8179},
        {11025, 8, 11025 / 6.4, 3757},
    };
    for (const Case& c : cases) {
        const TDelayCalPlan plan = PlanDelayCalibration(c.rate, 1e6);
        EXPECT_EQ(plan.StepPeriodMs, c.periodMs);
        EXPECT_DOUBLE_EQ(plan.ToneOnLOHz - 1e6, c.toneOnIF);
        EXPECT_EQ(plan.CaptureBufferSamples, c.buffer);
    }
}

// The tone follows the switching 37 samples late: the correlation finds that lag; a silent input
// stays far below the peak a working instrument gives.
TEST(DelayCalibration, CorrelationFindsTheDelayAndTheDeadZone) {
    constexpr int32_t step = 96, delay = 37;
    std::vector<int64_t> steps(52);
    for (int i = 0; i < 52; ++i) steps[size_t(i)] = 300 + int64_t(i) * step;
    std::vector<int32_t> reference(size_t(steps[51] + 400), 0);
    for (int k = 0; k <= 25; ++k)
        for (int64_t s = steps[size_t(2 * k)]; s <= steps[size_t(2 * k + 1)]; ++s)
            reference[size_t(s + delay)] = (s % 2 ? 1 : -1) * 12000;
    const TDelayCorrelation found = CorrelateDelay(reference, steps, 16);
    EXPECT_EQ(found.Delay, delay);
    EXPECT_GE(found.Max, DelayCalMinPeak);
    EXPECT_EQ(found.Curve.size(), size_t(DelayCalMaxLag + 1));

    const std::vector<int32_t> silent(reference.size(), 3);
    EXPECT_LT(CorrelateDelay(silent, steps, 16).Max, DelayCalMinPeak);

    const std::vector<int8_t> reduced{0, 1, -2, 5, -60, 100, 3};
    EXPECT_EQ(DeadZoneOf(reduced), 4 + 16);
}

TEST(RateCalibration, PlanOfTheParallelPortMeasurement) {
    struct Case {
        int32_t rate, buffer;
        int32_t maxBuffers, firstLimit;
        int64_t endOffset;
        double toneOffset;
    } cases[] = {
        {48000, 2400, 672, 11, 670 * 2400 + 800, 7500},      // 1584000 div 2400 + 12
        {44100, 3000, 497, 8, 495 * 3000 + 1000, 6890.625},  // round(33 * 44100) div 3000 + 12
        {192000, 8000, 804, 13, 802 * 8000 + 2666, 19000},   // the tone offset stops at 19 kHz
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const TLPTRateCalPlan plan = PlanLPTRateCalibration(c.rate, c.buffer);
        EXPECT_EQ(plan.MaxBuffers, c.maxBuffers);
        EXPECT_EQ(plan.FirstMarkBufferLimit, c.firstLimit);
        EXPECT_EQ(plan.EndOffsetSamples, c.endOffset);
        EXPECT_DOUBLE_EQ(plan.ToneOffsetHz, c.toneOffset);
    }
    EXPECT_EQ(PlanLPTRateCalibration(48000, 0).MaxBuffers, 0);
}

// Counter times become sample positions relative to the capture start, also when the absolute
// counter is far beyond what 32 bits hold in samples.
TEST(DelayCalibration, StepTimesBecomeSamplePositions) {
    const int64_t start = 1'000'000'000'000'000;  // about eleven days of uptime in ns
    const std::vector<int64_t> ticks{start, start + 1'000'000, start + 2'010'417};
    EXPECT_EQ(StepTicksToPositions(ticks, 48000, 1'000'000'000), (std::vector<int64_t>{0, 48, 97}));
    EXPECT_EQ(StepTicksToPositions(ticks, 48000, 0), (std::vector<int64_t>{0, 0, 0}));
}

TEST(DelayCalibration, DisplayCurveAndReducedSamples) {
    const std::vector<int32_t> curve{0, 950, 1900, 1901};
    EXPECT_EQ(CorrelationDisplayCurve(curve, 1901), (std::vector<int32_t>{975, 500, 25, 25}));
    EXPECT_TRUE(CorrelationDisplayCurve(curve, 949).empty());  // no peak: nothing to scale by
    const std::vector<int32_t> samples{-32768, -257, 255, 32767};
    EXPECT_EQ(ReduceToBytes(samples, 16), (std::vector<int8_t>{-128, -1, 0, 127}));
    EXPECT_EQ(ReduceToBytes(std::vector<int32_t>{-8388608, 65536}, 24), (std::vector<int8_t>{-128, 1}));
}
