// The custom plot's evaluation: every variable group at its place of the table, the group delays
// and continuous phases point by point, the formula slots, compile errors, failing points, and
// the axis ranges with their order-dependent logarithmic rule.
#include "tools/CustomPlotEngine.h"

#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace quib;

namespace {

constexpr double Pi = std::numbers::pi;

class CustomPlotEngine : public ::testing::Test {
protected:
    // A linear sweep of N points from 1 MHz to 2 MHz; block b at point i holds (b + i / 100, b).
    void Sweep(int32_t n) {
        quib::Sweep.SweepType = 1;
        quib::Sweep.FStart = 1e6;
        quib::Sweep.FStop = 2e6;
        quib::Sweep.NumPoints = n;
        AllocatePointArrays();
        for (int32_t b = 0; b < 98; ++b)
            for (int32_t i = 0; i < n; ++i) DataSpaceBlock(b)[i] = {b + i / 100.0, double(b)};
    }
    // Evaluates Y (x: the point number) and answers a and b of every point.
    std::vector<std::pair<double, double>> Evaluate(const std::string& y, const std::string& x = "n") {
        EXPECT_TRUE(Engine.Compile(CustomPlotSlotX, x).Ok) << x;
        EXPECT_TRUE(Engine.Compile(CustomPlotSlotY, y).Ok) << y;
        Engine.EvaluatePoints();
        std::vector<std::pair<double, double>> r;
        for (size_t i = 0; i < Engine.AValues().size(); ++i) r.push_back({Engine.AValues()[i], Engine.BValues()[i]});
        return r;
    }
    TCustomPlotEngine Engine;
};

// Each name reads its own source: a variable taken from the neighbouring slot of the table
// would show another block's number.
TEST_F(CustomPlotEngine, EveryVariableGroupReadsItsSource) {
    Sweep(3);
    Core.DDS1Clock = 123e6;
    Calibration.OnePortA[0] = {{1, 1}, {2, 1}, {3, 1}};
    Calibration.OnePortB[0] = {{4, 1}, {5, 1}, {6, 1}};
    Calibration.OnePortC[0] = {{7, 1}, {8, 1}, {9, 1}};
    for (int k = 0; k < 4; ++k) quib::Sweep.MeasS[size_t(k)].assign(3, TComplex{10.0 + k, -1});
    for (int k = 0; k < 4; ++k) Calibration.UndeembeddedS[size_t(k)].assign(3, TComplex{20.0 + k, -2});
    struct Case {
        const char* y;
        double a1, b1;  // a and b at point 1
    } cases[] = {
        {"f", 1.5e6, 0},
        {"w", 2 * Pi * 1.5e6, 0},
        {"s", 0, 2 * Pi * 1.5e6},
        {"S21", 0.01, 0},        {"S11", 1.01, 1},       {"S12", 2.01, 2},      {"S22", 3.01, 3},
        {"Mem1", 4.01, 4},       {"Mem4", 7.01, 7},      {"Gated", 45.01, 45},
        {"a_", 5, 1},            {"b_", 8, 1},           {"c_", 2, 1},
        {"M21", 10, -1},         {"M22", 13, -1},
        {"Clock", 123e6, 0},     {"n", 1, 0},            {"n_top", 2, 0},
        {"s_11", 14.01, 14},     {"s_23", 19.01, 19},    {"s_33", 22.01, 22},
        {"p1", 23.01, 23},       {"p4", 26.01, 26},
        {"cus1", 33.01, 33},     {"cus6", 38.01, 38},
        {"u11", 21, -2},         {"u21", 20, -2},        {"u12", 22, -2},      {"u22", 23, -2},
        {"noise", 98 + 0.01, 98},
        {"sub2+sub6", 0, 0},
    };
    // The noise block is the sweep's own random numbers: compare with what it holds.
    cases[std::size(cases) - 2].a1 = DataSpaceBlock(98)[1].Re;
    cases[std::size(cases) - 2].b1 = DataSpaceBlock(98)[1].Im;
    for (const Case& c : cases) {
        const auto r = Evaluate(c.y);
        ASSERT_EQ(r.size(), 3u) << c.y;
        EXPECT_NEAR(r[1].first, c.a1, std::abs(c.a1) * 1e-6 + 1e-6) << c.y;
        EXPECT_NEAR(r[1].second, c.b1, std::abs(c.b1) * 1e-6 + 1e-6) << c.y;
    }
}

// The calibration's standards count only with their bit; the time axis only with two points.
TEST_F(CustomPlotEngine, ConditionalVariables) {
    Sweep(2);
    Calibration.MeasOpen[0] = {{0.5, 0}, {0.6, 0}};
    Calibration.MeasShort[0] = {{-0.5, 0}, {-0.6, 0}};
    Calibration.MeasuredStandards[0] = 2;  // the open only
    Display.TStart = 1e-9;
    Display.TStop = 3e-9;
    EXPECT_NEAR(Evaluate("m_open")[1].first, 0.6, 1e-6);
    EXPECT_EQ(Evaluate("m_short")[1].first, 0);
    EXPECT_NEAR(Evaluate("t")[1].first, 3e-9, 1e-15);

    // An instrument library's buffer only while such an instrument is selected.
    Instrument.DLLData.assign(8 * 2, TComplex{0.25, 0});
    EXPECT_EQ(Evaluate("ad2")[1].first, 0);
    App.InstrumentType = -2;
    EXPECT_NEAR(Evaluate("ad2")[1].first, 0.25, 1e-7);
}

TEST_F(CustomPlotEngine, OnePointLeavesTimeAndDelaysAtZero) {
    Sweep(1);
    Display.TStart = 1e-9;
    EXPECT_EQ(Evaluate("t")[0].first, 0);
    EXPECT_EQ(Evaluate("delay_s21")[0].first, 0);
}

// S21 = exp(-j w tau) is a pure delay tau: every point but the last gives tau from the step to
// the next; the last repeats the one before. Equal neighbouring frequencies repeat too.
TEST_F(CustomPlotEngine, GroupDelayFromThePhaseStepToTheNextPoint) {
    Sweep(5);
    const double tau = 100e-9;
    for (int32_t i = 0; i < 5; ++i) {
        const double w = 2 * Pi * quib::Sweep.Frequencies[size_t(i)];
        DataSpaceBlock(0)[i] = {std::cos(-w * tau), std::sin(-w * tau)};
        DataSpaceBlock(5)[i] = {std::cos(-2 * w * tau), std::sin(-2 * w * tau)};  // Mem2
    }
    for (const auto& [name, expected] : {std::pair{"delay_s21", tau}, std::pair{"delay_mem2", 2 * tau}}) {
        const auto r = Evaluate(name);
        for (size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i].first, expected, 1e-12) << name << " " << i;
    }

    quib::Sweep.Frequencies[2] = quib::Sweep.Frequencies[1];
    DataSpaceBlock(0)[3] = {1, 0};  // a step the second point would see if it were not skipped
    const auto r = Evaluate("delay_s21");
    EXPECT_NEAR(r[1].first, r[0].first, 1e-15) << "equal frequencies repeat the delay before";
}

// The continuous phase follows the signal through several turns, never wrapped.
TEST_F(CustomPlotEngine, ContinuousPhaseAccumulates) {
    Sweep(40);
    for (int32_t i = 0; i < 40; ++i) DataSpaceBlock(1)[i] = {std::cos(0.5 * i + 0.1), std::sin(0.5 * i + 0.1)};
    const auto r = Evaluate("cphase_s11");
    for (size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i].first, 0.5 * double(i) + 0.1, 1e-5) << i;
}

// The x formula's value is the variable x of the others; the guide reads it too.
TEST_F(CustomPlotEngine, FormulaSlotsAndTheVariableX) {
    Sweep(4);
    ASSERT_TRUE(Engine.Compile(CustomPlotSlotGuide, "1-x").Ok);
    const auto r = Evaluate("x*2 + j*x", "n*10");
    EXPECT_EQ(Engine.XValues(), (std::vector<float>{0, 10, 20, 30}));
    EXPECT_EQ(r[3], (std::pair<double, double>{60, 30}));
    EXPECT_EQ(Engine.GuideValues(), (std::vector<float>{1, -9, -19, -29}));
    EXPECT_DOUBLE_EQ(Scripting.CurrentOmega, 2 * Pi * 2e6) << "the last point's angular frequency";
}

// A formula that does not compile names the place and the reason; the slot goes on drawing what
// compiled last.
TEST_F(CustomPlotEngine, CompileErrorKeepsTheLastProgram) {
    Sweep(3);
    Evaluate("n*2");
    const TPlotCompileResult bad = Engine.Compile(CustomPlotSlotY, "n*(2+");
    EXPECT_FALSE(bad.Ok);
    EXPECT_FALSE(bad.Message.empty());
    EXPECT_EQ(bad.ErrorPrefix, std::string("n*(2+").substr(0, bad.ErrorPrefix.size()));
    EXPECT_TRUE(Engine.IsCompiled(CustomPlotSlotY));
    DataSpaceBlock(0)[0] = {99, 0};
    Engine.EvaluatePoints();
    EXPECT_EQ(Engine.AValues()[2], 4) << "still n*2";

    EXPECT_FALSE(Engine.Compile(CustomPlotSlotY, "unknown_name").Ok);
    EXPECT_TRUE(Engine.IsCompiled(CustomPlotSlotY));
}

// A point whose evaluation faults keeps the value its entry had; the others are evaluated.
TEST_F(CustomPlotEngine, FaultingPointKeepsItsEntry) {
    Sweep(3);
    Evaluate("7");
    const auto r = Evaluate("(1e200*(n-1))*1e200 + 5");
    EXPECT_EQ(r[0].first, 7) << "overflow at point 0";
    EXPECT_EQ(r[1].first, 5);
    EXPECT_EQ(r[2].first, 7);
}

// The ranges of the three axes, from the point arrays, under the logarithmic and fixed settings.
TEST_F(CustomPlotEngine, Ranges) {
    struct Case {
        const char* what;
        std::vector<double> a, b;  // a and b per point (x = n)
        int logY, logZ;
        TPlotRange left, right;
    } cases[] = {
        {"linear", {2, -1, 4}, {1, 3, 2}, 1, 1, {-1, 4}, {1, 3}},
        {"right axis of negative values reaches 0", {0, 0}, {-3, -1}, 1, 1, {0, 0}, {-3, 0}},
        {"log left over values not above 0", {-1, 0, -2}, {0}, 2, 1, {1e-5, 1}, {0, 0}},
        {"log left over -5 then 3", {-5, 3}, {0, 0}, 2, 1, {1e-5, 3}, {0, 0}},
        {"log left over 3 then -5", {3, -5}, {0, 0}, 2, 1, {3e-5, 3}, {0, 0}},
        {"log right over 0.5, 2", {0, 0}, {0.5, 2}, 1, 2, {0, 0}, {0.5, 2}},
    };
    for (const Case& c : cases) {
        Tools.CPLogY = c.logY;
        Tools.CPLogZ = c.logZ;
        Sweep(int32_t(c.a.size()));
        for (size_t i = 0; i < c.a.size(); ++i) DataSpaceBlock(0)[i] = {c.a[i], i < c.b.size() ? c.b[i] : 0};
        Evaluate("S21");
        const TCustomPlotRanges r = Engine.ComputeRanges();
        EXPECT_NEAR(r.Left.Min, c.left.Min, 1e-9) << c.what;
        EXPECT_NEAR(r.Left.Max, c.left.Max, 1e-9) << c.what;
        EXPECT_NEAR(r.Right.Min, c.right.Min, 1e-9) << c.what;
        EXPECT_NEAR(r.Right.Max, c.right.Max, 1e-9) << c.what;
        EXPECT_EQ(r.X.Min, 0) << c.what;
        EXPECT_EQ(r.X.Max, double(c.a.size() - 1)) << c.what;
    }

    Tools.CPXFix = true;
    Tools.CPX0 = -10;
    Tools.CPX1 = 10;
    Tools.CPZFix = true;
    Tools.CPZ0 = 5;
    Tools.CPZ1 = 6;
    const TCustomPlotRanges r = Engine.ComputeRanges();
    EXPECT_EQ(r.X.Min, -10);
    EXPECT_EQ(r.X.Max, 10);
    EXPECT_EQ(r.Right.Min, 5);
    EXPECT_EQ(r.Right.Max, 6);
}

// Nothing is evaluated while the formula compiled last is empty: the arrays stay.
TEST_F(CustomPlotEngine, EmptyLastFormulaEvaluatesNothing) {
    Sweep(3);
    Evaluate("n + 1");
    EXPECT_FALSE(Engine.Compile(CustomPlotSlotGuide, "").Ok);
    DataSpaceBlock(0)[0] = {5, 0};
    quib::Sweep.NumPoints = 3;
    Engine.EvaluatePoints();
    EXPECT_EQ(Engine.AValues(), (std::vector<float>{1, 2, 3}));
}

}  // namespace
