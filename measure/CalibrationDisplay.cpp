#include "measure/CalibrationDisplay.h"

#include "calibration/OnePortTerms.h"
#include "measure/SweepView.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/Colors.h"
#include "state/SweepState.h"

namespace quib {

namespace {

bool Holds(uint32_t word, uint32_t bits) { return (word & bits) == bits; }

// The colour of a group by what the forward and the reverse word hold.
TColor GroupColor(uint32_t forward, uint32_t reverse, uint32_t bits) {
    return StatusColor(int32_t(Holds(forward, bits)) + 2 * int32_t(Holds(reverse, bits)), clBtnFace);
}

size_t CurrentSlot() { return Sweep.MeasDirection == 2 ? 2 : 0; }

bool InUse(int32_t k) {
    return k >= 0 && static_cast<size_t>(k) < Calibration.LLCStandards.size() &&
           Calibration.LLCStandards[static_cast<size_t>(k)].InUse;
}

// The selection stays on a standard in use, or moves to the lowest one.
void KeepLLCSelectionInUse() {
    int32_t& selected = Calibration.SelectedLLCStandard;
    if (selected >= 0 && !InUse(selected)) selected = -1;
    if (selected >= 0) return;
    for (int32_t k = 0; k < MaxLLCStandards; ++k)
        if (InUse(k)) {
            selected = k;
            return;
        }
}

void SetError(TCalibrationLook& look, int32_t e, const char* one, const char* two, const char* both) {
    look.ErrorChanged = true;
    look.ErrorVisible = e != 0;
    look.ErrorText = e == 1 ? one : e == 2 ? two : e == 3 ? both : "";
}

}  // namespace

TCalibrationLook CalibrationStateLook(bool recompute) {
    const TCalibrationState& c = Calibration;
    const size_t d = CurrentSlot();
    if (recompute && Holds(c.MeasuredStandards[d], CalReflect)) {
        if (c.IdealStandards) ComputeOnePortErrorTerms();
        else ComputeExtendedCalParams();
    }

    TCalibrationLook look;
    for (int32_t g = 0; g < CalGroupCount; ++g) {
        const TCalGroup group = static_cast<TCalGroup>(g);
        const uint32_t bits = CalGroupBits(group);
        TCalGroupLook& l = look.Groups[static_cast<size_t>(g)];
        l.MasterColor = GroupColor(c.MasterCalStoredStatus[0], c.MasterCalStoredStatus[1], bits);
        l.ShapeColor = GroupColor(c.MeasuredStandards[0], c.MeasuredStandards[2], bits);
        if (group == TCalGroup::Short || group == TCalGroup::Open || group == TCalGroup::Load) continue;
        l.CheckEnabled = Holds(c.MeasuredStandards[d], bits);
        if (group == TCalGroup::ThruMatch) l.CheckEnabled = l.CheckEnabled && Holds(c.CalStatus[d], CalThru | CalReflect);
        l.Checked = Holds(c.CalStatus[d], bits);
    }

    KeepLLCSelectionInUse();
    for (int32_t k = 0; k < MaxLLCStandards; ++k) {
        TLLCLook& l = look.LLC[static_cast<size_t>(k)];
        const bool listed = static_cast<size_t>(k) < c.LLCStandards.size();
        if (listed) l.Caption = c.LLCStandards[static_cast<size_t>(k)].Name;
        l.Visible = InUse(k) && c.CalStandardModel == 2;
        l.Selected = k == c.SelectedLLCStandard;
        l.ShapeColor = GroupColor(c.MeasuredStandards[0], c.MeasuredStandards[2], CalLLCFirst << k);
    }

    if (IsInstrumentLibrary(App.InstrumentType))
        SetError(look, int32_t(Sweep.DLLSweepRefused) + 2 * int32_t(Sweep.DLLRangeExceeded), "Error: Sweep failed!",
                 "Error: Out of range!", "Error!");
    else if (IsBuiltInModel(App.InstrumentType))
        SetError(look, int32_t(Sweep.OverloadFlag) + 2 * int32_t(Sweep.NoSyncFlag), "Error: Overload!",
                 "Error: No Sync!", "Overload and no sync!");
    return look;
}

TCalOffItems CalOffItems() {
    const uint32_t status = Calibration.CalStatus[CurrentSlot()];
    TCalOffItems items;
    items.Reflect = Holds(status, CalReflect);
    items.Isolation = Holds(status, CalIsolation);
    items.Thru = Holds(status, CalThru);
    items.All = items.Reflect || items.Isolation || items.Thru;
    return items;
}

void SetCalibrationFormEnabled(bool enable) {
    if (TCalibrationSweepView* view = CalibrationSweepView())
        view->EnableCalibrationWindow(enable, Sweep.ProgressBarOn && !enable);
}

void LockCalibrationForm() { SetCalibrationFormEnabled(false); }
void UnlockCalibrationForm() { SetCalibrationFormEnabled(true); }

}  // namespace quib
