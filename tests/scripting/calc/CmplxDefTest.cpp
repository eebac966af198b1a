#include "scripting/calc/CmplxDef.h"

#include "core/ComplexMath.h"
#include "scripting/calc/VoComplexParser.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace quib;

namespace {

constexpr double Pi = std::numbers::pi;

TComplex Eval(const std::string& text) {
    Expression e;
    CompileCalcExpression(text, {}, e);
    EXPECT_FALSE(e.HasError) << text;
    TComplex r{-7, -7};
    EvalCalcExpression(e, {}, r);
    return r;
}

std::string Failure(const std::string& text) {
    try {
        Eval(text);
    } catch (const ECalcError& e) {
        return e.what();
    }
    return "(no failure)";
}

// Three points at 1, 2 and 3 MHz; S21 is 1 at 170 degrees, 3 at -170 degrees and 2 at 0.
class CalcData : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = 3;
        Sweep.FStart = 1e6;
        Sweep.FStop = 3e6;
        Sweep.Frequencies = {1e6, 2e6, 3e6};
        Sweep.DataSpaces.assign(99 * 3, TComplex{});
        SetPoint(0, 0, MakePolar(1, 170 * Pi / 180));
        SetPoint(0, 1, MakePolar(3, -170 * Pi / 180));
        SetPoint(0, 2, {2, 0});
    }
    static void SetPoint(int block, int point, TComplex z) { Sweep.DataSpaces[size_t(block * 3 + point)] = z; }
};

}  // namespace

TEST(CalcFunctions, ElementaryValues) {
    struct Case {
        const char* text;
        TComplex expected;
    } cases[] = {
        {"round(2.5)", {2, 0}},      // halves to the even neighbour
        {"round(3.5)", {4, 0}},
        {"round(-2.5+3.5j)", {-2, 4}},
        {"floor(-1.5+1.5j)", {-2, 1}},
        {"ceil(-1.5+1.5j)", {-1, 2}},
        {"sign(0)", {0, 0}},
        {"sign(3+4j)", {0.6, 0.8}},
        {"db(0)", {-200, 0}},
        {"db(10)", {20, 0}},
        {"abs(3+4j)", {5, 0}},
        {"mag(-2)", {2, 0}},
        {"sqrt(4)", {2, 0}},
        {"sqr(1+j)", {0, 2}},
        {"re(3+4j)", {3, 0}},
        {"im(3+4j)", {0, 4}},
        {"imag(3+4j)", {4, 0}},
        {"conj(3+4j)", {3, -4}},
        {"arg(-1)", {-Pi, 0}},       // the angle lies in [-pi, pi)
        {"Arg(0)", {-Pi / 2, 0}},
        {"arg(j)", {Pi / 2, 0}},
        {"ln(-1)", {0, -Pi}},
        {"lb(8)", {3, 0}},
        {"log(1000)", {3, 0}},
        {"lg(100j)", {2, Pi / 2 * std::numbers::log10e}},
        {"exp(1)", {std::exp(1.0), 0}},
        {"sin(pi/2)", {1, 0}},
        {"cos(0)", {1, 0}},
        {"sin(j)", {0, std::sinh(1.0)}},
        {"cos(j)", {std::cosh(1.0), 0}},
        {"sinh(1)", {std::sinh(1.0), 0}},
        {"cosh(1)", {std::cosh(1.0), 0}},
        {"tan(pi/4)", {1, 0}},
        {"cot(pi/4)", {1, 0}},
        {"arcsin(1)", {Pi / 2, 0}},
        {"arccos(1)", {0, 0}},
        {"arctan(1)", {Pi / 4, 0}},
        {"arccot(0)", {Pi / 2, 0}},
        {"arccot(1)", {Pi / 4, 0}},
        {"rad(180)", {Pi, 0}},
        {"deg(pi)", {180, 0}},
        {"j0(0)", {1, 0}},
        {"j1(0)", {0, 0}},
        {"s2z(0)", {50, 0}},
        {"z2s(50)", {0, 0}},
        {"s2y(0)", {0.02, 0}},
        {"y2s(0.02)", {0, 0}},
        {"t2s(0)", {1, 0}},
        {"s2t(1)", {0, 0}},
        {"t2zs(0.25)", {0.25 / 1.5, 0}},  // z / (2 (1 - z))
        {"t2ss(0)", {-1, 0}},             // (3z - 2) / (2 - z)
        {"zs2t(1)", {1 / 1.5, 0}},        // z / (z + 0.5)
        {"ss2t(0)", {2.0 / 3, 0}},        // 2 (z + 1) / (z + 3)
        {"s2z(1)", {0, 0}},               // the guarded quotient: a zero divisor gives 0
    };
    for (const Case& c : cases) {
        const TComplex r = Eval(c.text);
        EXPECT_NEAR(r.Re, c.expected.Re, 1e-12) << c.text;
        EXPECT_NEAR(r.Im, c.expected.Im, 1e-12) << c.text;
    }
    // sqrt(-1) is +j (half the angle of pi), and a real argument gives an exactly real result.
    const TComplex root = Eval("sqrt(-1)");
    EXPECT_NEAR(root.Re, 0, 1e-15);
    EXPECT_DOUBLE_EQ(root.Im, 1);
    EXPECT_EQ(Eval("exp(2)").Im, 0);
    EXPECT_EQ(Eval("si(1)").Im, 0);
    EXPECT_DOUBLE_EQ(Eval("ci(-2)").Im, -Pi);
}

TEST(CalcFunctions, DomainFailures) {
    struct Case {
        const char* text;
        const char* failure;
    } cases[] = {
        {"tan(j)", "ComplexTan: Not yet Implemented"},
        {"cot(j)", "ComplexCot: Not yet Implemented"},
        {"arcsin(j)", "ComplexArcSin: Not yet Implemented"},
        {"arccos(j)", "ComplexArcCos: Not yet Implemented"},
        {"arctan(j)", "ComplexArcTan: Not yet Implemented"},
        {"arccot(j)", "ComplexArcCot: Not yet Implemented"},
        {"heaviside(1)", "ComplexHeaviside: Not yet Implemented"},
        {"heaviside(-1)", "ComplexHeaviside: Not yet Implemented"},
        {"ln(0)", "ComplexLn: illegal argument"},
        {"lb(0)", "ComplexLb: illegal argument"},
        {"log(0)", "ComplexLog: illegal argument"},
        {"rad(j)", "Complex angle illegal"},
        {"deg(1+j)", "Complex angle illegal"},
        {"si(j)", "Complex argument not implemented"},
        {"ci(j)", "Complex argument not implemented"},
        {"spline3(j)", "ComplexLb: complex argument illegal"},
        {"cot(0)", "Floating point division by zero"},
        {"arcsin(2)", "Invalid floating point operation"},
        {"exp(1000)", "Floating point overflow"},
        {"cosh(1000)", "Floating point overflow"},
    };
    for (const Case& c : cases) EXPECT_EQ(Failure(c.text), c.failure) << c.text;
    // A missing spline table is no failure: it reads 0.
    EXPECT_EQ(Eval("spline5(2)").Re, 0);
}

TEST_F(CalcData, MeasuredDataAtAFrequency) {
    const TComplex first = Eval("s21(1e6)");
    EXPECT_EQ(first.Re, Sweep.DataSpaces[0].Re);  // exactly the stored point
    EXPECT_EQ(first.Im, Sweep.DataSpaces[0].Im);
    // Half-way: the mean magnitude, and the angle through 180 degrees, the shorter way.
    const TComplex half = Eval("S21(1.5e6)");
    EXPECT_NEAR(AbsComplex(half), 2, 1e-12);
    EXPECT_NEAR(std::fabs(ArgComplex(half)), Pi, 1e-12);
    const TComplex quarter = Eval("s21(2.25e6)");
    EXPECT_NEAR(AbsComplex(quarter), 2.75, 1e-12);
    EXPECT_EQ(Eval("s21(3e6)").Re, 2);
    // The last point stands for a step beyond the grid that still lies within the range.
    Sweep.FStop = 3.1e6;
    EXPECT_EQ(Eval("s21(3.05e6)").Re, 2);

    struct Case {
        const char* text;
        const char* failure;
    } cases[] = {
        {"s21(1j)", "Complex frequency illegal on measured data"},
        {"s21(4e6)", "Frequency out of data range"},
        {"s21(0.5e6)", "Frequency out of data range"},
    };
    for (const Case& c : cases) EXPECT_EQ(Failure(c.text), c.failure) << c.text;
    // Below the first point but not below FStart (a listed sweep): no point at or below it.
    Sweep.FStart = 0.5e6;
    EXPECT_EQ(Failure("s21(0.7e6)"), "Frequency out of data range");
}

TEST_F(CalcData, FunctionsReadTheirDataSpaces) {
    struct Case {
        const char* function;
        int block;
    } cases[] = {
        {"s21", 0}, {"s11", 1}, {"s12", 2}, {"s22", 3}, {"mem1", 4}, {"Mem4", 7}, {"mem5", 82},
        {"Mem10", 87}, {"plot1", 23}, {"Plot10", 32}, {"spline", 88}, {"SPLINE", 88},
    };
    for (const Case& c : cases) {
        SetPoint(c.block, 1, {double(c.block) + 0.5, -1});
        const TComplex r = Eval(std::string(c.function) + "(2e6)");
        EXPECT_EQ(r.Re, c.block + 0.5) << c.function;
        EXPECT_EQ(r.Im, -1) << c.function;
    }
}

TEST_F(CalcData, TimeDomainTraces) {
    Display.TStart = 0;
    Display.TStop = 2e-9;
    for (int p = 0; p < 3; ++p) SetPoint(41, p, {double(p + 1), 0});  // time3: trace 3's block
    EXPECT_EQ(Eval("time3(1e-9)").Re, 2);
    EXPECT_NEAR(Eval("Time3(0.5e-9)").Re, 1.5, 1e-12);
    EXPECT_EQ(Eval("time3(2e-9)").Re, 3);
    EXPECT_EQ(Failure("time3(3e-9)"), "Time out of data range");
    EXPECT_EQ(Failure("time3(1j)"), "Complex time illegal as argument");
    Display.TStop = 0;
    EXPECT_EQ(Failure("time3(0)"), "Time out of data range");
}

TEST_F(CalcData, Markers) {
    Traces.MarkerEnabled[1] = true;
    Traces.MarkerFreq[1] = 1.5e6;
    Traces.MarkerEnabled[2] = true;
    Traces.MarkerFreq[2] = 2.5e6;
    Traces.MarkerData[4][2] = {-3.25, 9};
    EXPECT_EQ(Eval("m(1.4)").Re, 1.5e6);
    EXPECT_EQ(Eval("Marker(2.5)").Re, 2.5e6);  // 2.5 rounds to the even 2
    const TComplex value = Eval("mval4(2)");
    EXPECT_EQ(value.Re, -3.25);
    EXPECT_EQ(value.Im, 0);
    struct Case {
        const char* text;
        const char* failure;
    } cases[] = {
        {"m(1j)", "Marker index must be real!"},
        {"m(7)", "Marker index out of range!"},
        {"m(0.4)", "Marker index out of range!"},
        {"m(3)", "Marker not available!"},
        {"MVal1(3)", "Marker not available!"},
    };
    for (const Case& c : cases) EXPECT_EQ(Failure(c.text), c.failure) << c.text;
    Sweep.FStop = Sweep.FStart;
    EXPECT_EQ(Failure("m(1)"), "Marker not positionable by frequency: Zero span!");
}

TEST(FormatComplex, DisplayTexts) {
    struct Case {
        TComplex z;
        const char* text;
    } cases[] = {
        {{0, 0}, "0"},
        {{2.5, 0}, "2.5"},
        {{0, 1}, "j"},
        {{0, -1}, "-j"},
        {{0, 2}, "2 j"},
        {{3, 1}, "3 + j"},
        {{3, -1}, "3 - j"},
        {{3, -2}, "3 + -2 j"},
        {{1e-20, 1}, "j"},      // a vanishing part beside a visible one is dropped
        {{1, 1e-20}, "1"},
        {{1e-20, 1e-20}, "1E-20 + 1E-20 j"},
        {{1.0 / 3, 0}, "0.333333333333333"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatComplex(c.z), c.text) << c.text;
}
