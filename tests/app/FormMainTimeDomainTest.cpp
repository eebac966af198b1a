// The main window's time domain and print command without an instrument: the settings window
// opened from the menu, the time-domain view recomputed at every redraw, time markers from the
// diagram's menu, and the print preview over offscreen pictures.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "core/ProgramFolder.h"
#include "display/diagrams/MarkerSymbols.h"
#include "display/gui/FTMarker.h"
#include "display/gui/UPrint.h"
#include "display/print/PrintPage.h"
#include "display/gui/UTime.h"
#include "display/timedomain/TimeDomain.h"
#include "files/CommonIni.h"
#include "instrument/LibUSBBinding.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "scripting/parser/CustomParser.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>

using namespace quib;

namespace {

class FormMainTimeDomain : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        CreateFormWithTrace1();
        SetSweep(201, 1e6, 201e6);
        for (int32_t i = 0; i < 201; ++i) DataSpaceBlock(0)[i] = {1, 0};  // a flat S21
        Form->UpdateLabels();
    }
};

TEST_F(FormMainTimeDomain, SettingsMenuShowsTheViewAndTheRedrawComputesIt) {
    // The settings menu shows the trace's gated view, with its gate on.
    Form->TT[1]->trigger();
    EXPECT_EQ(Traces.TraceType[1], GatedBlock(1));
    EXPECT_TRUE(Traces.GateOn[1]);
    ASSERT_TRUE(FormTime);
    EXPECT_TRUE(FormTime->isVisible());
    EXPECT_EQ(FormTime->TraceIndex, 1);
    Traces.FFTSource[1] = 0;
    quib::Display.TStart = 0;
    quib::Display.TStop = 1e-6;
    quib::Display.GateStart = -1;  // open over the whole period
    quib::Display.GateStop = 1;
    Form->RedrawDiagrams();
    // A flat response is an impulse of height 1 at t = 0; the open gate gives it back.
    EXPECT_NEAR(DataSpaceBlock(TimeDomainBlock(1))[0].Re, 1, 1e-12);
    EXPECT_NEAR(DataSpaceBlock(GatedBlock(1))[100].Re, 1, 1e-9);
    // The next sweep's data are transformed at the next redraw.
    for (int32_t i = 0; i < 201; ++i) DataSpaceBlock(0)[i] = {0.5, 0};
    Form->RedrawDiagrams();
    EXPECT_NEAR(DataSpaceBlock(TimeDomainBlock(1))[0].Re, 0.5, 1e-12);
    EXPECT_NEAR(DataSpaceBlock(GatedBlock(1))[100].Re, 0.5, 1e-9);
    FormTime->close();
}

// The settings file's text without the windows' remembered bounds.
std::string SettingsWithoutBounds() {
    std::string kept;
    std::istringstream in(FormatCommonIni());
    for (std::string line; std::getline(in, line);)
        if (line.rfind("FTI.", 0) != 0) kept += line + "\n";
    return kept;
}

// Opening the window from the menu shows the trace's gated view; Escape takes that back with
// every edit made since, however often the window was reopened meanwhile, while the close button
// keeps what was set.
TEST_F(FormMainTimeDomain, EscapeLeavesTheTraceAndTheTimesAsTheyWere) {
    Traces.TraceEnabled[2] = true;
    Traces.TraceType[2] = 1;
    quib::Display.TStart = -2e-9;
    quib::Display.TStop = 40e-9;
    quib::Display.GateStart = 1e-9;
    quib::Display.GateStop = 3e-9;
    Core.TimeUnitIndex = 2;
    Form->UpdateLabels();
    const std::string settings = SettingsWithoutBounds();
    const QString label1 = Form->TraceSourceLabels[1]->text();
    const QString label2 = Form->TraceSourceLabels[2]->text();

    Form->TT[1]->trigger();
    ASSERT_TRUE(FormTime->isVisible());
    ASSERT_EQ(Traces.TraceType[1], GatedBlock(1));
    FormTime->EditSG->setText("5");
    emit FormTime->EditSG->textEdited(FormTime->EditSG->text());
    FormTime->ComboTU->setCurrentIndex(1);
    emit FormTime->ComboTU->activated(1);
    Form->TT[2]->trigger();  // the window turns to trace 2 and its gated view
    ASSERT_EQ(Traces.TraceType[2], GatedBlock(2));
    ASSERT_NE(SettingsWithoutBounds(), settings);

    QTest::keyClick(FormTime, Qt::Key_Escape);
    EXPECT_FALSE(FormTime->isVisible());
    EXPECT_EQ(SettingsWithoutBounds(), settings);
    EXPECT_EQ(Traces.TraceType[1], 0);
    EXPECT_FALSE(Traces.GateOn[1]);
    EXPECT_EQ(quib::Display.GateStart, 1e-9);
    EXPECT_EQ(Core.TimeUnitIndex, 2);
    EXPECT_EQ(Form->TraceSourceLabels[1]->text().toStdString(), label1.toStdString());
    EXPECT_EQ(Form->TraceSourceLabels[2]->text().toStdString(), label2.toStdString());
    EXPECT_EQ(Form->LGL->text().toStdString(), "1 ns") << "the gate's caption shows the gate as it was";

    // Opened again and closed by its button, the gated view and the edit stay.
    Form->TT[1]->trigger();
    FormTime->EditSG->setText("5");
    emit FormTime->EditSG->textEdited(FormTime->EditSG->text());
    FormTime->close();
    EXPECT_EQ(Traces.TraceType[1], GatedBlock(1));
    EXPECT_TRUE(Traces.GateOn[1]);
    EXPECT_EQ(quib::Display.GateStart, 5e-9);
    // Escape in a later session goes back to that, not to the first session's start, and leaves
    // alone a trace the window never showed.
    Form->TT[1]->trigger();
    Form->PopupTrace = 3;
    Form->SourceItemClick(3);
    QTest::keyClick(FormTime, Qt::Key_Escape);
    EXPECT_EQ(Traces.TraceType[1], GatedBlock(1));
    EXPECT_EQ(quib::Display.GateStart, 5e-9);
    EXPECT_EQ(Traces.TraceType[3], 3);
}

TEST_F(FormMainTimeDomain, TimeMarkerAtTheRightClick) {
    Traces.TraceType[1] = TimeDomainBlock(1);
    quib::Display.TStart = 0;
    quib::Display.TStop = 100e-9;
    Form->RedrawDiagrams();
    const int w = Form->PaintBox1->width();
    const QPoint at(w / 4, 40);
    QMouseEvent press(QEvent::MouseButtonPress, at, Form->PaintBox1->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    Form->PaintBoxMouseDown(&press);
    Form->PopupMarker->hide();
    EXPECT_TRUE(Form->AddTimeMarker2->menuAction()->isVisible());
    Form->AddTimeMarker1->trigger();
    ASSERT_TRUE(Traces.MarkerEnabled[1]);
    EXPECT_EQ(Traces.MarkerKind[1], 100);
    EXPECT_NEAR(Traces.MarkerFreq[1], 25e-9, 0.5e-9);
    Form->AddTimeDeltaMarker1->trigger();
    EXPECT_EQ(Traces.MarkerKind[2], 103);
    EXPECT_EQ(Traces.TRefMarker, 1);
    // A double click on the caption line of the normal time marker opens it in its window.
    Form->RedrawDiagrams();
    Form->CaptionDoubleClick(1, 1);
    ASSERT_TRUE(FTMarker);
    EXPECT_TRUE(FTMarker->isVisible());
    EXPECT_EQ(FTMarker->Marker, 1);
    EXPECT_EQ(FTMarker->Trace, 1);
    EXPECT_TRUE(FTMarker->EditT->isEnabled());
    // A double click on the delta marker's symbol opens it there too, its time not to be typed.
    FTMarker->hide();
    const TMarkerSymbol& symbol = Traces.MarkerSymbols[1][2];
    ASSERT_TRUE(symbol.Visible);
    const QPoint tip(symbol.Left + MarkerSymbolSize().width() / 2, symbol.Top + MarkerSymbolSize().height() - 2);
    ASSERT_EQ(MarkerSymbolAt(tip).Marker, 2);
    QWidget* under = Form->Client->childAt(tip);
    ASSERT_TRUE(under == Form->PaintBox1 || under == nullptr);
    QWidget* target = under ? under : Form->Client;
    const QPoint onTarget = target->mapFrom(Form->Client, tip);
    QTest::mouseClick(target, Qt::LeftButton, {}, onTarget);
    QTest::mouseDClick(target, Qt::LeftButton, {}, onTarget);
    QTest::mouseRelease(target, Qt::LeftButton, {}, onTarget);
    EXPECT_TRUE(FTMarker->isVisible());
    EXPECT_EQ(FTMarker->Marker, 2);
    EXPECT_FALSE(FTMarker->EditT->isEnabled());
    FTMarker->hide();
    Form->ClearlastMarker1->trigger();
    EXPECT_FALSE(Traces.MarkerEnabled[2]);
}

TEST_F(FormMainTimeDomain, TimeDomainViewExportedAsOnePort) {
    Traces.TraceType[1] = TimeDomainBlock(1);
    for (int32_t i = 0; i < 201; ++i) DataSpaceBlock(TimeDomainBlock(1))[i] = {0.25, -0.5};
    QTemporaryDir dir;
    const std::string name = dir.filePath(QStringLiteral("td.s1p")).toStdString();
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(name);
        Form->PopupTrace = 1;
        Form->ExportTracetos1p1->trigger();
    }
    QFile file(QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("# MHz S RI R 50"));
    EXPECT_EQ(text.count("0.2500000  -0.5000000"), 201);
}

TEST_F(FormMainTimeDomain, PrintPreviewOverOffscreenPictures) {
    Form->RedrawDiagrams();
    const QSize before = Form->size();
    QImage page;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<TFPrint*>(QApplication::activeModalWidget());
        if (!preview) return;
        seen = true;
        page = preview->PageBitmap;
        preview->BAbort->click();
    });
    Form->Print1->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(page.width(), 1024);
    // The window kept its size; the page shows trace 1 in its colour.
    EXPECT_EQ(Form->size(), before);
    int traceColour = 0;
    const QColor colour(Qt::blue);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y) == colour) ++traceColour;
    EXPECT_GT(traceColour, 300);
    // The window's scale labels are drawn beside the picture's diagram: the division label at the
    // left edge and the reference label at the right, in the trace's colour.
    int titleHeight = 0, commentHeight = 0;
    const int top = PrintHeaderHeight(titleHeight, commentHeight) + 394;
    auto bluish = [&](QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.blue() - std::max(c.red(), c.green()) > 60) ++n;
            }
        return n;
    };
    EXPECT_GT(bluish(QRect(0, top, 36, 768)), 10);
    EXPECT_GT(bluish(QRect(988, top, 36, 768)), 10);
}

}  // namespace
