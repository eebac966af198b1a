#include "measure/CalibrationDisplay.h"

#include "measure/SweepControl.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/support/ErrorBox.h"
#include "tests/support/StandInMainWindow.h"

#include <gtest/gtest.h>

#include <string>

using namespace quib;
using namespace quib::test;

namespace {

const TColor Red = MakeColor(255, 0, 0), Blue = MakeColor(0, 0, 255), Yellow = MakeColor(255, 255, 0),
             Green = MakeColor(0, 255, 0);

const TCalGroupLook& Group(const TCalibrationLook& look, TCalGroup g) { return look.Groups[static_cast<size_t>(g)]; }

TEST(CalibrationStateLook, ColoursSayWhichDirectionsHoldAGroup) {
    // Master: open of both directions, short forward only. Current: load reverse only.
    Calibration.MasterCalStoredStatus = {CalOpen | CalShort, CalOpen};
    Calibration.MeasuredStandards = {0, 0, CalLoad, 0};
    TCalibrationLook look = CalibrationStateLook(false);
    EXPECT_EQ(Group(look, TCalGroup::Open).MasterColor, Green);
    EXPECT_EQ(Group(look, TCalGroup::Short).MasterColor, Blue);
    EXPECT_EQ(Group(look, TCalGroup::Load).MasterColor, Red);
    // A group counts only when all its bits are there.
    EXPECT_EQ(Group(look, TCalGroup::AllReflect).MasterColor, Red);
    EXPECT_EQ(Group(look, TCalGroup::Load).ShapeColor, Yellow);
    EXPECT_EQ(Group(look, TCalGroup::Short).ShapeColor, Red);

    // RF-IV operation has one direction only: the reverse slot alone shows green.
    App.InstrumentType = 3;
    App.OperationMode = 2;
    look = CalibrationStateLook(false);
    EXPECT_EQ(Group(look, TCalGroup::Load).ShapeColor, Green);
}

TEST(CalibrationStateLook, OnOffBoxesFollowTheCurrentDirection) {
    struct Case {
        int32_t direction;
        uint32_t measured, status;
        TCalGroup group;
        bool enabled, checked;
    } cases[] = {
        {0, CalReflect, CalReflect, TCalGroup::AllReflect, true, true},
        {0, CalReflect, 0, TCalGroup::AllReflect, true, false},
        {0, CalOpen | CalShort, 0, TCalGroup::AllReflect, false, false},
        {2, CalIsolation, CalIsolation, TCalGroup::Isolation, true, true},
        {0, CalThru, 0, TCalGroup::Thru, true, false},
        // The thru match needs the thru and the reflect terms in use.
        {0, CalReflect | CalThru | CalThruMatch, CalReflect, TCalGroup::ThruMatch, false, false},
        {0, CalReflect | CalThru | CalThruMatch, CalReflect | CalThru, TCalGroup::ThruMatch, true, false},
        {2, CalReflect | CalThru | CalThruMatch, CalReflect | CalThru | CalThruMatch, TCalGroup::ThruMatch, true, true},
    };
    for (const auto& c : cases) {
        Sweep.MeasDirection = c.direction;
        Calibration.MeasuredStandards = {};
        Calibration.CalStatus = {};
        Calibration.MeasuredStandards[static_cast<size_t>(c.direction)] = c.measured;
        Calibration.CalStatus[static_cast<size_t>(c.direction)] = c.status;
        const TCalibrationLook look = CalibrationStateLook(false);
        const TCalGroupLook& l = Group(look, c.group);
        EXPECT_EQ(l.CheckEnabled, c.enabled) << int(c.group) << " " << c.measured << " " << c.status;
        EXPECT_EQ(l.Checked, c.checked) << int(c.group) << " " << c.measured << " " << c.status;
    }
}

TEST(CalibrationStateLook, RecomputesTheTermsOnlyWhenAskedAndComplete) {
    SizeCalibrationArrays(2);
    Calibration.IdealStandards = true;
    for (size_t i = 0; i < 2; ++i) {
        Calibration.MeasShort[0][i] = {-1, 0};
        Calibration.MeasOpen[0][i] = {1, 0};
        Calibration.MeasLoad[0][i] = {0, 0};
    }
    Calibration.MeasuredStandards[0] = CalReflect;
    CalibrationStateLook(false);
    EXPECT_EQ(Calibration.OnePortA[0][1].Re, 0);
    Calibration.MeasuredStandards[0] = CalShort | CalOpen;
    CalibrationStateLook(true);
    EXPECT_EQ(Calibration.OnePortA[0][1].Re, 0) << "an incomplete set of standards gives no terms";
    Calibration.MeasuredStandards[0] = CalReflect;
    CalibrationStateLook(true);
    EXPECT_DOUBLE_EQ(Calibration.OnePortA[0][1].Re, 1);  // the identity of ideal readings
}

TEST(CalibrationStateLook, LLCSelectionStaysOnAStandardInUse) {
    Calibration.CalStandardModel = 2;
    Calibration.LLCStandards.resize(3);
    for (size_t k = 0; k < 3; ++k) Calibration.LLCStandards[k].Name = "LLC " + std::to_string(k + 1);
    Calibration.LLCStandards[1].InUse = true;
    Calibration.LLCStandards[2].InUse = true;
    Calibration.MeasuredStandards = {CalLLCFirst << 2, 0, CalLLCFirst << 2, 0};

    Calibration.SelectedLLCStandard = 5;
    TCalibrationLook look = CalibrationStateLook(false);
    EXPECT_EQ(Calibration.SelectedLLCStandard, 1);
    EXPECT_TRUE(look.LLC[1].Selected);
    EXPECT_FALSE(look.LLC[0].Visible) << "not in use";
    EXPECT_EQ(look.LLC[0].Caption, "LLC 1");
    EXPECT_TRUE(look.LLC[2].Visible);
    EXPECT_EQ(look.LLC[2].ShapeColor, Green);
    EXPECT_FALSE(look.LLC[3].Visible);
    EXPECT_EQ(look.LLC[3].Caption, "");

    // The simple model shows no LLC standard.
    Calibration.CalStandardModel = 0;
    EXPECT_FALSE(CalibrationStateLook(false).LLC[2].Visible);

    for (T_LLC_Pars& p : Calibration.LLCStandards) p.InUse = false;
    look = CalibrationStateLook(false);
    EXPECT_EQ(Calibration.SelectedLLCStandard, -1);
    for (const TLLCLook& l : look.LLC) EXPECT_FALSE(l.Selected);
}

TEST(CalibrationStateLook, ErrorLineByInstrumentKind) {
    struct Case {
        int32_t instrument;
        bool a, b;  // refused / overload, range / no sync
        bool changed, visible;
        std::string text;
    } cases[] = {
        {-5, true, true, true, true, "Error!"},
        {-5, true, false, true, true, "Error: Sweep failed!"},
        {-5, false, true, true, true, "Error: Out of range!"},
        {-5, false, false, true, false, ""},
        {3, true, false, true, true, "Error: Overload!"},
        {3, false, true, true, true, "Error: No Sync!"},
        {3, true, true, true, true, "Overload and no sync!"},
        {-1, true, true, false, false, ""},  // the QF6T family leaves the line alone
    };
    for (const auto& c : cases) {
        App.InstrumentType = c.instrument;
        Sweep.DLLSweepRefused = Sweep.OverloadFlag = c.a;
        Sweep.DLLRangeExceeded = Sweep.NoSyncFlag = c.b;
        const TCalibrationLook look = CalibrationStateLook(false);
        EXPECT_EQ(look.ErrorChanged, c.changed) << c.instrument << c.a << c.b;
        EXPECT_EQ(look.ErrorVisible, c.visible) << c.instrument << c.a << c.b;
        EXPECT_EQ(look.ErrorText, c.text) << c.instrument << c.a << c.b;
    }
}

TEST(CalibrationStateLook, OffItemsShowTheTermsInUse) {
    Sweep.MeasDirection = 2;
    Calibration.CalStatus = {CalReflect, 0, CalIsolation | CalOpen, 0};
    TCalOffItems items = CalOffItems();
    EXPECT_FALSE(items.Reflect);
    EXPECT_TRUE(items.Isolation);
    EXPECT_FALSE(items.Thru);
    EXPECT_TRUE(items.All);
    Calibration.CalStatus[2] = 0;
    EXPECT_FALSE(CalOffItems().All);
}

TEST(CalibrationWindowLock, ProgressShownWhileLockedAndTheStopUnlocks) {
    TRecordingCalibrationWindow window;
    LockCalibrationForm();
    EXPECT_FALSE(window.Enabled);
    EXPECT_TRUE(window.ProgressVisible);
    Sweep.ProgressBarOn = false;
    LockCalibrationForm();
    EXPECT_FALSE(window.ProgressVisible);
    // However the standard's sweep ends, the window is given back.
    MarkSweepStopped();
    EXPECT_TRUE(window.Enabled);
    EXPECT_FALSE(window.ProgressVisible);
}

}  // namespace
