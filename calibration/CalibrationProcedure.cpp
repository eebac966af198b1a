// calibration/CalibrationProcedure.cpp
#include "calibration/CalibrationProcedure.h"

#include "calibration/CalibrationView.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/InternalCalibrator.h"
#include "core/CalibratorLibrary.h"
#include "core/InstrumentLevels.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <array>

namespace quib {

namespace {

TCalibratorControl* RegisteredControl = nullptr;

// The calibrators as the program has them: the electronic calibrator through its library, the
// built-in one through the selected instrument library.
class TLibraryCalibratorControl : public TCalibratorControl {
public:
    bool ZentrimSetSOLT(int32_t state) override { return quib::ZentrimSetSOLT(state); }
    bool ZentrimGetTemp(int32_t which, double& celsius) override { return quib::ZentrimGetTemp(which, celsius); }
    bool InternalCalibratorOnline() override {
        TInstrumentCalibratorAccess* access = InstrumentCalibratorAccess();
        return access && access->DeviceCode() == DeviceCodeInternalCalibrator && access->DeviceOnline();
    }
    bool HasInternalCalibrator() override {
        TInstrumentCalibratorAccess* access = InstrumentCalibratorAccess();
        return access && access->HasSetCalibrator();
    }
    void SetInternalCalibrator(int32_t state) override {
        TInstrumentCalibratorAccess* access = InstrumentCalibratorAccess();
        if (access && access->HasSetCalibrator() && state >= 0 && state <= 3)
            access->SetCalibrator(static_cast<uint8_t>(state));
    }
};

TLibraryCalibratorControl LibraryControl;

// The current direction's slot, 0 or 2 (anything else is taken as forward).
size_t CurrentSlot() { return Sweep.MeasDirection == 2 ? 2 : 0; }
size_t OtherSlot(size_t slot) { return 2 - slot; }

// Every edit ends the same way: the transmission correction follows the status words at once,
// the window and the label show them.
void StatusChanged() {
    UpdateCalSourceCodes();
    if (TCalibrationView* view = CalibrationView()) view->RefreshCalibrationWindow();
    UpdateCalLabel();
}

// What a circle's click removes: the standards from the measured word, the terms from the
// status word.
struct TDeletion {
    uint32_t Measured;
    uint32_t Status;
    bool Mirrored;  // done to the other direction too on an instrument with one direction
};

TDeletion DeletionOf(TCalGroup group) {
    switch (group) {
        case TCalGroup::Short: return {CalShort, CalShort | CalThruMatch, true};
        case TCalGroup::Open: return {CalOpen, CalOpen | CalThruMatch, true};
        case TCalGroup::Load: return {CalLoad, CalLoad | CalThruMatch, true};
        case TCalGroup::AllReflect: return {CalReflect, CalReflect | CalThruMatch, false};
        case TCalGroup::Isolation: return {CalIsolation, CalIsolation, true};
        case TCalGroup::Thru: return {CalThru, CalThru | CalThruMatch, true};
        case TCalGroup::ThruMatch: return {CalThruMatch, CalThruMatch, true};
    }
    return {0, 0, false};
}

void SwitchSlot(size_t slot, TCalGroup group, bool on) {
    uint32_t& status = Calibration.CalStatus[slot];
    switch (group) {
        case TCalGroup::AllReflect:
            if (on) {
                status |= CalReflect;
            } else {
                status &= ~CalReflect;
                if (Calibration.MeasuredStandards[slot] & CalThruMatch) status &= ~CalThruMatch;
            }
            break;
        case TCalGroup::Isolation:
            if (on) status |= CalIsolation;
            else status &= ~CalIsolation;
            break;
        case TCalGroup::Thru:
            if (on) status |= CalThru;
            else status &= ~(CalThru | CalThruMatch);
            break;
        case TCalGroup::ThruMatch:
            if (on) status |= CalThru | CalThruMatch;
            else status &= ~CalThruMatch;
            break;
        default: break;
    }
}

void ClearCurrentBits(uint32_t bits) {
    Calibration.CalStatus[0] &= ~bits;
    Calibration.CalStatus[2] &= ~bits;
    if (TCalibrationView* view = CalibrationView()) view->RefreshCalibrationWindow();
}

void DeleteLLCOfSlot(size_t slot, int32_t k) {
    const uint32_t bit = CalLLCFirst << k;
    Calibration.MeasuredStandards[slot] &= ~bit;
    Calibration.CalStatus[slot] &= ~bit;
    Calibration.LLCMeasured[slot][static_cast<size_t>(k)].clear();
}

}  // namespace

uint32_t CalGroupBits(TCalGroup group) {
    static constexpr std::array<uint32_t, CalGroupCount> Bits{CalShort,     CalOpen, CalLoad,     CalReflect,
                                                              CalIsolation, CalThru, CalThruMatch};
    return Bits[static_cast<size_t>(group)];
}

void DeleteCalGroup(TCalGroup group) {
    const TDeletion deletion = DeletionOf(group);
    const size_t d = CurrentSlot();
    auto apply = [&deletion](size_t slot) {
        Calibration.MeasuredStandards[slot] &= ~deletion.Measured;
        Calibration.CalStatus[slot] &= ~deletion.Status;
    };
    apply(d);
    if (deletion.Mirrored && IsForwardOnly()) apply(OtherSlot(d));
    StatusChanged();
}

void SwitchCalGroup(TCalGroup group, bool on) {
    if (group == TCalGroup::Short || group == TCalGroup::Open || group == TCalGroup::Load) return;
    const size_t d = CurrentSlot();
    SwitchSlot(d, group, on);
    if (!App.TestSetAvailable) SwitchSlot(OtherSlot(d), group, on);
    StatusChanged();
}

void InvalidateThruCalibrations() {
    const size_t d = CurrentSlot();
    auto keepReflect = [](size_t slot) {
        Calibration.MeasuredStandards[slot] &= CalReflect;
        Calibration.CalStatus[slot] &= CalReflect;
    };
    keepReflect(d);
    if (!App.TestSetAvailable) keepReflect(OtherSlot(d));
    StatusChanged();
}

void ClearReflectCal() { ClearCurrentBits(CalReflect); }
void ClearThruCal() { ClearCurrentBits(CalThru | CalThruMatch); }
void ClearIsolationCal() { ClearCurrentBits(CalIsolation); }

void InvalidateFullCalibration() {
    Calibration.MeasuredStandards[0] = 0;
    Calibration.MeasuredStandards[2] = 0;
    InvalidateCalibration();
}

void InvalidateDirection() {
    const size_t d = CurrentSlot();
    Calibration.CalStatus[d] = 0;
    Calibration.MeasuredStandards[d] = 0;
    StatusChanged();
    if (TCalibrationView* view = CalibrationView()) view->ClearCalibrationDescription();
}

bool HasLLCStandardInUse() {
    for (const T_LLC_Pars& p : Calibration.LLCStandards)
        if (p.InUse) return true;
    return false;
}

void DeleteLLCMeasurement(int32_t k) {
    if (k < 0 || k >= MaxLLCStandards) return;
    Calibration.SelectedLLCStandard = k;
    const size_t d = CurrentSlot();
    DeleteLLCOfSlot(d, k);
    if (IsForwardOnly()) DeleteLLCOfSlot(OtherSlot(d), k);
    StatusChanged();
}

TCalSequenceAction AdvanceAutoCalibration() {
    uint8_t& step = Calibration.AutoCalStep;
    if (step == 255) return TCalSequenceAction::None;
    ++step;
    switch (step) {
        case 1: case 6: case 21: case 31: return TCalSequenceAction::MeasureOpen;
        case 2: case 7: case 22: case 32: return TCalSequenceAction::MeasureLoad;
        case 3: case 8: case 33: return TCalSequenceAction::MeasureThru;
        case 4: case 9: case 34: return TCalSequenceAction::MeasureThruMatch;
        case 5:
            if (HasAutoTestSet()) return TCalSequenceAction::ReverseThenShort;
            step = 255;
            return IsForwardOnly() ? TCalSequenceAction::Calibrated : TCalSequenceAction::OneWayCalibrated;
        case 10: case 23: case 35:
            step = 255;
            return TCalSequenceAction::Calibrated;
        default: return TCalSequenceAction::None;
    }
}

TCalSequenceAction AdvanceInternalCalibration() {
    uint8_t& step = Calibration.InternalCalStep;
    if (step == 255) return TCalSequenceAction::None;
    ++step;
    if (step >= 4) {
        step = 255;
        return TCalSequenceAction::None;
    }
    CalibratorControl()->SetInternalCalibrator(step);
    switch (step) {
        case 1: return TCalSequenceAction::MeasureShort;
        case 2: return TCalSequenceAction::MeasureOpen;
        default: return TCalSequenceAction::MeasureLoad;
    }
}

void StopCalibrationSequences() {
    Calibration.AutoCalStep = 255;
    Calibration.InternalCalStep = 255;
}

void SetCalibratorControl(TCalibratorControl* control) { RegisteredControl = control; }
TCalibratorControl* CalibratorControl() { return RegisteredControl ? RegisteredControl : &LibraryControl; }

}  // namespace quib
