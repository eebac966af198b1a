// The main window's indicators as a user meets them: the port extension's labels from the port
// window, the frequency bands from the grid options, the zoom menus and the storage screen, the
// direction label with an automatic test set, the generator's modulation group, labels pulled
// back above the status bar, the fonts and colour kept in the settings, the marker signs of the
// caption, the copy target box and the points an instrument library hands over.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "calibration/gui/UPort.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/gui/WheelEdit.h"
#include "core/Rounding.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/gui/FGrid.h"
#include "display/gui/FormMarker.h"
#include "display/gui/UTime.h"
#include "display/timedomain/TimeDomain.h"
#include "measure/DataSpaces.h"
#include "platform/Messages.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace quib;

namespace {

// Fixture for a window that shows trace 1 over a sweep from 1 to 61 MHz. Tests write to the global
// state records (Sweep, Traces, Calibration, Instrument) or trigger the window's own items, then
// call UpdateLabels, RedrawDiagrams or FormResize where the window has to catch up before its
// labels, menus or picture are read.
class FormMainIndicators : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        // A fatal assertion inside the helper ends only the helper, so this wrapper is what stops
        // SetUp from going on without the fake USB.
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        // Trace 1: |S21| in dB, 10 dB per division from 0 dB at the top, at -20 dB.
        CreateFormWithTrace1();
        SetSweep(201, 1e6, 61e6);
        TComplex* s21 = DataSpaceBlock(0);
        // A constant 0.1 gives 20 * log10(0.1) = -20 dB at every point, so the trace is a flat
        // line two divisions below the top.
        for (int32_t i = 0; i < Sweep.NumPoints; ++i) s21[i] = {0.1, 0};
        Form->UpdateLabels();
        Form->RedrawDiagrams();
    }
    // Delivers a mouse event straight to a widget and returns once it is handled. Qt's held
    // buttons describe the state after the event, so a release lists none; a move names no causing
    // button but still lists the held one, which is how a handler recognises a drag.
    static void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A rubber band over the diagram, in its own pixels.
    void Drag(QPoint from, QPoint to) {
        // The form's handlers are called directly, in the order press, move, release and with the
        // button states Qt would report, so the drag does not depend on which widget lies under
        // the pointer.
        QWidget* box = Form->PaintBox1;
        QMouseEvent press(QEvent::MouseButtonPress, from, box->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        Form->PaintBoxMouseDown(&press);
        QMouseEvent move(QEvent::MouseMove, to, box->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        Form->PaintBox1MouseMove(&move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, box->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        Form->PaintBox1MouseUp(&release);
    }
    // The picture's colour at frequency F (Hz) of the linear axis, Fraction of the height down.
    QColor ShownAt(double f, double fraction) const {
        // Reads the finished DiagramImage, so a redraw must come first. The image is addressed in
        // the coordinates of the box's parent, hence the added left and top. Example: 26.5 MHz in
        // the sweep from 1 to 61 MHz lies at 25.5 / 60 = 0.425 of the width.
        const QRect pb = Form->PaintBox1->geometry();
        const double x = (f - Sweep.FStart) / (Sweep.FStop - Sweep.FStart) * pb.width();
        return Form->DiagramImage.pixelColor(pb.left() + SafeRound(x), pb.top() + SafeRound(pb.height() * fraction));
    }
    QString Status() const { return Form->StatusBar1->currentMessage(); }
};

// ---- The port extension's labels ----------------------------------------------------------------

TEST_F(FormMainIndicators, PortExtensionLabelsFollowThePortWindow) {
    ASSERT_TRUE(FormPort);
    // isHidden reads the label's own flag, whereas isVisible would also depend on the windows
    // around it.
    EXPECT_TRUE(Form->LabelDel->isHidden());
    EXPECT_TRUE(Form->LPExts->isHidden());

    // Switched on in the port window: the mode label says "Dly"; the delays wait to be asked for.
    FormPort->CheckPort->click();
    ASSERT_TRUE(Calibration.PortExtOn);
    EXPECT_FALSE(Form->LabelDel->isHidden());
    EXPECT_EQ(Form->LabelDel->text(), QStringLiteral("Dly"));
    EXPECT_TRUE(Form->LPExts->isHidden());

    // "Delay Values ON/OFF" shows them, each cut to four digits with its prefix.
    FormPort->ComboBox1->setCurrentIndex(1);
    // Qt signals a change of index only when the index differs. Going to 1 first makes the return
    // to 0 a real change, so the unit handler runs even if ps was already selected.
    FormPort->ComboBox1->setCurrentIndex(0);  // ps
    Form->FormPortDelayValuesONOFF1->trigger();
    FormPort->Edit1->setText(QStringLiteral("123.456"));
    FormPort->Edit2->setText(QStringLiteral("2500"));
    // Setting the text is enough to pass the delay on: 123.456 in ps is stored in seconds.
    ASSERT_DOUBLE_EQ(Calibration.PortExtDelay1, 123.456e-12);
    EXPECT_FALSE(Form->LPExts->isHidden());
    // The digits are cut, not rounded: 123.456 gives 123.4 and not 123.5. The second delay changes
    // its prefix, since 2500 ps is 2.5 ns.
    EXPECT_EQ(Form->LPExts->text(), QStringLiteral("Dly1=123.4 ps\nDly2=2.5 ns"));
    // In the diagram's bottom-left corner, one pixel up.
    Form->FormResize();
    const QRect pb = Form->PaintBox1->geometry();
    EXPECT_EQ(Form->LPExts->x(), pb.left());
    // QRect's bottom is the last row inside the rectangle on both sides, so the difference of 1 is
    // exactly one pixel.
    EXPECT_EQ(Form->LPExts->geometry().bottom(), pb.bottom() - 1);

    // De-embedded lines: the mode label follows, the delays are not the lines' figures.
    FormPort->MMPClick(1);
    EXPECT_EQ(Form->LabelDel->text(), QStringLiteral("dTL"));
    EXPECT_TRUE(Form->LPExts->isHidden());
    // The wish to see the delays outlives the change of mode: going back shows them without using
    // the menu item again.
    FormPort->MMPClick(0);
    EXPECT_FALSE(Form->LPExts->isHidden());

    // "Delay Off" of the label's menu: both go.
    Form->DelayOff1->trigger();
    EXPECT_FALSE(Calibration.PortExtOn);
    EXPECT_TRUE(Form->LabelDel->isHidden());
    EXPECT_TRUE(Form->LPExts->isHidden());
}

TEST_F(FormMainIndicators, DoubleClickOnTheDelaysOpensThePortWindow) {
    // The state is set without the port window, so UpdateLabels has to bring the label up before
    // it can be clicked.
    Calibration.PortExtOn = true;
    Calibration.PortExtShowDelays = true;
    Form->UpdateLabels();
    ASSERT_FALSE(Form->LPExts->isHidden());
    // Hidden first, so that a visible window afterwards can only come from the double click.
    FormPort->hide();
    Mouse(Form->LPExts, QEvent::MouseButtonDblClick, {2, 2});
    EXPECT_TRUE(FormPort->isVisible());
    FormPort->hide();
}

// ---- Frequency bands ----------------------------------------------------------------------------

TEST_F(FormMainIndicators, BandsOfTheGridOptionsAreDrawnBehindTheTraces) {
    const std::string bands = ProgramFolder() + "test-bands.bds";
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // written out and closed before the grid window opens it. A line holds start, stop and unit;
    // the trailing "s" marks a band for the secondary colour.
    std::ofstream(bands) << "22 28 mhz\r\n40 44 mhz s\r\n";
    Form->Gridoptions1Click();
    TFGrid* g = FGridWindow();
    {
        TTestDialogs dialogs;
        // The answers are used up in the order the dialogs appear: the file for the button, then
        // one colour for the press on ShapeP and one for ShapeS.
        dialogs.AnswerOpen(bands).AnswerColor(0x0000FFFF).AnswerColor(0x00FFFF00);
        g->BBd->click();
        for (QFrame* shape : {g->ShapeP, g->ShapeS}) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), shape->mapToGlobal(QPointF(2, 2)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(shape, &press);
        }
    }
    ASSERT_EQ(Core.BandList.size(), 2u);
    const QColor back = QColorOf(quib::Display.DiagramBackColor);
    const QColor primary = QColorOf(0x0000FFFF), secondary = QColorOf(0x00FFFF00);
    // Off by default: the file alone draws nothing.
    Form->RedrawDiagrams();
    // 26.5 MHz lies inside the first band, 22 to 28 MHz, and three quarters down is well below the
    // flat trace, so only the background can show here.
    EXPECT_EQ(ShownAt(26.5e6, 0.75), back);

    g->CBands->click();
    ASSERT_TRUE(quib::Display.showbands);
    Form->RedrawDiagrams();
    EXPECT_EQ(ShownAt(26.5e6, 0.75), primary);
    EXPECT_EQ(ShownAt(42.5e6, 0.75), secondary);  // the flagged band
    EXPECT_EQ(ShownAt(33.5e6, 0.75), back);       // between the bands
    EXPECT_EQ(ShownAt(26.5e6, 0.05), primary);    // over the whole height

    // Without a rectangular diagram there is no axis for them.
    Traces.DisplayType[1] = 1;
    Form->RedrawDiagrams();
    // Only the absence of the band colour is checked, as what the other diagram paints at this
    // spot is not the point.
    EXPECT_NE(ShownAt(26.5e6, 0.75), primary);
    // The rectangular diagram has to be back before the next check, or the missing band would
    // prove nothing about the check box.
    Traces.DisplayType[1] = 0;

    g->CBands->click();
    Form->RedrawDiagrams();
    EXPECT_EQ(ShownAt(26.5e6, 0.75), back);
    g->close();
}

// ---- Zoom ---------------------------------------------------------------------------------------

TEST_F(FormMainIndicators, ZoomingClearsTheStorageScreenAndOffersLeavingOnlyWhenZoomed) {
    EXPECT_FALSE(Form->LeaveZoomModekeepallScales->isVisible());
    EXPECT_FALSE(Form->LeaveZoomModekeepallScales1->isVisible());

    // The storage screen must be active before a sweep is stored, or there would be nothing for
    // the zoom to clear.
    Form->SSactive->trigger();
    ASSERT_TRUE(quib::Display.StorageScreenActive);
    Form->StoreScreenTraces();
    // A stored sweep leaves something that is not white (the storage screen's clear colour).
    auto storeHasTraces = [&] {
        // In RGB32 each pixel reads back with full alpha, so it can be compared directly with
        // qRgb's opaque white.
        const QImage store = Form->Storage.Store.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < store.height(); ++y)
            for (int x = 0; x < store.width(); ++x)
                if (store.pixel(x, y) != qRgb(255, 255, 255)) return true;
        return false;
    };
    // Without this precondition the later check for an empty store could pass on a store that was
    // never filled.
    ASSERT_TRUE(storeHasTraces());

    const QRect pb = Form->PaintBox1->geometry();
    // The drag runs right and down over a quarter of the width and four tenths of the height,
    // large enough to count as a zoom and not as a click.
    Drag({pb.width() / 4, pb.height() / 10}, {pb.width() / 2, pb.height() / 2});
    ASSERT_TRUE(quib::Display.ZoomActive);
    EXPECT_FALSE(storeHasTraces()) << "the stored sweeps had the old scale";
    EXPECT_TRUE(Form->LeaveZoomModekeepallScales->isVisible());
    EXPECT_TRUE(Form->LeaveZoomModekeepallScales1->isVisible());

    // Stored again at the zoomed scale, so that undoing the zoom has something to clear as well.
    Form->StoreScreenTraces();
    ASSERT_TRUE(storeHasTraces());
    Form->Undolast1->trigger();
    EXPECT_FALSE(quib::Display.ZoomActive);
    EXPECT_FALSE(storeHasTraces()) << "the stored sweeps had the zoomed scale";
    EXPECT_FALSE(Form->LeaveZoomModekeepallScales->isVisible());
    EXPECT_FALSE(Form->LeaveZoomModekeepallScales1->isVisible());

    // A library that sets the range itself cannot sweep the zoomed range anew; a listed sweep
    // takes the diagram's item away.
    struct Case {
        int32_t instrument, libraryRange, sweepType;
        bool popup, menu;
    } cases[] = {
        {3, 0, 1, true, true},
        {-1, 0, 1, true, true},
        {-5, 0, 1, true, true},
        {-5, 2, 1, false, false},
        {3, 0, 3, false, true},
    };
    // Each row sets all three inputs itself. With instrument -5 the library range alone decides, 0
    // against 2; sweep type 3 takes away the diagram's item and leaves the one in the menu.
    for (const Case& c : cases) {
        App.InstrumentType = c.instrument;
        Instrument.DLLSweepControl = c.libraryRange;
        Sweep.SweepType = c.sweepType;
        Form->SetZoomMenus(true);
        EXPECT_EQ(Form->LeaveZoomModekeepallScales->isVisible(), c.popup) << c.instrument << " " << c.sweepType;
        EXPECT_EQ(Form->LeaveZoomModekeepallScales1->isVisible(), c.menu) << c.instrument << " " << c.sweepType;
        // Leaving the zoom hides both items, so the next row cannot pass on what this one showed.
        Form->SetZoomMenus(false);
    }
    // These records are global and outlive the window, so the ordinary values are put back.
    Sweep.SweepType = 1;
    App.InstrumentType = 3;
    Instrument.DLLSweepControl = 0;
}

// ---- Direction and the generator's modulation --------------------------------------------------

TEST_F(FormMainIndicators, DirectionIsNotTheUsersWhereATestSetSwitchesItself) {
    struct Case {
        const char* what;
        int32_t instrument;
        bool testSetAuto, boxAuto;
        int32_t enforce;
        bool clickable, menuShown;
    } cases[] = {
        {"built-in, manual test set", 3, false, false, 0, true, true},
        {"built-in, automatic test set", 3, true, false, 0, false, true},
        {"built-in, every sweep takes all four", 3, false, false, 15, true, false},
        {"second family, manual box", -1, false, false, 0, true, true},
        {"second family, automatic box", -1, false, true, 0, false, true},
    };
    // The built-in instrument takes its answer from App.TestSetAuto and the second family from
    // QF6TTestBoxAuto. The enforced sweep, 15, hides the menu but leaves the label clickable.
    for (const Case& c : cases) {
        App.InstrumentType = c.instrument;
        App.TestSetAuto = c.testSetAuto;
        Instrument.QF6TTestBoxAuto = c.boxAuto;
        Sweep.EnfSweep = c.enforce;
        // The row with the enforced sweep hides this action; showing it again gives each row the
        // same start and leaves the decision to the calls below.
        Form->Direction1->menuAction()->setVisible(true);
        Form->EnableSweepControls(true);  // idle
        // Starts from forward, direction 0 and "=>", so the click below has a known state to turn
        // round.
        Form->ForwdClick();
        Form->RedrawDiagrams();
        EXPECT_EQ(Form->LabelDir->isEnabled(), c.clickable) << c.what;
        // (A hidden action counts as disabled as well.)
        EXPECT_EQ(Form->Direction1->menuAction()->isEnabled(), c.clickable && c.menuShown) << c.what;
        EXPECT_EQ(Form->Direction1->menuAction()->isVisible(), c.menuShown) << c.what;
        // A click on the label turns the direction round only where it is the user's.
        Mouse(Form->LabelDir, QEvent::MouseButtonPress, {2, 2});
        Mouse(Form->LabelDir, QEvent::MouseButtonRelease, {2, 2});
        // Forward is 0 and reverse is 2, so a click that works goes from 0 to 2.
        EXPECT_EQ(Sweep.MeasDirection, c.clickable ? 2 : 0) << c.what;
        EXPECT_EQ(Form->LabelDir->text(), c.clickable ? QStringLiteral("<=") : QStringLiteral("=>")) << c.what;
    }
    App.InstrumentType = 3;
    App.TestSetAuto = false;
    Instrument.QF6TTestBoxAuto = false;
    Sweep.EnfSweep = 0;
    // The redraws of a running sweep leave its lock on the menu.
    Form->EnableSweepControls(false);
    // A redraw also refreshes the state of the direction menu. Here it must not undo the lock,
    // although the test set is manual again and would allow the choice.
    Form->RedrawDiagrams();
    EXPECT_FALSE(Form->Direction1->menuAction()->isEnabled());
    Form->EnableSweepControls(true);
}

TEST_F(FormMainIndicators, ModulationGroupFollowsTheInstrumentsFeatures) {
    // The panel has to be open, because the layout checked below is that of its groups.
    Form->SignalGeneratorClick();
    // y plus height is the first row below the widget, in its parent's coordinates; unlike QRect's
    // bottom it needs no correction by one.
    auto bottom = [](const QWidget* w) { return w->y() + w->height(); };
    struct Case {
        const char* what;
        bool sine, pulse, low;
    } cases[] = {
        {"no modulation", false, false, false},
        {"sine only", true, false, false},
        {"sine and pulse", true, true, false},
        {"sine, pulse and the low level", true, true, true},
    };
    // The rows add one feature at a time, so each also shows that controls hidden by the row
    // before come back.
    for (const Case& c : cases) {
        Instrument.ModulationAvailable = c.sine;
        Instrument.ModulationMode3Available = c.pulse;
        Instrument.ModulationExtrasAvailable = c.low;
        // The layout is worked out on a resize, so changed features reach the panel only through
        // this call.
        Form->FormResize();
        EXPECT_EQ(Form->GroupMod->isHidden(), !c.sine) << c.what;
        if (!c.sine) {
            // Without modulation the panel closes up and ends ten pixels below GroupTX, leaving no
            // gap for the hidden group.
            EXPECT_EQ(Form->GroupSigGen->height(), bottom(Form->GroupTX) + 10) << c.what;
            continue;
        }
        EXPECT_EQ(Form->GroupMod->title(), c.pulse ? QStringLiteral("Modulation") : QStringLiteral("Sine Wave Modulation"))
            << c.what;
        EXPECT_EQ(Form->RadioAM->text(), c.pulse ? QStringLiteral("AM Sine") : QStringLiteral("AM")) << c.what;
        EXPECT_EQ(Form->RadioFM->text(), c.pulse ? QStringLiteral("FM Sine") : QStringLiteral("FM")) << c.what;
        for (QWidget* w : std::initializer_list<QWidget*>{Form->RadioPulse, Form->TrackDC, Form->CMon})
            EXPECT_EQ(w->isHidden(), !c.pulse) << c.what;
        EXPECT_EQ(Form->TrackLow->isHidden(), !c.low) << c.what;
        EXPECT_EQ(Form->LLow->isHidden(), !c.low) << c.what;
        // Every control shown lies inside its group, and the group inside the panel.
        for (QWidget* w : Form->GroupMod->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Only direct children are compared, because their y counts from the group's own top
            // edge; hidden controls may keep places outside it.
            if (!w->isHidden()) {
                EXPECT_LE(bottom(w), Form->GroupMod->height()) << c.what;
            }
        }
        // The lowest control shown sets the height: EFM for sine only, LDC once pulse is there,
        // LLow with the low level. The group ends ten pixels below it, and the panel ten pixels
        // below the group.
        const QWidget* last = !c.pulse ? static_cast<QWidget*>(Form->EFM) : c.low ? Form->LLow : Form->LDC;
        EXPECT_EQ(Form->GroupMod->height(), bottom(last) + 10) << c.what;
        EXPECT_EQ(Form->GroupSigGen->height(), bottom(Form->GroupMod) + 10) << c.what;
    }
}

// ---- Labels, menus and windows that follow the diagrams ----------------------------------------

TEST_F(FormMainIndicators, DraggedLabelsComeBackAboveTheStatusBarAfterAResize) {
    Form->RealtimeExpressionEvaluator2Click();
    // The caption and both labels are put within ten pixels of the client area's lower edge, so
    // making the window 100 pixels lower leaves them outside.
    Traces.MarCapTop = Form->Client->height() - 10;
    Form->LCursor->move(20, Form->Client->height() - 5);
    Form->LParser->move(30, Form->Client->height() - 5);
    // A marker caption left of the diagram starts at its left edge.
    Traces.MarCapLeft = 0;
    Form->resize(Form->width(), Form->height() - 100);
    QApplication::processEvents();
    // Called directly as well, so the result does not hang on when, or whether, the resize event
    // was delivered.
    Form->FormResize();
    const QRect pb = Form->PaintBox1->geometry();
    EXPECT_EQ(Traces.MarCapTop, pb.top() + 1);
    // The cursor label does not just move up by the lost height: it returns to a fixed place,
    // flush on the diagram's top edge and at its left.
    EXPECT_EQ(Form->LCursor->pos(), QPoint(pb.left(), pb.top() - Form->LCursor->height()));
    EXPECT_EQ(Form->LParser->x(), pb.left());
    EXPECT_LT(Form->LParser->y(), pb.top());
    EXPECT_GE(Traces.MarCapLeft, pb.left() + 1);
}

TEST_F(FormMainIndicators, MarkerMenusOfferOnlyWhatTheShownDiagramsCanTake) {
    struct Case {
        const char* what;
        int32_t source, format;
        bool frequency, radar, time;
    } cases[] = {
        {"dB over frequency", 0, 0, true, false, false},
        {"RADAR", 0, 25, false, true, false},
        {"time domain", TimeDomainBlock(1), 0, false, false, true},
    };
    // The rows run in one window, so each must also hide the marker menu that the row before had
    // shown.
    for (const Case& c : cases) {
        Traces.TraceType[1] = c.source;
        Traces.DisplayType[1] = c.format;
        Form->UpdateLabels();
        Form->RedrawDiagrams();
        EXPECT_EQ(Form->AddFrequencyMarker->menuAction()->isVisible(), c.frequency) << c.what;
        EXPECT_EQ(Form->AddRADARMarker->menuAction()->isVisible(), c.radar) << c.what;
        EXPECT_EQ(Form->AddTimeMarker2->menuAction()->isVisible(), c.time) << c.what;
    }
}

TEST_F(FormMainIndicators, OffInTheSourceMenuTakesTheTracesControlsAway) {
    Traces.TraceEnabled[2] = true;
    // Beyond setting the flag, the window is told that trace 2 changed, which brings up its check
    // box and labels; the assertions below make sure there is something to take away.
    Form->TraceShownChanged(2);
    Form->UpdateLabels();
    for (QWidget* w : std::initializer_list<QWidget*>{Form->TraceCheckBoxes[2], Form->TraceSourceLabels[2],
                                                      Form->TraceFormatLabels[2]})
        ASSERT_FALSE(w->isHidden());
    // The source menu is shared by the traces and acts on the one noted here, normally set when
    // the menu is opened from a label.
    Form->PopupTrace = 2;
    QAction* off = nullptr;
    for (QAction* item : Form->PopupLTrace->actions())
        if (item->text() == QStringLiteral("Off")) off = item;
    ASSERT_TRUE(off);
    off->trigger();
    EXPECT_FALSE(Traces.TraceEnabled[2]);
    for (QWidget* w : std::initializer_list<QWidget*>{Form->TraceCheckBoxes[2], Form->TraceSourceLabels[2],
                                                      Form->TraceFormatLabels[2]})
        EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(Form->RefLabels[2]->isHidden());
}

TEST_F(FormMainIndicators, DraggedGateEdgesShowInTheOpenTimeDomainWindow) {
    Form->TT[1]->trigger();  // the gated view, with the time-domain window
    ASSERT_TRUE(FormTime);
    // With an axis from 0 to 1 us, a distance across the diagram reads directly as time: a quarter
    // of the width is 0.25 us.
    quib::Display.TStart = 0;
    quib::Display.TStop = 1e-6;
    quib::Display.GateStart = 0;
    quib::Display.GateStop = 1e-6;
    Core.TimeUnitIndex = 2;  // ns
    // The values were written past the window, so it has to load them before its edits can be
    // compared.
    FormTime->LoadTraceSettings();
    Form->RedrawDiagrams();
    const QRect pb = Form->PaintBox1->geometry();
    // The edges are placed by hand at the two ends of the axis, which makes the drags below start
    // from known times.
    Form->GateL->move(pb.left(), pb.top());
    Form->GateR->move(pb.left() + pb.width() - 1, pb.top());
    Mouse(Form->GateL, QEvent::MouseButtonPress, {0, 5});
    // The position is relative to the edge itself, which starts at the left of the diagram, so the
    // edge lands at a quarter of the axis. The tolerance of 0.01 us covers rounding to whole
    // pixels.
    Mouse(Form->GateL, QEvent::MouseMove, {pb.width() / 4, 5});
    const double start = quib::Display.GateStart;
    EXPECT_NEAR(start, 0.25e-6, 0.01e-6);
    EXPECT_EQ(FormTime->EditSG->text().toStdString(), FloatToStr(start / 1e-9));
    EXPECT_DOUBLE_EQ(quib::Display.GateStart, start) << "the edit shows the edge without acting on it";
    Mouse(Form->GateL, QEvent::MouseButtonRelease, {pb.width() / 4, 5});

    Mouse(Form->GateR, QEvent::MouseButtonPress, {0, 5});
    // The negative x drags the right edge to the left, ending near 0.75 us and still right of the
    // other gate edge.
    Mouse(Form->GateR, QEvent::MouseMove, {-pb.width() / 4, 5});
    EXPECT_EQ(FormTime->EditEG->text().toStdString(), FloatToStr(quib::Display.GateStop / 1e-9));
    Mouse(Form->GateR, QEvent::MouseButtonRelease, {-pb.width() / 4, 5});
    FormTime->close();
}

// ---- Settings that the window applies ----------------------------------------------------------

TEST_F(FormMainIndicators, CaptionAndRealtimeFontsAreKeptAcrossARestart) {
    Form->RealtimeExpressionEvaluator2Click();
    {
        TTestDialogs dialogs;
        // The first answer goes to the caption's font, 14 points and bold, the second to the
        // realtime label's font. The order must match the two triggers below.
        dialogs.AnswerFont("DejaVu Serif", 14, 1).AnswerFont("DejaVu Sans Mono", 11);
        Form->change1->trigger();
        QAction* change = nullptr;
        for (QAction* item : Form->PopupLParser->findChildren<QAction*>())
            if (item->text() == QStringLiteral("Change Font")) change = item;
        ASSERT_TRUE(change);
        change->trigger();
    }
    for (QLabel* column : Form->CaptionLabels) {
        EXPECT_EQ(column->font().pointSize(), 14);
        EXPECT_TRUE(column->font().bold());
    }
    EXPECT_EQ(Form->LParser->font().pointSize(), 11);
    ASSERT_TRUE(Form->SaveAllSettings());

    // What the next start reads.
    Traces.MarkerCaptionFont = {};
    // Both stored fonts are emptied and the caption reset to its default, so the fonts found after
    // loading can only come from the saved settings.
    Scripting.LParserFont = {};
    Form->default2->trigger();
    ASSERT_NE(Form->CaptionLabels[0]->font().pointSize(), 14);
    Form->LoadAllSettings();
    // The last column is checked here, to show that loading reaches more than the first one.
    EXPECT_EQ(Form->CaptionLabels[3]->font().pointSize(), 14);
    EXPECT_EQ(Form->CaptionLabels[3]->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Form->LParser->font().pointSize(), 11);
    EXPECT_EQ(Form->LParser->font().family(), QStringLiteral("DejaVu Sans Mono"));
}

TEST_F(FormMainIndicators, ProgressBarTakesItsColourFromTheSettings) {
    quib::Display.ProgressBarColor = 0x000000FF;
    ASSERT_TRUE(Form->SaveAllSettings());
    // Any colour other than the saved one will do; it shows that loading really replaces the value
    // in memory.
    quib::Display.ProgressBarColor = clGreen;
    Form->LoadAllSettings();
    ASSERT_EQ(quib::Display.ProgressBarColor, 0x000000FFu);
    // The bar is given a size of its own, as no sweep is running to set one; the pixel at 20, 2 is
    // its middle.
    Form->ShapeProgress->resize(40, 4);
    Form->ShapeProgress->show();
    const QImage shape = Form->ShapeProgress->grab().toImage();
    EXPECT_EQ(shape.pixelColor(20, 2), QColorOf(0x000000FF));
}

// ---- Marker signs -------------------------------------------------------------------------------

TEST_F(FormMainIndicators, MaximumMarkerSignIsDrawnNotABox) {
    Traces.MarkerEnabled[1] = true;
    Traces.MarkerKind[1] = 2;  // maximum: its sign is character 4
    Traces.TraceMarkersEnabled[1] = true;
    Form->UpdateLabels();
    Form->RedrawDiagrams();
    const QString caption = Form->CaptionLabels[0]->text();
    ASSERT_TRUE(caption.startsWith(QStringLiteral("1"))) << caption.toStdString();
    // The caption begins with the marker's number and its sign follows at once, so character 1 is
    // the sign.
    EXPECT_EQ(caption.at(1), QChar(0x2666));
    const QFontMetrics metrics(Form->CaptionLabels[0]->font());
    // A font without a glyph for a character typically draws a box, so each character of the
    // caption is looked up in the label's own font.
    for (QChar c : caption) EXPECT_TRUE(metrics.inFont(c)) << int(c.unicode());
    // The marker window's choice of signs shows the same pictures.
    TFormMarker* window = Form->FormMarker;
    ASSERT_TRUE(window);
    window->ShowMarker(1, 1, false);
    // The entry's index is the sign's character number, so entry 4 matches the sign in the caption
    // above, after a leading space.
    EXPECT_EQ(window->ComboBox1->itemText(4), QStringLiteral(" ") + QChar(0x2666));
    EXPECT_EQ(window->ComboBox1->itemText(27), QStringLiteral(" ") + QChar(0x2190));
    window->close();
}

// ---- Copy target box, library points ----------------------------------------------------------

TEST_F(FormMainIndicators, CopyTargetChoiceClearsTheStatusBar) {
    Form->StatusBar1->showMessage(QStringLiteral("Copy source is S21"));
    // Picks an index that is surely different, 2 when 1 is current and otherwise 1, because an
    // unchanged index sends no signal.
    Form->ComboTo->setCurrentIndex(Form->ComboTo->currentIndex() == 1 ? 2 : 1);
    EXPECT_TRUE(Status().isEmpty());
    Form->StatusBar1->showMessage(QStringLiteral("Copy source is S21"));
    // Choosing the current item again changes no index, and setCurrentIndex does not send
    // activated, so the signal is raised by hand.
    emit Form->ComboTo->activated(Form->ComboTo->currentIndex());  // the same item chosen again
    EXPECT_TRUE(Status().isEmpty());
}

TEST_F(FormMainIndicators, PointsOfALibraryArriveOnlyWhileItsSweepRuns) {
    const int32_t points = Sweep.NumPoints;
    Instrument.DLLData.assign(size_t(8 * points), TComplex{});
    // Each entry carries its own index, so a copied value tells which place in the library's
    // buffer it came from.
    for (size_t k = 0; k < Instrument.DLLData.size(); ++k) Instrument.DLLData[k] = {double(k), -double(k)};
    auto post = [](intptr_t n, intptr_t count) {
        // The message is only queued by the post; sending the posted events makes the window
        // handle it before the lambda returns.
        ASSERT_TRUE(PostMessage(App.MainWindowHandle, 1125, n, count));
        QCoreApplication::sendPostedEvents();
    };
    const TComplex before = DataSpaceBlock(1)[3];

    // No library loaded, or the sweep button up: nothing.
    Form->SpeedButtonSweep->setChecked(true);
    // The button is down but no library is loaded; the next post has it the other way round.
    // Either condition alone must keep the point out.
    post(3, 0);
    EXPECT_EQ(DataSpaceBlock(1)[3].Re, before.Re);
    Instrument.AnalyzerDLLLoaded = true;
    Form->SpeedButtonSweep->setChecked(false);
    post(3, 0);
    EXPECT_EQ(DataSpaceBlock(1)[3].Re, before.Re);

    // Point 3 of the library's S11, S21, S22 and S12 blocks.
    Form->SpeedButtonSweep->setChecked(true);
    post(3, 0);
    EXPECT_EQ(DataSpaceBlock(1)[3].Re, 3);
    // With 201 points the blocks begin at 0, 201, 402 and 603, so point 3 reads 3, 204, 405 and
    // 606. They go to data blocks 1, 0, 3 and 2 in that order.
    EXPECT_EQ(DataSpaceBlock(0)[3].Re, points + 3);
    EXPECT_EQ(DataSpaceBlock(3)[3].Re, 2 * points + 3);
    EXPECT_EQ(DataSpaceBlock(2)[3].Re, 3 * points + 3);
    EXPECT_EQ(Sweep.SweepPoint, 3);

    // With a count: entry 2 of plot spaces 1, 0, 3, 2, each sized to the count.
    post(2, 5);
    for (size_t p = 0; p < 4; ++p) ASSERT_EQ(Sweep.PlotSpaces[p].size(), 5u);
    EXPECT_EQ(Sweep.PlotSpaces[1][2].Value.Re, 2);
    // The count now takes the place of the sweep's points as block length: entry 2 of the four
    // blocks is at 2, 7, 12 and 17.
    EXPECT_EQ(Sweep.PlotSpaces[0][2].Value.Re, 7);
    EXPECT_EQ(Sweep.PlotSpaces[3][2].Value.Re, 12);
    EXPECT_EQ(Sweep.PlotSpaces[2][2].Value.Re, 17);

    // Indices and counts the arrays do not cover change nothing.
    const TComplexArray spaces = Sweep.DataSpaces.Copy();
    // The pairs are one past the last point, a negative index, an index equal to its count, and a
    // count whose four blocks need 3216 entries where 1608 exist. 2^40 would become 0 if cut to 32
    // bits, and 0 looks like a valid index or count.
    for (auto [n, count] : {std::pair<intptr_t, intptr_t>{points, 0}, {-1, 0}, {5, 5}, {0, 4 * points},
                            {0, intptr_t(1) << 40}, {intptr_t(1) << 40, 0}}) {
        post(n, count);
        EXPECT_EQ(Sweep.PlotSpaces[1].size(), 5u) << n << " " << count;
    }
    // Compares the whole array with the snapshot, so a stray write into another block would show
    // too.
    for (size_t k = 0; k < spaces.size(); ++k) ASSERT_EQ(Sweep.DataSpaces[k].Re, spaces[k].Re);
    Form->SpeedButtonSweep->setChecked(false);
    Instrument.AnalyzerDLLLoaded = false;
}

}  // namespace
