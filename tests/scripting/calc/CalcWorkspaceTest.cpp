#include "scripting/calc/CalcWorkspace.h"

#include "scripting/calc/CmplxDef.h"
#include "scripting/calc/RealtimeText.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/ScriptingViews.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quib;

namespace {

// A calculator whose history is a list of lines, "R:" marking the red ones.
class TTestCalc : public TCalcSession {
public:
    test::TRecordingWorkspaceListView List;
    std::vector<std::string> History;
    bool Closed = false;
    TTestCalc() : TCalcSession(&List) {}

    TComplex Value(const std::string& name) const {
        const int32_t i = CalcWorkspace.IndexOf(name);
        EXPECT_GE(i, 0) << name;
        return i < 0 ? TComplex{} : CalcWorkspace.Values[size_t(i)];
    }
    bool HasError(const std::string& text) const {
        for (const std::string& line : History)
            if (line == "R:" + text) return true;
        return false;
    }

protected:
    void WriteHistory(const std::string& text, THistoryColor color) override {
        History.push_back((color == THistoryColor::Error ? "R:" : color == THistoryColor::Example ? "G:" : "") + text);
    }
    void ClearHistory() override { History.clear(); }
    void CloseCalculator() override { Closed = true; }
};

class CalcWorkspace : public ::testing::Test {
protected:
    void SetUp() override { Scripting.CalcWindowActive = true; }
    TTestCalc Calc;
};

}  // namespace

TEST_F(CalcWorkspace, ImmediateVariablesAndAns) {
    EXPECT_TRUE(Calc.EvaluateBatch("a = 1; b = 2"));
    EXPECT_EQ(Calc.Value("a").Re, 1);
    EXPECT_EQ(Calc.Value("b").Re, 2);
    EXPECT_TRUE(Calc.EvaluateBatch("a"));
    EXPECT_EQ(Calc.Value("ans").Re, 1);
    EXPECT_EQ(Calc.LastInput, "a");
    EXPECT_EQ(Calc.History.back(), "\r\nans =\r\n\r\n     1\r\n");
    EXPECT_EQ(Calc.History[Calc.History.size() - 2], ">> a");
    const std::vector<std::pair<std::string, std::string>> rows{{"a", "1"}, {"b", "2"}, {"ans", "1"}};
    EXPECT_EQ(Calc.List.Rows, rows);

    // A new value of an existing variable refreshes its row only while the window is active.
    Calc.EvaluateBatch("a = 1+j");
    EXPECT_EQ(Calc.List.Rows[0].second, "1 + j");
    Scripting.CalcWindowActive = false;
    Calc.EvaluateBatch("a = 5");
    EXPECT_EQ(Calc.Value("a").Re, 5);
    EXPECT_EQ(Calc.List.Rows[0].second, "1 + j");
    EXPECT_EQ(Calc.History.back(), "\r\na =\r\n\r\n     1 + j\r\n");  // and writes no history
}

TEST_F(CalcWorkspace, ExpressionVariablesFollowTheirInputs) {
    Calc.EvaluateBatch("a = 1; b = 2; x1 := a+b; x2 := x1*10");
    EXPECT_EQ(Calc.List.Rows[2], (std::pair<std::string, std::string>{"x1", "a+b"}));
    Calc.EvaluateBatch("x2");
    EXPECT_EQ(Calc.Value("ans").Re, 30);
    Calc.EvaluateBatch("a = 5; y = x2");
    EXPECT_EQ(Calc.Value("y").Re, 70);
    // Redefined as an immediate variable, x1 keeps its value from then on.
    Calc.EvaluateBatch("x1 = 0; a = 100; y = x2");
    EXPECT_EQ(Calc.Value("y").Re, 0);
}

TEST_F(CalcWorkspace, CircularReferencesAndBrokenFormulasStopTheBatch) {
    Calc.EvaluateBatch("x := x+1");
    EXPECT_FALSE(Calc.EvaluateBatch("y = 2*x; z = 3"));
    EXPECT_TRUE(Calc.HasError("??? Error: Circular reference in x"));
    EXPECT_LT(Calc.CalcWorkspace.IndexOf("z"), 0);  // the rest of the batch did not run
    EXPECT_LT(Calc.CalcWorkspace.IndexOf("y"), 0);

    Calc.EvaluateBatch("p := q + 1; q := p");
    EXPECT_FALSE(Calc.EvaluateBatch("p"));
    EXPECT_TRUE(Calc.HasError("??? Error: Circular reference in p"));

    Calc.EvaluateBatch("w := 1+");
    EXPECT_FALSE(Calc.EvaluateBatch("w"));
    EXPECT_TRUE(Calc.HasError("??? 1+\r\n   --^\r\nError while evaluating w. Error on char 2: Number, variable, "
                              "constant, function or parenthesis expected\r\n"));
    // An evaluation error keeps no syntax report.
    EXPECT_EQ(Calc.LastError, "");
}

TEST_F(CalcWorkspace, SyntaxErrorsReportAndTheBatchGoesOn) {
    EXPECT_TRUE(Calc.EvaluateBatch("a = 1; b = 2*; c = 3"));
    const std::string report = "??? 2*\r\n   --^\r\nError: Error on char 2: Number, variable, constant, function or "
                               "parenthesis expected\r\n";
    EXPECT_TRUE(Calc.HasError(report));
    EXPECT_EQ(Calc.LastError, report);
    EXPECT_EQ(Calc.Value("c").Re, 3);
    EXPECT_LT(Calc.CalcWorkspace.IndexOf("b"), 0);

    // An evaluation error in the second statement stops the third.
    EXPECT_FALSE(Calc.EvaluateBatch("d = 1; e1 = 1/0; f = 3"));
    EXPECT_TRUE(Calc.HasError("Floating point division by zero"));
    EXPECT_EQ(Calc.Value("d").Re, 1);
    EXPECT_LT(Calc.CalcWorkspace.IndexOf("f"), 0);

    Calc.EvaluateBatch("3 = 4");
    EXPECT_TRUE(Calc.HasError("3 is not a valid variable name"));
    EXPECT_LT(Calc.CalcWorkspace.IndexOf("3"), 0);
    Calc.EvaluateBatch("a_b = 4");
    EXPECT_TRUE(Calc.HasError("a_b is not a valid variable name"));
}

TEST_F(CalcWorkspace, DeleteResetAndCommandWords) {
    Calc.EvaluateBatch("x = 1; y = 2; z := y");
    Calc.EvaluateBatch("x =");
    EXPECT_LT(Calc.CalcWorkspace.IndexOf("x"), 0);
    EXPECT_EQ(Calc.List.Rows.size(), 2u);
    EXPECT_EQ(Calc.CalcWorkspace.Names.size(), Calc.CalcWorkspace.EvalStates.size());
    Calc.EvaluateBatch("z :=");
    EXPECT_EQ(Calc.CalcWorkspace.Names, std::vector<std::string>{"y"});
    Calc.EvaluateBatch("unknown =");  // nothing to delete
    EXPECT_EQ(Calc.CalcWorkspace.Names.size(), 1u);

    Calc.History.clear();
    Calc.EvaluateBatch("help");
    ASSERT_EQ(Calc.History.size(), 16u);  // the echo and fifteen lines
    EXPECT_EQ(Calc.History[2], "Complex Calculator v1 - Examples");
    EXPECT_EQ(Calc.History[5], "G:  sqrt(2)");
    EXPECT_EQ(Calc.History[10], "G:  a = 1; b = 2; c = 3");
    EXPECT_EQ(Calc.History[12], " Definition of expression variables - use \":=\"");
    EXPECT_LT(Calc.CalcWorkspace.IndexOf("ans"), 0);

    // A variable called help is evaluated instead of the command.
    Calc.EvaluateBatch("help = 42");
    Calc.History.clear();
    Calc.EvaluateBatch("help");
    EXPECT_EQ(Calc.History.back(), "\r\nans =\r\n\r\n     42\r\n");

    Calc.EvaluateBatch("reset");
    EXPECT_TRUE(Calc.CalcWorkspace.Names.empty());
    EXPECT_TRUE(Calc.List.Rows.empty());
    EXPECT_FALSE(Calc.History.empty());  // reset keeps the history
    Calc.EvaluateBatch("clear");
    EXPECT_TRUE(Calc.History.empty());
    Calc.EvaluateBatch("exit");
    EXPECT_TRUE(Calc.Closed);
}

TEST_F(CalcWorkspace, ExecuteLineLeavesEvaluationErrorsToItsCaller) {
    Calc.ExecuteLine("  1+2  ");
    EXPECT_EQ(Calc.LastAnswer.Re, 3);
    EXPECT_EQ(Calc.History.front(), ">> 1+2");
    Calc.ExecuteLine("1+");
    EXPECT_FALSE(Calc.LastError.empty());
    Calc.ExecuteLine("   ");
    EXPECT_TRUE(Calc.LastError.empty());
    EXPECT_THROW(Calc.ExecuteLine("m(1)"), ECalcAbort);
}

TEST(RealtimeText, LabelTexts) {
    TTestCalc calc;
    Traces.MarkerEnabled[1] = true;
    Traces.MarkerFreq[1] = 14234567.891;
    Sweep.FStart = 1e6;
    Sweep.FStop = 60e6;
    std::string text, error;
    EvaluateRealtimeExpression(calc, text, error);  // the defaults: marker 1, nine digits
    EXPECT_EQ(text, "Marker1 @14234567.9 Hz");
    EXPECT_EQ(error, "");

    TLPar& p = Scripting.RealtimePar;
    p.Pre = "Z=";
    p.Post = "";
    p.Mode = 2;
    p.Digits = 3;
    EXPECT_EQ(FormatRealtimeResult({1, -2}), "Z=1 - i*2");
    EXPECT_EQ(FormatRealtimeResult({0.123456, 2.5e-7}), "Z=0.123 + i*2.5E-7");
    p.Mode = 1;
    EXPECT_EQ(FormatRealtimeResult({1, -2.34567}), "Z=-2.35");
    p.Mode = 0;
    p.Digits = 40;  // a setting out of range counts as nine digits
    EXPECT_EQ(FormatRealtimeResult({1.23456789123, 0}), "Z=1.23456789");

    // A formula that does not compile, and one that fails while it runs, both show the error
    // instead of the last value.
    p.Expr = "m(1";
    EvaluateRealtimeExpression(calc, text, error);
    EXPECT_EQ(text, "Error in Expression");
    EXPECT_NE(error.find("Error on char 3"), std::string::npos);
    p.Expr = "m(2)";
    EvaluateRealtimeExpression(calc, text, error);
    EXPECT_EQ(text, "Error in Expression");
    EXPECT_EQ(error, "Marker not available!");
}
