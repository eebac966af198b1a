#include "instrument/CaptureStart.h"

#include "platform/EmulatedCodec.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "tests/support/FakeCodecControl.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace quib;

namespace {

class CaptureStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Codec.Handle, nullptr);
        ASSERT_TRUE(RegisterEmulatedCodec(Codec.Handle));
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-test-socket", 1);  // only the emulated codecs
        new TMessageWindow(&Target, [this](TMessage& m) {
            Buffers.push_back({m.Msg, m.WParam, m.LParam});
        });
        App.NominalSampleRate = 48000;
        App.CaptureBufferSamples = 800;
        App.AudioBuffers = 3;
    }
    void TearDown() override {
        ShutdownCapture(3);
        unsetenv("PULSE_SERVER");
        EXPECT_EQ(Codec.OpenStreams(), 0);
    }
    HWND TargetHandle() { return GetWindowHandle(&Target); }

    struct TSeen {
        uint32_t Msg;
        intptr_t WParam, LParam;
    };
    quib::test::TFakeCodec Codec{QUIB_TEST_EMULATED_CODEC};
    QObject Target;
    std::vector<TSeen> Buffers;
};

}  // namespace

TEST_F(CaptureStart, ThreadsRecordWithTheAudioSettingsAndReportTheirStart) {
    Codec.Set("codecs", 2);
    Codec.Set("paced", 1);
    StartCaptureThread(CaptureThreadMain, 0, 24, TargetHandle(), WM_USER + 4, nullptr, 0, "Main");
    StartCaptureThread(CaptureThreadAux, 1, 16, TargetHandle(), WM_USER + 5, nullptr, 0, "Aux");
    EXPECT_TRUE(Instrument.CaptureMainRunning);
    EXPECT_TRUE(Instrument.CaptureAuxRunning);
    int64_t mainPos = -5, auxPos = -5;
    ASSERT_TRUE(WaitCaptureStart(CaptureThreadMain.get(), CaptureThreadAux.get(), mainPos, auxPos));
    EXPECT_EQ(mainPos, CaptureThreadMain->GetStartPosition());
    EXPECT_EQ(auxPos, CaptureThreadAux->GetStartPosition());
    EXPECT_GE(mainPos, 0);
    EXPECT_GE(auxPos, 0);
    EXPECT_TRUE(Instrument.CaptureMainRunning && Instrument.CaptureAuxRunning);

    // Buffers arrive while messages are processed; each has the settings' frame count.
    for (int i = 0; i < 100000 && Buffers.size() < 4; ++i) QCoreApplication::processEvents();
    ASSERT_GE(Buffers.size(), 4u);
    for (const auto& b : Buffers) EXPECT_EQ(b.LParam, b.Msg == WM_USER + 4 ? 800 * 6 : 800 * 4);
}

TEST_F(CaptureStart, RestartingAVariableEndsItsOldThreadFirst) {
    Codec.Set("paced", 1);
    StartCaptureThread(CaptureThreadMain, 0, 16, TargetHandle(), WM_USER + 4, nullptr, 0, "Main");
    int64_t mainPos = 0, auxPos = 0;
    ASSERT_TRUE(WaitCaptureStart(CaptureThreadMain.get(), nullptr, mainPos, auxPos));
    ASSERT_EQ(Codec.OpenStreams(), 1);
    StartCaptureThread(CaptureThreadMain, 0, 16, TargetHandle(), WM_USER + 4, nullptr, 0, "Main");
    EXPECT_EQ(Codec.MostOpenStreams(), 1) << "the old device is closed before the new one opens";
    ASSERT_TRUE(WaitCaptureStart(CaptureThreadMain.get(), nullptr, mainPos, auxPos));
    EXPECT_EQ(auxPos, 0);
}

TEST_F(CaptureStart, FailedOrSilentDeviceEndsTheWaitWithFalse) {
    struct Case { const char* key; int32_t timeoutMs; } cases[] = {
        {"refuse_open", CaptureStartTimeoutMs},  // fails at once
        {"stall", 200},                          // never delivers: the time-out ends the wait
    };
    for (const auto& c : cases) {
        Codec.Set("reset", 0);
        Codec.Set(c.key, 1);
        StartCaptureThread(CaptureThreadMain, 0, 16, TargetHandle(), WM_USER + 4, nullptr, 0, "Main");
        int64_t mainPos = 0, auxPos = 0;
        EXPECT_FALSE(WaitCaptureStart(CaptureThreadMain.get(), nullptr, mainPos, auxPos, c.timeoutMs)) << c.key;
        EXPECT_EQ(mainPos, -1) << c.key;
        EXPECT_FALSE(Instrument.CaptureMainRunning) << c.key;
        ShutdownCapture(3);
    }
}

TEST_F(CaptureStart, AuxThatFailsFailsTheWait) {
    Codec.Set("paced", 1);  // one codec: there is no device 1
    StartCaptureThread(CaptureThreadMain, 0, 16, TargetHandle(), WM_USER + 4, nullptr, 0, "Main");
    StartCaptureThread(CaptureThreadAux, 1, 16, TargetHandle(), WM_USER + 5, nullptr, 0, "Aux");
    int64_t mainPos = 0, auxPos = 0;
    EXPECT_FALSE(WaitCaptureStart(CaptureThreadMain.get(), CaptureThreadAux.get(), mainPos, auxPos));
    EXPECT_EQ(auxPos, -1);
    EXPECT_FALSE(Instrument.CaptureAuxRunning);
    EXPECT_TRUE(Instrument.CaptureMainRunning);
}

TEST(CaptureFrameBytes, FollowTheResolutions) {
    struct Case { int32_t bits, bytes; } cases[] = {{8, 2}, {16, 4}, {24, 6}};
    for (const auto& c : cases) {
        App.Resolution = c.bits;
        App.AuxResolution = 40 - c.bits;
        EXPECT_EQ(GetMainFrameBytes(), c.bytes);
        EXPECT_EQ(GetAuxFrameBytes(), (40 - c.bits) * 2 / 8);
    }
}
