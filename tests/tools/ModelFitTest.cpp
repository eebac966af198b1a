/*
 * Exercises the model fit and the RMS distance on small synthetic sweeps whose results can be
 * worked out by hand. A typical fit test lays out a sweep, compiles a model into slot 0 and its
 * sub-expressions into slots 1 to 20, sets the x rows, and runs a merit pass over the points. It
 * then checks both the returned merit and the data blocks the pass wrote. Evaluator values outlive
 * a pass and the distance takes its range from the shared Tools state, so the order of calls
 * within a test matters.
 */
#include "tools/ModelFit.h"

#include "tools/Simplex.h"

#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/tools/FitFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace quib;
using namespace quib::test;

namespace {

class ModelFit : public TFitEngineTest {
protected:
    // The model and its sub-expressions compiled; False (with the failing slot) otherwise.
    static bool Compile(const std::string& model, const std::vector<std::pair<int, std::string>>& subs = {}) {
        // Slots without a given text get the constant "1", so nothing from an earlier model stays
        // behind in them. Compilation stops at the first slot that fails, and the model itself
        // comes last.
        CreateFitParsers();
        int32_t pos;
        std::string message;
        for (int k = 1; k <= 20; ++k) {
            std::string text = "1";
            for (const auto& [slot, t] : subs)
                if (slot == k) text = t;
            if (!CompileFitSlot(k, text, pos, message)) return false;
        }
        return CompileFitSlot(0, model, pos, message);
    }
};

TEST_F(ModelFit, FigureOfMeritByTargetDestinationAndRange) {
    // Five points at 1..5 MHz; S11 = 1, 2, 3, 4, 5 (real).
    LinearSweep(5, 1e6, 5e6);
    for (int i = 0; i < 5; ++i) Block(1)[i] = {double(i + 1), 0};
    struct Case {
        const char* what;
        const char* model;
        int32_t target, destination;
        bool restrict;
        double f1, f2;
        double expected;
    } cases[] = {
        {"ZERO: the sum of |model|^2", "1+i", 0, 2, false, 0, 0, 5 * 2},
        {"complex target", "x1", 2, 2, false, 0, 0, 0 + 1 + 4 + 9 + 16},
        {"complex target counts the imaginary part", "x1+i*10", 2, 2, false, 0, 0, 30 + 5 * 100},
        {"magnitude target compares the real part only", "x1+i*10", 16, 2, false, 0, 0, 30},
        {"both range limits count", "x1", 2, 2, true, 2e6, 4e6, 1 + 4 + 9},
        {"a range without points", "x1", 2, 2, true, 6e6, 7e6, 0},
        {"no destination", "x1", 2, -1, false, 0, 0, 0},
        {"every point fails: 1e100", "x1*1e200*1e200", 2, 2, false, 0, 0, 1e100},
    };
    for (const Case& c : cases) {
        // Target 0 has no data block, so "1+i" adds 2 per point, 10 in all. With x1 = 1 the
        // differences from S11 are 0, -1, -2, -3 and -4, whose squares add up to 30. An imaginary
        // part of 10 adds 100 per point for the complex target and nothing for target 16.
        ASSERT_TRUE(Compile(c.model)) << c.what;
        SetFitX(1, 1);
        TFitSetup setup;
        setup.Target = c.target;
        setup.Destination = c.destination;
        setup.Restrict = c.restrict;
        setup.F1 = c.f1;
        setup.F2 = c.f2;
        EXPECT_DOUBLE_EQ(ComputeFigureOfMerit({}, setup), c.expected) << c.what;
    }
}

TEST_F(ModelFit, VectorEntriesSetTheOptimisedRowsOnly) {
    LinearSweep(3, 1e6, 3e6);
    ASSERT_TRUE(Compile("x2+x5"));
    SetFitX(2, 100);
    SetFitX(5, 100);
    TFitSetup setup;
    setup.Target = 0;
    setup.Destination = 2;
    setup.Rows = {5};
    // The single vector entry goes to x5, the only row listed, so each point gives 100 - 100 = 0.
    // The sum is symmetric in x2 and x5, so only the two checks that follow tell which row was
    // set.
    EXPECT_DOUBLE_EQ(ComputeFigureOfMerit({-100}, setup), 0);
    EXPECT_EQ(FitX(5), -100);
    EXPECT_EQ(FitX(2), 100);
}

TEST_F(ModelFit, DestinationsAndSubExpressionSpaces) {
    LinearSweep(4, 1e6, 4e6);
    ASSERT_TRUE(Compile("sub1*2", {{1, "f"}, {2, "3"}}));
    TFitSetup setup;
    setup.Target = 0;
    setup.Destination = 2;  // "Opt": the model's own space only
    // A marker value: it survives only if destination 2 leaves block 17 alone.
    Block(17)[0] = {7, 7};
    ComputeFigureOfMerit({}, setup);
    // Sub-expression k lands in block 51 + k, next to the model in block 51. The last point is at
    // 4 MHz, so Sub1 holds 4e6 and the model twice that.
    EXPECT_EQ(Block(51)[3].Re, 8e6);
    EXPECT_EQ(Block(52)[3].Re, 4e6) << "Sub1";
    EXPECT_EQ(Block(53)[2].Re, 3) << "Sub2, a constant";
    EXPECT_EQ(Block(17)[0].Re, 7) << "s_21 untouched";
    setup.Destination = 0;  // "s_21" and the model's space
    ComputeFigureOfMerit({}, setup);
    EXPECT_EQ(Block(17)[1].Re, 4e6);
    EXPECT_EQ(Block(51)[1].Re, 4e6);
    setup.Destination = 1;  // "s_11"
    ComputeFigureOfMerit({}, setup);
    EXPECT_EQ(Block(14)[2].Re, 6e6);
}

TEST_F(ModelFit, SubExpressionsRunFromTheHighestNumberDown) {
    LinearSweep(3, 1e6, 3e6);
    TFitSetup setup;
    setup.Target = 0;
    setup.Destination = 2;
    // Sub5 reads Sub7 of this point (evaluated before it).
    ASSERT_TRUE(Compile("sub5", {{5, "sub7"}, {7, "f"}}));
    ComputeFigureOfMerit({}, setup);
    EXPECT_EQ(Block(51)[1].Re, 2e6);
    EXPECT_EQ(Block(51)[2].Re, 3e6);

    // Sub7 reads Sub5 of the evaluation before: the previous point's value.
    FreeFitParsers();
    // Sub5 has to start from 0 again here; the pass above left it at 3e6, which would otherwise
    // show up in the first point.
    ASSERT_TRUE(Compile("sub7", {{5, "f"}, {7, "sub5+1"}}));
    ComputeFigureOfMerit({}, setup);
    EXPECT_EQ(Block(51)[0].Re, 1) << "no evaluation before the first point";
    EXPECT_EQ(Block(51)[1].Re, 1e6 + 1);
    EXPECT_EQ(Block(51)[2].Re, 2e6 + 1);
    // Nothing is freed between these two passes, so Sub7 at the first point reads the Sub5 value
    // left by the last point, 3 MHz.
    ComputeFigureOfMerit({}, setup);
    EXPECT_EQ(Block(51)[0].Re, 3e6 + 1) << "the last point of the pass before";
}

TEST_F(ModelFit, ConstantSubExpressionsKeepThePointOrder) {
    LinearSweep(3, 1e6, 3e6);
    TFitSetup setup;
    setup.Target = 0;
    setup.Destination = 2;
    // A constant read by a higher-numbered sub-expression is seen as of the evaluation before.
    ASSERT_TRUE(Compile("sub7", {{3, "5"}, {7, "sub3+f"}}));
    // Computing constants once ahead of the pass would give 5 + 1e6 at the first point; the
    // expected 1e6 rules that shortcut out.
    ComputeFigureOfMerit({}, setup);
    EXPECT_EQ(Block(51)[0].Re, 1e6) << "no evaluation of Sub3 before the first point";
    EXPECT_EQ(Block(51)[1].Re, 5 + 2e6);
    EXPECT_EQ(Block(54)[2].Re, 5);

    // A point that fails at Sub9 stores the sub-expressions above it, not those below.
    FreeFitParsers();
    ASSERT_TRUE(Compile("sub9", {{4, "4"}, {9, "(f-2e6)*1e200*1e200"}, {15, "7"}}));
    // Sub9 overflows at 1 and 3 MHz but is exactly 0 at 2 MHz, so only the middle point succeeds.
    // The -1 markers show which blocks a failed point leaves unwritten.
    for (int i = 0; i < 3; ++i) Block(55)[i] = Block(51)[i] = {-1, -1};
    EXPECT_EQ(ComputeFigureOfMerit({}, setup), 1e100);
    EXPECT_EQ(Block(66)[0].Re, 7) << "Sub15 of a failed point";
    EXPECT_EQ(Block(55)[0].Re, -1) << "Sub4 of a failed point";
    EXPECT_EQ(Block(55)[1].Re, 4);
    EXPECT_EQ(Block(51)[1].Re, 0);
    EXPECT_EQ(Block(51)[2].Re, 1e300) << "the destination holds the failure";

    // A constant that fails fails every point at its place.
    FreeFitParsers();
    ASSERT_TRUE(Compile("sub1", {{2, "1e200*1e200"}, {20, "3"}}));
    Block(53)[1] = {-1, -1};
    EXPECT_EQ(ComputeFigureOfMerit({}, setup), 1e100);
    EXPECT_EQ(Block(71)[1].Re, 3);
    EXPECT_EQ(Block(53)[1].Re, -1);
}

TEST_F(ModelFit, AFailingPointStoresOnlyTheFailure) {
    LinearSweep(3, 1e6, 3e6);
    ASSERT_TRUE(Compile("1/(sub1)", {{1, "x1*x1"}}));
    SetFitX(1, 2);
    // The 42 is a marker: success overwrites it, while a failure replaces only the real part.
    TComplex v{0, 42};
    ASSERT_TRUE(EvaluateModelAt(1, v));
    EXPECT_EQ(Block(52)[1].Re, 4);
    SetFitX(1, 1e200);  // x1*x1 overflows
    v = {0, 42};
    EXPECT_FALSE(EvaluateModelAt(1, v));
    EXPECT_EQ(v.Re, 1e300);
    EXPECT_EQ(v.Im, 42) << "the imaginary part stays";
    EXPECT_EQ(Block(52)[1].Re, 4) << "nothing stored for the point";
}

TEST_F(ModelFit, FitsASeriesCircuitToItsReflection) {
    constexpr double R = 12, L = 330e-9, Cap = 47e-12;
    // The circuit resonates near 40 MHz, so the sweep covers both its capacitive and its inductive
    // side.
    LinearSweep(201, 1e6, 100e6);
    for (int i = 0; i < 201; ++i) Block(1)[i] = SeriesRLC(Sweep.Frequencies[size_t(i)], R, L, Cap);
    CreateFitParsers();
    // Alias slots 20 to 22 belong to x1 to x3, the rows optimised below. Compile calls
    // CreateFitParsers again, and the aliases must still hold after that for the model text to
    // compile.
    for (const auto& [k, alias] : {std::pair{20, "r"}, {21, "l"}, {22, "c"}}) ASSERT_GE(SetFitAlias(k, alias), 0);
    ASSERT_TRUE(Compile("z2s(r+i*w*l+1/(i*w*c))"));
    // Thirty per cent off, steps of a tenth of each value.
    TFloatArray x{R * 1.3, L * 1.3, Cap * 1.3};
    TFloatArray delta{x[0] / 10, x[1] / 10, x[2] / 10};
    TFitSetup setup;
    setup.Target = 2;
    setup.Destination = 2;
    setup.Rows = {1, 2, 3};
    const double merit = RunModelFit(x, delta, setup);
    EXPECT_LT(merit, 1e-12);
    EXPECT_NEAR(x[0], R, R * 1e-4);
    EXPECT_NEAR(x[1], L, L * 1e-4);
    EXPECT_NEAR(x[2], Cap, Cap * 1e-4);
    // Three variables make a start simplex of four vertices, which the simplex's own count leaves
    // out.
    EXPECT_EQ(FitRun.CallCounter, LastSimplexCallCount() + 4) << "every evaluation counts, the start simplex too";
}

TEST(IsValidAlias, Rules) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"", true},     {" \t ", true},  {"l", true},     {"R_load2", true}, {"x", true},
        {"2l", false},  {"_a", false},   {"a b", false},  {" a", false},     {"a-b", false},
        {"\xE4", false},
    };
    // A name starts with a letter and goes on with letters, digits or underscores. Text made only
    // of blanks passes, yet a blank before or inside a name does not.
    for (const Case& c : cases) EXPECT_EQ(IsValidAlias(c.text), c.valid) << c.text;
}

TEST_F(ModelFit, AliasesTheEvaluatorRefuses) {
    CreateFitParsers();
    EXPECT_GE(SetFitAlias(20, "len"), 0);
    EXPECT_LT(SetFitAlias(21, "pi"), 0) << "a constant";
    EXPECT_LT(SetFitAlias(22, "f"), 0) << "a variable's name";
    int32_t pos;
    std::string message;
    EXPECT_TRUE(CompileFitSlot(0, "len*2", pos, message));
    // The two refusals leave the alias accepted earlier in place.
    EXPECT_EQ(FitAliases()[20], "len");
}

TEST_F(ModelFit, CompileErrorsTellWhere) {
    CreateFitParsers();
    int32_t pos = 0;
    std::string message;
    EXPECT_FALSE(CompileFitSlot(0, "S11+nothere", pos, message));
    EXPECT_FALSE(message.empty());
    // The unknown name starts at offset 4 and the text is 11 long, so any position within or just
    // behind the name will do. The initial 0 lies outside that range, so an unset position is
    // noticed.
    EXPECT_GE(pos, 4);
    EXPECT_LE(pos, 11);
}

TEST_F(ModelFit, TargetTablesAndNames) {
    EXPECT_EQ(FitTargetBlock(0), -1);
    EXPECT_EQ(FitTargetBlock(2), 1);
    EXPECT_EQ(FitTargetBlock(8), 7);
    EXPECT_EQ(FitTargetBlock(9), 33);
    EXPECT_EQ(FitTargetBlock(14), 38);
    EXPECT_EQ(FitTargetBlock(15), 0);
    // Targets 14 and 28 share a block: the second run of targets, from 15 on, goes over the same
    // data as the first.
    EXPECT_EQ(FitTargetBlock(28), 38);
    EXPECT_EQ(FitTargetBlock(29), -1);
    EXPECT_EQ(FitDestinationBlock(0), 17);
    EXPECT_EQ(FitDestinationBlock(1), 14);
    EXPECT_EQ(FitDestinationBlock(2), 51);
    EXPECT_EQ(FitAliasName(0), "Sub1");
    EXPECT_EQ(FitAliasName(29), "x10");
}

class RMSDistance : public TFitEngineTest {};

TEST_F(RMSDistance, OverTheCountedPoints) {
    LinearSweep(201, 0, 200e6);  // a point every MHz
    // The ones reach up to 100 MHz, 101 of 201 points. Between 50 and 150 MHz, limits included,
    // 101 points count and 51 of them are 1.
    for (int i = 0; i <= 100; ++i) Block(1)[i] = {1, 0};
    struct Case {
        const char* what;
        const char* expression;
        bool restrict;
        double f1, f2;
        double expected;
    } cases[] = {
        {"every point", "S11", false, 0, 0, std::sqrt(101.0 / 201)},
        {"101 points, 51 of them 1", "S11", true, 50e6, 150e6, std::sqrt(51.0 / 101)},
        {"no point in the range", "S11", true, 300e6, 400e6, 0},
        {"a name the distance does not have", "x1", false, 0, 0, 1e30},
        {"a counted point that fails", "S11*1e200*1e200+1", false, 0, 0, 1e30},
    };
    for (const Case& c : cases) {
        // The range lives in Tools and persists between calls, so each case sets all three fields.
        // An empty range yields 0 instead of a division by zero, and a compile error or a failing
        // point yields 1e30.
        Tools.OptDRestrictF = c.restrict;
        Tools.OptDF1 = c.f1;
        Tools.OptDF2 = c.f2;
        EXPECT_DOUBLE_EQ(ComputeRMSDistance(c.expression), c.expected) << c.what;
    }
}

TEST_F(RMSDistance, SplineEqualToTheMeasurementGivesZero) {
    LinearSweep(11, 1e6, 11e6);
    for (int i = 0; i < 11; ++i) Block(1)[i] = Block(FitSplineBlock)[i] = {0.1 * i, -0.2 * i};
    EXPECT_EQ(ComputeRMSDistance("s11-spline"), 0);
    // One point off by 1 leaves a squared sum of 1 over 11 points.
    Block(FitSplineBlock)[3].Re += 1;
    EXPECT_DOUBLE_EQ(ComputeRMSDistance("s11-spline"), std::sqrt(1.0 / 11));
}

TEST_F(RMSDistance, RemoteRequestSetsTheRangeOnlyWhenRestricted) {
    LinearSweep(201, 0, 200e6);
    for (int i = 0; i <= 100; ++i) Block(1)[i] = {1, 0};
    // Markers that an unrestricted request must not overwrite. The restricted one takes its limits
    // in MHz and leaves them in Tools in Hz, 50 becoming 50e6.
    Tools.OptDF1 = 7;
    Tools.OptDF2 = 8;
    EXPECT_DOUBLE_EQ(GetRMSDistance("S11", false, 50, 150), std::sqrt(101.0 / 201));
    EXPECT_FALSE(Tools.OptDRestrictF);
    EXPECT_EQ(Tools.OptDF1, 7);
    EXPECT_DOUBLE_EQ(GetRMSDistance("S11", true, 50, 150), std::sqrt(51.0 / 101));
    EXPECT_EQ(Tools.OptDF1, 50e6);
    EXPECT_EQ(Tools.OptDF2, 150e6);
    EXPECT_TRUE(Tools.OptDRestrictF);
}

}  // namespace
