// The second family's timer sweeps on the parallel port, in each acquisition mode, against the
// emulator's board: the host's driver pipelines its DDS loads with the converter reads, a fake
// clock steps the 1 ms ticks, and every point must read the device under test.
#include "measure/QF6TSweep.h"

#include "emulator/model/EmulatedParallelPort.h"
#include "emulator/model/EmulatorConfig.h"
#include "instrument/QF6TPort.h"
#include "platform/ParallelPort.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ForwardingParallelPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

const std::string TwoPort = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";
constexpr int64_t Ms = 1000000;
constexpr double RawUnit = 524288;     // 2^19: the reading of a unit response
constexpr double Midscale = 4194304;  // 2^22: what the basic modes keep of the converters' midscale

class QF6TTimerSweep : public ::testing::Test {
protected:
    void SetUp() override {
        Core.PerfFrequency = 1000000000;
        Board.Settings.Source = [] {
            TEmulatorConfig c;
            ApplyEmulatorSetting(c, "LPTDevice", "qf6t", "");
            ApplyEmulatorSetting(c, "DUT", TwoPort, "");
            ApplyEmulatorSetting(c, "ErrorBox", "none", "");
            ApplyEmulatorSetting(c, "NoiseDb", "off", "");
            return c;
        };
        Board.Settings.Stamp = [] { return int64_t(1); };
        Board.Clock = [this] { return Counter.Now(); };
        Board.Reconfigure();
        Instrument.QF6TLPTAdress = 0x378;
        Instrument.QF6TClock = 156.25;
        Instrument.QF6TADCRate = 1;
        Instrument.QF6TAverage = 1;
        Instrument.QF6TDUTSettling = 1;
        Instrument.QF6TMinTime = 0;
        Instrument.QF6THarmonic = 1;
        AttachParallelPort(0x378, std::make_unique<TRegisterForwardingPort>(
                                      [this](int reg, uint8_t value) { Board.Write(reg, value); },
                                      [this](int reg) { return Board.Read(reg); }));
        // The start-up's part: the converters found and both DDS in serial mode.
        ResetLPTADCs();
        Instrument.QF6TDetectorMask = DetectLPTADCs();
        InitLPTDDS();
    }
    void TearDown() override { DetachParallelPorts(); }

    TFakePerfCounter Counter{0, 1000};  // every reading moves it on 1 us, as a port access takes
    TEmulatedParallelPort Board;
};

// Every mode reads S11 on detector 1 and S21 on detector 2; the basic modes (two phase steps)
// keep the converters' midscale in their readings.
TEST_F(QF6TTimerSweep, EveryModeReadsTheDevice) {
    ASSERT_EQ(Instrument.QF6TDetectorMask, 3);
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<uint8_t> table;
        bool offset;
    } cases[] = {
        {"ultrafast", 0, {0, 64}, true},
        {"fast", 1, {0, 64, 128, 192}, false},
        {"normal, four steps", 2, {0, 64, 128, 192}, false},
        {"normal, basic", 2, {0, 64}, true},
        {"alternative fast", 3, {0, 64}, true},
    };
    Sweep.Frequencies = {10e6, 25e6, 40e6, 55e6, 70e6};
    Sweep.NumPoints = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sweep.QF6TAcqMode = c.mode;
        Sweep.QF6TPhaseTable = c.table;
        Sweep.QF6TPhaseSteps = int32_t(c.table.size());
        TComplexArray det1(5), det2(5);
        std::vector<int32_t> points;
        bool done = false;
        quib::TQF6TTimerSweep sweep;
        sweep.OnPoint = [&](int32_t i, const TComplex& z1, const TComplex& z2) {
            points.push_back(i);
            const double o = c.offset ? Midscale : 0;
            if (i >= 0 && i < 5) {
                det1[size_t(i)] = {(z1.Re - o) / RawUnit, (z1.Im - o) / RawUnit};
                det2[size_t(i)] = {(z2.Re - o) / RawUnit, (z2.Im - o) / RawUnit};
            }
        };
        sweep.OnDone = [&] { done = true; };
        sweep.Start();
        for (int tick = 0; tick < 2000 && !done; ++tick) {
            Counter.Advance(Ms);
            sweep.Tick();
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(points, (std::vector<int32_t>{0, 1, 2, 3, 4}));
        std::vector<TCx> s11, s21;
        for (const TSParameters& p : DutOnGrid(TwoPort)) {
            s11.push_back(p.S11);
            s21.push_back(p.S21);
        }
        ExpectReadings(det1, s11, "detector 1", 0.05, 0.5);
        ExpectReadings(det2, s21, "detector 2", 0.05, 0.5);
    }
}

}  // namespace
