#include "measure/CustomTraceEvaluation.h"

#include "core/Analysis.h"
#include "instrument/InstrumentStartup.h"
#include "scripting/parser/CustomParser.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>

using namespace quib;

namespace {

constexpr double Pi = std::numbers::pi;

TComplex Cpx(std::complex<double> z) { return {z.real(), z.imag()}; }
// The S11 of the first test's data.
std::complex<double> S11(int i) { return {0.1 * i, -0.2}; }

// A grid of n points from 1 MHz in 1 MHz steps with every data space allocated, and the custom
// parser built from whatever expressions the test sets before Compile().
class CustomTrace : public ::testing::Test {
protected:
    void SetUp() override {
        Grid(4);
        InitCustomParser();
    }
    void TearDown() override {
        CustomParser.reset();
        SetFitParameterTextReader(nullptr);
    }
    void Grid(int32_t n) {
        Sweep.NumPoints = n;
        Sweep.Frequencies.resize(n);
        for (int32_t i = 0; i < n; ++i) Sweep.Frequencies[i] = 1e6 * (i + 1);
        Sweep.DataSpaces.assign(99 * static_cast<size_t>(n), TComplex{});
    }
    // Trace h's formula (and optionally the sub-expressions), compiled as at start-up.
    void Compile(int h, const std::string& formula, std::initializer_list<std::string> subs = {}) {
        Scripting.CustomExpressions[h - 1] = formula;
        int k = 1;
        for (const std::string& sub : subs) Scripting.CustomExpressions[5 + k++] = sub;
        InitCustomParser();
    }
    TComplex& Point(int32_t block, int32_t i) { return Sweep.DataSpaces[block * Sweep.NumPoints + i]; }
    TComplex& Arg(std::string_view name) {
        for (size_t k = 0; k < CustomVariableTable.size(); ++k)
            if (CustomVariableTable[k] == name) return Scripting.CustomArgs[k];
        throw std::runtime_error("no variable");
    }
    void ExpectPoint(int32_t block, int32_t i, TComplex expected, double tolerance = 1e-12) {
        test::ExpectComplexNear(Point(block, i), expected, test::Relative(tolerance),
                                "block " + std::to_string(block), i);
    }
};

TEST_F(CustomTrace, VariablesFromTheGridTheDataAndTheSettings) {
    for (int32_t i = 0; i < 4; ++i) {
        Point(1, i) = {0.1 * i, -0.2};    // S11
        Point(4, i) = {1, double(i)};             // Mem1
        Point(45, i) = {2, double(i)};            // gated data of trace 1
        Point(24, i) = {3, double(i)};            // plot 2
        Point(34, i) = {4, double(i)};            // custom trace 2
        Point(98, i) = {5, double(i)};            // noise
        Point(60, i) = {6, double(i)};            // optimizer sub-expression 9
        Point(85, i) = {7, double(i)};            // Mem8
        Point(18, i) = {8, double(i)};            // three-port s_22
    }
    Core.DDS1Clock = 12.5e6;
    Display.TStart = 1e-9;
    Display.TStop = 4e-9;
    static std::string fitTexts[11] = {"", "1", "2", "3.5", "4", "5", "6", "7", "8", "9", "junk"};
    SetFitParameterTextReader([](int32_t k) { return fitTexts[k]; });
    Arg("x10") = {-1, 0};

    const double f[4] = {1e6, 2e6, 3e6, 4e6};
    struct Case {
        const char* formula;
        std::function<TComplex(int)> expected;
    } cases[] = {
        {"f", [&](int i) { return TComplex{f[i], 0}; }},
        {"w", [&](int i) { return TComplex{2 * Pi * f[i], 0}; }},
        {"s", [&](int i) { return TComplex{0, 2 * Pi * f[i]}; }},
        {"n", [](int i) { return TComplex{double(i), 0}; }},
        {"n_top", [](int) { return TComplex{3, 0}; }},
        {"Clock", [](int) { return TComplex{12.5e6, 0}; }},
        {"t", [](int i) { return TComplex{(1 + i) * 1e-9, 0}; }},
        {"S11*2 + Mem1", [](int i) { return TComplex{0.2 * i + 1, -0.4 + i}; }},
        {"Gated", [](int i) { return TComplex{2, double(i)}; }},  // the second name of Gated1
        {"plot2", [](int i) { return TComplex{3, double(i)}; }},
        {"p2", [](int i) { return TComplex{3, double(i)}; }},
        {"cus2", [](int i) { return TComplex{4, double(i)}; }},
        {"noise", [](int i) { return TComplex{5, double(i)}; }},
        {"os9", [](int i) { return TComplex{6, double(i)}; }},
        {"mem8", [](int i) { return TComplex{7, double(i)}; }},
        {"s_22", [](int i) { return TComplex{8, double(i)}; }},
        // The fit parameters are read once; a text that does not convert keeps the value.
        {"x3 + x10", [](int) { return TComplex{2.5, 0}; }},
        // No spline table entry: 0.
        {"spline4 + 1", [](int) { return TComplex{1, 0}; }},
        // The rational model with only S11 = b: (1 + b) / (3 - b); symmetric: (3b + 1) / (b + 3).
        {"s_dm", [](int i) { return Cpx((1.0 + S11(i)) / (3.0 - S11(i))); }},
        {"s_dm_sym", [](int i) { return Cpx((3.0 * S11(i) + 1.0) / (S11(i) + 3.0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Compile(1, c.formula);
        EvaluateCustomTrace(1);
        for (int i = 0; i < 4; ++i) ExpectPoint(33, i, c.expected(i));
    }
}

TEST_F(CustomTrace, SubExpressionsFeedEachOtherAndTheTrace) {
    Grid(3);
    Point(0, 0) = {1, 1};
    Point(0, 1) = {2, 0};
    Point(0, 2) = {3, -1};
    // Sub2 sees Sub1 of the same point; Sub3 sees Sub4 of the point before (0 at the first).
    Compile(2, "sub2*sub3", {"S21*2", "sub1+n", "sub4+1", "n*10"});
    EvaluateCustomTrace(2);
    const TComplex sub1[] = {{2, 2}, {4, 0}, {6, -2}};
    const TComplex sub2[] = {{2, 2}, {5, 0}, {8, -2}};
    const TComplex sub3[] = {{1, 0}, {1, 0}, {11, 0}};
    const TComplex sub4[] = {{0, 0}, {10, 0}, {20, 0}};
    const TComplex trace[] = {{2, 2}, {5, 0}, {88, -22}};
    for (int i = 0; i < 3; ++i) {
        ExpectPoint(72, i, sub1[i]);
        ExpectPoint(73, i, sub2[i]);
        ExpectPoint(74, i, sub3[i]);
        ExpectPoint(75, i, sub4[i]);
        ExpectPoint(34, i, trace[i]);
        // Sub5 .. Sub10 keep their default formula "1"; Sub7 .. Sub10 go to blocks 78 .. 81.
        for (int b = 76; b <= 81; ++b) ExpectPoint(b, i, {1, 0});
    }
    // Other traces' blocks are not touched.
    ExpectPoint(33, 2, {0, 0});
}

TEST_F(CustomTrace, FailedPointKeepsThePreviousValues) {
    // DEG of a complex value fails: at point 2 both the sub-expression and the trace fail.
    const TComplex mem1[] = {{1, 0}, {2, 0}, {0, 1}, {4, 0}};
    for (int i = 0; i < 4; ++i) {
        Point(4, i) = mem1[i];
        Point(35, i) = {7, 7};  // what custom trace 3 held before
    }
    Compile(3, "deg(Mem1) + n", {"deg(Mem1)"});
    EvaluateCustomTrace(3);
    const double deg = 180 / Pi;
    // The sub-expression repeats its value of point 1, in its variable and its data space.
    ExpectPoint(72, 1, {2 * deg, 0});
    ExpectPoint(72, 2, {2 * deg, 0});
    ExpectPoint(72, 3, {4 * deg, 0});
    ExpectPoint(35, 1, {2 * deg + 1, 0});
    ExpectPoint(35, 2, {7, 7});  // the trace's point is left as it was
    ExpectPoint(35, 3, {4 * deg + 3, 0});
}

TEST_F(CustomTrace, UncompiledTraceIsZeroAndLeavesTheSubExpressions) {
    for (int i = 0; i < 4; ++i) {
        Point(33, i) = {5, 5};
        Point(72, i) = {6, 6};
    }
    Compile(1, "S21 +", {"n"});
    ASSERT_FALSE(CustomParser->IsCompiled(0));
    EvaluateCustomTrace(1);
    for (int i = 0; i < 4; ++i) {
        ExpectPoint(33, i, {0, 0});
        ExpectPoint(72, i, {6, 6});
    }
}

TEST_F(CustomTrace, NothingWithoutParserOrMatchingArrays) {
    Point(33, 0) = {5, 5};
    CustomParser.reset();
    EvaluateCustomTrace(1);
    ExpectPoint(33, 0, {5, 5});
    Compile(1, "f");
    for (int h : {0, 7}) EvaluateCustomTrace(h);
    ExpectPoint(33, 0, {5, 5});
    Sweep.Frequencies.resize(3);  // a grid shorter than the point count
    EvaluateCustomTrace(1);
    ExpectPoint(33, 0, {5, 5});
    Sweep.Frequencies.resize(4);
    Sweep.DataSpaces.resize(98 * 4);
    EvaluateCustomTrace(1);
    ExpectPoint(33, 0, {5, 5});
}

TEST_F(CustomTrace, GroupDelayOfAPureDelay) {
    Grid(6);
    for (int i = 0; i < 6; ++i) {
        const double phase = -2 * Pi * Sweep.Frequencies[i] * 1e-9;
        Point(0, i) = {std::cos(phase), std::sin(phase)};
        Point(7, i) = {1, 0};
    }
    Compile(1, "delay_s21 + i*delay_mem4");
    EvaluateCustomTrace(1);
    for (int i = 0; i < 6; ++i) ExpectPoint(33, i, {1e-9, 0}, 1e-9);  // the last repeats the one before

    // One point: the delay and the time keep what they had.
    Grid(1);
    Arg("delay_s21") = {3, 0};
    Arg("t") = {4, 0};
    Compile(1, "delay_s21 + t");
    EvaluateCustomTrace(1);
    ExpectPoint(33, 0, {7, 0});
}

TEST_F(CustomTrace, ContinuousPhaseFollowsThroughTurns) {
    Grid(20);
    for (int i = 0; i < 20; ++i) {
        const double phase = (10 - 20.0 * i) * Pi / 180;
        Point(0, i) = {2 * std::cos(phase), 2 * std::sin(phase)};
    }
    Compile(1, "cphase_s21");
    EvaluateCustomTrace(1);
    for (int i = 0; i < 20; ++i) ExpectPoint(33, i, {(10 - 20.0 * i) * Pi / 180, 0}, 1e-12);
    // Point 19 lies at -370 degrees, beyond a whole turn.
    EXPECT_LT(Point(33, 19).Re, -2 * Pi);

    // The phase of the trace's own block reads this evaluation's results before the point and
    // the previous evaluation's value at it: the first run gives exp(0.5i) everywhere, the
    // second exp(1i) at point 0 and then steps back to exp(0.5i).
    Compile(2, "exp(i*(cphase_cus2 + 0.5))");
    EvaluateCustomTrace(2);
    EvaluateCustomTrace(2);
    ExpectPoint(34, 0, {std::cos(1.0), std::sin(1.0)});
    for (int i = 1; i < 20; ++i) ExpectPoint(34, i, {std::cos(0.5), std::sin(0.5)});
}

TEST_F(CustomTrace, CalibrationQuantitiesOfTheCurrentDirection) {
    Grid(2);
    for (size_t s = 0; s < 4; ++s) {
        const double base = 10.0 * s;
        Calibration.MeasOpen[s] = {{base + 1, 0}, {base + 1, 1}};
        Calibration.MeasShort[s] = {{base + 2, 0}, {base + 2, 1}};
        Calibration.MeasThruMatch[s] = {{base + 3, 0}, {base + 3, 1}};
        Calibration.OnePortA[s] = {{base + 4, 0}, {base + 4, 1}};
        Calibration.OnePortB[s] = {{base + 5, 0}, {base + 5, 1}};
        Calibration.OnePortC[s] = {{base + 6, 0}, {base + 6, 1}};
    }
    Sweep.MeasDirection = 2;
    Calibration.MeasuredStandards[2] = 1 | 32;  // short and thru match only
    Calibration.MeasuredStandards[0] = 7;       // the other direction's standards do not count
    Arg("m_open") = {9, 9};
    // m_open is 0 until the open is measured; a_, b_, c_ are the terms B, C and A.
    struct Case { const char* formula; TComplex at1; } cases[] = {
        {"m_open", {0, 0}},
        {"m_short", {22, 1}},
        {"m_thrumatch", {23, 1}},
        {"m_load + m_thru", {0, 0}},
        {"a_", {25, 1}},
        {"b_", {26, 1}},
        {"c_", {24, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Compile(1, c.formula);
        EvaluateCustomTrace(1);
        ExpectPoint(33, 1, c.at1);
    }
    Calibration.MeasuredStandards[2] |= 2;
    Compile(1, "m_open");
    EvaluateCustomTrace(1);
    ExpectPoint(33, 1, {21, 1});
}

TEST_F(CustomTrace, RawAndCorrectedReadingsOnlyWhenPresent) {
    Grid(2);
    Arg("M21") = {9, 0};
    Arg("u22") = {8, 0};
    Compile(1, "M21 + i*u22");
    EvaluateCustomTrace(1);  // no readings: the values stay
    ExpectPoint(33, 1, {9, 8});

    for (size_t k = 0; k < 4; ++k) {
        Sweep.MeasS[k] = {{1.0 + k, 0}, {1.0 + k, 0}};
        Calibration.UndeembeddedS[k] = {{0, 10.0 + k}, {0, 10.0 + k}};
    }
    struct Case { const char* formula; TComplex expected; } cases[] = {
        {"M21", {1, 0}}, {"M11", {2, 0}}, {"M12", {3, 0}}, {"M22", {4, 0}},
        {"u21", {0, 10}}, {"u11", {0, 11}}, {"u12", {0, 12}}, {"u22", {0, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Compile(1, c.formula);
        EvaluateCustomTrace(1);
        ExpectPoint(33, 1, c.expected);
    }
}

TEST_F(CustomTrace, InstrumentLibraryDataGrowsToEightBlocks) {
    Grid(3);
    Instrument.DLLData.assign(6, TComplex{});  // shorter than 8 blocks
    Instrument.DLLData[5] = {4, 4};            // block 1 (ad2), point 2
    Arg("ad2") = {9, 9};
    Compile(1, "ad2");
    App.InstrumentType = 3;  // a built-in instrument: the library's data is not read
    EvaluateCustomTrace(1);
    ExpectPoint(33, 2, {9, 9});
    App.InstrumentType = -2;
    EvaluateCustomTrace(1);
    EXPECT_EQ(Instrument.DLLData.size(), 24u);
    ExpectPoint(33, 2, {4, 4});
    ExpectPoint(33, 0, {0, 0});
}

}  // namespace
