// The crystal analyzer window offscreen: its edits, units, wheel and step menus, the jig
// impedance, the fit after a sweep and the batch list.
#include "tools/UCrystal.h"

#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/gui/WheelEdit.h"
#include "measure/DataSpaces.h"
#include "state/CoreState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/CrystalData.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace quib;
using namespace quib::test;

namespace {

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }
std::string Cell(const QTableWidget* g, int r, int c) {
    const QTableWidgetItem* item = g->item(r, c);
    return item ? item->text().toStdString() : std::string();
}

void Wheel(QWidget* w, bool up) {
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

TEST(FormXtal, UnitsKeepTheQuantityAndTheWheelSteps) {
    TFormXtal form;
    form.show();
    const double f = form.Xtal.F;
    // "MHz" to "kHz": the number follows, the model stays.
    form.CF->setCurrentIndex(1);
    EXPECT_EQ(Text(form.EF), "10700");
    EXPECT_DOUBLE_EQ(form.Xtal.F, f);
    form.CQ->setCurrentIndex(0);
    EXPECT_EQ(Text(form.EQ), "10000000");

    // The wheel on R at 0.5 ohm with the step of 1 ohm: below zero is zero.
    form.ER->setText("0.5");
    Wheel(form.ER, false);
    EXPECT_EQ(Text(form.ER), "0");
    EXPECT_EQ(form.Xtal.R, 1e-10) << "a zero resistance stands for 1e-10 ohm";
    EXPECT_EQ(form.LQ->text().toStdString(), "Q =  1E17");

    // The C0 step menu: 1 pF per notch, in the unit shown.
    form.StepClick(TXtalParam::C0, 1e-12);
    Wheel(form.EC0, true);
    Wheel(form.EC0, true);
    EXPECT_EQ(Text(form.EC0), "2");
    EXPECT_DOUBLE_EQ(form.Xtal.C0, 2e-12);

    // A text that is no number yet: one beep, the model stays.
    const int64_t beeps = ErrorBeepCount();
    const double c0 = form.Xtal.C0;
    form.EC0->setText("1e");
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
    EXPECT_EQ(form.Xtal.C0, c0);
    form.EC0->setText("2");

    // "copy value to clipboard": the value in its SI unit.
    form.CopyEditValue(TXtalParam::F);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "10700000");
}

TEST(FormXtal, JigImpedanceAcceptsOnlyPositiveNumbers) {
    TFormXtal form;
    form.show();
    struct Case { const char* text; const char* shown; double z0; int beeps; } cases[] = {
        {"75", "75", 75, 0},
        {"", "", 75, 1},
        {"-5", "0", 75, 2},  // "0" put in, beeped for both
        {"1e", "1e", 75, 1},
        {"12.5", "12.5", 12.5, 0},
    };
    for (const Case& c : cases) {
        const int64_t before = ErrorBeepCount();
        form.EZ0->setText(c.text);
        EXPECT_EQ(Text(form.EZ0), c.shown) << c.text;
        EXPECT_EQ(Tools.CrystalZ0, c.z0) << c.text;
        EXPECT_EQ(ErrorBeepCount() - before, c.beeps) << c.text;
    }
}

TEST(FormXtal, EachFittedSweepAddsANumberedRow) {
    SweepCrystal(TenMHzCrystal, 801);
    TFormXtal form;
    form.show();
    form.WMSweepDone();
    form.WMSweepDone();
    EXPECT_EQ(Cell(form.SG, 0, 0), "1");
    EXPECT_EQ(Cell(form.SG, 1, 0), "2");
    EXPECT_EQ(Cell(form.SG, 2, 0), "");
    double q = 0;
    ASSERT_TRUE(TryStrToFloat(Cell(form.SG, 1, 2), q));
    EXPECT_NEAR(q, TenMHzCrystal.Reactance() / TenMHzCrystal.R, 1);
    EXPECT_EQ(Cell(form.SG, 1, 14).size(), 10u) << "\"%10.3f\"";
    EXPECT_TRUE(form.LBusy->isHidden());
    EXPECT_EQ(QApplication::clipboard()->text().toStdString().substr(0, 4), "F = ");

    // Data that is no resonator: the user is told, no row is added.
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) DataSpaceBlock(1)[i] = {0.5, 0};
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Data appears to be no resonator. Cannot fit data.", mrOk);
    form.WMSweepDone();
    EXPECT_EQ(Cell(form.SG, 2, 0), "");
    EXPECT_EQ(form.LRecF->text().toStdString(), "Recommendation: Insert Resonator before sweeping!");
}

TEST(FormXtal, BatchListFilesDropEmptyRows) {
    const std::string file = ProgramFolder() + "list.csv";
    WriteFileBytes(file,
                   "#;f / Hz;Q;L / H;C / F;R / Ohm;C0 / F;figure of merit;F1 / Hz;F2 / Hz;F3 / Hz;F4 / Hz;F5 / Hz;F6 / Hz;t / s;\r\n"
                   "1;10000000;50000;0,01;2,5E-14;12,5;5E-12;0,001;1;2;3;4;5;6;     0.123;\r\n"
                   ";;;;;;;;;;;;;;;\r\n"
                   "2;4000000;20000;0,08;2E-14;60;4E-12;0,002;1;2;3;4;5;6;     1.000;\r\n");
    TFormXtal form;
    form.show();
    TTestDialogs dialogs;
    dialogs.AnswerOpen(file).AnswerSave(file + ".out");
    form.BLoadClick();
    EXPECT_EQ(Cell(form.SG, 0, 0), "1");
    EXPECT_EQ(Cell(form.SG, 0, 3), "0.01") << "the decimal comma read back";
    EXPECT_EQ(Cell(form.SG, 1, 0), "2") << "the empty row was dropped";
    EXPECT_EQ(form.SG->currentRow(), 2);
    // The last crystal goes into the edits, X = Q R: 20000 * 60 ohm = 1.2 M = 1200 x1000.
    EXPECT_EQ(Text(form.ER), "60");
    EXPECT_EQ(Text(form.EC0), "4");
    EXPECT_EQ(Text(form.EF), "4");
    EXPECT_EQ(Text(form.EQ), "1200");

    Core.LocaleDecimalSeparator = ',';
    form.BSaveClick();
    const std::string saved = ReadFileBytes(file + ".out");
    EXPECT_EQ(saved.substr(0, 16), "#;f / Hz;Q;L / H");
    EXPECT_NE(saved.find("\r\n2;4000000;20000;0,08;2e-14;60;4e-12;0,002;1;2;3;4;5;6;1,000;\r\n"), std::string::npos)
        << saved.substr(0, 400);

    form.BClrClick();
    EXPECT_EQ(Cell(form.SG, 0, 0), "");
    EXPECT_EQ(form.SG->currentRow(), 0);
}

TEST(FormXtal, EscapeIsRefusedWhileBusy) {
    TFormXtal form;
    form.show();
    form.LBusy->show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    form.LBusy->hide();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
