/*
 * Drives the model-fitting window as a user would, by typing into fields, ticking boxes and
 * triggering menu actions, and then checks labels, fields and the global state behind them. The
 * first two tests build a window of their own; the others run on a fixture that prepares a sweep
 * with known S11 data before the window exists, so a fit has a known answer. Edits pass through
 * the window's change handlers into Tools and the fitting engine, whose results come back as field
 * texts and messages. Because that state is global, order matters: sweep first, then window, and
 * the window is destroyed before the engine is reset.
 */
#include "tools/FFit.h"

#include "core/Analysis.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/gui/WheelEdit.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/FitFixture.h"
#include "tests/support/FakeSpecHost.h"
#include "tools/FormSpec.h"
#include "tools/ModelFile.h"
#include "tools/ModelFit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace quib;
using namespace quib::test;

namespace {

std::string Text(const QLabel* label) { return label->text().toStdString(); }
std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
// A text that does not parse is recorded as a failure, but the test goes on with whatever v then
// holds, so a second failure on the same field may just be a consequence.
double Value(const QLineEdit* edit) {
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(edit->text().toStdString(), v)) << edit->text().toStdString();
    return v;
}

// The value is set before the window is built because the constructor fills the fields from Tools.
// OptVal counts from 0 and EV from 1, so OptVal[3] appears in EV[4]. A positive value has a blank
// where the minus sign would stand, which keeps the texts 20 characters long.
TEST(FFit, ValueFieldsShowTheModelValues) {
    Tools.OptVal[3] = -2.5e-12;
    TFFit form;
    EXPECT_EQ(form.EV[1]->text().toStdString(), " 1.000000000000E-008");
    EXPECT_EQ(form.EV[2]->text().toStdString(), " 1.000000000000E+000");
    EXPECT_EQ(form.EV[4]->text().toStdString(), "-2.500000000000E-012");
    EXPECT_EQ(form.D[1]->text().toStdString(), "1.0E-009");
    EXPECT_EQ(form.windowTitle().toStdString(), "Optimizer - Model Fitting Tool");
    // The first eight characters of the message are skipped, so the check covers just the text
    // after them.
    EXPECT_EQ(form.SB->currentMessage().toStdString().substr(8), " : Model loaded from QUCommon.ini");
}

// The window is held by pointer so that it can be destroyed halfway through, to test reading
// parameters when no window exists.
TEST(FFit, ExpressionsReadTheCurrentFieldValues) {
    auto form = std::make_unique<TFFit>();
    struct Case { int32_t index; const char* text; double expected; } cases[] = {
        {1, nullptr, 1e-8},        // as filled from the settings
        {2, nullptr, 1},
        {3, "2.5", 2.5},           // what the user typed counts at once
        {10, " -1E3 ", -1000},
        {5, "12 pF", 7},           // no number: the caller's value stays
        {0, nullptr, 7},           // no such field
        {11, nullptr, 7},
    };
    for (const auto& c : cases) {
        if (c.text) form->EV[c.index]->setText(c.text);
        // Starting from {7, 3} makes a refusal visible: a bad index or text leaves 7 in the real
        // part, while the imaginary part must come back as 0 in either case.
        TComplex z{7, 3};
        GetFitParameterValue(c.index, z);
        EXPECT_DOUBLE_EQ(z.Re, c.expected) << c.index;
        EXPECT_EQ(z.Im, 0) << c.index;
    }

    // Without the window there is nothing to read.
    form.reset();
    // Destroying the window must also clear the global pointer, since GetFitParameterValue can be
    // called at a time when no window is open.
    EXPECT_EQ(FFit, nullptr);
    TComplex z{7, 3};
    GetFitParameterValue(2, z);
    EXPECT_EQ(z.Re, 7);
}

// The window over a sweep whose S11 is a series circuit of 12 ohms, 330 nH and 47 pF.
class FFitWindow : public TFitEngineTest {
protected:
    // These values resonate near 40.4 MHz, well inside the sweep, so the data hold both a
    // capacitive and an inductive stretch and can pin down L and C separately.
    static constexpr double R = 12, L = 330e-9, Cap = 47e-12;
    void SetUp() override {
        TFitEngineTest::SetUp();
        // Must come before the S11 block is filled, because it allocates the data spaces and sets
        // them to zero. The 201 points lie 495 kHz apart.
        LinearSweep(201, 1e6, 100e6);
        for (int i = 0; i < 201; ++i) Block(1)[i] = SeriesRLC(Sweep.Frequencies[size_t(i)], R, L, Cap);
        Form = std::make_unique<TFFit>();
        // Shown, as a user sees it: it has come to the front and filled itself before the test
        // types into it.
        Form->show();
        QCoreApplication::processEvents();
    }
    // The window goes first, so it is no longer alive when the base class frees the parsers and
    // clears the hooks.
    void TearDown() override {
        Form->hide();
        Form.reset();
        TFitEngineTest::TearDown();
    }
    // The series model with its three values thirty per cent off, each optimised.
    void SeriesModel() {
        TFFit& f = *Form;
        // The same circuit that SeriesRLC computed the data from, so the right values bring the
        // figure of merit close to zero.
        f.EExpr->setText("z2s(r+i*w*l+1/(i*w*c))");
        const char* aliases[3] = {"r", "l", "c"};
        const double values[3] = {R * 1.3, L * 1.3, Cap * 1.3};
        // The window's rows count from 1, the local arrays from 0.
        for (size_t i = 1; i <= 3; ++i) {
            f.E[i]->setText(aliases[i - 1]);
            f.EV[i]->setText(QString::fromStdString(Format("%20.13e", {values[i - 1]})));
            // The step is a tenth of the start value, about 1.56 for 15.6 ohms and 4.3e-8 for 429
            // nH. The three values lie some eleven decades apart, so one common step could not
            // suit them all.
            f.D[i]->setText(QString::fromStdString(Format("%7.1e", {values[i - 1] / 10})));
            f.C[i]->setChecked(true);
        }
        // With the other rows unticked the search has exactly three variables; the call counts
        // expected by the tests below depend on that.
        for (size_t i = 4; i <= 10; ++i) f.C[i]->setChecked(false);
        f.CFit->setCurrentIndex(2);   // S11
        f.CDest->setCurrentIndex(2);  // Opt
    }
    std::unique_ptr<TFFit> Form;
};

TEST_F(FFitWindow, OptimizeFindsTheCircuit) {
    SeriesModel();
    Form->Optimize1->trigger();
    EXPECT_NEAR(Value(Form->EV[1]), R, R * 1e-4);
    EXPECT_NEAR(Value(Form->EV[2]), L, L * 1e-4);
    EXPECT_NEAR(Value(Form->EV[3]), Cap, Cap * 1e-4);
    // rfind with position 0 matches at the start of the text or not at all, so this is a test for
    // a prefix.
    EXPECT_EQ(Text(Form->LErr1).rfind("Figure of Merit = ", 0), 0u) << Text(Form->LErr1);
    EXPECT_NE(Text(Form->LErr1).find("  (should be as small as possible)"), std::string::npos);
    EXPECT_EQ(Text(Form->LErr2), "# function calls = " + IntToStr(FitRun.CallCounter));
    // Three variables need a start simplex of four points, so a count above 4 shows that the
    // search moved on from it.
    EXPECT_GT(FitRun.CallCounter, 4);
    EXPECT_TRUE(Form->LBusy->isHidden());
    EXPECT_TRUE(Form->PageControl1->isEnabled());
    // The model landed in its data space; its distance from the measurement is tiny.
    EXPECT_LT(ComputeRMSDistance("s11-opt"), 1e-6);
}

// With no variable to optimise the button computes the model once without counting a cost function
// call. The value is compared as text, so even a reformatting of the field would fail.
TEST_F(FFitWindow, NothingTickedOnlyRecalculates) {
    SeriesModel();
    for (size_t i = 1; i <= 10; ++i) Form->C[i]->setChecked(false);
    const std::string before = Text(Form->EV[1]);
    Form->BFitClick();
    EXPECT_EQ(Text(Form->LErr2), "# function calls = 0");
    EXPECT_EQ(Text(Form->EV[1]), before);
}

TEST_F(FFitWindow, EscapeStopsARunningOptimisation) {
    SeriesModel();
    // The key arrives with the first messages the cost function processes.
    QCoreApplication::postEvent(Form.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    Form->BFitClick();
    // The abort takes effect between steps, not between calls: four calls for the simplex of three
    // variables and at most three for the step in progress make 7.
    EXPECT_LE(FitRun.CallCounter, 4 + 3) << "the start simplex and the step under way";
    EXPECT_EQ(Tools.OptimizerAbort, 1);
    EXPECT_TRUE(Form->LBusy->isHidden());
    EXPECT_TRUE(Form->MainMenu->isEnabled());
    // The next run clears the flag and runs to its end.
    Form->BFitClick();
    EXPECT_EQ(Tools.OptimizerAbort, 0);
    EXPECT_NEAR(Value(Form->EV[1]), R, R * 1e-4);
}

// An illegal name or number is reported as soon as the text changes, so those cases only set a
// field. The duplicate alias and the constant's name are followed by Calculate, and the two
// compile errors by the handler that compiles.
TEST_F(FFitWindow, MessagesOfAliasesValuesAndExpressions) {
    SeriesModel();
    struct Case {
        const char* what;
        std::function<void(TFFit&)> change;
        // For a compile error this is the expression up to the place where compiling stopped:
        // r+nosuchname*2 gives r+nosuchname.
        const char* err1;
        // Null means that some message must appear but its wording is not fixed here.
        const char* err2;
    } cases[] = {
        {"alias typed that is no name", [](TFFit& f) { f.E[4]->setText("1x"); }, "", "Illegal name: 1x"},
        {"the same alias twice, in other case",
         [](TFFit& f) { f.A[3]->setText("L"); f.Calculate(true); }, "", "Illegal multiple use of alias name: l"},
        {"a constant's name", [](TFFit& f) { f.E[4]->setText("pi"); f.Calculate(true); }, "", "Illegal alias: pi"},
        {"a value that is no number", [](TFFit& f) { f.EV[2]->setText("abc"); }, "Error: Illegal numerical input: abc",
         ""},
        {"a step that is no number", [](TFFit& f) { f.D[2]->setText("x"); }, "Error: Illegal numeric Input: x", ""},
        {"the model does not compile",
         [](TFFit& f) { f.EExpr->setText("r+nosuchname*2"); f.EExprKeyPress(); }, "r+nosuchname", nullptr},
        {"a sub-expression does not compile", [](TFFit& f) { f.ES[4]->setText("(1"); f.CompileAll(); }, "(", nullptr},
    };
    for (const Case& c : cases) {
        SeriesModel();
        // SeriesModel writes to neither the sub-expressions nor the aliases below row 3, so what
        // an earlier case left there, such as 1x in row 4, has to be removed by hand. A
        // sub-expression that is not in use holds 1.
        for (size_t k = 1; k <= 20; ++k) {
            Form->A[k]->clear();
            Form->ES[k]->setText("1");
        }
        for (size_t i = 4; i <= 10; ++i) Form->E[i]->clear();
        Form->Calculate(true);
        // Proves that the form is free of errors before the change, so the messages checked
        // afterwards come from this case and not from the one before.
        ASSERT_EQ(Text(Form->LErr1).rfind("Figure of Merit = ", 0), 0u) << c.what << ": " << Text(Form->LErr2);
        c.change(*Form);
        EXPECT_EQ(Text(Form->LErr1), c.err1) << c.what;
        if (c.err2) EXPECT_EQ(Text(Form->LErr2), c.err2) << c.what;
        else EXPECT_FALSE(Text(Form->LErr2).empty()) << c.what;
    }
}

// The merit is cut off, not rounded: 0.0012389 shows as 0.00123, where rounding would give
// 0.00124.
TEST_F(FFitWindow, CalculateShowsTheMeritTruncated) {
    Form->EExpr->setText("x1");
    Form->E[1]->clear();
    Form->E[2]->clear();
    Form->EV[1]->setText("0");
    // Against a target of zero the error at each point is x1 itself, which makes the merit simply
    // 201 times x1 squared.
    Form->CFit->setCurrentIndex(0);  // ZERO
    Form->CDest->setCurrentIndex(2);
    // 201 points of x1^2: 0.0012389 needs x1^2 = 0.0012389 / 201.
    Form->EV[1]->setText(QString::fromStdString(Format("%20.13e", {std::sqrt(0.0012389 / 201)})));
    Form->Calculate(true);
    EXPECT_EQ(Text(Form->LErr1), "Figure of Merit = 0.00123  (should be as small as possible)");
    EXPECT_EQ(Text(Form->LErr2), "");
}

// A notch on a value adds or subtracts that row's step, while a notch on a step multiplies or
// divides it by ten.
TEST_F(FFitWindow, MouseWheelOnValuesAndSteps) {
    SeriesModel();
    Form->D[1]->setText("1.0E+000");
    Form->EV1MouseWheelUp(1);
    EXPECT_NEAR(Value(Form->EV[1]), R * 1.3 + 1, 1e-9);
    // The field changes at once but the recalculation is left to a timer. The test calls the
    // timer's handler itself instead of waiting for it.
    EXPECT_TRUE(Form->ValueWheelPending);
    Form->RTimerTimer();
    EXPECT_FALSE(Form->ValueWheelPending);
    EXPECT_EQ(FitX(1), Value(Form->EV[1])) << "recalculated with the new value";
    Form->EV1MouseWheelDown(1);
    Form->EV1MouseWheelDown(1);
    // Two notches down from 16.6 with a step of 1 give 14.6, one below the starting 15.6.
    EXPECT_NEAR(Value(Form->EV[1]), R * 1.3 - 1, 1e-9);
    Form->D[5]->setText("1.0E+000");
    // Ten notches take the step from 1 to 1E+010, and the one down after them leads back to
    // 1E+009.
    for (int n = 0; n < 10; ++n) Form->D1MouseWheelUp(5);
    EXPECT_EQ(Text(Form->D[5]), "1.0E+010");
    Form->D1MouseWheelDown(5);
    EXPECT_EQ(Text(Form->D[5]), "1.0E+009");
}

TEST_F(FFitWindow, RowCommandsFromTheirMenus) {
    SeriesModel();
    Form->A[2]->setText("zl");
    Form->ES[2]->setText("i*w*l");
    // The row menus act on the row held in PopupRow, so it has to be set before an action is
    // triggered directly.
    Form->PopupRow = 2;
    Form->PopupSub->actions()[0]->trigger();  // "up"
    EXPECT_EQ(Text(Form->A[1]), "zl");
    EXPECT_EQ(Text(Form->ES[1]), "i*w*l");
    EXPECT_EQ(Text(Form->A[2]), "");
    EXPECT_EQ(Text(Form->ES[2]), "1");
    // The stored aliases count from 0, so entry 0 belongs to row 1.
    EXPECT_EQ(Tools.OptimizerSubAliases[0], "zl") << "the aliases went through their change handler";

    Form->PopupRow = 2;
    // Rows 2 and 3 move to 3 and 4, and row 2 is left free with the value 0.
    Form->PopupVars->actions()[2]->trigger();  // "insert line" on x2
    EXPECT_EQ(Text(Form->E[3]), "l");
    EXPECT_EQ(Text(Form->E[4]), "c");
    EXPECT_EQ(Text(Form->E[2]), "");
    EXPECT_EQ(Text(Form->EV[2]), " 0.000000000000E+000");
    // SeriesModel had unticked row 4, so this tick can only have come along with the entry c from
    // row 3.
    EXPECT_TRUE(Form->C[4]->isChecked());
    EXPECT_NEAR(FitX(3), L * 1.3, L * 1e-9) << "the moved value is in the model at once";

    Form->up1->trigger();  // "Move Subexpressions" "up": row 1 is occupied
    EXPECT_EQ(Text(Form->A[1]), "zl");
    // Moving all rows down works where moving up was refused, because here the last row is free.
    Form->down1->trigger();
    EXPECT_EQ(Text(Form->A[2]), "zl");
    EXPECT_EQ(Text(Form->A[1]), "");
}

TEST_F(FFitWindow, ClearAsksFirst) {
    SeriesModel();
    TTestDialogs dialogs;
    // The answers are used up in the order given: the first Clear is cancelled and must leave the
    // form alone, the second is confirmed.
    dialogs.AnswerMessage("Do you really want to clear the complete form?", mrCancel, "Clear Command")
        .AnswerMessage("Do you really want to clear the complete form?", mrOk, "Clear Command");
    Form->Clear1->trigger();
    EXPECT_EQ(Text(Form->E[1]), "r");
    Form->Clear1->trigger();
    // A cleared form is not a blank one: the expression and the steps become 1, so the model still
    // compiles and the steps are not zero.
    EXPECT_EQ(Text(Form->EExpr), "1");
    EXPECT_EQ(Text(Form->E[1]), "");
    EXPECT_EQ(Text(Form->EV[3]), " 0.000000000000E+000");
    EXPECT_EQ(Text(Form->D[3]), "1.0E+000");
    EXPECT_FALSE(Form->C[1]->isChecked());
    EXPECT_EQ(Text(Form->Ef2), "1300");
    EXPECT_EQ(Tools.OptIText, "Right-click to load\ra descriptive text\ror picture!");
}

// The splitter stops 5 pixels below the expression field and 10 pixels below sub-expression row
// 20, however far it is dragged.
TEST_F(FFitWindow, SplitterKeepsItsLimits) {
    Form->resize(640, 700);
    Form->show();
    QCoreApplication::processEvents();
    // Both limits are measured before the first move, so they do not depend on rows the splitter
    // has hidden.
    const int exprBottom = Form->EExpr->y() + Form->EExpr->height();
    const int row20Bottom = Form->A[20]->y() + Form->A[20]->height();
    Form->MoveSplitter(0);
    EXPECT_EQ(Form->B1->y(), exprBottom + 5);
    EXPECT_TRUE(Form->A[1]->isHidden()) << "every sub-expression row hidden";
    Form->MoveSplitter(5000);
    EXPECT_EQ(Form->B1->y(), row20Bottom + 10);
    EXPECT_FALSE(Form->A[20]->isHidden());
    // The position kept in the state is the limited one, not the 5000 asked for.
    EXPECT_EQ(Tools.OptSplitter, row20Bottom + 10);
    Form->hide();
}

TEST_F(FFitWindow, ModelFilesThroughTheMenus) {
    SeriesModel();
    Form->ES[1]->setText("i*w*l");
    Form->A[1]->setText("zl");
    const std::string file = ProgramFolder() + "series.mod";
    TTestDialogs dialogs;
    // The second save finds the file already there and asks, which uses up the message answer; the
    // open answer is left for loading.
    dialogs.AnswerSave(file).AnswerSave(file).AnswerMessage("exists.", mrCancel, "Warning").AnswerOpen(file);
    Form->SaveModel1->trigger();
    EXPECT_EQ(test::ReadFileBytes(file), ModelFileText(""));
    // Lines end in CR LF, and the leading one in the search text makes sure that the key starts a
    // line.
    EXPECT_NE(test::ReadFileBytes(file).find("\r\nOpt1SubA=zl\r\n"), std::string::npos);
    EXPECT_EQ(Files.ModelDir, ProgramFolder() + "*.mod");
    Form->SaveModel1->trigger();  // exists: cancelled

    // The fields are changed and stored first, so that what is found after loading can only have
    // come from the file.
    Form->EExpr->setText("1");
    Form->E[1]->setText("other");
    Form->A[1]->clear();
    Form->StoreModel();
    Form->Model1->trigger();
    EXPECT_EQ(Text(Form->EExpr), "z2s(r+i*w*l+1/(i*w*c))");
    EXPECT_EQ(Text(Form->E[1]), "r");
    EXPECT_EQ(Text(Form->A[1]), "zl");
    EXPECT_EQ(Form->SB->currentMessage().toStdString().substr(8), " : Model loaded from " + file);
    EXPECT_EQ(Text(Form->LErr1).rfind("Figure of Merit = ", 0), 0u) << "recalculated";

    // Dropped files: only the extension as written counts.
    Form->EExpr->setText("1");
    Form->StoreModel();
    const std::string upper = ProgramFolder() + "SERIES.MOD";
    // Both names hold the same bytes, so any difference in behaviour comes from the name alone.
    test::WriteFileBytes(upper, test::ReadFileBytes(file));
    // The first file in the list decides: with SERIES.MOD in front nothing is loaded, although a
    // valid series.mod follows.
    Form->DropFiles({upper, file});
    EXPECT_EQ(Text(Form->EExpr), "1");
    Form->DropFiles({file, upper});
    EXPECT_EQ(Text(Form->EExpr), "z2s(r+i*w*l+1/(i*w*c))");
}

TEST_F(FFitWindow, ModelTextSurvivesWithoutAPictureBesideIt) {
    Tools.OptIText = "series R L C";
    Tools.OptImage.clear();
    const std::string file = ProgramFolder() + "text.mod";
    // ModelFileText writes out the current state, so the text has to be set before this line and
    // replaced after it for the load to prove anything.
    test::WriteFileBytes(file, ModelFileText(""));
    Tools.OptIText = "other";
    ASSERT_TRUE(Form->LoadModel(file));
    EXPECT_EQ(Tools.OptIText, "series R L C");
    EXPECT_EQ(Form->ImageLabel->text().toStdString(), "series R L C");
}

// The menu's Optimize acts on the page in front, so these tests start with the spline page
// selected.
class FFitSplines : public FFitWindow {
protected:
    void SetUp() override {
        FFitWindow::SetUp();
        Form->PageControl1->setCurrentWidget(Form->TabSplines);
    }
};

TEST_F(FFitSplines, OptimizeFromTheMenuFitsTheSpline) {
    // A straight S11 and a quadratic spline of three points.
    for (int i = 0; i < 201; ++i) Block(1)[i] = {1e-9 * Sweep.Frequencies[size_t(i)], 0};
    Tools.OptSF = {1e6, 50.5e6, 100e6};
    Tools.OptSY = Tools.OptSZ = {0, 0, 0};
    Tools.OptSExpr = "S11";
    Tools.OptSMode = 0;
    Tools.OptSplineOrder = 2;
    // Values written straight to Tools reach the grid only through this call.
    Form->UpdateControls();
    ASSERT_EQ(Form->GridF.size(), 3u);
    // The grid shows frequencies in MHz with two decimals.
    EXPECT_EQ(Text(Form->GridF[1]), "50.50");
    Form->Optimize1->trigger();
    EXPECT_EQ(Text(Form->LSErr1).rfind("Y: n=", 0), 0u) << Text(Form->LSErr1);
    EXPECT_NEAR(Value(Form->GridY[1]), 0.0505, 1e-9);
    EXPECT_NEAR(Tools.OptSY[2], 0.1, 1e-9);
    EXPECT_TRUE(Form->LSBusy->isHidden());
    Form->Calculate1Click();  // the Distance page's command works from any page
    EXPECT_EQ(Form->LDist->count(), 1);
}

TEST_F(FFitSplines, GridCommands) {
    Tools.OptSF = {1e6, 2e6, 3e6, 4e6, 5e6};
    Tools.OptSY = {1, 2, 3, 4, 5};
    Tools.OptSZ = {0, 0, 0, 0, 0};
    Tools.OptSplineOrder = 2;
    Form->UpdateControls();
    Form->InsertGridLine(0);
    ASSERT_EQ(Tools.OptSF.size(), 6u);
    EXPECT_EQ(Text(Form->GridF[0]), Text(Form->GridF[1]));
    EXPECT_EQ(Tools.OptSF[0], Tools.OptSF[1]) << "the new row copies row 0";
    // The old last row has moved from index 4 to 5 with its value.
    EXPECT_EQ(Tools.OptSY[5], 5);
    Form->DeleteGridLine(0);
    EXPECT_EQ(Tools.OptSF, (TFloatArray{1e6, 2e6, 3e6, 4e6, 5e6}));
    Form->FillLinearGrid(4);
    EXPECT_EQ(Tools.OptSF[4], Sweep.FStop) << "the last row gets the sweep's stop";
    Form->GlobalFillLinearGrid();
    EXPECT_EQ(Tools.OptSF[0], Sweep.FStart);
    // Five points spread evenly over the sweep put the third one exactly in the middle.
    EXPECT_DOUBLE_EQ(Tools.OptSF[2], (Sweep.FStart + Sweep.FStop) / 2);

    // The list starts at two points, so the number of points is the index plus 2.
    Form->CSN->setCurrentIndex(0);  // two points
    Form->DeleteGridLine(0);
    EXPECT_EQ(Form->SB->currentMessage(), "Min. # bridge points reached, cannot delete point.");
    Form->CSN->setCurrentIndex(28);  // thirty
    Form->InsertGridLine(0);
    EXPECT_EQ(Form->SB->currentMessage(), "Max. # bridge points reached, cannot add point.");
    EXPECT_EQ(Form->GridF.size(), 30u);
}

TEST_F(FFitSplines, RoundingAndVisibility) {
    Tools.OptSF = {1e6, 2e6};
    Tools.OptSY = {1.1, 2};
    Tools.OptSZ = {5, 6};
    Tools.OptSMode = 0;
    Tools.OptSplineOrder = 2;
    Form->UpdateControls();
    // isHidden reads the field's own hidden flag, so the answer does not depend on whether the
    // window or page is on screen.
    EXPECT_TRUE(Form->GridZ[0]->isHidden()) << "mode 0 has no z values";
    EXPECT_EQ(Form->LDN->text(), "Mouse Wheel Increments");
    Form->RoundAllValues(3);
    EXPECT_EQ(Text(Form->GridY[0]), "1.09997558593750E+000");
    // The rounding is binary, not decimal: 1.1 times 8192 is 9011.2, and 9011 / 8192 is
    // 1.0999755859375. A double holds that exactly, so the comparison needs no tolerance.
    EXPECT_EQ(Tools.OptSY[0], 1.0999755859375) << "the reduced values count at once";
    EXPECT_EQ(Text(Form->GridZ[0]), " 5.000000000000E+000") << "hidden: not rounded";

    Form->CSOrder->setCurrentIndex(2);  // cubic
    EXPECT_EQ(Form->LDN->text(), "Derivative(s) last point");
    Form->CSMode->setCurrentIndex(1);
    EXPECT_FALSE(Form->GridZ[0]->isHidden());
    EXPECT_TRUE(Form->GridY[0]->isHidden());
}

// A grid field's error quotes the text that failed and makes the handler return false; the
// frequency limit's error has a fixed wording.
TEST_F(FFitSplines, ABadFieldStopsTheReading) {
    Tools.OptSF = {1e6, 2e6};
    Form->UpdateControls();
    Form->GridF[1]->setText("x2");
    EXPECT_FALSE(Form->EYP0Change());
    EXPECT_EQ(Text(Form->LSErr1), "Error: Illegal numerical input: x2");
    Form->ESF1->setText("nothing");
    EXPECT_EQ(Text(Form->LSErr1), "Illegal numeric Input");
}

TEST_F(FFitWindow, DistancePage) {
    // With S11 copied into the spline's block the difference is exactly zero at each point.
    for (int i = 0; i < 201; ++i) Block(FitSplineBlock)[i] = Block(1)[i];
    Form->PageControl1->setCurrentWidget(Form->TabNorm);
    Form->EDist->setText("s11-spline");
    // Return in the expression field computes the distance, just as the page's command does.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(Form->EDist, &enter);
    ASSERT_EQ(Form->LDist->count(), 1);
    EXPECT_EQ(Form->LDist->item(0)->text(), "|s11-spline| = 0.000E+000");
    EXPECT_EQ(Text(Form->LDErr2), "no Errors");

    // The model's x1 is not known to expressions on this page, so compiling stops there.
    Form->EDist->setText("s11+x1");
    Form->Calculate1Click();
    EXPECT_EQ(Form->LDist->count(), 1) << "no line for an expression that does not compile";
    EXPECT_EQ(Text(Form->LDErr1).rfind("s11+", 0), 0u);

    // Just the first point, at 1 MHz, is moved. The range of 0.5 to 1 MHz holds that point alone,
    // so the result is 2; over all 201 points it would be about 0.141.
    Block(1)[0].Re += 2;
    Form->CDFreq->setChecked(true);
    Form->CDFreqClick();
    Form->EDF1->setText("0.5");
    Form->EDF2->setText("1");
    Form->EDist->setText("s11-spline");
    Form->Calculate1Click();
    EXPECT_EQ(Form->LDist->item(1)->text(), "|s11-spline| = 2.000E+000");
    EXPECT_EQ(Tools.OptDistExpr, "s11-spline");
    Form->Clear4Click();
    EXPECT_EQ(Form->LDist->count(), 0);

    Form->EDF1->setText("bad");
    EXPECT_EQ(Text(Form->LDErr1), "Illegal numeric Input");
    // The remote request shows its range on the page.
    GetRMSDistance("s11", true, 3, 4.5);
    EXPECT_EQ(Text(Form->EDF1), "3");
    EXPECT_EQ(Text(Form->EDF2), "4.5");
    // Without a range the tick is removed, but the limits shown stay as they were, so 7 and 8 must
    // not appear.
    GetRMSDistance("s11", false, 7, 8);
    EXPECT_FALSE(Form->CDFreq->isChecked());
    EXPECT_EQ(Text(Form->EDF1), "3");
}

// The number of runs is limited to 1 to 5, so 0 counts as one and 9 as five. The work done is
// measured by how often the engine calls its message hook.
TEST_F(FFitWindow, RunFromSpecRunsOneToFiveTimes) {
    SeriesModel();
    for (size_t i = 1; i <= 10; ++i) Form->C[i]->setChecked(false);
    int pumps = 0;
    const auto runs = [&](int32_t count) {
        pumps = 0;
        FitHooks.ProcessMessages = [&pumps] { ++pumps; };
        std::array<double, 10> values{R, L, Cap}, steps{1, 1, 1};
        // Nothing is optimised, so the runs all do the same work and their counts can be compared
        // exactly.
        std::array<bool, 10> optimise{};
        Form->RunFromSpec(count, values, steps, optimise, "z2s(r+i*w*l+1/(i*w*c))", 2);
        return pumps;
    };
    runs(1);  // the values reach their fields (each recalculates once)
    const int once = runs(1);
    EXPECT_GT(once, 0);
    EXPECT_EQ(runs(0), once);
    EXPECT_EQ(runs(9), 5 * once);
    Form->hide();
}

// The specification tester's OPTIM line runs its data set through this window: the circuit is
// found, and the merit the line reads is the fit's.
TEST_F(FFitWindow, SpecificationTesterFitsThroughThisWindow) {
    SeriesModel();  // the aliases r, l, c; the tester brings its own start values
    TFakeSpecHost host;
    TFormSpec spec;
    TOptimizerPage& set = spec.OptPages[1];
    set.Expression->setText("z2s(r+i*w*l+1/(i*w*c))");
    set.Target->setCurrentIndex(2);  // S11
    const double start[3] = {R * 1.3, L * 1.3, Cap * 1.3};
    for (size_t k = 0; k < 3; ++k) {
        // The tester's arrays count from 0, unlike the fitting window's rows.
        set.Values[k]->setText(QString::fromStdString(Format("%20.13e", {start[k]})));
        set.Deltas[k]->setText(QString::fromStdString(Format("%7.1e", {start[k] / 10})));
        set.Optimize[k]->setChecked(true);
    }
    const char* row[6] = {"s11", "optim", "2", "1", "0", "1e-6"};
    // Column 0 of the grid is skipped; the entries start in column 1.
    for (int c = 0; c < 6; ++c) spec.SG->item(0, c + 1)->setText(QString::fromLatin1(row[c]));
    spec.ClearScreen1->trigger();
    spec.est1->trigger();
    // The tester's results are read from the fitting window's own fields, which shows that the fit
    // really ran there.
    EXPECT_NEAR(Value(Form->EV[1]), R, R * 1e-4);
    EXPECT_NEAR(Value(Form->EV[2]), L, L * 1e-4);
    EXPECT_NEAR(Value(Form->EV[3]), Cap, Cap * 1e-4);
    const QTableWidgetItem* merit = spec.LV->item(0, 1);
    ASSERT_NE(merit, nullptr);
    EXPECT_NE(merit->text().trimmed(), QStringLiteral("n.a.")) << merit->text().toStdString();
    EXPECT_EQ(spec.LPASS->text(), QStringLiteral("PASS"));
}

}  // namespace
