/*
 * Checks what the main window shows and locks while a sweep runs, with no instrument attached. The
 * tests set the global state they need (App, Sweep, Display, Instrument, Traces), call the
 * window's methods directly and then read its buttons, menu items, labels and timers.
 * MarkSweepRunning puts on the sweeping look and MarkSweepStopped takes it off again;
 * EnableSweepControls locks, unlocks and hides menu items. ShowSweepProgress, ShowSweepRange and
 * Timer2Timer refresh the display from the same globals, so these have to be set before the call.
 */
#include "app/FormMain.h"

#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "tests/support/SessionBus.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quib;

namespace {

// A main window without an instrument, shown at a fixed size.
class FormMainSweep : public ::testing::Test {
protected:
    // The window is really shown, since the tests compare positions and widths that the layout
    // gives its widgets.
    void SetUp() override {
        Form = std::make_unique<TFormMain>();
        Form->resize(900, 600);
        Form->show();
    }

    // The commands the sweep locks: always, and those also locked by the signal generator's panel.
    // (The tools whose windows do not exist yet stay disabled throughout.)
    std::vector<QAction*> LockedItems() const {
        TFormMain& f = *Form;
        // A whole submenu is represented by its menuAction(), the item whose enabled and visible
        // flags govern the menu's entry.
        return {f.Sweep1, f.Restoreu1, f.CopyDisplayDatatoS2PBuffer1, f.CalibrationKit1,
                f.Calibrate1, f.Options1->menuAction(), f.SetLevels2};
    }
    std::vector<QAction*> PanelLockedItems() const {
        TFormMain& f = *Form;
        return {f.PowerLevels, f.FrequencyRange1->menuAction(), f.Direction1->menuAction(),
                f.SParameters1->menuAction(), f.ImportData1->menuAction(), f.Save1->menuAction(),
                f.Retrieve1->menuAction(), f.SetLevels1};
    }
    // A bool adds 0 or 1, so a group is fully locked at 0 and fully unlocked at items.size(). Qt
    // reports an invisible action as disabled, so hidden items lower the count.
    static int CountEnabled(const std::vector<QAction*>& items) {
        int n = 0;
        for (QAction* item : items) n += item->isEnabled();
        return n;
    }

    std::unique_ptr<TFormMain> Form;
};

TEST_F(FormMainSweep, SweepingLookLocksAndIdleLookUnlocks) {
    TFormMain& f = *Form;
    f.ShowPowerLevelsItem(true);  // a hidden item counts as disabled
    // Starts from unlocked items, so the zeros below are the work of MarkSweepRunning.
    f.EnableSweepControls(true);
    f.MarkSweepRunning();
    EXPECT_TRUE(f.SpeedButtonSweep->isChecked());
    EXPECT_EQ(f.SpeedButtonSweep->text(), "sweeping");
    EXPECT_EQ(f.SpeedButtonSweep->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_FALSE(f.SpeedButtonCont->isEnabled());  // a single sweep: no series to start meanwhile
    EXPECT_EQ(CountEnabled(LockedItems()), 0);
    EXPECT_EQ(CountEnabled(PanelLockedItems()), 0);
    EXPECT_TRUE(f.Forwd->isEnabled());  // inside "&Direction", which is locked as a whole
    EXPECT_FALSE(f.ShapeProgress->isHidden());
    EXPECT_EQ(f.ShapeProgress->width(), 0);
    EXPECT_EQ(f.LabelCal->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(f.Timer1->isActive());  // the built-in analyzer reports its own progress

    f.MarkSweepStopped();
    EXPECT_FALSE(f.SpeedButtonSweep->isChecked());
    EXPECT_EQ(f.SpeedButtonSweep->text(), "Single Sweep");
    EXPECT_EQ(f.SpeedButtonSweep->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_TRUE(f.SpeedButtonSweep->isEnabled());
    EXPECT_TRUE(f.SpeedButtonCont->isEnabled());
    EXPECT_FALSE(f.SpeedButtonCont->isChecked());
    EXPECT_EQ(CountEnabled(LockedItems()), int(LockedItems().size()));
    for (QAction* item : PanelLockedItems()) EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    EXPECT_TRUE(f.ShapeProgress->isHidden());
    EXPECT_EQ(f.LabelCal->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_TRUE(f.Timer2->isActive());
}

TEST_F(FormMainSweep, ScreenSaverHeldOffWhileSweepingWhenChosen) {
    // The bus has to run, and the fake has to be on it, before the first sweep mark, or the
    // window's calls would find no service.
    test::TPrivateSessionBus bus;
    ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
    test::TFakeScreenSaver service;
    ASSERT_TRUE(service.Offer(bus));
    TFormMain& f = *Form;
    // "ON" and "OFF": the sweep leaves the screen saver alone.
    for (int32_t mode : {0, 1}) {
        Traces.ScreenSaverMode = mode;
        f.MarkSweepRunning();
        f.MarkSweepStopped();
    }
    // The calls travel over D-Bus and arrive later; an empty list proves something only after the
    // outstanding ones are in.
    ASSERT_TRUE(service.AllArrived());
    EXPECT_TRUE(service.Inhibits.empty());
    // "off while sweeping": one hold for the whole series.
    Traces.ScreenSaverMode = 2;
    f.MarkSweepRunning();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !service.Inhibits.empty(); }));
    f.MarkSweepRunning();  // the next pass of the same series
    f.MarkSweepStopped();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !service.UnInhibits.empty(); }));
    ASSERT_TRUE(service.AllArrived());
    // One entry in each list: the second running mark added no hold, and the release gives back
    // the number that the hold returned, as the screen saver interface asks.
    EXPECT_EQ(service.Inhibits, std::vector<uint>{100});
    EXPECT_EQ(service.UnInhibits, std::vector<uint>{100});
}

TEST_F(FormMainSweep, ContinuousSeriesKeepsItsButtonAndOtherInstrumentsGetTheProgressTimer) {
    TFormMain& f = *Form;
    App.InstrumentType = -1;
    Sweep.ProgressBarOn = false;
    // The checked button is what marks a series. It stays enabled so that the user can end the
    // series, whereas a single sweep disables it.
    f.SpeedButtonCont->setChecked(true);
    f.MarkSweepRunning();
    EXPECT_TRUE(f.SpeedButtonCont->isEnabled());
    // With this instrument type the timer is started for the progress, even though ProgressBarOn
    // keeps the bar hidden.
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_TRUE(f.ShapeProgress->isHidden());

    f.MarkSweepStopped();
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_FALSE(f.SpeedButtonCont->isChecked());
    EXPECT_FALSE(f.SpeedButtonSweep->isChecked());
}

TEST_F(FormMainSweep, SignalGeneratorPanelLocksTheSecondGroupAndTheButtons) {
    TFormMain& f = *Form;
    f.ShowPowerLevelsItem(true);
    f.GroupSigGen->show();
    f.EnableSweepControls(true);
    // With the panel open, enabling frees the first group alone; the second stays locked by the
    // panel.
    EXPECT_EQ(CountEnabled(LockedItems()), int(LockedItems().size()));
    EXPECT_EQ(CountEnabled(PanelLockedItems()), 0);
    EXPECT_TRUE(f.SpeedButtonSweep->isEnabled());
    f.EnableSweepControls(false);
    EXPECT_FALSE(f.SpeedButtonSweep->isEnabled());
    EXPECT_FALSE(f.SpeedButtonCont->isEnabled());

    // Without the panel the lock leaves the buttons to the sweep.
    f.GroupSigGen->hide();
    // The step above left the button disabled, so it is enabled here; the call with false must
    // then not touch it.
    f.SpeedButtonSweep->setEnabled(true);
    f.EnableSweepControls(false);
    EXPECT_TRUE(f.SpeedButtonSweep->isEnabled());
}

TEST_F(FormMainSweep, ShownItemsFollowInstrumentSweepTypeAndDataClient) {
    TFormMain& f = *Form;
    // For sweep type 3 the list editor's item is offered while the list sweep's own item is away.
    Sweep.SweepType = 3;
    f.EnableSweepControls(true);
    EXPECT_TRUE(f.linearsweep->isVisible());
    EXPECT_FALSE(f.listedsweep->isVisible());
    EXPECT_TRUE(f.openfrequencylisteditor->isVisible());
    EXPECT_TRUE(f.OperationMode1->menuAction()->isVisible());

    App.InstrumentType = -3;
    Instrument.DLLSweepControl = 2;
    f.EnableSweepControls(true);
    EXPECT_FALSE(f.OperationMode1->menuAction()->isVisible());
    EXPECT_FALSE(f.FrequencyRange1->menuAction()->isVisible());
    EXPECT_FALSE(f.linearsweep->isVisible() || f.logarithmicsweep->isVisible() || f.listedsweep->isVisible() ||
                 f.openfrequencylisteditor->isVisible());
    EXPECT_FALSE(f.Sweep1->isVisible());  // a library without its own settings dialog

    // A data client never offers the instrument's and the measurement's commands, locked or not.
    App.InstrumentType = 3;
    App.DataClientMode = true;
    // The order matters: unlocking after a lock must not bring the data client's hidden items
    // back.
    for (bool enable : {true, false, true}) {
        f.EnableSweepControls(enable);
        for (QAction* item : {f.Calibrate1, f.Direction1->menuAction(), f.Measure1->menuAction(),
                              f.SelectInstrument1->menuAction(), f.OperationMode1->menuAction(), f.MatchingTool1,
                              f.DataClientMain->menuAction(), f.Preset1->menuAction()})
            EXPECT_FALSE(item->isVisible()) << item->text().toStdString();
        EXPECT_TRUE(f.Sweep1->isVisible());
        EXPECT_TRUE(f.FrequencyRange1->menuAction()->isVisible());
    }
}

TEST_F(FormMainSweep, ProgressTextAndShape) {
    TFormMain& f = *Form;
    Sweep.NumPoints = 200;
    Sweep.LastPointIndex = 199;
    // 50 of 200 points is 25%, and the bar takes the same share of the diagram's width, a quarter.
    Sweep.SweepPoint = 50;
    Sweep.ProgressTextOn = 1;
    f.MarkSweepRunning();
    f.ShowSweepProgress();
    EXPECT_EQ(f.StatusBar1->currentMessage(), "Sweep Progress = 25%");
    EXPECT_EQ(f.ShapeProgress->width(), f.PaintBox1->width() / 4);
    EXPECT_EQ(f.ShapeProgress->x(), f.PaintBox1->x());
    EXPECT_GT(f.ShapeProgress->y(), f.PaintBox1->geometry().bottom());

    // "NoGraphUpdate=": the display is left as it is.
    Sweep.NoGraphUpdate = true;
    // Would give 75% and three quarters of the width if the call went through.
    Sweep.SweepPoint = 150;
    f.ShowSweepProgress();
    EXPECT_EQ(f.StatusBar1->currentMessage(), "Sweep Progress = 25%");
    EXPECT_EQ(f.ShapeProgress->width(), f.PaintBox1->width() / 4);

    // Without a text mode the status bar keeps what it says.
    Sweep.NoGraphUpdate = false;
    Sweep.ProgressTextOn = 0;
    f.StatusBar1->showMessage("kept");
    f.ShowSweepProgress();
    EXPECT_EQ(f.StatusBar1->currentMessage(), "kept");
    EXPECT_EQ(f.ShapeProgress->width(), f.PaintBox1->width() * 150 / 200);
}

TEST_F(FormMainSweep, RangeLabelsAndLibraryWarning) {
    TFormMain& f = *Form;
    // The sweep's range and the displayed range are set alike. The center is (1 + 60) / 2 = 30.5
    // MHz and the span 60 - 1 = 59 MHz.
    Sweep.FStart = Display.DispFStart = 1e6;
    Sweep.FStop = Display.DispFStop = 60e6;
    f.ShowSweepRange();
    EXPECT_EQ(f.Labelfl->text(), "Start = 1 MHz");
    EXPECT_EQ(f.Labelfr->text(), "Stop = 60 MHz");
    EXPECT_EQ(f.Labelfc->text(), "Center = 30.5 MHz");
    EXPECT_EQ(f.Labelfs->text(), "Span = 59 MHz");
    EXPECT_FALSE(f.Labelfl->autoFillBackground());
    // The stop label ends at the diagram's right edge; the start label begins at its left edge.
    EXPECT_EQ(f.Labelfr->geometry().right(), f.PaintBox1->geometry().right());
    EXPECT_EQ(f.Labelfl->x(), f.PaintBox1->x());

    App.InstrumentType = -2;
    Instrument.AnalyzerDLLLoaded = true;
    Instrument.DLLSweepControl = 1;
    // The library's range is 2 to 100 MHz: the start at 1 MHz is below it and is marked, the stop
    // at 60 MHz is inside and stays plain.
    Instrument.DLLFreqMin = 2e6;
    Instrument.DLLFreqMax = 100e6;
    f.ShowSweepRange();
    EXPECT_TRUE(f.Labelfl->autoFillBackground());
    EXPECT_EQ(f.Labelfl->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_FALSE(f.Labelfr->autoFillBackground());
    EXPECT_EQ(f.StatusBar1->currentMessage(), "Warning: Start frequency outside instrument range!");
    EXPECT_TRUE(Sweep.DLLRangeExceeded);

    // Back inside the range: the normal look and an empty status bar.
    Sweep.FStart = Display.DispFStart = 3e6;
    f.ShowSweepRange();
    EXPECT_FALSE(f.Labelfl->autoFillBackground());
    EXPECT_NE(f.Labelfl->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(f.StatusBar1->currentMessage(), "");
    EXPECT_FALSE(Sweep.DLLRangeExceeded);
}

TEST_F(FormMainSweep, FrequencyLabelMenusAwayUntilTheIdleLook) {
    TFormMain& f = *Form;
    f.MarkSweepRunning();
    // With NoContextMenu Qt hands the request to the parent; with CustomContextMenu the label
    // emits a signal from which its menu can be opened.
    f.RemoveFrequencyLabelMenus();
    for (QLabel* label : {f.Labelfl, f.Labelfr, f.Labelfc, f.Labelfs})
        EXPECT_EQ(label->contextMenuPolicy(), Qt::NoContextMenu);
    f.MarkSweepStopped();
    for (QLabel* label : {f.Labelfl, f.Labelfr, f.Labelfc, f.Labelfs})
        EXPECT_EQ(label->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(FormMainSweep, DisplayTimerRedrawsAndShowsItsLabels) {
    TFormMain& f = *Form;
    App.ControlMode = 2;  // no instrument open
    Sweep.NumPoints = 2000;
    Display.RedrawRequested = true;
    Core.DebugLogOn = true;
    Instrument.ModeCaptionSuffix = "- X";
    // The tick is called directly, so nothing depends on waiting for the timer. The request flag
    // is cleared by the tick, which also sets the interval: 100 here, 200 below with wider traces.
    f.Timer2Timer();
    EXPECT_EQ(f.Timer2->interval(), 100);
    EXPECT_TRUE(f.Timer2->isActive());
    EXPECT_FALSE(Display.RedrawRequested);
    EXPECT_EQ(f.windowTitle(), "QX7MRL  -  Vector Network Analyzer Software - X");
    EXPECT_FALSE(f.LDebug->isHidden());
    EXPECT_TRUE(f.LLogging->isHidden());
    EXPECT_TRUE(f.LabelOff->isHidden());
    EXPECT_FALSE(f.SpeedButtonSweep->isHidden());

    // The QF6T family redraws for its own request too, and wide traces slow the timer down.
    App.InstrumentType = -1;
    Display.TraceLineWidth = 2;
    Instrument.QF6TRedrawRequested = true;
    f.Timer2Timer();
    EXPECT_FALSE(Instrument.QF6TRedrawRequested);
    EXPECT_EQ(f.Timer2->interval(), 200);
    // The type's own caption now stands where "- X" stood, although the test has not changed
    // ModeCaptionSuffix.
    EXPECT_EQ(f.windowTitle(), "QX7MRL  -  Vector Network Analyzer Software - QF6T VNA Mode");
}

TEST_F(FormMainSweep, DisplayTimerStoppedDuringItsTickStaysStopped) {
    TFormMain& f = *Form;
    // The timer runs first, so there is something to stop. The shot queued next fires only when
    // the tick processes events, so StopDisplayTimer runs in the middle of Timer2Timer.
    f.Timer2->start();
    // A USB sweep that starts while the tick lets the events through stops the timer.
    QTimer::singleShot(0, &f, [&f] { f.StopDisplayTimer(); });
    f.Timer2Timer();
    // A tick that simply restarted its timer at the end would undo the stop and fail here.
    EXPECT_FALSE(f.Timer2->isActive());
    f.MarkSweepStopped();
    EXPECT_TRUE(f.Timer2->isActive());
    f.Timer2Timer();
    EXPECT_TRUE(f.Timer2->isActive());
}

}  // namespace
