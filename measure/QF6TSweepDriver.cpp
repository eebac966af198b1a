// The sweep driver of the second family (QF6T): on its parallel port the passes run on the 1 ms
// timer, on its USB interface on the sweep thread (QF6TSweep.h).
#include "measure/SweepDriver.h"
#include "measure/SweepDrivers.h"

#include "instrument/QF6TUSB.h"
#include "measure/BuiltInSweepDriver.h"
#include "measure/QF6TSweep.h"
#include "measure/SweepControl.h"
#include "platform/ParallelPort.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

namespace quib {

namespace {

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
    bool InterfaceReady() const override {
        return Instrument.QF6TInterface != 0 ? Instrument.QF6TUSBReady : Instrument.LPTDriverReady;
    }
    // On its parallel port there are no tools to tell.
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

    // The parallel-port sweep runs on the 1 ms timer, the USB interface's on its thread
    // (QF6TSweep.h).
    bool StartPass() override {
        PrepareDetection();
        if (Instrument.QF6TDetectorMask == 0) {
            AbandonInstrumentSweep("Error: QF6T-VNA not found!");
            return false;
        }
        const bool forward = Sweep.MeasDirection == 0;
        Instrument.QF6TSweepReflection = (Sweep.SweepMask & (forward ? 1 : 4)) != 0;
        Instrument.QF6TSweepTransmission = (Sweep.SweepMask & (forward ? 2 : 8)) != 0;
        MarkSweepRunning();
        if (Instrument.QF6TInterface != 0) return StartQF6TUSBSweep();
        if (StartQF6TSweep()) return true;
        StopQF6TTimerSweep();
        AbandonInstrumentSweep("Error: Parallel port sweep timer could not be started!");
        Sweep.RemoteSweepMask = 0;
        return false;
    }
    void Stop() override { StopQF6TSweep(); }
    void FinishPass() override {
        StopQF6TTimerSweep();
        StopQF6TUSBSweep();
    }
    // The USB interface's sweep that could not read an answer; the detectors are then unknown.
    std::string PassFailure(intptr_t /*lParam*/) const override {
        if (!QF6TUSBSweepFailed()) return {};
        StopQF6TUSBSweep();
        Instrument.QF6TDetectorMask = 0;
        return "Error reading QL2DW USB interface";
    }
    // The test box follows the direction: on the parallel port through the port's control
    // register (the polarity setting forward, its negation reverse), on the USB interface
    // through its switch packet.
    bool HasTestSet() const override { return Instrument.QF6TTestbox; }
    void SwitchTestSet(int32_t direction) override {
        if (!HasTestSet()) return;
        if (Instrument.QF6TInterface != 0) {
            SendQF6TDirectionPacket();
            return;
        }
        const bool level = direction == 0 ? Instrument.QF6TSBoxPolarity : !Instrument.QF6TSBoxPolarity;
        PortWriteB(static_cast<uint16_t>(Instrument.QF6TLPTAdress + LPTControlRegister), level ? 1 : 0);
    }

    // Its pair of detectors completes the reverse half in one pass.
    bool TwoPortCompleteOnTransmission(int32_t seqState, int32_t sweepMask) const override {
        return seqState >= 3 && sweepMask >= 4;
    }
};

TQF6TSweepDriver QF6TDriver;

}  // namespace

TSweepDriver& QF6TSweepDriver() { return QF6TDriver; }

}  // namespace quib
