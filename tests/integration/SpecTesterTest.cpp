// The specification tester on the emulated analyzer's demo band-pass filter (about 1 dB of loss
// from 13.6 to 14.6 MHz, 3 dB edges near 13.2 and 15.05 MHz): a timed series from the tester's
// window that passes until the emulator's own tool connects an open port instead of the filter,
// and the real program driven through the window-message interface, which loads a
// test table, measures and reads the verdict, before and after the device changed.
#include "app/FormMain.h"
#include "tools/FormSpec.h"

#include "state/ToolsState.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/integration/RemoteClient.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quib;
using namespace quib::test;

namespace {

// Insertion loss, 3 dB bandwidth and centre of the filter.
const std::vector<std::array<const char*, 6>> FilterTable{{"s21", "inmin", "13.6", "14.6", "-2", "0"},
                                                          {"s21", "bandw", "-3", "0", "1.5", "2.5"},
                                                          {"s21", "fcent", "-3", "0", "13.9", "14.3"}};

class SpecTesterOnTheEmulator : public TEmulatedMainWindow {};

TEST_F(SpecTesterOnTheEmulator, TimedSeriesPassesUntilTheDeviceChangesAndStopsOnTheFailure) {
    Home.WriteEmulatorIni({{"DUT", "demo"}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    Traces.TraceEnabled = {};
    Traces.TraceEnabled[1] = true;
    Traces.TraceType[1] = 0;
    // The main window's label shows the verdict.
    Tools.SpecSPF = true;
    Tools.SpecTime = 0.05;
    ASSERT_NO_FATAL_FAILURE(StartForm());
    SetSweep(201, 12e6, 16e6);

    TFormSpec tester;
    for (size_t row = 0; row < FilterTable.size(); ++row)
        for (int c = 0; c < 6; ++c) tester.SG->item(int(row), c + 1)->setText(FilterTable[row][size_t(c)]);
    tester.ClearScreen1->trigger();
    ASSERT_EQ(Tools.SpecLines.size(), 3u);
    tester.StopTimeronFAIL->trigger();
    tester.Timed->trigger();
    tester.BMeas->click();
    ASSERT_TRUE(tester.Timer->isActive());

    ASSERT_TRUE(PumpUntil([&] { return tester.LV->rowCount() >= 2; }, 60000)) << tester.StatusText();
    for (size_t row = 0; row < 2; ++row) EXPECT_TRUE(tester.PassFlags[row][0]) << row;
    EXPECT_EQ(tester.LPASS->text(), "PASS");
    EXPECT_EQ(Form->SpecLabel->text(), "PASS");
    EXPECT_TRUE(Form->SpecLabel->isVisible());

    ASSERT_NO_FATAL_FAILURE(RunEmulatorTool(Home.Folder, {"dut", "open"}));
    ASSERT_TRUE(PumpUntil([&] { return !tester.Timer->isActive(); }, 60000)) << tester.StatusText();
    // The series ran until the first measurement of the open port, which failed every line.
    const size_t rows = tester.PassFlags.size();
    ASSERT_GE(rows, 3u);
    for (size_t row = 0; row + 1 < rows; ++row) EXPECT_TRUE(tester.PassFlags[row][0]) << row;
    EXPECT_EQ(tester.PassFlags.back(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(tester.LV->item(int(rows) - 1, 2)->text(), "Error");
    EXPECT_FALSE(tester.BMeas->isChecked());
    EXPECT_EQ(tester.LPASS->text(), "FAIL");
    EXPECT_EQ(Form->SpecLabel->text(), "FAIL");
    EXPECT_TRUE(PumpUntil([] { return Sweep.SweepIdle; }, 30000));
}

// Another program drives quib through window messages: codes 23, 24 and 25, a PASS, then the
// device changes and the same test table fails.
TEST(SpecTesterProgram, WindowMessagesMeasurePassThenFailAfterTheDeviceChanges) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"DUT", "demo"}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    std::string spec = "#Title=Demo filter\r\n";
    for (const auto& row : FilterTable) {
        for (size_t c = 0; c < row.size(); ++c) spec += std::string(row[c]) + (c + 1 < row.size() ? " " : "\r\n");
    }
    WriteFileBytes(home.Folder + "demo filter.spec", spec);

    TMessageClient client("quib-spec-callback", 32770);
    ASSERT_TRUE(client.Listen());
    TRemoteQuib quib(home.Folder, {"-remote", "-callback", "quib-spec-callback", "32770"});
    ASSERT_TRUE(quib.Process.waitForStarted(10000));
    ASSERT_TRUE(client.Connect()) << quib.Process.readAllStandardError().toStdString();
    EXPECT_EQ(client.Command(8, 12000000), 0x10000u);
    EXPECT_EQ(client.Command(9, 16000000), 0x10000u);
    EXPECT_EQ(client.Command(10, 201), 0x10000u);

    ASSERT_TRUE(client.ReadFileName(home.Folder + "demo%20filter.spec"));
    EXPECT_EQ(client.Command(25, 0), 0x30000u);  // no verdict yet
    EXPECT_EQ(client.Command(23, 0), 0x10000u);
    // Acknowledged once the tester has evaluated the sweep: status 8.
    EXPECT_EQ(client.Command(24, 1), 0x90000u);
    EXPECT_EQ(client.Command(25, 0), 0x10000u);  // PASS

    ASSERT_NO_FATAL_FAILURE(RunEmulatorTool(home.Folder, {"dut", "open"}));
    EXPECT_EQ(client.Command(24, 1), 0x90000u);
    EXPECT_EQ(client.Command(25, 0), 0x20000u);  // FAIL

    EXPECT_EQ(client.Command(0, 0), 0x10000u);
    EXPECT_TRUE(quib.Process.waitForFinished(30000));
    EXPECT_EQ(quib.Process.exitStatus(), QProcess::NormalExit);
}

}  // namespace
