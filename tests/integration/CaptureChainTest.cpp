// The whole road of one sweep's audio: quib's USB layer loads a 201-point sweep into the
// emulated analyzer, the capture thread records the analyzer's codec (directly, or through a
// private sound server's pipe source), and the analysis turns every point into the quotient of
// the measurement and the reference channel, which must be the device's S-parameter.
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/support/PulseDaemon.h"

#include <cstdlib>

using namespace quib;
using namespace quib::test;

namespace {

const std::string TwoPort = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

// S11 and S21 of the two-port file at every grid point.
void ExpectTheTwoPortForward() {
    const std::vector<TSParameters> dut = DutOnGrid(TwoPort);
    std::vector<TCx> s11, s21;
    for (const TSParameters& p : dut) {
        s11.push_back(p.S11);
        s21.push_back(p.S21);
    }
    // Raw readings: S21 in slot 0, S11 in slot 1.
    ExpectReadings(Sweep.MeasS[1], s11, "S11");
    ExpectReadings(Sweep.MeasS[0], s21, "S21");
}

class CaptureChain : public EmulatedSweep {
protected:
    void SetUp() override {
        EmulatedSweep::SetUp();
        // The sound server of the session must not take part: only the emulator's codec.
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-integration-test", 1);
    }
    void TearDown() override {
        unsetenv("PULSE_SERVER");
        EmulatedSweep::TearDown();
    }
};

TEST_F(CaptureChain, EveryPointOfTheCodecsAudioReadsTheDevice) {
    WriteEmulatorIni("DUT=" + TwoPort + "\nErrorBox=none\nNoiseDb=off\nSpeed=fast\n");
    OpenAnalyzer();
    ASSERT_EQ(Instrument.SoundDevice, "USB Audio CODEC ");
    SetUpSweep(201, 10e6, 60e6);
    Traces.TraceEnabled = {false, true, true, false, false, false, false};  // S21 and S11
    Traces.TraceType[1] = 0;
    Traces.TraceType[2] = 1;

    TStandInMainWindow window;
    window.PressSweep();
    ASSERT_TRUE(PumpUntil([&] { return window.Idle(); })) << window.LastStatus();
    // One pass per S-parameter: the reflection first, then the transmission.
    EXPECT_EQ(Sweep.SeqState, 3);
    EXPECT_FALSE(Sweep.NoSyncFlag);
    EXPECT_FALSE(Sweep.OverloadFlag);
    EXPECT_EQ(Sweep.SeriesSweepCount, 1);
    ExpectTheTwoPortForward();
    EXPECT_FALSE(Instrument.CaptureMainRunning) << "a single sweep ends its capture";
}

TEST_F(CaptureChain, TwoReceiversMeasureReflectionAndTransmissionInOnePass) {
    WriteEmulatorIni("DUT=" + TwoPort + "\nErrorBox=none\nNoiseDb=off\nSpeed=fast\nAuxCodec=1\n");
    App.AuxAudioAvailable = true;
    OpenAnalyzer();
    Sweep.AuxLeftChannel = true;  // "AuxLeftChannel=": the aux codec's reference is left too
    EXPECT_EQ(Instrument.AuxSoundDevice, "USB Audio CODEC  (2)");
    EXPECT_NE(Instrument.AuxDeviceID, Instrument.MainDeviceID);
    SetUpSweep(201, 10e6, 60e6);
    Traces.TraceEnabled = {false, true, true, false, false, false, false};
    Traces.TraceType[1] = 0;
    Traces.TraceType[2] = 1;
    const int starts = EmulatorRequestCount(13);

    TStandInMainWindow window;
    window.PressSweep();
    ASSERT_TRUE(PumpUntil([&] { return window.Idle(); })) << window.LastStatus();
    EXPECT_EQ(EmulatorRequestCount(13) - starts, 1) << "both in one pass";
    EXPECT_EQ(Sweep.SeqState, 3);
    EXPECT_EQ(Sweep.StoredPointCount, 201);
    ExpectTheTwoPortForward();
}

TEST_F(CaptureChain, TheSameThroughASoundServersPipeSource) {
    unsetenv("PULSE_SERVER");
    TPulseDaemon daemon;
    ASSERT_TRUE(daemon.Running()) << "pulseaudio did not start";
    std::string fifo;
    // 24-bit samples travel through the pipe in 32-bit containers: with packed ones the pipe
    // source ends the daemon as soon as a read of the FIFO stops inside a frame.
    ASSERT_NE(daemon.LoadPipeSource("quib_codec", PipeFormat(24), 48000, fifo, "USB Audio CODEC"), PA_INVALID_INDEX);
    WriteEmulatorIni("DUT=" + TwoPort + "\nErrorBox=none\nNoiseDb=off\nAudioFifo=" + fifo +
                     "\nAudioFifoFormat=s24-32le\n");
    OpenAnalyzer(24);
    EXPECT_EQ(Instrument.SoundDevice, "USB Audio CODEC") << "the server's source, found as the codec";
    SetUpSweep(201, 10e6, 60e6);
    Traces.TraceEnabled = {false, true, true, false, false, false, false};
    Traces.TraceType[1] = 0;
    Traces.TraceType[2] = 1;

    TStandInMainWindow window;
    window.PressSweep();
    ASSERT_TRUE(PumpUntil([&] { return window.Idle(); })) << window.LastStatus();
    EXPECT_EQ(Sweep.SeqState, 3);
    EXPECT_FALSE(Sweep.NoSyncFlag);
    ExpectTheTwoPortForward();
}

}  // namespace
