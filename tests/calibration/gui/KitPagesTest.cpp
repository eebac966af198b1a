// The kit window's "Low Loss C" and "Splines Definitions" pages as the user edits them: the
// pages' right-click menus, the naming area, typed values and expressions.
#include "calibration/CalKitModel.h"
#include "calibration/gui/FormCalSettings.h"
#include "core/gui/WheelEdit.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ErrorBox.h"
#include "tests/support/ProgramState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace quib;
using namespace quib::test;

namespace {

constexpr int N = 4;

class KitPages : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        SizeCalibrationArrays(N);
        Sweep.NumPoints = N;
        Sweep.DataSpaces.assign(99 * N, TComplex{});
        Sweep.Frequencies.resize(N);
        for (int i = 0; i < N; ++i) Sweep.Frequencies[i] = 1e6 + 300e6 * i;
        Form = std::make_unique<TFormCalSettings>();
        Form->show();
        QApplication::setActiveWindow(Form.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        Form.reset();
        ResetProgramState();
    }
    // "add LLC standard", then the naming area's OK with Name (empty: the offered name).
    void AddLLC(const std::string& name = {}) {
        ASSERT_TRUE(Form->AddLLCStandard1->isVisible());
        Form->AddLLCStandard1->trigger();
        ASSERT_FALSE(Form->NamingArea->isHidden());
        if (!name.empty()) Form->EName->setText(QString::fromStdString(name));
        Form->BOK->click();
    }
    std::string Status() const { return Form->SBar->currentMessage().toStdString(); }

    std::unique_ptr<TFormCalSettings> Form;
};

TEST_F(KitPages, LowLossCapacitorsAddedNamedAndDeleted) {
    EXPECT_FALSE(Form->L_LLC->isHidden()) << "the hint while there is no standard";
    EXPECT_FALSE(Form->RenameStandard1->isVisible());
    ASSERT_NO_FATAL_FAILURE(AddLLC());
    ASSERT_EQ(Calibration.LLCStandards.size(), 1u);
    const T_LLC_Pars& first = Calibration.LLCStandards[0];
    EXPECT_EQ(first.Name, "LLC 1");
    EXPECT_EQ(first.ESR, "0");
    EXPECT_DOUBLE_EQ(first.CNom, 100e-12);
    // 1/(300e6 * 100 pF) = 33.3 MHz: from 0.75, to 1.5 times that, to three digits.
    EXPECT_EQ(Form->LLCPages[0].Edit1->text(), "25");
    EXPECT_EQ(Form->LLCPages[0].Edit2->text(), "50");
    EXPECT_DOUBLE_EQ(first.FFrom, 25e6);
    EXPECT_DOUBLE_EQ(first.FTo, 50e6);
    EXPECT_TRUE(Form->L_LLC->isHidden());

    ASSERT_NO_FATAL_FAILURE(AddLLC("C220"));
    ASSERT_NO_FATAL_FAILURE(AddLLC());
    ASSERT_EQ(Calibration.LLCStandards.size(), 3u);
    EXPECT_EQ(Calibration.LLCStandards[1].Name, "C220");
    EXPECT_EQ(Form->PageControl3->tabText(1), "C220");
    EXPECT_DOUBLE_EQ(Calibration.LLCStandards[2].CNom, 300e-12);

    // A name another standard has is refused; the standard's own name is taken.
    Form->PageControl3->setCurrentIndex(2);
    Form->RenameStandard1->trigger();
    Form->EName->setText("C220");
    Form->BOK->click();
    EXPECT_EQ(Status(), "Name not available. Choose a different one!");
    EXPECT_FALSE(Form->NamingArea->isHidden());
    Form->EName->setText("LLC 3");
    Form->BOK->click();
    EXPECT_TRUE(Form->NamingArea->isHidden());
    EXPECT_EQ(Calibration.LLCStandards[2].Name, "LLC 3");
    // Aborting a rename keeps the standard; aborting the naming of a new one removes it.
    Form->RenameStandard1->trigger();
    Form->BAbort->click();
    EXPECT_EQ(Calibration.LLCStandards.size(), 3u);
    Form->AddLLCStandard1->trigger();
    EXPECT_EQ(Calibration.LLCStandards.size(), 4u);
    Form->BAbort->click();
    EXPECT_EQ(Calibration.LLCStandards.size(), 3u);

    // Deleting the first renumbers the others; their measurements go with them, so that none is
    // paired with the deleted standard's reading.
    for (auto& slot : Calibration.LLCMeasured)
        for (size_t f = 0; f < 3; ++f) slot[f].assign(N, TComplex{double(f), 0});
    Form->PageControl3->setCurrentIndex(0);
    Form->DeleteStandard1->trigger();
    EXPECT_EQ(Status(), "Standard LLC1 deleted.");
    ASSERT_EQ(Calibration.LLCStandards.size(), 2u);
    EXPECT_EQ(Calibration.LLCStandards[0].Name, "C220");
    EXPECT_EQ(Form->LLCPages[0].CheckUse->text(), "Use standard #1");
    EXPECT_EQ(Form->LLCPages[1].CheckUse->text(), "Use standard #2");
    for (const auto& slot : Calibration.LLCMeasured) {
        ASSERT_EQ(slot[0].size(), size_t(N));
        ASSERT_EQ(slot[1].size(), size_t(N));
        EXPECT_EQ(slot[0][0].Re, 1);
        EXPECT_EQ(slot[1][0].Re, 2);
        for (size_t f = 2; f < 8; ++f) EXPECT_TRUE(slot[f].empty());
    }
}

TEST_F(KitPages, LowLossCapacitorValuesAndTheirModel) {
    ASSERT_NO_FATAL_FAILURE(AddLLC());
    TLLCPage& page = Form->LLCPages[0];
    // The nominal capacitance in pF sets the recommended range; the range edits take no keys.
    page.WLLC->setText("10");
    EXPECT_DOUBLE_EQ(Calibration.LLCStandards[0].CNom, 10e-12);
    EXPECT_EQ(page.Edit1->text(), "250");
    EXPECT_EQ(page.Edit2->text(), "500");
    QTest::keyClicks(page.Edit1, "9");
    EXPECT_EQ(page.Edit1->text(), "250");
    page.W4->setText("12");
    EXPECT_DOUBLE_EQ(Calibration.LLCStandards[0].Delay, 12e-12);
    EXPECT_NE(page.LD4->text().toStdString().find("one way mechanical length"), std::string::npos);
    page.CheckUse->click();
    EXPECT_EQ(Calibration.LLCStandards[0].InUse, page.CheckUse->isChecked());

    // Enter compiles the ESR: a good one is taken, one with an unknown name shows where it failed.
    page.E4->setFocus();
    page.E4->setText("0.01*c*1e12");
    QTest::keyClick(page.E4, Qt::Key_Return);
    EXPECT_EQ(Calibration.LLCStandards[0].ESR, "0.01*c*1e12");
    EXPECT_TRUE(page.LErr24->text().isEmpty());
    page.E4->setText("0.01+nosuchname");
    QTest::keyClick(page.E4, Qt::Key_Return);
    EXPECT_EQ(Calibration.LLCStandards[0].ESR, "0.01*c*1e12") << "a model that does not compile is not taken";
    EXPECT_FALSE(page.LErr24->text().isEmpty());
    EXPECT_FALSE(page.LErr14->text().isEmpty());
    EXPECT_FALSE(Form->FormCloseQuery()) << "the window stays open until the model compiles";
    page.E4->setText("0.02");
    QTest::keyClick(page.E4, Qt::Key_Return);
    EXPECT_TRUE(page.LErr24->text().isEmpty());
}

TEST_F(KitPages, EightStandardsAtMost) {
    for (int i = 0; i < MaxLLCStandards; ++i) ASSERT_NO_FATAL_FAILURE(AddLLC());
    EXPECT_EQ(Calibration.LLCStandards.size(), size_t(MaxLLCStandards));
    EXPECT_FALSE(Form->AddLLCStandard1->isVisible());
}

// A spline typed into its page becomes a model the standards' expressions can name by its alias:
// the OPEN of an arbitrary kit follows it; a clashing or malformed alias is refused and the
// expression that named it no longer compiles.
TEST_F(KitPages, SplineTypedOnItsPageIsTheOpenModel) {
    ChangeCalStandardModel(2, false);
    Form->AddSpline1->trigger();
    ASSERT_EQ(Form->SplinePanels.size(), 1u);
    TSplinePanel& p = Form->SplinePanels[0];
    p.CountCombo->setCurrentIndex(0);  // two points
    const char* rows[2][3] = {{"1", "0.9", "0"}, {"1000", "0.5", "-0.4"}};
    for (size_t r = 0; r < 2; ++r) {
        p.Grid[r]->setText(rows[r][0]);
        p.Y[r]->setText(rows[r][1]);
        p.Z[r]->setText(rows[r][2]);
    }
    p.AliasEdit->setText("myopen");
    QTest::keyClick(p.AliasEdit, Qt::Key_Return);
    EXPECT_EQ(Status(), "Spline built successfully");
    EXPECT_EQ(Form->PageSplines->tabText(0), "myopen");

    Calibration.CalExtModelExpr[1] = "myopen";
    ASSERT_TRUE(CompileStdModel(1, false));
    TComplex g;
    GetOpenModel(0, g);  // 1 MHz: the first point
    EXPECT_NEAR(g.Re, 0.9, 1e-6);
    EXPECT_NEAR(g.Im, 0, 1e-6);

    // A second spline may not take the same alias, nor one that is no name.
    Form->AddSpline1->trigger();
    ASSERT_EQ(Form->SplinePanels.size(), 2u);
    TSplinePanel& q = Form->SplinePanels[1];
    for (const char* alias : {"myopen", "1st", "my open"}) {
        q.AliasEdit->setText(alias);
        QTest::keyClick(q.AliasEdit, Qt::Key_Return);
        EXPECT_EQ(Form->PageSplines->tabText(1), "Spline1") << alias;
    }
    q.AliasEdit->setText("myopen");
    QTest::keyClick(q.AliasEdit, Qt::Key_Return);
    EXPECT_EQ(Status(), "Illegal multiple use of alias name");

    // Deleting the last spline and then the first takes their aliases: the OPEN that named one
    // no longer compiles.
    Form->DeleteSpline1->trigger();
    Form->DeleteSpline1->trigger();
    EXPECT_TRUE(Form->SplinePanels.empty());
    EXPECT_FALSE(CompileStdModel(1, false));
}

}  // namespace
