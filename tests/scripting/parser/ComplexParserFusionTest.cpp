// The compiler fuses pushes of variables and numbers with the operations that consume them. A
// fused program must compute every bit the separate operations compute and fail with the same
// text at the same values: each fused form is compared here with the unfused program of the
// same text, over operands that include zeros of both signs, huge, tiny, infinite and
// not-a-number parts.
#include "scripting/parser/ComplexParser.h"

#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace quib {
// The compiler's private switch and program length, for comparing fused and unfused programs.
struct TComplexParserProbe {
    static void SetFusion(TComplexParser& p, bool on) { p.Fusion = on; }
    // Operations that compute, without the ends of the segments the program runs in.
    static int ProgramLength(const TComplexParser& p, int slot) {
        return int(p.Programs[slot].size() - p.Segments[slot].size());
    }
};
}  // namespace quib

using namespace quib;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

const TComplex Operands[] = {
    {0, 0},        {-0.0, -0.0},  {1, 0},     {-2, 0},  {0.5, -0.25},          {3, 4},   {-1.5, 2.5},
    {0, 1},        {1e200, -1e200}, {1e-200, 0}, {-1e308, 0}, {2.404825557695773, 0}, {1, 1e-300},
    {Inf, 0},      {-Inf, 1},     {NaN, 0},   {0, NaN},
};

const char* const FunctionNames[] = {
    "exp", "ln",  "log", "lg",   "lb",   "sqrt", "sqr",  "abs", "abssqr", "db",   "arg",       "re",
    "imag", "im", "conj", "deg", "rad",  "sin",  "cos",  "sinh", "cosh",  "tan",  "arctan",    "atan",
    "heaviside", "si", "ci", "j0", "j1", "s2z",  "z",    "s2y", "y",      "z2s",  "y2s",       "t2s",
    "s2t", "t2zs", "t2ss", "zs2t", "ss2t", "cp", "lp",   "rp",  "qc",     "cs",   "ls",        "rs",
    "ql",
};
const char* const OperatorSigns[] = {"+", "-", "*", "/", "^"};

// What one evaluation gave: the bits of the result, or the text it failed with. A part that is
// not a number counts only as that: which of two such operands the processor passes on, and
// the sign of one it makes, follow the operand order the compiler picks in each routine.
struct TOutcome {
    std::string Error;
    uint64_t Re = 0, Im = 0;
    bool operator==(const TOutcome&) const = default;
};

TOutcome Run(TComplexParser& p, const TComplexArray& args) {
    TOutcome o;
    try {
        TComplex r;
        p.Evaluate(0, args, r);
        o.Re = std::isnan(r.Re) ? 1 : std::bit_cast<uint64_t>(r.Re);
        o.Im = std::isnan(r.Im) ? 1 : std::bit_cast<uint64_t>(r.Im);
    } catch (const EParserError& e) {
        o.Error = e.what();
        std::string msg;
        p.GetErrorMessage(msg);
        EXPECT_EQ(msg, o.Error);
    }
    return o;
}

std::string Describe(const TOutcome& o) {
    if (!o.Error.empty()) return o.Error;
    auto part = [](uint64_t bits) { return bits == 1 ? std::string("nan") : std::to_string(std::bit_cast<double>(bits)); };
    return part(o.Re) + ", " + part(o.Im);
}

// The same text compiled by a fusing and by a plain compiler over the variables X and Y.
class TFusedAndPlain {
public:
    TFusedAndPlain() {
        for (TComplexParser* p : {&Fused, &Plain}) {
            p->AddVariable("x");
            p->AddVariable("y");
        }
        TComplexParserProbe::SetFusion(Plain, false);
    }

    // Compiles text into both and compares them at every pair of operands, at two angular
    // frequencies (the component values read it). Returns the length of the fused program.
    int Compare(const std::string& text) {
        Fused.Expression = Plain.Expression = text;
        EXPECT_TRUE(Plain.Compile(0)) << text;
        EXPECT_TRUE(Fused.Compile(0)) << text;
        EXPECT_EQ(TComplexParserProbe::ProgramLength(Plain, 0), PlainLength(text)) << text;
        int mismatches = 0;
        for (double omega : {0.0, 6.283185307179586e6}) {
            Scripting.CurrentOmega = omega;
            for (const TComplex& x : Operands)
                for (const TComplex& y : Operands) {
                    const TComplexArray args{x, y};
                    const TOutcome plain = Run(Plain, args), fused = Run(Fused, args);
                    if (plain == fused || ++mismatches > 3) continue;
                    ADD_FAILURE() << text << " at x = " << x.Re << "," << x.Im << " y = " << y.Re << "," << y.Im
                                  << " omega " << omega << ": plain " << Describe(plain) << ", fused "
                                  << Describe(fused);
                }
        }
        return TComplexParserProbe::ProgramLength(Fused, 0);
    }

private:
    // The unfused program has one operation per entry of the postfix list; counting the entries
    // independently keeps the reference honest.
    int PlainLength(const std::string& text) {
        TComplexParser counter;
        counter.AddVariable("x");
        counter.AddVariable("y");
        TComplexParserProbe::SetFusion(counter, false);
        counter.Expression = text;
        counter.Compile(0);
        return TComplexParserProbe::ProgramLength(counter, 0);
    }

    TComplexParser Fused, Plain;
};

}  // namespace

// Every function in every fused place: of an argument, of each operator on two arguments, right
// operand of each operator as a function of an argument (left of it an argument, a number or a
// computed value), and applied to the top just before each operator on the stack.
TEST(ComplexParserFusion, EveryFunctionInEveryFusedForm) {
    TFusedAndPlain p;
    for (const char* f : FunctionNames) {
        const std::string F = f;
        EXPECT_EQ(p.Compare(F + "(x)"), 1) << F;            // push x, F
        EXPECT_EQ(p.Compare(F + "(-2.5)"), 2) << F;         // a number stays a push
        for (const char* o : OperatorSigns) {
            const std::string withFunction = o + F;
            EXPECT_EQ(p.Compare(F + "(x" + o + "y)"), 1) << F << o;           // F of x o y
            EXPECT_EQ(p.Compare(F + "(x" + o + "y)-x"), 2) << F << o;
            EXPECT_EQ(p.Compare("(x+y)" + withFunction + "(y)"), 2) << F << o;   // o with F(y)
            EXPECT_EQ(p.Compare("x" + withFunction + "(y)"), 1) << F << o;       // both operands fetched
            EXPECT_EQ(p.Compare("-2.5" + withFunction + "(x)"), 1) << F << o;
            EXPECT_EQ(p.Compare("(x-y)" + withFunction + "(x*y)"), 3) << F << o; // F(top), then o
            EXPECT_EQ(p.Compare("x" + withFunction + "(x*y)"), 2) << F << o;     // the same, left
            EXPECT_EQ(p.Compare("2.5" + withFunction + "(x-y)"), 2) << F << o;   // operand not pushed
        }
    }
}

// Every operator with every kind of plain operand, and the ways "^" by a number is taken apart
// (squaring, whole exponents 1 to 64, and the general path).
TEST(ComplexParserFusion, OperatorsOnPlainOperands) {
    TFusedAndPlain p;
    for (const char* sign : OperatorSigns) {
        const std::string o = sign;
        struct Case {
            std::string Text;
            int FusedLength;
        } cases[] = {
            {"x" + o + "y", 1},            // both arguments
            {"x" + o + "2.5", 1},          // argument and number
            {"2.5" + o + "x", 1},          // number and argument
            {"x" + o + "pi", 1},           // a fixed constant is a number
            {"j" + o + "y", 1},
            {"(x+y)" + o + "x", 2},        // right operand an argument, left one computed
            {"(x+y)" + o + "2.5", 2},      // right operand a number
            {"2" + o + "3", 2},            // two numbers are not folded: faults stay at run time
            {"(x*y)" + o + "(x-y)", 3},    // both computed: on the stack
            {"(x*y)" + o + "((x-y)/(y+x))", 4},  // two operators on the stack in a row
            {"(x*y)" + o + "((x-y)^(y+x))", 4},
            {"((x*y)" + o + "(x-y))*(y+x)", 5},  // not in a row: the inner result is the left operand
            {"x" + o + "(x*y)", 2},        // left operand an argument or a number, right one
            {"2.5" + o + "(x-y)", 2},      // computed: the left push goes
            {"-2.5" + o + "(x-y)^3", 3},
            {"y" + o + "(x*y)*x", 3},      // and with a longer right operand
            {"x" + o + "SA", 2},           // constants standing for program state are pushed
            {"SA" + o + "(x-y)", 3},
            {"SA" + o + "y", 2},
            {"x" + o + "-y", 1},           // a negated argument is a function of it
            {"x" + o + "-2.5", 1},         // a negated number is a number
            {"x" + o + "1e-160", 1},       // numbers whose square leaves the normal range
            {"(x+y)" + o + "1e160", 2},
            {"(x+y)" + o + "3e-154", 2},
            {"x" + o + "+y", 1},           // a plus sign is nothing
        };
        for (const Case& c : cases) EXPECT_EQ(p.Compare(c.Text), c.FusedLength) << c.Text;
    }
    Sweep.SALevelFactor = 1.75;
    for (const char* e : {"2", "3", "1", "4", "7", "63", "64", "65", "0", "-1", "-2", "0.5", "2.5", "1e300", "2e0"}) {
        const std::string exponent = e;
        EXPECT_EQ(p.Compare("x^" + exponent), 1) << e;
        EXPECT_EQ(p.Compare("(x+y)^" + exponent), 2) << e;
        EXPECT_EQ(p.Compare("2.5^" + exponent), 2) << e;
        // Squaring is a function of the top, which the operator after it takes over.
        const bool squares = exponent == "2" || exponent == "2e0";
        EXPECT_EQ(p.Compare("y-(x+y)^" + exponent), squares ? 2 : 3) << e;
        EXPECT_EQ(p.Compare("(x-y)*(x+y)^" + exponent), squares ? 3 : 4) << e;
    }
    for (const char* e : {"j", "(1+j)", "y", "(2*j)", "-x", "pi"}) {
        p.Compare(std::string("x^") + e);
        p.Compare(std::string("(x-y)^") + e);
    }
}

// Signs, and whole formulas as the callers write them, where fusions follow each other.
TEST(ComplexParserFusion, SignsAndCallerFormulas) {
    TFusedAndPlain p;
    struct Case {
        const char* Text;
        int FusedLength;
    } cases[] = {
        {"-x", 1},
        {"+x", 1},
        {"--x", 2},
        {"-+-x", 2},
        {"-2.5", 1},
        {"-(x+y)", 1},
        {"+(x*y)", 1},
        {"x - -(x+y)", 2},
        {"-x^2", 2},                    // (-x)^2: the sign binds tighter
        {"1 - abs(x)^2 - abs(y)^2", 4},
        {"abs(x*conj(y)+y*conj(x))/(sqrt((1-abs(x)^2-abs(y)^2)*(1-abs(y)^2-abs(x)^2)))", 14},
        {"z2s(1/(i*x*y)+x)", 5},
        {"db(x/y) + 20*log(abs(x - y)) + sqrt(abs(y))^3 - arg(x*conj(y))/pi + re(z(x))/(x*y) + im(y)^2", 18},
        {"2*(3*(x*y - (1 - (y/x))))", 6},  // left pushes at several depths
        {"x*y*x*y + x/y/x - y^2^2", 8},
    };
    for (const Case& c : cases) EXPECT_EQ(p.Compare(c.Text), c.FusedLength) << c.Text;
}
