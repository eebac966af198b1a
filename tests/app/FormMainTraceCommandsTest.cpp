// The main window's data-space, scale and averaging commands, driven through its labels and
// menus offscreen: copy and paste of a trace's source, the clear commands, the tool entries'
// buffer questions, the scale dialog from a scale label, the scale menus and the averaging label.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/gui/WheelEdit.h"
#include "display/gui/FormAA.h"
#include "display/gui/FormAy.h"
#include "display/gui/FormMarker.h"
#include "display/gui/FormMeas.h"
#include "files/gui/UDrop.h"
#include "instrument/LibUSBBinding.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "platform/Messages.h"
#include "scripting/parser/CustomParser.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tools/FFit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QFrame>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace quib;

namespace {

class FormMainTraceCommands : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        Traces.TraceEnabled = {false, true, true, false, false, false, false};
        Traces.TraceType[1] = 0;  // S21
        Traces.TraceType[2] = 4;  // Mem1
        CreateForm(1000, 700);
        Form->InitLibUSBAndDataSpaces();
        SetSweep(5, 1e6, 5e6);
        for (int32_t i = 0; i < 5; ++i) DataSpaceBlock(0)[i] = {0.1 * i, 0.2};
        Calibration.UndeembeddedS[0].assign(DataSpaceBlock(0), DataSpaceBlock(0) + 5);
        Form->UpdateLabels();
    }

    // A right click on a label opens its menu for that label's trace.
    void RightClick(QLabel* label) { QTest::mousePress(label, Qt::RightButton); }
    static QAction* Item(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
    QString Status() const { return Form->StatusBar1->currentMessage(); }
};

TEST_F(FormMainTraceCommands, CopyOneTraceAndPasteItIntoAnother) {
    Form->PasteTraceData1->trigger();  // nothing copied yet
    EXPECT_EQ(DataSpaceBlock(4)[3].Re, 0);

    RightClick(Form->TraceSourceLabels[1]);
    Form->PopupLTrace->close();
    Form->CopyTraceData1->trigger();
    EXPECT_EQ(Status(), "Copy source is S21 ");
    RightClick(Form->TraceSourceLabels[2]);
    Form->PopupLTrace->close();
    Form->PasteTraceData1->trigger();
    EXPECT_DOUBLE_EQ(DataSpaceBlock(4)[3].Re, 0.3);
    EXPECT_DOUBLE_EQ(DataSpaceBlock(4)[3].Im, 0.2);
}

TEST_F(FormMainTraceCommands, ClearedPlotHasNoGridToExport) {
    Traces.TraceType[2] = 23;  // Plot1
    Sweep.PlotSpaces[0] = {{1e6, {1, 0}}, {3e6, {1, 0}}};
    Form->UpdateLabels();
    RightClick(Form->TraceSourceLabels[2]);
    EXPECT_TRUE(Form->ExpFGrid->isVisible());
    Form->PopupLTrace->close();
    Form->ClearTrace1->trigger();
    EXPECT_TRUE(Sweep.PlotSpaces[0].empty());
    Form->ExpFGrid->trigger();
    EXPECT_EQ(Status(), "Plot1 does not contain data!");
}

TEST_F(FormMainTraceCommands, ClearMenuOfTheOptions) {
    DataSpaceBlock(5)[0] = {1, 1};
    DataSpaceBlock(84)[0] = {1, 1};
    Item(Form->Clear1, "Mem data spaces")->trigger();
    EXPECT_EQ(DataSpaceBlock(5)[0].Re, 0);
    EXPECT_EQ(DataSpaceBlock(84)[0].Re, 0);
    EXPECT_DOUBLE_EQ(DataSpaceBlock(0)[1].Re, 0.1);
    Sweep.S2PBufferValid = true;
    Item(Form->Clear1, "S2P buffer")->trigger();
    EXPECT_FALSE(Sweep.S2PBufferValid);
    Item(Form->Clear1, "Sij and S2P buffer")->trigger();
    EXPECT_EQ(DataSpaceBlock(0)[1].Re, 0);
}

// The matching tool and the 3-port analyzer ask for their buffers before their windows open.
TEST_F(FormMainTraceCommands, ToolEntriesAskForTheirBuffers) {
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("No valid 3 port parameters appear to be in buffer", mrCancel, "WARNING");
        Form->N3PortAnalyzer1Click();
        EXPECT_FALSE(Sweep.S3PBufferValid);
    }
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("No valid 3 port parameters appear to be in buffer", mrOk, "WARNING");
        Form->N3PortAnalyzer1Click();
        EXPECT_TRUE(Sweep.S3PBufferValid);
    }
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("No valid 2 port data in S2P-buffer!", mrOk, "WARNING");
        Form->MatchingTool1Click();
        EXPECT_TRUE(Sweep.S2PBufferValid);
        EXPECT_DOUBLE_EQ(Sweep.S2PForward[2].Re, 0.2);  // S21 at point 2
    }
}

TEST_F(FormMainTraceCommands, ClickOnTheDivisionLabelOpensTheScaleDialog) {
    bool seen = false;
    // The dialog comes after the click's pending events have run: wait for it.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TFormAy*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), "Input: Trace 1");
        dialog->Edit1->setText("5");
        dialog->Edit1Change();
        dialog->accept();
    });
    poll.start();
    QTest::mouseClick(Form->DivLabels[1], Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(Traces.ScaleTrace, 1);
    EXPECT_EQ(Traces.YPerDiv[1], 5);
    EXPECT_TRUE(Form->DivLabels[1]->text().contains("5"));
}

TEST_F(FormMainTraceCommands, GetScalesFromAnotherTraceAndExportThem) {
    Traces.DisplayType[2] = 10;
    Traces.YPerDiv[2] = 1000;
    Form->UpdateLabels();
    RightClick(Form->DivLabels[1]);
    EXPECT_TRUE(Form->GetScalesY[1]->text().startsWith(">Trace 1: S21"));
    EXPECT_TRUE(Form->GetScalesY[3]->text().startsWith("  Trace 3: "));  // hidden trace
    Form->PopupY->close();
    Form->GetScalesY[2]->trigger();
    EXPECT_EQ(Traces.DisplayType[1], 10);
    EXPECT_EQ(Traces.YPerDiv[1], 1000);
    EXPECT_EQ(Status(), "For Trace 1 get scales from Trace 2");
    EXPECT_EQ(Form->TraceFormatLabels[1]->text(), Form->TraceFormatLabels[2]->text());

    Traces.DisplayType[2] = 0;
    Traces.YPerDiv[2] = 7;
    RightClick(Form->TraceFormatLabels[2]);
    Form->PopupLTrace_->close();
    Form->ExpAll->trigger();
    for (size_t t = 1; t <= 6; ++t) EXPECT_EQ(Traces.YPerDiv[t], 7) << t;
}

TEST_F(FormMainTraceCommands, AveragingLabelFollowsTheWindowAndItsMenu) {
    ASSERT_NE(FormAA, nullptr);
    EXPECT_TRUE(Form->LabelAv->isHidden());
    FormAA->TS[2]->setValue(40);
    FormAA->CS[2]->click();
    EXPECT_FALSE(Form->LabelAv->isHidden());
    EXPECT_EQ(Form->LabelAv->text(), "Sm");
    Item(Form->PopupAA, "smoothing OFF")->trigger();
    EXPECT_EQ(Sweep.DoSmooth[2], -40);
    EXPECT_TRUE(Form->LabelAv->isHidden());

    FormAA->ComboAP->setCurrentIndex(1);
    EXPECT_EQ(Form->LabelAv->text(), "Av");
    Item(Form->PopupAA, "averaging/peak hold OFF")->trigger();
    EXPECT_FALSE(Traces.AveragingOn);
    EXPECT_TRUE(Form->LabelAv->isHidden());
    Traces.AutoSave[1] = Traces.AutoSave[4] = true;
    FormAA->LoadControls();
    Item(Form->PopupAA, "autosaving OFF")->trigger();
    EXPECT_FALSE(Traces.AutoSave[1] || Traces.AutoSave[4]);

    Form->AverageandAutosave1->trigger();
    EXPECT_TRUE(FormAA->isVisible());
}

TEST_F(FormMainTraceCommands, AveragingLabelOpensTheWindow) {
    FormAA->ComboAP->setCurrentIndex(1);
    ASSERT_FALSE(Form->LabelAv->isHidden());
    QTest::mouseDClick(Form->LabelAv, Qt::LeftButton);
    EXPECT_TRUE(FormAA->isVisible());
    FormAA->close();
    Form->setup2->trigger();
    EXPECT_TRUE(FormAA->isVisible());
    // "autosaving OFF" runs each row's own handler: the boxes and the slots agree.
    for (QCheckBox* box : {FormAA->CheckA1, FormAA->CheckA3}) box->click();
    EXPECT_TRUE(Traces.AutoSave[1] && Traces.AutoSave[3]);
    EXPECT_EQ(Form->LabelAv->text(), "AS");
    Form->autosavingoff1->trigger();
    EXPECT_FALSE(Traces.AutoSave[1] || Traces.AutoSave[3]);
    EXPECT_FALSE(FormAA->CheckA1->isChecked() || FormAA->CheckA3->isChecked());
    EXPECT_EQ(Form->LabelAv->text(), "Av");
}

TEST_F(FormMainTraceCommands, CopyToolUnderTheDiagram) {
    ASSERT_NE(Form->ButtonMem, nullptr);
    EXPECT_EQ(Form->ButtonMem->text(), "=>");
    EXPECT_EQ(Form->ComboFrom->currentText(), "S21");
    EXPECT_EQ(Form->ComboTo->currentText(), "Mem 1");
    // The three sit on one line under the diagram.
    EXPECT_GT(Form->ComboFrom->y(), Form->PaintBox1->geometry().bottom());
    EXPECT_EQ(Form->ComboFrom->geometry().bottom(), Form->ComboTo->geometry().bottom());

    Form->ComboTo->setCurrentIndex(8);  // "Mem 5"
    QTest::mouseClick(Form->ButtonMem, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(DataSpaceBlock(82)[3].Re, 0.3);

    Form->ShowStatus("old text");
    Form->ComboFrom->setCurrentIndex(8);  // "Mem 5" back ...
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Traces.ComboFromIndex, 8);
    Form->ComboTo->setCurrentIndex(1);  // ... into S11, which keeps it as corrected data
    Calibration.PortExtOn = true;
    QTest::mouseClick(Form->ButtonMem, Qt::LeftButton);
    EXPECT_FALSE(Calibration.PortExtOn);
    EXPECT_DOUBLE_EQ(DataSpaceBlock(1)[3].Re, 0.3);
    EXPECT_DOUBLE_EQ(Calibration.UndeembeddedS[1][3].Re, 0.3);
    EXPECT_EQ(Traces.ComboToIndex, 1);

    // A right click on any of the three opens the copy menu.
    for (QWidget* control : std::initializer_list<QWidget*>{Form->ComboFrom, Form->ButtonMem, Form->ComboTo}) {
        emit control->customContextMenuRequested(QPoint(2, 2));
        EXPECT_TRUE(Form->PopupCopy->isVisible());
        Form->PopupCopy->close();
    }
}

// The source menu's items, found by their captions, each give the trace the source of its
// place in the menu.
TEST_F(FormMainTraceCommands, SourceMenuItemsSelectTheirSources) {
    auto find = [](QMenu* menu, const QStringList& path) -> QAction* {
        for (int k = 0; k < path.size(); ++k) {
            QAction* found = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == path[k]) found = a;
            if (!found) return nullptr;
            if (k + 1 == path.size()) return found;
            menu = found->menu();
            if (!menu) return nullptr;
        }
        return nullptr;
    };
    struct Case {
        QStringList path;
        int32_t code;
    } cases[] = {
        {{"S12"}, 2},
        {{"Memory", "Mem4"}, 7},
        {{"Memory", "Mem3/Mem4"}, 9},
        {{"Memory", "Mem6"}, 83},
        {{"Plot", "3"}, 25},
        {{"Other", "Unitarity"}, 8},
        {{"Other", "S21/Mem3"}, 10},
        {{"Other", "S11/Mem4"}, 11},
        {{"Other", "3-Port", "s_23"}, 19},
        {{"Other", "Optimizer", "Expression"}, 51},
        {{"Other", "Spline"}, 88},
        {{"Other", "Time-Domain"}, 38 + 2},
        {{"Other", "Frequency-Domain Gated "}, 44 + 2},
    };
    Form->PopupTrace = 2;
    for (const Case& c : cases) {
        QAction* item = find(Form->PopupLTrace, c.path);
        ASSERT_NE(item, nullptr) << c.path.join(" > ").toStdString();
        item->trigger();
        EXPECT_EQ(Traces.TraceType[2], c.code) << c.path.join(" > ").toStdString();
    }
    // The time-domain views need a linear grid: otherwise the trace keeps its source.
    Sweep.SweepType = 2;
    find(Form->PopupLTrace, {"Other", "S21/Mem3"})->trigger();
    find(Form->PopupLTrace, {"Other", "Time-Domain"})->trigger();
    EXPECT_EQ(Traces.TraceType[2], 10);
    EXPECT_EQ(Status(), "Error: Time Domain only meaningful for linear frequency grid!");
}

// A double click on a trace's label: the click before it switched the trace, the double click
// switches it back and opens the trace's editor.
TEST_F(FormMainTraceCommands, DoubleClicksOnTraceLabelsOpenTheirEditors) {
    auto displaySettingsShown = [] { return FormMeasIfCreated() && FormMeasIfCreated()->isVisible(); };
    auto optimizerShown = [] { return FFit && FFit->isVisible(); };
    struct TCase {
        const char* Name;
        int32_t Source;  // of trace 2
        bool FormatLabel;
        std::function<bool()> Opened;
    };
    const std::vector<TCase> cases{
        {"format label", 4, true, displaySettingsShown},
        {"source label of a memory", 4, false, displaySettingsShown},
        {"source label of the optimizer's expression", 51, false, optimizerShown},
        {"source label of an optimizer sub-expression", 71, false, optimizerShown},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (FormMeasIfCreated()) FormMeasIfCreated()->hide();
        if (FFit) FFit->hide();
        Traces.TraceType[2] = c.Source;
        Form->UpdateLabels();
        QLabel* label = c.FormatLabel ? Form->TraceFormatLabels[2] : Form->TraceSourceLabels[2];
        ASSERT_TRUE(label->isVisible());
        // The events of a double click: press, release, double click, release.
        QTest::mouseClick(label, Qt::LeftButton);
        QTest::mouseDClick(label, Qt::LeftButton);
        QTest::mouseRelease(label, Qt::LeftButton);
        QTest::qWait(0);
        EXPECT_TRUE(c.Opened());
        EXPECT_TRUE(Traces.TraceEnabled[2]);
        EXPECT_TRUE(Form->TraceCheckBoxes[2]->isChecked());
    }
}

// The format menu of a trace's label, opened with a right click on that label: its formats, and
// its files and memories of what the trace shows.
TEST_F(FormMainTraceCommands, FormatMenuOfATraceLabel) {
    auto find = [](QMenu* menu, const QStringList& path) -> QAction* {
        for (const QString& caption : path) {
            QAction* found = nullptr;
            for (QAction* a : menu ? menu->actions() : QList<QAction*>{})
                if (a->text() == caption) found = a;
            if (!found || &caption == &path.back()) return found;
            menu = found->menu();
        }
        return nullptr;
    };
    auto trigger = [&find, this](const QStringList& path) {
        QAction* item = find(Form->PopupLTrace_, path);
        if (item)
            item->trigger();
        else
            ADD_FAILURE() << "no menu item " << path.join(" > ").toStdString();
    };
    RightClick(Form->TraceFormatLabels[2]);
    Form->PopupLTrace_->hide();
    EXPECT_EQ(Form->PopupTrace, 2);
    struct Case {
        QStringList Path;
        int32_t Format;
    } cases[] = {
        {{"Other", "-c.Phase/w"}, 8},
        {{"Impedances", "|Z|"}, 12},
        {{"dB"}, 0},
    };
    for (const Case& c : cases) {
        trigger(c.Path);
        EXPECT_EQ(Traces.DisplayType[2], c.Format) << c.Path.join(" > ").toStdString();
        EXPECT_EQ(Traces.DisplayType[1], 0) << "only the trace of the label";
    }

    // Trace 2 shows Mem1 in dB: its plotted values move to Mem3 as real parts.
    for (int32_t i = 0; i < 5; ++i) DataSpaceBlock(4)[i] = {0.1 * (i + 1), 0};
    quib::Display.RedrawRequested = false;
    trigger({"Move THIS Trace Display Data to", "Mem3"});
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(DataSpaceBlock(6)[i].Re, 20 * std::log10(0.1 * (i + 1)), 1e-9) << i;
        EXPECT_EQ(DataSpaceBlock(6)[i].Im, 0) << i;
    }
    EXPECT_TRUE(quib::Display.RedrawRequested);

    // The files of what it shows: one trace, then every shown trace for a spreadsheet.
    QTemporaryDir dir;
    const std::string dat = dir.path().toStdString() + "/mem1.dat";
    const std::string csv = dir.path().toStdString() + "/all.csv";
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(dat).AnswerSave(csv);
        trigger({"Save THIS Trace Display Data to Data File"});
        trigger({"Save ALL Trace Display data", "to CSV File"});
    }
    const std::string datText = test::ReadFileBytes(dat);
    EXPECT_EQ(std::count(datText.begin(), datText.end(), '\n'), 5);
    EXPECT_EQ(datText.substr(0, 23), RealToStr23(1e6));
    const std::string csvText = test::ReadFileBytes(csv);
    EXPECT_EQ(std::count(csvText.begin(), csvText.end(), '\n'), 6) << "a header and five points";
    EXPECT_NE(csvText.find("f/Hz"), std::string::npos);

    // A Smith chart has no plotted values of its own: nothing to save, no dialog.
    trigger({"Smith"});
    {
        TTestDialogs dialogs;
        trigger({"Save THIS Trace Display Data to Data File"});
    }
    EXPECT_EQ(Status(), "No plot data to save!");
}

TEST_F(FormMainTraceCommands, FrequencyLabelsChooseTheirUnitItems) {
    ASSERT_NE(Form->unit1, nullptr);
    auto enter = [](QWidget* w) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(w, &e);
    };
    auto leave = [](QWidget* w) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    };
    struct Case {
        QLabel* label;
        int32_t sweepType;
        bool unitOffered;
    } cases[] = {
        {Form->Labelfc, 1, true},
        {Form->Labelfc, 2, false},  // a logarithmic centre has no unit
        {Form->Labelfl, 2, true},
        {Form->Labelfr, 3, true},
    };
    for (const Case& c : cases) {
        Sweep.SweepType = c.sweepType;
        enter(c.label);
        EXPECT_EQ(Form->PopupListTypeLabel, c.label);
        EXPECT_EQ(Form->unit1->menuAction()->isVisible(), c.unitOffered) << c.label->objectName().toStdString();
        leave(c.label);
        EXPECT_TRUE(Form->unit1->menuAction()->isVisible());
    }
    // A library with a fixed grid leaves the labels alone.
    App.InstrumentType = -5;
    Instrument.DLLSweepControl = 2;
    enter(Form->Labelfc);
    EXPECT_EQ(Form->PopupListTypeLabel, Form->Labelfr);
}

TEST_F(FormMainTraceCommands, F10OpensTheDropWindow) {
    ASSERT_NE(FDrop, nullptr);
    EXPECT_EQ(Form->DropTarget->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_FALSE(FDrop->isVisible());
    Form->DropTarget->trigger();
    EXPECT_TRUE(FDrop->isVisible());
}

TEST_F(FormMainTraceCommands, LibraryStatusMessageFillsTheStatusBar) {
    Form->ShowStatus("before");
    TMessage message;
    message.Msg = 1032;
    Form->WindowMessage(message);  // no library: its status is empty
    EXPECT_EQ(Status(), "");
    Instrument.InstrumentLibraryStatus = "Calibrating port 2";
    Form->WindowMessage(message);
    EXPECT_EQ(Status(), "Calibrating port 2");
}

}  // namespace

namespace {

TEST_F(FormMainTraceCommands, ScreenSaverChoicesAreExclusive) {
    Form->scrs_off->trigger();
    EXPECT_EQ(Traces.ScreenSaverMode, 1);
    EXPECT_TRUE(Form->scrs_off->isChecked());
    EXPECT_FALSE(Form->scrs_on->isChecked() || Form->scrs_auto->isChecked());
    Form->scrs_auto->trigger();
    EXPECT_EQ(Traces.ScreenSaverMode, 2);
    Traces.ScreenSaverMode = 0;  // as the settings file may leave it
    Form->ShowScreenSaverMode();
    EXPECT_TRUE(Form->scrs_on->isChecked());
    EXPECT_FALSE(Form->scrs_auto->isChecked());
}

TEST_F(FormMainTraceCommands, MarkerCaptionPlaceLockAndTransparency) {
    Form->LockPosition1->trigger();
    EXPECT_TRUE(Traces.MarkerCaptionLocked);
    Traces.MarCapLeft = Traces.MarCapTop = 500;
    Form->RestoreDefaultPosition2->trigger();
    EXPECT_FALSE(Traces.MarkerCaptionLocked);  // restoring also unlocks
    EXPECT_EQ(Traces.MarCapTop, Form->PaintBox1->y() + 1);
    EXPECT_EQ(Traces.MarCapLeft, Form->PaintBox1->x() + 10);

    Form->transparent->trigger();
    EXPECT_TRUE(Form->transparent->isChecked());
    EXPECT_TRUE(Form->transparent1->isChecked());
    EXPECT_FALSE(Form->CaptionLabels[0]->autoFillBackground());
    Form->transparent1->trigger();
    EXPECT_FALSE(Form->transparent->isChecked());
    EXPECT_FALSE(Form->transparent1->isChecked());
    EXPECT_TRUE(Form->AnnotationLabels[2]->autoFillBackground());
}

TEST_F(FormMainTraceCommands, NyquistRangeFromTheStopLabel) {
    quib::Display.TStart = 1e-9;
    Form->PopupT0T1Label = Form->LabelT1;
    Form->SetMyquistRange1->trigger();
    EXPECT_EQ(quib::Display.TStart, 1e-9);
    EXPECT_NEAR(quib::Display.TStop, 5 / (2 * 4e6), 1e-15);
}

TEST_F(FormMainTraceCommands, FrequencyMarkerMessageShowsAndHidesTheLine) {
    TMessage message;
    message.Msg = 1034;
    message.WParam = 2;
    message.LParam = intptr_t(std::bit_cast<uint32_t>(3e6f));
    Form->WindowMessage(message);
    EXPECT_FALSE(Form->Freq_Marker->isHidden());
    EXPECT_GT(Form->Freq_Marker->x(), 0);
    message.WParam = 0;
    Form->WindowMessage(message);
    EXPECT_TRUE(Form->Freq_Marker->isHidden());
}

TEST_F(FormMainTraceCommands, TrackingIndicatorOpensTheReadoutOfTheTrackedMarker) {
    ASSERT_NE(Form->FormMarker, nullptr);
    Traces.TrackedMarker = 2;
    Traces.TrackedTrace = 1;
    Traces.MarkerKind[2] = 60;  // no frequency marker: nothing opens
    Form->LabelTr->show();
    QTest::mouseDClick(Form->LabelTr, Qt::LeftButton);
    EXPECT_FALSE(Form->FormMarker->isVisible());
    Traces.MarkerKind[2] = 1;
    QTest::mouseDClick(Form->LabelTr, Qt::LeftButton);
    EXPECT_TRUE(Form->FormMarker->isVisible());
    EXPECT_EQ(Form->FormMarker->Marker, 2);
    EXPECT_FALSE(Form->FormMarker->EditF->isEnabled());  // only a normal marker's frequency is typed
}

}  // namespace
