// The sweep drivers of the families whose sweeps this program does not run: the instrument
// libraries, and a type no family has. Each answers what the sweep engine asks of its family; a
// start ends the sweep with a text that says why. A family's real driver replaces its class here.
#include "measure/SweepDrivers.h"

#include "measure/BuiltInSweepDriver.h"
#include "measure/SweepControl.h"
#include "measure/SweepView.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

namespace quib {

namespace {

class TLibrarySweepDriver final : public TSweepDriver {
public:
    bool HasReflection() const override { return Instrument.DLLHasReflection; }
    bool HasTransmission() const override { return Instrument.DLLHasTransmission; }
    bool PairedReadings() const override { return Instrument.DLLPairedReadings; }
    bool PolledProgress() const override { return true; }
    // A library hands its points over itself and tells the data clients of its end.
    bool ReportsPassEndToDataClients() const override { return false; }

    // No instrument library can be bound in this program, so none is ever online.
    std::string OfflineText() const override { return "Error: Instrument library not available!"; }
    bool InterfaceReady() const override { return true; }

    int32_t ReachableSweepMask(int32_t mask, int32_t directionBits) const override {
        if (!(Instrument.DLLTestSetAvailable && Instrument.DLLTestSetAuto)) mask &= directionBits;
        return mask & ((Instrument.DLLHasTransmission ? 10 : 0) | (Instrument.DLLHasReflection ? 5 : 0));
    }
    bool ReverseUnlessForward() const override { return true; }

    bool StartPass() override {
        MarkSweepStopped();
        if (TSweepView* view = SweepView()) view->ShowStatus("Error: Instrument library not available!");
        if (TCalibrationSweepView* calibration = CalibrationSweepView())
            calibration->ShowCalibrationState(false);
        InterruptSequence();
        NotifySweepAbandoned();
        return false;
    }
    // A library's sweep cannot be reached: no library sweeps in this program.
    void Stop() override {}

    std::string PassFailure(intptr_t lParam) const override {
        return lParam == LibrarySweepFailed ? "Sweep error in DLL Device. Sweep terminated." : "";
    }

private:
    static constexpr intptr_t LibrarySweepFailed = -99;
};

// A code outside every family's range (only a hand-edited settings file holds one) is taken for
// the built-in analyzer without its switches, as the hardware paths always took it.
class TUnknownInstrumentSweepDriver final : public TSweepDriver {
public:
    bool CanStopAtOnce() const override {
        return !(App.ControlMode == ControlModeUSB && (Sweep.TimerPrescaler < 125 || Core.IsWin9xFlag));
    }
    bool PairedReadings() const override { return App.AuxAudioAvailable; }
    std::string OfflineText() const override {
        return InterfaceReady() ? std::string() : "Error: Driver or connection problem!";
    }
    bool InterfaceReady() const override { return Instrument.USBDeviceOpen || Instrument.LPTDriverReady; }
    void PrepareFirstPass() override { PrepareSweepSwitches(); }
    int32_t ReachableSweepMask(int32_t mask, int32_t directionBits) const override {
        if (!(App.TestSetAvailable && App.TestSetAuto)) mask &= directionBits;
        return mask;
    }
    bool StartPass() override {
        PrepareDetection();
        AbandonSweep("Error: Parallel port sweep not available!");
        return false;
    }
    bool TwoPortCompleteOnReflection(int32_t seqState, int32_t maskAtStart) const override {
        return seqState == 15 || (seqState == 3 && maskAtStart > 3 && App.AuxAudioAvailable);
    }
};

TLibrarySweepDriver LibraryDriver;
TUnknownInstrumentSweepDriver UnknownInstrumentDriver;

}  // namespace

TSweepDriver& LibrarySweepDriver() { return LibraryDriver; }

TSweepDriver& UnknownInstrumentSweepDriver() { return UnknownInstrumentDriver; }

}  // namespace quib
