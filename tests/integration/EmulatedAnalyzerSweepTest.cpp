// quib's USB layer against the emulated analyzer as a user's installation meets it: the library
// lies in the program folder as libusb0.so, quib finds, opens and identifies the analyzer, and
// loads sweeps whose frequencies and timeline the emulator reports back as it decoded them.
#include "core/FrequencyPlan.h"
#include "core/MultiplierFiles.h"
#include "core/ProgramFolder.h"
#include "emulator/QuibEmulator.h"
#include "instrument/LibUSBBinding.h"
#include "instrument/USBDevices.h"
#include "instrument/USBSegments.h"
#include "instrument/USBSweepLoad.h"
#include "instrument/UUSB.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace quib;
using quib::test::TBoundLibUSB;
using quib::test::TRecordingInstrumentView;

namespace {

// The timer that paces the analyzer's sweep, ticks per second.
constexpr int64_t DeviceTimerHz = 187500;

// What the emulator reports about the sweep it decoded, looked up on the library quib loaded.
struct TEmulatorReport {
    TEmulatorReport() {
        void* library = dlopen((ProgramFolder() + LibUSBFileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!library) return;
        PointCount = reinterpret_cast<decltype(&quibemu_point_count)>(dlsym(library, "quibemu_point_count"));
        PointFrequency =
            reinterpret_cast<decltype(&quibemu_point_frequency)>(dlsym(library, "quibemu_point_frequency"));
        PointStartTick =
            reinterpret_cast<decltype(&quibemu_point_start_tick)>(dlsym(library, "quibemu_point_start_tick"));
        RequestCount = reinterpret_cast<decltype(&quibemu_request_count)>(dlsym(library, "quibemu_request_count"));
        dlclose(library);  // the binding keeps it loaded
    }
    bool Complete() const { return PointCount && PointFrequency && PointStartTick && RequestCount; }

    decltype(&quibemu_point_count) PointCount = nullptr;
    decltype(&quibemu_point_frequency) PointFrequency = nullptr;
    decltype(&quibemu_point_start_tick) PointStartTick = nullptr;
    decltype(&quibemu_request_count) RequestCount = nullptr;
};

struct TSweepCase {
    const char* name;
    int32_t sweepType;  // 1 linear, 2 logarithmic
    bool autoPremultiplier;
    double fStart, fStop;
};

// The premultiplier as the hardware setup chooses it (index 10 of the table stands for
// automatic), the stored multiplier table that belongs to it, and the instrument told.
void ChooseClock(bool automatic) {
    Core.PremultiplierIndex = automatic ? 10 : 1;
    Core.Premultiplier = Core.PremultiplierTable[static_cast<size_t>(Core.PremultiplierIndex)];
    Core.AutoPremultiplier = automatic;
    SelectMultiplierTable();
    SetUSBPreMult();
}

// A 1,001-point sweep with the clock multipliers taken from the multiplier table, as the sweep
// dialogs leave it. The frequency grid's choice of clock segments is not installed: the USB
// load takes its multipliers from its own segment table, which BuildUSBSegments splits at the
// same table edges.
void SetUpSweep(const TSweepCase& c) {
    ChooseClock(c.autoPremultiplier);
    // The IF of 48 kHz audio at 4 samples per period, in units of the clock the analyzer reported.
    App.IFFrequency = 12000;
    UpdateFrequencyPlan();
    Sweep.DDSAutoMult = true;
    Sweep.SweepType = c.sweepType;
    Sweep.NumPoints = 1001;
    Sweep.FStart = c.fStart;
    Sweep.FStop = c.fStop;
    // 7 counts of prescaler 125: 4.667 ms per point, no whole number of milliseconds.
    Sweep.TimePerPointCount = 7;
    Sweep.TimerPrescaler = 125;
    Sweep.TimePerPointMs = 125 * 7 / 187.5;
    Instrument.USBGapPoints = 3;  // round(10 / T + 0.5), as the sweep timing settings set it
    Instrument.USBPrePoints = 3;  // trunc(10 / T) + 1, as the sweep start sets it
    // Host ticks counted at the device timer's rate: both timelines are in the same unit.
    Core.PerfFrequency = DeviceTimerHz;
}

// Frequency i of the sweep's grid; beyond the last point the grid goes on with its own step, as
// the extra points the instrument runs after the stop do.
double GridFrequency(int i) {
    const double intervals = Sweep.NumPoints - 1;
    if (Sweep.SweepType == 2) {
        const double l0 = std::log10(Sweep.FStart), l1 = std::log10(Sweep.FStop);
        return std::pow(10.0, l0 + (l1 - l0) * i / intervals);
    }
    return (Sweep.FStop - Sweep.FStart) * i / intervals + Sweep.FStart;
}

// Per point of the loaded table, one step of the RF generator's 32-bit tuning word at the clock
// its segment runs it with: no instrument realises a frequency more finely.
std::vector<double> GeneratorResolution() {
    std::vector<double> steps;
    for (const TUSBSegment& s : Instrument.USBSegments) {
        const double clock = s.MultRF * (Core.AutoPremultiplier ? s.Premult : 1) * USBSegmentClock();
        steps.insert(steps.end(), static_cast<size_t>(s.PointCount), clock / 4294967296.0);
    }
    return steps;
}

// The analyzer holds the sweep quib loaded: every point at the grid's frequency (the stimulus
// and the LO with the sweep's IF), and every point starting where the analysis will look for it.
void ExpectTheAnalyzerRunsTheSweep(const TEmulatorReport& emulator) {
    const int points = Sweep.NumPoints + Instrument.USBExtraEndPoints;
    ASSERT_EQ(emulator.PointCount(), points);
    const std::vector<double> resolution = GeneratorResolution();
    ASSERT_EQ(resolution.size(), static_cast<size_t>(points));
    const double ifFrequency = GetIFFrequency();
    int wrong = 0;
    for (int i = 0; i < points && wrong < 5; ++i) {
        const double f = GridFrequency(i);
        const double rf = CalcRFFrequency(f, ifFrequency), lo = CalcLOFrequency(f, ifFrequency);
        const double tolerance = std::max(1e-9 * rf, resolution[static_cast<size_t>(i)]);
        const double decodedRF = emulator.PointFrequency(i, QUIBEMU_RF);
        const double decodedLO = emulator.PointFrequency(i, QUIBEMU_LO);
        if (std::abs(decodedRF - rf) > tolerance || std::abs(decodedLO - lo) > tolerance) {
            ++wrong;
            ADD_FAILURE() << "point " << i << ": RF " << decodedRF << " Hz for " << rf << ", LO " << decodedLO
                          << " Hz for " << lo << " (tolerance " << tolerance << " Hz)";
        }
    }

    ASSERT_TRUE(BuildPointStartTicks());
    std::vector<int64_t> decodedTicks;
    for (int i = 0; i <= points; ++i) decodedTicks.push_back(emulator.PointStartTick(i));
    EXPECT_EQ(decodedTicks, Instrument.PointStartTicks);
}

class USBIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Bound.Result, 0);
        ASSERT_TRUE(Emulator.Complete());
        LoadMultiplierTableFiles();  // no files in the program folder: the built-in tables
    }

    // The main window's start: search the buses, then initialise the analyzer found.
    void FindAndInitialise(bool quiet = false) {
        ASSERT_TRUE(Find_USB_Devices());
        TTestDialogs dialogs;  // firmware 5.22 is current: nothing is asked
        ASSERT_TRUE(InitInterface(quiet));
        ASSERT_TRUE(Instrument.USBDeviceOpen);
    }

    TBoundLibUSB Bound{QUIB_TEST_EMULATOR};
    TEmulatorReport Emulator;
    TRecordingInstrumentView View;
};

}  // namespace

TEST_F(USBIntegration, FindsOpensAndIdentifiesTheAnalyzer) {
    EXPECT_EQ(LibUSBPath(), ProgramFolder() + LibUSBFileName);
    EXPECT_NE(Bound.Version, nullptr);  // the system's libusb-0.1 has no version record
    // Values the analyzer's answers must replace.
    Core.DDS1Clock = Core.DDS2Clock = 35.9e6;
    Instrument.SegmentCapacity = 0;
    Instrument.USBMinTimerMult = 0;
    App.SwitchDelayMs = 0;

    FindAndInitialise();
    EXPECT_EQ(Instrument.USBDevices.size(), 1u);
    EXPECT_EQ(Instrument.USBProduct, "QX7MRL-QUIB 3");
    EXPECT_EQ(Instrument.USBVendorID, 0x20A0);
    EXPECT_EQ(Instrument.USBSerial, "0001");
    EXPECT_TRUE(Instrument.USBDeviceFound);
    EXPECT_FALSE(Instrument.USBTrafficBlocked);
    EXPECT_EQ(App.InstrumentType, 3);
    EXPECT_EQ(Instrument.FirmwareVersion, (std::array<uint8_t, 2>{5, 22}));
    EXPECT_EQ(Instrument.SegmentCapacity, 39);
    // Feature byte 0: every feature present.
    EXPECT_TRUE(Instrument.USBExtendedProtocol);
    EXPECT_TRUE(App.PowerLevelsAvailable);
    EXPECT_TRUE(View.PowerLevelsItem);
    EXPECT_TRUE(Instrument.AutoPremultAvailable);
    EXPECT_NE(Instrument.TemperatureSensor, 0);
    EXPECT_NEAR(Instrument.TemperatureOffset, 340, 0.01);
    EXPECT_TRUE(Instrument.ModulationAvailable);
    EXPECT_TRUE(Instrument.ModulationMode3Available);
    EXPECT_TRUE(Instrument.ModulationExtrasAvailable);
    // The clock the analyzer stores, and its option word 0x00640013.
    EXPECT_EQ(Core.DDS1Clock, 12e6);
    EXPECT_EQ(Core.DDS2Clock, 12e6);
    EXPECT_TRUE(App.TestSetAvailable);
    EXPECT_TRUE(App.TestSetAuto);
    EXPECT_FALSE(App.ControlTestSet);
    EXPECT_FALSE(App.ControlS11S21);
    EXPECT_TRUE(Sweep.LeftChannel);
    EXPECT_EQ(App.SwitchDelayMs, 100);
    EXPECT_EQ(Instrument.USBMinTimerMult, 30);
    // Each question asked once, and the levels sent as soon as the analyzer offered them.
    for (int request : {255, 151, 242, 70, 79, 243, 88}) EXPECT_EQ(Emulator.RequestCount(request), 1) << request;
    EXPECT_EQ(View.Status, std::vector<std::string>{"QUIB USB Mode started."});
}

TEST_F(USBIntegration, FlashChecksumIsComparedWithTheRelease) {
    ASSERT_TRUE(Find_USB_Devices());
    ASSERT_TRUE(OpenUSBDevice());
    const int64_t checksum = GetUSBFlashChecksum();
    ASSERT_GE(checksum, 0);
    struct Case {
        const char* name;
        int64_t known;
        bool warned;
    } cases[] = {
        {"the release's checksum", checksum, false},
        {"another checksum", (checksum + 1) % 4294967296, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseUSBDevice();
        Instrument.FirmwareChecksums[4] = {5, 22, c.known};
        TTestDialogs dialogs;
        if (c.warned) dialogs.AnswerMessage("WARNING: QUIB flash checksum error!\rCheck your firmware!", mrOk);
        EXPECT_TRUE(InitInterface(false));
        EXPECT_TRUE(Instrument.USBDeviceOpen);  // a warning, nothing more
    }
}

TEST_F(USBIntegration, TheAnalyzerRunsTheSweepQuibLoaded) {
    FindAndInitialise();
    const TSweepCase cases[] = {
        {"linear, automatic premultiplier", 1, true, 1e6, 500e6},
        {"logarithmic, automatic premultiplier", 2, true, 100e3, 500e6},
        {"linear, premultiplier 3", 1, false, 1e6, 500e6},
        {"logarithmic, premultiplier 3", 2, false, 100e3, 500e6},
    };
    for (const TSweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpSweep(c);
        const int segmentsBefore = Emulator.RequestCount(73);
        // A changed sweep is loaded at once, and again by the sweep start.
        BuildUSBSegments();
        ASSERT_TRUE(LoadUSBDevice());
        EXPECT_TRUE(Instrument.USBDeviceOpen);
        const taSegBuf& segments = Instrument.USBSegments;
        EXPECT_GT(segments.size(), 1u);  // split at the multiplier table's edges
        EXPECT_EQ(Emulator.RequestCount(73) - segmentsBefore, 2 * static_cast<int>(segments.size()));
        if (c.autoPremultiplier) {
            std::set<double> premultipliers;
            for (const TUSBSegment& s : segments) premultipliers.insert(s.Premult);
            EXPECT_GT(premultipliers.size(), 1u);  // each segment names its own
        }
        ExpectTheAnalyzerRunsTheSweep(Emulator);
    }
}

TEST_F(USBIntegration, ALostSegmentClosesTheDeviceWithoutRetry) {
    // The fifth segment transfer from now on fails on the way to the analyzer.
    test::WriteFileBytes(ProgramFolder() + "emulator.ini", "FailRequest=73@5\n");
    FindAndInitialise();
    SetUpSweep({"linear, automatic premultiplier", 1, true, 1e6, 500e6});
    ASSERT_TRUE(BuildUSBSegmentTable());
    const size_t segmentCount = Instrument.USBSegments.size();
    ASSERT_GT(segmentCount, 5u);
    const int segmentsBefore = Emulator.RequestCount(73), startsBefore = Emulator.RequestCount(13);

    EXPECT_FALSE(LoadUSBDevice());
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    // Each segment went out once: the lost one was not sent again.
    EXPECT_EQ(Emulator.RequestCount(73) - segmentsBefore, static_cast<int>(segmentCount));
    // Nothing more reaches the analyzer until it is opened again.
    EXPECT_FALSE(StartUSBSweep(0));
    EXPECT_THROW(LoadUSBDevice(), EUSBError);
    EXPECT_EQ(Emulator.RequestCount(13), startsBefore);

    // The next sweep start searches, initialises and loads again.
    FindAndInitialise(true);
    ASSERT_TRUE(LoadUSBDevice());
    ExpectTheAnalyzerRunsTheSweep(Emulator);
}
