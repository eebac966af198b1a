#include "calibration/gui/UPort.h"

#include "calibration/PortExtensions.h"
#include "core/Rounding.h"
#include "core/gui/WheelEdit.h"
#include "platform/AnsiText.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <numbers>
#include <string>

using namespace quib;
using quib::test::ExpectComplexNear;

namespace {

constexpr int N = 3;
constexpr double Pi = std::numbers::pi;
const QColor Highlight(244, 217, 66);

class PortWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = N;
        Sweep.DataSpaces.assign(99 * N, TComplex{});
        Sweep.S2PForward.assign(2 * N, TComplex{});
        Sweep.S2PReverse.assign(2 * N, TComplex{});
        Sweep.Frequencies = {10e6, 100e6, 1e9};
        Calibration.DelayPhaseTable.resize(N);
        // A matched device with 0.5 in both directions.
        Calibration.UndeembeddedS = {TComplexArray(N, {0.5, 0}), TComplexArray(N, {0, 0}),
                                  TComplexArray(N, {0.5, 0}), TComplexArray(N, {0, 0})};
        Form = std::make_unique<TFormPort>();
    }
    void Show() {
        Form->show();
        QApplication::setActiveWindow(Form.get());
        QApplication::processEvents();
    }
    static TComplex Block(int block, int i) { return Sweep.DataSpaces[block * N + i]; }
    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    static bool Highlighted(const QWidget* edit) {
        return edit->palette().color(QPalette::Base) == Highlight;
    }
    QAction* MenuItem(QMenu* menu, const QString& caption) {
        for (QAction* a : menu->actions())
            if (a->text() == caption) return a;
        ADD_FAILURE() << "no item " << caption.toStdString();
        return nullptr;
    }

    std::unique_ptr<TFormPort> Form;
};

}  // namespace

TEST_F(PortWindow, LooksAsItShould) {
    EXPECT_EQ(Form->windowTitle(), "PortExtensions");
    EXPECT_EQ(FormPort, Form.get());
    EXPECT_EQ(Form->parent(), nullptr);
    EXPECT_FALSE(Form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Form->ComboBox1->count(), 5);
    EXPECT_EQ(Form->ComboBox1->itemText(2), QString::fromUtf8("\u00B5s"));
    EXPECT_EQ(Form->CTU->itemText(0), QString::fromUtf8("\u00B5m"));
    EXPECT_EQ(Form->CTL->count(), 100);
    EXPECT_EQ(Form->CTL->itemText(62), "Times  LMR-400");
    EXPECT_EQ(Form->PC1->currentWidget(), Form->TabPortExt);
    EXPECT_FALSE(Form->MEmbed->isVisible());
    EXPECT_EQ(Form->ESub[10]->text(), "1");
    // The window is the engine's network view while it lives.
    Calibration.PortExtMode = 3;
    Calibration.NetworkExpressions[0] = "0.25";
    UpdateDeembedding();
    ExpectComplexNear(Block(89, 0), 0.25, 0, "A21");
    Form.reset();
    EXPECT_EQ(FormPort, nullptr);
    Calibration.NetworkExpressions[0] = "0.75";
    UpdateDeembedding();  // mode 3 without the window keeps the networks as they are
    ExpectComplexNear(Block(89, 0), 0.25, 0, "A21");
}

TEST_F(PortWindow, DelaysInTheChosenUnitMoveTheReferencePlanes) {
    Calibration.PortExtOn = true;
    Form->FormActivate();
    Form->Edit1->setText("10");
    EXPECT_DOUBLE_EQ(Calibration.PortExtDelay1, 10e-12);
    EXPECT_EQ(Text(Form->LP1), "= 2.099 mm");
    Form->ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(Calibration.PortExtTimeUnit, 1);
    EXPECT_EQ(Form->Edit1->text(), "0.01");
    EXPECT_EQ(Form->Label4->text(), "ns");
    EXPECT_DOUBLE_EQ(Calibration.PortExtDelay1, 10e-12);  // the delay itself stays
    Form->Edit2->setText("0.02");
    EXPECT_DOUBLE_EQ(Calibration.PortExtDelay2, 20e-12);
    for (int i = 0; i < N; ++i) {
        const double w = 2 * Pi * Sweep.Frequencies[i];
        ExpectComplexNear(Block(0, i), std::polar(0.5, w * 30e-12), 1e-12, "S21", i);
        ExpectComplexNear(Block(2, i), std::polar(0.5, w * 30e-12), 1e-12, "S12", i);
    }
    // The velocity factor changes only the lengths shown.
    Form->EVF->setText("0.5");
    EXPECT_EQ(Calibration.PortExtVF, 0.5);
    EXPECT_EQ(Text(Form->LP2), "= 2.998 mm");
}

TEST_F(PortWindow, AnUnreadableDelayKeepsTheWindowOpen) {
    Show();
    Form->Edit1->setText("3");
    const int64_t beeps = ErrorBeepCount();
    Form->Edit1->setText("3e");
    EXPECT_TRUE(Form->InputError);
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
    EXPECT_DOUBLE_EQ(Calibration.PortExtDelay1, 3e-12);
    EXPECT_TRUE(Form->Edit1->hasFocus());
    EXPECT_FALSE(Form->close());
    Form->Edit1->setText("4");
    EXPECT_TRUE(Form->close());
}

TEST_F(PortWindow, WheelOnTheDelays) {
    Form->Edit1->setText("0.5");
    bool handled = false;
    Form->DelayEditWheelDown(Form->Edit1, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Form->Edit1->text(), "-0.5");  // negative delays are allowed
    EXPECT_DOUBLE_EQ(Calibration.PortExtDelay1, -0.5e-12);
    MenuItem(MenuItem(Form->Popup, "Mouse Wheel steps")->menu(), "10")->trigger();
    EXPECT_EQ(Form->PortWheelStep, 10);
    EXPECT_TRUE(MenuItem(MenuItem(Form->PopupWheel, "Mouse Wheel steps")->menu(), "10")->isChecked());
    EXPECT_FALSE(MenuItem(MenuItem(Form->PopupWheel, "Mouse Wheel steps")->menu(), "1")->isChecked());
    Form->DelayEditWheelUp(Form->Edit1, handled);
    EXPECT_EQ(Form->Edit1->text(), "9.5");
}

TEST_F(PortWindow, LineCatalogue) {
    Form->CTL->setCurrentIndex(98);
    const TCalibrationState& c = Calibration;
    EXPECT_EQ(c.TLineType, 98);
    EXPECT_EQ(c.TLineZ0, 75);
    EXPECT_EQ(c.TLineVF, 0.66);
    EXPECT_EQ(c.TLineRdc, 0);
    EXPECT_EQ(c.TLineRskin, 0);
    EXPECT_EQ(c.TLineGdc, 0);
    EXPECT_EQ(c.TLineGac, 0);
    EXPECT_EQ(Form->EZ03->text(), " 75");  // "%3.8g"
    EXPECT_FALSE(Form->PTL->isEnabled());
    EXPECT_EQ(Form->LTL->text(), "Ideal (lossless) 75 ohm");

    Form->CTL->setCurrentIndex(62);
    EXPECT_EQ(c.TLineK1, 0.124805);
    EXPECT_NEAR(c.TLineRskin, 0.124805 * LossConst * 50 * 0.001, 1e-12);  // as the edit shows it
    EXPECT_DOUBLE_EQ(c.TLineVF, 0.85);

    // "User specified" leaves the values to be typed.
    Form->CTL->setCurrentIndex(UserSpecifiedLine);
    EXPECT_TRUE(Form->PTL->isEnabled());
    EXPECT_EQ(c.TLineZ0, 50);
    EXPECT_EQ(c.TLineK1, 0.124805);
}

TEST_F(PortWindow, LossCoefficientsAndLineModelFollowEachOther) {
    Form->CTL->setCurrentIndex(UserSpecifiedLine);
    Form->EZ03->setText("50");
    Form->Ek0->setText("1");
    EXPECT_EQ(Form->ERdc3->text(), "0.37772065");
    EXPECT_NEAR(Calibration.TLineRdc, 0.37772065, 1e-12);
    EXPECT_EQ(Calibration.TLineK0, 1);
    Form->ERdc3->setText("0.7554413");
    EXPECT_EQ(Form->Ek0->text(), "  2");
    EXPECT_NEAR(Calibration.TLineK0, 2, 1e-7);
    Form->EGp3->setText("1e-12");
    EXPECT_EQ(Calibration.TLineGac, 1e-12);
    EXPECT_EQ(Form->Ek2->text(), AnsiToQString(FormatG8(1e-12 * 1e6 * 50 / LossConst)));
    // Text that is not a number keeps the value.
    Form->EZ03->setText("5O");
    EXPECT_EQ(Calibration.TLineZ0, 50);
}

TEST_F(PortWindow, LengthUnitKeepsTheNumber) {
    Form->ETL1->setText("2");
    EXPECT_EQ(Calibration.TLineLength1, 2);
    Form->CTU->setCurrentIndex(5);
    EXPECT_EQ(Calibration.TLineLengthUnit, 5);
    EXPECT_EQ(Form->ETL1->text(), "2");
    EXPECT_DOUBLE_EQ(Calibration.TLineLength1, 2 * 0.3048);
    EXPECT_EQ(Form->LTU->text(), "ft");
    bool handled = false;
    Form->ETL1->OnMouseWheelDown(Form->ETL1, Qt::NoModifier, {}, handled);
    Form->ETL1->OnMouseWheelDown(Form->ETL1, Qt::NoModifier, {}, handled);
    Form->ETL1->OnMouseWheelDown(Form->ETL1, Qt::NoModifier, {}, handled);
    EXPECT_EQ(Form->ETL1->text(), "0");  // a length does not go below 0
}

TEST_F(PortWindow, LosslessLinesAreRemovedFromTheCorrectedData) {
    Calibration.PortExtOn = true;
    Form->FormActivate();
    Form->MMC->trigger();
    EXPECT_EQ(Calibration.PortExtMode, 1);
    EXPECT_EQ(Form->PC1->currentWidget(), Form->TabCoax);
    EXPECT_EQ(Form->windowTitle(), "De-embed Transmission Lines");
    Form->CTL->setCurrentIndex(97);
    Form->CTU->setCurrentIndex(3);
    Form->ETL1->setText("1");
    Form->ETL2->setText("2");
    for (int i = 0; i < N; ++i) {
        const double beta = 2 * Pi * Sweep.Frequencies[i] / (0.66 * 299792458);
        ExpectComplexNear(Block(0, i), std::polar(0.5, 3 * beta), 1e-9, "S21", i);
        ExpectComplexNear(Block(1, i), 0, 1e-9, "S11", i);
    }
    std::string label;
    Form->GetPortExtLabel(label);
    EXPECT_EQ(label, "dTL");
}

TEST_F(PortWindow, TransformersWithLockedImpedances) {
    Calibration.PortExtOn = true;
    Form->FormActivate();
    Form->MMT->trigger();
    Form->PopupWheelPopup();
    EXPECT_TRUE(Form->MLock->isVisible());
    Form->MLockClick();
    EXPECT_TRUE(Form->MLock->isChecked());
    EXPECT_FALSE(Form->EZ2->isEnabled());
    Form->EZ1->setText("100");
    EXPECT_EQ(Form->EZ2->text(), "100");
    EXPECT_EQ(Calibration.TrafoZ1, 100);
    EXPECT_EQ(Calibration.TrafoZ2, 100);
    ExpectComplexNear(Block(90, 0), -1.0 / 3, 1e-15, "A11");  // 50 ohm seen through a 2:1 transformer
    ExpectComplexNear(Block(94, 0), 1.0 / 3, 1e-15, "B11");
    Form->MMP->trigger();
    Form->PopupWheelPopup();
    EXPECT_FALSE(Form->MLock->isVisible());
}

TEST_F(PortWindow, ModeEmbeddingAndSwitches) {
    Form->MMS->trigger();
    EXPECT_EQ(Calibration.PortExtMode, 3);
    EXPECT_TRUE(Form->MMS->isChecked());
    EXPECT_FALSE(Form->MMP->isChecked());
    EXPECT_EQ(Form->windowTitle(), "De-embed S-Parameters");
    EXPECT_TRUE(Form->MEmbed->isVisible());
    EXPECT_EQ(Form->MEmbed->text(), "De-embed");
    EXPECT_FALSE(Form->ID_S->isHidden());
    Form->MEmbed->trigger();
    EXPECT_TRUE(Calibration.PortExtEmbed);
    EXPECT_EQ(Form->MEmbed->text(), "Embed");
    EXPECT_EQ(Form->windowTitle(), "Embed S-Parameters");
    EXPECT_TRUE(Form->ID_S->isHidden());
    EXPECT_FALSE(Form->IE_S->isHidden());
    std::string label;
    Form->GetPortExtLabel(label);
    EXPECT_EQ(label, "emb");

    Form->Mactive->trigger();
    EXPECT_TRUE(Calibration.PortExtOn);
    EXPECT_TRUE(Form->CheckPort->isChecked());
    EXPECT_EQ(Form->Mactive->text(), "Active");
    Form->CheckPort->click();
    EXPECT_FALSE(Calibration.PortExtOn);
    EXPECT_EQ(Form->Mactive->text(), "OFF");
    Form->Display->trigger();
    EXPECT_TRUE(Calibration.PortExtShowDelays);
    EXPECT_TRUE(Form->Display->isChecked());
}

TEST_F(PortWindow, NetworkExpressionsCompileAndApplyOnEnter) {
    Calibration.PortExtOn = true;
    Form->FormActivate();
    Form->MMS->trigger();
    Form->EA21->setText("0.5");
    Form->EA12->setText("0.5");
    EXPECT_EQ(Calibration.NetworkExpressions[0], "0.5");
    QTest::keyClick(Form->EA12, Qt::Key_Return);
    EXPECT_EQ(Text(Form->LErr2), "no Errors");
    for (int i = 0; i < N; ++i) ExpectComplexNear(Block(0, i), 1, 1e-12, "S21 without the 6 dB pad", i);

    Form->EA21->setText("1+(");
    QTest::keyClick(Form->EA21, Qt::Key_Return);
    EXPECT_EQ(Text(Form->LErr1).rfind("A21:  1+", 0), 0u) << Text(Form->LErr1);
    EXPECT_FALSE(Text(Form->LErr2).empty());
    EXPECT_TRUE(Highlighted(Form->EA21));
    EXPECT_EQ(Form->PN->currentWidget(), Form->TabA);
    ExpectComplexNear(Block(89, 0), 0.5, 0, "the networks as they were");

    Form->EA21->setText("0.5");
    Form->EB11->setText("sqrt(");
    QTest::keyClick(Form->EB11, Qt::Key_Return);
    EXPECT_FALSE(Highlighted(Form->EA21));
    EXPECT_TRUE(Highlighted(Form->EB11));
    EXPECT_EQ(Form->PN->currentWidget(), Form->TabB);
    EXPECT_EQ(Text(Form->LErr1).rfind("B11:  ", 0), 0u);
}

TEST_F(PortWindow, AliasesOfTheSubExpressions) {
    Show();
    Form->MMS->trigger();
    Form->ESA[1]->setText("zs");
    Form->ESub[1]->setText("25");
    Form->EA21->setText("zs/50");
    Form->EvaluateNetworks();
    ExpectComplexNear(Block(89, 0), 0.5, 0, "A21");

    Form->ESA[3]->setText("2x");
    EXPECT_EQ(Text(Form->LErr2), "Illegal variable name");
    EXPECT_TRUE(Form->InputError);
    EXPECT_TRUE(Highlighted(Form->ESA[3]));
    EXPECT_TRUE(Form->ESA[3]->hasFocus());
    EXPECT_FALSE(Form->close());
    Form->ESA[3]->setText("");
    EXPECT_FALSE(Form->InputError);
    EXPECT_FALSE(Highlighted(Form->ESA[3]));

    Form->ESA[2]->setText("ZS ");
    QTest::keyClick(Form->ESA[2], Qt::Key_Return);
    EXPECT_EQ(Text(Form->LErr2), "Illegal multiple use of alias name");
    EXPECT_TRUE(Form->InputError);
    EXPECT_TRUE(Highlighted(Form->ESA[1]));
    EXPECT_TRUE(Form->ESA[2]->hasFocus());
}

TEST_F(PortWindow, TemplatesAndTheClearCommand) {
    Calibration.PortExtOn = true;
    Form->FormActivate();
    Form->MMS->trigger();
    MenuItem(Form->PopupExpr, "Tee-networks on input and output")->trigger();
    EXPECT_EQ(Form->ESA[2]->text(), "ypa");
    EXPECT_EQ(Form->ESA[7]->text(), "da");
    EXPECT_EQ(Text(Form->LErr2), "no Errors");
    for (int b = 89; b <= 96; ++b) ExpectComplexNear(Block(b, 1), b % 2 == 1 ? 1 : 0, 1e-15, "network", b);
    for (int i = 0; i < N; ++i) ExpectComplexNear(Block(0, i), 0.5, 1e-15, "S21", i);

    Form->PN->setCurrentWidget(Form->TabB);
    MenuItem(Form->PopupExpr, "Mem1...Mem4 on current port")->trigger();
    EXPECT_EQ(Form->EB11->text(), "Mem2");
    EXPECT_EQ(Form->EA11->text().left(4), "(rs1");

    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Do you really want to clear the complete form?", IDCANCEL, "Clear Command");
        MenuItem(Form->PopupExpr, "Ideal Thrus on both ports, clear ALL subexpressions")->trigger();
    }
    EXPECT_EQ(Form->EB11->text(), "Mem2");
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("This command will delete all custom expressions", IDOK, "Clear Command");
        MenuItem(Form->PopupExpr, "Ideal Thrus on both ports, clear ALL subexpressions")->trigger();
    }
    EXPECT_EQ(Form->EB11->text(), "0");
    EXPECT_EQ(Form->EB21->text(), "1");
    EXPECT_EQ(Form->ESA[2]->text(), "");
    EXPECT_EQ(Form->ESub[7]->text(), "1");
}

TEST_F(PortWindow, SubExpressionRowsMove) {
    Form->ESA[1]->setText("a");
    Form->ESub[1]->setText("3");
    Form->SubRowCommand(0, 1);  // insert before row 1
    EXPECT_EQ(Form->ESA[1]->text(), "");
    EXPECT_EQ(Form->ESA[2]->text(), "a");
    EXPECT_EQ(Form->ESub[2]->text(), "3");
    Form->SubRowCommand(2, 2);  // cut row 2 ...
    Form->SubRowCommand(3, 5);  // ... paste it onto row 5
    EXPECT_EQ(Form->ESA[5]->text(), "a");
    EXPECT_EQ(Form->ESA[2]->text(), "");
    EXPECT_EQ(Calibration.NetworkAliases[4], "a");
    Form->SubRowCommand(1, 1);  // delete row 1
    EXPECT_EQ(Form->ESA[4]->text(), "a");
    EXPECT_EQ(Form->ESub[4]->text(), "3");
}

TEST_F(PortWindow, ActivationShowsWhatACalibrationFileBrought) {
    Calibration.PortExtTimeUnit = 1;
    Calibration.PortExtDelay1 = 2e-9;
    Calibration.PortExtVF = 0.8;
    Calibration.NetworkExpressions[5] = "0.1";
    Calibration.NetworkAliases[9] = "last";
    Calibration.TLineType = 98;
    Form->FormActivate();
    EXPECT_EQ(Form->Edit1->text(), "2");
    EXPECT_EQ(Form->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(Form->EVF->text(), "0.8");
    EXPECT_EQ(Form->EB11->text(), "0.1");
    EXPECT_EQ(Form->ESA[10]->text(), "last");
    EXPECT_EQ(Form->CTL->currentIndex(), 98);
    EXPECT_DOUBLE_EQ(Calibration.PortExtDelay1, 2e-9);

    // The setters of the calibration file write edit and setting without the change handlers.
    Form->SetNetworkExpr(1, "0.3");
    Form->SetNetworkSubExpr(2, "two");
    EXPECT_EQ(Form->EA21->text(), "0.3");
    EXPECT_EQ(Calibration.NetworkAliases[1], "two");
    std::string text;
    Form->GetNetworkExpr(1, text);
    EXPECT_EQ(text, "0.3");
    EXPECT_TRUE(Form->CompileNetworkExpressions());
}

TEST_F(PortWindow, ClosingCopiesTheDisplayIntoTheTwoPortBuffer) {
    // The display shows the corrected data as they are (no port extensions).
    for (int s = 0; s < 4; ++s) Calibration.UndeembeddedS[s][1] = {double(s + 1), 0};
    Show();
    UpdateDeembedding();
    Form->move(30, 20);
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Sweep.S2PForward[1].Re, 1);
    EXPECT_EQ(Sweep.S2PForward[N + 1].Re, 2);
    EXPECT_EQ(Sweep.S2PReverse[1].Re, 3);
    EXPECT_EQ(Sweep.S2PReverse[N + 1].Re, 4);
    EXPECT_EQ(Calibration.PortExtBounds.Left, Form->x());
    EXPECT_TRUE(quib::Display.RedrawRequested);
}
