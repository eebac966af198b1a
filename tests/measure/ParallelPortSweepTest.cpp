// The parallel-port sweep's timeline, its 1 ms ticks stepped by a fake clock: when each point is
// issued, what the analysis is told about it, and how the sweep ends.
#include "measure/ParallelPortSweep.h"

#include "core/PerfTicks.h"
#include "measure/DataSpaces.h"
#include "platform/ParallelPort.h"
#include "platform/ParallelPortFake.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

constexpr int64_t Ms = 1000000;  // counter ticks of a millisecond (PerfFrequency 1e9)

class ParallelPortSweepTimeline : public ::testing::Test {
protected:
    void SetUp() override {
        Core.PerfFrequency = 1000000000;
        App.SampleRate = 48000;
        App.CaptureDelay = 0;
        Sweep.SamplesPerPeriod = 4;
        Sweep.Presamples = Sweep.Postsamples = 2;
        Sweep.PointTimeMs = 10;
        Sweep.DeadZone = 64;
        Sweep.AudioDelay = 120;
        Sweep.DDSAutoMult = false;
        Sweep.SweepType = 1;
        Core.DDS1Type = Core.DDS2Type = 2;
        Port = new TRecordingParallelPort;
        AttachParallelPort(uint16_t(Core.LPTAddress), std::unique_ptr<TParallelPort>(Port));
    }
    void TearDown() override { DetachParallelPorts(); }

    void Plan(int32_t controlMode, std::vector<double> frequencies) {
        App.ControlMode = controlMode;
        Sweep.NumPoints = int32_t(frequencies.size());
        AllocatePointArrays();
        Sweep.Frequencies = frequencies;
        ASSERT_TRUE(PlanLPTSweep());
        ArmLPTSweepTicks(0);
        Sweep.SweepTimerId = 1;  // the ticks run only while a timer is armed
    }
    // One tick at each whole millisecond up to Until; Late moves the tick at LateAt on.
    void TickUntil(int64_t untilMs, int64_t lateAtMs = -1, int64_t lateBy = 0) {
        for (int64_t t = Next; t <= untilMs; ++t) {
            Counter.Set(t * Ms + (t == lateAtMs ? lateBy : 0));
            LPTSweepTick();
        }
        Next = untilMs + 1;
    }

    TFakePerfCounter Counter{0};
    TRecordingParallelPort* Port = nullptr;
    int64_t Next = 0;
};

// Mode 0 issues point 1 one point time after the capture start (point 0 was programmed before
// it) and every further point one tick after the previous point's time; the last point closes
// the timeline and sets where the capture ends.
TEST_F(ParallelPortSweepTimeline, ModeZeroIssuesAPointPerPointTime) {
    ASSERT_NO_FATAL_FAILURE(Plan(ControlModeLPT0, {10e6, 20e6, 30e6}));
    EXPECT_EQ(Core.ControlByte & 0x80, 0x80) << "the sweep bit is out on the port";
    TickUntil(9);
    EXPECT_EQ(Sweep.PointsIssued, 0);
    Port->Clear();
    TickUntil(10);
    EXPECT_EQ(Sweep.PointsIssued, 1);
    EXPECT_FALSE(Port->DataWrites().empty()) << "point 1 was programmed";
    TickUntil(40);
    EXPECT_EQ(Instrument.PointStartTicks, (std::vector<int64_t>{0, 10 * Ms, 20 * Ms, 30 * Ms, 0}));
    EXPECT_EQ(Sweep.PointsIssued, 3);
    EXPECT_EQ(Sweep.StopSample, 480 + 960 + 120) << "one point time after the last tick, plus the delay";
}

// Mode 1 first sends the burst the analysis synchronises on, then point 0, which stays at least
// 10 ms, then the other points.
TEST_F(ParallelPortSweepTimeline, ModeOneStartsWithTheBurst) {
    ASSERT_NO_FATAL_FAILURE(Plan(ControlModeLPT1, {10e6, 20e6, 30e6}));
    const double rf = Core.DDS2Freq;
    EXPECT_NEAR(Core.DDS1Freq - rf, Core.LOInjection * 128000.0, 1) << "out of the codec's band until the burst";
    TickUntil(19);
    EXPECT_EQ(Sweep.PointsIssued, 0);
    TickUntil(20);
    EXPECT_EQ(Sweep.LPTStartTicks, 20 * Ms);
    EXPECT_NEAR(Core.DDS1Freq - Core.LOInjection * App.SampleRate / 4, rf, 1) << "the IF of the burst is fs/4";
    TickUntil(60);
    EXPECT_EQ(Instrument.PointStartTicks, (std::vector<int64_t>{0, 40 * Ms, 50 * Ms, 60 * Ms, 0}));
    EXPECT_EQ(Sweep.PointsIssued, 3);
}

// A late tick delays its point; the next one still waits a whole point time after it, so that
// the late point's window holds its own tone alone.
TEST_F(ParallelPortSweepTimeline, ALateTickDoesNotShortenItsPoint) {
    ASSERT_NO_FATAL_FAILURE(Plan(ControlModeLPT0, {10e6, 20e6, 30e6, 40e6}));
    TickUntil(50, 10, Ms / 2);
    EXPECT_EQ(Instrument.PointStartTicks, (std::vector<int64_t>{0, 10 * Ms + Ms / 2, 21 * Ms, 31 * Ms, 41 * Ms, 0}));
}

// A sweep of one point ends at its first tick, which closes the point, rather than never.
TEST_F(ParallelPortSweepTimeline, OnePointEndsAtTheFirstTick) {
    ASSERT_NO_FATAL_FAILURE(Plan(ControlModeLPT0, {10e6}));
    TickUntil(30);
    EXPECT_EQ(Sweep.PointsIssued, 1);
    EXPECT_EQ(Instrument.PointStartTicks[1], 10 * Ms);
    EXPECT_EQ(Sweep.StopSample, 480 + 480 + 120);
}

// Too few samples per point for one IF period: no sweep.
TEST_F(ParallelPortSweepTimeline, CriticalTimingRefusesTheSweep) {
    App.ControlMode = ControlModeLPT0;
    Sweep.PointTimeMs = 1;
    Sweep.SamplesPerPeriod = 64;  // 47 samples in the point
    Sweep.NumPoints = 3;
    AllocatePointArrays();
    Sweep.Frequencies = {1e6, 2e6, 3e6};
    EXPECT_FALSE(PlanLPTSweep());
}

}  // namespace
