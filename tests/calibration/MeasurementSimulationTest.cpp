#include "calibration/MeasurementSimulation.h"

#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/ErrorBox.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

using namespace quib;
using namespace quib::test;

namespace {

constexpr double Pi = std::numbers::pi;

const TPortErrors Ideal{0.0, 1.0, 0.0, 0.0, 1.0, 0.0};

class Simulation : public ::testing::Test {
protected:
    void SetUp() override {
        SizeCalibrationArrays(N);
        Sweep.DataSpaces.assign(99 * N, TComplex{});
        Sweep.S2PForward.assign(2 * N, TComplex{});
        Sweep.S2PReverse.assign(2 * N, TComplex{});
        Sweep.Frequencies.resize(N);
        for (int i = 0; i < N; ++i) Sweep.Frequencies[i] = 1e6 + 200e6 * i;
    }
    static constexpr int N = 6;
};

}  // namespace

TEST_F(Simulation, NeedsAFullTwoPortCalibration) {
    Calibration.CalStatus = {0x3F, 0, 0x1F, 0};  // no reverse thru match
    Sweep.MeasS[1][0] = {0.5, 0.5};
    const TSimulationResult r = SimulateTwoPortMeasurement();
    EXPECT_EQ(r.Status, "Error: 12 term correction NOT available.");
    EXPECT_FALSE(r.Done);
    EXPECT_EQ(Sweep.MeasS[1][0].Re, 0.5);
}

TEST_F(Simulation, IdealTermsGiveTheTypedParametersAsReadings) {
    Calibration.CalStandardModel = 1;
    Calibration.CalStatus = {0x37, 0, 0x37, 0};
    for (int i = 0; i < N; ++i) InstallTwoPortCalibration(i, Ideal, Ideal, 1.0, 0.0);
    Calibration.Sim11 = "0.1*i";
    Calibration.Sim21 = "0.5";
    Calibration.Sim12 = "0.4-0.1*i";
    Calibration.Sim22 = "f/1e10";
    const TSimulationResult r = SimulateTwoPortMeasurement();
    EXPECT_EQ(r.Status, "12 term correction available.");
    ASSERT_TRUE(r.Done);
    for (int i = 0; i < N; ++i) {
        ExpectComplexNear(Sweep.MeasS[1][i], TCx(0, 0.1), 1e-15, "raw S11", i);
        ExpectComplexNear(Sweep.MeasS[0][i], 0.5, 1e-15, "raw S21", i);
        ExpectComplexNear(Sweep.MeasS[3][i], Sweep.Frequencies[i] / 1e10, 1e-15, "raw S22", i);
        ExpectComplexNear(Calibration.UndeembeddedS[2][i], TCx(0.4, -0.1), 1e-15, "S12", i);
        ExpectComplexNear(Sweep.DataSpaces[2 * N + i], TCx(0.4, -0.1), 1e-15, "block 2", i);
    }
    EXPECT_TRUE(Display.RedrawRequested);
}

TEST_F(Simulation, ErrorBoxAndLossyThruAreTakenOutAgain) {
    // Random error boxes, a delayed lossy thru of the simple model, the master calibration in
    // the reverse direction: the typed device comes back from the correction. The default
    // expressions are an ideal thru.
    Calibration.CalStandardModel = 0;
    Calibration.CalTThru = 0.9;
    Calibration.CalDelThru = 40e-12;
    Calibration.CalStatus = {0x37, 0, 0, 0};
    Calibration.MasterCalStoredStatus = {0, 0x37};
    for (int i = 0; i < N; ++i) {
        const TCx t = 0.9 * std::polar(1.0, -2 * Pi * Sweep.Frequencies[i] * 40e-12);
        InstallTwoPortCalibration(i, ForwardErrors(i), ReverseErrors(i), t, 0.0, 0, 3);
    }
    for (bool thru : {true, false}) {
        if (!thru) {
            Calibration.Sim11 = "0.2*exp(-i*w*1e-10)";
            Calibration.Sim21 = "0.7*exp(-i*w*3e-10)";
            Calibration.Sim12 = "0.6*exp(-i*w*3e-10)";
            Calibration.Sim22 = "-0.3+0.1*i";
        }
        ASSERT_TRUE(SimulateTwoPortMeasurement().Done);
        for (int i = 0; i < N; ++i) {
            const double w = 2 * Pi * Sweep.Frequencies[i];
            const TCx s11 = thru ? 0.0 : 0.2 * std::polar(1.0, -w * 1e-10);
            const TCx s21 = thru ? 1.0 : 0.7 * std::polar(1.0, -w * 3e-10);
            const TCx s12 = thru ? 1.0 : 0.6 * std::polar(1.0, -w * 3e-10);
            const TCx s22 = thru ? 0.0 : TCx(-0.3, 0.1);
            ExpectComplexNear(Calibration.UndeembeddedS[1][i], s11, 1e-12, "S11", i);
            ExpectComplexNear(Calibration.UndeembeddedS[0][i], s21, 1e-12, "S21", i);
            ExpectComplexNear(Calibration.UndeembeddedS[2][i], s12, 1e-12, "S12", i);
            ExpectComplexNear(Calibration.UndeembeddedS[3][i], s22, 1e-12, "S22", i);
        }
    }
}

TEST_F(Simulation, ExpressionsThatDoNotCompileStopBeforeAnythingIsWritten) {
    Calibration.CalStatus = {0x37, 0, 0x37, 0};
    for (int i = 0; i < N; ++i) InstallTwoPortCalibration(i, Ideal, Ideal, 1.0, 0.0);
    Sweep.MeasS[0][1] = {0.25, 0};
    Calibration.Sim12 = "1+*2";
    TSimulationResult r = SimulateTwoPortMeasurement();
    EXPECT_FALSE(r.Done);
    EXPECT_EQ(r.FailedExpression, 2);
    EXPECT_EQ(r.Error.Text, std::string("1+*2").substr(0, r.Error.Text.size()));
    EXPECT_FALSE(r.Error.Message.empty());
    EXPECT_EQ(Sweep.MeasS[0][1].Re, 0.25);
    // Spline aliases are not known to the simulation; the spline variables are, and a spline
    // that does not exist is 0.
    TSpline s;
    s.Model.Alias = "sp_open";
    Core.SplineTable = {s};
    Calibration.Sim12 = "sp_open";
    EXPECT_EQ(SimulateTwoPortMeasurement().FailedExpression, 2);
    Calibration.Sim12 = "1 + Spline5";
    ASSERT_TRUE(SimulateTwoPortMeasurement().Done);
    ExpectComplexNear(Calibration.UndeembeddedS[2][3], 1.0, 1e-15, "S12", 3);
}
