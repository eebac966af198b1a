// The power sweep window offscreen: the attenuation grid and its files, the plot's memories,
// fits and files, the measurement files, the analysis library named by the settings, and the
// rendered plot.
#include "tools/UPSweep.h"

#include "core/ProgramFolder.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/ToolsState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tools/U_PSdll.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>

using namespace quib;
using namespace quib::test;

namespace {

std::string Cell(const QTableWidget* g, int r, int c) {
    const QTableWidgetItem* item = g->item(r, c);
    return item ? item->text().toStdString() : std::string();
}

class FPSweepWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TFPSweep>();
        Form->show();
    }
    void TearDown() override {
        Form.reset();
        UnloadPSDll();
    }
    // Results as a finished sequence leaves them: x = attenuation, results falling from 3.
    void MeasuredLevels() {
        Tools.PSweepLevels.clear();
        for (double a : {0.0, 5.0, 10.0, 20.0}) Tools.PSweepLevels.push_back({0, a, a, 3 - a, 0.5});
        Tools.PSweepLastResult = 3;
    }
    TTestDialogs Dialogs;
    std::unique_ptr<TFPSweep> Form;
};

TEST_F(FPSweepWindow, GridEditingAndTheLevelTable) {
    Form->AutoFillClick();
    Form->GridToLevels();
    ASSERT_EQ(Tools.PSweepLevels.size(), 15u);
    EXPECT_EQ(Cell(Form->SG, 14, 2), "0");
    // Typing a target shows its actual attenuation at once; off is "inf".
    Form->SG->setItem(2, 1, new QTableWidgetItem("100"));
    EXPECT_EQ(Cell(Form->SG, 2, 2), "inf");
    Form->SG->setItem(2, 1, new QTableWidgetItem("90"));
    EXPECT_EQ(Cell(Form->SG, 2, 2), "84.288");

    // Insert before row 2: the rows move down and are numbered again.
    Form->ClickedRow = 1;
    Form->InsertLineClick();
    EXPECT_EQ(Cell(Form->SG, 1, 1), "");
    EXPECT_EQ(Cell(Form->SG, 2, 1), "40");
    EXPECT_EQ(Cell(Form->SG, 5, 0), "6");
    Form->GridToLevels();
    EXPECT_EQ(Tools.PSweepLevels.size(), 1u) << "the empty row ends the table";
    Form->DeleteLineClick();
    Form->GridToLevels();
    EXPECT_EQ(Tools.PSweepLevels.size(), 15u);
    EXPECT_EQ(Cell(Form->SG, 1, 1), "40");

    // The table back into a fresh grid.
    Form->ClearListClick();
    Form->LevelsToGrid();
    EXPECT_EQ(Cell(Form->SG, 2, 1), "90");
    EXPECT_EQ(Cell(Form->SG, 2, 2), "84.288");
}

TEST_F(FPSweepWindow, AttenuationListFiles) {
    const std::string file = ProgramFolder() + "levels.csv";
    Form->AutoFillClick();
    Dialogs.AnswerSave(file).AnswerSave(file).AnswerMessage("exists.", mrOk, "Warning").AnswerOpen(file);
    Form->SaveListClick();
    const std::string first = ReadFileBytes(file);
    EXPECT_EQ(first.substr(0, 24), "50;49.968;\r\n40;39.991;\r\n");
    // Saving again asks before the file is replaced.
    Form->SaveListClick();
    // An empty line in the file leaves its row empty, and the level table ends there.
    WriteFileBytes(file, "3;3;\r\n\r\n9;9;");
    Form->LoadListClick();
    EXPECT_EQ(Cell(Form->SG, 0, 1), "3");
    EXPECT_EQ(Cell(Form->SG, 1, 1), "");
    EXPECT_EQ(Cell(Form->SG, 2, 1), "9");
    EXPECT_EQ(Tools.PSweepLevels.size(), 1u);
}

TEST_F(FPSweepWindow, MemoriesFitsAndOffsets) {
    MeasuredLevels();
    Instrument.MaxTX_Power = -20;
    Form->DataToMemClick(2);
    ASSERT_EQ(Tools.PSweepMems[1].size(), 4u);
    EXPECT_EQ(Tools.PSweepMemRefLevel[1], -20);
    Form->DataToMemClick(4);
    Form->ClearMemClick(4);
    EXPECT_TRUE(Tools.PSweepMems[3].empty());
    EXPECT_EQ(Tools.PSweepMems[1].size(), 4u) << "\"clear mem\" 4 empties only memory 4";

    // The fixed-slope fit over the whole plot: the guide expression and the status.
    Form->FitGuideClick(true);
    EXPECT_EQ(Form->EGuide->text().toStdString(), "3-1*x");
    EXPECT_EQ(Form->StatusText(), "Fit(x) = 3-1*x  |  max. y-error = +/-0");
    EXPECT_EQ(Tools.PSweepGExpr, "3-1*x");

    // Memory 2 lies 1 below the guide after this; the offset lifts it back.
    for (TLevelEntry& e : Tools.PSweepMems[1]) e.Re -= 1;
    Form->OffsetMemsToGuideClick();
    EXPECT_FLOAT_EQ(Tools.PSweepMemOffset[1], 1);
    EXPECT_EQ(Tools.PSweepMemOffset[0], 0) << "an empty memory";
    Form->ClearOffsetsClick();
    EXPECT_EQ(Tools.PSweepMemOffset[1], 0);

    Form->SaveMemoryClick(3);
    EXPECT_EQ(Form->StatusText(), "Mem 3 empty, nothing to save.");
}

TEST_F(FPSweepWindow, FitsTakeOnlyThePointsInTheZoomedRange) {
    MeasuredLevels();
    Tools.PSweepLevels[3].Re = 50;  // 20 dB lies far off the line of the others
    Form->PB->Render(QSize(400, 300));
    const QRect plot = Form->Graph.PlotRect();
    ASSERT_TRUE(Form->Graph.ZoomTo(QPoint(int(Form->Graph.XToPixel(-1)), plot.top() + 1),
                                   QPoint(int(Form->Graph.XToPixel(12)), plot.bottom() - 1)));
    Form->FitGuideClick(false);
    EXPECT_EQ(Form->EGuide->text().toStdString(), "3-1*x");
    // Unzoomed, the point far off takes part.
    Form->UnzoomClick();
    Form->FitGuideClick(false);
    EXPECT_NE(Form->EGuide->text().toStdString(), "3-1*x");
}

TEST_F(FPSweepWindow, MeasurementAndMemoryFilesThroughTheMenus) {
    MeasuredLevels();
    const std::string folder = ProgramFolder();
    Tools.PSweepLastResult = -1;
    Form->SaveMeasurementDataClick();
    EXPECT_EQ(Form->StatusText(), "No easurement data to save!");
    Tools.PSweepLastResult = 3;

    // An unknown extension saves nothing rather than an empty file.
    Dialogs.AnswerSave(folder + "result.xyz").AnswerSave(folder + "result.csv").AnswerSave(folder + "mem.dat");
    Form->SaveMeasurementDataClick();
    EXPECT_FALSE(std::filesystem::exists(folder + "result.xyz"));
    // With "Real Result" the ".csv" still carries the imaginary part.
    Instrument.ShowAttenuation = true;
    Form->SaveMeasurementDataClick();
    EXPECT_EQ(ReadFileBytes(folder + "result.csv").substr(0, 9), "0;3;0.5\r\n");

    Form->DataToMemClick(1);
    Tools.PSweepMemOffset[0] = 0.25;
    Form->SaveMemoryClick(1);
    Form->ClearMemClick(0);
    Dialogs.AnswerOpen(folder + "mem.dat");
    Form->LoadDataClick(3);
    ASSERT_EQ(Tools.PSweepMems[2].size(), 4u);
    EXPECT_EQ(Tools.PSweepMems[2][3].Re, -17);
    EXPECT_FLOAT_EQ(Tools.PSweepMemOffset[2], 0.25);

    // A broken file is refused with a message; the memory keeps what it held.
    WriteFileBytes(folder + "broken.dat", "-17 0 5 4\r\n1 2 3\r\n");
    Dialogs.AnswerOpen(folder + "broken.dat").AnswerMessage("Error reading file", mrOk);
    Form->LoadDataClick(3);
    EXPECT_EQ(Tools.PSweepMems[2].size(), 4u);
}

TEST_F(FPSweepWindow, LibraryNamedBySettingsOutsideThePluginFoldersAsksFirst) {
    const std::string outside = QUIB_EMU_PSWEEP;
    Form->close();
    Tools.PS_dll = outside;
    struct Case { int answer; bool loaded; } cases[] = {{mrNo, false}, {mrYes, true}};
    for (const Case& c : cases) {
        Dialogs.AnswerMessage("lies outside the plug-in folders", c.answer);
        Form->show();
        EXPECT_EQ(PSDllLoaded(), c.loaded);
        Form->close();
        EXPECT_FALSE(PSDllLoaded()) << "closing the window releases it";
    }
    // Inside the program folder it is bound without a question.
    std::filesystem::copy_file(outside, ProgramFolder() + "EmuPowerSweep.so",
                               std::filesystem::copy_options::overwrite_existing);
    Tools.PS_dll = "EmuPowerSweep.so";
    Form->show();
    EXPECT_TRUE(PSDllLoaded());
}

TEST(PSweepPlot, RenderedSeriesAxesAndGuide) {
    TPSweepPlotScene scene;
    scene.Ranges = {0, 10, -10, 0, 0, 10};
    scene.Complex = true;
    scene.Guide = true;
    scene.LineWidth = 3;
    scene.XColor = Qt::darkGreen;
    scene.ReColor = Qt::blue;
    scene.ImColor = Qt::red;
    scene.GuideColor = Qt::magenta;
    TPSweepPlotScene::TSeries memory{{{0, -7}, {10, -7}}, {{0, 6}, {10, 6}}, Qt::yellow, Qt::green};
    TPSweepPlotScene::TSeries measurement{{{0, -2}, {10, -2}}, {{0, 2}, {10, 2}}, Qt::blue, Qt::red};
    scene.Series = {memory, measurement};
    scene.GuideLine = {{0, -5}, {10, -5}};
    const QSize size(400, 300);
    QImage image(size, QImage::Format_RGB32);
    TXYGraph graph;
    {
        QPainter painter(&image);
        RenderPSweepPlot(graph, painter, size, scene);
    }
    const auto at = [&](double x, double y, TXYSide side) {
        return QPoint(int(graph.XToPixel(x)), int(graph.YToPixel(y, side)));
    };
    struct Probe { const char* what; QPoint p; QColor color; } probes[] = {
        {"memory Re", at(5, -7, TXYSide::Left), Qt::yellow},
        {"memory Im", at(5, 6, TXYSide::Right), Qt::green},
        {"measurement Re", at(5, -2, TXYSide::Left), Qt::blue},
        {"measurement Im", at(5, 2, TXYSide::Right), Qt::red},
        {"guide", at(5, -5, TXYSide::Left), Qt::magenta},
        {"background", QPoint(2, size.height() - 2), QColor(240, 240, 240)},
    };
    for (const Probe& p : probes) EXPECT_EQ(image.pixelColor(p.p), p.color) << p.what;
}

}  // namespace
