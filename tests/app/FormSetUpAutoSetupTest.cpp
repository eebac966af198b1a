// The audio auto-detection's decisions on synthetic recordings, and the automatic setup run end
// to end against the emulated analyzer, which must be found with its codec from empty settings.
#include "app/AudioAutoDetect.h"
#include "app/FormSetUp.h"

#include "core/DebugLog.h"
#include "core/ProgramFolder.h"
#include "core/DdsHardware.h"
#include "instrument/CodecLibrary.h"
#include "instrument/UUSB.h"
#include "instrument/USBDDSHardware.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/TestDialogs.h"

#include <QComboBox>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>

using namespace quib;
using quib::test::TBoundLibUSB;
using quib::test::TEmulatedAnalyzers;

namespace {

// n stereo 16-bit frames: a tone of the given frequency and amplitude on each channel, and a
// little deterministic noise.
std::vector<uint8_t> Frames(int n, double rate, double leftHz, double leftAmp, double rightHz, double rightAmp) {
    std::vector<uint8_t> frames(size_t(n) * 4);
    uint32_t seed = 1;
    for (int i = 0; i < n; ++i) {
        const auto sample = [&](double hz, double amp) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = 20.0 * ((seed >> 16) / 65536.0 - 0.5);
            return int16_t(std::lround(amp * std::sin(2 * std::numbers::pi * hz * i / rate) + noise));
        };
        const int16_t l = sample(leftHz, leftAmp), r = sample(rightHz, rightAmp);
        frames[size_t(i) * 4 + 0] = uint8_t(l);
        frames[size_t(i) * 4 + 1] = uint8_t(uint16_t(l) >> 8);
        frames[size_t(i) * 4 + 2] = uint8_t(r);
        frames[size_t(i) * 4 + 3] = uint8_t(uint16_t(r) >> 8);
    }
    return frames;
}

TEST(TestCodecSpectrum, FindsTheTestToneOnTheLeftChannel) {
    struct Case {
        double leftHz, leftAmp;
        bool found;
    } cases[] = {
        {1200, 8000, true},
        {1200, 0, false},      // silence
        {1800, 8000, false},   // the bin between the harmonics: the ratio falls below 1
        {12000, 8000, false},  // the IF, not the test tone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftHz);
        EXPECT_EQ(TestCodecSpectrum(Frames(3000, 48000, c.leftHz, c.leftAmp, 1200, 8000), 3000, 48000), c.found);
    }
}

TEST(TestCodecChannels, AQuarterOfTheRateIsTheIF) {
    bool left = false, right = false;
    TestCodecChannels(Frames(3000, 48000, 12000, 8000, 6000, 8000), 3000, left, right);
    EXPECT_TRUE(left);
    EXPECT_FALSE(right);
    TestCodecChannels(Frames(3000, 48000, 12000, 0, 12000, 3000), 3000, left, right);
    EXPECT_FALSE(left);
    EXPECT_TRUE(right);
}

TEST(CodecRoles, MainFollowsTheSwitchAuxDoesNot) {
    struct Case {
        bool l1, r1, l2, r2;
        bool main;
        int32_t mainRef;
        bool aux;
        int32_t auxRef;
        int32_t swap;
    } cases[] = {
        {true, false, true, true, true, 1, false, 1, 1},   // right follows the switch: reference left
        {false, true, true, true, true, 0, false, 0, 1},   // left follows: reference right
        {true, true, true, false, true, 1, false, 1, 2},   // S21 code shows the reflection: swapped
        {true, false, true, false, false, 0, true, 1, 1},  // steady, IF on the left: an auxiliary codec
        {false, true, false, true, false, 0, true, 0, 1},
        {true, true, true, true, false, 0, false, 1, 2},   // both channels always: neither
    };
    for (const Case& c : cases) {
        TAutoDev d;
        d.L1 = c.l1, d.R1 = c.r1, d.L2 = c.l2, d.R2 = c.r2;
        int32_t ref = -1, auxRef = -1;
        EXPECT_EQ(MainCodecRole(d, ref), c.main);
        if (c.main) {
            EXPECT_EQ(ref, c.mainRef);
        }
        EXPECT_EQ(AuxCodecRole(d, auxRef), c.aux);
        if (c.aux) {
            EXPECT_EQ(auxRef, c.auxRef);
        }
        EXPECT_EQ(S11SwapState(d), c.swap);
    }
}

// The files of one tone test: the bins around the 1.2 kHz tone, every bin up to half the rate
// and every frame.
TEST(ToneTestFiles, SpectrumAndStreamOfOneTest) {
    const std::string folder = ProgramFolder() + "tmp/auto/";
    const std::vector<uint8_t> frames = Frames(3000, 48000, 1200, 8000, 1200, 8000);
    ASSERT_TRUE(WriteToneTestFiles(folder, 1234.5678, frames, 3000, 48000));
    std::ifstream text(folder + "autodetect_1234.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "   1234.568 ms, fundamental at j= 75\r");
    EXPECT_EQ(lines[1], "\r");
    EXPECT_EQ(lines[2].rfind("1.5 *f0 : ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("1   *f0 : ", 0), 0u);
    EXPECT_EQ(lines[6].rfind("4   *f0 : ", 0), 0u);
    EXPECT_EQ(lines[8].rfind("u/v (limit 100) : ", 0), 0u);
    // The fundamental stands far above the bin between it and its first harmonic.
    EXPECT_GT(std::stod(lines[3].substr(10)), 100 * std::stod(lines[2].substr(10)));
    const auto count = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        size_t n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    };
    EXPECT_EQ(count(folder + "spectrum_1234.dat"), 1501u);
    EXPECT_EQ(count(folder + "stream_1234.dat"), 3000u);
    EXPECT_FALSE(WriteToneTestFiles(folder, 0, frames, 0, 48000));  // nothing to show
}

TEST(KeepUSBDevices, NamesWithUsbInAnyCase) {
    std::vector<TAutoDev> devices(3);
    devices[0].Name = "USB Audio CODEC ";
    devices[1].Name = "Built-in Audio Analog Stereo";
    devices[2].Name = "webcam (usb)";
    KeepUSBDevices(devices);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].Name, "webcam (usb)");
}

class AutoSetupOnTheEmulator : public ::testing::Test {
protected:
    void SetUp() override {
        WriteEmulatorIni("Speed=fast\nNoiseDb=-90\n");
        ASSERT_EQ(Bound.Result, 0);
        App.InstrumentType = 3;
        App.ControlMode = 2;
        Core.DDS1Clock = Core.DDS2Clock = 12e6;
        LoadCodecDLL();
        SetDDSHardware(&USBDDSHardware());  // as the main window installs it
        Form = std::make_unique<TFormSetUp>();
    }
    void TearDown() override {
        Form.reset();
        SetDDSHardware(nullptr);
    }
    static void WriteEmulatorIni(const std::string& lines) {
        std::ofstream(ProgramFolder() + "emulator.ini", std::ios::binary) << lines;
    }

    TTestDialogs Dialogs;
    TEmulatedAnalyzers Analyzers{1};
    TBoundLibUSB Bound{QUIB_TEST_EMULATOR};
    std::unique_ptr<TFormSetUp> Form;
};

// From settings that name no device of this machine, the silent setup finds the analyzer, its
// codec and the codec's reference channel by itself.
TEST_F(AutoSetupOnTheEmulator, FindsTheEmulatedCodec) {
    Instrument.SoundDevice = "some other card";
    Sweep.LeftChannel = false;
    EXPECT_EQ(Form->AutoSetup(0), 0) << Form->StatusBar1->currentMessage().toStdString();
    EXPECT_EQ(Instrument.SoundDevice, "USB Audio CODEC ");
    EXPECT_EQ(Form->ComboAudioDevice->currentText().toStdString(), "USB Audio CODEC ");
    EXPECT_TRUE(Sweep.LeftChannel);  // the emulated codec's reference is its left channel
    EXPECT_FALSE(App.AuxAudioAvailable);
    EXPECT_EQ(App.Resolution, 16);
    EXPECT_EQ(App.NominalSampleRate, 48000);
    EXPECT_FALSE(Form->AutoSetupBusy);
    EXPECT_TRUE(Form->AutoSetupSucceeded);
}

// While the debug log is on, every tone test leaves its spectrum files in tmp/auto of the
// program folder; without it the folder is not even made.
TEST_F(AutoSetupOnTheEmulator, ToneTestFilesOnlyWithTheDebugLog) {
    const std::filesystem::path folder = ProgramFolder() + "tmp/auto";
    std::filesystem::remove_all(folder);
    EXPECT_EQ(Form->AutoSetup(0), 0);
    EXPECT_FALSE(std::filesystem::exists(folder));
    Core.DebugLogOn = true;
    CloseUSBDevice();
    EXPECT_EQ(Form->AutoSetup(0), 0);
    Core.DebugLogOn = false;
    int texts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("autodetect_", 0) == 0) ++texts;
    EXPECT_GE(texts, 1);
}

// The analyzer with its second receiver: the codec that follows the switch becomes the main
// device, the other the auxiliary one.
TEST_F(AutoSetupOnTheEmulator, TwoCodecsTakeTheirRoles) {
    WriteEmulatorIni("Speed=fast\nNoiseDb=-90\nAuxCodec=1\n");
    EXPECT_EQ(Form->AutoSetup(0), 0) << Form->StatusBar1->currentMessage().toStdString();
    EXPECT_TRUE(App.AuxCodecAvailable);
    EXPECT_EQ(Instrument.SoundDevice, "USB Audio CODEC ");
    EXPECT_EQ(Instrument.AuxSoundDevice, "USB Audio CODEC  (2)");
}

// A codec that records nothing fails where the test tone is looked for; one that the desktop
// keeps in mono fails the format check, which the silent setup does not ask the user to fix.
TEST_F(AutoSetupOnTheEmulator, SilentOrMonoCodecFailsTheDetection) {
    for (const char* format : {"silent", "mono"}) {
        SCOPED_TRACE(format);
        WriteEmulatorIni(std::string("Speed=fast\nNoiseDb=-90\nCodecFormat=") + format + "\n");
        CloseUSBDevice();  // the next search applies the settings
        Instrument.SoundDevice = "some other card";
        EXPECT_EQ(Form->AutoSetup(0), 6);
        EXPECT_EQ(Instrument.SoundDevice, "some other card");
        EXPECT_FALSE(Form->AutoSetupBusy);
    }
}

// The interactive form tells the user what was wrong and offers the desktop's sound settings.
TEST_F(AutoSetupOnTheEmulator, InteractiveFormReportsAMonoCodec) {
    WriteEmulatorIni("Speed=fast\nNoiseDb=-90\nCodecFormat=mono\n");
    Dialogs.AnswerMessage("Make sure that NOTHING is CONNECTED", IDOK, "Notification")
        .AnswerMessage("USB Audio CODEC : 48000 Hz / mono", IDCANCEL, "Wrong sound device settings");
    Form->BAutoAudioClick();
    EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString(), "Autodetect failed.");
    EXPECT_FALSE(Form->AutoSetupBusy);
}

// With the calibration asked for, the sample rate is measured between the instrument's two time
// marks; without them (audio of the sweeps lost) the measurement fails with code 7.
TEST_F(AutoSetupOnTheEmulator, SampleRateCalibrationAfterTheDetection) {
    EXPECT_EQ(Form->AutoSetup(1), 0) << Form->StatusBar1->currentMessage().toStdString();
    EXPECT_FALSE(App.SampleRateUncalibrated);
    EXPECT_NEAR(App.SampleRate, 48000, 48000 * 1e-3);
    EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString().rfind("Measured sample rates: Main = ", 0), 0u);

    WriteEmulatorIni("Speed=fast\nNoiseDb=-90\nDropSync=always\n");
    CloseUSBDevice();
    EXPECT_EQ(Form->AutoSetup(1), 7);
    EXPECT_TRUE(App.SampleRateUncalibrated);
    EXPECT_FALSE(Form->CaptureRunning);
}

TEST_F(AutoSetupOnTheEmulator, ResultCodesOfTheSilentSetup) {
    App.InstrumentType = 0;
    EXPECT_EQ(Form->AutoSetup(0), 1);
    App.InstrumentType = 3;
    Form->ButtonScanClick();
    ASSERT_TRUE(Instrument.USBDeviceOpen);
    Form->ComboPre->setCurrentIndex(9);  // external clock: nothing is changed
    EXPECT_EQ(Form->AutoSetup(0), 4);
    EXPECT_EQ(Form->ComboPre->currentIndex(), 9);
    Form->ComboPre->setCurrentIndex(1);
    CloseUSBDevice();
    Analyzers.Set(0);
    EXPECT_EQ(Form->AutoSetup(0), 2);
    EXPECT_FALSE(Form->AutoSetupBusy);
}

}  // namespace
