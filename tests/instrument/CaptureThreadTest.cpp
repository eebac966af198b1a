#include "instrument/CaptureThread.h"

#include "core/DebugLog.h"
#include "platform/AudioCapture.h"
#include "platform/EmulatedCodec.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "tests/support/FakeCodecControl.h"
#include "tests/support/KnownSignal.h"
#include "tests/support/PulseDaemon.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace quib;
using quib::test::KnownFrames;

namespace {

struct TReceived {
    intptr_t WParam;
    intptr_t LParam;
    TCapBuffer Block;
};

// A window that keeps every message it gets.
struct TTestWindow {
    QObject Owner;
    std::vector<uint32_t> Msgs;
    std::vector<TReceived> Received;
    TMessageWindow* Messages = new TMessageWindow(&Owner, [this](TMessage& m) {
        Msgs.push_back(m.Msg);
        auto* block = m.BlockValue<TCapBuffer>();
        Received.push_back({m.WParam, m.LParam, block ? std::move(*block) : TCapBuffer()});
    });
    HWND Handle() const { return Messages->Handle(); }
};

// Processes events until Done holds; a generous limit only keeps a broken test from hanging.
bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    QCoreApplication::sendPostedEvents();
    return done();
}

T_Capturesettings Settings(HWND target, int32_t bits = 16) {
    T_Capturesettings s;
    s.DeviceID = 0;
    s.SampleRate = 48000;
    s.BitsPerSample = bits;
    s.Channels = 2;
    s.FramesPerBuffer = 1000;
    s.BufferCount = 4;
    s.TargetWindow = target;
    s.MessageNumber = WM_USER + 4;
    s.DeviceName = "Main";
    return s;
}

class CaptureThread : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Codec.Handle, nullptr);
        ASSERT_TRUE(RegisterEmulatedCodec(Codec.Handle));
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-test-socket", 1);  // the codec is device 0
        App.MainWindowHandle = MainWindow.Handle();
    }
    void TearDown() override {
        ShutdownCapture(3);
        unsetenv("PULSE_SERVER");
        EXPECT_EQ(Codec.OpenStreams(), 0) << "the device was not closed";
    }
    quib::test::TFakeCodec Codec{QUIB_TEST_EMULATED_CODEC};
    TTestWindow MainWindow;
};

std::atomic<int> CallbackCount{0};
std::atomic<bool> CallbackOnCaptureThread{false};
std::thread::id TestThread;

}  // namespace

TEST_F(CaptureThread, PostsEveryBufferInOrderAcrossTheRingWithItsStartPosition) {
    for (int bits : {8, 16, 24}) {
        Codec.Set("reset", 0);
        Codec.Set("stall_after", 10 * 1000);  // ten buffers, then nothing: the ring of 4 wraps twice
        TTestWindow target;
        const int64_t before = ReadPerfCounter();
        auto thread = std::make_unique<TCaptureP>(Settings(target.Handle(), bits), QThread::HighPriority);
        ASSERT_TRUE(PumpUntil([&] { return target.Received.size() >= 10; })) << bits;
        const int64_t after = ReadPerfCounter();
        EXPECT_GE(thread->GetStartPosition(), before);
        EXPECT_LE(thread->GetStartPosition(), after);
        EXPECT_FALSE(thread->GetFailed());
        ASSERT_EQ(target.Received.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(target.Msgs[i], WM_USER + 4);
            EXPECT_EQ(target.Received[i].WParam, i);
            EXPECT_EQ(target.Received[i].LParam, 1000 * 2 * bits / 8);
            const std::string expected = KnownFrames(int64_t(i) * 1000, 1000, bits);
            EXPECT_EQ(std::string(target.Received[i].Block.begin(), target.Received[i].Block.end()), expected)
                << "buffer " << i << " at " << bits << " bits";
        }
        EXPECT_TRUE(MainWindow.Msgs.empty()) << "no audio error";
        thread.reset();
        EXPECT_EQ(Codec.OpenStreams(), 0);
    }
}

TEST_F(CaptureThread, EveryBufferNamesItsRecording) {
    Codec.Set("stall_after", 4 * 1000);
    TTestWindow target;
    std::vector<uint64_t> recordings;
    target.Messages->SetHandler([&](TMessage& m) {
        const auto* captured = dynamic_cast<const TCapturedBuffer*>(m.Block.get());
        recordings.push_back(captured ? captured->Recording : 0);
    });
    auto first = std::make_unique<TCaptureP>(Settings(target.Handle()), QThread::HighPriority);
    const uint64_t firstRecording = first->Recording();
    ASSERT_TRUE(PumpUntil([&] { return recordings.size() >= 2; }));
    first.reset();
    QCoreApplication::sendPostedEvents();
    const size_t fromFirst = recordings.size();
    Codec.Set("reset", 0);
    Codec.Set("stall_after", 4 * 1000);
    auto second = std::make_unique<TCaptureP>(Settings(target.Handle()), QThread::HighPriority);
    EXPECT_NE(second->Recording(), firstRecording);
    ASSERT_TRUE(PumpUntil([&] { return recordings.size() >= fromFirst + 2; }));
    for (size_t i = 0; i < recordings.size(); ++i)
        EXPECT_EQ(recordings[i], i < fromFirst ? firstRecording : second->Recording()) << "buffer " << i;
}

TEST_F(CaptureThread, BuffersForAWindowThatWentAwayAreDropped) {
    Codec.Set("stall_after", 50 * 1000);
    auto target = std::make_unique<TTestWindow>();
    auto thread = std::make_unique<TCaptureP>(Settings(target->Handle()), QThread::HighPriority);
    ASSERT_TRUE(PumpUntil([&] { return !target->Received.empty(); }));
    target.reset();  // queued buffers are freed with the window, later ones are refused
    QCoreApplication::processEvents();
    thread.reset();
    QCoreApplication::sendPostedEvents();
}

TEST_F(CaptureThread, DeviceThatCannotOpenFailsWithoutMessages) {
    struct Case { int32_t device; int32_t bits; bool refuse; int32_t error; } cases[] = {
        {0, 16, true, AudioBadFormat},   // the codec refuses the format
        {0, 12, false, AudioBadFormat},  // a width no device records
        {5, 16, false, AudioNoServer},   // no such device (and no server to list more)
    };
    for (const auto& c : cases) {
        Codec.Set("refuse_open", c.refuse);
        TTestWindow target;
        T_Capturesettings s = Settings(target.Handle(), c.bits);
        s.DeviceID = c.device;
        TCaptureP thread(s, QThread::HighPriority);
        ASSERT_TRUE(PumpUntil([&] { return thread.GetFailed(); })) << c.device;
        EXPECT_EQ(thread.GetStartPosition(), -1);
        EXPECT_TRUE(thread.wait(10000));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(target.Received.empty());
        EXPECT_TRUE(MainWindow.Msgs.empty());
        EXPECT_EQ(Instrument.LastWaveError, c.error);
    }
}

TEST_F(CaptureThread, LostDeviceIsReportedToTheMainWindowWithItsPhase) {
    // While recording: two buffers, then the device goes; the thread waits to be stopped.
    Codec.Set("vanish_after", 2500);
    TTestWindow target;
    auto thread = std::make_unique<TCaptureP>(Settings(target.Handle()), QThread::HighPriority);
    ASSERT_TRUE(PumpUntil([&] { return !MainWindow.Received.empty(); }));
    EXPECT_EQ(target.Received.size(), 2u);
    EXPECT_EQ(MainWindow.Msgs[0], WM_AUDIO_ERROR);
    EXPECT_EQ(MainWindow.Received[0].WParam, AudioDeviceVanished);
    EXPECT_EQ(MainWindow.Received[0].LParam, AudioPhaseRequeue);
    EXPECT_FALSE(thread->GetFailed());
    EXPECT_FALSE(thread->isFinished());
    EXPECT_EQ(Codec.OpenStreams(), 0) << "the lost device is closed at once";
    thread.reset();

    // Before the first buffer: the start fails.
    MainWindow.Received.clear();
    MainWindow.Msgs.clear();
    Codec.Set("vanish_after", 500);
    thread = std::make_unique<TCaptureP>(Settings(target.Handle()), QThread::HighPriority);
    ASSERT_TRUE(PumpUntil([&] { return thread->GetFailed() && !MainWindow.Received.empty(); }));
    EXPECT_EQ(MainWindow.Received[0].WParam, -1);
    EXPECT_EQ(MainWindow.Received[0].LParam, AudioPhaseStart);
    EXPECT_EQ(thread->GetStartPosition(), -1);
    EXPECT_EQ(Instrument.LastWaveError, AudioDeviceVanished);
}

TEST_F(CaptureThread, StopEndsADeviceThatNeverDelivers) {
    Codec.Set("stall", 1);
    TTestWindow target;
    auto thread = std::make_unique<TCaptureP>(Settings(target.Handle()), QThread::HighPriority);
    ASSERT_TRUE(PumpUntil([&] { return Codec.OpenStreams() == 1; }));
    EXPECT_EQ(thread->GetStartPosition(), -1);
    thread->StopCapture();
    EXPECT_TRUE(thread->wait(10000));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(MainWindow.Msgs.empty()) << "a stop is no error";
    EXPECT_TRUE(target.Received.empty());
}

TEST_F(CaptureThread, CallbackRunsOnceInTheCaptureThread) {
    CallbackCount = 0;
    TestThread = std::this_thread::get_id();
    Codec.Set("paced", 1);  // 48 buffers a second
    TTestWindow target;
    T_Capturesettings s = Settings(target.Handle());
    s.Callback = [] {
        ++CallbackCount;
        CallbackOnCaptureThread = std::this_thread::get_id() != TestThread;
    };
    s.CallbackDelay = 30;
    auto thread = std::make_unique<TCaptureP>(s, QThread::HighPriority);
    ASSERT_TRUE(PumpUntil([&] { return CallbackCount.load() > 0; }));
    ASSERT_TRUE(PumpUntil([&] { return target.Received.size() >= 3; }));
    thread.reset();
    EXPECT_EQ(CallbackCount.load(), 1);
    EXPECT_TRUE(CallbackOnCaptureThread.load());
}

TEST_F(CaptureThread, StopAndShutdownClearTheirFlags) {
    Codec.Set("stall", 1);
    TTestWindow target;
    CaptureThreadMain = std::make_unique<TCaptureP>(Settings(target.Handle()), QThread::HighPriority);
    CaptureThreadAux = std::make_unique<TCaptureP>(Settings(target.Handle()), QThread::HighPriority);
    Instrument.CaptureMainRunning = Instrument.CaptureAuxRunning = true;

    StopCaptureThread(CaptureThreadAux);
    EXPECT_TRUE(Instrument.CaptureMainRunning);
    EXPECT_FALSE(Instrument.CaptureAuxRunning);
    EXPECT_TRUE(CaptureThreadAux->wait(10000));
    StopCaptureThread(CaptureThreadMain);
    EXPECT_FALSE(Instrument.CaptureMainRunning);

    Instrument.CaptureMainRunning = Instrument.CaptureAuxRunning = true;
    Instrument.MainCaptureStopPending = Instrument.AuxCaptureStopPending = true;
    ShutdownCapture(1);  // stop only: the threads stay
    EXPECT_NE(CaptureThreadMain, nullptr);
    EXPECT_TRUE(CaptureThreadMain->wait(10000));
    EXPECT_FALSE(Instrument.CaptureMainRunning || Instrument.CaptureAuxRunning);
    EXPECT_FALSE(Instrument.MainCaptureStopPending || Instrument.AuxCaptureStopPending);
    ShutdownCapture(2);
    EXPECT_EQ(CaptureThreadMain, nullptr);
    EXPECT_EQ(CaptureThreadAux, nullptr);
}

TEST(CaptureSamples, ReadEachWidthWithItsSign) {
    struct Case { int32_t bits; TCapBuffer bytes; int32_t left, right; } cases[] = {
        {8, {0x80, 0x00}, 0, -128},
        {8, {0xFF, 0x7F}, 127, -1},
        {16, {0x00, 0x80, 0xFF, 0x7F}, -32768, 32767},
        {16, {0xFF, 0xFF, 0x01, 0x00}, -1, 1},
        {24, {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80}, 8388607, -8388608},
        {24, {0xFF, 0xFF, 0xFF, 0x34, 0x12, 0xF0}, -1, -1043916},
    };
    for (const auto& c : cases) {
        int32_t left = 99, right = 99;
        EXPECT_TRUE(GetStereoSample(c.bytes, 0, left, c.bits, right));
        EXPECT_EQ(left, c.left) << c.bits;
        EXPECT_EQ(right, c.right) << c.bits;
        EXPECT_EQ(GetChannelSample(c.bytes, 0, true, c.bits), c.left);
        EXPECT_EQ(GetChannelSample(c.bytes, 0, false, c.bits), c.right);
    }
}

TEST(CaptureSamples, FramesFollowOneAnotherAndNothingIsReadBeyondTheBuffer) {
    const std::string bytes = KnownFrames(0, 5, 24);
    const TCapBuffer buf(bytes.begin(), bytes.end());
    for (int32_t k = 0; k < 5; ++k) {
        int32_t left = 0, right = 0;
        ASSERT_TRUE(GetStereoSample(buf, k, left, 24, right));
        EXPECT_EQ(left, quib::test::KnownSample(k, 0, 24));
        EXPECT_EQ(right, quib::test::KnownSample(k, 1, 24));
    }
    struct Case { int32_t index, bits; } outside[] = {{5, 24}, {-1, 24}, {0, 12}, {0, 32}, {15, 8}};
    for (const auto& c : outside) {
        int32_t left = 99, right = 99;
        EXPECT_FALSE(GetStereoSample(buf, c.index, left, c.bits, right)) << c.index << " " << c.bits;
        EXPECT_EQ(left, 99);
        EXPECT_EQ(right, 99);
        EXPECT_EQ(GetChannelSample(buf, c.index, true, c.bits), 0);
    }
    // The last byte of a buffer with half a frame: the right sample is missing.
    const TCapBuffer half = {0x01, 0x00, 0x02};
    int32_t left = 99, right = 99;
    EXPECT_FALSE(GetStereoSample(half, 0, left, 16, right));
    EXPECT_EQ(GetChannelSample(half, 0, true, 16), 1);
    EXPECT_EQ(GetChannelSample(half, 0, false, 16), 0);
}

TEST(CaptureSamples, RunsReadAsTheSingleFrameReaderDoesUpToTheBufferEnd) {
    for (int32_t bits : {8, 16, 24}) {
        const std::string bytes = KnownFrames(0, 40, bits);
        const TCapBuffer buf(bytes.begin(), bytes.end());
        struct Case { int32_t first, count, read; } cases[] = {{0, 40, 40}, {7, 20, 20}, {30, 25, 10}, {40, 3, 0},
                                                               {-1, 3, 0}, {5, 0, 0}};
        for (const auto& c : cases) {
            std::vector<int32_t> left(64, 99), right(64, 99);
            EXPECT_EQ(GetStereoSamples(buf, c.first, c.count, bits, left.data(), right.data()), c.read)
                << bits << " " << c.first;
            for (int32_t i = 0; i < c.read; ++i) {
                int32_t l = 0, r = 0;
                GetStereoSample(buf, c.first + i, l, bits, r);
                ASSERT_EQ(left[i], l) << bits << " frame " << c.first + i;
                ASSERT_EQ(right[i], r) << bits << " frame " << c.first + i;
            }
            EXPECT_EQ(left[c.read], 99) << "written beyond the frames read";
        }
    }
    int32_t l = 99, r = 99;
    EXPECT_EQ(GetStereoSamples(TCapBuffer(12, 0), 0, 1, 12, &l, &r), 0);
    EXPECT_EQ(l, 99);
}

// The real sound server: a private daemon whose FIFO source is the only capture device.
TEST(CaptureThreadPulse, RecordsTheSourceBitExact) {
    quib::test::TPulseDaemon daemon;
    ASSERT_TRUE(daemon.Running());
    std::string fifo;
    ASSERT_NE(daemon.LoadPipeSource("codec_src", "s16le", 48000, fifo, "USB Audio CODEC"), PA_INVALID_INDEX);
    TTestWindow mainWindow, target;
    App.MainWindowHandle = mainWindow.Handle();
    const int64_t before = ReadPerfCounter();
    TCaptureP thread(Settings(target.Handle()), QThread::HighPriority);
    // The recording is running once the FIFO has a reader; what is written then arrives whole.
    std::thread writer([&] { quib::test::WriteToFifo(fifo, KnownFrames(0, 6000, 16), 10000); });
    const bool gotAll = PumpUntil([&] { return target.Received.size() >= 6 || thread.GetFailed(); });
    writer.join();
    ASSERT_TRUE(gotAll);
    EXPECT_GE(thread.GetStartPosition(), before - Core.PerfFrequency);
    EXPECT_LE(thread.GetStartPosition(), ReadPerfCounter());
    std::string captured;
    for (const auto& r : target.Received) captured.append(r.Block.begin(), r.Block.end());
    EXPECT_EQ(captured, KnownFrames(0, 6000, 16));
    EXPECT_TRUE(mainWindow.Msgs.empty());
}
