// The main window's diagrams after a sweep of the emulated analyzer: the picture the window
// blits shows the measured trace where its values put it, on both diagrams, over the SVG
// background picture that the plug-in paints under the grid.
#include "app/FormMain.h"

#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/DiagramGeometry.h"
#include "display/diagrams/U_SVG.h"
#include "measure/DataSpaces.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestFiles.h"

#include <QStatusBar>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace quib;
using namespace quib::test;

namespace {

const std::string OnePort = std::string(QUIB_TEST_FIXTURES) + "/oneport.s1p";

// A drawing of one colour over its whole page: wherever the picture lies under the grid, its
// pixels have that colour.
constexpr char PictureSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
    "<rect x='0' y='0' width='100' height='100' fill='#ffe000'/></svg>";
const QColor PictureColor(255, 224, 0);
const QColor TraceBlue(0, 0, 255);
const QColor SmithRed(255, 0, 0);

class MainWindowDiagram : public TEmulatedMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TEmulatedMainWindow::SetUp());
        Home.WriteEmulatorIni({{"DUT", OnePort}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    }
    void TearDown() override {
        TEmulatedMainWindow::TearDown();
        UnloadSVGDLL();
    }

    void SweepOnce() {
        Form->SpeedButtonSweep->click();
        ASSERT_TRUE(PumpUntil([&] { return !Form->SpeedButtonSweep->isChecked() && Sweep.SweepIdle; }))
            << Form->StatusBar1->currentMessage().toStdString();
    }

    // The pixel of point I of trace 1 (|S11| in dB) in the window's picture.
    QPoint RectPixel(int32_t i, double db) const {
        const QRect box = Form->PaintBox1->geometry();
        int32_t row = 0;
        EXPECT_TRUE(ValueToPixelRow(TraceVerticalMapping(1), db, box.height(), row));
        return box.topLeft() + QPoint(SafeRound(i * double(box.width()) / (Sweep.NumPoints - 1)), row);
    }

    TTestDialogs Dialogs;
};

TEST_F(MainWindowDiagram, SweptTraceLiesWhereItsValuesPutItOverThePicture) {
    const std::string svg = ProgramFolder() + "background.svg";
    WriteFileBytes(svg, PictureSvg);
    // The picture at the start, from the plug-in folder, behind the grids, opaque, fitted to the
    // rectangular diagram.
    TBackgroundPicture& picture = Display.BackgroundPicture;
    picture.Autoload = true;
    picture.DrawletName = "drawlet.so";
    picture.FileName = svg;
    picture.Box = 1;
    picture.Opacity = 20;
    // Trace 1: |S11| in dB on the rectangular diagram, 10 dB per division, 0 dB at the top;
    // trace 2: S11 on the Smith chart over it.
    Traces.TraceEnabled = {false, true, true, false, false, false, false};
    Traces.TraceType[1] = 1;
    Traces.DisplayType[1] = 0;
    Traces.TraceColor[1] = clBlue;
    Traces.TraceType[2] = 1;
    Traces.DisplayType[2] = 1;
    Traces.TraceColor[2] = clRed;
    StartForm();
    ASSERT_TRUE(BackgroundGraphLoaded()) << "drawlet.so from the program's library folder";
    Traces.YPerDiv[1] = 10;
    Traces.YRefLevel[1] = 0;
    Traces.YRefPos[1] = 10;
    SetSweep(201, 10e6, 70e6);
    Form->UpdateLabels();
    Form->RedrawDiagrams();
    const QImage before = Form->DiagramImage;
    SaveForViewing(before, "main-window-before-sweep");
    ASSERT_EQ(before.size(), Form->Client->size());

    SweepOnce();
    const QImage after = Form->DiagramImage;
    SaveForViewing(after, "main-window-after-sweep");
    // The whole window as a user sees it, labels and all.
    SaveForViewing(Form->grab().toImage(), "main-window-grab");

    // The trace crosses the pixels its values give; before the sweep nothing of its colour was
    // there.
    const TComplex* s11 = DataSpaceBlock(1);
    int crossed = 0, checked = 0;
    for (int32_t i = 10; i < Sweep.NumPoints - 10; i += 19) {
        const double db = 20 * std::log10(std::hypot(s11[i].Re, s11[i].Im));
        const QPoint p = RectPixel(i, db);
        ++checked;
        if (ColorNear(after, p.x(), p.y(), TraceBlue, 1)) ++crossed;
        EXPECT_FALSE(ColorNear(before, p.x(), p.y(), TraceBlue, 1)) << i;
    }
    EXPECT_EQ(crossed, checked);

    // The Smith trace: the reflection of a point marks the chart at its place.
    const QRect chart = Form->PaintBox2;
    for (int32_t i : {20, 100, 180}) {
        QPoint p;
        ASSERT_TRUE(ChartPointToPixel(s11[i], chart.width() - 1, p));
        p += chart.topLeft();
        EXPECT_TRUE(ColorNear(after, p.x(), p.y(), SmithRed, 1)) << i;
    }

    // The picture lies under the grid: between the grid lines its colour, on a horizontal line
    // the grid's black; left of the chart no trace comes near the probes.
    const QRect box = Form->PaintBox1->geometry();
    const int x = box.left() + 5;
    const int line = box.top() + HorizontalGridLineY(3, box.height(), Display.yDivs);
    EXPECT_EQ(Pixel(after, x, line), QColor(Qt::black));
    EXPECT_EQ(Pixel(after, x, line + 5), PictureColor);
    EXPECT_EQ(Pixel(after, box.left() + box.width() / 10 + 3, box.top() + box.height() / 2 + 7), PictureColor);
    // Outside the diagram the window's own colour.
    EXPECT_NE(Pixel(after, 1, 1), PictureColor);
}

}  // namespace
