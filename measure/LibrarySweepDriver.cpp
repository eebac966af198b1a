// The sweep driver of the instrument libraries (instrument/DLLDevices.h): the library sweeps on
// its own schedule and reports its progress; the display timer and the sweep-done message take
// the points over.
#include "measure/LibrarySweep.h"
#include "measure/SweepDrivers.h"

#include "core/ComplexMath.h"
#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "instrument/AnalyzerDLLInterface.h"
#include "instrument/DLLDevices.h"
#include "measure/DataSpaces.h"
#include "measure/PointStorage.h"
#include "measure/RemoteSweepView.h"
#include "measure/SweepControl.h"
#include "measure/SweepView.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepRequesters.h"
#include "state/SweepState.h"

#include <algorithm>

namespace quib {

namespace {

constexpr intptr_t LibrarySweepFailed = -99;

void Status(const std::string& text) {
    if (TSweepView* view = SweepView()) view->ShowStatus(text);
}

// A sweep the library does not run: the idle look, the text, and everyone waiting told.
void RefuseSweep(const std::string& text) {
    EndWaitingCalibrationSequence();
    Instrument.DLLSweepPosition = DLLSweepIdle;
    MarkSweepStopped();
    Status(text);
    if (TCalibrationSweepView* calibration = CalibrationSweepView()) calibration->ShowCalibrationState(false);
    InterruptSequence();
    NotifySweepAbandoned();
}

void StoreDirection(int32_t n, int32_t direction, const TComplex& reflection, const TComplex& transmission) {
    TReading reading;
    reading.Point = n;
    reading.Direction = direction;
    reading.Slot = direction;
    if (Instrument.DLLReflectionValid) {
        reading.Value = reflection;
        StoreReflectionPoint(reading);
    }
    if (Instrument.DLLTransmissionValid) {
        reading.Value = transmission;
        StoreTransmissionPoint(reading);
    }
}

void StorePoint(int32_t n, int32_t points) {
    const TComplexArray& data = Instrument.DLLData;
    auto block = [&data, n, points](int32_t b) { return data[size_t(b) * size_t(points) + size_t(n)]; };
    const TInstrumentDLLInfo& info = Instrument.DLLSweepInfo;
    switch (info.DataMode) {
        case 0:
        case 1:
            StoreDirection(n, Sweep.MeasDirection, block(0), block(1));
            break;
        case 4: {
            const int32_t d = Sweep.MeasDirection == 2 ? 2 : 0;
            StoreDirection(n, d, block(d), block(d + 1));
            break;
        }
        case 15:
            // Both directions in one sweep.
            Sweep.SeqState = 15;
            Sweep.SweepMask = 0;
            Sweep.MeasDirection = Sweep.MeasSlot = 0;
            StoreDirection(n, 0, block(0), block(1));
            Sweep.MeasDirection = Sweep.MeasSlot = 2;
            StoreDirection(n, 2, block(2), block(3));
            Sweep.MeasDirection = Sweep.MeasSlot = 0;
            if (n == points - 1) {
                Sweep.S2PForward.assign(Sweep.DataSpaces.begin(), Sweep.DataSpaces.begin() + 2 * points);
                Sweep.S2PReverse.assign(Sweep.DataSpaces.begin() + 2 * points, Sweep.DataSpaces.begin() + 4 * points);
                Sweep.S2PBufferValid = true;
            }
            break;
        case LibraryReadyValues: {
            // Ready values: the library has corrected them.
            const std::pair<int32_t, int32_t> spaces[] = {{1, 0}, {0, 1}, {3, 2}, {2, 3}};
            for (const auto& [space, b] : spaces)
                if (TComplex* target = DataSpaceBlock(space)) target[n] = block(b);
            break;
        }
        case 2: {
            TComplex reflection, transmission;
            DivComplex(block(info.Port1Block), block(info.ForwardRefBlock), reflection);
            DivComplex(block(info.Port2Block), block(info.ForwardRefBlock), transmission);
            if (Sweep.MeasDirection == 2) {
                reflection = transmission = {};
                DivComplex(block(info.Port2Block), block(info.ReverseRefBlock), reflection);
                DivComplex(block(info.Port1Block), block(info.ReverseRefBlock), transmission);
            }
            StoreDirection(n, Sweep.MeasDirection == 2 ? 2 : 0, reflection, transmission);
            break;
        }
        default:
            break;
    }
}

class TLibrarySweepDriver final : public TSweepDriver {
public:
    bool CanStopAtOnce() const override { return CanStopDLLSweep(); }
    bool HasReflection() const override { return Instrument.DLLHasReflection; }
    bool HasTransmission() const override { return Instrument.DLLHasTransmission; }
    bool PairedReadings() const override { return Instrument.DLLPairedReadings; }
    bool PolledProgress() const override { return true; }
    // A library hands its points over itself and tells the data clients of its end.
    bool ReportsPassEndToDataClients() const override { return false; }

    std::string OfflineText() const override {
        if (DLLDeviceOnline()) return {};
        return "Error: Device \"" + Instrument.DLLDeviceName + "\" is offline!";
    }
    bool InterfaceReady() const override { return true; }

    int32_t ReachableSweepMask(int32_t mask, int32_t directionBits) const override {
        if (!(Instrument.DLLTestSetAvailable && Instrument.DLLTestSetAuto)) mask &= directionBits;
        // Reflection and transmission of a direction come together.
        if (Instrument.DLLPairedReadings) {
            if (mask & 3) mask |= 3;
            if (mask & 12) mask |= 12;
        }
        return mask & ((Instrument.DLLHasTransmission ? 10 : 0) | (Instrument.DLLHasReflection ? 5 : 0));
    }
    bool ReverseUnlessForward() const override { return true; }
    void SwitchTestSet(int32_t direction) override { SetDLLSweepDirection(direction); }
    // The library decides what its direction switch moves.
    bool HasTestSet() const override { return true; }

    bool StartPass() override {
        if (Sweep.DLLRangeExceeded) {
            RefuseSweep("Error: Frequency outside instrument range.");
            return false;
        }
        // Ready values (layout 9) are corrected by the library itself and never reach the raw
        // readings, so a standard measured with them would be stored as zeros.
        if (IsCalibrationRequester(Sweep.SweepRequester) && InstrumentDLL() &&
            InstrumentDLL()->DataMode == LibraryReadyValues) {
            RefuseSweep(ReadyValuesCannotCalibrateText);
            return false;
        }
        if (App.DataLogging <= 0) Status("");
        Sweep.DLLSweepRefused = !StartDLLSweep(Sweep.SweepMask);
        if (Sweep.DLLSweepRefused) {
            RefuseSweep("Error: DLL device unable to sweep.");
            return false;
        }
        return true;
    }
    void Stop() override { StopDLLSweep(); }
    void FinishPass() override { AnalyzeDLLDeviceData(); }

    std::string PassFailure(intptr_t lParam) const override {
        if (lParam != LibrarySweepFailed) return {};
        Instrument.DLLSweepPosition = DLLSweepIdle;
        return "Sweep error in DLL Device. Sweep terminated.";
    }
};

TLibrarySweepDriver LibraryDriver;

}  // namespace

TSweepDriver& LibrarySweepDriver() { return LibraryDriver; }

bool AnalyzeDLLDeviceData() {
    if (Instrument.DLLSweepPosition == DLLSweepIdle || !AnalyzerDLLLoaded()) return false;
    const int32_t points = Sweep.NumPoints;
    // The library moves the buffer only through the grid callback, which sizes it for the grid.
    if (points < 1 || Instrument.DLLData.size() < size_t(8) * size_t(points) ||
        Sweep.DataSpaces.size() < size_t(4) * size_t(points)) {
        Instrument.DLLSweepPosition = DLLSweepIdle;
        return false;
    }
    const int32_t progress = AnalyzerDLL().SweepProgress();
    if (progress == -1) Instrument.DLLSweepPosition = 0;
    const int32_t last = std::min(progress, points - 1);
    for (int32_t n = std::max(Instrument.DLLSweepPosition, 0); n <= last; ++n) {
        if (Core.DebugLevel > 20) WriteDebugLog("Analyzing DLL Device Data Point " + IntToStr(n));
        StorePoint(n, points);
        Display.RedrawRequested = true;
    }
    TRemoteSweepView* remote = RemoteSweepView();
    if (remote && last >= 0) remote->SendSweepData(1, last + 1);
    if (progress >= points - 1) {
        if (remote) remote->SendSweepData(2, 0);
        Instrument.DLLSweepPosition = DLLSweepIdle;
        if (Core.DebugLevel > 20) WriteDebugLog("Analyzing DLL Device Data finished");
        return true;
    }
    // A progress below -1 reports nothing new.
    if (progress >= 0 && progress + 1 > Instrument.DLLSweepPosition) Instrument.DLLSweepPosition = progress + 1;
    Sweep.SweepPoint = Instrument.DLLSweepPosition;
    return false;
}

}  // namespace quib
