// calibration/CalibrationProcedure.h
#pragma once
#include <cstdint>

namespace quib {

// The rules behind the Full Calibration window: what its status circles and on/off boxes do to
// the status words of the current calibration, the invalidation commands, and the automatic
// sequences that measure the standards one after the other. The direction is
// Sweep.MeasDirection (0 forward, 2 reverse). Every change ends with the correction source
// codes recomputed, the calibration window shown again and the calibration label updated
// (calibration/CalibrationView.h).

// The groups of standards the window shows, each with its circle.
enum class TCalGroup { Short, Open, Load, AllReflect, Isolation, Thru, ThruMatch };
inline constexpr int32_t CalGroupCount = 7;
// The status bits of a group: 1, 2, 4, 7, 8, 16, 32.
uint32_t CalGroupBits(TCalGroup group);

// A click on a group's circle deletes its standards from the current direction and switches
// off the terms that used them (a reflect standard also takes the thru match with it, the thru
// takes the thru match). An instrument that measures one direction only has the same done to
// the other direction, which holds the same readings.
void DeleteCalGroup(TCalGroup group);

// A group's on/off box: the group's terms in use or not, for the current direction and, on an
// instrument without a test set, the other one too. Switching the reflect or the thru terms off
// takes the thru match with them (the reflect terms only when the thru match was measured);
// switching the thru match on takes the thru with it. Only the four switchable groups
// (AllReflect, Isolation, Thru, ThruMatch) do anything.
void SwitchCalGroup(TCalGroup group, bool on);

// "Invalidate All Thru Calibrations": the current direction (both without a test set) keeps
// only its reflect standards and terms.
void InvalidateThruCalibrations();

// The terms of both current slots 0 and 2 switched off: the reflect terms (bits 0-2), the thru
// and thru match (bits 4-5), the isolation (bit 3). The readings stay.
void ClearReflectCal();
void ClearThruCal();
void ClearIsolationCal();

// "Invalidate": no standard of either direction counts as measured any more and no term is in
// use; the file name of the last calibration loaded is forgotten.
void InvalidateFullCalibration();
// The same for the current direction only.
void InvalidateDirection();

// Some low-loss capacitor standard of the kit takes part in the calibration.
bool HasLLCStandardInUse();

// Deletes the reading of low-loss capacitor standard K (0..7) of the current direction (both
// on an instrument that measures one direction only) and makes K the standard measured next.
void DeleteLLCMeasurement(int32_t k);

// The automatic sequences. After every calibration sweep the window advances the sequence
// that runs and carries out what this returns.
enum class TCalSequenceAction {
    None,              // no sequence runs, or the step number has no action
    MeasureShort,
    MeasureOpen,
    MeasureLoad,
    MeasureThru,
    MeasureThruMatch,
    ReverseThenShort,  // switch to the reverse direction, let the test set settle, SHORT
    Calibrated,        // the sequence is complete: "QUIB successfully calibrated with Zentrim!"
    OneWayCalibrated,  // forward done, the reverse needs the user: the one-way message
};
// The electronic calibrator's sequence: Calibration.AutoCalStep is advanced (it returns to 255
// when the sequence ends). With SOLT in both directions (started at 0) the forward SOLT is
// followed by the reverse one where an automatic test set can switch; without one the forward
// direction ends the sequence, complete when the instrument measures one direction only.
TCalSequenceAction AdvanceAutoCalibration();
// The built-in calibrator's SOL sequence (Calibration.InternalCalStep from 1): OPEN after the
// SHORT, LOAD after the OPEN, then the end. The calibrator is set to the step number before the
// step is measured.
TCalSequenceAction AdvanceInternalCalibration();
// Both sequences stop: a step that did not start a sweep never gets its sweep-done, and a later
// manual step must not pick up where a stopped sequence left off.
void StopCalibrationSequences();

// The message texts of the electronic calibrator's sequences.
inline constexpr const char* ZentrimSuccessText = "QUIB successfully calibrated with Zentrim!";
inline constexpr const char* ZentrimOneWayText = "One way calibrated.\r\nAlter measurement direction and run Zentrim again!";

// The calibrators the sequences switch, as far as a binding provides them: the electronic
// calibrator's states (0 SHORT, 1 OPEN, 2 LOAD, 3 THRU) and temperatures (0 present, 1
// reference), and the fifth-generation analyzer's built-in calibrator. Unless a stand-in is
// registered, CalibratorControl() is the program's own: the electronic calibrator's library
// (core/CalibratorLibrary.h) and the selected instrument library (InternalCalibrator.h).
class TCalibratorControl {
public:
    virtual ~TCalibratorControl() = default;
    virtual bool ZentrimSetSOLT(int32_t state) = 0;
    // False when the temperature cannot be read.
    virtual bool ZentrimGetTemp(int32_t which, double& celsius) = 0;
    // The instrument library of the fifth generation is active and its device online.
    virtual bool InternalCalibratorOnline() = 0;
    // It offers its calibrator, and switches it: 0 off, 1 SHORT, 2 OPEN, 3 LOAD.
    virtual bool HasInternalCalibrator() = 0;
    virtual void SetInternalCalibrator(int32_t state) = 0;
};
void SetCalibratorControl(TCalibratorControl* control);
// Never null.
TCalibratorControl* CalibratorControl();

}  // namespace quib
