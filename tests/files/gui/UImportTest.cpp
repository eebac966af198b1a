// The data import window: lines from a file, a drop and the clipboard, the clean-ups of its
// menus, and imports through its controls, with the expression's errors shown where they are.
#include "files/gui/UImport.h"

#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "state/AppState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quib;

namespace {

class ImportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        App.StartingUp = true;
        Sweep.SweepType = 1;
        Sweep.NumPoints = 5;
        Sweep.FStart = 1e6;
        Sweep.FStop = 5e6;
        AllocatePointArrays();
        FillFrequencyGrid();
        // Frequencies in column 1 (Hz), magnitudes in column 2, into Plot1.
        Files.I_FData = 0;
        Files.I_FCol = 1;
        Files.I_DSrc = 2;
        Files.I_DFmt = 3;
        Files.I_DDest = 8;
        Files.I_Expr = "c";
    }
    void TearDown() override { DestroyImportWindow(); }
    static std::string Status(TF_Import& w) { return w.StatusBar1->currentMessage().toStdString(); }
    QTemporaryDir Dir;
};

TEST_F(ImportWindowTest, DroppedFileImportsIntoAPlot) {
    const std::string file = Dir.path().toStdString() + "/table.txt";
    test::WriteFileBytes(file, "1e6\t0.1\r\n\r\n2e6\t0.2\r\n3e6\t0.3\r\n");
    TF_Import* w = ImportWindow();
    w->show();
    w->WMDROPFILES({Dir.path().toStdString() + "/other.txt", file});  // the last counts
    ASSERT_EQ(w->LB->count(), 3);
    EXPECT_EQ(w->LB->item(0)->text(), "1e6 0.1");  // tabs shown as blanks
    w->Button1->click();
    EXPECT_EQ(Status(*w), "Conversion successful. 3 lines converted");
    ASSERT_EQ(Sweep.PlotSpaces[0].size(), 3u);
    EXPECT_EQ(Sweep.PlotSpaces[0][2].Value.Re, 0.3);
    EXPECT_EQ(Sweep.NumPoints, 5);
}

TEST_F(ImportWindowTest, ClipboardCleanUpsAndClear) {
    QGuiApplication::clipboard()->setText(QStringLiteral("1,0e6; 2 500\n\n2,0e6; 3 000\n"));
    TF_Import* w = ImportWindow();
    w->FromClipboard1->trigger();
    EXPECT_EQ(w->Lines.size(), 3u);  // the empty line is kept, and skipped by the import
    w->to1->trigger();
    w->removesingleblanks1->trigger();
    EXPECT_EQ(w->Lines[0], "1.0e6;2500");
    // "Clear" empties the list only: the lines still import.
    for (QAction* item : w->PopupPaste->actions())
        if (item->text() == "Clear") item->trigger();
    EXPECT_EQ(w->LB->count(), 0);
    w->Button1Click();
    EXPECT_EQ(Status(*w), "Conversion successful. 2 lines converted");
    EXPECT_EQ(Sweep.PlotSpaces[0][1].Value.Re, 3000);
}

TEST_F(ImportWindowTest, ExpressionErrorKeepsTheData) {
    TF_Import* w = ImportWindow();
    w->show();
    w->AddLine("1e6 0.1");
    w->EExpr->setText(QStringLiteral("c*(2"));
    w->Button1Click();
    EXPECT_EQ(Status(*w), "Error in Parser Expression!");
    EXPECT_FALSE(w->LErr2->text().isEmpty());
    EXPECT_NE(w->LErr2->text(), "no Errors");
    EXPECT_TRUE(Sweep.PlotSpaces[0].empty());
    EXPECT_EQ(Files.I_Expr, "c");
    w->EExpr->setText(QStringLiteral("c*2"));
    emit w->EExpr->returnPressed();
    EXPECT_EQ(w->LErr2->text(), "no Errors");
    EXPECT_EQ(Files.I_Expr, "c*2");
    w->Button1Click();
    EXPECT_DOUBLE_EQ(Sweep.PlotSpaces[0][0].Value.Re, 0.2);
}

TEST_F(ImportWindowTest, ColumnFieldWithoutAnIntegerIsReported) {
    TF_Import* w = ImportWindow();
    w->AddLine("1e6 0.1");
    w->EDCol->setText(QStringLiteral("two"));
    TTestDialogs dialogs;
    dialogs.AnswerMessage("'two' is not a valid integer value", mrOk, "Error");
    w->Button1Click();
    EXPECT_TRUE(Sweep.PlotSpaces[0].empty());
}

TEST_F(ImportWindowTest, OperationsOfTheGPIBTool) {
    TF_Import* w = ImportWindow();
    w->CFU->setCurrentIndex(2);  // MHz
    w->SetFrameStart(2e6);
    w->SetFrameStop(8e6);
    EXPECT_TRUE(w->RFrame->isChecked());
    EXPECT_EQ(w->EF1->text(), "2");
    EXPECT_EQ(w->EF2->text(), "8");
    w->AddLine("abc 1");
    w->AddLine("x 2");
    w->CorrectNonNumericals();
    EXPECT_EQ(w->Lines[0], "    1");
    w->CFormat->setCurrentIndex(3);
    w->EDCol->setText(QStringLiteral("1"));
    w->ImportTo("PLOT3");
    EXPECT_EQ(w->CDest->currentIndex(), 10);
    ASSERT_EQ(Sweep.PlotSpaces[2].size(), 2u);
    EXPECT_EQ(Sweep.PlotSpaces[2][1].Freq, 8e6);
    w->ClearData();
    EXPECT_TRUE(w->Lines.empty());
}

TEST_F(ImportWindowTest, SettingsFollowTheControls) {
    TF_Import* w = ImportWindow();
    w->EFCol->setText(QStringLiteral("3"));
    w->EF1->setText(QStringLiteral("not a number"));
    w->CDest->setCurrentIndex(2);
    w->FormDeactivate();
    EXPECT_EQ(Files.I_FCol, 3);
    EXPECT_EQ(Files.I_F1, 1);  // unreadable: kept
    EXPECT_EQ(Files.I_DDest, 2);
}

}  // namespace
