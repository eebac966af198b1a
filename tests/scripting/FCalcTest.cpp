#include "scripting/FCalc.h"

#include "scripting/FLParser.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/ScriptingViews.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace quib;

namespace {

std::vector<std::pair<std::string, std::string>> Rows(const QTreeWidget* list) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.push_back({list->topLevelItem(i)->text(0).toStdString(), list->topLevelItem(i)->text(1).toStdString()});
    return rows;
}

// The colour of the history line that reads Text; black when there is none.
QColor LineColor(const QTextEdit* history, const QString& text) {
    for (QTextBlock b = history->document()->begin(); b.isValid(); b = b.next())
        if (b.text() == text) return b.begin().fragment().charFormat().foreground().color();
    return Qt::black;
}

void Type(QPlainTextEdit* box, const char* text) {
    box->setPlainText(QString::fromLatin1(text));
    QTest::keyClick(box, Qt::Key_Return);
}

}  // namespace

TEST(FCalcWindow, EvaluatesTheCommandBoxIntoHistoryAndWorkspace) {
    TFCalc calc;
    calc.show();
    EXPECT_TRUE(Scripting.CalcWindowActive);
    EXPECT_EQ(CalcWindow, &calc);

    Type(calc.InputString, "a = 1; b = a+1; x := a*b");
    EXPECT_TRUE(calc.InputString->toPlainText().isEmpty());
    const std::vector<std::pair<std::string, std::string>> rows{{"a", "1"}, {"b", "2"}, {"x", "a*b"}};
    EXPECT_EQ(Rows(calc.ListView1), rows);
    EXPECT_EQ(LineColor(calc.Output, ">> a = 1"), QColor(Qt::blue));
    EXPECT_TRUE(calc.Output->toPlainText().contains("b =\n\n     2"));

    // An evaluation error stops the batch and keeps the box's text.
    Type(calc.InputString, "c = 1/0; d = 4");
    EXPECT_EQ(calc.InputString->toPlainText().toStdString(), "c = 1/0; d = 4");
    EXPECT_EQ(LineColor(calc.Output, "Floating point division by zero"), QColor(Qt::red));
    EXPECT_EQ(Rows(calc.ListView1).size(), 3u);

    // Up with an empty box brings the last input back; Down empties the box.
    calc.InputString->clear();
    QTest::keyClick(calc.InputString, Qt::Key_Up);
    EXPECT_EQ(calc.InputString->toPlainText().toStdString(), "c = 1/0; d = 4");
    QTest::keyClick(calc.InputString, Qt::Key_Down);
    EXPECT_TRUE(calc.InputString->toPlainText().isEmpty());

    Type(calc.InputString, "help");
    EXPECT_EQ(LineColor(calc.Output, "  e^(j*pi)+1"), QColor(0, 128, 0));
    Type(calc.InputString, "reset");
    EXPECT_EQ(calc.ListView1->topLevelItemCount(), 0);

    QTest::keyClick(&calc, Qt::Key_Escape);
    EXPECT_FALSE(calc.isVisible());
    EXPECT_FALSE(Scripting.CalcWindowActive);
    EXPECT_EQ(Scripting.FCalcBounds.Width, calc.width());
}

namespace {

class FLParserWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Traces.MarkerEnabled[1] = true;
        Traces.MarkerFreq[1] = 14234567.891;
        Sweep.FStart = 1e6;
        Sweep.FStop = 60e6;
        Owner = std::make_unique<QWidget>();
        Form = new TFLParser(Owner.get());
    }
    void TearDown() override { Owner.reset(); }

    test::TRecordingRealtimeLabelView Label;
    std::unique_ptr<QWidget> Owner;
    TFLParser* Form = nullptr;
};

}  // namespace

TEST_F(FLParserWindow, LabelFollowsTheSettings) {
    std::string text;
    Form->EvaluateToText(text);
    EXPECT_EQ(text, "Marker1 @14234567.9 Hz");
    EXPECT_EQ(Label.Text, text);
    // The calculator behind it was made for the label: hidden, owned by the same window, silent.
    ASSERT_NE(CalcWindow, nullptr);
    EXPECT_EQ(CalcWindow->parentWidget(), Owner.get());
    EXPECT_FALSE(CalcWindow->isVisible());
    EXPECT_TRUE(CalcWindow->Output->toPlainText().isEmpty());

    Form->show();
    EXPECT_EQ(Form->EExpr->text().toStdString(), "m(1)");
    EXPECT_EQ(Form->CDigs->currentIndex(), 8);
    Form->CMode->setCurrentIndex(2);
    Form->CDigs->setCurrentIndex(2);
    Form->EPre->setText("f = ");
    EXPECT_EQ(Scripting.RealtimePar.Digits, 3);
    EXPECT_EQ(Label.Text, "f = 14200000 + i*0 Hz");

    Form->ComboColor->setCurrentIndex(3);
    EXPECT_EQ(Scripting.LParserColor, 3);
    EXPECT_EQ(Label.Refreshes, 1);

    // Enter checks the statement and shows the outcome in the status bar.
    Form->EExpr->setText("m(2)");
    QTest::keyClick(Form->EExpr, Qt::Key_Return);
    EXPECT_EQ(Scripting.RealtimePar.Expr, "m(2)");
    EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString(), "Error in Expression");
    EXPECT_EQ(Form->LErr->text().toStdString(), "Marker not available!");
    EXPECT_EQ(Label.Text, "Error in Expression");
}
