#include "app/FormMain.h"

#include "state/AppState.h"
#include "state/CoreState.h"
#include "core/InstrumentLevels.h"
#include "core/TraceLabels.h"
#include "files/WriteJobs.h"
#include "state/TraceState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/ScriptingState.h"
#include "state/ToolsState.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>

using namespace quib;

namespace {

// A main window of a fixed size; the program state starts from its defaults in every test.
class FormMainLabels : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TFormMain>();
        Form->resize(800, 600);
        Form->show();
    }
    void TearDown() override { SetPowerSweepLevelHandler({}); }

    // The bottom edge of a label, measured from the bottom of the client area.
    int GapBelow(const QLabel* label) const { return Form->Client->height() - label->geometry().bottom() - 1; }

    std::unique_ptr<TFormMain> Form;
};

TEST_F(FormMainLabels, TraceCaptionHintsFollowTheirSources) {
    Scripting.CustomExpressions[1] = "S11*2";
    Scripting.CustomExpressions[6 + 2] = "sub3expr";
    Tools.OptExpr = "model";
    Tools.OptSub[4] = "sub5";
    Traces.TraceType = {0, 0, 34, 51, 56, 74, 1};
    SetTraceHint(0);
    const char* expected[] = {nullptr,
                              "Trace 1",
                              "Trace 2: Cust. 2: S11*2",
                              "Trace 3: Optimizer expr.: model",
                              "Trace 4: Opt. subexpr. 5: sub5",
                              "Trace 5: Cust. subexpr. 3: sub3expr",
                              "Trace 6"};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(Form->TraceSourceLabels[n]->toolTip().toStdString(), expected[n]) << n;

    // One trace alone: the others keep their hints; numbers outside 0..6 change nothing.
    Traces.TraceType[1] = 33;
    Traces.TraceType[2] = 0;
    Scripting.CustomExpressions[0] = "Z";
    SetTraceHint(1);
    SetTraceHint(7);
    SetTraceHint(-1);
    EXPECT_EQ(Form->TraceSourceLabels[1]->toolTip().toStdString(), "Trace 1: Cust. 1: Z");
    EXPECT_EQ(Form->TraceSourceLabels[2]->toolTip().toStdString(), "Trace 2: Cust. 2: S11*2");
}

TEST_F(FormMainLabels, TransmitLevelLabelAboveTheStatusBar) {
    App.PowerLevelsAvailable = true;
    Core.DDS2Amp = 8192;
    Core.DDS1Amp = 4096;
    Sweep.SigGenAmp = 255;
    UpdateTXLevelLabels();
    EXPECT_FALSE(Form->LPower->isHidden());
    EXPECT_EQ(Form->LPower->text().toStdString(), "TX Att.  = 6 dB");
    EXPECT_EQ(Form->LPower->toolTip().toStdString(), "LO Atten. = 12 dB");
    EXPECT_EQ(GapBelow(Form->LPower), 0);
    EXPECT_TRUE(Form->LAtt_qf6t->isHidden());
    EXPECT_EQ(Form->LTXL->text().toStdString(), "TX Att.  = 36.2 dB");
    EXPECT_EQ(Form->LDTXL->text().toStdString(), "Level = 00FF");

    // The text is the output level when the display asks for it; a wider text stays whole.
    Instrument.ShowAttenuation = false;
    Instrument.MaxTX_Power = -17;
    UpdateTXLevelLabels();
    EXPECT_EQ(Form->LPower->text().toStdString(), "TX Level = -23 dBm");
    EXPECT_GE(Form->LPower->width(), Form->LPower->sizeHint().width());

    // A new window size moves the label with the bottom edge.
    Form->resize(700, 420);
    EXPECT_EQ(GapBelow(Form->LPower), 0);
    EXPECT_LT(Form->LPower->geometry().bottom(), Form->StatusBar1->mapTo(Form.get(), QPoint(0, 0)).y());
}

TEST_F(FormMainLabels, TransmitLevelLabelVisibility) {
    struct Case { bool levels, show, sigGenPanel, visible; } cases[] = {
        {true, true, false, true},
        {false, true, false, false},  // instrument without programmable levels
        {true, false, false, false},  // the user switched the label off
        {true, true, true, false},    // the signal generator shows its own level
    };
    for (const auto& c : cases) {
        App.PowerLevelsAvailable = c.levels;
        Instrument.ShowLevel = c.show;
        Form->GroupSigGen->setVisible(c.sigGenPanel);
        UpdateTXLevelLabels();
        EXPECT_EQ(!Form->LPower->isHidden(), c.visible) << c.levels << c.show << c.sigGenPanel;
    }
}

TEST_F(FormMainLabels, QF6TAttenuatorLabelAtTheLeftEdge) {
    App.InstrumentType = -1;
    App.PowerLevelsAvailable = false;
    Instrument.QF6TAtten = 3;
    Instrument.QF6TInterface = 1;
    const QString txBefore = Form->LPower->text();
    UpdateTXLevelLabels();
    EXPECT_FALSE(Form->LAtt_qf6t->isHidden());
    EXPECT_TRUE(Form->LPower->isHidden());
    EXPECT_EQ(Form->LAtt_qf6t->text().toStdString(), "TX Att. = 30 dB");
    EXPECT_EQ(Form->LAtt_qf6t->x(), 0);
    EXPECT_EQ(GapBelow(Form->LAtt_qf6t), 0);
    EXPECT_EQ(Form->LPower->text(), txBefore);  // only the family's own label is refreshed

    Instrument.QF6TInterface = 0;  // the parallel-port interface has no attenuator
    UpdateTXLevelLabels();
    EXPECT_TRUE(Form->LAtt_qf6t->isHidden());
}

TEST_F(FormMainLabels, PowerSweepWindowFollowsEveryRefresh) {
    int relayouts = 0;
    SetPowerSweepLevelHandler([&] { ++relayouts; });
    UpdateTXLevelLabels();
    Form->resize(640, 480);
    EXPECT_EQ(relayouts, 2);
    SetPowerSweepLevelHandler({});
    UpdateTXLevelLabels();
    EXPECT_EQ(relayouts, 2);
}

TEST(FormMain, RefreshesAfterTheWindowIsGoneTouchNothing) {
    auto form = std::make_unique<TFormMain>();
    EXPECT_EQ(FormMain, form.get());
    EXPECT_EQ(MainWindowView(), form.get());
    form.reset();
    EXPECT_EQ(FormMain, nullptr);
    EXPECT_EQ(MainWindowView(), nullptr);
    App.PowerLevelsAvailable = true;
    UpdateTXLevelLabels();
    SetTraceHint(0);
}

}  // namespace

namespace {

// A background file write that failed reaches the user in the status bar.
TEST_F(FormMainLabels, FailedBackgroundWriteShowsInTheStatusBar) {
    ASSERT_TRUE(PostMessage(App.MainWindowHandle, WM_WRITE_FAILED, 0, 0,
                            MakeMessageBlock(std::string("Could not write /x/LogData_1.s2p: Permission denied"))));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Could not write /x/LogData_1.s2p: Permission denied");
}

}  // namespace
