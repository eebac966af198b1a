// tests/integration/EmulatedSweepHarness.h
//
// Sweeps of the measurement engine on the emulated analyzer, in process: the emulator library is
// bound as quib binds it, its codec is a capture device, a stand-in main window holds the sweep
// buttons and hands the window's messages (the captured buffers, the sweep-done message) to the
// engine, and the test runs the event loop until the engine returns to idle.
#pragma once
#include "core/FrequencyPlan.h"
#include "core/MultiplierFiles.h"
#include "core/ProgramFolder.h"
#include "emulator/QuibEmulator.h"
#include "emulator/model/DeviceUnderTest.h"
#include "instrument/CaptureThread.h"
#include "instrument/SoundDevices.h"
#include "instrument/USBDDSHardware.h"
#include "instrument/USBDevices.h"
#include "instrument/UUSB.h"
#include "measure/DataSpaces.h"
#include "measure/SweepControl.h"
#include "measure/SweepView.h"
#include "platform/Messages.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/StandInMainWindow.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quib::test {

using TCx = std::complex<double>;

inline TCx ToCx(const TComplex& z) { return {z.Re, z.Im}; }
inline double Db(const TCx& z) { return 20 * std::log10(std::abs(z)); }
// The difference of two angles in degrees, in (-180, 180].
inline double DegreesBetween(const TCx& a, const TCx& b) {
    return std::arg(a / b) * 180 / 3.141592653589793;
}

// What the emulator the binding loaded reports: vendor transfers of one request number, and
// its run state (emulator/QuibEmulator.h).
template <class TFunction>
TFunction* EmulatorExport(const char* name) {
    void* library = dlopen((ProgramFolder() + LibUSBFileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library) return nullptr;
    auto* f = reinterpret_cast<TFunction*>(dlsym(library, name));
    dlclose(library);  // the binding keeps it loaded
    return f;
}
inline int EmulatorRequestCount(int request) {
    auto* f = EmulatorExport<int(int)>("quibemu_request_count");
    return f ? f(request) : -1;
}
inline int EmulatorRunState() {
    auto* f = EmulatorExport<int()>("quibemu_run_state");
    return f ? f() : -1;
}

// The DUT file's S-parameters at every point of the grid, as the emulator interpolates them.
inline std::vector<TSParameters> DutOnGrid(const std::string& file) {
    TTouchstone touchstone;
    std::string error;
    EXPECT_TRUE(ReadTouchstoneFile(file, touchstone, error)) << error;
    std::vector<TSParameters> points;
    for (double f : Sweep.Frequencies) points.push_back(InterpolateTouchstone(touchstone, f));
    return points;
}

// Every reading of Got equals the corresponding value of Expected within MaxDb (0.01 dB) and
// MaxDegrees (0.1 degree); at most a few failures are listed.
inline void ExpectReadings(const TComplexArray& got, const std::vector<TCx>& expected, const std::string& what,
                           double maxDb = 0.01, double maxDegrees = 0.1) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    int wrong = 0;
    for (size_t i = 0; i < got.size() && wrong < 5; ++i) {
        const double db = Db(ToCx(got[i])) - Db(expected[i]);
        const double deg = DegreesBetween(ToCx(got[i]), expected[i]);
        if (std::abs(db) > maxDb || std::abs(deg) > maxDegrees) {
            ++wrong;
            ADD_FAILURE() << what << " point " << i << " at " << Sweep.Frequencies[i] << " Hz: " << db << " dB, "
                          << deg << " degrees off";
        }
    }
}

// The emulated analyzer in the program folder, opened and set up for sweeps of the audio IF of
// 12 kHz at 48 kHz: found, initialised, its codec chosen as the capture device.
class EmulatedSweep : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Bound.Result, 0);
        SetDDSHardware(&USBDDSHardware());
        App.StartingUp = false;
        LoadMultiplierTableFiles();  // none in the program folder: the built-in tables
    }

    static void WriteEmulatorIni(const std::string& text) { WriteFileBytes(ProgramFolder() + "emulator.ini", text); }

    // The main window's start on the analyzer; Resolution is the capture's sample width.
    void OpenAnalyzer(int resolution = 16) {
        ASSERT_TRUE(Find_USB_Devices());
        TTestDialogs dialogs;  // a current firmware: nothing is asked
        ASSERT_TRUE(InitInterface(true));
        ASSERT_TRUE(Instrument.USBDeviceOpen);
        App.Resolution = resolution;
        ASSERT_TRUE(FindSoundDevices());
        // Premultiplier 3 and its multiplier table, the IF of 48 kHz audio at 4 samples per period.
        Core.PremultiplierIndex = 1;
        Core.Premultiplier = 3;
        Core.AutoPremultiplier = false;
        SelectMultiplierTable();
        SetUSBPreMult();
        App.IFFrequency = 12000;
        UpdateFrequencyPlan();
        Sweep.DDSAutoMult = true;
    }

    // A linear sweep of Points points from FStart to FStop (Hz) at 2 ms per point.
    static void SetUpSweep(int32_t points, double fStart, double fStop) {
        Sweep.SweepType = 1;
        Sweep.FStart = fStart;
        Sweep.FStop = fStop;
        Sweep.TimePerPointCount = 3;
        Sweep.TimerPrescaler = 125;
        Sweep.TimePerPointMs = 125 * 3 / 187.5;
        Instrument.USBGapPoints = 5;
        Sweep.NumPoints = points;
        AllocatePointArrays();  // the grid, and the segment table for it
        Sweep.USBReloadNeeded = true;
    }

    // Only trace 1 shown, with data source Source.
    static void ShowOneTrace(int32_t source) {
        Traces.TraceEnabled = {};
        Traces.TraceEnabled[1] = true;
        Traces.TraceType[1] = source;
    }

    void TearDown() override { SetDDSHardware(nullptr); }

    TBoundLibUSB Bound{QUIB_TEST_EMULATOR};
};

}  // namespace quib::test
