#include "scripting/parser/ExpressionEditor.h"

#include "core/ProgramFolder.h"
#include "core/ComplexMath.h"
#include "core/StringUtils.h"
#include "instrument/InstrumentStartup.h"
#include "scripting/parser/CustomParser.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

#include <string>

using namespace quib;

namespace {

// The editor opened for custom trace 2, shown by display trace 3, over a grid of four points.
class ExpressionEditor : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = 4;
        Sweep.Frequencies = {1e6, 2e6, 3e6, 4e6};
        Sweep.DataSpaces.assign(99 * 4, TComplex{});
        Traces.CustomTraceNumber = 2;
        Traces.CustomTraceOwner = 3;
        InitCustomParser();
    }
    void TearDown() override { CustomParser.reset(); }

    // The value slot Slot computes with every argument 0 (S21 = 0 ...).
    static TComplex SlotValue(int slot) {
        TComplex r;
        CustomParser->Evaluate(slot, Scripting.CustomArgs, r);
        return r;
    }
    std::string& Alias(int entry) { return Editor.Fields.Aliases[size_t(entry)]; }
    std::string& Sub(int k) { return Editor.Fields.SubExpressions[size_t(k - 1)]; }

    TExpressionEditor Editor;
};

}  // namespace

TEST_F(ExpressionEditor, AliasRules) {
    struct Case {
        int entry;              // alias field, AliasableNames order
        const char* alias;
        int twin;               // a second field given the same text (any case), -1 none
        bool byChange;          // as typed (the change handler) or by the check (Enter, ok)
        const char* error;
        int focus;              // field focused, -1 none
        int highlighted;        // field highlighted, -1 none
    } cases[] = {
        {0, "S11", -1, false, "Illegal alias", 0, 0},       // another variable's name
        {9, "pi", -1, false, "Illegal alias", 9, 9},        // a constant word
        {2, "1x", -1, true, "Illegal variable name", 2, 2},
        {3, "a-b", -1, true, "Illegal variable name", 3, 3},
        {4, "a", 10, false, "Illegal multiple use of alias name", 10, 4},
        {5, "in put", 18, false, "Illegal multiple use of alias name", 18, 5},  // blanks do not count
        {17, "", -1, true, "", -1, -1},
        {0, "gain", -1, false, "no Errors", -1, -1},
    };
    for (const Case& c : cases) {
        Editor = TExpressionEditor{};
        Editor.Fields.Formula = "1";
        Editor.Fields.SubExpressions.fill("1");
        Alias(c.entry) = c.alias;
        if (c.twin >= 0) Alias(c.twin) = c.byChange ? c.alias : RemoveBlanksUpper(c.alias);
        Editor.AliasChanged();
        if (!c.byChange) Editor.ValidateAliases();
        EXPECT_EQ(Editor.Error2, c.error) << c.alias;
        EXPECT_EQ(Editor.ErrorFlag, c.focus >= 0) << c.alias;
        if (c.focus >= 0) {
            EXPECT_EQ(Editor.Focus.Control, TEditorControl::Alias) << c.alias;
            EXPECT_EQ(Editor.Focus.Index, c.focus) << c.alias;
        }
        for (int m = 0; m < EditorAliasCount; ++m) EXPECT_EQ(Editor.AliasHighlighted[size_t(m)], m == c.highlighted) << c.alias << " " << m;
    }
    // The typed aliases reach the program state and the parser.
    EXPECT_EQ(Scripting.CustomAliases[0], "gain");
}

TEST_F(ExpressionEditor, SubExpressionsCompileFirstAndInOrder) {
    Scripting.CustomExpressions[1] = "5";
    InitCustomParser();
    Editor.Fields.SubExpressions.fill("1");
    Editor.Fields.Formula = "sub2 + 1";
    Sub(1) = "3";
    Sub(2) = "sub1*2";  // an earlier sub-expression's value
    EXPECT_TRUE(Editor.CompileAll());
    EXPECT_EQ(Editor.Error2, "no Errors");
    EXPECT_TRUE(Display.RedrawRequested);

    // A broken Sub1 stops everything after it: the formula keeps its program ("sub2 + 1", with
    // every argument 0), and a broken Sub3 is not reported.
    Sub(1) = "1+*2";
    Sub(3) = "((";
    Editor.Fields.Formula = "7";
    EXPECT_FALSE(Editor.CompileAll());
    EXPECT_EQ(Editor.Error1, "Sub1:  1+");
    EXPECT_EQ(Editor.Error2, "Syntax error in expression");
    EXPECT_TRUE(Editor.SubHighlighted[0]);
    EXPECT_FALSE(Editor.SubHighlighted[2]);
    EXPECT_EQ(SlotValue(CustomTraceSlot(2)).Re, 1);

    // Control characters of a pasted text are no part of the formula.
    Sub(1) = "2\r\n";
    Sub(3) = "1";
    Editor.Fields.Formula = "S21 +* 1";
    EXPECT_FALSE(Editor.CompileAll());
    EXPECT_EQ(Editor.Error1, "S21 +");
    EXPECT_TRUE(Editor.FormulaHighlighted);
    EXPECT_FALSE(Editor.SubHighlighted[0]);
    Editor.Fields.Formula = "sub1";
    EXPECT_TRUE(Editor.CompileAll());
    EXPECT_FALSE(Editor.FormulaHighlighted);
}

TEST_F(ExpressionEditor, CompileRefillsTheNoiseSpace) {
    Editor.Fields.Formula = "1";
    Editor.Fields.SubExpressions.fill("1");
    Editor.CompileAll();
    double previous = -1;
    bool differ = false;
    for (int i = 0; i < 4; ++i) {
        const double m = AbsComplex(Sweep.DataSpaces[98 * 4 + size_t(i)]);
        EXPECT_LT(m, 1);
        differ = differ || (previous >= 0 && m != previous);
        previous = m;
    }
    EXPECT_TRUE(differ);
}

TEST_F(ExpressionEditor, ActivationStoreAndClose) {
    Scripting.CustomExpressions[1] = "S21*2";
    Scripting.CustomExpressions[6] = "42";
    Scripting.CustomAliases[8] = "answer";
    Traces.CustomTraceCaptions[2] = "Gain";
    ASSERT_TRUE(Editor.Activate());
    EXPECT_EQ(Editor.Fields.Formula, "S21*2");
    EXPECT_EQ(Sub(1), "42");
    EXPECT_EQ(Alias(8), "answer");
    EXPECT_EQ(Editor.Fields.Caption, "Gain");
    EXPECT_EQ(Editor.WindowCaption(), "Enter Expression 2 for trace 3:");
    EXPECT_EQ(Editor.Error2, "");
    // A later activation keeps what was typed.
    Editor.Fields.Formula = "answer*3";
    EXPECT_FALSE(Editor.Activate());
    EXPECT_EQ(Editor.Fields.Formula, "answer*3");

    Editor.Fields.Caption = "a long caption";
    Editor.StoreAll();
    EXPECT_EQ(Scripting.CustomExpressions[1], "answer*3");
    EXPECT_EQ(Traces.CustomTraceCaptions[2], "a long c");

    // "ok" is refused while aliases repeat; nothing is stored then.
    Alias(0) = "x";
    Alias(1) = "X";
    Editor.Fields.Formula = "9";
    EXPECT_FALSE(Editor.Commit());
    EXPECT_EQ(Scripting.CustomExpressions[1], "answer*3");
    EXPECT_EQ(Editor.Tag, 1);
    Alias(1).clear();
    Editor.AliasChanged();
    Editor.Fields.Caption.clear();
    ASSERT_TRUE(Editor.Commit());
    EXPECT_EQ(Scripting.CustomExpressions[1], "9");
    EXPECT_EQ(Editor.Fields.Caption, "Cus2");  // an empty caption becomes the default one
    EXPECT_EQ(Traces.CustomTraceCaptions[2], "Cus2");
    EXPECT_EQ(Editor.Tag, 0);
    EXPECT_EQ(Editor.StatusText(), "Trace3: 9");
    EXPECT_EQ(SlotValue(CustomTraceSlot(2)).Re, 9);
}

TEST_F(ExpressionEditor, CaptionReachesTheMainWindowOnlyForATrace) {
    Editor.Fields.Caption = "";
    EXPECT_TRUE(Editor.CaptionChanged());
    EXPECT_EQ(Traces.CustomTraceCaptions[2], "Cus2");
    Editor.Fields.Caption = "twelve chars";
    EXPECT_TRUE(Editor.CaptionChanged());
    EXPECT_EQ(Traces.CustomTraceCaptions[2], "twelve c");
    Traces.CustomTraceOwner = 0;
    Editor.Fields.Caption = "other";
    EXPECT_FALSE(Editor.CaptionChanged());
    EXPECT_EQ(Traces.CustomTraceCaptions[2], "twelve c");
}

TEST_F(ExpressionEditor, SubExpressionRowCommands) {
    // Rows as alias:formula, 1..10.
    auto rows = [this] {
        std::string s;
        for (int k = 1; k <= 10; ++k) s += Alias(SubAliasEntry(k)) + ":" + Sub(k) + (k < 10 ? " " : "");
        return s;
    };
    auto reset = [this] {
        Editor = TExpressionEditor{};
        Editor.Fields.Formula = "1";
        for (int k = 1; k <= 10; ++k) Sub(k) = std::to_string(k);
        Alias(SubAliasEntry(2)) = "b";
        Alias(SubAliasEntry(3)) = "c";
    };
    struct Case {
        const char* name;
        void (*run)(TExpressionEditor&);
        const char* expected;
    } cases[] = {
        {"insert 2", [](TExpressionEditor& e) { e.InsertRow(2); }, ":1 :1 b:2 c:3 :4 :5 :6 :7 :8 :9"},
        {"insert 10", [](TExpressionEditor& e) { e.InsertRow(10); }, ":1 b:2 c:3 :4 :5 :6 :7 :8 :9 :10"},
        {"insert, Sub10 named",
         [](TExpressionEditor& e) {
             e.Fields.Aliases[size_t(SubAliasEntry(10))] = "z";
             e.InsertRow(2);
         },
         ":1 b:2 c:3 :4 :5 :6 :7 :8 :9 z:10"},
        {"delete 2", [](TExpressionEditor& e) { e.DeleteRow(2); }, ":1 c:3 :4 :5 :6 :7 :8 :9 :10 :1"},
        {"cut 3, paste 5",
         [](TExpressionEditor& e) {
             e.CutRow(3);
             e.PasteRow(5);
         },
         ":1 b:2 :1 :4 c:3 :6 :7 :8 :9 :10"},
        {"paste onto a named row",
         [](TExpressionEditor& e) {
             e.CutRow(3);
             e.PasteRow(2);
         },
         ":1 b:2 c:3 :4 :5 :6 :7 :8 :9 :10"},
        {"paste onto itself",
         [](TExpressionEditor& e) {
             e.CutRow(4);
             e.PasteRow(4);
         },
         ":1 b:2 c:3 :4 :5 :6 :7 :8 :9 :10"},
        {"paste without cut", [](TExpressionEditor& e) { e.PasteRow(4); }, ":1 b:2 c:3 :4 :5 :6 :7 :8 :9 :10"},
        {"cut 2, swap 3",
         [](TExpressionEditor& e) {
             e.CutRow(2);
             e.SwapRow(3);
         },
         ":1 c:3 b:2 :4 :5 :6 :7 :8 :9 :10"},
    };
    for (const Case& c : cases) {
        reset();
        c.run(Editor);
        EXPECT_EQ(rows(), c.expected) << c.name;
    }
    // The moved aliases are the parser's: the formula can use "c" where it now is.
    reset();
    Editor.InsertRow(1);
    EXPECT_EQ(Scripting.CustomAliases[size_t(SubAliasEntry(4))], "c");
    EXPECT_EQ(Scripting.CustomExpressions[6 + 3], "3");
}

TEST_F(ExpressionEditor, ClearCommands) {
    for (int n = 1; n <= 6; ++n) Scripting.CustomExpressions[size_t(n - 1)] = std::to_string(10 * n);
    Traces.CustomTraceCaptions[5] = "five";
    InitCustomParser();
    Editor.Activate();
    Alias(0) = "thru";
    Editor.Fields.Caption = "mine";
    Editor.ClearThis();
    EXPECT_EQ(Editor.Fields.Formula, "1");
    EXPECT_EQ(Alias(0), "");
    EXPECT_EQ(Editor.Fields.Caption, "");
    EXPECT_EQ(Scripting.CustomAliases[0], "");
    EXPECT_EQ(Scripting.CustomExpressions[4], "50");  // other traces keep theirs
    EXPECT_EQ(SlotValue(CustomTraceSlot(5)).Re, 50);

    Editor.ClearAll();
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(Scripting.CustomExpressions[size_t(n - 1)], "1") << n;
        EXPECT_EQ(Traces.CustomTraceCaptions[size_t(n)], "Cus" + std::to_string(n)) << n;
        // Every trace evaluates as its formula says, not as a slot without a program.
        EXPECT_TRUE(CustomParser->IsCompiled(CustomTraceSlot(n))) << n;
        EXPECT_EQ(SlotValue(CustomTraceSlot(n)).Re, 1) << n;
    }
}

TEST_F(ExpressionEditor, TemplatesCompile) {
    Editor.Activate();
    for (int i = 0; i < int(ExpressionTemplates.size()); ++i) {
        const TExpressionTemplate& t = ExpressionTemplates[size_t(i)];
        const bool copy = Editor.ApplyTemplate(i);
        EXPECT_EQ(copy, t.CopyToClipboard) << t.Item;
        EXPECT_EQ(Editor.Error2, "no Errors") << t.Item << ": " << Editor.Error1;
        EXPECT_EQ(Editor.Fields.Formula, t.Formula) << t.Item;
        EXPECT_EQ(Editor.Fields.Caption, t.Caption) << t.Item;
        EXPECT_EQ(Scripting.CustomExpressions[1], t.Formula) << t.Item;
    }
    Editor.ApplyTemplate(5);  // "Embed 1-port"
    EXPECT_EQ(Alias(SubAliasEntry(4)), "t22");
    EXPECT_EQ(Scripting.CustomAliases[size_t(SubAliasEntry(1))], "t11");
    EXPECT_EQ(Sub(2), "1");
    EXPECT_EQ(Traces.CustomTraceCaptions[2], "e11");
    // S11 passes unchanged through the ideal embedding network.
    Scripting.CustomArgs[size_t(CustomVariableIndex("S11"))] = {0.3, -0.4};
    for (int k = 1; k <= 4; ++k) {
        TComplex v;
        CustomParser->Evaluate(CustomSubSlot(k), Scripting.CustomArgs, v);
        Scripting.CustomArgs[size_t(CustomVariableIndex("sub1")) + size_t(k - 1)] = v;
    }
    const TComplex r = SlotValue(CustomTraceSlot(2));
    EXPECT_DOUBLE_EQ(r.Re, 0.3);
    EXPECT_DOUBLE_EQ(r.Im, -0.4);

    // The velocity factor names Sub1 "l" and keeps its formula.
    Sub(1) = "0.5";
    Editor.ApplyTemplate(3);
    EXPECT_EQ(Alias(SubAliasEntry(1)), "l");
    EXPECT_EQ(Sub(1), "0.5");
}

TEST_F(ExpressionEditor, LoadTakesTheFileAndChecksIt) {
    const std::string name = ProgramFolder() + "editor-load.mth";
    TExpressionSet file;
    file.Formula = "S21*k";
    file.Caption = "loaded";
    file.Aliases[SubAliasEntry(1)] = "k";
    file.SubExpressions.fill("2");
    ASSERT_TRUE(WriteMthFile(name, file));
    EXPECT_FALSE(Editor.LoadFile(name + ".missing"));
    ASSERT_TRUE(Editor.LoadFile(name));
    EXPECT_EQ(Editor.Fields.Formula, "S21*k");
    EXPECT_EQ(Editor.Fields.Caption, "loaded");
    EXPECT_EQ(Scripting.CustomAliases[size_t(SubAliasEntry(1))], "k");
    EXPECT_EQ(Editor.Error2, "no Errors");
}
