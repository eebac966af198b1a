// The power sweep on the emulated analyzer, as a user drives it: "Power Sweep" of the main
// window's measure menu opens the utility, its "Sweep" runs one sweep per level of the
// attenuation grid through the main window, and the results follow the levels the emulated
// instrument was set to. The analysis library, the TX reference level and Esc take part.
#include "app/FormMain.h"

#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/ProgramFolder.h"
#include "state/AppCodes.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/support/StandInMainWindow.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tools/UPSweep.h"
#include "tools/UTXLevel.h"
#include "tools/U_PSdll.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

using namespace quib;
using namespace quib::test;

namespace {

class PowerSweep : public TEmulatedMainWindow {
protected:
    void Start() {
        Home.WriteEmulatorIni({{"DUT", "thru"}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
        ASSERT_NO_FATAL_FAILURE(StartForm());
        // The tools' settings and the level display as a first start has them, whatever an
        // earlier run in this program folder saved.
        Tools.Reset();
        Instrument.ShowAttenuation = true;
        Instrument.MaxTX_Power = -17;
        SetSweep(21, 10e6, 10e6);
        Window = std::make_unique<TFPSweep>();
        Level = std::make_unique<TFTXLevel>();
    }
    void TearDown() override {
        if (Window) Window->close();
        Window.reset();
        Level.reset();
        UnloadPSDll();
        TEmulatedMainWindow::TearDown();
    }

    void SetTargets(const std::vector<std::string>& targets) {
        Window->ClearListClick();
        for (size_t i = 0; i < targets.size(); ++i)
            Window->SG->setItem(int(i), 1, new QTableWidgetItem(QString::fromStdString(targets[i])));
    }
    void RunSequence() {
        Window->Sweep1->trigger();
        ASSERT_TRUE(PumpUntil([&] { return Window->StatusText() == "Sweeps done!" && Sweep.SweepIdle; }, 60000))
            << Window->StatusText();
    }

    TTestDialogs Dialogs;
    std::unique_ptr<TFPSweep> Window;
    std::unique_ptr<TFTXLevel> Level;
};

TEST_F(PowerSweep, ResultsFollowTheLevels) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Form->PwrSweep->isEnabled());
    Form->PwrSweep->trigger();
    ASSERT_TRUE(Window->isVisible());
    EXPECT_TRUE(Sweep.NoRef) << "the reference channel would cancel every level change";
    EXPECT_EQ(Sweep.FStart, Sweep.FStop) << "zero span";
    const int32_t levelBefore = Core.DDS2Amp;

    SetTargets({"0", "6", "20", "40"});
    EXPECT_EQ(Window->SG->item(1, 2)->text().toStdString(), "6");
    RunSequence();

    const TLevelAy& levels = Tools.PSweepLevels;
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_EQ(Tools.PSweepLastResult, 3);
    // db(S21) of a thru with the reference channel off: the level itself, falling 1 dB per dB.
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_NEAR(levels[i].Re - levels[0].Re, -(levels[i].Actual - levels[0].Actual), 0.05) << levels[i].Target;
    EXPECT_EQ(Window->SR->item(2, 1)->text().toStdString(), FloatToStr(RoundTo5Decimals(levels[2].Actual)));
    EXPECT_EQ(Window->SR->item(2, 2)->text().toStdString(), FloatToStr(RoundTo5Decimals(levels[2].Re)));
    EXPECT_EQ(Core.DDS2Amp, levels.back().Code) << "the last level stays set";

    // The plot shows them: the measurement's colour (blue) on the curve between two levels.
    const QImage image = Window->PB->Render(QSize(400, 300));
    const TPSweepPlotScene scene = Window->BuildScene();
    ASSERT_EQ(scene.Series.size(), 1u);
    const std::vector<QPointF>& points = scene.Series[0].Re;
    ASSERT_EQ(points.size(), 4u);
    const QPointF mid = (points[1] + points[2]) / 2;
    const QPoint px(int(Window->Graph.XToPixel(mid.x())), int(Window->Graph.YToPixel(mid.y(), TXYSide::Left)));
    bool blue = false;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) blue = blue || image.pixelColor(px + QPoint(dx, dy)) == QColor(0, 0, 255);
    EXPECT_TRUE(blue);

    // Closing gives the attenuator, the sample rate and the reference channel back.
    Window->close();
    EXPECT_EQ(Core.DDS2Amp, levelBefore);
    EXPECT_FALSE(Sweep.NoRef);
}

TEST_F(PowerSweep, AnalysisLibraryAndAttenuationVariables) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The library lies in the program folder, one of the plug-in folders.
    std::filesystem::copy_file(std::string(QUIB_TEST_BUILD_DIR) + "/lib/emulator/EmuPowerSweep.so",
                               Home.Folder + "EmuPowerSweep.so");
    Tools.PS_dll = "EmuPowerSweep.so";
    Tools.PS_dll_chan = 3;
    Tools.PSweepExpr = "dll+att_db";
    Form->PwrSweep->trigger();
    ASSERT_TRUE(PSDllLoaded());

    SetTargets({"10", "100"});
    RunSequence();
    const TLevelAy& levels = Tools.PSweepLevels;
    ASSERT_EQ(levels.size(), 2u);
    // Channel 3 answers 3 - 3j; att_db is the level's actual attenuation (200 for "off").
    EXPECT_NEAR(levels[0].Re, 3 + levels[0].Actual, 1e-12);
    EXPECT_EQ(levels[1].Re, 3 + 200);
    EXPECT_EQ(levels[1].Im, -3);
    EXPECT_EQ(levels[1].Code, 0);
}

TEST_F(PowerSweep, EscStopsTheSequenceAndRestoresTheAttenuator) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Form->PwrSweep->trigger();
    const int32_t levelBefore = Core.DDS2Amp;
    SetTargets({"3", "6", "9", "12", "15", "18"});
    Window->Sweep1->trigger();
    EXPECT_FALSE(Window->Sweep1->isEnabled());
    ASSERT_TRUE(PumpUntil([&] { return Tools.PSweepLastResult >= 1; }, 60000));
    QTest::keyClick(Window.get(), Qt::Key_Escape);
    EXPECT_EQ(Window->StatusText(), "Sweep sequence stopped via esc!");
    EXPECT_FALSE(Window->PSweepRunning);
    EXPECT_TRUE(Window->Sweep1->isEnabled());
    EXPECT_EQ(Core.DDS2Amp, levelBefore);
    // The next ordinary sweep is only a sweep: the sequence does not go on.
    const int32_t last = Tools.PSweepLastResult;
    Form->SpeedButtonSweep->click();
    ASSERT_TRUE(PumpUntil([] { return Sweep.SweepIdle && !SweepButtonIsDown(); }, 60000));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Tools.PSweepLastResult, last);
    EXPECT_EQ(Core.DDS2Amp, levelBefore);
}

TEST_F(PowerSweep, AnalysisErrorEndsTheSequence) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Tools.PSweepExpr = "sqrt(deg(s21))";
    Form->PwrSweep->trigger();
    const int32_t levelBefore = Core.DDS2Amp;
    SetTargets({"3", "6"});
    Window->Sweep1->trigger();
    ASSERT_TRUE(PumpUntil([&] { return !Window->PSweepRunning && Sweep.SweepIdle; }, 60000));
    EXPECT_EQ(Window->StatusText().substr(0, 27), "Error in analysis function:");
    EXPECT_EQ(Core.DDS2Amp, levelBefore);
    EXPECT_EQ(Tools.PSweepLastResult, -1);
}

TEST_F(PowerSweep, CalibrateLevelAndTheReferenceLevelWindow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Form->PwrSweep->trigger();
    Core.DDS2Amp = 5181;  // 10 dB
    Window->CalibrateLevel1->trigger();
    EXPECT_EQ(Core.DDS2Amp, 16383);
    EXPECT_EQ(Window->StatusText(), "QUIB set to maximum output level.");
    ASSERT_TRUE(Level->isVisible());

    // The power meter reads -10 dBm; levels are shown as absolute levels from now on.
    Level->EPWR->setText("-10");
    EXPECT_EQ(Instrument.MaxTX_Power, -10);
    Level->CheckAbs->click();
    EXPECT_FALSE(Instrument.ShowAttenuation);
    Core.DDS2Amp = 5181;
    UpdateTXLevelLabels();
    EXPECT_EQ(BuildTXLevelLabels(false).TXCaption, "TX Level = -20 dBm");
    EXPECT_FALSE(Window->LLevel->isHidden()) << "the relative display hid it";
    EXPECT_EQ(Window->LLevel->text().toStdString(), "0dB Level = -10 dBm");
    // A lone "-" is no level: a beep, the reference stays.
    const int64_t beeps = ErrorBeepCount();
    Level->EPWR->setText("-");
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
    EXPECT_EQ(Instrument.MaxTX_Power, -10);

    // Ctrl+T of the main window opens the same window.
    Level->close();
    Form->DefineTXLevel1->trigger();
    EXPECT_TRUE(Level->isVisible());
}

TEST_F(PowerSweep, OpeningWarnsOfTheModeSwitchAndTheLostCalibration) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Another operation mode: the tool switches to the network-analyzer mode, once the user agrees.
    App.OperationMode = OperationModeExternalBridge;
    Dialogs.AnswerMessage("Instrument automatically switches to QUIB-mode.", IDCANCEL, "Warning");
    Form->PwrSweep->trigger();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(App.OperationMode, OperationModeExternalBridge);
    Dialogs.AnswerMessage("Instrument automatically switches to QUIB-mode.", IDOK, "Warning");
    Form->PwrSweep->trigger();
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(App.OperationMode, OperationModeNetworkAnalyzer);
    EXPECT_EQ(Sweep.SweepType, 1) << "a linear sweep";
    Window->close();

    // A calibration in force: the warning that it will be lost.
    Form->LabelCal->setText("Cal");
    Dialogs.AnswerMessage("Calibration will be invalidated.", IDCANCEL, "Warning");
    Form->PwrSweep->trigger();
    EXPECT_FALSE(Window->isVisible());
    // Switched off on the info page, nothing is asked.
    Tools.PSWarning = false;
    Form->PwrSweep->trigger();
    EXPECT_TRUE(Window->isVisible());
}

}  // namespace
