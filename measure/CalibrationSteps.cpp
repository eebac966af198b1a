#include "measure/CalibrationSteps.h"

#include "core/FrequencyPlan.h"
#include "measure/CalibrationDisplay.h"
#include "measure/SweepControl.h"
#include "measure/SweepDriver.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <array>

namespace quib {

namespace {

constexpr int32_t MaskS11 = 1, MaskS21 = 2, MaskS22 = 4, MaskS12 = 8;
constexpr int32_t KindTransmission = 1, KindReflection = 2;

constexpr std::array<TCalStepInfo, 8> Steps{{
    {"Connect SHORT to NWA output!", 1, 0, RequesterShort},
    {"Connect OPEN to NWA output!", 0, 1, RequesterOpen},
    {"Connect LOAD to NWA output!", 2, 2, RequesterLoad},
    {"Connect/adjust SLIDING LOAD to NWA output!", 4, 2, RequesterSlidingLoad},
    {"Disconnect all NWA ports!", 4, -1, RequesterIsolation},
    {"Connect NWA input with output!", 3, 3, RequesterThru},
    {"Connect NWA input with output!", 3, 3, RequesterThruMatch},
    {"", 4, -1, RequesterLowLossCapacitor},
}};

// The RF-IV configurations measure an impedance through the transmission channel.
bool RFIV() { return ActiveSweepDriver().RFIV(); }

// An operation mode of the built-in analyzer is in force.
bool InOperationMode(int32_t mode) {
    return ActiveSweepDriver().HasOperationModes() && App.OperationMode == mode;
}

// The reflect steps: everything measured on one port.
bool ReflectStep(TCalStep step) {
    return step == TCalStep::Short || step == TCalStep::Open || step == TCalStep::Load ||
           step == TCalStep::SlidingLoad || step == TCalStep::LLC;
}

bool BridgeMode() { return InOperationMode(OperationModeTwoBridges); }

// The switch value the step's reading needs.
uint8_t SwitchBase(TCalStep step, bool forwardChecked) {
    switch (step) {
        case TCalStep::Isolation:
        case TCalStep::Thru: return Sweep.TransmissionControlBits;
        case TCalStep::ThruMatch: return Sweep.ReflectionControlBits;
        default: break;
    }
    if (BridgeMode()) return forwardChecked ? Sweep.ReflectionControlBits : Sweep.TransmissionControlBits;
    return InOperationMode(OperationModeRFIV) ? Sweep.TransmissionControlBits : Sweep.ReflectionControlBits;
}

}  // namespace

const TCalStepInfo& CalStepInfo(TCalStep step) { return Steps[static_cast<size_t>(step)]; }

TCalStepSweep CalStepSweep(TCalStep step, bool forwardChecked) {
    const bool forward = Sweep.MeasDirection == 0;
    switch (step) {
        case TCalStep::Isolation:
        case TCalStep::Thru: return {forward ? MaskS21 : MaskS12, KindTransmission};
        case TCalStep::ThruMatch: return {forward ? MaskS11 : MaskS22, KindReflection};
        default: break;
    }
    const int32_t kinds = RFIV() ? KindTransmission : KindReflection;
    if (BridgeMode()) return {forwardChecked ? MaskS11 : MaskS21, kinds};
    if (RFIV()) return {MaskS21 | MaskS12, kinds};
    return {forward ? MaskS11 : MaskS22, kinds};
}

void PrepareCalibrationSwitch(TCalStep step, bool forwardChecked) {
    if (ReflectStep(step) && IsQF6TFamily(App.InstrumentType)) return;
    Core.ControlByte = SwitchBase(step, forwardChecked);
    if (App.InstrumentType >= BuiltInModelFirst) SetS11S21Switch();
}

void StartCalibrationSweep(TCalStep step, bool forwardChecked) {
    if (ReflectStep(step) && BridgeMode()) {
        // The bridge mode calibrates either port into the forward slot; the port follows the
        // direction button.
        Sweep.MeasDirection = 0;
        Sweep.MeasSlot = 0;
        Core.ControlByte = SwitchBase(step, forwardChecked);
        SetS11S21Switch();
    }
    const TCalStepSweep selection = CalStepSweep(step, forwardChecked);
    Sweep.SweepMask = selection.Mask;
    Sweep.SweepMaskAtStart = selection.Mask;
    Sweep.SweepKinds = selection.Kinds;
    Sweep.SeqState = 0;
    LockCalibrationForm();

    const size_t d = Sweep.MeasDirection == 2 ? 2 : 0;
    switch (step) {
        case TCalStep::Isolation:
            Calibration.CalStatus[d] &= ~CalIsolation;
            Calibration.MeasuredStandards[d] &= ~CalIsolation;
            break;
        case TCalStep::Thru: Calibration.CalStatus[d] &= ~CalThru; break;
        default: Calibration.CalStatus[d] &= ~CalReflect; break;
    }
    Sweep.SweepRequester = CalStepInfo(step).Requester;

    if (App.ControlMode == ControlModeUSB) SetTestSetSwitches();
    MarkSweepRunning();
    // The standard's sweep is a series of its own: a stop must find it running.
    Sweep.SweepIdle = false;
    InitSweep();
}

}  // namespace quib
