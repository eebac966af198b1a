#include "scripting/calc/VoComplexParser.h"

#include "core/Analysis.h"
#include "scripting/calc/CmplxDef.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace quib;

namespace {

constexpr double Pi = std::numbers::pi;

// Compiles Text against Names and evaluates it over Values; the failure text on an error.
struct TCalc {
    std::vector<std::string> Names;
    std::vector<TComplex> Values;

    Expression Compile(const std::string& text) const {
        Expression e;
        CompileCalcExpression(text, Names, e);
        return e;
    }
    TComplex Value(const std::string& text) const {
        const Expression e = Compile(text);
        EXPECT_FALSE(e.HasError) << text << ": " << CalcErrorMessage(e.ErrorCode, e.ErrorPos);
        TComplex r{-7, -7};
        EvalCalcExpression(e, Values, r);
        return r;
    }
    std::string Failure(const std::string& text) const {
        try {
            Value(text);
        } catch (const ECalcError& e) {
            return e.what();
        }
        return "(no failure)";
    }
};

}  // namespace

TEST(CalcEngine, GrammarAndPrecedence) {
    const TCalc calc{{"x", "y", "pi"}, {{2, 0}, {3, 0}, {5, 0}}};
    struct Case {
        const char* text;
        TComplex expected;
    } cases[] = {
        {"2pi", {10, 0}},             // a workspace variable shadows the constant
        {"2 3", {6, 0}},              // implicit product of two numbers
        {"2(3)", {6, 0}},
        {"x y", {6, 0}},
        {"(1+j)(1-j)", {2, 0}},
        {"2e", {2 * std::exp(1.0), 0}},  // no exponent digits: the letter is the constant e
        {"2e3", {2000, 0}},
        {"1.5e-3", {0.0015, 0}},
        {"1,5", {1.5, 0}},
        {"90\xB0", {Pi / 2, 0}},       // degree sign of Windows-1252
        {"90 \xB0", {Pi / 2, 0}},
        {"-2^2", {-4, 0}},             // the sign takes the whole power
        {"2^3^2", {512, 0}},           // powers group to the right
        {"2^-1", {0.5, 0}},
        {"2 * -3", {-6, 0}},
        {"1 - 2 - 3", {-4, 0}},        // sums group to the left
        {"8/2/2", {2, 0}},
        {"2+3 4", {14, 0}},            // the implicit product binds like "*"
        {"4^0.5", {2, 0}},             // real power: imaginary part exactly 0
        {"i*j", {-1, 0}},
        {"  (  2 +  3 )  ", {5, 0}},
    };
    for (const Case& c : cases) {
        const TComplex r = calc.Value(c.text);
        EXPECT_NEAR(r.Re, c.expected.Re, 1e-12 * (1 + std::fabs(c.expected.Re))) << c.text;
        EXPECT_EQ(r.Im, c.expected.Im) << c.text;
    }
}

TEST(CalcEngine, ComplexPowersAndConstants) {
    const TCalc calc;
    const TComplex cube = calc.Value("(-8)^(1/3)");
    EXPECT_NEAR(cube.Re, 1, 1e-12);
    EXPECT_NEAR(cube.Im, std::sqrt(3.0), 1e-12);
    const TComplex euler = calc.Value("e^(j*pi)+1");
    EXPECT_NEAR(euler.Re, 0, 1e-15);
    EXPECT_NEAR(euler.Im, 0, 1e-15);
    // The angle is the fractional part of the turns, with their sign: j^-1 is -j.
    const TComplex inverse = calc.Value("j^-1");
    EXPECT_NEAR(inverse.Re, 0, 1e-15);
    EXPECT_NEAR(inverse.Im, -1, 1e-15);

    Calibration.PortExtDelay1 = 1e-9;
    Calibration.PortExtThruDelay = 3e-9;
    Sweep.SALevelFactor = 0.25;
    EXPECT_EQ(calc.Value("dly1").Re, 1e-9);
    EXPECT_EQ(calc.Value("dlyt").Re, 3e-9);
    EXPECT_EQ(calc.Value("sa").Re, 0.25);
    EXPECT_EQ(calc.Value("c0").Re, 299792458);
    EXPECT_DOUBLE_EQ(calc.Value("neper").Re, 20 / std::log(10.0));

    // x1 .. x10 read the fitting tool's fields when they run; a field without a number is 0.
    SetFitParameterTextReader([](int32_t k) -> std::string { return k == 2 ? "2.5" : "abc"; });
    EXPECT_EQ(calc.Value("x2").Re, 2.5);
    EXPECT_EQ(calc.Value("x10").Re, 0);
    SetFitParameterTextReader(nullptr);
}

TEST(CalcEngine, SyntaxErrorsAndPositions) {
    const TCalc calc{{"help"}, {{1, 0}}};
    struct Case {
        const char* text;
        int code, pos;
    } cases[] = {
        {"", 4, 0},          // nothing where an operand must be
        {"1)", 4, 1},        // the failed implicit product reports the parenthesis
        {"sin(1", 1, 5},     // the missing ")" at the end of the text
        {"(1+2", 1, 4},
        {"1.e3", 3, 2},      // a decimal point needs a digit right after it
        {"1. 5", 3, 2},
        {"E", 2, 0},         // constants are lower case
        {"J", 2, 0},
        {"Pi", 2, 0},
        {"1+abc", 2, 2},
        {"SIN(1)", 6, 0},    // function names of this group are lower case only
        {"Sin(1)", 6, 0},
        {"help(2)", 6, 0},   // a name before "(" is always a function
        {"1+", 4, 2},        // a sign without a term after it
        {"2*", 4, 2},
        {"1\t+2", 4, 1},     // a tab is no blank
        {"1e999", 3, 5},     // beyond the range of a double
    };
    for (const Case& c : cases) {
        const Expression e = calc.Compile(c.text);
        EXPECT_TRUE(e.HasError) << c.text;
        EXPECT_EQ(e.ErrorCode, c.code) << c.text;
        EXPECT_EQ(e.ErrorPos, c.pos) << c.text;
        ASSERT_FALSE(e.Code.empty());
        EXPECT_EQ(e.Code.back(), 0);
    }
    for (const char* accepted : {"S2Z(1)", "DB(1)", "J0(1)", "Time1(0)", "S21(1)", "s21(1)", "Mem10(1)", "MVal3(1)",
                                 "Arg(1)", "M(1)", "help"})
        EXPECT_FALSE(calc.Compile(accepted).HasError) << accepted;
    for (const char* refused : {"S2z(1)x(", "mVal1(1)", "ARG(1)", "MEM1(1)", "Heaviside(1)"})
        EXPECT_TRUE(calc.Compile(refused).HasError) << refused;

    EXPECT_EQ(CalcErrorMessage(1, 5), "Error on char 5: \")\" or operator expected");
    EXPECT_EQ(CalcErrorMessage(4, 0), "Error on char 0: Number, variable, constant, function or parenthesis expected");
    EXPECT_EQ(CalcErrorMessage(5, 3), "Error on char 3: Operator expected");
    EXPECT_EQ(CalcErrorMessage(9, 3), "ParseExpr: Unknown syntax error");
}

TEST(CalcEngine, EvaluationFaults) {
    const TCalc calc{{"a", "b"}, {{1, 0}}};  // one value for two names
    struct Case {
        const char* text;
        const char* failure;
    } cases[] = {
        {"1/0", "Floating point division by zero"},
        {"0/0", "Invalid floating point operation"},
        {"(1+j)/0", "Invalid floating point operation"},
        {"0^(-1)", "Floating point division by zero"},
        {"0^(1+j)", "Floating point division by zero"},  // the logarithm of a zero base
        {"1e200*1e200", "Floating point overflow"},
        {"1e308+1e308", "Floating point overflow"},
        {"10^400", "Floating point overflow"},
        {"b", "EvalExpr: Not enough arguments."},
        {"a + 1", nullptr},
    };
    for (const Case& c : cases) {
        if (c.failure)
            EXPECT_EQ(calc.Failure(c.text), c.failure) << c.text;
        else
            EXPECT_EQ(calc.Value(c.text).Re, 2) << c.text;
    }
    Expression broken;
    CompileCalcExpression("1+", {}, broken);
    TComplex r;
    try {
        EvalCalcExpression(broken, {}, r);
        ADD_FAILURE() << "a record with an error evaluated";
    } catch (const ECalcError& e) {
        EXPECT_STREQ(e.what(), "EvalExpr: Syntax error");
    }
}

TEST(CalcEngine, ListsTheVariablesACodeUses) {
    // Operand bytes that happen to equal the push-variable opcode (literal 1, constant 1 = e,
    // function 1 = cos) must not count as variables.
    const std::vector<std::string> names{"a", "b", "c", "d"};
    struct Case {
        const char* text;
        std::vector<int32_t> used;
    } cases[] = {
        {"d + b*d + 3", {1, 3}},
        {"cos(2.5) + 7.5 + e + c", {2}},
        {"pi", {}},
        {"a a a", {0}},
    };
    for (const Case& c : cases) {
        Expression e;
        CompileCalcExpression(c.text, names, e);
        std::vector<int32_t> used{99};
        ListUsedVariables(e, names, used);
        EXPECT_EQ(used, c.used) << c.text;
    }
    Expression e;
    CompileCalcExpression("c", names, e);
    std::vector<int32_t> used;
    EXPECT_THROW(ListUsedVariables(e, {"a"}, used), ECalcError);  // the list has shrunk since
    CompileCalcExpression("a+", names, e);
    ListUsedVariables(e, names, used);
    EXPECT_TRUE(used.empty());
}

TEST(CalcEngine, RefusesWhatItsOneByteOperandsCannotAddress) {
    // Variable 256 and the 257th literal would wrap to another entry: both are refused.
    std::vector<std::string> names;
    for (int i = 0; i <= 256; ++i) names.push_back(std::string(1, 'v').append(std::to_string(i)));
    Expression e;
    CompileCalcExpression("v255", names, e);
    EXPECT_FALSE(e.HasError);
    CompileCalcExpression("v1 + v256", names, e);
    EXPECT_TRUE(e.HasError);
    EXPECT_EQ(e.ErrorCode, 7);
    EXPECT_EQ(e.ErrorPos, 5);

    std::string literals = "2";
    for (int i = 3; i <= 257; ++i) literals.append(1, '+').append(std::to_string(i));  // 256 literals
    CompileCalcExpression(literals, {}, e);
    ASSERT_FALSE(e.HasError);
    EXPECT_EQ(e.Numbers.size(), 256u);
    TComplex r;
    EvalCalcExpression(e, {}, r);
    EXPECT_EQ(r.Re, 257.0 * 258 / 2 - 1);
    CompileCalcExpression(literals + "+1000", {}, e);
    EXPECT_TRUE(e.HasError);
    EXPECT_EQ(e.ErrorCode, 7);
    CompileCalcExpression(literals + "+100", {}, e);  // a literal seen before costs nothing
    EXPECT_FALSE(e.HasError);

    // Nesting: parentheses, signs and powers alike.
    std::string tower = "2";
    for (int i = 0; i < 1000; ++i) tower += "^2";
    for (const std::string& deep : {std::string(5000, '(') + "1" + std::string(5000, ')'), std::string(5000, '-') + "1", tower}) {
        CompileCalcExpression(deep, {}, e);
        EXPECT_TRUE(e.HasError);
        EXPECT_EQ(e.ErrorCode, 7);
    }
    CompileCalcExpression(std::string(100, '(') + "1" + std::string(100, ')'), {}, e);
    EXPECT_FALSE(e.HasError);
    std::string chain = "1";
    for (int i = 0; i < 150; ++i) chain = "1+(" + chain + ")";
    CompileCalcExpression(chain, {}, e);
    ASSERT_FALSE(e.HasError);
    EvalCalcExpression(e, {}, r);
    EXPECT_EQ(r.Re, 151);
}
