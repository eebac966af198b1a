#include "scripting/parser/ComplexParser.h"

#include "platform/AnsiText.h"
#include "state/CalibrationState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/ComplexExpect.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace quib;
using quib::test::ExpectComplexNear;
using quib::test::Relative;

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

using std::complex;
TComplex C(complex<double> z) { return {z.real(), z.imag()}; }

// A parser with the one variable X, the way a caller with a single input sets it up.
struct TOneVariable {
    TComplexParser Parser;
    TOneVariable() { Parser.AddVariable("x"); }

    bool Compile(const std::string& text, int slot = 0) {
        Parser.Expression = text;
        return Parser.Compile(slot);
    }
    TComplex Value(const std::string& text, TComplex x = {0, 0}) {
        EXPECT_TRUE(Compile(text)) << text << ": " << Error();
        TComplex r{-999, -999};
        Parser.Evaluate(0, {x}, r);
        return r;
    }
    std::string Error() const {
        std::string msg;
        Parser.GetErrorMessage(msg);
        return msg;
    }
    // The message an evaluation throws, after a compile that must succeed.
    std::string EvaluationError(const std::string& text, TComplex x = {0, 0}) {
        EXPECT_TRUE(Compile(text)) << text << ": " << Error();
        try {
            TComplex r;
            Parser.Evaluate(0, {x}, r);
        } catch (const EParserError& e) {
            EXPECT_EQ(Error(), e.what());
            return e.what();
        }
        return "no error";
    }
};

}  // namespace

TEST(ComplexParser, GrammarPrecedenceSignsAndPowers) {
    struct Case {
        const char* Text;
        TComplex Expected;
    } cases[] = {
        {"1+2*3", {7, 0}},
        {"(1+2)*3", {9, 0}},
        {"1-2-3", {-4, 0}},       // left-associative
        {"8/2/2", {2, 0}},
        {"2^3^2", {64, 0}},       // (2^3)^2
        {"-2^2", {4, 0}},         // the sign binds tighter than ^
        {"2^-1", {0.5, 0}},
        {"2*-3", {-6, 0}},
        {"--2", {2, 0}},
        {"+-2", {-2, 0}},
        {"-(1+2)*2", {-6, 0}},
        {"2*3^2", {18, 0}},
        {"3\xB7j", {0, 3}},       // Windows-1252 middle dot multiplies
        {"6\xB7" "2/4", {3, 0}},
        {"1e3", {1000, 0}},
        {"1.5E-3", {0.0015, 0}},
        {"2.5e+2", {250, 0}},
        {"1.", {1, 0}},
        {" 2 * ( 3 + 4 ) ", {14, 0}},
        {"2\t+\t1", {3, 0}},
        {"sIn (0) + COS(0)", {1, 0}},
    };
    for (const auto& c : cases) {
        TOneVariable p;
        ExpectComplexNear(p.Value(c.Text), c.Expected, Relative(1e-15), c.Text);
    }
}

TEST(ComplexParser, PowersOfWholeExponentsAreExact) {
    struct Case {
        const char* Text;
        TComplex Expected;
    } exact[] = {
        {"(1+j)^2", {0, 2}},      // the squaring path
        {"(1+j)^3", {-2, 2}},
        {"(-2)^3", {-8, 0}},      // no stray imaginary part from the angle -pi
        {"2^10", {1024, 0}},
        {"(0.5)^64", {std::ldexp(1.0, -64), 0}},
        {"j^4", {1, 0}},
    };
    for (const auto& c : exact) {
        TOneVariable p;
        const TComplex r = p.Value(c.Text);
        EXPECT_EQ(r.Re, c.Expected.Re) << c.Text;
        EXPECT_EQ(r.Im, c.Expected.Im) << c.Text;
    }
    // Other exponents take exp(b ln a), with the angle of a in [-pi, pi).
    const struct {
        const char* Text;
        TComplex Expected;
    } general[] = {
        {"(-8)^(1/3)", {1, -std::sqrt(3.0)}},
        {"2^0.5", {std::sqrt(2.0), 0}},
        {"2^65", {std::ldexp(1.0, 65), 0}},
        {"4^-2", {0.0625, 0}},
    };
    for (const auto& c : general) {
        TOneVariable p;
        ExpectComplexNear(p.Value(c.Text), c.Expected, Relative(1e-14), c.Text);
    }
}

TEST(ComplexParser, CompileErrorsAndPositions) {
    struct Case {
        std::string Text;
        const char* Message;
        int Position;
    } cases[] = {
        {"", "Syntax error in expression", -1},
        {"   ", "Syntax error in expression", 2},
        {"1+*2", "Syntax error in expression", 2},
        {".5", "Syntax error in expression", 0},
        {"1 +", "Syntax error in expression", 2},
        {"2x", "Unexpected end of expression or illegal character", 1},
        {"1 2", "Unexpected end of expression or illegal character", 2},
        {"1+2)", "Unexpected end of expression or illegal character", 3},
        {"3\xC2\xB7j", "Unexpected end of expression or illegal character", 1},  // UTF-8 dot
        {"1e", "Illegal floatingpoint number", 1},
        {"1e+", "Illegal floatingpoint number", 2},
        {"2*1E-", "Illegal floatingpoint number", 4},
        {"sin(1", "Mismatched parentheses or illegal character", 4},
        {"(1+2", "Mismatched parentheses or illegal character", 3},
        {"(1e)", "Mismatched parentheses or illegal character", 3},  // ")" became the exponent
        {"q+1", "Unknown variable", 1},
        {"2*abc ", "Unknown variable", 5},
        {"foo(1)", "error in expression", 5},     // function names are checked in the second phase
        {"1ex", "error in expression", 2},        // the number text converts only then
        {"1e 5", "error in expression", 3},
        {std::string(300, '(') + "1" + std::string(300, ')'), "Expression too deeply nested",
         TComplexParser::MaxNesting - 1},
        {std::string(500, '-') + "1", "Expression too deeply nested", TComplexParser::MaxNesting - 1},
    };
    for (const auto& c : cases) {
        TOneVariable p;
        EXPECT_FALSE(p.Compile(c.Text)) << c.Text;
        EXPECT_EQ(p.Error(), c.Message) << c.Text;
        EXPECT_EQ(p.Parser.GetErrorPosition(), c.Position) << c.Text;
    }
}

TEST(ComplexParser, NestingBelowTheLimitCompiles) {
    TOneVariable p;
    const int depth = TComplexParser::MaxNesting / 2 - 1;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "-(";
    text += "x";
    for (int i = 0; i < depth; ++i) text += ")";
    const TComplex r = p.Value(text, {2, 1});
    EXPECT_EQ(r.Re, depth % 2 ? -2 : 2);
}

TEST(ComplexParser, AddVariableResultCodes) {
    TComplexParser p;
    EXPECT_EQ(p.AddVariable("f"), 0);
    EXPECT_EQ(p.AddVariable("S21"), 1);
    EXPECT_EQ(p.AddVariable("F"), -1);   // names are upper-cased
    EXPECT_EQ(p.AddVariable("s21"), -1);
    for (const char* reserved : {"i", "J", "e", "Pi"}) EXPECT_EQ(p.AddVariable(reserved), -2) << reserved;
    EXPECT_EQ(p.SetAlias("S21", "trans"), 1);
    EXPECT_EQ(p.AddVariable("TRANS"), -1);  // equals an alias
    // Other constant words are accepted as variables but can never be reached.
    EXPECT_EQ(p.AddVariable("gamma"), 2);
    p.Expression = "gamma";
    ASSERT_TRUE(p.Compile(0));
    TComplex r;
    p.Evaluate(0, {{1, 0}, {2, 0}, {3, 0}}, r);
    EXPECT_DOUBLE_EQ(r.Re, 0.5772156649015329);
}

TEST(ComplexParser, SetAliasResultCodesAndResolution) {
    TComplexParser p;
    p.AddVariable("f");
    p.AddVariable("w");
    p.AddVariable("S21");
    struct Case {
        const char* Name;
        const char* Alias;
        int Expected;
    } cases[] = {
        {"f", "F", -3},       // the variable's own name
        {"S21", "w", -3},     // another variable's name
        {"nope", "f", -3},    // checked before the name
        {"nope", "x", -2},
        {"trans", "x", -2},   // not yet an alias; aliases are never accepted as Name
        {"f", "pi", -1},
        {"f", "Gamma", -1},
        {"f", "kb", -1},
        {"f", "NEPER", -1},
        {"s21", "trans", 2},
        {"trans", "x", -2},   // an alias is not a variable name
    };
    for (const auto& c : cases) EXPECT_EQ(p.SetAlias(c.Name, c.Alias), c.Expected) << c.Name << " " << c.Alias;

    const TComplexArray args{{1, 0}, {2, 0}, {3, 0}};
    auto value = [&](const char* text) {
        p.Expression = text;
        EXPECT_TRUE(p.Compile(0)) << text;
        TComplex r;
        p.Evaluate(0, args, r);
        return r.Re;
    };
    EXPECT_EQ(value("Trans*10+s21"), 33);
    // Two variables with the same alias: the later one in the table wins.
    EXPECT_EQ(p.SetAlias("f", "a"), 0);
    EXPECT_EQ(p.SetAlias("w", "A"), 1);
    EXPECT_EQ(value("a"), 2);
    // DLY1 is no reserved alias, but the constant is found first.
    EXPECT_EQ(p.SetAlias("f", "dly1"), 0);
    Calibration.PortExtDelay1 = 7e-12;
    EXPECT_EQ(value("dly1"), 7e-12);
    // An empty alias removes the alias.
    EXPECT_EQ(p.SetAlias("s21", ""), 2);
    p.Expression = "trans";
    EXPECT_FALSE(p.Compile(0));
    std::string msg;
    p.GetErrorMessage(msg);
    EXPECT_EQ(msg, "Unknown variable");
}

TEST(ComplexParser, ConstantsAndProgramStateReadAtRunTime) {
    struct Case {
        const char* Word;
        TComplex Expected;
    } cases[] = {
        {"pi", {Pi, 0}},
        {"E", {2.718281828459045, 0}},
        {"j", {0, 1}},
        {"I", {0, 1}},
        {"gamma", {0.5772156649015329, 0}},
        {"mil", {2.54e-5, 0}},
        {"inch", {0.0254, 0}},
        {"foot", {0.3048, 0}},
        {"yard", {0.9144, 0}},
        {"mile", {1609.344, 0}},
        {"c0", {299792458, 0}},
        {"neper", {8.685889638065036, 0}},
        {"kB", {1.38064852e-23, 0}},
    };
    for (const auto& c : cases) {
        TOneVariable p;
        const TComplex r = p.Value(c.Word);
        EXPECT_DOUBLE_EQ(r.Re, c.Expected.Re) << c.Word;
        EXPECT_DOUBLE_EQ(r.Im, c.Expected.Im) << c.Word;
    }

    // Compiled once, evaluated after the program state changed: the new values count.
    TOneVariable p;
    p.Parser.Expression = "SA";
    ASSERT_TRUE(p.Parser.Compile(0));
    p.Parser.Expression = "dly1 + 10*DLY2 + 100*dlyt";
    ASSERT_TRUE(p.Parser.Compile(1));
    Sweep.SALevelFactor = 2.5;
    Calibration.PortExtDelay1 = 1;
    Calibration.PortExtDelay2 = 2;
    Calibration.PortExtThruDelay = 3;
    TComplex r;
    p.Parser.Evaluate(0, {{0, 0}}, r);
    EXPECT_EQ(r.Re, 2.5);
    p.Parser.Evaluate(1, {{0, 0}}, r);
    EXPECT_EQ(r.Re, 321);
}

TEST(ComplexParser, FunctionsAgainstClosedForms) {
    using namespace std::complex_literals;
    const double log10e = std::numbers::log10e;
    struct Case {
        const char* Function;
        complex<double> Argument;
        complex<double> Expected;
        double Tolerance = 1e-14;
    } cases[] = {
        {"exp", 1.0 + 0.5i, std::exp(1.0 + 0.5i)},
        {"exp", -2.0 - 3.0i, std::exp(-2.0 - 3.0i)},
        {"ln", 0.3 - 2.0i, std::log(0.3 - 2.0i)},
        {"ln", -1.0, {0, -Pi}},             // the angle lies in [-pi, pi)
        {"ln", 0.0, 0.0},                   // left unchanged
        {"log", 100.0, 2.0},
        {"lg", -1000.0, {3, -Pi * log10e}},
        {"lb", 8.0, 3.0},
        {"lb", 2.0i, {1, Pi / 2 * std::numbers::log2e}},
        {"log", 0.0, 0.0},
        {"lb", 0.0, 0.0},
        {"sqrt", -1.0, {0, -1}},           // half of ARG(-1) = -pi
        {"sqrt", 2.0i, {1, 1}},
        {"sqrt", 3.0 - 4.0i, std::sqrt(3.0 - 4.0i)},
        {"sqr", 1.0 + 2.0i, {-3, 4}},
        {"abs", 3.0 - 4.0i, 5.0},
        {"abs", 3e200 + 4e200i, 5e200},    // no overflow on the way
        {"abssqr", 3.0 + 4.0i, 25.0},
        {"db", 0.0, -200.0},
        {"db", 10.0, 20.0},
        {"db", -0.1i, -20.0},
        {"arg", 0.0, -Pi / 2},
        {"arg", -1.0, -Pi},
        {"arg", -1.0 - 1.0i, -3 * Pi / 4},
        {"arg", -1.0 + 1.0i, 3 * Pi / 4},
        {"arg", 1.0 + 1.0i, Pi / 4},
        {"arg", 2.0i, Pi / 2},
        {"arg", -2.0i, -Pi / 2},
        {"re", 3.0 + 4.0i, 3.0},
        {"imag", 3.0 + 4.0i, 4.0},
        {"im", 3.0 + 4.0i, 4.0i},
        {"conj", 3.0 + 4.0i, 3.0 - 4.0i},
        {"deg", Pi, 180.0},
        {"rad", -90.0, -Pi / 2},
        {"sin", 1.0 + 2.0i, std::sin(1.0 + 2.0i)},
        {"cos", 1.0 - 2.0i, std::cos(1.0 - 2.0i)},
        {"sinh", 0.7 + 1.3i, std::sinh(0.7 + 1.3i)},
        {"cosh", -0.7 + 1.3i, std::cosh(-0.7 + 1.3i)},
        {"tan", 0.5 + 0.3i, std::tan(0.5 + 0.3i)},
        {"tan", Pi / 4, 1.0},
        {"arctan", 0.0, 0.0},
        {"arctan", 1.0, Pi / 4},
        {"atan", -1.0, -Pi / 4},
        {"atan", -3.0, std::atan(-3.0)},
        {"arctan", 0.5 + 0.5i, std::atan(0.5 + 0.5i)},
        {"arctan", -2.0 + 0.3i, std::atan(-2.0 + 0.3i)},
        {"arctan", 0.2 - 3.0i, std::atan(0.2 - 3.0i)},
        {"arctan", 1.0i, Pi / 2},          // pole: the quotient by zero is 0
        {"heaviside", 0.0, 0.0},
        {"heaviside", 1e-300 + 5.0i, 1.0},
        {"heaviside", -1.0, 0.0},
        {"si", 1.0, 0.946083070367183, 1e-6},
        {"si", -1.0, -0.946083070367183, 1e-6},
        {"si", 10.0, 1.658347594218874, 1e-6},
        {"ci", 1.0, 0.337403922900968, 1e-6},
        {"ci", -1.0, {0.337403922900968, -Pi}, 1e-6},
        {"ci", 10.0, -0.045456433004455, 1e-6},
        {"j0", 0.0, 1.0},
        {"j1", 0.0, 0.0},
        {"j0", 2.404825557695773, 0.0},    // first zero
        {"j1", 1.0, 0.4400505857449335},
        // Reflection conversions at 50 Ohm.
        {"s2z", 0.0, 50.0},
        {"z", 0.5, 150.0},
        {"s2z", 1.0i, 50.0i},
        {"s2z", 1.0, 0.0},                 // DivComplex: a zero divisor gives 0
        {"s2y", 0.0, 0.02},
        {"y", -0.5, 0.06},
        {"z2s", 50.0, 0.0},
        {"z2s", 150.0, 0.5},
        {"z2s", 50.0i, 1.0i},
        {"y2s", 0.02, 0.0},
        {"y2s", 0.0, 1.0},
        {"t2s", 0.0, 1.0},
        {"t2s", 1.0i, (3.0i - 2.0) / (1.0i - 2.0)},
        {"s2t", 0.0, 2.0 / 3},
        {"t2zs", 0.5, 0.5},
        {"t2ss", 1.0, 1.0},
        {"zs2t", 0.5, 0.5},
        {"ss2t", 0.0, 2.0 / 3},
    };
    for (const auto& c : cases) {
        TOneVariable p;
        const std::string text = std::string(c.Function) + "(x)";
        ExpectComplexNear(
            p.Value(text, C(c.Argument)), C(c.Expected), Relative(c.Tolerance),
            text + " at " + std::to_string(c.Argument.real()) + "," + std::to_string(c.Argument.imag()));
    }
}

// On the real axis a modulus is exact: ABS gives |x| itself, SQRT the correctly rounded root
// (below the axis for a negative x), LN the logarithm of |x|, SQRT(ABS) and LN(ABS) the same,
// also where x*x leaves the normal range (the last four values).
TEST(ComplexParser, ModuliOfRealValuesAreExact) {
    const double values[] = {1,      -1,      2,     3,        0.1,    -0.3,     1.0 / 3, Pi,
                             -12345.678, 1e-150, -7e-140, 1e150, -3.3e153, 1e300, -1e-310, 4.9e-324, -1.7e308};
    TOneVariable p;
    auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
    for (double x : values) {
        const double root = std::sqrt(std::fabs(x));
        struct Check {
            const char* Text;
            TComplex Expected;
        } checks[] = {
            {"abs(x)", {std::fabs(x), 0}},
            {"sqrt(x)", x > 0 ? TComplex{root, 0} : TComplex{0, -root}},
            {"sqrt(abs(x))", {root, 0}},
            {"ln(abs(x))", {std::log(std::fabs(x)), 0}},
            {"ln(x)", {std::log(std::fabs(x)), x > 0 ? 0 : -Pi}},
        };
        for (const Check& c : checks) {
            const TComplex r = p.Value(c.Text, {x, 0});
            EXPECT_TRUE(same(r.Re, c.Expected.Re) && same(r.Im, c.Expected.Im))
                << c.Text << " at " << x << ": " << r.Re << ", " << r.Im;
        }
        // A negative zero imaginary part keeps its sign through the root of a positive x.
        const TComplex r = p.Value("sqrt(x)", {x, -0.0});
        const TComplex expected = x > 0 ? TComplex{root, -0.0} : TComplex{0, -root};
        EXPECT_TRUE(same(r.Re, expected.Re) && same(r.Im, expected.Im)) << "sqrt at " << x << " - 0i";
    }
}

TEST(ComplexParser, ConversionsInvertEachOther) {
    const char* pairs[][2] = {{"z2s(s2z(x))", "z2s(z(x))"},   {"y2s(s2y(x))", "y2s(y(x))"},
                              {"t2s(s2t(x))", "s2t(t2s(x))"}, {"zs2t(t2zs(x))", "t2zs(zs2t(x))"},
                              {"ss2t(t2ss(x))", "t2ss(ss2t(x))"}};
    const TComplex points[] = {{0.3, -0.4}, {-0.7, 0.1}, {0.05, 0.9}};
    for (const auto& pair : pairs)
        for (const char* text : pair)
            for (const TComplex& x : points) {
                TOneVariable p;
                ExpectComplexNear(p.Value(text, x), x, Relative(1e-13), text);
            }
}

TEST(ComplexParser, ComponentValuesAtCurrentOmega) {
    const double omega = 2 * Pi * 1e6;
    Scripting.CurrentOmega = omega;
    const complex<double> i(0, 1);
    // A parallel R = 100 Ohm, C = 1 nF and a series R = 5 Ohm, L = 2 uH, as reflections.
    const complex<double> yRC = 1.0 / 100 + i * omega * 1e-9;
    const complex<double> zRL = 5.0 + i * omega * 2e-6;
    const TComplex sRC = C((1.0 - 50.0 * yRC) / (1.0 + 50.0 * yRC));
    const TComplex sRL = C((zRL - 50.0) / (zRL + 50.0));
    struct Case {
        const char* Function;
        TComplex S;
        double Expected;
    } cases[] = {
        {"cp", sRC, 1e-9},
        {"rp", sRC, 100},
        {"qc", sRC, omega * 1e-9 * 100},
        {"lp", sRC, -1 / (omega * 1e-9 * omega)},
        {"ls", sRL, 2e-6},
        {"rs", sRL, 5},
        {"ql", sRL, omega * 2e-6 / 5},
        {"cs", sRL, -1 / (omega * 2e-6 * omega)},
    };
    for (const auto& c : cases) {
        TOneVariable p;
        const TComplex r = p.Value(std::string(c.Function) + "(x)", c.S);
        EXPECT_NEAR(r.Re, c.Expected, 1e-12 * std::fabs(c.Expected)) << c.Function;
        EXPECT_EQ(r.Im, 0) << c.Function;
    }
}

TEST(ComplexParser, AbsorbedFaultsKeepTheOperand) {
    struct Case {
        const char* Text;
        TComplex X;
        TComplex Expected;
        double Omega = 1;
    } cases[] = {
        {"exp(x)", {1000, 0}, {1000, 0}},        // overflow: the operand stays
        {"exp(x)", {800, 1}, {800, 1}},
        {"s2z(x)", {1e308, 0}, {1e308, 0}},
        {"t2zs(x)", {1e308, 1e308}, {1e308, 1e308}},
        {"ln(x)", {0, 0}, {0, 0}},
        // Component values keep the real part and clear the imaginary one.
        {"cp(x)", {0.3, 0.4}, {0.3, 0}, 0},     // omega 0
        {"ls(x)", {0.3, 0.4}, {0.3, 0}, 0},
        {"lp(x)", {0.3, 0.4}, {0.3, 0}, 0},
        {"cs(x)", {0.3, 0.4}, {0.3, 0}, 0},
        {"rp(x)", {0, 1}, {0, 0}},              // a lossless reflection: conductance 0
        {"rp(x)", {1, 0}, {1, 0}},              // S2Y(1) = 0: 1/0
        {"ql(x)", {-1, 0}, {-1, 0}},            // S2Z(-1) = 0: 0/0
        {"qc(x)", {1, 0}, {1, 0}},
        {"rs(x)", {1e308, 0}, {1e308, 0}},      // conversion not formed
    };
    for (const auto& c : cases) {
        Scripting.CurrentOmega = c.Omega;
        TOneVariable p;
        const TComplex r = p.Value(c.Text, c.X);
        EXPECT_EQ(r.Re, c.Expected.Re) << c.Text;
        EXPECT_EQ(r.Im, c.Expected.Im) << c.Text;
    }
}

TEST(ComplexParser, ZeroDivisorAndZeroBase) {
    struct Case {
        const char* Text;
        TComplex X;
        TComplex Expected;
    } cases[] = {
        {"1/0", {}, {0, 0}},
        {"x/0", {3, 4}, {0, 0}},
        {"x/(x-x)", {3, 4}, {0, 0}},
        {"1/x", {0, 2}, {0, -0.5}},
        {"0^3", {}, {0, 0}},
        {"0^0.5", {}, {0, 0}},
        {"0^(1+j)", {}, {0, 0}},
        {"0^-1", {}, {0, 0}},
        {"0^2", {}, {0, 0}},
        {"0^0", {}, {1, 0}},
        {"x^0", {3, 4}, {1, 0}},
        {"4^0.5", {}, {2, 0}},
        {"x^j", {0, 1}, {std::exp(-Pi / 2), 0}},
    };
    for (const auto& c : cases) {
        TOneVariable p;
        ExpectComplexNear(p.Value(c.Text, c.X), c.Expected, Relative(1e-15), c.Text);
    }
}

TEST(ComplexParser, EvaluationFaultsAndRefusals) {
    struct Case {
        const char* Text;
        TComplex X;
        const char* Message;
    } cases[] = {
        {"deg(j)", {}, "Complex angle illegal"},
        {"rad(x)", {1, 1e-300}, "Complex angle illegal"},
        {"si(x)", {1, 1}, "Complex argument illegal"},
        {"ci(j)", {}, "Complex argument illegal"},
        {"10^400", {}, "Floating point overflow"},   // "^" absorbs nothing
        {"x*x", {1e200, 0}, "Floating point overflow"},
        {"sqr(x)", {0, 1e200}, "Floating point overflow"},
        {"abssqr(x)", {1e200, 0}, "Floating point overflow"},
        {"sin(x)", {0, 1000}, "Floating point overflow"},  // cosh overflows, 0 * infinity follows
        {"x*0", {Inf, 0}, "Invalid floating point operation"},
        {"x-x", {Inf, 0}, "Invalid floating point operation"},
        {"cosh(x)", {800, 0.5}, "Floating point overflow"},
        {"deg(x)", {1e307, 0}, "Floating point overflow"},
        {"abs(x)", {1.5e308, 1.5e308}, "Floating point overflow"},  // the modulus leaves the range
        {"db(x)", {1.5e308, -1.5e308}, "Floating point overflow"},
    };
    for (const auto& c : cases) {
        TOneVariable p;
        EXPECT_EQ(p.EvaluationError(c.Text, c.X), c.Message) << c.Text;
    }
}

TEST(ComplexParser, ValuesThatAreNoNumbersPassThroughWithoutFault) {
    TOneVariable p;
    TComplex r = p.Value("x+1", {NaN, 0});
    EXPECT_TRUE(std::isnan(r.Re));
    r = p.Value("x+1", {Inf, 0});
    EXPECT_EQ(r.Re, Inf);
    r = p.Value("exp(x)", {NaN, 0});
    EXPECT_TRUE(std::isnan(r.Re));
}

TEST(ComplexParser, EvaluateRefusesUndefinedUncompiledAndMissingArguments) {
    TComplexParser p;
    p.AddVariable("a");
    p.AddVariable("b");
    p.AddVariable("c");
    p.SetNumberOfFunctions(2);
    auto error = [&](int slot, const TComplexArray& args) -> std::string {
        try {
            TComplex r;
            p.Evaluate(slot, args, r);
        } catch (const EParserError& e) {
            std::string msg;
            p.GetErrorMessage(msg);
            EXPECT_EQ(msg, e.what());
            return e.what();
        }
        return "no error";
    };
    const TComplexArray three{{1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(error(3, three), "Function not defined");
    EXPECT_EQ(error(-1, three), "Function not defined");
    EXPECT_EQ(error(1, three), "Function not compiled");

    p.Expression = "1+1";
    ASSERT_TRUE(p.Compile(0));
    EXPECT_EQ(error(0, {}), "Arguments not defined");  // also without a variable in the formula
    EXPECT_EQ(error(0, {{0, 0}}), "no error");

    // A vector that does not reach the highest variable used is refused, never read past.
    p.Expression = "a + c";
    ASSERT_TRUE(p.Compile(1));
    EXPECT_EQ(error(1, {{1, 0}, {2, 0}}), "Arguments not defined");
    EXPECT_EQ(error(1, three), "no error");
    p.Expression = "a";
    ASSERT_TRUE(p.Compile(1));
    EXPECT_EQ(error(1, {{1, 0}}), "no error");

    // A failed compile leaves the slot not compiled, whatever it held before.
    p.Expression = "a+";
    EXPECT_FALSE(p.Compile(1));
    EXPECT_EQ(error(1, three), "Function not compiled");

    // Clearing the variables invalidates every compiled slot.
    p.ClearVariables();
    EXPECT_EQ(error(0, three), "Function not compiled");
}

TEST(ComplexParser, SlotCountFollowsCompileAndClear) {
    TComplexParser p;
    p.AddVariable("x");
    p.Expression = "x";
    EXPECT_FALSE(p.Compile(-1));
    EXPECT_EQ(p.GetNumberOfFunctions(), 0);
    EXPECT_TRUE(p.Compile(5));
    EXPECT_EQ(p.GetNumberOfFunctions(), 6);
    p.Expression = "x +";
    EXPECT_FALSE(p.Compile(7));
    EXPECT_EQ(p.GetNumberOfFunctions(), 8);  // raised even though the compile failed

    p.SetNumberOfFunctions(3);  // slot 5 is gone
    TComplex r;
    EXPECT_THROW(p.Evaluate(5, {{1, 0}}, r), EParserError);
    p.SetNumberOfFunctions(6);  // back, but not compiled
    try {
        p.Evaluate(5, {{1, 0}}, r);
        ADD_FAILURE() << "slot 5 evaluated";
    } catch (const EParserError& e) {
        EXPECT_STREQ(e.what(), "Function not compiled");
    }

    p.ClearFunctions();
    EXPECT_EQ(p.GetNumberOfFunctions(), 0);
    p.Expression = "2*x";  // the variables stayed
    ASSERT_TRUE(p.Compile(0));
    p.Evaluate(0, {{4, 0}}, r);
    EXPECT_EQ(r.Re, 8);
}

// Sixteen slots over one table, as the custom traces use it: formulas of different lengths
// compiled in an order that grows the shared stack after short programs exist, evaluated
// interleaved over many points.
TEST(ComplexParser, ManySlotsShareOneVariableTable) {
    TComplexParser p;
    const char* names[] = {"f", "w", "S21", "S11", "Mem1", "sub1"};
    for (const char* n : names) ASSERT_GE(p.AddVariable(n), 0);
    ASSERT_EQ(p.SetAlias("S21", "thru"), 2);
    using Fn = complex<double> (*)(const std::vector<complex<double>>&);
    struct Slot {
        const char* Text;
        Fn Expected;
    } formulas[] = {
        {"s21", [](const auto& a) { return a[2]; }},
        {"thru*2", [](const auto& a) { return a[2] * 2.0; }},
        {"w/f", [](const auto& a) { return a[1] / a[0]; }},
        {"S11-mem1", [](const auto& a) { return a[3] - a[4]; }},
        {"((s21+s11)*(s21-s11)+mem1*sub1)/(1+f*1e-9)^2 - conj(sub1)*j",
         [](const auto& a) {
             return ((a[2] + a[3]) * (a[2] - a[3]) + a[4] * a[5]) / std::pow(1.0 + a[0] * 1e-9, 2) -
                    std::conj(a[5]) * complex<double>(0, 1);
         }},
        {"1", [](const auto&) { return complex<double>(1); }},
        {"abs(s11)", [](const auto& a) { return complex<double>(std::abs(a[3])); }},
    };
    const int count = 16;
    p.SetNumberOfFunctions(count);
    for (int k = 0; k < count; ++k) {
        p.Expression = formulas[k % std::size(formulas)].Text;
        ASSERT_TRUE(p.Compile(k)) << p.Expression;
    }
    TComplexArray args(std::size(names));
    std::vector<complex<double>> a(std::size(names));
    for (int point = 0; point < 50; ++point) {
        const double f = 1e6 + 1e5 * point;
        a = {f, 2 * Pi * f, {0.5, -0.01 * point}, {0.1 * std::cos(point), 0.2}, {0.3, 0.02 * point}, {-0.1, 0.4}};
        for (size_t v = 0; v < a.size(); ++v) args[v] = C(a[v]);
        for (int k = count - 1; k >= 0; --k) {
            TComplex r;
            p.Evaluate(k, args, r);
            ExpectComplexNear(r, C(formulas[k % std::size(formulas)].Expected(a)), Relative(1e-13),
                              formulas[k % std::size(formulas)].Text);
        }
    }
}

// Programs longer than the stretch of operations the evaluation runs in one go, with a deep
// stack standing where one stretch hands over to the next: right-nested differences keep an
// element per level on the stack, a left-nested chain keeps it flat. A slot recompiled with a
// short formula after a long one runs only the short one.
TEST(ComplexParser, LongProgramsKeepTheirStack) {
    TComplexParser p;
    p.AddVariable("x");
    p.AddVariable("y");
    const complex<double> x(0.75, -0.5), y(-1.25, 0.3);
    std::string nested = "x";
    complex<double> nestedValue = x;
    for (int k = 1; k <= 120; ++k) {
        nested = "x*y/" + std::to_string(k) + " - (" + nested + ")";
        nestedValue = x * y / double(k) - nestedValue;
    }
    std::string chain = "x";
    complex<double> chainValue = x;
    for (int k = 1; k <= 150; ++k) {
        chain += k % 2 ? "+y*" : "-x/";
        chain += std::to_string(k);
        chainValue = k % 2 ? chainValue + y * double(k) : chainValue - x / double(k);
    }
    const struct {
        std::string Text;
        complex<double> Expected;
    } cases[] = {{nested, nestedValue}, {chain, chainValue}, {"(" + nested + ")*(" + chain + ")", nestedValue * chainValue},
                 {"y-x", y - x}};
    for (const auto& c : cases) {
        p.Expression = c.Text;
        ASSERT_TRUE(p.Compile(0)) << c.Text.substr(0, 40);
        for (int repeat = 0; repeat < 2; ++repeat) {
            TComplex r;
            p.Evaluate(0, {C(x), C(y)}, r);
            ExpectComplexNear(r, C(c.Expected), Relative(1e-13 * std::max(1.0, std::abs(c.Expected))),
                              c.Text.substr(0, 40));
        }
    }
}

// "/" against the complex quotient over the whole range of divisors: ordinary ones, and those
// whose squared modulus lies near or beyond the ends of the normal range, where it vanishes or
// overflows although the quotient is representable. Relative to the quotient's size.
TEST(ComplexParser, QuotientsOverTheRangeOfDivisors) {
    TComplexParser p;
    p.AddVariable("x");
    p.AddVariable("y");
    p.Expression = "x/y";
    ASSERT_TRUE(p.Compile(0));
    const struct {
        complex<double> X, Y;
    } cases[] = {
        {{3, 4}, {1, -2}},       {{1, 0}, {3, 0}},         {{6, 0}, {3, 0}},      {{-2.5, 7}, {0, 0.1}},
        {{1, 1}, {1e-150, 0}},   {{1, 0}, {3e-154, 0}},    {{1, 0}, {1.4e-154, 0}}, {{1e-300, 2e-300}, {1e-155, 1e-155}},
        {{1, 0}, {1e153, 0}},    {{2, -1}, {1e154, 1e154}}, {{1e300, 1e300}, {1e155, 0}},
        {{1, 0}, {1e-170, 0}},   {{3, -4}, {1e-200, 2e-190}}, {{1e-10, 0}, {-3e-300, 1e-310}},
    };
    for (const auto& c : cases) {
        TComplex r;
        p.Evaluate(0, {C(c.X), C(c.Y)}, r);
        const complex<double> expected = c.X / c.Y;
        const double tolerance = 1e-15 * std::abs(expected);
        EXPECT_NEAR(r.Re, expected.real(), tolerance) << c.X << " / " << c.Y;
        EXPECT_NEAR(r.Im, expected.imag(), tolerance) << c.X << " / " << c.Y;
    }
}

// What the users of the compiler elsewhere in the program rely on.
TEST(ComplexParser, CallerFormulas) {
    const double omega = 2 * Pi * 10e6;
    const complex<double> i(0, 1);
    // A calibration kit's load model: capacitance in series with a resistance, as a reflection.
    {
        TComplexParser p;
        p.AddVariable("w");
        p.AddVariable("C");
        p.AddVariable("ESR");
        p.Expression = "z2s(1/(i*w*c)+ESR)";
        ASSERT_TRUE(p.Compile(0));
        TComplex r;
        p.Evaluate(0, {{omega, 0}, {100e-12, 0}, {0.5, 0}}, r);
        const complex<double> z = 1.0 / (i * omega * 100e-12) + 0.5;
        ExpectComplexNear(r, C((z - 50.0) / (z + 50.0)), Relative(1e-14), "kit model");
    }
    // The model fitting tool's default model, and an admittance model through y2s.
    {
        TComplexParser p;
        for (const char* n : {"w", "l", "r", "g"}) p.AddVariable(n);
        p.Expression = Tools.OptExpr;
        ASSERT_TRUE(p.Compile(0)) << Tools.OptExpr;
        p.Expression = "y2s(g + 1/(j*w*L))";
        ASSERT_TRUE(p.Compile(1));
        const TComplexArray args{{omega, 0}, {1e-6, 0}, {10, 0}, {0.001, 0}};
        TComplex r;
        p.Evaluate(0, args, r);
        const complex<double> z = i * omega * 1e-6 + 10.0;
        ExpectComplexNear(r, C((z - 50.0) / (z + 50.0)), Relative(1e-14), Tools.OptExpr);
        p.Evaluate(1, args, r);
        const complex<double> y = 0.001 + 1.0 / (i * omega * 1e-6);
        ExpectComplexNear(r, C((1.0 - 50.0 * y) / (1.0 + 50.0 * y)), Relative(1e-14), "y2s model");
    }
    // A formula typed into a Qt edit with the middle dot reaches the compiler through the
    // Windows-1252 conversion.
    {
        TComplexParser p;
        p.AddVariable("x");
        p.Expression = QStringToAnsi(QString::fromUtf8("2\xC2\xB7x\xC2\xB7j"));
        ASSERT_TRUE(p.Compile(0));
        TComplex r;
        p.Evaluate(0, {{3, 0}}, r);
        EXPECT_EQ(r.Re, 0);
        EXPECT_EQ(r.Im, 6);
    }
}

// The variables a slot reads, which callers refill per point: each once, in index order, an
// alias as its variable, constants as nothing; nothing for a slot that cannot be evaluated.
TEST(ComplexParser, UsedVariablesOfSlots) {
    TComplexParser p;
    for (const char* n : {"f", "w", "S21", "S11", "Mem1", "unused"}) ASSERT_GE(p.AddVariable(n), 0);
    ASSERT_EQ(p.SetAlias("S21", "thru"), 2);
    struct Case {
        const char* Text;
        std::vector<int> Expected;
    } cases[] = {
        {"mem1 + s11*s11 - S11/f", {0, 3, 4}},          // repeated, and sorted by index
        {"thru + s21", {2}},                            // an alias is its variable
        {"abs(thru)^2 + 2*w", {1, 2}},                  // inside fused operations too
        {"pi + j*e + 2*gamma + neper + SA + dly1 + dlyt + kb", {}},  // constants read no argument
        {"-(-f)", {0}},
    };
    std::vector<int> used{99};
    for (const auto& c : cases) {
        p.Expression = c.Text;
        ASSERT_TRUE(p.Compile(0)) << c.Text;
        p.GetUsedVariables(0, used);
        EXPECT_EQ(used, c.Expected) << c.Text;
    }

    // Several slots: every variable any compiled one reads; slots that cannot be evaluated add
    // nothing, and the list is replaced, not appended to.
    p.SetNumberOfFunctions(4);
    p.Expression = "w + mem1";
    ASSERT_TRUE(p.Compile(0));
    p.Expression = "s11 * w";
    ASSERT_TRUE(p.Compile(1));
    p.Expression = "thru * f";
    ASSERT_TRUE(p.Compile(3));
    used = {42, 43};
    p.GetUsedVariables(std::vector<int>{3, 1, 0, 2, 7, -1}, used);
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 3, 4}));
    p.GetUsedVariables(std::vector<int>{}, used);
    EXPECT_TRUE(used.empty());

    // A failed compile leaves nothing of what the slot read before.
    p.Expression = "s21 + ";
    EXPECT_FALSE(p.Compile(3));
    p.GetUsedVariables(3, used);
    EXPECT_TRUE(used.empty());
    p.Expression = "foo(s21)";  // fails only when the slot is built
    EXPECT_FALSE(p.Compile(1));
    p.GetUsedVariables(1, used);
    EXPECT_TRUE(used.empty());
    p.GetUsedVariables(std::vector<int>{0, 1, 3}, used);
    EXPECT_EQ(used, (std::vector<int>{1, 4}));

    // Slots that do not exist, are not compiled, or lost their variables.
    for (int slot : {-1, 2, 4, 100}) {
        used = {1};
        p.GetUsedVariables(slot, used);
        EXPECT_TRUE(used.empty()) << slot;
    }
    p.ClearVariables();
    p.GetUsedVariables(0, used);
    EXPECT_TRUE(used.empty());
}
