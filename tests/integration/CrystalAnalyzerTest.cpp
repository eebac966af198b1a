// The crystal analyzer on the emulated analyzer, as a user drives it: the crystal of known elements
// is the emulator's device under test, the analyzer is opened from the Tools menu (or its key),
// "single sweep" or "cont. sweep" measures it through the main window's sweep, the fit recovers
// the elements and the batch list collects the results.
#include "app/FormMain.h"

#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/gui/WheelEdit.h"
#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/support/CrystalData.h"
#include "tests/support/StandInMainWindow.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tools/UCrystal.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace quib;
using namespace quib::test;

namespace {

class CrystalAnalyzer : public TEmulatedMainWindow {
protected:
    // The program's window, the crystal as the emulator's device, and the analyzer window made
    // as start-up makes it.
    void Start(const TCrystalCircuit& crystal, int32_t points, bool series, double jigZ0 = 50) {
        ASSERT_NO_FATAL_FAILURE(StartForm());
        // The analyzer's settings as a first start has them, whatever an earlier run saved.
        Tools.Reset();
        const double d = crystal.ParallelFrequency() - crystal.SeriesFrequency();
        SetSweep(points, crystal.SeriesFrequency() - d, crystal.ParallelFrequency() + d);
        const std::string dut = Home.Folder + (series ? "crystal.s2p" : "crystal.s1p");
        WriteFileBytes(dut, CrystalTouchstone(crystal, Sweep.Frequencies, series, jigZ0));
        Home.WriteEmulatorIni({{"DUT", dut}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
        Xtal = std::make_unique<TFormXtal>();
    }
    void TearDown() override {
        Xtal.reset();
        TEmulatedMainWindow::TearDown();
    }

    static std::string Cell(const QTableWidget* grid, int row, int col) {
        const QTableWidgetItem* item = grid->item(row, col);
        return item ? item->text().toStdString() : std::string();
    }
    bool FitDone(int rows) const { return Cell(Xtal->SG, rows - 1, 0) != "" && !Xtal->Busy() && Sweep.SweepIdle; }

    static void ExpectElements(const TCrystalAnalyzer& e, const TCrystalCircuit& x) {
        EXPECT_NEAR(e.L / x.L, 1, 1e-3) << e.L;
        EXPECT_NEAR(e.C / x.C, 1, 1e-3) << e.C;
        EXPECT_NEAR(e.R / x.R, 1, 1e-3) << e.R;
        EXPECT_NEAR(e.C0 / x.C0, 1, 1e-3) << e.C0;
    }

    TTestDialogs Dialogs;  // nothing may be asked
    std::unique_ptr<TFormXtal> Xtal;
};

TEST_F(CrystalAnalyzer, ReflectionSweepRecoversTheCrystal) {
    ASSERT_NO_FATAL_FAILURE(Start(TenMHzCrystal, 2001, false));
    // The key "x" of the main window opens the analyzer.
    ASSERT_TRUE(Form->CrystalAnalyzer1->isEnabled());
    Form->CrystalAnalyzer1->trigger();
    ASSERT_TRUE(Xtal->isVisible());
    EXPECT_EQ(Xtal->ComboST->currentText().toStdString(), "source = S11 ");

    Xtal->BSingle->click();
    EXPECT_EQ(Xtal->LBusy->text().toStdString(), "Sweeping...");
    EXPECT_FALSE(Xtal->BSingle->isEnabled()) << "the window waits for its sweep";
    ASSERT_TRUE(PumpUntil([&] { return FitDone(1); }, 60000));

    ExpectElements(Xtal->Xtal, TenMHzCrystal);
    EXPECT_TRUE(Xtal->BSingle->isEnabled());
    EXPECT_TRUE(Xtal->LBusy->isHidden());
    // The batch list's first row: the fit's numbers.
    EXPECT_EQ(Cell(Xtal->SG, 0, 0), "1");
    double f = 0, r = 0;
    ASSERT_TRUE(TryStrToFloat(Cell(Xtal->SG, 0, 1), f));
    ASSERT_TRUE(TryStrToFloat(Cell(Xtal->SG, 0, 5), r));
    EXPECT_NEAR(f / TenMHzCrystal.SeriesFrequency(), 1, 1e-7);
    EXPECT_NEAR(r, TenMHzCrystal.R, 0.01);
    // The model stands in the three-port data spaces beside the measurement.
    const int32_t mid = Sweep.NumPoints / 3;
    EXPECT_NEAR(DataSpaceBlock(14)[mid].Re, DataSpaceBlock(1)[mid].Re, 2e-3);
    EXPECT_NEAR(DataSpaceBlock(14)[mid].Im, DataSpaceBlock(1)[mid].Im, 2e-3);
}

TEST_F(CrystalAnalyzer, SeriesJigSweepsContinuouslyIntoTheBatchList) {
    const double jig = 100;
    ASSERT_NO_FATAL_FAILURE(Start(TenMHzCrystal, 2001, true, jig));
    QTest::keyClick(Form.get(), Qt::Key_X);
    ASSERT_TRUE(Xtal->isVisible());
    Xtal->ComboST->setCurrentIndex(1);
    Xtal->EZ0->setText("100");
    EXPECT_EQ(Tools.CrystalSource, 1);
    EXPECT_EQ(Tools.CrystalZ0, jig);

    Xtal->SpeedCont->click();
    ASSERT_TRUE(PumpUntil([&] { return Cell(Xtal->SG, 1, 0) == "2"; }, 90000));
    Xtal->SpeedCont->click();  // released: the running sweep is the last
    ASSERT_TRUE(PumpUntil([&] { return !Xtal->Busy() && Sweep.SweepIdle && Xtal->BSingle->isEnabled(); }, 60000));

    ExpectElements(Xtal->Xtal, TenMHzCrystal);
    // One row per sweep, numbered on, the time since the start of the series rising.
    double t1 = 0, t2 = 0;
    ASSERT_TRUE(TryStrToFloat(Cell(Xtal->SG, 0, 14), t1));
    ASSERT_TRUE(TryStrToFloat(Cell(Xtal->SG, 1, 14), t2));
    EXPECT_LT(t1, t2);

    // The list saved and loaded again: the last crystal goes back into the edits.
    const std::string list = Home.Folder + "batch.csv";
    Dialogs.AnswerSave(list).AnswerOpen(list);
    Xtal->BSave->click();
    const std::string saved = ReadFileBytes(list);
    EXPECT_EQ(saved.substr(0, 20), "#;f / Hz;Q;L / H;C /");
    Xtal->BClr->click();
    Xtal->ER->setText("1");
    Xtal->BLoad->click();
    EXPECT_EQ(Cell(Xtal->SG, 0, 0), "1");
    EXPECT_EQ(Cell(Xtal->SG, 1, 0), "2");
    double r = 0;
    ASSERT_TRUE(TryStrToFloat(Xtal->ER->text().toStdString(), r));
    EXPECT_NEAR(r, TenMHzCrystal.R, 0.01);
}

TEST_F(CrystalAnalyzer, StoppingTheSweepGivesTheWindowBack) {
    ASSERT_NO_FATAL_FAILURE(Start(TenMHzCrystal, 2001, false));
    Form->CrystalAnalyzer1->trigger();
    Xtal->BSingle->click();
    ASSERT_TRUE(Form->SpeedButtonSweep->isChecked());
    Form->SpeedButtonSweep->click();
    EXPECT_TRUE(Xtal->BSingle->isEnabled());
    EXPECT_TRUE(Xtal->LBusy->isHidden());
    EXPECT_FALSE(Xtal->SpeedCont->isChecked());
    // No fit, no row.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Cell(Xtal->SG, 0, 0), "");
}

}  // namespace
