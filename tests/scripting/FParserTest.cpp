#include "scripting/FParser.h"

#include "core/ProgramFolder.h"
#include "core/gui/WindowHelpers.h"
#include "instrument/InstrumentStartup.h"
#include "measure/CustomTraceEvaluation.h"
#include "scripting/parser/CustomParser.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/ScriptingViews.h"
#include "tests/support/TestDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace quib;

namespace {

std::string Text(const QLabel* label) { return label->text().toStdString(); }

std::string ReadText(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The editor of custom trace 1, shown by display trace 2, over three points of S21.
class FParserWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = 3;
        Sweep.Frequencies = {1e6, 2e6, 3e6};
        Sweep.DataSpaces.assign(99 * 3, TComplex{});
        for (int i = 0; i < 3; ++i) Sweep.DataSpaces[size_t(i)] = {0.1 * (i + 1), -0.2};
        Traces.CustomTraceNumber = 1;
        Traces.CustomTraceOwner = 2;
        InitCustomParser();
        Form = std::make_unique<TFParser>();
        Form->show();
    }
    void TearDown() override {
        Form.reset();
        CustomParser.reset();
    }

    test::TRecordingExpressionEditorView Main;
    std::unique_ptr<TFParser> Form;
};

}  // namespace

TEST_F(FParserWindow, CommittedExpressionDrivesTheCustomTrace) {
    EXPECT_EQ(Form->windowTitle().toStdString(), "Enter Expression 1 for trace 2:");
    EXPECT_EQ(Form->EExpr->toPlainText().toStdString(), "1");
    EXPECT_EQ(Form->ECaption->text().toStdString(), "Cus1");

    Form->ESA[1]->setText("k");
    Form->ESub[1]->setText("3");
    Form->EExpr->setPlainText("S21*k");
    Form->ECaption->setText("Tripled");
    EXPECT_EQ(Main.CaptionTrace, 2);
    EXPECT_EQ(Main.Caption, "Tripled");
    QTest::mouseClick(Form->BOK, Qt::LeftButton);

    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Scripting.CustomExpressions[0], "S21*k");
    EXPECT_EQ(Scripting.CustomExpressions[6], "3");
    EXPECT_EQ(Scripting.CustomAliases[8], "k");
    EXPECT_EQ(Traces.CustomTraceCaptions[1], "Tripled");
    EXPECT_EQ(Main.Status, "Trace2: S21*k");
    EXPECT_EQ(Main.Activations, 1);
    EXPECT_GE(Main.Refreshes, 1);

    EvaluateCustomTrace(1);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(Sweep.DataSpaces[33 * 3 + i].Re, 0.3 * double(i + 1), 1e-12) << i;
        EXPECT_NEAR(Sweep.DataSpaces[33 * 3 + i].Im, -0.6, 1e-12) << i;
    }

    // Shown again, it loads afresh from what was stored.
    Scripting.CustomExpressions[0] = "S21";
    Form->show();
    EXPECT_EQ(Form->EExpr->toPlainText().toStdString(), "S21");
    EXPECT_EQ(Form->ESA[1]->text().toStdString(), "k");
}

TEST_F(FParserWindow, RefusesToCloseWhileAliasesRepeat) {
    Form->A1->setText("x");
    Form->A2->setText("X");
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Text(Form->LErr2), "Illegal multiple use of alias name");
    EXPECT_NE(Form->A1->palette().color(QPalette::Base), Form->A1B->palette().color(QPalette::Base));

    Form->A2->setText("y");
    Form->ECaption->clear();
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Traces.CustomTraceCaptions[1], "Cus1");
    EXPECT_EQ(Main.Status, "Trace2: 1");
}

TEST_F(FParserWindow, EnterCompilesAndReportsTheError) {
    Form->EExpr->setPlainText("S21 +* 1");
    Form->EExpr->setFocus();
    QTest::keyClick(Form->EExpr, Qt::Key_Return);
    EXPECT_EQ(Form->EExpr->toPlainText().toStdString(), "S21 +* 1");  // no line break went in
    EXPECT_EQ(Text(Form->LErr1), "S21 +");
    EXPECT_EQ(Text(Form->LErr2), "Syntax error in expression");

    Form->ESub[2]->setText("(*");
    QTest::keyClick(Form->ESub[2], Qt::Key_Return);
    EXPECT_EQ(Text(Form->LErr1), "Sub2:  (");

    Form->ESub[2]->setText("2");
    Form->EExpr->setPlainText("sub2*S21");
    QTest::keyClick(Form->EExpr, Qt::Key_Enter);
    EXPECT_EQ(Text(Form->LErr2), "no Errors");
    EXPECT_EQ(Scripting.CustomExpressions[0], "sub2*S21");
}

TEST_F(FParserWindow, SaveAndLoadThroughTheDialogs) {
    const std::string dir = ProgramFolder();
    Form->EExpr->setPlainText("S21*2");
    Form->ECaption->setText("Double");
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(dir + "trace.txt");
        Form->BSaveClick();
    }
    // The name asked about and the name written are both the ".mth" one.
    const std::string saved = ReadText(dir + "trace.mth");
    EXPECT_EQ(saved.substr(0, 15), "S21*2\r\nDouble\r\n");

    Form->EExpr->setPlainText("S11");
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(dir + "trace.mth").AnswerMessage("File " + dir + "trace.mth exists.", mrCancel, "Warning");
        Form->BSaveClick();
    }
    EXPECT_EQ(ReadText(dir + "trace.mth"), saved);

    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(dir + "trace.mth");
        Form->BLoadClick();
    }
    EXPECT_EQ(Form->EExpr->toPlainText().toStdString(), "S21*2");
    EXPECT_EQ(Form->ECaption->text().toStdString(), "Double");
}

TEST_F(FParserWindow, ClearAsksFirst) {
    Form->ESub[4]->setText("4");
    Form->A[3]->setText("m");
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("This command will delete this custom expression and all sub-expressions!!!", mrCancel,
                              "Clear Command");
        Form->ClearThisClick();
    }
    EXPECT_EQ(Form->ESub[4]->text().toStdString(), "4");
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Do you really want to clear the complete form?", mrOk, "Clear Command");
        Form->ClearThisClick();
    }
    EXPECT_EQ(Form->ESub[4]->text().toStdString(), "1");
    EXPECT_EQ(Form->A[3]->text().toStdString(), "");
    EXPECT_GE(Main.Refreshes, 1);
}

TEST_F(FParserWindow, SubRowsFollowTheWindowHeight) {
    Form->resize(660, 470);
    for (int k = 1; k <= 10; ++k) EXPECT_FALSE(Form->ESub[k]->isHidden()) << k;
    Form->resize(660, 300);
    EXPECT_FALSE(Form->ESub[1]->isHidden());
    EXPECT_TRUE(Form->ESub[10]->isHidden());
    EXPECT_GE(Form->EExpr->height(), 28);
    EXPECT_LE(Form->PSub->geometry().bottom(), Form->Panel->y());
}
