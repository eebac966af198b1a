// The matching tool's window driven offscreen: its edits and units recalculate the display data,
// the networks follow the values and the chosen variants, the lock, the wheel and the refusals.
#include "tools/FormMatch.h"

#include "core/gui/WheelEdit.h"
#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QLabel>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace quib;
using namespace quib::test;

namespace {

class FormMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = 3;
        Sweep.FStart = 90e6;
        Sweep.FStop = 110e6;
        AllocatePointArrays();
        // An isolated device: a 50-ohm match at port 1, a reflection at port 2.
        Sweep.S2PForward.assign(6, TComplex{});
        Sweep.S2PReverse.assign(6, TComplex{});
        for (size_t i = 0; i < 3; ++i) Sweep.S2PReverse[3 + i] = {0.2, 0.1};
        Sweep.S2PBufferValid = true;
        Form = std::make_unique<TFormMatch>();
        Form->show();
    }
    static void Wheel(QWidget* edit, int delta) {
        QWheelEvent event(QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit, &event);
    }
    std::unique_ptr<TFormMatch> Form;
};

TEST_F(FormMatchTest, ActivationTakesTheSweepCentreAndRecalculates) {
    Form->FormActivate();
    EXPECT_EQ(Form->Wf->text(), "100");
    for (int32_t i = 0; i < 3; ++i) {
        ExpectComplexNear(DataSpaceBlock(3)[i], {0.2, 0.1}, 1e-12, "S22 at 50 ohms", i);
        ExpectComplexNear(DataSpaceBlock(1)[i], {0, 0}, 1e-12, "S11 at 50 ohms", i);
    }
    Form->Edit1->setText("75");
    EXPECT_NEAR(DataSpaceBlock(1)[0].Re, -0.2, 1e-12) << "a 50-ohm match seen from 75 ohms";
    Form->ComboBox1->setCurrentIndex(1);  // kOhm
    EXPECT_NEAR(DataSpaceBlock(1)[0].Re, (50 - 75e3) / (50 + 75e3), 1e-12);
}

TEST_F(FormMatchTest, NetworksFollowValuesAndVariants) {
    Form->Edit6->setText("10");  // Rin
    EXPECT_TRUE(Form->InputNetwork->Shown);
    EXPECT_TRUE(Form->LInSeries->text().startsWith("Ls = ") || Form->LInSeries->text().startsWith("Cs = "))
        << Form->LInSeries->text().toStdString();
    EXPECT_TRUE(Form->LInShunt->text().startsWith("Lp = ") || Form->LInShunt->text().startsWith("Cp = "));
    EXPECT_TRUE(Form->InputNetwork->ShuntAtPort) << "10 ohms: the shunt element on the 50-ohm side";
    const QString first = Form->LInSeries->text() + Form->LInShunt->text();
    Form->CVI->setCurrentIndex(1);
    EXPECT_TRUE(Form->InputNetwork->Shown);
    EXPECT_NE(Form->LInSeries->text() + Form->LInShunt->text(), first) << "the second variant is another network";
    // Rout equal to R2 is solved as a nearly degenerate network, and shown.
    EXPECT_TRUE(Form->OutputNetwork->Shown);
    Form->CVI->setCurrentIndex(3);
    EXPECT_FALSE(Form->InputNetwork->Shown) << "fewer variants than the one chosen";
    EXPECT_TRUE(Form->LInSeries->isHidden());
}

TEST_F(FormMatchTest, RefusalsAndNegativeResistance) {
    Form->Edit3->setText("-5");
    EXPECT_EQ(Form->Edit3->text(), "0") << "a resistance is never negative";
    EXPECT_EQ(Form->Port2.R, 0);
    Form->Edit2->setText("-3");
    EXPECT_DOUBLE_EQ(Form->Port1.C, -3e-12) << "capacitances may be negative";
    Form->Edit8->setText("");
    EXPECT_TRUE(Form->InputError);
    EXPECT_FALSE(Form->close());
    Form->Edit8->setText("60");
    EXPECT_TRUE(Form->close());
}

TEST_F(FormMatchTest, LockMakesPortTwoFollowPortOne) {
    Form->Edit1->setText("33");
    Form->Lock1->trigger();
    EXPECT_EQ(Form->Lock1->text(), "Unlock");
    EXPECT_EQ(Form->Edit3->text(), "33");
    EXPECT_FALSE(Form->Edit3->isEnabled());
    Form->Edit2->setText("4");
    EXPECT_EQ(Form->Edit4->text(), "4");
    EXPECT_DOUBLE_EQ(Form->Port2.C, 4e-12);
    Form->Lock1->trigger();
    EXPECT_EQ(Form->Lock1->text(), "Lock Zout to Zin");
    EXPECT_TRUE(Form->Edit3->isEnabled());
}

// After a new sweep the display is brought up to date by a click on a group box or a label of
// the window, as by a change of a unit.
TEST_F(FormMatchTest, ClickOnAGroupOrLabelRecalculatesTheNewSweep) {
    Form->FormActivate();
    ASSERT_NEAR(DataSpaceBlock(3)[0].Re, 0.2, 1e-12);
    const auto click = [](QWidget* target) {
        const QPointF at(3, 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    };
    struct Case { const char* what; QWidget* target; double s22; } cases[] = {
        {"the Device group", Form->findChildren<QGroupBox*>().value(2), 0.3},
        {"a value label", Form->LInShunt, 0.4},
        {"the note", Form->findChildren<QLabel*>().constLast(), 0.5},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.target, nullptr) << c.what;
        for (size_t i = 0; i < 3; ++i) Sweep.S2PReverse[3 + i] = {c.s22, 0};
        click(c.target);
        EXPECT_NEAR(DataSpaceBlock(3)[0].Re, c.s22, 1e-12) << c.what;
    }
    // The lock is renewed by the click: port 2 takes port 1's values again.
    Form->Lock1->trigger();
    {
        const QSignalBlocker quiet(Form->Edit1);
        Form->Edit1->setText("75");
    }
    click(Form->findChildren<QGroupBox*>().value(0));
    EXPECT_EQ(Form->Edit3->text(), "75");
    EXPECT_DOUBLE_EQ(Form->Port2.R, 75);
}

// The wheel steps the port edits by their step; what comes within 1e-13 of 0 is 0.
TEST_F(FormMatchTest, WheelSteps) {
    Wheel(Form->Edit1, 120);
    EXPECT_EQ(Form->Edit1->text(), "60");
    Form->WheelSteps[2] = 0.01;
    Form->Edit2->setText("0.01");
    Wheel(Form->Edit2, -120);
    EXPECT_EQ(Form->Edit2->text(), "0");
}

}  // namespace
