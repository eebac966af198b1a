// The sweep drivers of the families whose sweeps this program does not run yet: the built-in
// analyzer on the parallel port and the second family. Each answers
// what the sweep engine asks of its family; a start ends the sweep with a text that says the
// sweep is not available. A family's real driver replaces its class here.
#include "measure/BuiltInSweepDriver.h"
#include "measure/SweepDrivers.h"

#include "core/DdsSerial.h"
#include "measure/SweepControl.h"
#include "measure/SweepView.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

namespace quib {

namespace {

class TParallelPortSweepDriver final : public TBuiltInSweepDriver {
public:
    bool StartPass() override {
        PrepareDetection();
        AbandonSweep("Error: Parallel port sweep not available!");
        return false;
    }
    void Stop() override {
        WMStopSweepTimer();
        ClearParallelPortSweepBit();
    }
    void FinishPass() override { ClearParallelPortSweepBit(); }

private:
    // Bit 7 of the port's control byte is set while a parallel-port sweep runs.
    static void ClearParallelPortSweepBit() {
        Core.ControlByte = static_cast<uint8_t>(Core.ControlByte & 0x7F);
        PortOut(static_cast<uint16_t>(Core.LPTAddress), Core.ControlByte);
    }
};

class TQF6TSweepDriver final : public TSweepDriver {
public:
    // Its two detectors measure reflection and transmission at once.
    bool PairedReadings() const override { return Instrument.QF6TDetectorMask == 3; }
    bool RFIV() const override { return Instrument.QF6TRFIVMode; }
    bool PolledProgress() const override { return true; }
    bool RangeChangeStopsSweep() const override { return true; }

    std::string OfflineText() const override {
        // The QF6T drivers report their detectors in QF6TDetectorMask; without them none is found.
        if (Instrument.QF6TDetectorMask == 0 || (Instrument.QF6TInterface == 0 && !Instrument.LPTDriverReady))
            return "Error: QF6T-VNA not found!";
        return {};
    }
    bool InterfaceReady() const override { return Instrument.USBDeviceOpen || Instrument.LPTDriverReady; }
    // On its parallel port there are no tools to tell. (Its USB interface would be brought up once
    // more before the device check, but that interface is not part of this program.)
    bool OfflineEndsToolMeasurements() const override { return Instrument.QF6TInterface != 0; }

    int32_t FixedSweepMask() const override { return RFIV() ? 10 : 0; }
    int32_t ReachableSweepMask(int32_t mask, int32_t directionBits) const override {
        if (!(Instrument.QF6TTestbox && Instrument.QF6TTestBoxAuto)) mask &= directionBits;
        return mask;
    }
    void SettleFirstDirection() override {
        RepaintMainWindow();
        PlainSleepMs(Instrument.QF6TSBoxDelay);
    }
    void SettleDirectionSwitch() override {
        if (Instrument.QF6TTestBoxAuto) PlainSleepMs(Instrument.QF6TSBoxDelay);
    }

    bool StartPass() override {
        PrepareDetection();
        AbandonSweep("Error: QF6T sweep not available!");
        return false;
    }
    void Stop() override { StopQF6TSweep(); }

    // Its pair of detectors completes the reverse half in one pass.
    bool TwoPortCompleteOnTransmission(int32_t seqState, int32_t sweepMask) const override {
        return seqState >= 3 && sweepMask >= 4;
    }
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

TParallelPortSweepDriver ParallelPortDriver;
TQF6TSweepDriver QF6TDriver;
TUnknownInstrumentSweepDriver UnknownInstrumentDriver;

}  // namespace

TSweepDriver& ParallelPortSweepDriver() { return ParallelPortDriver; }

TSweepDriver& QF6TSweepDriver() { return QF6TDriver; }

TSweepDriver& UnknownInstrumentSweepDriver() { return UnknownInstrumentDriver; }

}  // namespace quib
