// The sweep engine and the instrument families it drives.
//
// A sweep passes through these units of measure/, in this order:
//   device        the selected family's sweep driver (below) starts each pass of the hardware,
//                 stops it and finishes it; SweepControl.h decides what a sweep acquires, in
//                 which passes and directions, and reaches the hardware only through the driver
//   capture       the built-in analyzer returns its IF as audio (instrument/CaptureThread.h)
//   analysis      AudioAnalysis.h cuts every point out of the audio and detects its reading
//   point storage PointStorage.h takes each reading (a TReading) into Sweep.MeasS, corrects it
//                 and passes it on to the data spaces
//   sweep done    SweepDone.h: every pass ends with WM_SWEEP_DONE, which starts the next pass,
//                 hands the sweep back to whoever requested it or starts the next sweep
//   views         SweepView.h: the windows show the data spaces and the sweep's progress
//
// Adding an instrument family:
//   1. Derive a class from TSweepDriver in measure/<Family>SweepDriver.cpp and answer every
//      capability from the family's settings; the defaults are those of a family without
//      switches, sensors or a capture of its own.
//   2. StartPass starts one pass; the family then stores each point through PointStorage.h and
//      posts WM_SWEEP_DONE to App.MainWindowHandle when the pass is complete (LParam 15 when it
//      delivered all four S-parameters). Stop ends a running pass at once.
//   3. Its accessor in SweepDrivers.h returns its one instance, in place of the unavailable
//      driver that answers for the family now (UnavailableSweepDrivers.cpp); ActiveSweepDriver
//      (SweepDriver.cpp) picks it by the family's codes (state/AppCodes.h).
//   4. Its tests drive it through the engine as tests/measure/SweepDriverTest.cpp does.
// The engine never asks which family it drives: a question the interface cannot answer yet
// becomes a new member here, with the answer every existing family gives.
#pragma once
#include <cstdint>
#include <string>

namespace quib {

class TSweepDriver {
public:
    virtual ~TSweepDriver() = default;

    // ---- Capabilities ---------------------------------------------------------------------------
    // A stop request ends the running sweep at once; otherwise the stop waits for the sweep's end
    // (Sweep.StopAfterSweep).
    virtual bool CanStopAtOnce() const { return true; }
    // The family's detectors deliver reflection and transmission readings.
    virtual bool HasReflection() const { return true; }
    virtual bool HasTransmission() const { return true; }
    // One pass delivers reflection and transmission of its direction together.
    virtual bool PairedReadings() const { return false; }
    // The program sets the family's detector switch, test set and clock multipliers for every
    // pass (the built-in analyzer); other families switch themselves.
    virtual bool SwitchesPerPass() const { return false; }
    // The family knows the operation modes of the built-in analyzer (RF-IV, the bridges, the
    // spectrum analyzer).
    virtual bool HasOperationModes() const { return false; }
    // The family measures an impedance through its transmission channel (RF-IV).
    virtual bool RFIV() const { return false; }
    // The capture threads run on between the sweeps of a continuous series.
    virtual bool KeepsCaptureBetweenSweeps() const { return false; }
    // The main window polls the progress (Sweep.SweepPoint) with its progress timer while a
    // sweep runs; otherwise the family's analysis shows it as the points arrive.
    virtual bool PolledProgress() const { return false; }
    // A change of the sweep range stops the running sweep first.
    virtual bool RangeChangeStopsSweep() const { return false; }
    // The sweep-done handler tells the data clients that a pass is done; a family that does not
    // report its points through the engine's storage tells them itself.
    virtual bool ReportsPassEndToDataClients() const { return true; }

    // ---- The device ------------------------------------------------------------------------------
    // Empty when the instrument is reachable, else why not (for the status bar).
    virtual std::string OfflineText() const = 0;
    // The interface to the hardware is up (what a step of a measurement sequence needs).
    virtual bool InterfaceReady() const = 0;
    // A start that finds the instrument offline also ends the tools' measurements.
    virtual bool OfflineEndsToolMeasurements() const { return true; }
    // A sweep starts from the sweep button: the device is opened when it is not.
    virtual void PrepareStart() {}
    // The transmit and LO levels, before the first pass of a sweep.
    virtual void SendPowerLevels() {}
    // The instrument that was opened has gone (a request failed or the bus no longer has it).
    virtual bool DeviceLost() { return false; }
    // "T=" + temperature + degree sign + "C" after a pass, or empty.
    virtual std::string TemperatureLabel() const { return {}; }

    // ---- The passes ------------------------------------------------------------------------------
    // The S-parameters every sweep acquires whatever the traces show (mask bits 1 S11, 2 S21,
    // 4 S22, 8 S12), 0 when the traces decide.
    virtual int32_t FixedSweepMask() const { return 0; }
    // Mask cut to what the instrument measures without a manual reversal of the device;
    // DirectionBits are the bits of the current direction.
    virtual int32_t ReachableSweepMask(int32_t mask, int32_t directionBits) const = 0;
    // The frequency counter's S-parameter is swept too while its panel is shown.
    virtual bool SweepsCounterSource() const { return false; }
    // The first pass of a sweep from the sweep button is prepared: the family's switches, and
    // the sweep series no longer idle.
    virtual void PrepareFirstPass();
    // An instrument that switches direction itself chooses the first direction of a sweep:
    // forward when the mask has a forward bit, else reverse when it has a reverse bit or the
    // family answers ReverseUnlessForward. Then the display follows and the switch settles.
    virtual bool ReverseUnlessForward() const { return false; }
    virtual void SettleFirstDirection() {}
    // The test set switched direction between two passes.
    virtual void SettleDirectionSwitch() {}
    // The direction commands switch the test set to Direction (0 forward, 2 reverse).
    virtual void SwitchTestSet(int32_t /*direction*/) {}
    // Whether SwitchTestSet moves anything: without a test set there is nothing to settle.
    virtual bool HasTestSet() const { return false; }
    // Starts the hardware of the next pass. False when the pass does not run: the driver has
    // ended the sweep and said why. The sweep engine has prepared the pass before.
    virtual bool StartPass() = 0;
    // Ends the running pass at once (the user's stop).
    virtual void Stop() {}
    // A pass ended (the sweep-done message arrived).
    virtual void FinishPass() {}
    // The text of a pass that the sweep-done message reports as failed (by its LParam), or empty.
    virtual std::string PassFailure(intptr_t /*lParam*/) const { return {}; }
    // A restart of the running sweep was requested: what the hardware needs before it.
    virtual void PrepareRestart() {}
    // The pass that just ended completes the two-port data: with SeqState the S-parameters
    // acquired so far and SweepMask those still to acquire, when a transmission, resp. a
    // reflection reading arrives.
    virtual bool TwoPortCompleteOnTransmission(int32_t seqState, int32_t sweepMask) const;
    virtual bool TwoPortCompleteOnReflection(int32_t /*seqState*/, int32_t /*maskAtStart*/) const {
        return false;
    }
};

// The driver of the selected instrument (App.InstrumentType, App.ControlMode).
TSweepDriver& ActiveSweepDriver();

// The preparation every pass of an instrument with the engine's detection shares: the limits of
// the sync search and of the overload detection, the flags and labels of the last pass cleared.
void PrepareDetection();

}  // namespace quib
