// The drop window: files dropped on its rows load into the rows' targets, and its row menus
// paste, clear and mend targets; what a row shows is kept for the settings file.
#include "files/gui/UDrop.h"

#include "files/DataFileView.h"
#include "measure/DataSpaces.h"
#include "measure/TraceValues.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace quib;

namespace {

class DropWindow : public ::testing::Test {
protected:
    void SetUp() override {
        App.StartingUp = true;  // no USB segments for the loaded grids
        Sweep.SweepType = 1;
        Sweep.NumPoints = 5;
        Sweep.FStart = 1e6;
        Sweep.FStop = 3e6;
        AllocatePointArrays();
    }
    // A one-port file of five points, 1..3 MHz, point i = (0.1 i, -0.2), with a user comment.
    std::string WriteOnePort(const std::string& name) {
        std::string text = "!!from the bench\n! other header\n# MHz S RI R 50\n";
        for (int i = 0; i < 5; ++i) text += std::to_string(1 + 0.5 * i) + " " + std::to_string(0.1 * i) + " -0.2\n";
        const std::string path = Dir.path().toStdString() + "/" + name;
        test::WriteFileBytes(path, text);
        return path;
    }
    // The screen point in the middle of row R's panel.
    static QPoint OnRow(const TFDrop& window, int32_t row) {
        const QLabel* panel = window.TargetPanels[size_t(row)];
        return panel->mapToGlobal(panel->rect().center());
    }
    static std::string Status(const TFDrop& window) { return window.StatusBar->currentMessage().toStdString(); }
    QTemporaryDir Dir;
};

TEST_F(DropWindow, AFileDroppedOnARowLoadsItsTarget) {
    TFDrop window;
    window.show();
    window.PC->setCurrentIndex(1);  // "Mem"
    const std::string file = WriteOnePort("dut.S1P");
    window.DropMessageHook({file}, OnRow(window, 8));  // "Mem5"
    EXPECT_NEAR(DataSpaceBlock(82)[3].Re, 0.3, 1e-9);
    EXPECT_NEAR(DataSpaceBlock(82)[3].Im, -0.2, 1e-9);
    EXPECT_TRUE(window.RowLoaded(8));
    EXPECT_EQ(window.SourceLabels[8]->text(), "dut.S1P");
    EXPECT_EQ(window.SourceLabels[8]->toolTip(), "from the bench");
    EXPECT_EQ(Status(window), "[ Mem5  ] received data from " + file);
    // Kept for the settings file.
    EXPECT_EQ(Files.DropTargets[8].Source, "dut.S1P");
    EXPECT_EQ(Files.DropTargets[8].Color, 0x00FF00u);
}

TEST_F(DropWindow, DropsThatLoadNothing) {
    TFDrop window;
    window.show();
    const std::string good = WriteOnePort("dut.s1p");
    struct Case {
        std::string file;
        bool onRow;  // on row 1 (S11) of the shown tab, else between the tabs' rows
        std::string status;
    } cases[] = {
        {Dir.path().toStdString() + "/dut.s2p", true, "Error: Illegal file type " + Dir.path().toStdString() + "/dut.s2p"},
        {Dir.path().toStdString() + "/missing.s1p", true, "Error loading " + Dir.path().toStdString() + "/missing.s1p"},
        {good, false, ""},
    };
    for (const Case& c : cases) {
        window.StatusBar->clearMessage();
        const QPoint at = c.onRow ? OnRow(window, 1) : window.mapToGlobal(QPoint(window.width() - 2, window.height() - 2));
        window.DropMessageHook({c.file}, at);
        EXPECT_EQ(Status(window), c.status) << c.file;
        EXPECT_FALSE(window.RowLoaded(1)) << c.file;
        EXPECT_EQ(DataSpaceBlock(1)[3].Re, 0) << c.file;
    }
    // A row of a tab that is not shown takes no drop.
    window.DropMessageHook({good}, OnRow(window, 4));
    EXPECT_FALSE(window.RowLoaded(4));
}

TEST_F(DropWindow, PasteIntoAPlotRowAndClearIt) {
    TFDrop window;
    window.show();
    for (int32_t i = 0; i < 5; ++i) DataSpaceBlock(1)[i] = {0.5, 0.1 * i};
    window.MenuRow = 14;  // "Plot1"
    window.PasteDataClick();
    EXPECT_FALSE(window.RowLoaded(14));  // nothing copied yet
    Traces.CopiedTraceSource = 1;
    window.PasteDataClick();
    ASSERT_EQ(Sweep.PlotSpaces[0].size(), 5u);
    EXPECT_EQ(Sweep.PlotSpaces[0][2].Freq, Sweep.Frequencies[2]);
    EXPECT_EQ(Sweep.PlotSpaces[0][2].Value.Im, 0.2);
    EXPECT_TRUE(window.RowLoaded(14));
    // The source's name as the trace labels show it ("S11 "), a blank, "@", a blank, the time.
    const std::string pasted = "Pasted from " + std::string(TraceSourceNames[1]) + " @ ";
    EXPECT_TRUE(window.SourceLabels[14]->text().startsWith(QString::fromStdString(pasted))) << window.SourceLabels[14]->text().toStdString();

    window.ClearClick();
    EXPECT_FALSE(window.RowLoaded(14));
    EXPECT_TRUE(Sweep.PlotSpaces[0].empty());
    EXPECT_TRUE(window.SourceLabels[14]->text().isEmpty());
}

TEST_F(DropWindow, ClicksResetTheDisplayOnly) {
    TFDrop window;
    window.show();
    DataSpaceBlock(5)[0] = {7, 7};
    for (int32_t row : {4, 5, 6}) window.SetRowLoaded(row, "x.s1p", "");
    QTest::mouseClick(window.TargetPanels[5], Qt::LeftButton);
    EXPECT_FALSE(window.RowLoaded(5));
    EXPECT_EQ(Status(window), "Mem2  Reset!");
    EXPECT_EQ(DataSpaceBlock(5)[0].Re, 7);  // the data stays
    EXPECT_TRUE(window.RowLoaded(4));
    QTest::mouseClick(window.HeaderPanels[1], Qt::LeftButton);
    EXPECT_FALSE(window.RowLoaded(4) || window.RowLoaded(6));
    EXPECT_EQ(Status(window), "Form Reset!");
}

TEST_F(DropWindow, EditTheSourceTextInPlace) {
    TFDrop window;
    window.show();
    window.SetRowLoaded(2, "old.s1p", "");
    window.MenuRow = 2;
    window.EditSource1Click();
    ASSERT_TRUE(window.E->isVisible());
    window.E->setText("renamed");
    QTest::keyClick(window.E, Qt::Key_Escape);  // abort: nothing changes
    EXPECT_EQ(window.SourceLabels[2]->text(), "old.s1p");
    window.EditSource1Click();
    window.E->setText("renamed");
    QTest::keyClick(window.E, Qt::Key_Return);
    EXPECT_FALSE(window.E->isVisible());
    EXPECT_EQ(window.SourceLabels[2]->text(), "renamed");
    EXPECT_EQ(Files.DropTargets[2].Source, "renamed");
    // A row without data has nothing to edit.
    window.MenuRow = 3;
    window.PopupDropPopup();
    EXPECT_FALSE(window.EditSource1->isVisible());
}

// The source text's own menu edits the row whose text was right-clicked, and only a loaded one.
TEST_F(DropWindow, SourceTextMenuEditsItsRow) {
    TFDrop window;
    window.show();
    window.SetRowLoaded(6, "mem3.s1p", "");
    window.MenuRow = 1;
    const auto editFromTextMenu = [&](int32_t row) {
        emit window.SourceLabels[size_t(row)]->customContextMenuRequested(QPoint(1, 1));
        window.PopupE->close();
        for (QAction* item : window.PopupE->actions())
            if (item->text() == "Edit Source String") item->trigger();
    };
    editFromTextMenu(7);  // empty row
    EXPECT_FALSE(window.E->isVisible());
    editFromTextMenu(6);
    ASSERT_TRUE(window.E->isVisible());
    EXPECT_EQ(window.E->text(), "mem3.s1p");
    EXPECT_EQ(window.EditRow, 6);
}

TEST_F(DropWindow, KeptRowsAndAliasesShowAtCreation) {
    Files.DropTargets[10] = {"", "kept.s1p", 0x00FF00};
    Scripting.CustomAliases[1] = "refl";  // S11
    Scripting.CustomAliases[19] = "m6";   // Mem6
    TFDrop window;
    EXPECT_TRUE(window.RowLoaded(10));
    EXPECT_EQ(window.SourceLabels[10]->text(), "kept.s1p");
    EXPECT_FALSE(window.RowLoaded(11));
    EXPECT_EQ(window.AliasLabels[1]->text(), "refl");
    EXPECT_EQ(window.AliasLabels[9]->text(), "m6");
}

TEST(DroppedLocalFiles, OnlyLocalFilesInOrder) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/b.s1p"), QUrl("https://example.org/a.s1p"), QUrl::fromLocalFile("/tmp/a.csv")});
    EXPECT_EQ(DroppedLocalFiles(data), (std::vector<std::string>{"/tmp/b.s1p", "/tmp/a.csv"}));
}

}  // namespace
