// The parallel-port timing measurements of the setup dialog: the audio delay measured end to end
// on the emulated parallel-port analyzer (its DDS pair loaded through the port, its tone heard by
// the emulated codec a configured delay later), and the sample-rate measurement's start on the
// parallel port.
#include "app/FormSetUp.h"

#include "app/SetupRules.h"
#include "core/ProgramFolder.h"
#include "instrument/SoundDevices.h"
#include "platform/ParallelPort.h"
#include "platform/ParallelPortFake.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ForwardingParallelPort.h"
#include "tests/support/TestDialogs.h"

#include <QApplication>
#include <QGroupBox>
#include <QProgressBar>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

using namespace quib;
using quib::test::TBoundLibUSB;

namespace {

std::string Status(const TFormSetUp& form) { return form.StatusBar1->currentMessage().toStdString(); }

// Runs the event loop until done holds (a generous limit, not a timing check).
bool RunUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < limit) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

size_t LineCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

class ParallelPortTiming : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Bound.Result, 0);
        void* library = dlopen(QUIB_TEST_EMULATOR, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr);
        LptWrite = reinterpret_cast<void (*)(int)>(dlsym(library, "quibemu_lpt_write"));
        dlclose(library);
        ASSERT_NE(LptWrite, nullptr);
        App.InstrumentType = 0;
        App.ControlMode = 0;
        App.NominalSampleRate = 48000;
        App.SampleRate = 48000;
        App.Resolution = 16;
        Sweep.LeftChannel = true;
        Core.Premultiplier = 1;
        Core.DDS2Freq = 1e6;
        Instrument.SoundDevice = "USB Audio CODEC ";
        Form = std::make_unique<TFormSetUp>();
        Instrument.MainDeviceID = FindWaveInDevice(Instrument.SoundDevice, 2);
        ASSERT_GE(Instrument.MainDeviceID, 0);
    }
    void TearDown() override {
        Form.reset();
        DetachParallelPorts();
    }
    void WriteEmulatorIni(const std::string& lines) {
        std::ofstream(ProgramFolder() + "emulator.ini", std::ios::binary) << lines;
    }
    // The port of the emulated parallel-port analyzer: every data byte goes to its DDS pair.
    void AttachEmulatedPort() {
        AttachParallelPort(uint16_t(Core.LPTAddress), std::make_unique<test::TForwardingParallelPort>(
                                                          [this](uint8_t value) { LptWrite(value); }));
    }
    // One "Recalibrate": both passes, until the second result.
    bool Recalibrate() {
        Form->ButtonCalClick();
        return RunUntil([&] { return !Form->CaptureRunning && Form->DelayCalPass == 0 && Status(*Form).find("Logging") == std::string::npos; });
    }

    TTestDialogs Dialogs;
    TBoundLibUSB Bound{QUIB_TEST_EMULATOR};
    void (*LptWrite)(int) = nullptr;
    std::optional<test::TFakePerfCounter> Counter;  // outlives the window's capture
    std::unique_ptr<TFormSetUp> Form;
};

// The measured delay follows the emulated sound card's delay; the dead zone, the plots and the
// timer are left as a finished measurement leaves them, and each pass sent all 51 steps.
TEST_F(ParallelPortTiming, MeasuresTheConfiguredAudioDelay) {
    AttachEmulatedPort();
    for (double delayMs : {2.5, 1.0}) {
        SCOPED_TRACE(delayMs);
        WriteEmulatorIni("NoiseDb=-80\nLPTDelay=" + std::to_string(delayMs) + "\n");
        ASSERT_TRUE(Recalibrate()) << Status(*Form);
        EXPECT_EQ(Status(*Form), "Calibration successful!");
        const int32_t expected = int32_t(delayMs * 48);
        EXPECT_NEAR(Sweep.AudioDelay, expected, 3);
        EXPECT_GE(Form->CorrelationMax, DelayCalMinPeak);
        EXPECT_EQ(Form->DelayStepCounter.load(), 52);
        EXPECT_EQ(Sweep.SweepTimerId, -1);
        // The plotted curve peaks near 25 of 1000 at the delay.
        ASSERT_EQ(Form->CorrelationCurve.size(), size_t(DelayCalMaxLag + 1));
        EXPECT_LE(Form->CorrelationCurve[size_t(Sweep.AudioDelay)], 26);
        // The tone is on from the recording's start: loud within the first IF period.
        EXPECT_GE(Sweep.DeadZone, 16);
        EXPECT_LT(Sweep.DeadZone, 16 + 7);
        // The plots: a red line at the delay over the curve, the readouts in the captions.
        const QImage korr = Form->PaintBoxKorr->RenderImage({400, 200});
        EXPECT_EQ(QColor(korr.pixel(Sweep.AudioDelay * 2, 100)), QColor(Qt::red));
        EXPECT_EQ(Form->PaintBoxKorr->Captions.back().Text,
                  " Audio Delay = " + std::to_string(Sweep.AudioDelay) + " Samples ");
        EXPECT_EQ(Form->PaintBoxData->Captions.back().Text, " Dead Zone < " + std::to_string(Sweep.DeadZone) + " ");
        ASSERT_EQ(Form->PaintBoxData->Curves.size(), 1u);
        EXPECT_GT(Form->PaintBoxData->Curves[0].Points.size(), 4000u);  // 4800 samples of the window
    }
    // Switching steps are counter times turned into rising sample positions.
    for (int i = 2; i <= 51; ++i) EXPECT_GT(Form->CalTimestamps[size_t(i)], Form->CalTimestamps[size_t(i - 1)]) << i;
}

// The debug files appear only with the debug setting: the correlation's 201 lags, one line per
// recorded frame, the switching as a step curve.
TEST_F(ParallelPortTiming, DebugFilesOnlyWhenAskedFor) {
    AttachEmulatedPort();
    WriteEmulatorIni("NoiseDb=-80\n");
    const std::string folder = ProgramFolder();
    for (const char* name : {"korr.dat", "out.dat", "timef.dat"}) std::filesystem::remove(folder + name);
    ASSERT_TRUE(Recalibrate());
    for (const char* name : {"korr.dat", "out.dat", "timef.dat"}) EXPECT_FALSE(std::filesystem::exists(folder + name));
    Sweep.Debug = true;
    ASSERT_TRUE(Recalibrate());
    EXPECT_EQ(LineCount(folder + "korr.dat"), 201u);
    EXPECT_GT(LineCount(folder + "out.dat"), 8000u);
    EXPECT_EQ(LineCount(folder + "timef.dat"), 1u + 2 * 51);
}

// A port without the instrument behind it: the codec hears only its noise, the correlation
// stays below its threshold and the dead zone keeps its value.
TEST_F(ParallelPortTiming, NoToneFindsNoCorrelation) {
    AttachParallelPort(uint16_t(Core.LPTAddress), std::make_unique<TRecordingParallelPort>());
    WriteEmulatorIni("NoiseDb=-80\n");
    const int32_t deadZone = Sweep.DeadZone;
    ASSERT_TRUE(Recalibrate());
    EXPECT_EQ(Status(*Form), "Error: Correlation could not be found! Instrument off?");
    EXPECT_LT(Form->CorrelationMax, DelayCalMinPeak);
    EXPECT_EQ(Sweep.DeadZone, deadZone);
}

// A close request while the switching runs stops the recording and the timer, and gives the
// audio controls back; the next "Recalibrate" measures again.
TEST_F(ParallelPortTiming, CloseDuringTheMeasurementStopsIt) {
    AttachEmulatedPort();
    WriteEmulatorIni("NoiseDb=-80\n");
    Form->ButtonCalClick();
    ASSERT_EQ(Status(*Form), "Logging audio data!");
    EXPECT_FALSE(Form->GroupBoxAudio->isEnabled());
    EXPECT_NE(Sweep.SweepTimerId, -1);
    EXPECT_FALSE(Form->FormCloseQuery());
    EXPECT_EQ(Status(*Form), "Sound Device Stopped! Try to close the Window again!");
    EXPECT_EQ(Sweep.SweepTimerId, -1);
    EXPECT_TRUE(Form->GroupBoxAudio->isEnabled());
    const int32_t stopped = Form->DelayStepCounter.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Form->DelayStepCounter.load(), stopped);  // no tick after the stop
    ASSERT_TRUE(Recalibrate());
    EXPECT_EQ(Status(*Form), "Calibration successful!");
}

// Without a parallel port neither measurement starts, and the user reads why. (The emulator's
// library answers at 378 Hex unless nothing hangs on its port.)
TEST_F(ParallelPortTiming, NoPortIsReported) {
    WriteEmulatorIni("LPTDevice=none\n");
    Form->ButtonCalClick();
    EXPECT_EQ(Status(*Form), "Error: LPT Driver problem!");
    EXPECT_FALSE(Form->CaptureRunning);
    Form->Button7Click();
    EXPECT_EQ(Status(*Form), "Error: Driver or connection problem! No parallel port (ppdev) at 378 Hex.");
    EXPECT_FALSE(Form->CaptureRunning);
    EXPECT_TRUE(Form->AutoSetupFinished);
    EXPECT_FALSE(Form->AutoSetupSucceeded);
}

// The parallel-port rate measurement sends its first mark, which the dialog finds in the audio;
// its 10 ms timer waits for the second, about 33 s later. A close request stops both.
TEST_F(ParallelPortTiming, RateMeasurementFindsTheFirstMarkAndStopsOnClose) {
    AttachEmulatedPort();
    WriteEmulatorIni("NoiseDb=-80\n");
    Form->Button7Click();
    EXPECT_EQ(Status(*Form), "Sound Device opened successfully");
    EXPECT_TRUE(Form->CaptureRunning);
    EXPECT_NE(Sweep.SweepTimerId, -1);
    const TLPTRateCalPlan plan = PlanLPTRateCalibration(48000, App.CaptureBufferSamples);
    EXPECT_EQ(Form->ProgressBar1->maximum(), plan.MaxBuffers);
    ASSERT_TRUE(RunUntil([&] { return Status(*Form).rfind("Found first pulse in buffer ", 0) == 0; })) << Status(*Form);
    EXPECT_FALSE(Form->FormCloseQuery());
    EXPECT_EQ(Status(*Form), "Sound Device Stopped! Try to close the Window again!");
    EXPECT_FALSE(Form->CaptureRunning);
    EXPECT_EQ(Sweep.SweepTimerId, -1);
}

TEST_F(ParallelPortTiming, RateMeasurementTimesTheSecondMarkByTheCounter) {
    AttachEmulatedPort();
    WriteEmulatorIni("NoiseDb=-80\n");
    // A performance counter that runs 30 times faster than the audio: the timer sends the second
    // mark about 1.1 s after the first instead of 33 s, so the whole parallel-port path runs, and
    // the rate it measures (the marks' distance in samples over 33 s of counter time) is far too
    // low to be accepted.
    Counter.emplace().RunFaster(30);
    App.SampleRateUncalibrated = false;
    Form->Button7Click();
    ASSERT_EQ(Status(*Form), "Sound Device opened successfully");
    const bool ended = RunUntil([&] { return Form->AutoSetupFinished; });
    ASSERT_TRUE(ended) << Status(*Form);
    // Both marks were found; the timer sent the second one no earlier than planned (about 33 s
    // of counter time), and both kinds of time measured the same interval.
    EXPECT_EQ(Status(*Form), "Measurement failed! Probably sound device does not properly support this samplerate");
    const double counterSeconds = double(Form->CalTimestamps[3] - Form->CalTimestamps[2]) / 1e9;
    const TLPTRateCalPlan plan = PlanLPTRateCalibration(48000, App.CaptureBufferSamples);
    EXPECT_GE(counterSeconds, double(plan.EndOffsetSamples) / 48000 - 1e-6);
    const double audioSeconds = double(Form->CalTimestamps[1] - Form->CalTimestamps[0]) / 48000;
    EXPECT_NEAR(audioSeconds * 30, counterSeconds, 1.0);
    EXPECT_TRUE(App.SampleRateUncalibrated);
    EXPECT_FALSE(Form->CaptureRunning);
    EXPECT_EQ(Sweep.SweepTimerId, -1);
}

}  // namespace
