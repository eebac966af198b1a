// The main window's marker commands without an instrument: dragging symbols, levels, the caption
// and the reference labels with mouse events; the symbol menu's frequency transfer; the radar
// adders; the cursor and LCR readouts.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "core/ComplexMath.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/gui/WheelEdit.h"
#include "display/diagrams/MarkerSymbols.h"
#include "display/gui/FGrid.h"
#include "display/gui/FInput.h"
#include "display/gui/FormMarker.h"
#include "display/gui/FormMeas.h"
#include "instrument/LibUSBBinding.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "measure/gui/FormAx.h"
#include "scripting/parser/CustomParser.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/display/diagrams/DiagramTestSupport.h"
#include "tests/support/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTemporaryDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace quib {
namespace {

// Fixture that opens the main window with one synthetic trace, sends it mouse events or calls its
// handlers directly, and reads the outcome back from Traces, Display, Sweep and the form's own
// controls. Symbol positions come from Traces.MarkerSymbols, so a test redraws the diagrams after
// adding or moving a marker and before it asks SymbolPoint where to press.
class FormMainMarkerCommands : public TOffscreenMainWindow {
protected:
    // The trace settings go in before CreateForm, the form before the data spaces and the sweep,
    // and the labels are updated last, when trace and data agree. TraceType 0 matches
    // DataSpaceBlock(0), which is filled below.
    void SetUp() override {
        // A fatal failure inside a helper leaves just that helper; this wrapper makes SetUp return
        // as well, so no form is built on a half-prepared setup.
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        // Trace 1: |S21| in dB, 10 dB per division from 0 dB at the top, a peak in the middle.
        Traces.TraceEnabled = {false, true, false, false, false, false, false};
        Traces.TraceType[1] = 0;
        Traces.DisplayType[1] = 0;
        Traces.YPerDiv[1] = 10;
        Traces.YRefLevel[1] = 0;
        Traces.YRefPos[1] = 10;
        CreateForm(1000, 700);
        Form->InitLibUSBAndDataSpaces();
        SetSweep(201, 1e6, 61e6);
        TComplex* s21 = DataSpaceBlock(0);
        // With 201 points from 1 to 61 MHz the step is 0.3 MHz, so index 100 is the 0 dB peak at
        // 31 MHz. The level falls 0.2 dB per point: -10 dB at indices 50 and 150 (16 and 46 MHz),
        // -20 dB at both ends.
        for (int32_t i = 0; i < Sweep.NumPoints; ++i) s21[i] = {std::pow(10.0, -std::abs(i - 100) * 0.2 / 20), 0};
        Form->UpdateLabels();
    }

    // Delivers one mouse event to w at the widget's own point p. The call is synchronous, so the
    // handler has finished and its effects can be checked on return.
    void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        // Qt reports the buttons held after the event: none after a release, the pressed one
        // during a press or a move. A move also has no causing button, hence the NoButton below.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // The middle of the bottom of marker M's symbol on trace 1, in PaintBox1's pixels.
    QPoint SymbolPoint(int32_t m) const {
        const QSize size = MarkerSymbolSize();
        const TMarkerSymbol& s = Traces.MarkerSymbols[1][size_t(m)];
        // Symbol positions are in the coordinates of PaintBox1's parent, so the box's own position
        // is subtracted. Two pixels above the bottom edge keeps the point inside the symbol.
        return QPoint(s.Left + size.width() / 2, s.Top + size.height() - 2) - Form->PaintBox1->pos();
    }
    QString Status() const { return Form->StatusBar1->currentMessage(); }
};

// A double click (press, release, double click, release) on the symbol of a marker opens that
// marker's readout, its frequency editable only for a normal marker; beside the symbol nothing
// opens, and the marker stays where it was.
TEST_F(FormMainMarkerCommands, DoubleClickOnAMarkerSymbolOpensItsReadout) {
    Form->RedrawDiagrams();
    // MouseX is set by hand in place of a press. A quarter and three quarters of the width keep
    // the two symbols well apart, so each double click can hit just one of them.
    Form->MouseX = Form->PaintBox1->width() / 4;
    Form->AddMarker1Click();
    Form->MouseX = Form->PaintBox1->width() * 3 / 4;
    Form->AddDeltaMarker1Click();  // marker 2, relative to marker 1
    Form->RedrawDiagrams();
    TFormMarker* readout = Form->FormMarker;
    auto doubleClick = [this](QPoint inPaintBox) {
        QTest::mouseClick(Form->PaintBox1, Qt::LeftButton, {}, inPaintBox);
        QTest::mouseDClick(Form->PaintBox1, Qt::LeftButton, {}, inPaintBox);
        QTest::mouseRelease(Form->PaintBox1, Qt::LeftButton, {}, inPaintBox);
    };
    struct TCase {
        int32_t Marker;
        bool Editable;
    };
    for (const TCase& c : {TCase{1, true}, TCase{2, false}}) {
        SCOPED_TRACE(c.Marker);
        // Hidden before each case, so that a visible readout can only come from this double click.
        readout->hide();
        // The symbol must be drawn, or SymbolPoint would give a place with nothing to hit.
        ASSERT_TRUE(Traces.MarkerSymbols[1][size_t(c.Marker)].Visible);
        // The double click begins with an ordinary press on a draggable symbol, so the frequency
        // is kept to show that the marker did not move.
        const double f = Traces.MarkerFreq[size_t(c.Marker)];
        doubleClick(SymbolPoint(c.Marker));
        EXPECT_TRUE(readout->isVisible());
        EXPECT_EQ(readout->Trace, 1);
        EXPECT_EQ(readout->Marker, c.Marker);
        EXPECT_EQ(readout->EditF->isEnabled(), c.Editable);
        EXPECT_DOUBLE_EQ(Traces.MarkerFreq[size_t(c.Marker)], f);
        EXPECT_FALSE(Traces.Dragging);
    }
    readout->hide();
    const QPoint beside = SymbolPoint(1) + QPoint(0, 60);
    // Confirms that the point 60 pixels lower really misses the symbols: a hit on trace 0 means no
    // symbol there. Without this the test could fail for the wrong reason.
    ASSERT_EQ(MarkerSymbolAt(beside + Form->PaintBox1->pos()).Trace, 0);
    doubleClick(beside);
    EXPECT_FALSE(readout->isVisible());
    EXPECT_FALSE(Display.ZoomActive);
}

TEST_F(FormMainMarkerCommands, DraggingANormalMarkerFollowsTheMouseAndStopsAtTheEdges) {
    Form->RedrawDiagrams();
    QWidget* pb = Form->PaintBox1;
    // The right press records where the new marker goes, at a quarter of the width or 16 MHz; the
    // menu it opens is then closed and its command called directly.
    Mouse(pb, QEvent::MouseButtonPress, {pb->width() / 4, 40}, Qt::RightButton);
    Form->PopupMarker->hide();
    Form->AddMarker1Click();
    Form->RedrawDiagrams();
    const QPoint grip = SymbolPoint(1);
    Mouse(pb, QEvent::MouseButtonPress, grip);
    ASSERT_TRUE(Traces.MarkerGrabbed);
    // A quarter of the width to the right: from 16 MHz to about 31 MHz.
    Mouse(pb, QEvent::MouseMove, grip + QPoint(pb->width() / 4, 0));
    EXPECT_NEAR(Traces.MarkerFreq[1], 31e6, 0.2e6);
    // The move asks for a redraw rather than being followed by one here, which is why the diagrams
    // are redrawn below before the symbol's place is read again.
    EXPECT_TRUE(Display.RedrawRequested);
    EXPECT_TRUE(Status().startsWith("Trace 1 / Marker ")) << Status().toStdString();
    // Far beyond the right edge: the marker stops at the axis end.
    Mouse(pb, QEvent::MouseMove, grip + QPoint(5 * pb->width(), 0));
    // MarkerPos is a fraction of the axis, 1 at its right end, where the frequency is the stop
    // frequency of 61 MHz.
    EXPECT_DOUBLE_EQ(Traces.MarkerPos[1], 1);
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 61e6);
    // Still the same drag, with no release in between: the marker swings from the right stop to
    // the left one, so clamping at one edge does not hold it there.
    Mouse(pb, QEvent::MouseMove, grip - QPoint(5 * pb->width(), 0));
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 1e6);
    // The release is back at the grip, yet the marker is expected at 1 MHz further down: the moves
    // place it, the release just ends the drag.
    Mouse(pb, QEvent::MouseButtonRelease, grip);
    EXPECT_FALSE(Traces.Dragging);
    // With the marker readout window active, a drag does nothing.
    Form->RedrawDiagrams();
    // Taken before the readout window opens, so the press below lands on the symbol and the open
    // window is the sole reason for the drag to be ignored.
    const QPoint again = SymbolPoint(1);
    Form->FormMarker->ShowMarker(1, 1, true);
    ASSERT_TRUE(MarkerWindowActive());
    Mouse(pb, QEvent::MouseButtonPress, again);
    Mouse(pb, QEvent::MouseMove, again + QPoint(100, 0));
    EXPECT_DOUBLE_EQ(Traces.MarkerFreq[1], 1e6);
    Mouse(pb, QEvent::MouseButtonRelease, again);
    Form->FormMarker->hide();
    EXPECT_FALSE(MarkerWindowActive());
}

// The edge is dragged vertically and the distance is turned into a level below the maximum. At 10
// dB the edges lie 50 points from the peak in this data, at 5 dB 25 points.
TEST_F(FormMainMarkerCommands, DraggingABandpassEdgeChangesTheLevelInTenthsOfADecibel) {
    Form->RedrawDiagrams();
    Form->AddBandwidthMarker1Click();
    ASSERT_EQ(Traces.MarkerKind[2], 21);
    EXPECT_DOUBLE_EQ(Traces.MarkerBWLevel, 10);
    Form->RedrawDiagrams();
    QWidget* pb = Form->PaintBox1;
    const QPoint grip = SymbolPoint(2);
    Mouse(pb, QEvent::MouseButtonPress, grip);
    // One division up is 10 dB less: the level stays where the mouse is over many events.
    const int division = pb->height() / Display.yDivs;
    // Half a division up is 5 dB less, so 10 becomes 5. The same point is sent four times because
    // a handler that added the offset on each event would already reach 0 at the second.
    for (int i = 0; i < 4; ++i) Mouse(pb, QEvent::MouseMove, grip - QPoint(0, division / 2));
    // The tolerance covers whole-pixel rounding of the division and of its half; the next check
    // requires an exact tenth of a decibel.
    EXPECT_NEAR(Traces.MarkerBWLevel, 5, 0.3);
    EXPECT_DOUBLE_EQ(Traces.MarkerBWLevel * 10, std::round(Traces.MarkerBWLevel * 10));
    EXPECT_TRUE(Status().startsWith("BandWidth Level = ")) << Status().toStdString();
    // Three divisions would give 10 - 30 = -20 dB, but the level stops at 0, the maximum itself.
    Mouse(pb, QEvent::MouseMove, grip - QPoint(0, 3 * division));
    EXPECT_DOUBLE_EQ(Traces.MarkerBWLevel, 0);
    Mouse(pb, QEvent::MouseButtonRelease, grip);
}

// "Set Bandwidth Level" asks for the level in the level window and applies what is confirmed.
TEST_F(FormMainMarkerCommands, BandwidthLevelIsEnteredInTheLevelWindow) {
    // Builds the bandwidth group by hand: marker 1 of kind 2 and its companions of kinds 21 to 23.
    // The menu index points at marker 3, a companion, and the level must still be the one that
    // changes.
    for (int32_t m = 1; m <= 4; ++m) Traces.MarkerEnabled[size_t(m)] = true;
    Traces.MarkerKind[1] = 2;
    Traces.MarkerKind[2] = 21;
    Traces.MarkerKind[3] = 22;
    Traces.MarkerKind[4] = 23;
    Traces.MarkerBWLevel = 3;
    Traces.CaptionTrace = 1;
    Traces.PopupMarkerIndex = 3;
    // The command below blocks in a modal window, so the answer is queued first and runs inside
    // that window's event loop.
    QTimer::singleShot(0, [] {
        auto* input = qobject_cast<TFInput*>(QApplication::activeModalWidget());
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->windowTitle(), "Bandpass Level");
        // Selecting the old text makes the typed 6 replace it instead of being added to it.
        input->EVal->selectAll();
        QTest::keyClicks(input->EVal, "6");
        input->BOKClick();
    });
    Form->SBWLevel2Click();
    EXPECT_EQ(Traces.MarkerBWLevel, 6);
    EXPECT_EQ(Status(), "BandWidth Level = 6.00dB down maximum");
}

TEST_F(FormMainMarkerCommands, SymbolMenuOffersTransfersOnlyForFrequencyMarkers) {
    Form->RedrawDiagrams();
    Form->AddMarker1Click();
    Form->RedrawDiagrams();
    QWidget* pb = Form->PaintBox1;
    Mouse(pb, QEvent::MouseButtonPress, SymbolPoint(1), Qt::RightButton);
    EXPECT_TRUE(Traces.MarkerRightPressed);
    EXPECT_FALSE(Traces.Dragging);
    EXPECT_TRUE(Status().startsWith("Trace 1 / Marker ")) << Status().toStdString();
    ASSERT_TRUE(Form->PopupMarkerIJ->isVisible());
    // A submenu's entry in its parent is shown or hidden through its menuAction; isVisible on the
    // menu itself would tell whether it is open on screen.
    EXPECT_TRUE(Form->MarkerFrequencyTo->menuAction()->isVisible());
    EXPECT_FALSE(Form->SBWLevel->isVisible());
    Form->PopupMarkerIJ->hide();
    // The same symbol as a time marker: no transfer, no readout window.
    Traces.MarkerKind[1] = 100;
    // Calls the menu's preparation directly, which chooses the entries afresh for the changed kind
    // without opening the menu.
    Form->PopupMarkerIJPopup();
    EXPECT_FALSE(Form->MarkerFrequencyTo->menuAction()->isVisible());
    EXPECT_FALSE(Form->ExtendedMarkerInfo1->isVisible());
}

TEST_F(FormMainMarkerCommands, FrequencyTransferToClipboardGeneratorAndSweepRange) {
    Traces.MarkerEnabled[1] = true;
    Traces.MarkerKind[1] = 0;
    Traces.MarkerFreq[1] = 100.47;
    // DragMarker and DragTrace name the marker that the transfer commands read; they are set here
    // in place of a press on a symbol.
    Traces.DragMarker = 1;
    Traces.DragTrace = 1;
    Form->ToClipboard->trigger();
    // The clipboard gets the frequency in hertz rounded to one decimal: 100.47 becomes 100.5.
    EXPECT_EQ(QApplication::clipboard()->text(), "100.5");

    Traces.MarkerFreq[1] = 7.1e6;
    // Index 2 is megahertz here: 7.1e6 Hz must appear as 7.1 in the edit field, while Sweep keeps
    // hertz.
    Form->CSGU->setCurrentIndex(2);
    Form->ToSigGen->trigger();
    EXPECT_DOUBLE_EQ(Sweep.SigGenFreq, 7.1e6);
    EXPECT_EQ(Form->WSG->text(), "7.1");

    Core.fUnit = 2;
    // Start is moved first and stays below stop at each step: 7.1 to 61 MHz, then 7.1 to 20 MHz.
    Form->ToStart->trigger();
    EXPECT_DOUBLE_EQ(Sweep.FStart, 7.1e6);
    EXPECT_EQ(Traces.SweepEditSource, -1);
    Traces.MarkerFreq[1] = 20e6;
    Form->ToStop->trigger();
    EXPECT_DOUBLE_EQ(Sweep.FStop, 20e6);
}

TEST_F(FormMainMarkerCommands, CaptionClickCopiesAndColumnZeroDragsUnlessLocked) {
    Form->RedrawDiagrams();
    Form->AddMarker1Click();
    Form->AddMaximumMarker1Click();
    Form->RedrawDiagrams();
    QLabel* column0 = Form->CaptionLabels[0];
    ASSERT_FALSE(column0->isHidden());
    // A press and release without a move between them counts as a click and copies; the same press
    // followed by a move drags the caption instead.
    Mouse(column0, QEvent::MouseButtonPress, {2, 2});
    Mouse(column0, QEvent::MouseButtonRelease, {2, 2});
    const QStringList rows = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 3);  // two markers and the end of the last row
    // One tab in a row means two columns.
    EXPECT_EQ(rows[0].count(QLatin1Char('\t')), 1);
    EXPECT_EQ(Status(), "Marker values written to Windows clipboard.");

    const int32_t left = Traces.MarCapLeft, top = Traces.MarCapTop;
    Mouse(column0, QEvent::MouseButtonPress, {2, 2});
    Mouse(column0, QEvent::MouseMove, {32, 22});
    Mouse(column0, QEvent::MouseButtonRelease, {32, 22});
    EXPECT_EQ(Traces.MarCapLeft, left + 30);
    EXPECT_EQ(Traces.MarCapTop, top + 20);
    // The locked drag repeats the same 30-pixel gesture and must leave the caption at left + 30.
    // After unlocking, it adds another 30, giving left + 60.
    Form->LockPosition1->trigger();
    Mouse(column0, QEvent::MouseButtonPress, {2, 2});
    Mouse(column0, QEvent::MouseMove, {32, 22});
    Mouse(column0, QEvent::MouseButtonRelease, {32, 22});
    EXPECT_EQ(Traces.MarCapLeft, left + 30);
    Form->UnlockPosition2->trigger();
    Mouse(column0, QEvent::MouseButtonPress, {2, 2});
    Mouse(column0, QEvent::MouseMove, {32, 22});
    Mouse(column0, QEvent::MouseButtonRelease, {32, 22});
    EXPECT_EQ(Traces.MarCapLeft, left + 60);
}

TEST_F(FormMainMarkerCommands, ReferenceLabelSnapsToTwentiethsOfADivision) {
    Form->RedrawDiagrams();
    QLabel* ref = Form->RefLabels[1];
    ASSERT_FALSE(ref->isHidden());
    Mouse(ref, QEvent::MouseButtonPress, {2, 2});
    // A seventh of the height is about 1.43 on the scale from 0 at the bottom to 10 at the top.
    // The raw position near 8.57 is no twentieth, so the label has to snap, for instance to 8.55.
    const int step = Form->PaintBox1->height() / 7;
    Mouse(ref, QEvent::MouseMove, {2, 2 + step});
    Mouse(ref, QEvent::MouseButtonRelease, {2, 2 + step});
    const double pos = Traces.YRefPos[1];
    EXPECT_LT(pos, 10);
    EXPECT_DOUBLE_EQ(pos * 20, std::round(pos * 20));
    EXPECT_TRUE(Status().startsWith("Reference Position = ")) << Status().toStdString();
}

TEST_F(FormMainMarkerCommands, RadarMarkersAtThePressAngle) {
    Traces.DisplayType[1] = 25;
    // A full turn, so that both pressed angles lie within the range shown.
    Traces.AngStart[1] = 0;
    Traces.AngStop[1] = 2 * std::numbers::pi;
    Form->UpdateLabels();
    Form->RedrawDiagrams();
    ASSERT_TRUE(Display.RadarShown);
    // A right press straight to the right of the chart's centre, with Shift: the chart's own
    // press handler records it in the chart's terms.
    const QRect chart = Form->PaintBox2;
    const QPoint right(chart.right() - 5, chart.center().y());
    // Built by hand because the Mouse helper sends no modifier keys.
    QMouseEvent shifted(QEvent::MouseButtonPress, right, Form->Client->mapToGlobal(right), Qt::RightButton, Qt::RightButton,
                        Qt::ShiftModifier);
    QApplication::sendEvent(Form->Client, &shifted);
    Form->PopupMarker->hide();
    EXPECT_EQ(Form->PressedControl, Form->Client);
    EXPECT_EQ(Form->MouseX, right.x() - chart.left());
    EXPECT_EQ(Form->MouseY, right.y() - chart.top());
    EXPECT_TRUE(Form->PressShift);
    Form->Normal1Click();
    ASSERT_TRUE(Traces.MarkerEnabled[1]);
    EXPECT_EQ(Traces.MarkerKind[1], 200);
    // For these markers MarkerFreq holds an angle in degrees, clockwise from the top: right of the
    // centre is 90, below it 180.
    EXPECT_NEAR(Traces.MarkerFreq[1], 90, 1);
    // Straight below the centre, without Shift.
    const QPoint below(chart.center().x(), chart.bottom() - 5);
    Mouse(Form->Client, QEvent::MouseButtonPress, below, Qt::RightButton);
    Form->PopupMarker->hide();
    EXPECT_FALSE(Form->PressShift);
    Form->Delta1Click();
    EXPECT_EQ(Traces.MarkerKind[2], 203);
    // The delta marker refers to marker 1, yet its own MarkerFreq stays the absolute 180 degrees,
    // not the difference of 90.
    EXPECT_EQ(Traces.PhiRefMarker, 1);
    EXPECT_NEAR(Traces.MarkerFreq[2], 180, 1);
}

TEST_F(FormMainMarkerCommands, VirtualKeyboardByNameFromTheSearchPath) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // A stand-in keyboard that leaves a file named after itself.
    auto install = [&](const QString& name) {
        const QString path = folder + "/" + name;
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script needs nothing from PATH: the shell has an absolute path and the file is made
        // by a builtin with a redirection. That matters because PATH holds just this folder while
        // it runs.
        script.write(("#!/bin/sh\n: > '" + folder + "/" + name + ".ran'\n").toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QByteArray oldPath = qgetenv("PATH");
    // Replaces the whole search path, so a keyboard installed on the machine cannot be found and
    // the first call has to report that there is none.
    qputenv("PATH", folder.toUtf8());
    Form->VirtualKeyboard1Click();
    EXPECT_EQ(Status(), "No on-screen keyboard installed (onboard or florence).");
    install("florence");
    Form->VirtualKeyboard1Click();
    // The keyboard runs as a separate process, so its file may appear some time after the command
    // returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder + "/florence.ran"); }));
    install("onboard");
    // Both programs are now present, and onboard is the one expected to start.
    Form->VirtualKeyboard1Click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder + "/onboard.ran"); }));
    // The environment belongs to the whole test process, so the path is put back for the tests
    // that follow.
    qputenv("PATH", oldPath);
}

TEST_F(FormMainMarkerCommands, PressAfterTheScaleDialogIsIgnoredOnce) {
    Form->RedrawDiagrams();
    // The scale dialog of a click on a division label: closed at once.
    QTimer poll;
    // The click further down blocks while the dialog is open. Polling inside the dialog's event
    // loop also works when the first ticks come before the dialog exists.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = QApplication::activeModalWidget()) {
            poll.stop();
            dialog->close();
        }
    });
    poll.start();
    QTest::mouseClick(Form->DivLabels[1], Qt::LeftButton);
    ASSERT_TRUE(Form->SkipNextPress);
    EXPECT_FALSE(Traces.Dragging);
    // The first press on a draggable control starts no drag; the next one does.
    QWidget* line = Form->RefLine;
    const QRect pb = Form->PaintBox1->geometry();
    // A third of the way down the diagram, converted to the line's own coordinates. It stays valid
    // for both passes because the ignored first one leaves the line in place.
    const int down = pb.top() + pb.height() / 3 - line->y();
    const double before = Display.YRefLine[0];
    for (bool dragged : {false, true}) {
        Mouse(line, QEvent::MouseButtonPress, {5, 0});
        // The press itself uses up the flag, in both passes before any move arrives.
        EXPECT_FALSE(Form->SkipNextPress);
        Mouse(line, QEvent::MouseMove, {5, down});
        Mouse(line, QEvent::MouseButtonRelease, {5, down});
        EXPECT_EQ(Display.YRefLine[0] != before, dragged);
    }
}

TEST_F(FormMainMarkerCommands, LCRReadoutOfAnIdealCapacitor) {
    // 10 pF on data space 1, shown on trace 1 as an LCR meter.
    TComplex* s11 = DataSpaceBlock(1);
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) {
        const double w = 2 * std::numbers::pi * Sweep.Frequencies[size_t(i)];
        // An ideal capacitor has the impedance -j/(wC), about -j513 ohms for 10 pF at 31 MHz. It
        // is stored as a reflection coefficient against 50 ohms, and the readout has to recover
        // the same 10 pF.
        ZToGamma({0, -1 / (w * 10e-12)}, 50, s11[i]);
    }
    // TraceType 1 makes the trace read data space 1, the block just filled.
    Traces.TraceType[1] = 1;
    Traces.DisplayType[1] = 27;
    Form->UpdateLabels();
    Form->RedrawDiagrams();
    ASSERT_FALSE(Form->L_LCR->isHidden());
    EXPECT_TRUE(Form->L_LCR->text().startsWith("C-  =  10.00 pF\n")) << Form->L_LCR->text().toStdString();
    EXPECT_EQ(Traces.LCRDataSpace, 1);
    // The first digit setting drops the decimals: 10.00 pF becomes 10 pF.
    Form->LCRDigitItems[0]->trigger();
    Form->RedrawDiagrams();
    EXPECT_TRUE(Form->L_LCR->text().startsWith("C-  =   10 pF\n")) << Form->L_LCR->text().toStdString();
}

TEST_F(FormMainMarkerCommands, CursorReadoutFollowsThePointer) {
    Form->RedrawDiagrams();
    Form->CursorItems[1]->trigger();
    EXPECT_EQ(Traces.CursorTrace, 1);
    EXPECT_FALSE(Form->LCursor->isHidden());
    EXPECT_TRUE(Form->CTimer->isActive());
    QWidget* pb = Form->PaintBox1;
    // Passes a pointer position directly, so the readout can be checked without moving the real
    // pointer or waiting for the timer.
    Form->UpdateCursorReadout(pb->mapToGlobal(QPoint(0, 0)));
    EXPECT_DOUBLE_EQ(Form->CursorX, 1e6);
    EXPECT_TRUE(Form->LCursor->text().startsWith("Cursor Trace1:  ")) << Form->LCursor->text().toStdString();
    // The last pixel is width - 1 and must give exactly the stop frequency, not a value one pixel
    // short of it.
    Form->UpdateCursorReadout(pb->mapToGlobal(QPoint(pb->width() - 1, 0)));
    EXPECT_DOUBLE_EQ(Form->CursorX, 61e6);
    // A hidden trace hides the label at the next tick.
    Traces.TraceEnabled[1] = false;
    Form->UpdateCursorReadout(pb->mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(Form->LCursor->isHidden());
    Form->CurOff->trigger();
    EXPECT_EQ(Traces.CursorTrace, -1);
    EXPECT_FALSE(Form->CTimer->isActive());
}


TEST_F(FormMainMarkerCommands, AddTraceAndTheLCRMeterItem) {
    // The diagram's menu and the window's own share the item.
    EXPECT_TRUE(Form->PopupMain->actions().contains(Form->AddTrace2));
    EXPECT_TRUE(Form->PopupMarker->actions().contains(Form->AddTrace2));
    Form->AddTrace2->trigger();
    EXPECT_TRUE(Traces.TraceEnabled[2]);
    EXPECT_FALSE(Form->TraceCheckBoxes[2]->isHidden());
    EXPECT_TRUE(Form->TraceCheckBoxes[2]->isChecked());
    // Four calls fill traces 3 to 6; the fifth already finds all of them shown.
    for (int32_t k = 0; k < 5; ++k) Form->AddTrace1Click();
    for (int32_t n = 1; n <= 6; ++n) EXPECT_TRUE(Traces.TraceEnabled[size_t(n)]);
    // With all six shown nothing changes.
    Form->AddTrace2Click();

    // PopupTrace names the trace that the format items change. Choosing the LCR format also points
    // the LCR data space at that trace's type.
    Form->PopupTrace = 2;
    Form->FormatItems[27]->trigger();
    EXPECT_EQ(Traces.DisplayType[2], 27);
    EXPECT_EQ(Traces.LCRDataSpace, Traces.TraceType[2]);
}


TEST_F(FormMainMarkerCommands, ReferenceLinesGateEdgesAndAnnotationsAreDragged) {
    Form->RedrawDiagrams();
    const QRect pb = Form->PaintBox1->geometry();
    // A reference line snaps to hundredths of a division.
    QWidget* line = Form->RefLine;
    const int down = pb.top() + pb.height() / 3 - line->y();
    Mouse(line, QEvent::MouseButtonPress, {5, 0});
    Mouse(line, QEvent::MouseMove, {5, down});
    Mouse(line, QEvent::MouseButtonRelease, {5, down});
    const double value = Display.YRefLine[0];
    // Line positions count divisions from the bottom, so a third of the way down is two thirds of
    // yDivs.
    EXPECT_NEAR(value, Display.yDivs * 2.0 / 3, 0.05);
    EXPECT_DOUBLE_EQ(value * 100, std::round(value * 100));
    EXPECT_TRUE(Status().startsWith("Line Position = ")) << Status().toStdString();
    // A right press chooses its colour.
    {
        TTestDialogs dialogs;
        // The answer is prepared before the press, because the press handler opens the colour
        // dialog and waits for it.
        dialogs.AnswerColor(0x0000FF00);
        Mouse(line, QEvent::MouseButtonPress, {5, 0}, Qt::RightButton);
        EXPECT_EQ(Display.RefColor, 0x0000FF00u);
    }

    // The gate's start edge cannot pass its stop edge; the times keep three digits.
    Display.TStart = 0;
    Display.TStop = 1e-6;
    Core.TimeUnitIndex = 2;
    Form->GateL->move(pb.left(), pb.top());
    // The time axis runs from 0 to 1 microsecond, so the stop edge at half the width stands at 0.5
    // microseconds.
    Form->GateR->move(pb.left() + pb.width() / 2, pb.top());
    Mouse(Form->GateL, QEvent::MouseButtonPress, {0, 5});
    // A full width to the right would pass the stop edge, so the start edge must halt on it, at
    // about 500 ns.
    Mouse(Form->GateL, QEvent::MouseMove, {pb.width(), 5});
    EXPECT_EQ(Form->GateL->x(), Form->GateR->x());
    EXPECT_NEAR(Display.GateStart, 0.5e-6, 0.01e-6);
    EXPECT_DOUBLE_EQ(Display.GateStart, TruncToSignificant(3, Display.GateStart));
    EXPECT_TRUE(Status().startsWith("Gate Start = ")) << Status().toStdString();
    EXPECT_TRUE(Form->LGL->text().endsWith(" ns"));
    Mouse(Form->GateL, QEvent::MouseButtonRelease, {pb.width(), 5});

    // An annotation label keeps its place in its record.
    QLabel* title = Form->AnnotationLabels[0];
    title->move(30, 30);
    title->show();
    Mouse(title, QEvent::MouseButtonPress, {2, 2});
    Mouse(title, QEvent::MouseMove, {52, 12});
    Mouse(title, QEvent::MouseButtonRelease, {52, 12});
    // The label started at 30,30 and was dragged by 50,10, so the record must hold 80,40.
    EXPECT_EQ(Display.Annotations[0].Left, 80);
    EXPECT_EQ(Display.Annotations[0].Top, 40);
}


TEST_F(FormMainMarkerCommands, DisplayWindowsActOnTheMainWindow) {
    Form->Display1Click();
    TFormMeas* meas = FormMeasIfCreated();
    ASSERT_NE(meas, nullptr);
    EXPECT_FALSE(meas->isHidden());
    // Switching trace 3 on there shows its box and labels on the main window.
    meas->CheckT[3]->setChecked(true);
    // Setting a check box from code does not emit clicked, so the handler is called explicitly.
    meas->CheckTClick(3);
    EXPECT_TRUE(Traces.TraceEnabled[3]);
    EXPECT_FALSE(Form->TraceCheckBoxes[3]->isHidden());
    EXPECT_TRUE(Form->TraceCheckBoxes[3]->isChecked());
    // A format change there refreshes the level texts in the new unit.
    Form->AddBandwidthMarker1Click();
    meas->ComboDB[1]->setCurrentIndex(5);
    meas->ComboDBChange(1);
    EXPECT_EQ(Traces.DisplayType[1], 5);
    EXPECT_EQ(Traces.MarkerBWLevelStr.find("dB"), std::string::npos) << Traces.MarkerBWLevelStr;

    Form->Gridoptions1Click();
    TFGrid* grid = FGridIfCreated();
    ASSERT_NE(grid, nullptr);
    grid->EW->setText("800");
    grid->EH->setText("500");
    grid->BDSClick();
    EXPECT_EQ(Form->width(), 800);
    EXPECT_EQ(Form->height(), 500);
}


TEST_F(FormMainMarkerCommands, MarkerWindowUnitIsTheSweepDialogsCentreUnit) {
    Traces.MarkerEnabled[1] = true;
    Traces.MarkerFreq[1] = 7.1e6;
    Core.cUnit = 2;
    Form->FormMarker->ShowMarker(1, 1, true);
    EXPECT_EQ(Form->FormMarker->EditF->text(), "7.1");
    // The unit is shared through Core.cUnit: changing it here also changes the sweep dialog's box.
    // The marker stays at 7.1e6 Hz and just its text goes from 7.1 to 7100.
    Form->FormMarker->ComboCU->setCurrentIndex(1);
    EXPECT_EQ(Core.cUnit, 1);
    ASSERT_NE(FormAx, nullptr);
    EXPECT_EQ(FormAx->ComboCU->currentIndex(), 1);
    EXPECT_EQ(Form->FormMarker->EditF->text(), "7100");
    Form->FormMarker->hide();
}

}  // namespace
}  // namespace quib
