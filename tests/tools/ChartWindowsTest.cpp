// The chart windows of the tools, offscreen: the custom plot's settings controls, compiler
// messages, setup files and drawing, and the Allan deviation's curves, menus and text file;
// pixel probes on the drawn charts.
#include "tools/FAllanPlot.h"
#include "tools/FCustomPlot.h"

#include "core/ProgramFolder.h"
#include "measure/DataSpaces.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tools/CustomPlotFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace quib;
using namespace quib::test;

namespace {

// Pixels of exactly this colour in the image.
int CountColor(const QImage& image, QColor color) {
    int n = 0;
    const QRgb wanted = color.rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == wanted;
    return n;
}

void LinearSweep(int32_t n) {
    Sweep.NumPoints = n;
    Sweep.FStart = 1e6;
    Sweep.FStop = 2e6;
    AllocatePointArrays();
    for (int32_t i = 0; i < n; ++i) DataSpaceBlock(0)[i] = {double(i), -double(i)};
}

// ---- Custom plot ------------------------------------------------------------------------------

TEST(FCustomPlot, CompilerMessagesAndHighlight) {
    TFCustomPlot form;
    form.show();
    form.FormActivate();
    EXPECT_EQ(form.LErr2->text(), "no Errors");
    form.EX->setText("f*(2+");
    QTest::keyClick(form.EX, Qt::Key_Return);
    EXPECT_FALSE(form.LErr2->text().isEmpty());
    EXPECT_NE(form.LErr2->text(), "no Errors");
    EXPECT_TRUE(QString("f*(2+").startsWith(form.LErr1->text()));
    EXPECT_EQ(form.EX->palette().color(QPalette::Base), QColor(244, 217, 66));
    EXPECT_EQ(Tools.CPExprX, "f") << "the setting keeps the formula that compiled";
    form.EX->setText("f/1e6");
    QTest::keyClick(form.EX, Qt::Key_Return);
    EXPECT_EQ(form.LErr2->text(), "no Errors");
    EXPECT_EQ(Tools.CPExprX, "f/1e6");
    EXPECT_NE(form.EX->palette().color(QPalette::Base), QColor(244, 217, 66));
}

TEST(FCustomPlot, ControlsStoreTheirSettings) {
    TFCustomPlot form;
    form.show();
    form.CSX->setCurrentIndex(1);
    form.CYR->setCurrentIndex(2);
    form.CLW->setCurrentIndex(4);
    form.CNz->setCurrentIndex(1);
    form.CFix->setChecked(true);
    form.EX0->setText("2.5e6");
    form.EX1->setText("not a number");
    form.ECYR->setText("phase");
    form.ETitle->setText("Filter");
    EXPECT_TRUE(Tools.CPLogX);
    EXPECT_EQ(Tools.CPLogZ, 2);
    EXPECT_EQ(Tools.CP_LineWidth, 5);
    EXPECT_TRUE(Tools.CPZNum);
    EXPECT_TRUE(Tools.CPXFix);
    EXPECT_EQ(Tools.CPX0, 2.5e6);
    EXPECT_EQ(Tools.CPX1, 2) << "no number: the range keeps its value";
    EXPECT_EQ(Tools.CPLabZ, "phase");
    EXPECT_EQ(Tools.CP_Title, "Filter");
    {
        TTestDialogs dialogs;
        dialogs.AnswerColor(0x00FF8000);
        QTest::mouseClick(form.CGuide, Qt::LeftButton);
    }
    EXPECT_EQ(Tools.CPColGuide, 0x00FF8000u);
}

// The a curve in the left axis's colour, the b curve in the right one's, the guide in its own;
// an axis switched off draws no curve.
TEST(FCustomPlot, ChartDrawsTheCurvesInTheirColours) {
    LinearSweep(50);
    Tools.CPExprY = "S21";
    Tools.CPColY = 0x0000C000;      // green
    Tools.CPColz = 0x00C000C0;      // purple
    Tools.CPColGuide = 0x000080FF;  // orange
    Tools.CPLogZ = 1;
    Tools.CPGuide = true;
    Tools.CPGuideExpr = "25";
    TFCustomPlot form;
    form.FormActivate();
    const QImage chart = form.PB->Render(QSize(800, 500));
    EXPECT_GT(CountColor(chart, QColor(0, 0xC0, 0)), 100);
    EXPECT_GT(CountColor(chart, QColor(0xC0, 0, 0xC0)), 100);
    EXPECT_GT(CountColor(chart, QColor(0xFF, 0x80, 0)), 100);

    form.CYL->setCurrentIndex(0);
    const QImage withoutLeft = form.PB->Render(QSize(800, 500));
    EXPECT_EQ(CountColor(withoutLeft, QColor(0, 0xC0, 0)), 0);
    EXPECT_GT(CountColor(withoutLeft, QColor(0xC0, 0, 0xC0)), 100);
}

// A rectangle dragged over the chart zooms all axes; "Unzoom" brings the ranges back.
TEST(FCustomPlot, ZoomAndUnzoom) {
    LinearSweep(100);
    Tools.CPExprY = "S21";
    Tools.CPColY = 0x0000C000;
    TFCustomPlot form;
    form.resize(800, 600);
    form.show();
    form.FormActivate();
    form.PageControl1->setCurrentWidget(form.TabGraph);
    const QImage before = form.PB->Render(form.PB->size());
    const QRect frame(form.PB->width() * 10 / 100 + 20, form.PB->height() * 10 / 100 + 20, 50, 50);
    QTest::mousePress(form.PB, Qt::LeftButton, {}, frame.topLeft() + QPoint(5, 5));
    QTest::mouseMove(form.PB, frame.bottomRight());
    QTest::mouseRelease(form.PB, Qt::LeftButton, {}, frame.bottomRight());
    const QImage zoomed = form.PB->Render(form.PB->size());
    EXPECT_NE(zoomed, before);
    form.Unzoom1->trigger();
    EXPECT_EQ(form.PB->Render(form.PB->size()), before);
}

TEST(FCustomPlot, SetupFilesThroughTheMenu) {
    TFCustomPlot form;
    form.show();
    const std::string saved = ProgramFolder() + "plot.cps";
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(saved);
        form.SaveSettings1->trigger();
    }
    EXPECT_EQ(ReadFileBytes(saved), CustomPlotSettingsText());
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(std::string(QUIB_TOOLS_FIXTURES) + "/filter.cps");
        form.RetrieveSettings1->trigger();
    }
    EXPECT_EQ(form.EX->text(), "f/1e6");
    EXPECT_EQ(form.CYL->currentIndex(), 2);
    EXPECT_EQ(form.CLW->currentText(), "3");
    EXPECT_TRUE(form.Preview1->isChecked());
    EXPECT_TRUE(form.PP->isVisible());
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(saved).AnswerMessage("Ok to overwrite?", mrCancel, "Warning");
        WriteFileBytes(saved, "kept");
        form.SaveSettings1->trigger();
    }
    EXPECT_EQ(ReadFileBytes(saved), "kept");
}

TEST(FCustomPlot, PreviewBesideTheSettings) {
    Tools.CP_PW = 500;
    TFCustomPlot form;
    form.resize(715, 540);
    form.show();
    EXPECT_FALSE(form.PP->isVisible());
    form.Preview1->trigger();
    EXPECT_TRUE(Tools.CPPreview);
    EXPECT_TRUE(form.PP->isVisible());
    EXPECT_GE(form.width(), 900);
    EXPECT_EQ(form.SettingsColumn->width(), 500);
    form.BPWDrag(-40);
    EXPECT_EQ(Tools.CP_PW, 460);
    form.BPWDrag(-10000);
    EXPECT_EQ(Tools.CP_PW, 250) << "the column keeps a usable width";
}

// ---- Allan deviation --------------------------------------------------------------------------

class FAllanPlotTest : public ::testing::Test {
protected:
    void Record(int32_t n) {
        Sweep.FStart = Sweep.FStop = 10e6;
        Sweep.TimePerPointMs = 10;
        Sweep.NumPoints = n;
        AllocatePointArrays();
        for (int32_t i = 0; i < n; ++i) {
            const double phase = 0.01 * std::sin(1.7 * i) + 0.002 * ((i * i) % 7);
            DataSpaceBlock(0)[i] = {std::cos(phase), std::sin(phase)};
            DataSpaceBlock(4)[i] = {std::cos(2 * phase), std::sin(2 * phase)};
        }
    }
};

TEST_F(FAllanPlotTest, CurvesDrawnSavedAndDroppedOnClosing) {
    Record(64);
    Tools.allan_col = 0x00C00000;  // blue
    TFAllanPlot form;
    form.UpdatePlot(0, 0);
    form.SetCurveColor(1, 0x000000C0);  // red
    form.UpdatePlot(4, 1);
    ASSERT_EQ(form.AllanTraces[0].Values.size(), 31u);
    ASSERT_EQ(form.AllanTraces[1].Values.size(), 31u);
    EXPECT_NEAR(form.AllanTraces[0].Taus[0], 0.01, 1e-15);
    const QImage chart = form.PB->Render(QSize(700, 500));
    EXPECT_GT(CountColor(chart, QColor(0, 0, 0xC0)), 100);
    EXPECT_GT(CountColor(chart, QColor(0xC0, 0, 0)), 100);

    const std::string file = ProgramFolder() + "allan.dat";
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(file);
        form.Save1->trigger();
    }
    EXPECT_EQ(ReadFileBytes(file), AllanCurveText(form.AllanTraces[0]));
    EXPECT_EQ(Files.DatDir, ProgramFolder() + "*.dat");

    form.show();
    form.reject();
    EXPECT_TRUE(form.AllanTraces[0].Values.empty());
    EXPECT_TRUE(form.AllanTraces[1].Values.empty());
}

TEST_F(FAllanPlotTest, TwoPointsDrawNothing) {
    Record(2);
    TFAllanPlot form;
    form.UpdatePlot(0, 0);
    EXPECT_TRUE(form.AllanTraces[0].Values.empty());
    const QImage chart = form.PB->Render(QSize(300, 200));
    EXPECT_EQ(CountColor(chart, QColor(240, 240, 240)), 300 * 200) << "an empty area";
}

TEST_F(FAllanPlotTest, GraphMenu) {
    TFAllanPlot form;
    form.show();
    form.LineWidthItems[3]->trigger();
    EXPECT_EQ(Tools.allan_linewidth, 3);
    EXPECT_TRUE(form.LineWidthItems[3]->isChecked());
    form.Grid1->trigger();
    EXPECT_FALSE(Tools.allan_grid);
    {
        TTestDialogs dialogs;
        dialogs.AnswerColor(0x00123456);
        form.Background1->trigger();
    }
    EXPECT_EQ(Tools.allan_back_col, 0x00123456u);
    form.ResetToDefault1->trigger();
    EXPECT_TRUE(Tools.allan_grid);
    EXPECT_EQ(Tools.allan_back_col, clBtnFace);
    EXPECT_EQ(Tools.allan_linewidth, 3) << "the line width stays";
    form.reject();
}

}  // namespace
