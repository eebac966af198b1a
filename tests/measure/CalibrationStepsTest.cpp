#include "measure/CalibrationSteps.h"

#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/core/FakeDdsHardware.h"
#include "tests/support/StandInMainWindow.h"

#include <gtest/gtest.h>

#include <string>

using namespace quib;
using namespace quib::test;

namespace {

constexpr uint32_t Full = CalReflect | CalIsolation | CalThru | CalThruMatch;
constexpr uint8_t ReflectionBits = 16, TransmissionBits = 1;

// The engine without hardware: a parallel-port model whose sweep refuses to start, so the step's
// preparation is all that happens.
class CalibrationStep : public ::testing::Test {
protected:
    void SetUp() override {
        App.InstrumentType = 3;
        App.ControlMode = 0;
        Sweep.NumPoints = 3;
        AllocatePointArrays();
        Sweep.ReflectionControlBits = ReflectionBits;
        Sweep.TransmissionControlBits = TransmissionBits;
        Calibration.MeasuredStandards = {Full, 0, Full, 0};
        Calibration.CalStatus = {Full, 0, Full, 0};
    }
    TRecordingCalibrationWindow Window;
};

TEST_F(CalibrationStep, EachStepSelectsItsSweepAndSwitchesOffWhatWouldActOnIt) {
    struct Case {
        TCalStep step;
        int32_t direction;
        int32_t mask, kinds, requester;
        uint32_t status, measured;
    } cases[] = {
        {TCalStep::Short, 0, 1, 2, 16, Full - CalReflect, Full},
        {TCalStep::Open, 2, 4, 2, 20, Full - CalReflect, Full},
        {TCalStep::Load, 0, 1, 2, 24, Full - CalReflect, Full},
        {TCalStep::SlidingLoad, 2, 4, 2, 25, Full - CalReflect, Full},
        {TCalStep::Isolation, 0, 2, 1, 1, Full - CalIsolation, Full - CalIsolation},
        {TCalStep::Thru, 2, 8, 1, 2, Full - CalThru, Full},
        {TCalStep::ThruMatch, 0, 1, 2, 32, Full - CalReflect, Full},
        {TCalStep::LLC, 2, 4, 2, 33, Full - CalReflect, Full},
    };
    for (const auto& c : cases) {
        SetUp();
        Sweep.MeasDirection = Sweep.MeasSlot = c.direction;
        StartCalibrationSweep(c.step, true);
        const size_t d = static_cast<size_t>(c.direction);
        EXPECT_EQ(Sweep.SweepMask, c.mask) << int(c.step);
        EXPECT_EQ(Sweep.SweepMaskAtStart, c.mask) << int(c.step);
        EXPECT_EQ(Sweep.SweepKinds, c.kinds) << int(c.step);
        EXPECT_EQ(Sweep.SweepRequester, c.requester) << int(c.step);
        EXPECT_EQ(Calibration.CalStatus[d], c.status) << int(c.step);
        EXPECT_EQ(Calibration.MeasuredStandards[d], c.measured) << int(c.step);
        EXPECT_EQ(Calibration.CalStatus[2 - d], Full) << "the other direction stays";
        EXPECT_EQ(Sweep.SeqState, 0);
        // The sweep could not start: the window is given back.
        EXPECT_TRUE(Window.Enabled);
    }
}

TEST_F(CalibrationStep, SwitchForTheKindOfReading) {
    struct Case {
        int32_t instrument, mode;
        TCalStep step;
        bool forward;
        uint8_t controlByte;
        int32_t switchBit;  // sent to the instrument, -1 none
    } cases[] = {
        {3, 0, TCalStep::Short, true, ReflectionBits, 0},
        {3, 0, TCalStep::Isolation, true, TransmissionBits, 1},
        {3, 0, TCalStep::Thru, true, TransmissionBits, 1},
        {3, 0, TCalStep::ThruMatch, true, ReflectionBits, 0},
        // RF-IV measures an impedance through the transmission channel.
        {3, 2, TCalStep::Load, true, TransmissionBits, 1},
        // The bridge mode's port follows the direction button.
        {3, 4, TCalStep::Open, true, ReflectionBits, 0},
        {3, 4, TCalStep::Open, false, TransmissionBits, 1},
        // The QF6T family keeps its switch for the reflect steps and programs nothing.
        {-1, 0, TCalStep::Short, true, 0x55, -1},
        {-1, 0, TCalStep::Thru, true, TransmissionBits, -1},
    };
    for (const auto& c : cases) {
        TFakeDDSHardwareScope hardware;
        App.ControlMode = 2;
        App.InstrumentType = c.instrument;
        App.OperationMode = c.mode;
        Sweep.ReflectionSwitchBit = 0;
        Sweep.TransmissionSwitchBit = 1;
        Core.ControlByte = 0x55;
        PrepareCalibrationSwitch(c.step, c.forward);
        EXPECT_EQ(Core.ControlByte, c.controlByte) << c.instrument << " " << c.mode << " " << int(c.step);
        if (c.switchBit < 0)
            EXPECT_TRUE(hardware.Fake.SwitchRequests.empty());
        else
            EXPECT_EQ(hardware.Fake.SwitchRequests, (std::vector<int32_t>{c.switchBit}));
    }
}

TEST_F(CalibrationStep, RFIVMeasuresTheReflectStepsThroughTheTransmissionChannel) {
    App.OperationMode = 2;
    StartCalibrationSweep(TCalStep::Open, true);
    EXPECT_EQ(Sweep.SweepMask, 10);
    EXPECT_EQ(Sweep.SweepKinds, 1);
}

TEST_F(CalibrationStep, BridgeModeCalibratesThePortOfTheDirectionButtonIntoTheForwardSlot) {
    App.OperationMode = 4;
    for (bool forward : {true, false}) {
        Sweep.MeasDirection = Sweep.MeasSlot = 2;
        Calibration.CalStatus = {Full, 0, Full, 0};
        StartCalibrationSweep(TCalStep::Load, forward);
        EXPECT_EQ(Sweep.MeasDirection, 0);
        EXPECT_EQ(Sweep.MeasSlot, 0);
        EXPECT_EQ(Sweep.SweepMask, forward ? 1 : 2);
        EXPECT_EQ(Calibration.CalStatus[0], Full - CalReflect);
        EXPECT_EQ(Calibration.CalStatus[2], Full);
    }
}

}  // namespace
