#include "measure/SweepSettings.h"

#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

const auto Network = TSweepDialogKind::Network;
const auto SpectrumAnalyzer = TSweepDialogKind::SpectrumAnalyzer;

// 48 kHz audio, 2 samples skipped at each end of a point, 4 samples per IF period.
void StandardAudio(int32_t controlMode) {
    App.ControlMode = controlMode;
    App.SampleRate = 48000;
    Sweep.Presamples = 2;
    Sweep.Postsamples = 2;
    Sweep.SamplesPerPeriod = 4;
    Instrument.USBMinTimerMult = 30;
}

}  // namespace

TEST(SweepSettings, SliderPositionToTimePerPoint) {
    struct Case {
        int32_t position;
        double ms;
    } cases[] = {{0, 0},     {25, 1},     {100, 4},    {150, 7},    {200, 10},  {250, 25},
                 {300, 40},  {350, 70},   {400, 100},  {401, 100},  {409, 100}, {410, 170},
                 {419, 170}, {420, 340},  {430, 340}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(DialogSliderToMs(c.position), c.ms) << c.position;
}

TEST(SweepSettings, USBTimerOfEachPosition) {
    StandardAudio(2);
    struct Case {
        int32_t position;
        uint16_t count;
        uint8_t prescaler;
        uint8_t gapPoints;
    } cases[] = {
        {0, 1, 30, 63},     // 0 ms: the smallest prescaler, 0.16 ms
        {9, 1, 63, 30},     // 0.36 ms: the count rounds to 0
        {25, 1, 125, 16},   // 1 ms: 0.667 ms per point, 15.5 settling points round to 16
        {405, 150, 125, 1}, // 100 ms
        {410, 255, 125, 1}, // 170 ms
        {420, 512, 125, 1}, // 340 ms
    };
    for (const Case& c : cases) {
        const TTimeSliderResult r = ApplyTimeSliderPosition(c.position, Network);
        EXPECT_FALSE(r.Critical) << c.position;
        EXPECT_EQ(Sweep.TimePerPointCount, c.count) << c.position;
        EXPECT_EQ(Sweep.TimerPrescaler, c.prescaler) << c.position;
        EXPECT_DOUBLE_EQ(Sweep.TimePerPointMs, c.prescaler * c.count / 187.5) << c.position;
        EXPECT_EQ(Instrument.USBGapPoints, c.gapPoints) << c.position;
        EXPECT_DOUBLE_EQ(Sweep.DialogTimePerPoint, Sweep.TimePerPointMs) << c.position;
        EXPECT_EQ(Sweep.NetworkSliderPos, c.position);
    }
}

TEST(SweepSettings, TextsOfBothInterfaces) {
    StandardAudio(2);
    Sweep.NumPoints = 200;
    Sweep.USBReloadNeeded = false;
    TTimeSliderResult usb = ApplyTimeSliderPosition(25, Network);
    EXPECT_TRUE(Sweep.USBReloadNeeded);
    EXPECT_EQ(usb.TimePerPointText, "Time per data point =     1.00 ms");  // the slider's time, not 0.667
    EXPECT_EQ(usb.SweepTimeText, "Time per sweep      =     0.20 secs");
    EXPECT_EQ(usb.Status, "");

    StandardAudio(0);
    const TTimeSliderResult lpt = ApplyTimeSliderPosition(100, Network);
    EXPECT_EQ(Sweep.PointTimeMs, 5);  // 0.99 * 4 + 1 rounded
    EXPECT_DOUBLE_EQ(Sweep.DialogTimePerPoint, 5);
    EXPECT_EQ(lpt.TimePerPointText, "Time per data point ~ 5 ms");
    EXPECT_EQ(lpt.SweepTimeText, "Time per sweep ~ 1 secs");

    App.ControlMode = 5;  // no interface with a timing: only the position is kept
    const TTimeSliderResult none = ApplyTimeSliderPosition(77, Network);
    EXPECT_FALSE(none.Timed);
    EXPECT_EQ(Sweep.NetworkSliderPos, 77);
}

TEST(SweepSettings, LongSweepWarnsButIsKept) {
    StandardAudio(2);
    Sweep.NumPoints = 400;
    const TTimeSliderResult r = ApplyTimeSliderPosition(400, Network);  // 100 ms, 40 s
    EXPECT_FALSE(r.Critical);
    EXPECT_EQ(r.Status, "WARNING: Sweep time exceeds valid timing calibration!");
    EXPECT_EQ(Sweep.NetworkSliderPos, 400);
    // The spectrum analyzer's dialog shows no such warning.
    EXPECT_EQ(ApplyTimeSliderPosition(400, SpectrumAnalyzer).Status, "");
}

TEST(SweepSettings, TooFewSamplesMovesTheSliderToTheFastestSafePosition) {
    StandardAudio(2);
    Sweep.NetworkSliderPos = 200;
    Sweep.Presamples = 50;
    Sweep.Postsamples = 50;
    // 100 samples skipped: a point needs 104 samples, 4 counts of the timer (2.667 ms); position
    // 74 gives 3 counts, 75 the first with 4.
    TTimeSliderResult r = ApplyTimeSliderPosition(10, Network);
    EXPECT_TRUE(r.Critical);
    EXPECT_EQ(r.Position, 75);
    EXPECT_EQ(r.Status, "Critical timing! Increase time per datapoint or decrease pre/postsamples.");
    EXPECT_EQ(r.TimePerPointText, "");
    EXPECT_EQ(Sweep.TimePerPointCount, 4) << "the timing of the position the search stopped at";
    EXPECT_EQ(Sweep.NetworkSliderPos, 200) << "the position is not stored";

    Sweep.Presamples = Sweep.Postsamples = 2;
    Sweep.SamplesPerPeriod = 40;  // 0.16 ms leaves 4 samples: less than one IF period
    r = ApplyTimeSliderPosition(0, Network);
    EXPECT_EQ(r.Status, "Critical timing! Increase time per datapoint or IF frequency.");
    EXPECT_GT(r.Position, 0);

    Sweep.Presamples = 1000000;  // nothing passes
    EXPECT_EQ(ApplyTimeSliderPosition(100, Network).Position, 401);
    EXPECT_EQ(ApplyTimeSliderPosition(100, SpectrumAnalyzer).Position, 400);
}

TEST(SweepSettings, ParallelPortSampleBudget) {
    StandardAudio(0);
    // Position 100: 5 ticks; the point holds MsToSamples(4.98) = 239 samples, 235 without the
    // skipped ones, 232 in whole groups of 4. 233 skipped samples leave nothing.
    Sweep.Presamples = 2;
    Sweep.Postsamples = 2 + 228;
    EXPECT_FALSE(ApplyTimeSliderPosition(100, Network).Critical);  // 4 samples left
    Sweep.Postsamples = 2 + 232;
    EXPECT_TRUE(ApplyTimeSliderPosition(100, Network).Critical);
}

TEST(SweepSettings, SpectrumAnalyzerKeepsItsOwnPosition) {
    StandardAudio(2);
    App.OperationMode = 3;
    Sweep.DialogTimePerPoint = 7;
    ApplyTimeSliderPosition(120, SpectrumAnalyzer);
    EXPECT_EQ(Sweep.SASliderPos, 120);
    EXPECT_EQ(Sweep.TimeSliderPos, 120);
    EXPECT_DOUBLE_EQ(Sweep.DialogTimePerPoint, 7) << "only the network dialog keeps its time";
    ApplyTimeSliderPosition(130, Network);
    EXPECT_EQ(Sweep.NetworkSliderPos, 130);
    EXPECT_EQ(Sweep.TimeSliderPos, 120) << "the current mode's position belongs to the spectrum analyzer";
}

TEST(SweepSettings, NumericTimeInputFindsThePosition) {
    StandardAudio(0);  // every position passes the sample check
    struct Case {
        double wanted;
        int32_t position;
        int32_t ticks;
    } cases[] = {{7, 125, 6}, {10, 177, 10}};
    for (const Case& c : cases) {
        const TTimeSliderResult r = SearchTimeSliderPosition(c.wanted, 48);
        EXPECT_EQ(r.Position, c.position) << c.wanted;
        EXPECT_EQ(Sweep.PointTimeMs, c.ticks) << c.wanted;
        EXPECT_EQ(Sweep.NetworkSliderPos, c.position) << c.wanted;
    }
}

TEST(SweepSettings, StoredTimesRoundToHundredths) {
    EXPECT_DOUBLE_EQ(RoundStoredTime(0.6666667), 0.67);
    EXPECT_DOUBLE_EQ(RoundStoredTime(4), 4);
    EXPECT_DOUBLE_EQ(RoundStoredTime(2.125), 2.12);  // an exact half goes to the even neighbour
}

TEST(SweepSettings, PointCountTexts) {
    App.InstrumentType = 3;
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"", false}, {"0", false}, {"65001", false}, {"12x", false},
                 {"1", true},  {"65000", true}};
    for (const Case& c : cases) {
        int32_t n = -7;
        std::string status;
        EXPECT_EQ(CheckPointCountText(c.text, n, status), c.accepted) << c.text;
        if (c.accepted)
            EXPECT_EQ(IntToStr(n), c.text);
        else
            EXPECT_EQ(status, "Not an allowed number of datapoints! 1<=n<=65000") << c.text;
    }
}

TEST(SweepSettings, WhichDialogTakesPointCounts) {
    struct Case {
        int32_t instrument, mode;
        bool network, spectrum;
    } cases[] = {{3, 0, true, false}, {3, 4, true, false}, {3, 3, false, true}, {-1, 0, false, false}, {-5, 3, false, false}};
    for (const Case& c : cases) {
        App.InstrumentType = c.instrument;
        App.OperationMode = c.mode;
        EXPECT_EQ(PointCountDialogActive(TSweepDialogKind::Network), c.network) << c.instrument << " " << c.mode;
        EXPECT_EQ(PointCountDialogActive(TSweepDialogKind::SpectrumAnalyzer), c.spectrum) << c.instrument << " " << c.mode;
    }
}

TEST(SweepSettings, ApplyPointCountRebuildsTheArraysOnce) {
    Sweep.NumPoints = 11;
    AllocatePointArrays();
    Sweep.USBReloadNeeded = false;
    EXPECT_FALSE(ApplyPointCount(11, Network));
    EXPECT_TRUE(Sweep.USBReloadNeeded) << "even the same count marks the sweep for loading";
    EXPECT_TRUE(ApplyPointCount(21, Network));
    EXPECT_EQ(Sweep.NumPoints, 21);
    EXPECT_EQ(Sweep.NetworkNumPoints, 21);
    EXPECT_EQ(Sweep.Frequencies.size(), 21u);
    EXPECT_TRUE(ApplyPointCount(31, SpectrumAnalyzer));
    EXPECT_EQ(Sweep.SANumPoints, 31);
    EXPECT_EQ(Sweep.NetworkNumPoints, 21);
}

TEST(SweepSettings, OffsetModeSwitchesTheReferenceChannel) {
    Core.OffsetPlan = {2, 0, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(SelectOffsetSweepMode(1), "Reference channel DEactivated!");
    EXPECT_TRUE(Sweep.NoRef);
    EXPECT_EQ(Core.FrequencyPlan[0], 2) << "the offset plan is in force";
    EXPECT_EQ(SelectOffsetSweepMode(0), "Reference channel REactivated!");
    EXPECT_FALSE(Sweep.NoRef);
    EXPECT_EQ(Core.FrequencyPlan[0], 1);
}

TEST(SpectrumAnalyzerSettings, ResolutionBandwidths) {
    const std::vector<std::string> expected{"250 Hz",  "750 Hz",   "2500 Hz",  "5000 Hz",  "7500 Hz", "9188 Hz",
                                            "13333 Hz", "18375 Hz", "26667 Hz", "36750 Hz", "40000 Hz"};
    EXPECT_EQ(ResolutionBandwidthItems(), expected);  // 9187.5 rounds to the even neighbour
}

TEST(SpectrumAnalyzerSettings, PointSpacingAgainstTheBandwidth) {
    Sweep.NumPoints = 201;
    Sweep.FStart = 10e6;
    Sweep.FStop = 11e6;
    const int32_t rbw5000 = FindSampleRateIndex(6000), rbw2500 = FindSampleRateIndex(3000);
    TPointSpacingText t = PointSpacingText(rbw5000);
    EXPECT_FALSE(t.Warning);
    EXPECT_EQ(t.Text, "Point spacing = 4.975 kHz <= Res. Bandwidth = 5 kHz");
    t = PointSpacingText(rbw2500);
    EXPECT_TRUE(t.Warning);
    EXPECT_EQ(t.Text, "Warning: Point spacing = 4.975 kHz > Res. Bandwidth = 2.5 kHz");
}

TEST(SpectrumAnalyzerSettings, OffsetsAndScheme) {
    EXPECT_TRUE(SetSALevelOffsetText("-100"));
    EXPECT_DOUBLE_EQ(Sweep.SALevelFactor, 1e-5);
    EXPECT_FALSE(SetSALevelOffsetText("-1o0"));
    EXPECT_DOUBLE_EQ(Sweep.SA_Offset_dB, -100);

    App.OperationMode = 3;
    App.SASubMode = 0;
    EXPECT_TRUE(SetSAFrequencyOffsetText("10.7"));
    EXPECT_DOUBLE_EQ(Sweep.SA_F_Offset, 10.7e6);
    EXPECT_DOUBLE_EQ(Core.FrequencyPlan[4], 10.7e6) << "the receiver's plan follows the offset";

    EXPECT_FALSE(SelectSASubMode(0));
    EXPECT_TRUE(SelectSASubMode(1));
    EXPECT_EQ(App.SASubMode, 1);
    EXPECT_DOUBLE_EQ(Core.FrequencyPlan[1], -10.7e6);
}

TEST(SpectrumAnalyzerSettings, CaptureRateKeepsTheMeasuredRateFactor) {
    App.OperationMode = 3;
    App.NominalSampleRate = 48000;
    App.SampleRate = 48048;  // measured 1.001 times the nominal rate
    App.NormBufferSize = 0.0625;
    Sweep.SamplesPerPeriod = 4;
    SelectCaptureSampleRate(FindSampleRateIndex(11025));
    EXPECT_EQ(Sweep.SA_SampleRate, 11025);
    EXPECT_EQ(App.NominalSampleRate, 11025);
    EXPECT_DOUBLE_EQ(App.SampleRate, 11025 * 1.001);
    EXPECT_DOUBLE_EQ(App.IFFrequency, App.SampleRate / 4);
    EXPECT_EQ(Sweep.NominalBufferFrames, 689);  // 689.0625
    ApplyResolutionBandwidth();
    EXPECT_EQ(App.CaptureBufferSamples, 688);
}
