// The main window's sweep: its buttons, the progress, the range labels, the locked commands
// and the display timer. The rules are measure/SweepProgress.h's; this file puts their results
// on the controls.
#include "app/FormMain.h"

#include "app/PaintBox.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "display/gui/FormAA.h"
#include "instrument/AnalyzerDLLInterface.h"
#include "measure/AnalysisHelpers.h"
#include "measure/LibrarySweep.h"
#include "measure/PlotSpaces.h"
#include "measure/SweepControl.h"
#include "measure/SweepDriver.h"
#include "measure/SweepProgress.h"
#include "platform/AnsiText.h"
#include "platform/ScreenSaver.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tools/FormSpec.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolButton>

namespace quib {

namespace {

// The sweep buttons' size; the progress shape's height under the diagram.
constexpr int ButtonWidth = 100;
constexpr int ButtonHeight = 24;
constexpr int ProgressHeight = 4;

// The display timer's interval before its first tick has chosen one.
constexpr int InitialDisplayIntervalMs = 40;
// At 40 ms the polled progress is refreshed up to 25 times a second.
constexpr int ProgressTimerMs = 40;
constexpr int FirstShowDelayMs = 100;

// Despite the name it sets whichever colour role it is given: the progress bar passes Window to
// get a green background. The role is set for the active, inactive and disabled groups alike, so a
// disabled button keeps its colour.
void SetTextColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

// The text comes in the program's ANSI encoding and is converted here. The label is then fitted to
// it, because it may have become longer or shorter; callers whose neighbours depend on that size
// run LayoutSweepControls afterwards.
void SetLabelText(QLabel* label, const std::string& text) {
    label->setText(AnsiToQString(text));
    label->adjustSize();
}

// A range label's look: the program's text colour on the window, or, for a frequency outside
// the instrument's range, white on the label's own background.
void SetRangeWarning(QLabel* label, bool outside) {
    // A child label normally lets its parent's background show through, so the filling has to be
    // on for white text to stand out.
    label->setAutoFillBackground(outside);
    // The default palette drops the label's own colours altogether, so the label goes back to
    // inheriting them and no earlier warning colour survives.
    if (outside)
        SetTextColor(label, QPalette::WindowText, Qt::white);
    else
        label->setPalette(QPalette());
}

// The parent owns the button. It is checkable, so each click flips its state before the handler is
// called.
QToolButton* NewSweepButton(const char* caption, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setCheckable(true);
    button->resize(ButtonWidth, ButtonHeight);
    return button;
}

}  // namespace

// Builds the controls once; the other methods here dereference them without a check, so this must
// run first. Client and LPower must already exist. Parents own everything created, and the three
// timers are only set up, not started.
void TFormMain::CreateSweepControls() {
    SpeedButtonSweep = NewSweepButton("Single Sweep", Client);
    SpeedButtonCont = NewSweepButton("Continuous", Client);
    LabelOff = new QLabel("QUIB is OFF", Client);
    SetTextColor(LabelOff, QPalette::WindowText, Qt::red);
    LabelOff->adjustSize();
    LabelOff->hide();

    PaintBox1 = new TPaintBox(Client);
    // As children of the diagram the two warnings lie on top of it and move with it.
    LOverload = new QLabel("OVERLOAD", PaintBox1);
    LNoSync = new QLabel("NO SYNC", PaintBox1);
    for (QLabel* label : {LOverload, LNoSync}) {
        SetTextColor(label, QPalette::WindowText, Qt::red);
        label->adjustSize();
        label->hide();
    }
    LabelAv = new QLabel(Client);
    LabelAv->hide();
    ShapeProgress = new QFrame(Client);
    ShapeProgress->setAutoFillBackground(true);
    SetTextColor(ShapeProgress, QPalette::Window, QColor(0, 128, 0));
    ShapeProgress->resize(0, ProgressHeight);
    ShapeProgress->hide();

    // A custom policy makes Qt emit a signal instead of opening a menu by itself. The connection
    // stays for good; a sweep locks the menu by changing the policy alone.
    LabelCal = new QLabel(Client);
    PopupCal = new QMenu(this);
    LabelCal->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LabelCal, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupCal->popup(LabelCal->mapToGlobal(at)); });

    PopupListType = new QMenu(this);
    linearsweep = PopupListType->addAction("linear sweep");
    logarithmicsweep = PopupListType->addAction("logarithmic sweep");
    listedsweep = PopupListType->addAction("listed sweep");
    openfrequencylisteditor = PopupListType->addAction("open frequency list editor");
    for (QLabel** label : {&Labelfl, &Labelfr, &Labelfc, &Labelfs}) {
        *label = new QLabel(Client);
        // The handler needs its own copy of the pointer: the loop variable is gone by the time a
        // menu is requested.
        QLabel* l = *label;
        connect(l, &QWidget::customContextMenuRequested, this,
                [this, l](const QPoint& at) { PopupListType->popup(l->mapToGlobal(at)); });
    }
    // Comes after the loop because it dereferences all four labels.
    SetFrequencyLabelMenus(true);

    LPower->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LPower, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupTXLevel->popup(LPower->mapToGlobal(at)); });

    LTemp = new QLabel(Client);
    LPost = new QLabel(Client);
    LLogging = new QLabel("  Data logging activated!  ", Client);
    LDebug = new QLabel("  Debug file activated!  ", Client);
    LOffset = new QLabel("Offest freq. mode ON!  ", Client);
    for (QLabel* label : {LPost, LLogging, LDebug, LOffset}) {
        label->adjustSize();
        label->hide();
    }

    Timer1 = new QTimer(this);
    Timer1->setInterval(ProgressTimerMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setInterval(InitialDisplayIntervalMs);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    Timer3 = new QTimer(this);
    Timer3->setInterval(FirstShowDelayMs);
    Timer3->setSingleShot(true);
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });

    // The buttons latch: a click has already changed the state the handler reads.
    connect(SpeedButtonSweep, &QToolButton::clicked, this, [this] { SpeedButtonSweepClick(); });
    // The clicked signal comes from the user's clicks, not from setChecked. Code that sets a
    // button down must therefore call the handler itself if it wants the action too, as
    // Timer3Timer does.
    connect(SpeedButtonCont, &QToolButton::clicked, this, [this] { SpeedButtonContClick(); });
    CreateMeasureControls();
}

// Only the policy changes; the menu and its connections stay, so the menus can be switched off and
// on as often as needed.
void TFormMain::SetFrequencyLabelMenus(bool on) {
    for (QLabel* label : {Labelfl, Labelfr, Labelfc, Labelfs})
        label->setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

// The sweep's controls follow the window's layout of the diagrams.
void TFormMain::LayoutSweepControls() { ApplyMainLayout(); }

// ---- The looks --------------------------------------------------------------------------------

void TFormMain::MarkSweepRunning() {
    // In this mode the screen saver is held off from the start of a sweep to its end;
    // MarkSweepStopped tests the same value to release it.
    if (Traces.ScreenSaverMode == 2) DisableScreenSaver();
    // The bar keeps the height the grid options gave it.
    ShapeProgress->resize(0, ShapeProgress->height());
    ShapeProgress->setVisible(Sweep.ProgressBarOn);
    // The built-in analyzer shows its progress from the audio analysis; the others are polled.
    if (ActiveSweepDriver().PolledProgress())
        Timer1->start();
    else
        Timer1->stop();
    // Goes before the button settings below, because it may itself enable or disable both sweep
    // buttons.
    EnableSweepControls(false);
    SpeedButtonSweep->setChecked(true);
    SetTextColor(SpeedButtonSweep, QPalette::ButtonText, Qt::red);
    SpeedButtonSweep->setText("sweeping");
    // The calibration must not change under a running sweep.
    LabelCal->setContextMenuPolicy(Qt::NoContextMenu);
    // The label's double click is a second way to the calibration, so it is locked together with
    // the menu.
    LabelCalDblClickOn = false;
    if (!SpeedButtonCont->isChecked()) SpeedButtonCont->setEnabled(false);
}

// Undoes MarkSweepRunning and also restarts the display timer. Both buttons are enabled
// explicitly, since EnableSweepControls touches them only when its rules say so.
void TFormMain::MarkSweepStopped() {
    if (Traces.ScreenSaverMode == 2) EnableScreenSaver();
    Timer1->stop();
    EnableSweepControls(true);
    SpeedButtonSweep->setChecked(false);
    SpeedButtonSweep->setText("Single Sweep");
    SetTextColor(SpeedButtonSweep, QPalette::ButtonText, Qt::black);
    SpeedButtonSweep->setEnabled(true);
    SpeedButtonCont->setEnabled(true);
    SpeedButtonCont->setChecked(false);
    // The flag is cleared before the start so that a display tick still in progress will also
    // restart the timer when it ends.
    DisplayTimerStopped = false;
    Timer2->start();
    // With Timer1 stopped no further poll will come, so the final state is shown by this direct
    // call.
    ShowSweepProgress();
    ShapeProgress->setVisible(SpeedButtonCont->isChecked() && Sweep.ProgressBarOn);
    LabelCal->setContextMenuPolicy(Qt::CustomContextMenu);
    LabelCalDblClickOn = true;
    // MarkSweepRunning leaves these menus alone; they are taken away through
    // RemoveFrequencyLabelMenus and come back here at the latest.
    SetFrequencyLabelMenus(true);
}

// Puts one computed set of rules on the menus. The first group follows one flag; the second has
// its own, which also takes the signal generator panel into account. Enabling and visibility are
// separate: a visible item may still be locked.
void TFormMain::EnableSweepControls(bool enable) {
    const TSweepControls c = BuildSweepControls(enable, SigGenPanelVisible());
    for (QAction* item : {Sweep1, MatchingTool1, Restoreu1, CopyDisplayDatatoS2PBuffer1, CalibrationKit1, Calibrate1,
                          Options1->menuAction(), SetLevels2})
        item->setEnabled(c.Enabled);
    for (QAction* item : {PowerLevels, FrequencyRange1->menuAction(), Direction1->menuAction(), CrystalAnalyzer1,
                          N3PortAnalyzer1, About1, SParameters1->menuAction(), ImportData1->menuAction(),
                          Save1->menuAction(), Retrieve1->menuAction(), SetLevels1})
        item->setEnabled(c.EnabledPanelHidden);
    if (c.SetSweepButtons) {
        SpeedButtonSweep->setEnabled(c.SweepButtonsEnabled);
        SpeedButtonCont->setEnabled(c.SweepButtonsEnabled);
    }
    OperationMode1->menuAction()->setVisible(c.OperationModeVisible);
    FrequencyRange1->menuAction()->setVisible(c.FrequencyRangeVisible);
    linearsweep->setVisible(c.LinearSweepVisible);
    logarithmicsweep->setVisible(c.LogarithmicSweepVisible);
    listedsweep->setVisible(c.ListedSweepVisible);
    openfrequencylisteditor->setVisible(c.ListEditorVisible);
    // Must follow the setVisible calls above, which would otherwise show OperationMode1 again.
    // Most items in this list are only hidden here: a later call with the flag off does not bring
    // them back.
    if (c.HideDataClientItems) {
        for (QAction* item :
             {SelectInstrument1->menuAction(), OperationMode1->menuAction(), Calibrate1, Direction1->menuAction(),
              EnforceSweep1->menuAction(), SParameters1->menuAction(), PwrSweep, CalibrationKit1, MatchingTool1,
              Restoreu1, CopyDisplayDatatoS2PBuffer1, CrystalAnalyzer1, N3PortAnalyzer1, Preset1->menuAction(),
              SpecificationTester1, Measure1->menuAction(), ConfigureInstruments->menuAction(),
              DataClientMain->menuAction()})
            item->setVisible(false);
    }
    Sweep1->setVisible(c.SweepSettingsVisible);
    UpdateTXLevelLabels();
    // Comes last, so that the enabling above cannot override what it disables.
    DisableCommandsWithoutWindow();
}

// While graph updates are suppressed nothing is shown at all, neither status text nor bar nor the
// tools' progress. Timer1 calls this for drivers whose progress is polled.
void TFormMain::ShowSweepProgress() {
    if (Sweep.NoGraphUpdate) return;
    ShowSweepProgressLook(SweepProgressText());
    // The specification tester follows its own sweep in its status bar.
    if (FormSpec && FormSpec->MeasuringFlag && !Sweep.SweepIdle)
        FormSpec->ShowStatus(SpecSweepProgressText(Sweep.SweepPoint, Sweep.NumPoints));
}

void TFormMain::ShowSweepProgressLook(const std::optional<std::string>& statusText) {
    // No value means that the present message stays; an empty text would erase it.
    if (statusText) StatusBar1->showMessage(AnsiToQString(*statusText));
    // The length is worked out from the diagram's current width, so the bar stays in proportion
    // after the window is resized.
    if (Sweep.ProgressBarOn) ShapeProgress->resize(SweepProgressWidth(PaintBox1->width()), ShapeProgress->height());
    ShowCalibrationProgress();
    ShowToolProgress();
}

void TFormMain::ShowSweepRange() {
    const TSweepRangeLabels labels = BuildSweepRangeLabels();
    if (labels.LibraryRange) {
        // Clearing first removes an old message even when there is no new one to replace it.
        StatusBar1->clearMessage();
        if (!labels.Status.empty()) StatusBar1->showMessage(AnsiToQString(labels.Status));
    }
    SetRangeWarning(Labelfl, labels.StartOutside);
    SetRangeWarning(Labelfr, labels.StopOutside);
    SetLabelText(Labelfl, labels.Start);
    SetLabelText(Labelfr, labels.Stop);
    SetLabelText(Labelfc, labels.Center);
    SetLabelText(Labelfs, labels.Span);
    // The labels have just been resized to their new texts, so their positions must be worked out
    // again.
    LayoutSweepControls();
}

void TFormMain::RemoveFrequencyLabelMenus() { SetFrequencyLabelMenus(false); }

void TFormMain::DisableScreenSaver() { HoldOffScreenSaver(true); }
void TFormMain::EnableScreenSaver() { HoldOffScreenSaver(false); }

// ---- The sweep engine's view --------------------------------------------------------------------

void TFormMain::SpeedButtonSweepClick() { quib::SpeedButtonSweepClick(); }
// The quib:: qualifier selects the free function of the sweep engine; without it the method would
// call itself without end.
void TFormMain::SpeedButtonContClick() { quib::SpeedButtonContClick(); }

bool TFormMain::SweepButtonDown() const { return SpeedButtonSweep->isChecked(); }
// Changes the latch only: no clicked signal follows, so the engine can correct the button without
// starting or stopping a sweep.
void TFormMain::SetSweepButtonDown(bool down) { SpeedButtonSweep->setChecked(down); }
void TFormMain::SetSweepButtonEnabled(bool enabled) { SpeedButtonSweep->setEnabled(enabled); }
bool TFormMain::ContButtonDown() const { return SpeedButtonCont->isChecked(); }
void TFormMain::SetContButtonDown(bool down) { SpeedButtonCont->setChecked(down); }

void TFormMain::ShowStatus(const std::string& text) { StatusBar1->showMessage(AnsiToQString(text)); }

void TFormMain::HideOverloadAndNoSyncLabels() {
    LOverload->hide();
    LNoSync->hide();
}

void TFormMain::SetTemperatureLabel(const std::string& text) {
    SetLabelText(LTemp, text);
    LayoutSweepControls();
}

// The count goes into the label's hint, for example "n = 8" after eight sweeps. The averaging
// window is updated only if it exists.
void TFormMain::ShowAveragingCount(int32_t count) {
    LabelAv->setToolTip(AnsiToQString("n = " + IntToStr(count)));
    if (FormAA) FormAA->ShowCount();
}

void TFormMain::ShowPostProcessingLabel(const std::string& text) {
    SetLabelText(LPost, text);
    LayoutSweepControls();
}

// Unlike update(), repaint() draws before it returns, so the window is refreshed even while a long
// operation keeps the event loop waiting.
void TFormMain::RepaintMainWindow() { repaint(); }

// The window shows no storage screen yet, and it runs no parallel-port sweep timer of its own:
// nothing to refresh or to stop.
void TFormMain::KillSweepTimer() {}
void TFormMain::WriteTimingDump() {}

// ---- Timers -----------------------------------------------------------------------------------

void TFormMain::Timer1Timer() { ShowSweepProgress(); }

// One tick updates labels and title, lets waiting events run, then analyzes and redraws according
// to the instrument type, and finally starts the timer again. Since the timer is off meanwhile,
// the interval counts from the end of a tick, and slow drawing cannot pile up ticks.
void TFormMain::Timer2Timer() {
    // The tick lets the application work off its events (step below); it must not run again
    // inside itself, and a sweep started meanwhile may stop the timer for good.
    Timer2->stop();
    DisplayTimerStopped = false;
    Timer2->setInterval(DisplayTimerInterval(Sweep.NumPoints, Timer2->interval()));

    // The look is taken once, before the events run; the indicators set at the end of the tick
    // still use it.
    const TDisplayTimerLook look = BuildDisplayTimerLook();
    const int32_t type = App.InstrumentType;
    if (look.PostCaption) SetLabelText(LPost, *look.PostCaption);
    if (look.SetTemperature) {
        if (!look.TemperatureShown) {
            LTemp->clear();
        } else {
            // The reading costs a request to the instrument: once per second of the clock.
            const int second = QTime::currentTime().second();
            // At 40 ms per tick about 25 ticks fall in the same second; the first asks the
            // instrument and the others find the number unchanged.
            if (second != TemperatureSecond) {
                TemperatureSecond = second;
                SetLabelText(LTemp, TemperatureLabelText());
            }
        }
    }
    if (look.SetOffLook) {
        LabelOff->setVisible(look.InstrumentOff);
        SpeedButtonSweep->setVisible(!look.InstrumentOff);
        SpeedButtonCont->setVisible(!look.InstrumentOff);
    }
    setWindowTitle(AnsiToQString(look.Caption));
    // The built-in branch further down only redraws, so its Hilbert trace has to be computed here,
    // before the drawing.
    const bool usbOpen = App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen;
    if (type >= BuiltInModelFirst && usbOpen && Display.RedrawRequested && Traces.Hilbert)
        HilbertTransformToPlotSpace(Traces.HSrc, Traces.HDest);

    // A click handled here may start a sweep, stop this timer or request a redraw. The branches
    // below read the request afterwards, so it can be served in this same tick.
    QApplication::processEvents();

    if (IsQF6TFamily(type)) {
        if (Display.RedrawRequested && Traces.Hilbert) HilbertTransformToPlotSpace(Traces.HSrc, Traces.HDest);
        if (Instrument.QF6TRedrawRequested || Display.RedrawRequested) {
            // Cleared before drawing, so that a request arriving during the redraw is kept for the
            // next tick.
            Instrument.QF6TRedrawRequested = false;
            RedrawDiagrams();
        }
    } else if (IsBuiltInModel(type)) {
        if (Display.RedrawRequested) RedrawDiagrams();
    } else if (IsInstrumentLibrary(type)) {
        // Waiting device data is analyzed before the redraw check, so a redraw in this tick can
        // already show it.
        if (Instrument.DLLSweepPosition != DLLSweepIdle) AnalyzeDLLDeviceData();
        // The data client's plot spaces follow the grid it takes over.
        if (AnalyzerDLLLoaded() && Instrument.DLLDeviceId == DLLIDDataClient && Display.RedrawRequested) {
            const int32_t shown = ShownPlotSpaceMask();
            // Each bit of the mask stands for one plot space: a mask of 5 resamples spaces 0 and 2
            // and leaves the rest.
            for (int32_t k = 0; k <= 9; ++k)
                if (shown & (1 << k)) ResamplePlotSpace(k);
        }
        if (Display.RedrawRequested && Traces.Hilbert) HilbertTransformToPlotSpace(Traces.HSrc, Traces.HDest);
        if (Display.RedrawRequested) RedrawDiagrams();
    }

    LLogging->setVisible(look.LoggingVisible);
    LPost->setVisible(look.PostVisible);
    LDebug->setVisible(look.DebugVisible);
    LOffset->setVisible(look.OffsetVisible);
    LayoutSweepControls();

    if (!DisplayTimerStopped) Timer2->start();
}

// Stopping the timer is not enough when this is called from within a tick: the timer is already
// stopped then, and the tick would start it again at its end. The flag prevents that until
// MarkSweepStopped clears it.
void TFormMain::StopDisplayTimer() {
    DisplayTimerStopped = true;
    Timer2->stop();
}

void TFormMain::Timer3Timer() {
    Display.RedrawRequested = true;
    Timer3->stop();
    // Lets the waiting events, such as the first painting, be handled before a continuous sweep
    // may begin.
    QApplication::processEvents();
    if (App.ContinuousAtStart) {
        // The handler reads the button's state, so the button must be down before the call.
        SpeedButtonCont->setChecked(true);
        SpeedButtonContClick();
        App.ContinuousAtStart = false;
    }
}

}  // namespace quib
