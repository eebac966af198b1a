// tests/display/gui/UTimeTest.cpp
#include "display/gui/UTime.h"

#include "core/Rounding.h"
#include "display/timedomain/TimeDomain.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/DisplayViews.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quib {
namespace {

// 201 points over 1 GHz; trace 2 shows its gated view.
class TimeSettingsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = 201;
        Sweep.FStart = 1e6;
        Sweep.FStop = 1e6 + 1e9;
        App.StartingUp = false;
        Traces.TraceType[2] = GatedBlock(2);
        Traces.GateOn[2] = true;
        Display.TStart = 0;
        Display.TStop = 20e-9;
        Display.GateStart = 2e-9;
        Display.GateStop = 4e-9;
        Form = std::make_unique<TFormTime>();
        Form->TraceIndex = 2;
        Form->show();
        QApplication::processEvents();
    }
    void TearDown() override { Form.reset(); }
    void Type(QLineEdit* edit, const char* text, void (TFormTime::*handler)()) {
        edit->setText(QString::fromLatin1(text));
        (Form.get()->*handler)();
    }
    test::TRecordingTimeDomainView View;
    std::unique_ptr<TFormTime> Form;
};

TEST_F(TimeSettingsWindow, LoadsTheTraceAndTheMainWindowLabels) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Time Domain Settings - Trace 2"));
    EXPECT_EQ(Form->EditST->text(), QStringLiteral("0"));
    EXPECT_EQ(Form->EditET->text(), QStringLiteral("20"));
    EXPECT_EQ(Form->EditSG->text(), QStringLiteral("2"));
    EXPECT_TRUE(Form->Panel1->isVisible());      // the gated view has the gate part
    EXPECT_FALSE(Form->ComboMode->isEnabled());
    EXPECT_EQ(Form->LNyquist->text(), QStringLiteral("Nyquist range = -100ns ... 100ns"));
    EXPECT_EQ(View.GateStart, "2 ns");
    EXPECT_EQ(View.GateStop, "4 ns");
    // Each gate edit has its unit beside it on its row; the start of the axis reads as a length.
    for (auto [edit, unit] : {std::pair{Form->EditSG, Form->Label8}, std::pair{Form->EditEG, Form->LabelStopUnit}}) {
        EXPECT_TRUE(unit->isVisible());
        EXPECT_EQ(unit->text(), QStringLiteral("ns"));
        EXPECT_GT(unit->geometry().left(), edit->geometry().right());
        EXPECT_TRUE(unit->geometry().top() <= edit->geometry().bottom() && edit->geometry().top() <= unit->geometry().bottom());
    }
    EXPECT_EQ(Form->Label10->text(), QStringLiteral("Length:        Start = 0 m"));
    // The plain view ends above the gate part, with the mode free.
    Traces.TraceType[2] = TimeDomainBlock(2);
    Form->LoadTraceSettings();
    EXPECT_FALSE(Form->Panel1->isVisible());
    EXPECT_TRUE(Form->ComboMode->isEnabled());
}

TEST_F(TimeSettingsWindow, NyquistRangeIntoTheEdits) {
    Form->setNyquistlimit1Click(Form->EditST);
    EXPECT_EQ(Form->EditST->text(), QStringLiteral("-100"));
    EXPECT_EQ(Form->EditET->text(), QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(Display.TStart, -100e-9);
    EXPECT_DOUBLE_EQ(Display.TStop, 100e-9);
    ASSERT_FALSE(View.Computed.empty());
    EXPECT_EQ(View.Computed.back(), 2);
}

TEST_F(TimeSettingsWindow, UnitChangeRescalesTheEditsNotTheTimes) {
    Form->ComboTU->setCurrentIndex(1);  // ps
    Form->ComboTUChange();
    EXPECT_EQ(Core.TimeUnitIndex, 1);
    EXPECT_EQ(Form->EditET->text(), QStringLiteral("20000"));
    EXPECT_EQ(Form->EditSG->text(), QStringLiteral("2000"));
    EXPECT_EQ(Form->Label8->text(), QStringLiteral("ps"));
    EXPECT_EQ(Form->LabelStopUnit->text(), QStringLiteral("ps"));
    EXPECT_DOUBLE_EQ(Display.TStop, 20e-9);
    EXPECT_EQ(View.GateStart, "2000 ps");
    // An edit that holds no number keeps the unit.
    Form->EditSG->setText(QStringLiteral("x"));
    const int64_t beeps = ErrorBeepCount();
    Form->ComboTU->setCurrentIndex(2);
    Form->ComboTUChange();
    EXPECT_EQ(Core.TimeUnitIndex, 1);
    EXPECT_EQ(Form->ComboTU->currentIndex(), 1);
    EXPECT_GT(ErrorBeepCount(), beeps);
}

TEST_F(TimeSettingsWindow, EditsStoreSecondsOrBeep) {
    Type(Form->EditST, "-5", &TFormTime::EditSTChange);
    EXPECT_DOUBLE_EQ(Display.TStart, -5e-9);
    Type(Form->EditEG, "7.5", &TFormTime::EditEGChange);
    EXPECT_DOUBLE_EQ(Display.GateStop, 7.5e-9);
    for (const char* bad : {"", "-", "1e"}) {
        const int64_t beeps = ErrorBeepCount();
        Type(Form->EditST, bad, &TFormTime::EditSTChange);
        EXPECT_DOUBLE_EQ(Display.TStart, -5e-9) << bad;
        EXPECT_GT(ErrorBeepCount(), beeps) << bad;
    }
    // While the lock is held nothing is stored.
    Display.TimeEditUpdateLock = true;
    Type(Form->EditST, "9", &TFormTime::EditSTChange);
    EXPECT_DOUBLE_EQ(Display.TStart, -5e-9);
    Display.TimeEditUpdateLock = false;
    // The velocity factor and "/2" give the lengths.
    Type(Form->EditST, "1", &TFormTime::EditSTChange);
    Type(Form->EditK, "0.66", &TFormTime::EditKChange);
    Form->CheckBox1->setChecked(true);
    Form->CheckBox1Click();
    EXPECT_EQ(Core.ShorteningFactorMultiplier, 0.5);
    EXPECT_EQ(Form->Label10->text(), QStringLiteral("Length:        Start = 98.9 mm"));
}

TEST_F(TimeSettingsWindow, ModeChoiceSetsTheLowPassForm) {
    struct Case { int32_t mode; int32_t tpfItem; bool tpfEnabled, windowShown; } cases[] = {
        {StepFFT, 0, false, false}, {ImpulseFFT, 1, false, false}, {ImpulseDFT, 1, true, true}, {StepDFT, 0, false, true}};
    for (const auto& c : cases) {
        Form->ComboMode->setCurrentIndex(c.mode);
        Form->ComboModeChange();
        EXPECT_EQ(Traces.FFTMode[2], c.mode);
        EXPECT_EQ(Form->ComboTPF->currentIndex(), c.tpfItem) << c.mode;
        EXPECT_EQ(Form->ComboTPF->isEnabled(), c.tpfEnabled) << c.mode;
        EXPECT_EQ(Form->ComboWindow->isVisible(), c.windowShown) << c.mode;
        EXPECT_EQ(View.Computed.back(), 2);
    }
    // The custom traces are sources 33..38.
    Form->ComboSource->setCurrentIndex(9);
    Form->ComboSourceChange();
    EXPECT_EQ(Traces.FFTSource[2], 34);
}

}  // namespace
}  // namespace quib
