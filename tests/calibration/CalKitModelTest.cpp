#include "calibration/CalKitModel.h"

#include "scripting/parser/ComplexParser.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/SweepState.h"
#include "tests/support/CalibrationViews.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/ErrorBox.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

using namespace quib;
using namespace quib::test;

namespace {

constexpr double Pi = std::numbers::pi;

// A sweep of a few points with every data space present.
class KitModel : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCalKitModels();  // no model compiled yet, whatever ran before in this process
        Sweep.NumPoints = N;
        Sweep.Frequencies = {0, 1e9, 2.5e9};
        Sweep.DataSpaces.assign(99 * N, TComplex{});
    }
    static TComplex& Block(int block, int i) { return Sweep.DataSpaces[block * N + i]; }
    static constexpr int N = 3;
};

TCx Reflection(TCx z) { return (z - 50.0) / (z + 50.0); }

}  // namespace

TEST_F(KitModel, IdealStandards) {
    Calibration.CalStandardModel = 1;
    for (int i = 0; i < N; ++i) {
        TComplex open{9, 9}, shortStd{9, 9}, load{9, 9};
        GetOpenModel(i, open);
        GetShortModel(i, shortStd);
        GetLoadModel(i, load);
        ExpectComplexNear(open, 1.0, 0);
        ExpectComplexNear(shortStd, -1.0, 0);
        ExpectComplexNear(load, 0.0, 0);
    }
}

TEST_F(KitModel, SimpleModelWorkedValues) {
    Calibration.CalStandardModel = 0;
    TComplex g{9, 9};
    // A 50 ohm load without parasitics is exactly matched; 0 ohm counts as 50 and is stored so.
    for (double r : {50.0, 0.0}) {
        Calibration.R_Load = r;
        GetLoadModel(1, g);
        EXPECT_EQ(g.Re, 0);
        EXPECT_EQ(g.Im, 0);
        EXPECT_EQ(Calibration.R_Load, 50);
    }
    // The delays are correction values and turn forwards: -1 ps at 1 GHz is -0.36 degrees.
    Calibration.DelayOpen = -1e-12;
    GetOpenModel(1, g);
    ExpectComplexNear(g, std::polar(1.0, -0.36 * Pi / 180), 1e-15);
    GetShortModel(0, g);
    ExpectComplexNear(g, -1.0, 1e-15);
    Calibration.DelayShort = 20e-12;
    GetShortModel(2, g);
    ExpectComplexNear(g, std::polar(1.0, Pi + 2 * Pi * 2.5e9 * 20e-12), 1e-14);

    // R parallel C, in series with L, behind the delay.
    Calibration.R_Load = 51;
    Calibration.C_Load = 30e-15;
    Calibration.L_Load = 0.2e-9;
    Calibration.DelayLoad = 5e-12;
    const double w = 2 * Pi * 2.5e9;
    const TCx z = 1.0 / (1.0 / 51.0 + TCx(0, w * 30e-15)) + TCx(0, w * 0.2e-9);
    GetLoadModel(2, g);
    ExpectComplexNear(g, Reflection(z) * std::polar(1.0, w * 5e-12), 1e-15);
}

TEST_F(KitModel, ExpressionModelsByKind) {
    Calibration.CalStandardModel = 2;
    const double w = 2 * Pi * 1e9;
    struct Case { int index, kind; std::string text; TCx expected; } cases[] = {
        {1, 2, "1/(i*w*50e-15)", Reflection(1.0 / TCx(0, w * 50e-15))},  // an impedance
        {2, 1, "1/(i*w*1e-9)", (1.0 - 50.0 / TCx(0, w * 1e-9)) / (1.0 + 50.0 / TCx(0, w * 1e-9))},  // an admittance
        {3, 0, "0.1+0.02*i", {0.1, 0.02}},  // S itself
        {3, 0, "Mem1*2", {1, -4}},          // data space 4 at the point
    };
    Block(4, 1) = {0.5, -2};
    for (const auto& c : cases) {
        Calibration.CalExtModelType[c.index] = c.kind;
        Calibration.CalExtModelExpr[c.index] = c.text;
        ASSERT_TRUE(CompileStdModel(c.index, false)) << c.text;
        TComplex g{9, 9};
        EvalStdExpression(c.index, 1, g);
        ExpectComplexNear(g, c.expected, 1e-12, c.text);
    }
    // The model's delay turns it forwards.
    Calibration.CalExtModelDelay[3] = 10e-12;
    TComplex g;
    GetLoadModel(1, g);
    ExpectComplexNear(g, TCx(1, -4) * std::polar(1.0, 2 * Pi * 1e9 * 10e-12), 1e-12);
}

TEST_F(KitModel, SplineVariablesAndTheirAliases) {
    // Spline 0 is constant 0.25; the OPEN refers to it by name, the SHORT by its alias, which
    // the thru parser knows too.
    TSpline s;
    s.Model.Count = 2;
    s.Model.Mode = 2;
    s.Model.Order = 2;
    s.Model.Changed = 1;
    s.Model.Points1 = {{0, 0.25}, {5e9, 0.25}};
    s.Model.Points2 = {{0, 0}, {5e9, 0}};
    Core.SplineTable = {s};
    ASSERT_TRUE(SetKitSplineAlias(0, "sp_open"));
    Calibration.CalExtModelExpr[1] = "Spline0";
    Calibration.CalExtModelExpr[2] = "-sp_open";
    Calibration.CalExtModelExpr[4] = "1 - sp_open";
    ASSERT_TRUE(CompileStdModel(1, false));
    ASSERT_TRUE(CompileStdModel(2, false));
    ASSERT_TRUE(CompileThruModel(0, false));
    ASSERT_TRUE(CompileThruModel(1, false));
    Calibration.CalStandardModel = 2;
    TComplex g, t, r;
    GetOpenModel(2, g);
    ExpectComplexNear(g, 0.25, 1e-15);
    GetShortModel(2, g);
    ExpectComplexNear(g, -0.25, 1e-15);
    GetThruModel(t, r, 2);
    ExpectComplexNear(t, 0.75, 1e-15);
    // The simulation parser gets no aliases; a spline beyond the table evaluates as 0.
    TModelError error;
    EXPECT_FALSE(CheckSimExpression("sp_open", error));
    EXPECT_TRUE(CheckSimExpression("Spline0 + Spline9", error));
}

TEST_F(KitModel, VariableTablesOfTheThreeParsers) {
    // The reflect parser has c at position 2 and 41 variables; the thru parser has no c (every
    // later variable one lower); the simulation parser ends with opt.
    EXPECT_EQ(ReflectParser().FindVariable("C"), 2);
    EXPECT_EQ(ReflectParser().FindVariable("MEM1"), 3);
    EXPECT_EQ(ReflectParser().FindVariable("CUS6"), 40);
    EXPECT_EQ(ThruParser().FindVariable("C"), -1);
    EXPECT_EQ(ThruParser().FindVariable("MEM1"), 2);
    EXPECT_EQ(ThruParser().FindVariable("CUS6"), 39);
    EXPECT_EQ(SimParser().FindVariable("OPT"), 33);
    EXPECT_EQ(SimParser().FindVariable("CUS1"), -1);
}

TEST_F(KitModel, CompileErrorsShowTheWrappedTextAndKeepTheSlotEmpty) {
    Calibration.CalStandardModel = 2;
    Calibration.CalExtModelType[1] = 2;
    Calibration.CalExtModelExpr[1] = "1/(i*w*)";
    EXPECT_FALSE(CompileStdModel(1, false));
    const TModelError& e = KitModelErrors().Std[1];
    EXPECT_EQ(e.Text.substr(0, 4), "z2s(");
    EXPECT_EQ(e.Text, std::string("z2s(1/(i*w*)").substr(0, e.Text.size()));
    EXPECT_FALSE(e.Message.empty());
    EXPECT_FALSE(KitModelErrors().ModelsValid);
    // The standard cannot be evaluated: the model routine gives the ideal OPEN.
    TComplex g{9, 9}, z{9, 9};
    EvalStdExpression(1, 1, z);
    ExpectComplexNear(z, TCx(9, 9), 0);
    GetOpenModel(1, g);
    ExpectComplexNear(g, 1.0, 0);
    // A later success clears the texts and the flag.
    Calibration.CalExtModelExpr[1] = "1/(i*w*50e-15)";
    EXPECT_TRUE(CompileStdModel(1, false));
    EXPECT_TRUE(KitModelErrors().Std[1].Text.empty());
    EXPECT_TRUE(KitModelErrors().ModelsValid);
}

TEST_F(KitModel, ExpressionThru) {
    Calibration.CalStandardModel = 2;
    // Before the thru slots exist the thru is ideal.
    TComplex t{9, 9}, r{9, 9};
    GetThruModel(t, r, 1);
    ExpectComplexNear(t, 1.0, 0);
    ExpectComplexNear(r, 0.0, 0);

    Calibration.CalExtModelExpr[4] = "0.9";
    Calibration.CalExtModelExpr[5] = "0.05*i";
    Calibration.CalExtModelDelay[4] = 1e-12;
    ASSERT_TRUE(CompileThruModel(0, false));
    ASSERT_TRUE(CompileThruModel(1, false));
    GetThruModel(t, r, 1);
    ExpectComplexNear(t, std::polar(0.9, -0.36 * Pi / 180), 1e-15);  // the delay turns T backwards
    ExpectComplexNear(r, TCx(0, 0.05), 1e-15);                      // and leaves R alone
    TComplex x;
    ApplyThruStd({0, 0}, {0, 0}, x, 1);
    ExpectComplexNear(x, std::polar(0.9, -0.36 * Pi / 180), 1e-15);

    // A thru expression that does not compile: zero, real and imaginary.
    Calibration.CalExtModelExpr[5] = "0.05*";
    EXPECT_FALSE(CompileThruModel(1, false));
    GetThruModel(t, r, 1);
    ExpectComplexNear(t, 0.0, 0);
    ExpectComplexNear(r, 0.0, 0);
}

TEST_F(KitModel, LLCModelNominalOrMeasured) {
    Calibration.CalStandardModel = 2;
    T_LLC_Pars llc;
    llc.CNom = 100e-12;
    llc.CMeas = 80e-12;
    llc.Delay = 10e-12;
    Calibration.LLCStandards = {llc};
    ASSERT_TRUE(CompileLLCStandard(0, "0.5", false));
    EXPECT_EQ(Calibration.LLCStandards[0].ESR, "0.5");
    const double w = 2 * Pi * 1e9;
    TComplex nominal, measured;
    EvalStdExpression(0x104, 1, nominal);
    EvalStdExpression(4, 1, measured);
    ExpectComplexNear(nominal, Reflection(0.5 + 1.0 / TCx(0, w * 100e-12)) * std::polar(1.0, w * 10e-12), 1e-14);
    ExpectComplexNear(measured, Reflection(0.5 + 1.0 / TCx(0, w * 80e-12)), 1e-14);
    // An ESR that does not compile keeps the old one; a standard that does not exist is refused.
    EXPECT_FALSE(CompileLLCStandard(0, "unknown_name", false));
    EXPECT_EQ(Calibration.LLCStandards[0].ESR, "0.5");
    EXPECT_FALSE(KitModelErrors().LLC[0].Message.empty());
    EXPECT_FALSE(CompileLLCStandard(1, "0", false));
}

TEST_F(KitModel, ModelTraces) {
    Calibration.CalExtModelExpr[3] = "0.2";
    ASSERT_TRUE(CompileStdModel(3, true));
    for (int i = 0; i < N; ++i) ExpectComplexNear(Block(1, i), 0.2, 0);
    // The thru trace only while trace generation is on.
    Calibration.CalStandardModel = 0;
    Calibration.CalTThru = 0.5;
    GenerateThruModelTrace();
    ExpectComplexNear(Block(0, 1), 0.0, 0);
    Calibration.GenCal = true;
    GenerateThruModelTrace();
    ExpectComplexNear(Block(0, 1), 0.5, 0);
    ExpectComplexNear(Block(1, 1), 0.0, 0);
}

TEST_F(KitModel, ModelTracesOutliveTheRecalculationAfterACompilation) {
    // The recalculation shows the corrected data again; the model's trace is written over it.
    App.StartingUp = false;
    for (auto& s : Calibration.UndeembeddedS) s.assign(N, TComplex{0.9, 0});
    Calibration.CalStandardModel = 2;
    Calibration.GenCal = true;
    Calibration.CalExtModelExpr[3] = "0.2";
    ASSERT_TRUE(CompileStdModel(3, true));
    for (int i = 0; i < N; ++i) ExpectComplexNear(Block(1, i), 0.2, 0, "load", i);
    ExpectComplexNear(Block(0, 1), 0.9, 0, "S21 as corrected");
    Calibration.CalExtModelExpr[4] = "0.5";
    ASSERT_TRUE(CompileThruModel(1, false));
    ASSERT_TRUE(CompileThruModel(0, true));
    ExpectComplexNear(Block(0, 1), 0.5, 0, "thru");
    ExpectComplexNear(Block(3, 1), 0.9, 0, "S22 as corrected");
}

TEST_F(KitModel, RecalculationNeedsAReading) {
    Sweep.MeasS[1].clear();
    EXPECT_NO_THROW(RecalculateCalibration(false));
    try {
        RecalculateCalibration(true);
        FAIL() << "no exception";
    } catch (const ECalibrationError& e) {
        EXPECT_STREQ(e.what(), "No Measurement data availabe!");
    }
}

TEST_F(KitModel, RecalculationRecomputesBothDirectionsAndRecorrectsS11) {
    // Raw standards of two error boxes; the kit changes from ideal to a delayed OPEN. After the
    // recalculation the stored S11 reading is corrected with the new terms of the slot.
    App.InstrumentType = 3;
    App.TestSetAvailable = true;
    SizeCalibrationArrays(N);
    Sweep.DataSpaces.assign(99 * N, TComplex{});
    const TCx dut(0.3, -0.2);
    for (int i = 0; i < N; ++i) {
        for (int slot : {0, 2}) {
            const TPortErrors e = slot == 0 ? ForwardErrors(i) : ReverseErrors(i);
            Calibration.MeasShort[slot][i] = ToT(MeasureReflection(e, -1.0));
            Calibration.MeasOpen[slot][i] = ToT(MeasureReflection(e, std::polar(1.0, 2 * Pi * Sweep.Frequencies[i] * 15e-12)));
            Calibration.MeasLoad[slot][i] = ToT(MeasureReflection(e, 0.0));
        }
        Sweep.MeasS[1][i] = ToT(MeasureReflection(ForwardErrors(i), dut));
    }
    Calibration.CalStatus = {7, 0, 7, 0};
    Calibration.CalStandardModel = 0;
    Calibration.DelayOpen = 15e-12;
    RecalculateCalibration(true);
    for (int i = 0; i < N; ++i) {
        ExpectComplexNear(Calibration.UndeembeddedS[1][i], dut, 1e-12, "S11");
        ExpectComplexNear(Block(1, i), dut, 1e-12, "block 1");
        TCx a, b, c;
        OnePortCoefficients(ReverseErrors(i), a, b, c);
        ExpectComplexNear(Calibration.OnePortA[2][i], a, 1e-12, "reverse A");
    }
    EXPECT_EQ(Sweep.MeasDirection, 0);

    // A forward-only instrument leaves the reverse terms alone.
    App.TestSetAvailable = false;
    Calibration.OnePortA[2].assign(N, TComplex{7, 7});
    RecalculateCalibration(false);
    ExpectComplexNear(Calibration.OnePortA[2][1], TCx(7, 7), 0);
}

TEST_F(KitModel, ModelTypeChange) {
    TRecordingCalibrationView view;
    struct Case { int model; bool ideal; bool llcKept; bool genCal; } cases[] = {
        {1, true, false, false}, {0, false, false, true}, {2, false, true, true},
    };
    for (const auto& c : cases) {
        Calibration.CalStatus = {0x30007, 0, 0x10007, 0};
        Calibration.MeasuredStandards = {0x30007, 0, 0, 0};
        Calibration.GenCal = true;
        view.Calls.clear();
        ChangeCalStandardModel(c.model, false);
        EXPECT_EQ(Calibration.CalStandardModel, c.model);
        EXPECT_EQ(Calibration.IdealStandards, c.ideal);
        EXPECT_EQ(Calibration.CalStatus[0], c.llcKept ? 0x30007u : 7u) << c.model;
        EXPECT_EQ(Calibration.MeasuredStandards[0], c.llcKept ? 0x30007u : 7u) << c.model;
        EXPECT_EQ(view.Count("window"), c.llcKept ? 0 : 1);
        EXPECT_EQ(Calibration.GenCal, c.genCal);
    }
    SetCalibrationView(nullptr);
    ChangeCalStandardModel(5, false);  // not a model: nothing changes
    EXPECT_EQ(Calibration.CalStandardModel, 2);
    // The selector lists ideal, simple, expressions.
    EXPECT_EQ(ComboSOLTModel[0], 1);
    EXPECT_EQ(ComboSOLTModel[ComboSOLTModel[2]], 2);
}
