// The GPIB import tool against a fake adapter on a pseudo-terminal: scripts send lines, wait for
// answers, and import what the instrument sends through the data import window.
#include "files/gui/UGPIB.h"

#include "core/ProgramFolder.h"
#include "files/components/ConsoleListBox.h"
#include "files/components/UComPortComboBox.h"
#include "files/gui/UImport.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "state/AppState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "tests/support/FakeGPIBAdapter.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

using namespace quib;

namespace {

class GPIBTool : public ::testing::Test {
protected:
    void SetUp() override {
        std::remove((ProgramFolder() + "GPIB.ini").c_str());
        App.StartingUp = true;
        Sweep.SweepType = 1;
        Sweep.NumPoints = 5;
        Sweep.FStart = 1e6;
        Sweep.FStop = 5e6;
        AllocatePointArrays();
        FillFrequencyGrid();
        Files.I_FData = 0;
        Files.I_FCol = 1;
        Files.I_DSrc = 2;
        Files.I_DFmt = 3;  // Mag
        Files.I_FFU = 2;   // frame in MHz
        ASSERT_TRUE(Adapter.Ready());
    }
    void TearDown() override { DestroyImportWindow(); }
    // Through the import window's "GPIB Import".
    static TFGPIB* OpenTool() {
        ImportWindow()->GPIB->trigger();
        return GPIBWindowIfCreated();
    }
    TFGPIB* Connect() {
        TFGPIB* gpib = OpenTool();
        gpib->CPT->SetPort(Adapter.Device());
        gpib->BC->click();
        EXPECT_EQ(Status(*gpib), "Connected to " + Adapter.Device());
        return gpib;
    }
    void Run(TFGPIB* gpib, const char* script, int page = 0) {
        gpib->PC->setCurrentIndex(page);
        gpib->Memos[size_t(page)]->setPlainText(QString::fromLatin1(script));
        gpib->ExecuteButtons[size_t(page)]->click();
    }
    static std::string Status(TFGPIB& w) { return w.StatusBar1->currentMessage().toStdString(); }
    test::TFakeGPIBAdapter Adapter;
};

TEST_F(GPIBTool, ScriptWaitsForTheAnswerAndImportsTheRest) {
    Adapter.Answer("*IDN?", {"1e6 0.1", "2e6 0.2", "3e6 0.3", "AB,FAKE INSTRUMENT"});
    TFGPIB* gpib = Connect();
    Run(gpib, "++ADDR 5\n>>T 5\n>>W *IDN? AB\n>>CNN\n>>I Plot1");
    EXPECT_EQ(Status(*gpib), "Commands (1) executed");
    EXPECT_EQ(Adapter.Received, (std::vector<std::string>{"++ADDR 5", "*IDN?"}));
    EXPECT_EQ(Adapter.RawReceived, "++ADDR 5\r\n*IDN?\r\n");
    ASSERT_EQ(Sweep.PlotSpaces[0].size(), 3u);
    EXPECT_EQ(Sweep.PlotSpaces[0][1].Freq, 2e6);
    EXPECT_EQ(Sweep.PlotSpaces[0][2].Value.Re, 0.3);
    // The answer that ended the wait is not among the lines.
    EXPECT_EQ(ImportWindow()->Lines.size(), 3u);
    // The debug list shows the packets and the end of the wait.
    const TConsoleListBox& debug = *gpib->DebugLists[0];
    bool waitOver = false;
    for (int i = 0; i < debug.count(); ++i) waitOver = waitOver || debug.LineText(i) == ">>Waiting over";
    EXPECT_TRUE(waitOver);
}

TEST_F(GPIBTool, NumbersSetTheFrame) {
    Adapter.Answer("FREQ:STAR?", {"1.5E6"});
    Adapter.Answer("FREQ:STOP?", {"OVLD"});
    TFGPIB* gpib = Connect();
    Run(gpib, ">>T 5\n>>WN FREQ:STAR?\n>>START\n>>T 5\n>>WN FREQ:STOP?\n>>STOP", 1);
    EXPECT_EQ(Status(*gpib), "Commands (2) executed");
    TF_Import* import = ImportWindow();
    EXPECT_TRUE(import->RFrame->isChecked());
    EXPECT_EQ(import->EF1->text(), "1.5");
    EXPECT_EQ(gpib->LastNumber, -1);  // an answer that is no number
    EXPECT_EQ(import->EF2->text(), "-1E-6");
}

TEST_F(GPIBTool, CommentsTimeoutsAndSyntaxErrorsEndTheList) {
    TFGPIB* gpib = Connect();
    Run(gpib, "CURV? // read curve\n>>FOO\nNEVER SENT");
    EXPECT_EQ(Status(*gpib), "Syntax error, terminated.");
    EXPECT_EQ(Adapter.RawReceived, "CURV?\r\n");
    Run(gpib, ">>T 0.05\n>>W SILENT? X\nNEVER SENT");
    EXPECT_EQ(Status(*gpib), "Timeout while waiting, terminated.");
    EXPECT_EQ(Adapter.Received.back(), "SILENT?");
}

TEST_F(GPIBTool, StepRunsTheLineAtTheCaret) {
    TFGPIB* gpib = Connect();
    gpib->PC->setCurrentIndex(2);
    gpib->Memos[2]->setPlainText(QStringLiteral("++ADDR 7\n++AUTO 0"));
    gpib->StepButtons[2]->click();
    EXPECT_EQ(Status(*gpib), "++ADDR 7 executed");
    gpib->StepButtons[2]->click();
    EXPECT_EQ(Status(*gpib), "++AUTO 0 executed");
    // The adapter reads while events are processed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Adapter.Received.size() >= 2; }));
    EXPECT_EQ(Adapter.Received, (std::vector<std::string>{"++ADDR 7", "++AUTO 0"}));
}

TEST_F(GPIBTool, NothingRunsWithoutAConnectionOrAList) {
    TFGPIB* gpib = OpenTool();
    gpib->PC->setCurrentIndex(0);
    gpib->ExecuteClick();
    EXPECT_EQ(Status(*gpib), "Error, not connected!");
    gpib->locClick();
    EXPECT_EQ(Status(*gpib), "Error, not connected!");
    gpib->CPT->SetPort(Adapter.Device());
    gpib->BC->click();
    gpib->PC->setCurrentIndex(3);  // the port page
    gpib->ExecuteClick();
    EXPECT_EQ(Status(*gpib), "Error, no command list visible!");
    gpib->BC->click();
    EXPECT_EQ(Status(*gpib), "Disconnected");
    EXPECT_FALSE(gpib->ExecuteButtons[0]->isEnabled());
    EXPECT_TRUE(Adapter.Received.empty());
}

TEST_F(GPIBTool, SettingsLiveInGPIBIni) {
    {
        TFGPIB* gpib = OpenTool();
        gpib->CPT->SetPort(Adapter.Device());
        gpib->Memos[1]->setPlainText(QStringLiteral("++ADDR 22\n>>W *IDN? K"));
        gpib->PC->setCurrentIndex(4);
        DestroyImportWindow();  // program end
    }
    const std::string ini = test::ReadFileBytes(ProgramFolder() + "GPIB.ini");
    EXPECT_EQ(ini.substr(0, Adapter.Device().size()), Adapter.Device());
    TFGPIB* again = OpenTool();
    EXPECT_EQ(again->CPT->Port(), Adapter.Device());
    EXPECT_EQ(again->Memos[1]->toPlainText(), "++ADDR 22\n>>W *IDN? K");
    EXPECT_EQ(again->PC->currentIndex(), 4);
}

}  // namespace
