/*
 * Checks the edits that can be made to the calibration status and the step sequences that name the
 * next standard to measure. The edit tests fill the global App, Sweep and Calibration state, run
 * one command and compare four-word arrays: words 0 and 2 are the current slots of the two
 * directions, words 1 and 3 the master slots. MeasuredStandards tells what has been read and
 * CalStatus what is in use, so a command may change one without the other. The sequence tests call
 * an advance function until it falls idle at step 255. The state carries over from case to case
 * unless it is rewritten.
 */
#include "calibration/CalibrationProcedure.h"

#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/CalibrationViews.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace quib;
using quib::test::TRecordingCalibrationView;

namespace {

using TWords = std::array<uint32_t, 4>;

// A built-in analyzer; with a test set it measures both directions itself.
void SetInstrument(bool testSet, int32_t direction) {
    App.InstrumentType = 3;
    App.TestSetAvailable = testSet;
    // Automatic switching follows testSet here, so a test that wants a manually switched test set
    // must clear TestSetAuto after this call.
    App.TestSetAuto = testSet;
    // The direction doubles as the index of the current slot, so the tests pass 0 or 2.
    Sweep.MeasDirection = direction;
}

// The expectations subtract flags from this value, which equals clearing them only because each of
// those flags is set in it.
constexpr uint32_t Full = CalReflect | CalIsolation | CalThru | CalThruMatch;  // 63

TEST(CalibrationStatusEdits, CircleClicksDeleteTheirStandards) {
    struct Case {
        TCalGroup group;
        bool testSet;
        int32_t direction;
        // Both are the expected words after the delete. The measured word loses just the named
        // group, while the status may lose more: deleting the thru leaves Full - CalThru as
        // measured but CalReflect | CalIsolation in use, so the thru match went too.
        TWords measured, status;
    } cases[] = {
        // A reflect standard takes the thru match with it; one direction only: both slots.
        {TCalGroup::Short, false, 0, {Full - CalShort, Full, Full - CalShort, Full},
         {Full - CalShort - CalThruMatch, Full, Full - CalShort - CalThruMatch, Full}},
        {TCalGroup::Load, true, 2, {Full, Full, Full - CalLoad, Full}, {Full, Full, Full - CalLoad - CalThruMatch, Full}},
        // The whole reflect group is deleted in the current direction alone.
        {TCalGroup::AllReflect, false, 0, {Full - CalReflect, Full, Full, Full},
         {Full - CalReflect - CalThruMatch, Full, Full, Full}},
        {TCalGroup::Isolation, false, 2, {Full - CalIsolation, Full, Full - CalIsolation, Full},
         {Full - CalIsolation, Full, Full - CalIsolation, Full}},
        {TCalGroup::Thru, true, 0, {Full - CalThru, Full, Full, Full}, {CalReflect | CalIsolation, Full, Full, Full}},
        {TCalGroup::ThruMatch, true, 0, {Full - CalThruMatch, Full, Full, Full}, {Full - CalThruMatch, Full, Full, Full}},
    };
    for (const auto& c : cases) {
        SetInstrument(c.testSet, c.direction);
        // Refilled for each case, because bits deleted by the previous case would otherwise stay
        // gone and hide a missing or an extra change.
        Calibration.MeasuredStandards = {Full, Full, Full, Full};
        Calibration.CalStatus = {Full, Full, Full, Full};
        TRecordingCalibrationView view;
        DeleteCalGroup(c.group);
        EXPECT_EQ(Calibration.MeasuredStandards, c.measured) << int(c.group);
        EXPECT_EQ(Calibration.CalStatus, c.status) << int(c.group);
        // The comparison is exact: one window update, then one label update, and no other call.
        EXPECT_EQ(view.Calls, (std::vector<std::string>{"window", "label"}));
    }
}

TEST(CalibrationStatusEdits, OnOffBoxesSwitchTerms) {
    struct Case {
        TCalGroup group;
        bool on;
        bool testSet;
        // Here the measured word is an input that the switch may consult, not an expectation;
        // before and after are the status words around the call.
        uint32_t measured, before, after;
    } cases[] = {
        {TCalGroup::AllReflect, true, true, Full, 0, CalReflect},
        // Reflect off takes the thru match only when it was measured.
        {TCalGroup::AllReflect, false, true, Full, Full, CalIsolation | CalThru},
        {TCalGroup::AllReflect, false, true, CalReflect, CalReflect | CalThruMatch, CalThruMatch},
        {TCalGroup::Isolation, true, true, Full, CalReflect, CalReflect | CalIsolation},
        {TCalGroup::Isolation, false, true, Full, Full, Full - CalIsolation},
        {TCalGroup::Thru, true, true, Full, CalReflect, CalReflect | CalThru},
        {TCalGroup::Thru, false, true, Full, Full, CalReflect | CalIsolation},
        {TCalGroup::ThruMatch, true, true, Full, CalReflect, CalReflect | CalThru | CalThruMatch},
        {TCalGroup::ThruMatch, false, true, Full, Full, Full - CalThruMatch},
        // The single standards have no box.
        {TCalGroup::Open, false, true, Full, Full, Full},
        // Without a test set the other direction follows.
        {TCalGroup::Thru, false, false, Full, Full, CalReflect | CalIsolation},
    };
    for (const auto& c : cases) {
        SetInstrument(c.testSet, 0);
        Calibration.MeasuredStandards = {c.measured, 0, c.measured, 0};
        Calibration.CalStatus = {c.before, 0, c.before, 0};
        SwitchCalGroup(c.group, c.on);
        EXPECT_EQ(Calibration.CalStatus[0], c.after) << int(c.group) << " " << c.on;
        // The current direction is 0, so slot 2 shows whether the edit spread. With a test set it
        // must still hold the word from before; without one it must match slot 0.
        EXPECT_EQ(Calibration.CalStatus[2], c.testSet ? c.before : c.after) << int(c.group) << " " << c.on;
    }
}

TEST(CalibrationStatusEdits, TheTransmissionCorrectionFollowsTheBoxesAtOnce) {
    // Switching the current thru off must stop its use: the source code of the direction drops
    // from "current isolation and thru" to "current isolation".
    SetInstrument(true, 0);
    // The master slots hold nothing, so the codes below can come only from the current slots and
    // the stored master status.
    Calibration.MeasuredStandards = {Full, 0, Full, 0};
    Calibration.CalStatus = {Full, 0, Full, 0};
    Calibration.CalSourceCode = {8, 8};
    SwitchCalGroup(TCalGroup::Thru, false);
    // 4 also needs a stored master status without a thru; with a master thru the code would be 5.
    EXPECT_EQ(Calibration.CalSourceCode[0], 4);
    // The other direction still has its own isolation and thru in use, so its code remains 8.
    EXPECT_EQ(Calibration.CalSourceCode[1], 8);
}

// What must survive in an invalidated slot is CalReflect alone: isolation, thru, thru match and
// the LLC bit all go, from the measured word as well as from the status.
TEST(CalibrationStatusEdits, InvalidateThruKeepsTheReflectCalibration) {
    for (bool testSet : {true, false}) {
        SetInstrument(testSet, 2);
        // The bit of LLC standard n is CalLLCFirst shifted left by n, so this one stands for
        // standard 1.
        const uint32_t llc = CalLLCFirst << 1;
        Calibration.MeasuredStandards = {Full | llc, Full, Full | llc, Full};
        Calibration.CalStatus = {Full | llc, Full, Full | llc, Full};
        InvalidateThruCalibrations();
        // The current direction is 2. With a test set slot 0 belongs to the other direction and
        // keeps everything; without one it is cut down like slot 2.
        const uint32_t forward = testSet ? (Full | llc) : CalReflect;
        EXPECT_EQ(Calibration.MeasuredStandards, (TWords{forward, Full, CalReflect, Full})) << testSet;
        EXPECT_EQ(Calibration.CalStatus, (TWords{forward, Full, CalReflect, Full})) << testSet;
    }
}

// Unlike DeleteCalGroup, these commands change the status only, so the measured words must stay
// Full. Clearing the reflect terms also leaves the thru match bit set here, whereas clearing the
// thru removes it.
TEST(CalibrationStatusEdits, ClearCommandsActOnBothCurrentSlots) {
    struct Case {
        void (*clear)();
        uint32_t left;
    } cases[] = {
        {&ClearReflectCal, Full - CalReflect},
        {&ClearThruCal, CalReflect | CalIsolation},
        {&ClearIsolationCal, Full - CalIsolation},
    };
    for (const auto& c : cases) {
        Calibration.MeasuredStandards = {Full, Full, Full, Full};
        Calibration.CalStatus = {Full, Full, Full, Full};
        TRecordingCalibrationView view;
        c.clear();
        EXPECT_EQ(Calibration.CalStatus, (TWords{c.left, Full, c.left, Full}));
        EXPECT_EQ(Calibration.MeasuredStandards, (TWords{Full, Full, Full, Full}));
        EXPECT_EQ(view.Calls, (std::vector<std::string>{"window"}));
    }
}

TEST(CalibrationStatusEdits, InvalidateForgetsTheStandardsOfBothOrTheCurrentDirection) {
    SetInstrument(true, 2);
    Calibration.MeasuredStandards = {Full, Full, Full, Full};
    Calibration.CalStatus = {Full, Full, Full, Full};
    {
        TRecordingCalibrationView view;
        InvalidateDirection();
        // Direction 2 is current and a test set is present, so slot 0 keeps its standards.
        EXPECT_EQ(Calibration.MeasuredStandards, (TWords{Full, Full, 0, Full}));
        EXPECT_EQ(Calibration.CalStatus, (TWords{Full, Full, 0, Full}));
        EXPECT_EQ(view.Calls.back(), "description");
    }
    {
        // A fresh recorder starts with an empty list, while the calibration state continues from
        // the block above: slot 2 is already 0 and slot 0 is the one still to be emptied.
        TRecordingCalibrationView view;
        InvalidateFullCalibration();
        // The master slots stay.
        EXPECT_EQ(Calibration.MeasuredStandards, (TWords{0, Full, 0, Full}));
        EXPECT_EQ(Calibration.CalStatus, (TWords{0, Full, 0, Full}));
        EXPECT_EQ(view.Calls, (std::vector<std::string>{"window", "label", "description"}));
    }
}

TEST(CalibrationStatusEdits, DeletingAnLLCReadingSelectsItsStandard) {
    for (bool testSet : {true, false}) {
        SetInstrument(testSet, 0);
        const uint32_t bit = CalLLCFirst << 3;
        Calibration.MeasuredStandards = {CalReflect | bit, 0, CalReflect | bit, 0};
        Calibration.CalStatus = Calibration.MeasuredStandards;
        // Both directions get five readings, so an empty vector afterwards can only come from the
        // deletion.
        for (size_t slot : {0u, 2u}) Calibration.LLCMeasured[slot][3].assign(5, TComplex{1, 1});
        // Starts on a different standard, so that a selection of 3 proves the deletion moved it.
        Calibration.SelectedLLCStandard = 0;
        DeleteLLCMeasurement(3);
        EXPECT_EQ(Calibration.SelectedLLCStandard, 3);
        EXPECT_EQ(Calibration.MeasuredStandards[0], CalReflect);
        EXPECT_TRUE(Calibration.LLCMeasured[0][3].empty());
        // An instrument with one direction holds the same reading in both.
        EXPECT_EQ(Calibration.MeasuredStandards[2], testSet ? CalReflect | bit : CalReflect) << testSet;
        EXPECT_EQ(Calibration.LLCMeasured[2][3].empty(), !testSet) << testSet;
    }
}

using A = TCalSequenceAction;

// The actions of a sequence started at Start until it returns to idle.
std::vector<A> RunSequence(uint8_t start) {
    Calibration.AutoCalStep = start;
    // The cap of 20 lets a sequence that never reaches 255 fail the comparison instead of looping
    // forever; the longest expected one has 10 actions.
    std::vector<A> actions;
    while (Calibration.AutoCalStep != 255 && actions.size() < 20) actions.push_back(AdvanceAutoCalibration());
    return actions;
}

// The first advance from a start step already asks for the OPEN, so no list begins with a SHORT.
// Only the two-direction run names one, joined to the reversal.
TEST(AutoCalibration, SequencesMeasureTheStandardsInOrder) {
    struct Case {
        uint8_t start;
        bool testSet;
        std::vector<A> actions;
    } cases[] = {
        {20, true, {A::MeasureOpen, A::MeasureLoad, A::Calibrated}},
        {30, true, {A::MeasureOpen, A::MeasureLoad, A::MeasureThru, A::MeasureThruMatch, A::Calibrated}},
        {0, true,
         {A::MeasureOpen, A::MeasureLoad, A::MeasureThru, A::MeasureThruMatch, A::ReverseThenShort, A::MeasureOpen,
          A::MeasureLoad, A::MeasureThru, A::MeasureThruMatch, A::Calibrated}},
        // One direction only: the forward SOLT is all there is to calibrate.
        {0, false, {A::MeasureOpen, A::MeasureLoad, A::MeasureThru, A::MeasureThruMatch, A::Calibrated}},
    };
    for (const auto& c : cases) {
        SetInstrument(c.testSet, 0);
        EXPECT_EQ(RunSequence(c.start), c.actions) << int(c.start) << " " << c.testSet;
    }
    // A test set that does not switch itself leaves the reverse direction to the user.
    SetInstrument(true, 0);
    // Must follow SetInstrument, which has just set this flag to true.
    App.TestSetAuto = false;
    EXPECT_EQ(RunSequence(0), (std::vector<A>{A::MeasureOpen, A::MeasureLoad, A::MeasureThru, A::MeasureThruMatch,
                                               A::OneWayCalibrated}));
    // Idle stays idle.
    EXPECT_EQ(AdvanceAutoCalibration(), A::None);
    EXPECT_EQ(Calibration.AutoCalStep, 255);
}

TEST(AutoCalibration, BuiltInCalibratorIsSetBeforeEachStandard) {
    test::TRecordingCalibratorControl calibrator;
    calibrator.InternalOnline = calibrator.InternalPresent = true;
    // From step 1 the calibrator goes to state 2 for the OPEN and 3 for the LOAD. The third
    // advance ends the sequence and must not switch it again, hence just two recorded states.
    Calibration.InternalCalStep = 1;  // the SHORT is being measured
    EXPECT_EQ(AdvanceInternalCalibration(), A::MeasureOpen);
    EXPECT_EQ(AdvanceInternalCalibration(), A::MeasureLoad);
    EXPECT_EQ(AdvanceInternalCalibration(), A::None);
    EXPECT_EQ(Calibration.InternalCalStep, 255);
    EXPECT_EQ(calibrator.InternalStates, (std::vector<int32_t>{2, 3}));
}

}  // namespace
