// The main window's frequency counter panel: its readings after every sweep, the log file and
// the clock calibration. The rules are measure/FrequencyCounter.h's.
#include "app/FormMain.h"

#include "core/FileUtils.h"
#include "core/Rounding.h"
#include "instrument/ProcessLibraries.h"
#include "measure/FrequencyCounter.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include <functional>

namespace quib {

namespace {

// The panel's children are placed by hand from this width: the text lines use 330 - 16 = 314,
// which leaves a margin of 8 on each side.
constexpr int CounterWidth = 330;
constexpr int CounterHeight = 132;

// A double click on a label runs a command.
class TDoubleClickHook : public QObject {
public:
    // The hook installs itself and is owned by the widget, so a bare new is enough at the place of
    // use.
    TDoubleClickHook(QWidget* widget, std::function<void()> handler) : QObject(widget), Handler(std::move(handler)) {
        widget->installEventFilter(this);
    }
    // False lets an event continue to the widget; only the double click is consumed, after the
    // handler has run.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        Handler();
        return true;
    }

private:
    std::function<void()> Handler;
};

// The item index equals the position in the name table, and the panel's code works with these
// indices, for example comparing CF with CounterRelative. The order of the tables is therefore
// part of their meaning. The auto parameter accepts tables of any length.
QComboBox* AddCombo(QWidget* parent, const auto& names, int x, int y, int width) {
    auto* combo = new QComboBox(parent);
    for (const char* name : names) combo->addItem(AnsiToQString(name));
    combo->setGeometry(x, y, width, 22);
    return combo;
}

// The red applies to this label's own copy of the palette. The mark starts hidden; its owner shows
// it when its condition holds.
QLabel* AddRedMark(const char* text, QWidget* parent, int x) {
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    label->move(x, 4);
    label->hide();
    return label;
}

// The menu opens at the clicked point, converted from widget to screen coordinates. A child with
// its own menu, such as LabelCount, answers the right-click itself, so the group's menu does not
// appear there.
void PopupAt(QMenu* menu, QWidget* widget) {
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [menu, widget](const QPoint& at) { menu->popup(widget->mapToGlobal(at)); });
}

}  // namespace

// Builds the panel, then its menus, and connects the handlers last, because UpdateFrequencyMeter
// touches nearly all of these controls. Needs Measure1 and Client to exist.
void TFormMain::CreateCounterControls() {
    FrequencyMeter = Measure1->addAction("&Frequency Meter");
    FrequencyMeter->setCheckable(true);
    connect(FrequencyMeter, &QAction::triggered, this, [this](bool checked) {
        // Qt has already flipped the check when triggered arrives, while FrequencyMeterClick flips
        // it itself. Undoing Qt's change first makes one click count once: off, flipped on by Qt,
        // put back to off here, then switched on by the handler.
        FrequencyMeter->setChecked(!checked);
        FrequencyMeterClick();
    });

    GroupFMeter = new QGroupBox("Precision Frequency Meter", Client);
    GroupFMeter->resize(CounterWidth, CounterHeight);
    LabelCount = new QLabel(GroupFMeter);
    LabelCount->setGeometry(8, 18, CounterWidth - 16, 24);
    QFont big = LabelCount->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    LabelCount->setFont(big);
    CF = AddCombo(GroupFMeter, CounterDisplayNames, 8, 46, 72);
    CFUnit = AddCombo(GroupFMeter, CounterUnitNames, 84, 46, 64);
    // Occupies the same place as CFUnit; UpdateFrequencyMeter shows exactly one of the two,
    // depending on the display chosen in CF.
    CPPM = AddCombo(GroupFMeter, CounterScaleNames, 84, 46, 64);
    // Set while no signal is connected yet, so the change of index does not start
    // UpdateFrequencyMeter before the remaining labels and the autolog item exist.
    CFUnit->setCurrentIndex(2);
    CPPM->hide();
    LSource = new QLabel("Source = ", GroupFMeter);
    LSource->move(160, 50);
    CSource = AddCombo(GroupFMeter, CounterSourceNames, 220, 46, 72);
    LTXOffset = new QLabel(GroupFMeter);
    LTXOffset->setGeometry(8, 76, CounterWidth - 16, 16);
    LTime = new QLabel(GroupFMeter);
    LTime->setGeometry(8, 96, CounterWidth - 16, 16);
    // Both marks sit near the right edge, at x = 330 - 40 = 290 and 330 - 20 = 310.
    LAL = AddRedMark("AL", GroupFMeter, CounterWidth - 40);
    LDLL = AddRedMark("D", GroupFMeter, CounterWidth - 20);
    GroupFMeter->hide();

    PopupFC = new QMenu(this);
    FCOff = PopupFC->addAction("Off");
    autolog1 = PopupFC->addMenu("autolog");
    autolog = autolog1->addAction("to file");
    autolog->setCheckable(true);
    FCPosition1 = PopupFC->addMenu("Position");
    TL_ = FCPosition1->addAction("Top Left");
    TR_ = FCPosition1->addAction("Top Right");
    BL_ = FCPosition1->addAction("Bottom Left");
    BR_ = FCPosition1->addAction("Bottom Right");
    // The four corners are separate checkable actions without an action group, so CheckOnlyCorner
    // has to keep them exclusive.
    for (QAction* item : {TL_, TR_, BL_, BR_}) item->setCheckable(true);
    TL_->setChecked(true);
    DisplayAllanDeviation1 = PopupFC->addAction("Calculate Allan Deviation");
    PopupFCal = new QMenu(this);
    CalibrateSystemClockonthisFrequency1 = PopupFCal->addAction("Calibrate System Clock to measured vs. nominal Frequency");
    PopupAL = new QMenu(this);
    autologgingOFF1 = PopupAL->addAction("autologging OFF");
    PopupAt(PopupFC, GroupFMeter);
    PopupAt(PopupFCal, LabelCount);
    PopupAt(PopupAL, LAL);
    // Pairs of description and file mask, separated by a vertical bar.
    SaveFreq.Filter = "data file (*.dat)|*.dat|any file (*.*)|*.*";

    connect(FCOff, &QAction::triggered, this, [this] { FCOffClick(); });
    connect(autolog, &QAction::triggered, this, [this](bool checked) {
        // Takes back Qt's own toggle, as for the meter's menu item, since autologClick switches
        // the check itself.
        autolog->setChecked(!checked);
        autologClick();
    });
    // autologClick is a toggle, but this menu hangs on the AL mark, which is visible only while
    // logging is on, so here it switches logging off.
    connect(autologgingOFF1, &QAction::triggered, this, [this] { autologClick(); });
    connect(TL_, &QAction::triggered, this, [this] { TL_Click(); });
    connect(TR_, &QAction::triggered, this, [this] { TR_Click(); });
    connect(BL_, &QAction::triggered, this, [this] { BL_Click(); });
    connect(BR_, &QAction::triggered, this, [this] { BR_Click(); });
    connect(DisplayAllanDeviation1, &QAction::triggered, this, [this] { DisplayAllanDeviation1Click(); });
    connect(CalibrateSystemClockonthisFrequency1, &QAction::triggered, this,
            [this] { CalibrateSystemClockonthisFrequency1Click(); });
    connect(CF, &QComboBox::currentIndexChanged, this, [this] { CFChange(); });
    connect(CFUnit, &QComboBox::currentIndexChanged, this, [this] { CFUnitChange(); });
    connect(CPPM, &QComboBox::currentIndexChanged, this, [this] { CFUnitChange(); });
    connect(CSource, &QComboBox::currentIndexChanged, this, [this] { CSourceChange(); });
    // The hook belongs to LTime and is deleted with it.
    new TDoubleClickHook(LTime, [this] { LTimeDblClick(); });

    // The counter's library: loaded from a dialog; unloaded, replaced or started afresh.
    PopupFC->addSeparator();
    loadpostcounter = PopupFC->addAction("load postprocessing DLL");
    unloadpostprocessingDLL1 = PopupFC->addAction("unload postprocessing DLL");
    loadnewpostprocessingDLL1 = PopupFC->addAction("load new postprocessing DLL");
    reinitializeprstprocessingDLL1 = PopupFC->addAction("reinitialize postprocessing DLL");
    connect(loadpostcounter, &QAction::triggered, this, [this] { loadpostcounterClick(); });
    connect(unloadpostprocessingDLL1, &QAction::triggered, this, [this] { unloadpostprocessingDLL1Click(); });
    connect(loadnewpostprocessingDLL1, &QAction::triggered, this, [this] { loadnewpostprocessingDLL1Click(); });
    connect(reinitializeprstprocessingDLL1, &QAction::triggered, this, [this] { reinitializeprstprocessingDLL1Click(); });
    OpenDLL.Filter = "plug-in libraries (*.so)|*.so";
    // Starts in the unloaded state: the load item visible, the other three hidden and
    // Instrument.FreqDLLLoaded false.
    ShowCounterDLL(false, {});
}

void TFormMain::FrequencyMeterClick() {
    // The counter works with the built-in models only; for instruments below BuiltInModelFirst the
    // menu item has no effect.
    if (App.InstrumentType < BuiltInModelFirst) return;
    // The signal generator is switched off before the counter takes over, and its menu check is
    // cleared in either direction of the toggle.
    if (SigGenPanelVisible()) RG_OFFClick();
    EnableSweepControls(true);
    SignalGenerator->setChecked(false);
    const bool on = !FrequencyMeter->isChecked();
    FrequencyMeter->setChecked(on);
    GroupFMeter->setVisible(on);
    FormResize();
    // Switching off ends here; this method does not put back the span that switching on set to 0.
    if (!on) return;
    // A counter measures one frequency: the sweep's span goes to 0 around its centre.
    SetAxisField(4, "0", true);
    // Follows the span change because the reading is computed with Sweep.FStart, which at span 0
    // is the centre frequency itself.
    UpdateFrequencyMeter();
}

void TFormMain::FCOffClick() {
    // Setting the check first turns the toggle below into a plain off, whatever the state was
    // before.
    FrequencyMeter->setChecked(true);
    FrequencyMeterClick();
}

void TFormMain::CFChange() { UpdateFrequencyMeter(); }
// Serves both CFUnit and CPPM, of which only the one that fits the display is visible.
void TFormMain::CFUnitChange() { UpdateFrequencyMeter(); }
void TFormMain::CSourceChange() { UpdateFrequencyMeter(); }

void TFormMain::UpdateFrequencyMeter() {
    // The measurement comes first: the reading and the offset text below are made from the values
    // in Sweep. This method runs after sweeps and also on each change of a combo box, and the
    // second argument tells the two situations apart by whether a sweep is in progress.
    MeasureCounterOffset(CSource->currentIndex(), !Sweep.SweepIdle);
    const bool relative = CF->currentIndex() == CounterRelative;
    CPPM->setVisible(relative);
    CFUnit->setVisible(!relative);
    LabelCount->setText(AnsiToQString(CounterReadingText(CF->currentIndex(), CFUnit->currentIndex(),
                                                         CPPM->currentIndex(), Sweep.MeasuredOffset, Sweep.FStart)));
    LAL->setVisible(autolog->isChecked());
    LAL->setToolTip(AnsiToQString("autologging to " + SaveFreq.FileName));
    LTXOffset->setText(AnsiToQString(TXOffsetText(Sweep.TXOffset)));
    const std::string time = MeasurementTimeText(Sweep.TimePerPointMs, Sweep.NumPoints);
    // An empty text means there is no time to show, so the previous line stays in place.
    if (!time.empty()) LTime->setText(AnsiToQString(time));
}

// A result of -1 means that the counter is off; otherwise it is the index of the chosen source,
// from 0 up.
int32_t TFormMain::FrequencyCounterSource() const { return FrequencyMeter->isChecked() ? CSource->currentIndex() : -1; }

void TFormMain::UpdateFrequencyCounter() {
    // The counter library's text after every sweep: in the status bar and behind the log line.
    std::string libraryText;
    // Done before the panel is checked, so a loaded library is asked for its text and shown in the
    // status bar even while the counter is switched off.
    if (CounterDLLLoaded()) {
        libraryText = GetCounterDLLText();
        ShowStatus(libraryText);
        // The space is added after the status bar has its text; it separates the library's part
        // within the log line.
        libraryText += ' ';
    }
    if (!FrequencyMeter->isChecked()) return;
    // Measures the offset afresh before the log line is written, so that the line belongs to the
    // sweep just finished.
    UpdateFrequencyMeter();
    if (autolog->isChecked()) AppendCounterLog(SaveFreq.FileName, CF->currentIndex(), libraryText);
}

// ---- The counter's library -----------------------------------------------------------------------

void TFormMain::ShowCounterDLL(bool loaded, const std::string& fileName) {
    // The single place that keeps the D mark, the menu items and the Instrument flag in step.
    // Either the load item or the three items for a loaded library are visible, never both.
    LDLL->setVisible(loaded);
    LDLL->setToolTip(loaded ? AnsiToQString(fileName + " loaded") : QString());
    loadpostcounter->setVisible(!loaded);
    for (QAction* item : {unloadpostprocessingDLL1, loadnewpostprocessingDLL1, reinitializeprstprocessingDLL1})
        item->setVisible(loaded);
    Instrument.FreqDLLLoaded = loaded;
    // The name is kept when the library is unloaded, so that reinitializing can find the file
    // again.
    if (loaded) Instrument.FreqDLL = fileName;
}

// Any result other than 0 is a failure: it is shown as text and the panel returns to the unloaded
// state.
bool TFormMain::LoadCounterLibrary(const std::string& fileName) {
    const int32_t result = LoadCounterDLL(fileName);
    if (result != 0) {
        MessageBox(ProcessLibraryResultText(result), "Error", MB_OK | MB_ICONERROR);
        ShowCounterDLL(false, {});
        return false;
    }
    ShowCounterDLL(true, fileName);
    return true;
}

void TFormMain::loadpostcounterClick() {
    OpenDLL.InitialDir = ExtractFilePath(Files.DLLDir);
    if (!OpenDLL.Execute()) return;
    // Stored as a file mask, from which ExtractFilePath takes the folder at the next opening. It
    // is updated once a file is chosen, even if that library then fails to load; a cancelled
    // dialog changes nothing.
    Files.DLLDir = MakeFileMask(OpenDLL.FileName);
    LoadCounterLibrary(OpenDLL.FileName);
}

void TFormMain::unloadpostprocessingDLL1Click() {
    UnloadCounterDLL();
    ShowCounterDLL(false, {});
}

void TFormMain::loadnewpostprocessingDLL1Click() {
    // The old library goes before the dialog opens, so cancelling the dialog leaves none loaded.
    unloadpostprocessingDLL1Click();
    loadpostcounterClick();
}

void TFormMain::reinitializeprstprocessingDLL1Click() {
    // Takes the remembered library, or the dialog's last file if there is none. With both empty
    // the command only unloads.
    const std::string file = Instrument.FreqDLL.empty() ? OpenDLL.FileName : Instrument.FreqDLL;
    unloadpostprocessingDLL1Click();
    if (!file.empty()) LoadCounterLibrary(file);
}

// The conditions run from left to right: an empty name asks no question, and without the user's
// consent LoadCounterDLL is not called. An empty name, a refusal and a failed load all end with
// the panel in the unloaded state.
void TFormMain::LoadPostProcessDLLFromSettings(const std::string& fileName) {
    UnloadCounterDLL();
    // A library the settings name outside the program's folders is loaded only when the user
    // agrees; its result is reported like any other.
    if (!fileName.empty() && ConfirmLibraryFromSettings(fileName) && LoadCounterDLL(fileName) == 0) {
        ShowCounterDLL(true, fileName);
        return;
    }
    ShowCounterDLL(false, {});
}

void TFormMain::autologClick() {
    const bool on = !autolog->isChecked();
    // Checked before the file dialog opens; a cancel clears it again, so logging cannot stay on
    // without a chosen file.
    autolog->setChecked(on);
    if (on) {
        SaveFreq.InitialDir = ExtractFilePath(Files.DatDir);
        if (SaveFreq.Execute())
            Files.DatDir = MakeFileMask(SaveFreq.FileName);
        else
            autolog->setChecked(false);
    }
    // Repeated here so that the mark changes at once rather than after the next sweep.
    LAL->setVisible(autolog->isChecked());
    LAL->setToolTip(AnsiToQString("autologging to " + SaveFreq.FileName));
}

// Sets the clicked item as well: clicking the corner already in use makes Qt clear its check, and
// this puts it back. setChecked does not emit triggered, so no other corner's handler runs.
static void CheckOnlyCorner(QAction* item, std::initializer_list<QAction*> all) {
    for (QAction* other : all) other->setChecked(other == item);
}

void TFormMain::TL_Click() {
    // The corners are numbered 0 to 3 as top left, top right, bottom left and bottom right. The
    // number is stored before FormResize, so that the new layout can use it.
    Sweep.FMeterPos = 0;
    CheckOnlyCorner(TL_, {TL_, TR_, BL_, BR_});
    FormResize();
}

void TFormMain::TR_Click() {
    Sweep.FMeterPos = 1;
    CheckOnlyCorner(TR_, {TL_, TR_, BL_, BR_});
    FormResize();
}

void TFormMain::BL_Click() {
    Sweep.FMeterPos = 2;
    CheckOnlyCorner(BL_, {TL_, TR_, BL_, BR_});
    FormResize();
}

void TFormMain::BR_Click() {
    Sweep.FMeterPos = 3;
    CheckOnlyCorner(BR_, {TL_, TR_, BL_, BR_});
    FormResize();
}

void TFormMain::DisplayAllanDeviation1Click() {
    // The plot has to exist before it is filled for the chosen source.
    EnsureAllanPlot();
    ShowAllanDeviation(CSource->currentIndex());
}

void TFormMain::CalibrateSystemClockonthisFrequency1Click() {
    // Without a nominal frequency there is nothing to compare the clock with.
    if (!CalibrateSystemClock()) {
        // Signalled by sound and status bar only; the readings stay as they were.
        ErrorBeep();
        ShowStatus("No clock calibration: the nominal frequency is 0 Hz!");
        return;
    }
    // Measures again, so that the panel shows the reading with the corrected clock at once.
    UpdateFrequencyMeter();
}

// The time line belongs to the sweep settings: a double click opens them.
void TFormMain::LTimeDblClick() { Sweep1->trigger(); }

}  // namespace quib
