#include "measure/AudioAnalysis.h"

#include "core/ComplexMath.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "instrument/CaptureThread.h"
#include "measure/CaptureTiming.h"
#include "measure/DspWindows.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/MeasureViews.h"
#include "tests/support/ProgramState.h"
#include "tests/support/StandInMainWindow.h"
#include "tests/support/SyntheticIF.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace quib;
using quib::test::TIFPoint;
using quib::test::TSyntheticIF;
using quib::test::TTestSweep;

namespace {

constexpr double Pi = std::numbers::pi;

TComplex Polar(double mag, double deg) { return MakePolar(mag, deg * Pi / 180); }

// Reading Got equals Expected within 0.01 dB and 0.1 degree.
void ExpectReading(const TComplex& got, const TComplex& expected, const std::string& what) {
    const double db = 20 * std::log10(AbsComplex(got) / AbsComplex(expected));
    double deg = ArgComplexDeg(got) - ArgComplexDeg(expected);
    deg = std::remainder(deg, 360.0);
    EXPECT_LT(std::abs(db), 0.01) << what << ": " << db << " dB";
    EXPECT_LT(std::abs(deg), 0.1) << what << ": " << deg << " degrees";
}

TComplex DataSpace(int32_t block, int32_t point) { return Sweep.DataSpaces[block * Sweep.NumPoints + point]; }

// Points with phasors that differ in magnitude and phase from point to point; the reference is
// half full scale with a phase of its own. The smallest measurement stays above 3 % of full
// scale: with four samples per period the samples' rounding does not average out, and half an
// LSB must stay well inside 0.01 dB.
std::vector<TIFPoint> VariedPoints(int32_t count, double maxMagnitude = 1.2) {
    std::vector<TIFPoint> points;
    for (int32_t i = 0; i < count; ++i) {
        const double mag = maxMagnitude * (0.1 + 0.9 * i / std::max(count - 1, 1));
        points.push_back({Polar(0.5, 20 + 7 * i), Polar(0.5 * mag, -170 + 37 * i)});
    }
    return points;
}

TComplex Quotient(const TIFPoint& p) {
    TComplex q;
    DivComplex(p.Meas, p.Ref, q);
    return q;
}

std::string StatisticsFile() { return test::ReadFileBytes(ProgramFolder() + "statistics"); }

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The main window and the remote stream as the analysis sees them, and the analyzer that the
// delayed starts go to.
struct TWindows {
    TWindows() { Analyzer.Open(); }
    // The instrument's start requests: the delayed starts of the sweep.
    size_t DelayedStarts() const { return Analyzer.Fake->TransfersOf(13).size(); }
    test::TRecordingAudioAnalysisView Main;
    test::TRecordingRemote Remote;
    test::TFakeUSBDevice Analyzer;
};

class AudioAnalysis : public ::testing::Test {
protected:
    void SetUp() override {
        Messages = new TMessageWindow(&Window, [this](TMessage& m) {
            if (m.Msg == WM_SWEEP_DONE) Done.push_back(m.WParam);
        });
        StartCase();
    }

    // A fresh program state, messages and statistics file for the next case of a table.
    void StartCase() {
        test::ResetProgramState();
        Core.PerfFrequency = 1000000000;
        App.MainWindowHandle = Messages->Handle();
        QCoreApplication::sendPostedEvents();
        Done.clear();
        std::remove((ProgramFolder() + "statistics").c_str());
    }

    void TearDown() override {
        SetAudioAnalysisView(nullptr);
        CloseRawDumps();
    }

    // The sweep-done messages posted so far.
    std::vector<intptr_t> SweepDone() {
        QCoreApplication::sendPostedEvents();
        return Done;
    }

    // Feeds the stream to the main channel buffer by buffer from buffer First until the channel
    // ends or 200 buffers were fed; the number of the next buffer.
    int FeedMain(const TSyntheticIF& s, int first = 0) {
        const int32_t frames = App.CaptureBufferSamples;
        int b = first;
        for (; b < first + 200 && Sweep.AnalysisActive; ++b) ProcessMainAudioBuffer(s.Frames(int64_t(b) * frames, frames));
        return b;
    }

    // A sweep of the default test timing whose points all carry Points, pulse at PulseFrame.
    TSyntheticIF Stream(int64_t pulseFrame, const std::vector<TIFPoint>& points) {
        TSyntheticIF s;
        s.FollowSweep(pulseFrame);
        s.Points = points;
        return s;
    }

    QObject Window;
    TMessageWindow* Messages = nullptr;
    std::vector<intptr_t> Done;
};

}  // namespace

TEST_F(AudioAnalysis, SyncFoundAtTheRightFrameAcrossBuffersAndRingWrap) {
    // Buffers of 960 frames in a ring of 8 (7680 frames). The pulse lasts 8 frames; a buffer's
    // last frame is never examined, so a pulse starting there is found one frame later.
    struct Case { int64_t pulse, sync; } cases[] = {
        {100, 100}, {958, 958}, {959, 960}, {960, 960}, {7679, 7680}, {8000, 8000}, {20000, 20000},
    };
    for (const auto& c : cases) {
        StartCase();
        PrepareSweep(TTestSweep{});
        const auto points = VariedPoints(Sweep.NumPoints);
        const TSyntheticIF s = Stream(c.pulse, points);
        FeedMain(s);
        EXPECT_EQ(Sweep.SyncSample, c.sync) << c.pulse;
        EXPECT_EQ(Sweep.AudioDelay, c.sync) << c.pulse;
        EXPECT_EQ(Sweep.StopSample, c.sync + Sweep.SweepSamples) << c.pulse;
        EXPECT_EQ(Sweep.SyncSampleMax, c.sync);
        EXPECT_EQ(Sweep.SyncSampleMin, c.sync);
        EXPECT_EQ(Sweep.SweepPoint, Sweep.NumPoints) << c.pulse;
        EXPECT_FALSE(Sweep.AnalysisActive);
        EXPECT_EQ(SweepDone(), std::vector<intptr_t>{SweepDoneComplete}) << c.pulse;
        for (int32_t i = 0; i < Sweep.NumPoints; ++i)
            ExpectReading(DataSpace(0, i), Quotient(points[i]), "pulse " + std::to_string(c.pulse) + " point " + std::to_string(i));
    }
}

TEST_F(AudioAnalysis, BufferMessagesAsTheCaptureThreadPostsThem) {
    PrepareSweep(TTestSweep{});
    const auto points = VariedPoints(Sweep.NumPoints);
    const TSyntheticIF s = Stream(300, points);
    QObject mainWindow;
    auto* receiver = new TMessageWindow(&mainWindow, [](TMessage& m) { ProcessAudioMessage(m); });
    const int32_t frames = App.CaptureBufferSamples;
    for (int b = 0; b < 4; ++b) {
        TCapBuffer block = s.Frames(int64_t(b) * frames, frames);
        const intptr_t size = static_cast<intptr_t>(block.size());
        PostMessage(receiver->Handle(), WM_MAIN_AUDIO, b, size, MakeMessageBlock(std::move(block)));
    }
    QCoreApplication::sendPostedEvents();  // the buffers; the sweep-done message follows them
    EXPECT_EQ(SweepDone(), std::vector<intptr_t>{SweepDoneComplete});
    ASSERT_EQ(Sweep.SweepPoint, Sweep.NumPoints);
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) ExpectReading(DataSpace(0, i), Quotient(points[i]), "point " + std::to_string(i));
}

// A buffer that was still queued when its recording was stopped reaches the window after the
// next sweep has been prepared: it must neither start the instrument nor enter the new ring.
TEST_F(AudioAnalysis, BufferOfAStoppedRecordingIsDropped) {
    TWindows view;
    PrepareSweep(TTestSweep{});
    const TSyntheticIF s = Stream(300, VariedPoints(Sweep.NumPoints));
    QObject mainWindow;
    auto* receiver = new TMessageWindow(&mainWindow, [](TMessage& m) { ProcessAudioMessage(m); });
    const int32_t frames = App.CaptureBufferSamples;
    ASSERT_FALSE(CaptureThreadMain);  // the recording that posted it is gone
    PostMessage(receiver->Handle(), WM_MAIN_AUDIO, 7, frames, std::make_unique<TCapturedBuffer>(s.Frames(0, frames), 12345));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.DelayedStarts(), 0u);
    EXPECT_EQ(Sweep.MainSamplesReceived, 0);
    EXPECT_TRUE(Sweep.MainFirstBuffer) << "the next buffer is still the sweep's first";

    // The sweep's own first buffer starts the instrument.
    ProcessMainAudioBuffer(s.Frames(0, frames));
    EXPECT_EQ(view.DelayedStarts(), 1u);
    EXPECT_EQ(Sweep.MainSamplesReceived, frames);
}

// The detector's window: the weights of the chosen window over the point's frames, applied to
// the point under detection when the windowing choice asks for it.
TEST_F(AudioAnalysis, WindowWeightsAndTheSamplesTheyWeigh) {
    Sweep.SamplesPerPeriod = 4;
    Sweep.PeriodsPerPoint = 5;
    for (int32_t type = 0; type <= 4; ++type) {
        Sweep.AnalysisWindow = type;
        for (int32_t i : {0, 3, 10, 19})
            EXPECT_DOUBLE_EQ(AnalysisWindowWeight(i), type == 0 ? 1.0 : WindowValue(type, i, 20, false))
                << "window " << type << " frame " << i;
    }
    Sweep.AnalysisWindow = 4;
    const double w = WindowValue(4, 3, 20, false);
    ASSERT_LT(w, 0.9);
    Sweep.Frequencies = {40000, 40001};
    struct Case { int32_t windowing, point; double expected; } cases[] = {
        {0, 0, 2.0}, {1, 0, 2.0 * w}, {1, 1, 2.0}, {2, 1, 2.0 * w},
    };
    for (const Case& c : cases) {
        Sweep.AnalysisWindowing = c.windowing;
        Sweep.SweepPoint = c.point;
        EXPECT_DOUBLE_EQ(WindowedSample(3, 2.0), c.expected) << "windowing " << c.windowing << " point " << c.point;
    }
}

TEST_F(AudioAnalysis, SyncThresholdOnTheReferenceChannelOnly) {
    struct Case { int32_t bits; bool left; } cases[] = {{8, true}, {16, false}, {24, true}};
    for (const auto& c : cases) {
        App.Resolution = c.bits;
        App.AudioBuffers = 1;
        App.CaptureBufferSamples = 16;
        Sweep.LeftChannel = c.left;
        const int32_t threshold = (1 << (c.bits - 1)) / 10;  // 12, 3276, 838860
        auto ringWith = [&](std::vector<std::pair<int, int32_t>> refSamples, std::vector<std::pair<int, int32_t>> measSamples) {
            std::vector<int32_t> ref(16, 0), meas(16, 0);
            for (auto [k, v] : refSamples) ref[k] = v;
            for (auto [k, v] : measSamples) meas[k] = v;
            std::string bytes;
            for (int k = 0; k < 16; ++k) {
                test::AppendSampleBytes(bytes, c.left ? ref[k] : meas[k], c.bits);
                test::AppendSampleBytes(bytes, c.left ? meas[k] : ref[k], c.bits);
            }
            Sweep.MainCaptureBuffer.assign(bytes.begin(), bytes.end());
        };
        ringWith({{5, threshold}, {7, -threshold}, {9, -threshold - 1}}, {{2, threshold * 5}});
        EXPECT_EQ(FindSyncMain(0), 9) << c.bits;
        ringWith({{4, threshold + 1}}, {});
        EXPECT_EQ(FindSyncMain(0), 4) << c.bits;
        ringWith({{15, threshold * 5}}, {});  // the buffer's last frame
        EXPECT_EQ(FindSyncMain(0), -1) << c.bits;
        ringWith({}, {{3, threshold * 5}});
        EXPECT_EQ(FindSyncMain(0), -1) << c.bits;
    }
}

TEST_F(AudioAnalysis, NoSyncPolicies) {
    // The instrument's pulse is missing; its tones come where the previous sweep's pulse was.
    struct Case {
        const char* what;
        bool stop, restart, silent;
        uint8_t prescaler;       // below 125: the instrument cannot interrupt its sweep
        bool pointsMeasured;
        bool noSyncFlag;
        bool stopAfterSweep;
    } cases[] = {
        {"continue on no sync", false, false, false, 125, true, true, false},
        {"stop on no sync", true, false, false, 125, false, true, false},
        {"restart on no sync", true, true, false, 125, false, true, false},
        {"silent restart on nosync", true, true, true, 125, false, false, false},
        {"stop, sweep not interruptible", true, false, false, 63, true, true, true},
    };
    for (const auto& c : cases) {
        StartCase();
        Sweep.StopOnNosync = c.stop;
        Sweep.RestartOnNosync = c.restart;
        Sweep.SilentNoSync = c.silent;
        Sweep.TimerPrescaler = c.prescaler;
        Sweep.SyncSample = 500;  // the previous sweep's pulse
        PrepareSweep(TTestSweep{});
        Sweep.SyncTimeLimit = 3 * App.CaptureBufferSamples;
        // A reference below the sync threshold, so that nothing but the missing pulse could
        // have marked the sweep's start.
        auto points = VariedPoints(Sweep.NumPoints);
        for (TIFPoint& p : points) p.Ref = Polar(0.09, ArgComplexDeg(p.Ref));
        TSyntheticIF s = Stream(500, points);
        s.DrawPulse = false;

        ProcessMainAudioBuffer(s.Frames(0, App.CaptureBufferSamples));
        EXPECT_EQ(Sweep.AudioDelay, AudioDelayUnknown) << c.what;  // before the limit: no point can be complete
        EXPECT_EQ(Sweep.SweepPoint, 0) << c.what;
        FeedMain(s, 1);

        EXPECT_EQ(Sweep.SyncSample, -2) << c.what;
        EXPECT_EQ(Sweep.NoSyncFlag, c.noSyncFlag) << c.what;
        EXPECT_EQ(Sweep.StopAfterSweep, c.stopAfterSweep) << c.what;
        EXPECT_EQ(SweepDone(), std::vector<intptr_t>{SweepDoneComplete}) << c.what;
        EXPECT_EQ(CountOf(StatisticsFile(), "No Sync Found: Main"), 1) << c.what;
        if (c.pointsMeasured) {
            EXPECT_EQ(Sweep.AudioDelay, 500) << c.what;
            EXPECT_EQ(Sweep.StopSample, 500 + Sweep.SweepSamples) << c.what;
            ASSERT_EQ(Sweep.SweepPoint, Sweep.NumPoints) << c.what;
            for (int32_t i = 0; i < Sweep.NumPoints; ++i) ExpectReading(DataSpace(0, i), Quotient(points[i]), c.what);
        } else {
            EXPECT_EQ(Sweep.StopSample, 0) << c.what;
            EXPECT_EQ(Sweep.SweepPoint, 0) << c.what;
        }
    }
}

TEST_F(AudioAnalysis, OverloadOfThePhasorPathAndItsPolicies) {
    struct Case {
        const char* what;
        double level;            // of the measurement channel, fraction of full scale (clipped at 1)
        bool atOnce;
        uint8_t prescaler;
        bool overload;
        intptr_t done;
        bool allPoints;
    } cases[] = {
        {"below the level", 0.65, true, 125, false, SweepDoneComplete, true},
        {"flag only", 1.3, false, 125, true, SweepDoneComplete, true},
        {"immediate stop", 1.3, true, 125, true, SweepDoneOverload, false},
        {"immediate stop, sweep not interruptible", 1.3, true, 63, true, SweepDoneComplete, true},
    };
    for (const auto& c : cases) {
        StartCase();
        Sweep.StopAtOnceOnOverload = c.atOnce;
        Sweep.StopOnOvld = c.atOnce;
        Sweep.TimerPrescaler = c.prescaler;
        PrepareSweep(TTestSweep{});
        std::vector<TIFPoint> points(Sweep.NumPoints, TIFPoint{Polar(0.5, 0), Polar(c.level, 45)});
        FeedMain(Stream(300, points));

        EXPECT_EQ(Sweep.OverloadFlag, c.overload) << c.what;
        EXPECT_EQ(CountOf(StatisticsFile(), "Overload"), c.overload ? 1 : 0) << c.what;
        EXPECT_EQ(SweepDone(), std::vector<intptr_t>{c.done}) << c.what;
        EXPECT_EQ(Sweep.StopAfterSweep, c.overload && c.atOnce && c.prescaler < 125) << c.what;
        EXPECT_EQ(Sweep.SweepPoint == Sweep.NumPoints, c.allPoints) << c.what;
        EXPECT_FALSE(Sweep.AnalysisActive) << c.what;
    }
}

TEST_F(AudioAnalysis, PointWindowsStartAtTheirTickAndWaitForTheFrameAfterThem) {
    PrepareSweep(TTestSweep{});
    const auto points = VariedPoints(Sweep.NumPoints);
    const TSyntheticIF s = Stream(100, points);
    const int64_t ringFrames = int64_t(App.AudioBuffers) * App.CaptureBufferSamples;
    Sweep.MainCaptureBuffer = s.Frames(0, ringFrames);
    Sweep.AudioDelay = 100;
    Sweep.SyncSample = 100;

    // Point i's tone starts 3 + i point times (96 frames each) after the pulse; the window skips
    // two presamples and covers 23 IF periods of 4 frames.
    const int32_t n = Sweep.SamplesPerPeriod * Sweep.PeriodsPerPoint;
    ASSERT_EQ(n, 92);
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) {
        int64_t start = 0;
        ASSERT_TRUE(PointStartSample(i, start));
        EXPECT_EQ(start, 100 + 96 * (3 + i) + 2) << i;
    }
    int64_t start0 = 0;
    PointStartSample(0, start0);
    // The window's last frame is Start + N - 1; the point waits while that is the last frame received.
    Sweep.MainSamplesReceived = static_cast<int32_t>(start0 + n);
    DetectMainPoints();
    EXPECT_EQ(Sweep.SweepPoint, 0);
    Sweep.MainSamplesReceived += 1;
    DetectMainPoints();
    EXPECT_EQ(Sweep.SweepPoint, 1);
    ExpectReading(DataSpace(0, 0), Quotient(points[0]), "point 0");
    // A point without a start tick is never detected.
    Instrument.PointStartTicks.resize(3);
    Sweep.MainSamplesReceived = static_cast<int32_t>(ringFrames);
    DetectMainPoints();
    EXPECT_EQ(Sweep.SweepPoint, 3);
}

TEST_F(AudioAnalysis, PhasorOfAWindowStartingOnAPeriod) {
    // A channel carrying A cos(2 pi i / SamplesPerPeriod + p), i counted from the window start S,
    // with S a multiple of the period: (A cos p, -A sin p).
    PrepareSweep(TTestSweep{});
    Sweep.AnalysisWindowing = 0;
    const int32_t s0 = 400, a = 10000;
    const int32_t frames = App.AudioBuffers * App.CaptureBufferSamples;
    std::string bytes;
    for (int32_t k = 0; k < frames; ++k) {
        const double phase = 2 * Pi * (k - s0) / Sweep.SamplesPerPeriod;
        test::AppendSampleBytes(bytes, static_cast<int32_t>(std::lround(a * std::cos(phase))), 16);
        test::AppendSampleBytes(bytes, static_cast<int32_t>(std::lround(a * std::cos(phase + Pi / 2))), 16);
    }
    Sweep.MainCaptureBuffer.assign(bytes.begin(), bytes.end());
    TComplex left, right;
    DetectPointMain(s0, left, right);
    EXPECT_NEAR(left.Re, a, 1e-6);
    EXPECT_NEAR(left.Im, 0, 1e-6);
    EXPECT_NEAR(right.Re, 0, 1e-6);
    EXPECT_NEAR(right.Im, -a, 1e-6);
}

TEST_F(AudioAnalysis, DetectorIsTheGoertzelBinOfItsWindow) {
    // Any samples at all, any number of periods: the detector's phasor of a window starting on
    // a period is the single-bin evaluation of that window's samples, channel by channel.
    PrepareSweep(TTestSweep{});
    Sweep.AnalysisWindowing = 0;
    const int32_t ringFrames = App.AudioBuffers * App.CaptureBufferSamples;
    const std::string bytes = test::KnownFrames(0, ringFrames, 16);
    Sweep.MainCaptureBuffer.assign(bytes.begin(), bytes.end());
    struct Case { int32_t spp, periods, start; } cases[] = {
        {4, 1, 400}, {4, 3, 400}, {4, 23, 4000}, {16, 11, 1600}, {8, 4, 64}, {6, 9, 600},
        {4, 50, ringFrames - 100},  // the window runs over the ring's end into its start
    };
    for (const auto& c : cases) {
        Sweep.SamplesPerPeriod = c.spp;
        Sweep.PeriodsPerPoint = c.periods;
        const int32_t n = c.spp * c.periods;
        std::vector<double> left(n), right(n);
        for (int32_t i = 0; i < n; ++i) {
            left[i] = test::KnownSample((c.start + i) % ringFrames, 0, 16);
            right[i] = test::KnownSample((c.start + i) % ringFrames, 1, 16);
        }
        TComplex l, r, expectedL, expectedR;
        DetectPointMain(c.start, l, r);
        ComputeGoertzelBin(n, left, c.periods, expectedL);
        ComputeGoertzelBin(n, right, c.periods, expectedR);
        const double tolerance = 1e-9 * 32768;
        EXPECT_NEAR(l.Re, expectedL.Re, tolerance) << c.spp << " x " << c.periods;
        EXPECT_NEAR(l.Im, expectedL.Im, tolerance) << c.spp << " x " << c.periods;
        EXPECT_NEAR(r.Re, expectedR.Re, tolerance) << c.spp << " x " << c.periods;
        EXPECT_NEAR(r.Im, expectedR.Im, tolerance) << c.spp << " x " << c.periods;
    }
}

TEST_F(AudioAnalysis, PhaseReferenceIndependentOfTheWindowStartAndDrift) {
    // One channel alone (no reference to divide by) must read the same phasor wherever in the IF
    // period its window starts; Delta turns it by Delta per tick of the point's start.
    PrepareSweep(TTestSweep{});
    const TComplex v = Polar(0.3, 40);
    TSyntheticIF s = Stream(0, std::vector<TIFPoint>(Sweep.NumPoints, TIFPoint{v, v}));
    s.PointFrames.assign(Sweep.NumPoints, 0);
    s.PointLength = int64_t(App.AudioBuffers) * App.CaptureBufferSamples;
    s.DrawPulse = false;
    Sweep.MainCaptureBuffer = s.Frames(0, s.PointLength);
    // V e^(-j psi0) in sample units: the stream's phase origin is its frame 0.
    const TComplex expected = MakePolar(s.FullScale() * AbsComplex(v), ArgComplex(v) - s.Psi0);
    for (int32_t start : {400, 401, 402, 403, 1001}) {
        TComplex left, right;
        DetectPointMain(start, left, right);
        ExpectReading(left, expected, "start " + std::to_string(start));
    }
    Sweep.SweepPoint = 4;
    const int64_t elapsed = Instrument.PointStartTicks[4] - Instrument.PointStartTicks[0];
    Sweep.Delta = 0.3 / static_cast<double>(elapsed);
    TComplex left, right;
    DetectPointMain(401, left, right);
    TComplex turned;
    MulComplex(expected, MakePhasor(0.3), turned);
    ExpectReading(left, turned, "drift");
}

TEST_F(AudioAnalysis, QuotientOfKnownSignals) {
    struct Case {
        const char* what;
        int32_t bits;
        bool left;              // reference on the left channel
        int32_t windowing;
        int32_t window;
        uint8_t controlByte;    // 16: the detector switch in the reflection position
        int32_t block;          // data space that receives the points
    } cases[] = {
        {"16 bits, no window, transmission", 16, true, 0, WindowTypeHamming, 0, 0},
        {"24 bits, Hamming, reflection", 24, true, 2, WindowTypeHamming, 16, 1},
        {"16 bits, reference right, Blackman", 16, false, 2, WindowTypeBlackman, 0, 0},
        {"24 bits, squared Blackman, reverse reflection", 24, false, 2, WindowTypeBlackman2, 16, 3},
    };
    for (const auto& c : cases) {
        StartCase();
        Sweep.LeftChannel = c.left;
        Sweep.AnalysisWindowing = c.windowing;
        Sweep.AnalysisWindow = c.window;
        Core.ControlByte = c.controlByte;
        Sweep.MeasSlot = c.block >= 2 ? 2 : 0;
        TTestSweep setup;
        setup.Bits = c.bits;
        setup.Points = 21;
        PrepareSweep(setup);
        const auto points = VariedPoints(Sweep.NumPoints, 1.3);
        FeedMain(Stream(1234, points));
        ASSERT_EQ(Sweep.SweepPoint, Sweep.NumPoints) << c.what;
        for (int32_t i = 0; i < Sweep.NumPoints; ++i) {
            ExpectReading(DataSpace(c.block, i), Quotient(points[i]), std::string(c.what) + " point " + std::to_string(i));
            ExpectReading(Sweep.MeasS[c.block][i], Quotient(points[i]), c.what);
        }
    }
}

TEST_F(AudioAnalysis, NoReferenceReadsTheMeasurementPhasorItself) {
    Sweep.NoRef = true;
    Sweep.LeftChannel = false;  // reference right: the measurement is the left channel
    PrepareSweep(TTestSweep{});
    const auto points = VariedPoints(Sweep.NumPoints);
    TSyntheticIF s = Stream(777, points);
    FeedMain(s);
    ASSERT_EQ(Sweep.SweepPoint, Sweep.NumPoints);
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) {
        const TComplex& v = points[i].Meas;
        ExpectReading(DataSpace(0, i), MakePolar(s.FullScale() * AbsComplex(v), ArgComplex(v) - s.Psi0),
                      "point " + std::to_string(i));
    }
}

TEST_F(AudioAnalysis, WindowOnlyAtOrBelow40kHzWhenAskedSo) {
    PrepareSweep(TTestSweep{});
    Sweep.AnalysisWindowing = 1;
    Sweep.AnalysisWindow = WindowTypeHamming;
    TSyntheticIF s = Stream(0, std::vector<TIFPoint>(Sweep.NumPoints, TIFPoint{Polar(0.5, 10), Polar(0.2, 0)}));
    s.PointFrames.assign(Sweep.NumPoints, 0);
    s.PointLength = int64_t(App.AudioBuffers) * App.CaptureBufferSamples;
    Sweep.MainCaptureBuffer = s.Frames(0, s.PointLength);
    Sweep.Frequencies[0] = 40000;
    Sweep.Frequencies[1] = 40001;
    TComplex windowed, plain, right;
    Sweep.SweepPoint = 0;
    DetectPointMain(800, windowed, right);
    Sweep.SweepPoint = 1;
    DetectPointMain(800, plain, right);
    // With four samples per period a symmetric window scales the phasor by its mean weight.
    const int32_t n = Sweep.SamplesPerPeriod * Sweep.PeriodsPerPoint;
    SelectWindow(WindowTypeHamming);
    const double mean = WindowSum(n, n, false) / n;
    EXPECT_NEAR(AbsComplex(windowed) / AbsComplex(plain), mean, 1e-4);
    EXPECT_NEAR(ArgComplex(windowed), ArgComplex(plain), 1e-4);
}

TEST_F(AudioAnalysis, AuxiliaryTwinWithAnotherResolution) {
    // Two receivers: the main device (16 bits) measures the reflection, the auxiliary one
    // (24 bits, its reference on the right) the transmission; each has its own pulse position.
    TWindows view;
    Sweep.LeftChannel = true;
    Sweep.AuxLeftChannel = false;
    TTestSweep setup;
    setup.Aux = true;
    setup.Bits = 16;
    setup.AuxBits = 24;
    setup.Points = 15;
    PrepareSweep(setup);
    const auto reflection = VariedPoints(Sweep.NumPoints, 1.0);
    auto transmission = VariedPoints(Sweep.NumPoints, 0.8);
    std::reverse(transmission.begin(), transmission.end());
    const TSyntheticIF main = Stream(1500, reflection);
    TSyntheticIF aux = Stream(1700, transmission);
    aux.Bits = 24;
    aux.ReferenceLeft = false;

    const int32_t frames = App.CaptureBufferSamples;
    ProcessMainAudioBuffer(main.Frames(0, frames));
    EXPECT_EQ(view.DelayedStarts(), 0u);  // the auxiliary device has not delivered yet
    ProcessAuxAudioBuffer(aux.Frames(0, frames));
    EXPECT_EQ(view.DelayedStarts(), 1u);
    for (int b = 1; b < 40 && (Sweep.AnalysisActive || Sweep.AuxAnalysisActive); ++b) {
        ProcessMainAudioBuffer(main.Frames(int64_t(b) * frames, frames));
        ProcessAuxAudioBuffer(aux.Frames(int64_t(b) * frames, frames));
    }
    EXPECT_EQ(view.DelayedStarts(), 1u);
    EXPECT_EQ(Sweep.SyncSample, 1500);
    EXPECT_EQ(Sweep.AuxSyncSample, 1700);
    EXPECT_EQ(Sweep.AuxAudioDelay, 1700);
    EXPECT_EQ(Sweep.StoredPointCount, Sweep.NumPoints);
    EXPECT_EQ(SweepDone(), std::vector<intptr_t>{SweepDoneComplete});  // once, by the channel that ended second
    EXPECT_TRUE(Sweep.MainChannelDone);
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) {
        ExpectReading(DataSpace(1, i), Quotient(reflection[i]), "S11 point " + std::to_string(i));
        ExpectReading(DataSpace(0, i), Quotient(transmission[i]), "S21 point " + std::to_string(i));
    }
    // The remote stream is told of complete pairs only.
    ASSERT_FALSE(view.Remote.Ready.empty());
    EXPECT_TRUE(std::is_sorted(view.Remote.Ready.begin(), view.Remote.Ready.end()));
    EXPECT_LT(view.Remote.Ready.back(), Sweep.NumPoints);
    EXPECT_GT(view.Main.Progress, 0);
}

TEST_F(AudioAnalysis, RmsLevelsInSpectrumAnalyzerOperation) {
    struct Case { uint8_t controlByte; int32_t block; double level; bool overload; } cases[] = {
        {0, 0, 0.3, false},   // transmission position
        {16, 1, 0.3, false},  // reflection position
        {0, 0, 1.2, true},    // clipped
    };
    for (const auto& c : cases) {
        StartCase();
        App.OperationMode = 3;
        Core.ControlByte = c.controlByte;
        Sweep.LeftChannel = true;
        PrepareSweep(TTestSweep{});
        std::vector<TIFPoint> points(Sweep.NumPoints, TIFPoint{Polar(0.5, 0), Polar(c.level, 30)});
        TSyntheticIF s = Stream(640, points);
        FeedMain(s);
        ASSERT_EQ(Sweep.SweepPoint, Sweep.NumPoints);
        const double expected = s.FullScale() * std::min(c.level, 1.0) / std::sqrt(2.0);
        for (int32_t i = 0; i < Sweep.NumPoints; ++i) {
            const TComplex got = DataSpace(c.block, i);
            if (!c.overload) {
                EXPECT_NEAR(got.Re / expected, 1, 1e-4) << i;
            }
            EXPECT_EQ(got.Im, 0);
        }
        EXPECT_EQ(Sweep.OverloadFlag, c.overload);
        EXPECT_EQ(CountOf(StatisticsFile(), "Overload"), c.overload ? 1 : 0);
    }
}

TEST_F(AudioAnalysis, ChannelEndKeepsOrForgetsTheDelay) {
    struct Case { int64_t pulse; int32_t delayAfter; } cases[] = {{30000, 30000}, {30001, 0}};
    for (const auto& c : cases) {
        StartCase();
        PrepareSweep(TTestSweep{});
        FeedMain(Stream(c.pulse, VariedPoints(Sweep.NumPoints)));
        EXPECT_EQ(Sweep.SyncSample, c.pulse);
        EXPECT_EQ(Sweep.AudioDelay, c.delayAfter);
    }
}

TEST_F(AudioAnalysis, ContinuousCaptureSkipsBuffersUntilTheNextSweep) {
    Sweep.ContinuousCapture = true;
    PrepareSweep(TTestSweep{});
    const TSyntheticIF s = Stream(300, VariedPoints(Sweep.NumPoints));
    const int fed = FeedMain(s);
    EXPECT_TRUE(Instrument.MainCaptureStopPending);
    const int32_t received = Sweep.MainSamplesReceived;
    // The capture goes on between the sweeps of the series; its buffers are not analysed.
    ProcessMainAudioBuffer(s.Frames(int64_t(fed) * App.CaptureBufferSamples, App.CaptureBufferSamples));
    EXPECT_EQ(Sweep.MainBufferCount, 0);
    EXPECT_EQ(Sweep.MainSamplesReceived, received);
    EXPECT_TRUE(Instrument.MainCaptureStopPending);
    // The series ended meanwhile: the next buffer stops the capture.
    Sweep.ContinuousCapture = false;
    ProcessMainAudioBuffer(s.Frames(0, App.CaptureBufferSamples));
    EXPECT_FALSE(Instrument.MainCaptureStopPending);
    EXPECT_EQ(SweepDone(), std::vector<intptr_t>{SweepDoneComplete});
}

TEST_F(AudioAnalysis, StopRequestEndsTheSweepAtTheNextBuffer) {
    PrepareSweep(TTestSweep{});
    const TSyntheticIF s = Stream(300, VariedPoints(Sweep.NumPoints));
    ProcessMainAudioBuffer(s.Frames(0, App.CaptureBufferSamples));
    Sweep.SweepStopRequested = true;
    ProcessMainAudioBuffer(s.Frames(App.CaptureBufferSamples, App.CaptureBufferSamples));
    EXPECT_FALSE(Sweep.AnalysisActive);
    EXPECT_FALSE(Sweep.SweepStopRequested);
    EXPECT_EQ(Sweep.StopSample, 0);
    EXPECT_EQ(SweepDone(), std::vector<intptr_t>{SweepDoneStopped});
    // Later buffers are dropped.
    const int32_t received = Sweep.MainSamplesReceived;
    ProcessMainAudioBuffer(s.Frames(0, App.CaptureBufferSamples));
    EXPECT_EQ(Sweep.MainSamplesReceived, received);
}

TEST_F(AudioAnalysis, ProgressFollowsThePointsUnlessSwitchedOff) {
    for (bool noGraphUpdate : {false, true}) {
        StartCase();
        TWindows view;
        Sweep.NoGraphUpdate = noGraphUpdate;
        PrepareSweep(TTestSweep{});
        const int fed = FeedMain(Stream(300, VariedPoints(Sweep.NumPoints)));
        EXPECT_EQ(view.DelayedStarts(), 1u);
        EXPECT_EQ(view.Remote.Ready.size(), static_cast<size_t>(fed));
        EXPECT_EQ(view.Remote.Ready.back(), Sweep.NumPoints);
        // The end of the channel always refreshes once.
        if (noGraphUpdate) {
            EXPECT_EQ(view.Main.Progress, 1);
            EXPECT_EQ(view.Main.Readouts, 0);
        } else {
            EXPECT_GT(view.Main.Progress, 1);
            EXPECT_EQ(view.Main.Readouts, view.Main.Progress - 1);
        }
    }
}

TEST_F(AudioAnalysis, RawDumpHoldsEveryFrameWithItsTime) {
    Sweep.Debug = true;
    TTestSweep setup;
    setup.Aux = true;
    setup.AuxBits = 24;
    PrepareSweep(setup);
    OpenRawDumps(true);
    const TSyntheticIF main = Stream(300, VariedPoints(Sweep.NumPoints));
    TSyntheticIF aux = main;
    aux.Bits = 24;
    const int32_t frames = App.CaptureBufferSamples;
    ProcessMainAudioBuffer(main.Frames(0, frames));
    ProcessMainAudioBuffer(main.Frames(frames, frames));
    ProcessAuxAudioBuffer(aux.Frames(0, frames));
    CloseRawDumps();

    struct Case { const char* file; const TSyntheticIF& stream; int64_t frames; } cases[] = {
        {"out.dat", main, 2 * frames},
        {"outa.dat", aux, frames},
    };
    for (const auto& c : cases) {
        std::istringstream lines(test::ReadFileBytes(ProgramFolder() + c.file));
        std::string line;
        int64_t k = 0;
        while (std::getline(lines, line)) {
            ASSERT_FALSE(line.empty());
            EXPECT_EQ(line.back(), '\r');
            line.pop_back();
            const std::string expected = FloatToStr(k / App.SampleRate) + " " + IntToStr(c.stream.Sample(k, 0)) + " " +
                                         IntToStr(c.stream.Sample(k, 1));
            if (line != expected) {
                ADD_FAILURE() << c.file << " frame " << k << ": " << line << " instead of " << expected;
                break;
            }
            ++k;
        }
        EXPECT_EQ(k, c.frames) << c.file;
    }
}
