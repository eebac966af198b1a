// A custom trace evaluated over whole runs of points must leave every data space, every variable
// and the angular frequency bit for bit as the point-by-point evaluation leaves them, on the
// ready-made formulas of the expression editor and on formulas that take each rare path: roots
// on and off the real axis, divisions by zero, overflows, values that are not numbers,
// sub-expressions that read one another, and variables the runs do not serve.
#include "measure/CustomTraceEvaluation.h"

#include "instrument/InstrumentStartup.h"
#include "scripting/parser/CustomParser.h"
#include "scripting/parser/ExpressionEditor.h"
#include "scripting/parser/RunProgram.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace quib;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// More than two passes of points, the last one short.
constexpr int32_t Points = 700;

// Equal bit for bit (the sign of a zero, the payload of a NaN).
bool Same(const TComplex& a, const TComplex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct TSnapshot {
    TComplexArray Spaces;
    TComplexArray Args;
    double Omega;
};

TSnapshot Take() {
    return {{Sweep.DataSpaces.begin(), Sweep.DataSpaces.end()}, Scripting.CustomArgs, Scripting.CurrentOmega};
}
void Restore(const TSnapshot& s) {
    Sweep.DataSpaces.assign(s.Spaces.begin(), s.Spaces.end());
    Scripting.CustomArgs = s.Args;
    Scripting.CurrentOmega = s.Omega;
}

// Values that take the common paths at most points and the rare ones at a few: zeros, the real
// axis both ways, the imaginary axis, huge and subnormal parts, infinities and NaN. The memories
// (data spaces 4..7) hold smooth values only, so that whole passes take the common paths.
TComplex Value(int block, int i) {
    if (block >= 4 && block <= 7) {
        const double a = 0.002 * i * (block - 2);
        return {0.3 * std::cos(a) + 0.02 * block, 0.3 * std::sin(a)};
    }
    switch ((i * 7 + block * 3) % 29) {
        case 0: return {0, 0};
        case 1: return {-0.0, 0};
        case 2: return {0.75, 0};
        case 3: return {-0.6, 0};
        case 4: return {0, 0.4};
        case 5: return {1e200, -3e200};
        case 6: return {4e-310, 1e-308};
        case 7: return {Inf, 1};
        case 8: return {NaN, 0.5};
        case 9: return {1, 0};
        default: {
            const double a = 0.001 * i * (block + 1);
            return {0.45 * std::cos(a) + 0.01 * block, 0.45 * std::sin(a)};
        }
    }
}

class CustomTraceRuns : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = Points;
        Sweep.Frequencies.resize(Points);
        Sweep.DataSpaces.assign(99 * size_t(Points), TComplex{});
        for (int32_t i = 0; i < Points; ++i) {
            // Two points at the same frequency: a zero step.
            Sweep.Frequencies[i] = i == 5 ? 1e6 + 4e4 : 1e6 + 1e4 * i;
            for (int b = 0; b < 99; ++b)
                if (b < 72 || b > 81) Sweep.DataSpaces[size_t(b) * Points + i] = Value(b, i);
        }
        Scripting.CustomExpressions.fill("1");
        Scripting.CustomAliases.fill("");
    }
    void TearDown() override {
        CustomParser.reset();
        Scripting.CustomExpressions.fill("1");
        Scripting.CustomAliases.fill("");
    }
    // Both widths of passes, where the processor has the wide ones.
    static std::vector<bool> Widths() {
        std::vector<bool> widths{false};
        if (formula::SetWideKernels(true)) widths.push_back(true);
        formula::SetWideKernels(false);
        return widths;
    }
    static void TearDownTestSuite() { formula::SetWideKernels(true); }
    // Trace h's formula and the sub-expressions (alias, formula), compiled as at start-up.
    void Compile(int h, const std::string& formula, const std::vector<std::pair<std::string, std::string>>& subs) {
        Scripting.CustomExpressions[size_t(h - 1)] = formula;
        for (size_t k = 0; k < subs.size(); ++k) {
            Scripting.CustomAliases[6 + k + 1] = subs[k].first;
            Scripting.CustomExpressions[5 + k + 1] = subs[k].second;
        }
        InitCustomParser();
        ASSERT_TRUE(CustomParser);
    }
    // Evaluates trace h both ways, twice in a row (the second time starts from what the first
    // left), from the same state, and compares everything.
    void ExpectSameBothWays(int h) {
        const TSnapshot start = Take();
        EvaluateCustomTracePointByPoint(h);
        EvaluateCustomTracePointByPoint(h);
        const TSnapshot reference = Take();
        Restore(start);
        EvaluateCustomTrace(h);
        EvaluateCustomTrace(h);
        const TSnapshot runs = Take();
        ASSERT_EQ(runs.Spaces.size(), reference.Spaces.size());
        int differences = 0;
        for (size_t k = 0; k < runs.Spaces.size() && differences < 5; ++k)
            if (!Same(runs.Spaces[k], reference.Spaces[k])) {
                ++differences;
                ADD_FAILURE() << "data space " << k / Points << " point " << k % Points << ": " << runs.Spaces[k].Re
                              << ", " << runs.Spaces[k].Im << " instead of " << reference.Spaces[k].Re << ", "
                              << reference.Spaces[k].Im;
            }
        ASSERT_EQ(runs.Args.size(), reference.Args.size());
        for (size_t v = 0; v < runs.Args.size(); ++v)
            EXPECT_TRUE(Same(runs.Args[v], reference.Args[v])) << "variable " << CustomVariableTable[v];
        EXPECT_EQ(std::bit_cast<uint64_t>(runs.Omega), std::bit_cast<uint64_t>(reference.Omega));
    }
};

TEST_F(CustomTraceRuns, ReadyMadeFormulasGiveTheSameValues) {
    for (bool wide : Widths())
    for (const TExpressionTemplate& t : ExpressionTemplates) {
        formula::SetWideKernels(wide);
        SCOPED_TRACE(std::string(t.Item) + (wide ? ", wide" : ""));
        std::vector<std::pair<std::string, std::string>> subs;
        for (int k = 0; k < t.RowCount; ++k)
            subs.push_back({t.Rows[size_t(k)].Alias, t.Rows[size_t(k)].Formula ? t.Rows[size_t(k)].Formula : "1"});
        Compile(2, t.Formula, subs);
        ExpectSameBothWays(2);
        TearDown();
        SetUp();
    }
}

TEST_F(CustomTraceRuns, RarePathsGiveTheSameValues) {
    struct TCase {
        const char* Trace;
        std::vector<std::pair<std::string, std::string>> Subs;
    } cases[] = {
        {"sqrt(s11) + sqrt(re(s21)) + sqrt(abs(s12)^2)", {}},
        {"abs(mem1*conj(mem2)+mem3*conj(mem4))/(sqrt((1-abs(mem1)^2-abs(mem3)^2)*(1-abs(mem2)^2-abs(mem4)^2)))", {}},
        {"sqrt(-absSqr(mem1)) + sqrt(mem2) + sqrt(re(mem3)-0.3)", {}},
        {"s11*s21 - s12/s22 + s11^3 - sqr(s21) + absSqr(s12) + conj(s22) + im(s11) + imag(s21)", {}},
        {"s11^s22", {}},
        {"1/(s11-s11)", {}},                      // fails at every point
        {"exp(s21*1000)", {}},                    // overflows at some
        {"ln(s11) + db(s21) + arg(s12) + z2s(s22) + s2z(mem1)", {}},
        {"cp(s11) + ls(s21)", {}},                // the point's angular frequency
        {"-s11 + pi + j + e", {}},
        {"cus3 + sub2", {{"a", "s11*2"}, {"b", "a + s21"}}},    // a later sub reads an earlier one
        {"sub1", {{"a", "sub2 + 1"}, {"b", "s21"}}},             // an earlier reads a later: point before
        {"sub1 + sub2", {{"a", "1/0"}, {"b", "j*2"}}},           // constants, one failing
        {"sub3 + f + n + delay_s21 + cphase_s11", {}},           // variables loaded point by point
        {"sub1", {{"a", "1/(s11-0.75)"}}},                      // a sub fails at some points
    };
    for (bool wide : Widths())
    for (const TCase& c : cases) {
        formula::SetWideKernels(wide);
        SCOPED_TRACE(std::string(c.Trace) + (wide ? ", wide" : ""));
        Compile(3, c.Trace, c.Subs);
        ExpectSameBothWays(3);
        TearDown();
        SetUp();
    }
}

}  // namespace
