// The timing dumps of the raw-data debug setting: one record per point edge, the burst of
// parallel-port mode 1 first, the magnitudes of data space 1 in the main channel's file.
#include "measure/TimingDumps.h"

#include "core/ProgramFolder.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

constexpr int64_t Ms = 1000000;

TEST(TimingDumps, ParallelPortModeOneStartsWithTheBurst) {
    Core.PerfFrequency = 1000000000;
    App.SampleRate = 48000;
    App.ControlMode = ControlModeLPT1;
    Sweep.NumPoints = 2;
    AllocatePointArrays();
    DataSpaceBlock(1)[0] = {0.6, 0.8};
    DataSpaceBlock(1)[1] = {0, 0.5};
    Sweep.AudioDelay = 48;  // 1 ms
    Sweep.AuxAudioDelay = 96;
    Sweep.LPTStartTicks = 5 * Ms;
    Instrument.PointStartTicks = {10 * Ms, 20 * Ms, 30 * Ms, 0};
    WriteMainTimingDump();
    EXPECT_EQ(test::ReadFileBytes(ProgramFolder() + "timef.dat"),
              "-2 0.006 1 0\r\n-1 0.006 0 0\r\n"
              "0 0.011 0 10 1\r\n1 0.011 1 10 1\r\n2 0.021 1 10 0.5\r\n3 0.021 0 10 0.5\r\n"
              "4 0.031 0 -30 0\r\n5 0.031 1 -30 0\r\n");
    WriteAuxTimingDump();
    EXPECT_EQ(test::ReadFileBytes(ProgramFolder() + "timefa.dat"),
              "-2 0.007 1 0\r\n-1 0.007 0 0\r\n"
              "0 0.012 0 10\r\n1 0.012 1 10\r\n2 0.022 1 10\r\n3 0.022 0 10\r\n"
              "4 0.032 0 -30\r\n5 0.032 1 -30\r\n");
}

}  // namespace
