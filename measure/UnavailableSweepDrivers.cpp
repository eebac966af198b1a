// The sweep driver of a type no family has: it answers what the sweep engine asks of the
// built-in analyzer without its switches, and a start ends the sweep with a text that says why.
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
        AbandonInstrumentSweep("Error: Parallel port sweep not available!");
        return false;
    }
    bool TwoPortCompleteOnReflection(int32_t seqState, int32_t maskAtStart) const override {
        return seqState == 15 || (seqState == 3 && maskAtStart > 3 && App.AuxAudioAvailable);
    }
};

TUnknownInstrumentSweepDriver UnknownInstrumentDriver;

}  // namespace


TSweepDriver& UnknownInstrumentSweepDriver() { return UnknownInstrumentDriver; }

}  // namespace quib
