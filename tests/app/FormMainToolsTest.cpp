// The analysis tools as the main window opens them, offscreen: the custom plotter and its
// following of the diagrams, the tools configuration and the rebuilt Tools menu, the Smith
// chart's reference impedance from a double click on its labels, the combining of three two-port
// files from the import menu, the Allan deviation from the frequency counter, and the
// renormalisation a three-port save asks for.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "core/ProgramFolder.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tools/FAllanPlot.h"
#include "tools/FCombine.h"
#include "tools/FCustomPlot.h"
#include "tools/FormTools.h"
#include "tools/FSmithR.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quib;
using namespace quib::test;

namespace {

class FormMainTools : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        App.StartingUp = false;
        CreateFormWithTrace1();
        SetSweep(21, 1e6, 21e6);
        Form->UpdateLabels();
        QTest::qWait(0);
    }
    // Runs Act on the modal window of type T once it is shown (the command that shows it waits
    // for it to close); True when it was seen.
    template <class T>
    static void WhenModal(const std::function<void(T&)>& act, bool& seen) {
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, act, &seen] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!window) return;
            poll->stop();
            poll->deleteLater();
            seen = true;
            act(*window);
        });
        poll->start();
    }
};

// Ctrl+Alt+P shows the custom plot, which is drawn again with every redraw of the diagrams while
// it is shown.
TEST_F(FormMainTools, CustomPlotterFollowsTheDiagrams) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == Form.get() ? focus : Form.get(), Qt::Key_P,
                    Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(FCustomPlot);
    EXPECT_TRUE(FCustomPlot->isVisible());
    FCustomPlot->PageControl1->setCurrentWidget(FCustomPlot->TabGraph);
    int draws = 0;
    auto draw = FCustomPlot->PB->OnDraw;
    FCustomPlot->PB->OnDraw = [&draws, draw](QPainter& p, QSize s) {
        ++draws;
        draw(p, s);
    };
    QApplication::processEvents();
    draws = 0;
    quib::Display.RedrawRequested = true;
    Form->Timer2Timer();
    QApplication::processEvents();
    EXPECT_GT(draws, 0);

    FCustomPlot->close();
    draws = 0;
    quib::Display.RedrawRequested = true;
    Form->Timer2Timer();
    QApplication::processEvents();
    EXPECT_EQ(draws, 0) << "a closed plot is left alone";
}

TEST_F(FormMainTools, ConfigureToolsRebuildsTheToolsMenu) {
    bool seen = false;
    WhenModal<TFormTools>(
        [](TFormTools& w) {
            w.CMatch->setChecked(false);
            w.CCalc->setChecked(false);
            w.C[3]->click();
            w.EN[3]->setText("Viewer");
            w.EP[3]->setText("/usr/bin/true");
            w.close();
        },
        seen);
    Form->ConfigureTools1->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(Form->MatchingTool1->isVisible());
    EXPECT_FALSE(Form->Restoreu1->isVisible());
    EXPECT_FALSE(Form->CopyDisplayDatatoS2PBuffer1->isVisible());
    EXPECT_FALSE(Form->ComplexCalculator1->isVisible());
    EXPECT_TRUE(Form->CustomTools[3]->isVisible());
    EXPECT_EQ(Form->CustomTools[3]->text(), "Viewer");
    EXPECT_FALSE(Form->CustomTools[2]->isVisible());
    EXPECT_EQ(Tools.ToolTable[3].Path, "/usr/bin/true");
}

// A double click on the Z0 labels opens the reference impedance window; what it takes shows in
// the labels at once.
TEST_F(FormMainTools, ReferenceImpedanceFromTheZ0Labels) {
    QTest::mouseDClick(Form->LabelImZ0, Qt::LeftButton);
    ASSERT_TRUE(FSmithR);
    EXPECT_TRUE(FSmithR->isVisible());
    FSmithR->EReal->setText("75");
    FSmithR->EImag->setText("-25");
    EXPECT_EQ(Form->LabelReZ0->text(), "Z0 =     75.0 Ohm ");
    EXPECT_EQ(Form->LabelImZ0->text(), "+    -25.0 Ohm");
    EXPECT_EQ(quib::Display.RenormZ0.Re, 75);
}

TEST_F(FormMainTools, CombineWindowFromTheImportMenu) {
    ASSERT_TRUE(Form->from3s2pFiles1);
    EXPECT_EQ(Form->from3s2pFiles1->text(), "from 3 s&2p Files");
    auto* menu = qobject_cast<QMenu*>(Form->from3s2pFiles1->parent());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "s&3p");
    Form->from3s2pFiles1->trigger();
    ASSERT_TRUE(FCombine);
    EXPECT_TRUE(FCombine->isVisible());
}

// The counter's "Calculate Allan Deviation": the curve of its source, shown modally.
TEST_F(FormMainTools, AllanDeviationFromTheCounter) {
    for (int32_t i = 0; i < 21; ++i) {
        const double phase = 0.05 * std::sin(0.9 * i);
        DataSpaceBlock(0)[i] = {std::cos(phase), std::sin(phase)};
    }
    Form->CSource->setCurrentIndex(0);
    bool seen = false;
    size_t values = 0;
    WhenModal<TFAllanPlot>(
        [&values](TFAllanPlot& w) {
            values = w.AllanTraces[0].Values.size();
            w.reject();
        },
        seen);
    Form->DisplayAllanDeviation1->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(values, 10u);
    ASSERT_TRUE(FAllanPlot);
    EXPECT_TRUE(FAllanPlot->AllanTraces[0].Values.empty()) << "closing drops the curves";
}

// Three-port data at other references than 50 ohms are renormalised by the three-port tool before
// they are saved in a format that knows only 50 ohms.
TEST_F(FormMainTools, ThreePortSaveRenormalisesThroughTheTool) {
    for (int32_t b = 14; b <= 22; ++b)
        for (int32_t i = 0; i < 21; ++i) DataSpaceBlock(b)[i] = {b == 14 || b == 18 || b == 22 ? 0.0 : 0.01, 0};
    Sweep.S3PBufferValid = true;
    Tools.ThreePortRefImpedance = {75, 50, 50};
    const std::string file = ProgramFolder() + "at50.s3p";
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Do you want to renormalize s3p-buffer to 50 Ohms?", mrOk, "Warning").AnswerSave(file);
        QAction* realImag = Form->ExportData1->findChild<QAction*>("RealImag10");
        ASSERT_TRUE(realImag);
        realImag->trigger();
    }
    EXPECT_EQ(Tools.ThreePortRefImpedance, (std::array<double, 3>{50, 50, 50}));
    EXPECT_NEAR(DataSpaceBlock(14)[0].Re, 0.2, 0.01) << "port 1 was 75 ohms: a match there reflects at 50";
    EXPECT_FALSE(ReadFileBytes(file).empty());
}

}  // namespace
