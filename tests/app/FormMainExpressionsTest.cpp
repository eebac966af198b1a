#include "app/FormMain.h"

#include "display/diagrams/DiagramCanvas.h"
#include "scripting/FCalc.h"
#include "scripting/FLParser.h"
#include "scripting/FParser.h"
#include "scripting/parser/CustomParser.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>

using namespace quib;

namespace {

class FormMainExpressions : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TFormMain>();
        Form->resize(800, 600);
        Form->show();
        Form->InitLibUSBAndDataSpaces();
    }
    void TearDown() override {
        Form.reset();
        CustomParser.reset();
    }
    std::unique_ptr<TFormMain> Form;
};

}  // namespace

TEST_F(FormMainExpressions, CustomSourceOpensTheEditorAndCommitsTheOneBefore) {
    ASSERT_NE(FParser, nullptr);
    EXPECT_FALSE(FParser->isVisible());
    Form->PopupTrace = 2;
    Form->SourceItemClick(33);  // custom trace 1 on display trace 2
    ASSERT_TRUE(FParser->isVisible());
    EXPECT_EQ(FParser->windowTitle().toStdString(), "Enter Expression 1 for trace 2:");
    FParser->EExpr->setPlainText("S21*5");
    FParser->ECaption->setText("Five");
    EXPECT_EQ(Form->TraceSourceLabels[2]->text().toStdString(), "Five");

    // Choosing another custom source takes the edited expression over first.
    Form->PopupTrace = 3;
    Form->SourceItemClick(34);
    EXPECT_EQ(Scripting.CustomExpressions[0], "S21*5");
    EXPECT_EQ(Traces.CustomTraceCaptions[1], "Five");
    ASSERT_TRUE(FParser->isVisible());
    EXPECT_EQ(FParser->windowTitle().toStdString(), "Enter Expression 2 for trace 3:");
    EXPECT_EQ(FParser->EExpr->toPlainText().toStdString(), "1");

    FParser->EExpr->setPlainText("S11");
    FParser->BOKClick();
    EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString(), "Trace3: S11");
    EXPECT_EQ(Form->TraceSourceLabels[2]->text().toStdString(), "Five");
    EXPECT_EQ(Form->TraceSourceLabels[3]->text().toStdString(), "Cus2");
    EXPECT_EQ(Form->TraceSourceLabels[3]->toolTip().toStdString(), "Trace 3: Cust. 2: S11");

    // A double click on a trace that shows a sub-expression opens the editor as well.
    Traces.TraceType[4] = 74;
    Traces.CustomTraceNumber = 0;
    Form->LTraceDblClick(4);
    EXPECT_EQ(Traces.CustomTraceNumber, 1);
    EXPECT_TRUE(FParser->isVisible());
}

TEST_F(FormMainExpressions, RealtimeLabelFollowsTheMarkerReadouts) {
    EXPECT_TRUE(Form->LParser->isHidden());
    Traces.MarkerEnabled[1] = true;
    Traces.MarkerFreq[1] = 2.5e6;
    Form->RealtimeExpressionEvaluator2Click();
    EXPECT_FALSE(Form->LParser->isHidden());
    EXPECT_TRUE(Scripting.LParIsOn);
    ASSERT_NE(FLParser, nullptr);
    EXPECT_TRUE(FLParser->isVisible());
    EXPECT_EQ(Form->LParser->text().toStdString(), "Marker1 @2500000 Hz");

    Traces.MarkerFreq[1] = 3e6;
    Form->UpdateMarkerReadouts();
    EXPECT_EQ(Form->LParser->text().toStdString(), "Marker1 @3000000 Hz");

    Scripting.LParserColor = 2;
    Form->UpdateLabels();
    EXPECT_EQ(Form->LParser->palette().color(QPalette::WindowText), QColorOf(Traces.TraceColor[2]));

    Form->offLParserClick();
    EXPECT_TRUE(Form->LParser->isHidden());
    EXPECT_FALSE(FLParser->isVisible());
    Traces.MarkerFreq[1] = 4e6;
    Form->UpdateMarkerReadouts();  // a hidden label is not evaluated
    EXPECT_EQ(Form->LParser->text().toStdString(), "Marker1 @3000000 Hz");
}

TEST_F(FormMainExpressions, CalculatorFromTheToolsMenu) {
    ASSERT_NE(Form->ComplexCalculator1, nullptr);
    EXPECT_EQ(Form->ComplexCalculator1->text().toStdString(), "Com&plex Calculator");
    Form->ComplexCalculator1->trigger();
    ASSERT_NE(CalcWindow, nullptr);
    EXPECT_TRUE(CalcWindow->isVisible());
    EXPECT_TRUE(Scripting.CalcWindowActive);
    TFCalc* first = CalcWindow;
    CalcWindow->close();
    Form->ComplexCalculator1Click();
    EXPECT_EQ(CalcWindow, first);  // one calculator for the whole run
}
