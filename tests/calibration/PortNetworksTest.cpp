#include "calibration/PortNetworks.h"

#include "calibration/UDeembed.h"
#include "scripting/parser/ExpressionEditor.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/CalibrationViews.h"
#include "tests/support/ComplexExpect.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <numbers>
#include <string>

using namespace quib;
using quib::test::ExpectComplexNear;

namespace {

constexpr int N = 3;

class Networks : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = N;
        Sweep.DataSpaces.assign(99 * N, TComplex{});
        Sweep.Frequencies = {1e6, 2e6, 3e6};
    }
    static TComplex Block(int block, int i) { return Sweep.DataSpaces[block * N + i]; }
    static void SetExpressions(std::initializer_list<std::pair<int, std::string>> texts) {
        for (const auto& [k, text] : texts) Calibration.NetworkExpressions[k - 1] = text;
    }
    // Network A and B as ideal thrus: S21 = S12 = 1, S11 = S22 = 0.
    static void ExpectIdealThrus() {
        const std::array<std::complex<double>, 8> thru{1, 0, 1, 0, 1, 0, 1, 0};
        for (int b = 0; b < 8; ++b)
            for (int i = 0; i < N; ++i)
                ExpectComplexNear(Block(89 + b, i), thru[b], 1e-15, "block " + std::to_string(89 + b), i);
    }
};

}  // namespace

TEST_F(Networks, TheFirstExpressionThatDoesNotCompileIsReported) {
    TPortNetworks nets;
    TNetworkCompileResult r = nets.CompileExpressions();
    EXPECT_EQ(r.Failed, 0);
    EXPECT_EQ(r.Error1, "");
    EXPECT_EQ(r.Error2, "no Errors");

    SetExpressions({{1, "1+(2*"}, {6, "nonsense"}});
    r = nets.CompileExpressions();
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(r.Error1.substr(0, 9), "A21:  1+(");
    EXPECT_FALSE(r.Error2.empty());

    SetExpressions({{1, "1"}});
    r = nets.CompileExpressions();
    EXPECT_EQ(r.Failed, 6);
    EXPECT_EQ(r.Error1.substr(0, 6), "B11:  ");
}

TEST_F(Networks, AFailedCompilationLeavesTheBlocks) {
    TPortNetworks nets;
    Sweep.DataSpaces[89 * N] = {7, 7};
    SetExpressions({{3, "Sub3("}});
    TNetworkCompileResult r;
    EXPECT_FALSE(nets.EvaluateNetworks(r));
    EXPECT_EQ(r.Failed, 3);
    EXPECT_EQ(Block(89, 0).Re, 7);
}

TEST_F(Networks, TemplatesWithZeroElementsAreIdealThrus) {
    for (void (*apply)() : {&SetSeriesNetworkTemplate, &SetPiNetworkTemplate, &SetTeeNetworkTemplate,
                            &ClearNetworkExpressions}) {
        SetUp();
        apply();
        TPortNetworks nets;  // a new parser takes the template's aliases
        TNetworkCompileResult r;
        ASSERT_TRUE(nets.EvaluateNetworks(r)) << r.Error1 << " " << r.Error2;
        ExpectIdealThrus();
    }
    // The templates are typed with the language's middle dot.
    SetTeeNetworkTemplate();
    EXPECT_EQ(Calibration.NetworkExpressions[15],
              "rs1b\xB7(rs2b\xB7ypb + 50\xB7ypb + 1) + rs2b\xB7(50\xB7ypb + 1) + 100\xB7(25\xB7ypb + 1)");
    EXPECT_EQ(Calibration.NetworkAliases[6], "da");
}

TEST_F(Networks, SeriesTemplateWithAnElement) {
    SetSeriesNetworkTemplate();
    Calibration.NetworkExpressions[8] = "50";  // zsa: a 50 ohm series resistor at port 1
    TPortNetworks nets;
    TNetworkCompileResult r;
    ASSERT_TRUE(nets.EvaluateNetworks(r));
    ExpectComplexNear(Block(90, 0), 1.0 / 3, 1e-15, "A11");
    ExpectComplexNear(Block(89, 0), 2.0 / 3, 1e-15, "A21");
    ExpectComplexNear(Block(93, 0), 1, 1e-15, "B21");
}

TEST_F(Networks, VariablesAndTheOrderOfTheSubExpressions) {
    Sweep.DataSpaces[4 * N + 1] = {0.25, -0.5};  // Mem1 at point 1
    Sweep.DataSpaces[87 * N + 1] = {3, 0};       // mem10
    Sweep.DataSpaces[32 * N + 1] = {0, 2};       // plot10
    // Sub2 reads Sub1 of this point and Sub3 of the point before (0 before the first point).
    SetExpressions({{9, "f/1e6"},
                    {10, "sub1 + 10*sub3"},
                    {11, "100*f/1e6"},
                    {1, "sub2"},
                    {2, "s/w"},
                    {3, "Mem1 + mem10"},
                    {4, "plot10"},
                    {5, "s_open + s_short"},
                    {6, "s_load"},
                    {7, "s_thru"},
                    {8, "s_thrumatch"}});
    Calibration.CalStandardModel = 1;  // ideal standards: open 1, short -1, load 0, thru 1 and 0
    TPortNetworks nets;
    TNetworkCompileResult r;
    ASSERT_TRUE(nets.EvaluateNetworks(r));
    ExpectComplexNear(Block(89, 0), 1, 1e-12, "sub2 at the first point");
    ExpectComplexNear(Block(89, 1), 2 + 1000, 1e-12, "sub2 reads sub3 of point 0");
    ExpectComplexNear(Block(89, 2), 3 + 2000, 1e-12, "sub2 reads sub3 of point 1");
    ExpectComplexNear(Block(90, 1), {0, 1}, 1e-15, "s = j w");
    ExpectComplexNear(Block(91, 1), {3.25, -0.5}, 1e-15, "Mem1 + mem10");
    ExpectComplexNear(Block(92, 1), {0, 2}, 1e-15, "plot10");
    ExpectComplexNear(Block(93, 1), 0, 1e-15, "open + short");
    ExpectComplexNear(Block(94, 1), 0, 1e-15, "load");
    ExpectComplexNear(Block(95, 1), 1, 1e-15, "thru");
    ExpectComplexNear(Block(96, 1), 0, 1e-15, "thru match");
}

TEST_F(Networks, AFailedEvaluationKeepsItsTarget) {
    Sweep.DataSpaces[89 * N + 2] = {5, 5};
    SetExpressions({{1, "1e300*f*f"}, {2, "0.5"}});  // overflows at every point
    TPortNetworks nets;
    TNetworkCompileResult r;
    ASSERT_TRUE(nets.EvaluateNetworks(r));
    EXPECT_EQ(Block(89, 2).Re, 5);
    EXPECT_EQ(Block(90, 2).Re, 0.5);
}

TEST_F(Networks, AliasesNameTheSubExpressions) {
    TPortNetworks nets;
    Calibration.NetworkAliases[0] = "zs";
    Calibration.NetworkExpressions[8] = "25";
    SetExpressions({{1, "zs/100"}});
    EXPECT_EQ(nets.RegisterAliases(), 0);
    TNetworkCompileResult r;
    ASSERT_TRUE(nets.EvaluateNetworks(r)) << r.Error2;
    ExpectComplexNear(Block(89, 0), 0.25, 1e-15, "A21");

    // An alias a calibration file brought reaches the parser before the next compilation.
    Calibration.NetworkAliases[0].clear();
    Calibration.NetworkAliases[1] = "zt";
    Calibration.NetworkExpressions[9] = "50";
    SetExpressions({{1, "zt/100"}});
    ASSERT_TRUE(nets.EvaluateNetworks(r)) << r.Error2;
    ExpectComplexNear(Block(89, 0), 0.5, 1e-15, "A21");
    SetExpressions({{1, "zs"}});
    EXPECT_FALSE(nets.EvaluateNetworks(r));
}

TEST_F(Networks, AliasRules) {
    struct Case {
        const char* alias;
        bool valid;
    } names[] = {
        {"", true},    {"zs", true},   {"ZS_1", true}, {"a9", true},
        {"2x", false}, {"a-b", false}, {" x", false},  {"_a", false},
    };
    for (const auto& c : names) EXPECT_EQ(IsValidAliasName(c.alias), c.valid) << c.alias;

    TPortNetworks nets;
    Calibration.NetworkAliases = {"zs", "ok", "2x"};
    EXPECT_EQ(nets.RegisterAliases(), 3);

    Calibration.NetworkAliases = {"zs", "a", "ZS ", "b"};
    TAliasCheck check = nets.CheckAliases();
    EXPECT_TRUE(check.Failed);
    EXPECT_EQ(check.Focus, 3);
    EXPECT_EQ(check.Highlight, 1);
    EXPECT_EQ(check.Message, "Illegal multiple use of alias name");

    Calibration.NetworkAliases = {"zs", "pi"};  // a reserved word the parser refuses
    check = nets.CheckAliases();
    EXPECT_TRUE(check.Failed);
    EXPECT_EQ(check.Focus, 2);
    EXPECT_EQ(check.Message, "Illegal alias");

    Calibration.NetworkAliases = {"zs", "", "q"};
    EXPECT_FALSE(nets.CheckAliases().Failed);
}

TEST_F(Networks, SubExpressionRows) {
    const auto rows = [] {
        std::string s;
        for (int k = 0; k < 10; ++k)
            s += Calibration.NetworkAliases[k] + "=" + Calibration.NetworkExpressions[8 + k] + ";";
        return s;
    };
    Calibration.NetworkAliases = {"a", "b", "c"};
    for (int k = 0; k < 10; ++k) Calibration.NetworkExpressions[8 + k] = std::to_string(k + 1);

    EXPECT_TRUE(InsertSubRow(2));
    EXPECT_EQ(rows(), "a=1;=1;b=2;c=3;=4;=5;=6;=7;=8;=9;");
    DeleteSubRow(1);
    EXPECT_EQ(rows(), "=1;b=2;c=3;=4;=5;=6;=7;=8;=9;=1;");
    Calibration.NetworkAliases[9] = "z";
    EXPECT_FALSE(InsertSubRow(1));  // row 10 in use
    EXPECT_EQ(rows(), "=1;b=2;c=3;=4;=5;=6;=7;=8;=9;z=1;");

    TSubClipboard clip;
    EXPECT_FALSE(PasteSubRow(clip, 1));  // nothing cut
    CutSubRow(clip, 2);
    EXPECT_FALSE(PasteSubRow(clip, 3));  // row 3 has an alias
    EXPECT_TRUE(PasteSubRow(clip, 4));
    EXPECT_EQ(rows(), "=1;=1;c=3;b=2;=5;=6;=7;=8;=9;z=1;");
    EXPECT_EQ(clip.SubClipSource, 4);
    EXPECT_TRUE(SwapSubRow(clip, 3));
    EXPECT_EQ(rows(), "=1;=1;b=2;c=3;=5;=6;=7;=8;=9;z=1;");
    EXPECT_EQ(clip.SubClipSource, 3);
}

TEST_F(Networks, ModeThreeRemovesTheNetworksFromTheCorrectedData) {
    // A 6 dB pad without reflection in front of port 1: de-embedding it doubles S21 and
    // multiplies S11 by four.
    TPortNetworks nets;
    SetExpressions({{1, "0.5"}, {3, "0.5"}});
    Sweep.S2PForward.assign(2 * N, TComplex{});
    Sweep.S2PReverse.assign(2 * N, TComplex{});
    for (auto& s : Calibration.UndeembeddedS) s.assign(N, TComplex{0.1, 0});
    Calibration.PortExtMode = 3;
    Calibration.PortExtOn = true;
    {
        test::TRecordingPortNetworkView view;
        view.OnEvaluate = [&nets] {
            TNetworkCompileResult r;
            nets.EvaluateNetworks(r);
        };
        UpdateDeembedding();
    }
    for (int i = 0; i < N; ++i) {
        ExpectComplexNear(Block(0, i), 0.2, 1e-12, "S21", i);
        ExpectComplexNear(Block(1, i), 0.4, 1e-12, "S11", i);
        ExpectComplexNear(Block(3, i), 0.1, 1e-12, "S22", i);
    }
}
