// measure/CalibrationSteps.h
#pragma once
#include <cstdint>

namespace quib {

// A calibration standard is measured by an ordinary sweep marked with its requester code; when
// it ends the sweep-done handler stores the readings (StoreCalibrationSweep) and hands back to
// the calibration window. This prepares and starts such a sweep; the window around it checks the
// device, switches the electronic calibrator and asks the user to connect the standard.

enum class TCalStep { Short, Open, Load, SlidingLoad, Isolation, Thru, ThruMatch, LLC };

// What a step asks of the user and of the hardware.
struct TCalStepInfo {
    const char* Prompt;        // the connect prompt's text (the LLC prompt names its standard)
    int32_t Picture;           // 0 open, 1 short, 2 load, 3 thru, 4 none
    int32_t CalibratorState;   // the electronic calibrator's state, -1 not switched
    int32_t Requester;         // Sweep.SweepRequester
};
const TCalStepInfo& CalStepInfo(TCalStep step);

// The sweep's selection as the step needs it: the S-parameters (mask bits 1 S11, 2 S21, 4 S22,
// 8 S12) and the detector channel (Sweep.SweepKinds: 1 transmission, 2 reflection).
struct TCalStepSweep {
    int32_t Mask = 0;
    int32_t Kinds = 0;
};
// ForwardChecked is the window's direction button, which chooses the port of a reflect step in
// the internal-and-external-bridge mode.
TCalStepSweep CalStepSweep(TCalStep step, bool forwardChecked);

// The RF switch for the kind of reading: Core.ControlByte becomes the transmission or the
// reflection switch value (the reflect steps of the QF6T family keep it) and a built-in model
// gets it programmed.
void PrepareCalibrationSwitch(TCalStep step, bool forwardChecked);

// Starts the standard's sweep: the sweep selection, the calibration window locked, the terms
// that would act on the reading switched off, the requester set, the test set switched (USB)
// and the sweep started. The reflect steps of the internal-and-external-bridge mode measure
// through the port of the direction button, always into the forward slot.
void StartCalibrationSweep(TCalStep step, bool forwardChecked);

}  // namespace quib
