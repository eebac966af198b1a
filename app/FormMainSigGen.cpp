// The main window's signal generator panel: frequency, output, level, memories and modulation.
// The rules and requests are measure/SignalGenerator.h's; this file connects the controls.
#include "app/FormMain.h"

#include "core/FrequencyPlan.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "instrument/PowerLevels.h"
#include "instrument/USBMaintenance.h"
#include "instrument/USBSweepLoad.h"
#include "instrument/UUSB.h"
#include "instrument/gui/FPower.h"
#include "measure/FrequencyGrid.h"
#include "measure/SignalGenerator.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <array>

namespace quib {

namespace {

constexpr int PanelWidth = 300;
constexpr int PanelHeight = 392;
// The groups inside the panel start 8 pixels from its left edge, so 16 less than the panel's width
// leaves the same margin on the right: 300 - 16 = 284.
constexpr int InnerWidth = PanelWidth - 16;
// The interval of TSGA. TSGATimer restarts the timer after its work is done, so the time spent
// sending adds to these 50 ms.
constexpr int ModulationTimerMs = 50;
constexpr int PanelMargin = 8;
// The panels keep clear of the button row at the top and the range and trace rows below.
constexpr int PanelTopClearance = 34;
// LayoutSigGenPanels subtracts this from the client height for the two lower corners, where it
// takes the place of PanelMargin.
constexpr int PanelBottomClearance = 70;

const char* const StopFailedText = "Error stopping Signal Generator!\rUnplug QUIB! Application will be terminated!";

// The edits of the panel take only what a number may hold; the wheel over the frequency edit
// steps the carrier.
class TSigGenEditHook : public QObject {
public:
    // The edit becomes the hook's parent and deletes it, so callers create a hook with new and
    // keep no pointer. An empty wheel function leaves wheel events to the edit.
    TSigGenEditHook(QLineEdit* edit, std::function<void(QObject*, char&)> keyPress, std::function<void(bool)> wheel)
        : QObject(edit), KeyPress(std::move(keyPress)), Wheel(std::move(wheel)) {
        edit->installEventFilter(this);
    }
    // Returning true swallows the event before the edit sees it; returning false lets the edit
    // handle it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Control keys (cursor, backspace, delete) are the edit's own.
            if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() < 127) {
                // Here the text is one printable ASCII character, code 32 to 126. Backspace
                // arrives as code 8 and cursor keys have no text, so both pass by.
                char key = char(text.at(0).unicode());
                KeyPress(watched, key);
                // A key set to 0 by the callback is a refusal. Another character put in its place
                // would have no effect, because the edit still receives the original event.
                return key == 0;
            }
        }
        if (event->type() == QEvent::Wheel && Wheel) {
            // One event makes one step whatever its size, so a delta of 240 steps once, like 120.
            // Purely horizontal scrolling has a y of 0: it makes no step but is swallowed all the
            // same.
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta != 0) Wheel(delta > 0);
            return true;
        }
        return false;
    }

private:
    std::function<void(QObject*, char&)> KeyPress;
    std::function<void(bool)> Wheel;
};

// The checked state of an action changes only in its handler: the handlers need the state from
// before the click.
void ConnectToggle(QAction* action, QObject* context, std::function<void()> handler) {
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, context, [action, handler = std::move(handler)](bool checked) {
        // Qt has flipped the check mark before triggered arrives, so it is put back first.
        // Clicking an unchecked item passes true here, false is restored, and the handler sees
        // false and has to set the new state itself. setChecked emits toggled but not triggered,
        // so this does not call itself again.
        action->setChecked(!checked);
        handler();
    });
}

QLabel* AddCaption(const char* text, QWidget* parent, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    return label;
}

QLineEdit* AddEdit(QWidget* parent, int x, int y, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(x, y, width, 22);
    return edit;
}

// Made for a parent of InnerWidth: the slider is 284 - 16 = 268 wide and starts at 8, which leaves
// 8 pixels on either side.
QSlider* AddSlider(QWidget* parent, int y, int minimum, int maximum) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setGeometry(8, y, InnerWidth - 16, 22);
    return slider;
}

// A label under a slider, its text ending at the slider's right end.
QLabel* AddSliderLabel(QWidget* parent, int y) {
    auto* label = new QLabel(parent);
    label->setGeometry(8, y, InnerWidth - 16, 16);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The view of the panel that the modulation timer works with.
class TPanelView : public TSignalGeneratorView {
public:
    // Keeps a reference to the form. The form holds the view in SigGenView, so the view is meant
    // to live no longer than the form.
    explicit TPanelView(TFormMain& form) : Form(form) {}
    bool LOOn() const override { return Form.LO_on->isChecked(); }
    // Goes through the form's own method, so a failed stop during a timer tick gets the same
    // message, saving and closing as one from a button.
    bool SetModulationMode(int32_t mode) override { return Form.SetModulationMode(mode); }

private:
    TFormMain& Form;
};

}  // namespace

bool TFormMain::SigGenOutputOn() const { return SGON->isChecked(); }

// The factor is hertz per unit of the edit: the text times the factor is the frequency, and the
// frequency divided by the factor is the text. A box with no selection has index -1, which the
// clamp turns into the first unit.
double TFormMain::SigGenUnitFactor() const {
    const int index = std::clamp(CSGU->currentIndex(), 0, int(SigGenUnitFactors.size()) - 1);
    return SigGenUnitFactors[size_t(index)];
}

// Builds the panel in three steps: widgets and menus, then signal connections, then start values.
// Measure1, GroupSigGen, GroupTX, LTXL and LDTXL must exist before the call, since they are used
// here without being created.
void TFormMain::CreateSigGenControls() {
    SigGenView = std::make_unique<TPanelView>(*this);
    SignalGenerator = Measure1->addAction("Signal &Generator");
    ConnectToggle(SignalGenerator, this, [this] { SignalGeneratorClick(); });

    GroupSigGen->resize(PanelWidth, PanelHeight);
    GroupSigGen->setContextMenuPolicy(Qt::CustomContextMenu);
    WSG = AddEdit(GroupSigGen, 8, 20, 120);
    CSGU = new QComboBox(GroupSigGen);
    CSGU->addItems({"Hz", "kHz", "MHz"});
    CSGU->setGeometry(132, 20, 64, 22);
    // MHz is chosen before CSGUChange is connected, so this does not rewrite the frequency edit.
    CSGU->setCurrentIndex(2);
    SGON = new QToolButton(GroupSigGen);
    SGON->setCheckable(true);
    SGON->setText("OFF");
    SGON->setGeometry(204, 18, 80, 26);
    // Holds the addresses of the button members, so the loop below can both create the buttons and
    // store them. They stand 46 pixels apart: the last starts at 8 + 5 * 46 = 238 and ends at 280,
    // inside the panel's 300.
    const std::array<std::pair<QPushButton**, const char*>, 6> steps{
        {{&BMP, "+M"}, {&BKP, "+k"}, {&BHP, "+"}, {&BMM, "-M"}, {&BKM, "-k"}, {&BHM, "-"}}};
    for (size_t i = 0; i < steps.size(); ++i) {
        *steps[i].first = new QPushButton(steps[i].second, GroupSigGen);
        (*steps[i].first)->setGeometry(8 + int(i) * 46, 50, 42, 24);
    }
    GroupTX->setGeometry(8, 80, InnerWidth, 76);
    TrackTXL = AddSlider(GroupTX, 18, LevelSliderMin, LevelSliderMax);
    LTXL->move(8, 44);
    LDTXL->move(170, 44);

    GroupMod = new QGroupBox("Modulation", GroupSigGen);
    GroupMod->setGeometry(8, 160, InnerWidth, 224);
    RadioNoMod = new QRadioButton("none", GroupMod);
    RadioAM = new QRadioButton("AM", GroupMod);
    RadioFM = new QRadioButton("FM", GroupMod);
    RadioPulse = new QRadioButton("Pulse", GroupMod);
    int x = 8;
    for (QRadioButton* radio : {RadioNoMod, RadioAM, RadioFM, RadioPulse}) {
        radio->move(x, 18);
        x += 66;
    }
    AddCaption("Mod. Freq. [Hz]", GroupMod, 8, 46);
    EModFreq = AddEdit(GroupMod, 8, 62, 84);
    AddCaption("AM [%]", GroupMod, 100, 46);
    EAM = AddEdit(GroupMod, 100, 62, 80);
    AddCaption("FM [kHz]", GroupMod, 188, 46);
    EFM = AddEdit(GroupMod, 188, 62, 80);
    TrackRate = AddSlider(GroupMod, 90, 0, PulseRateSliderMax);
    LRate = AddSliderLabel(GroupMod, 110);
    // The range 0 to 1 is only a placeholder. TrackRateChange sets the real maximum, which depends
    // on the pulse rate.
    TrackDC = AddSlider(GroupMod, 128, 0, 1);
    LDC = AddSliderLabel(GroupMod, 148);
    TrackLow = AddSlider(GroupMod, 166, LowLevelSliderMin, LevelSliderMax);
    LLow = AddSliderLabel(GroupMod, 186);
    CMon = new QCheckBox("HW Monitor", GroupMod);
    CMon->move(8, 202);
    Button2 = new QPushButton("Start", GroupMod);
    Button3 = new QPushButton("Stop", GroupMod);
    EModStart = new QLineEdit("12", GroupMod);
    // Hidden explicitly, so these three stay out of sight when the panel is shown. Their click
    // handlers are still connected, and Button2Click reads its mode from EModStart.
    for (QWidget* hidden : std::initializer_list<QWidget*>{Button2, Button3, EModStart}) hidden->hide();
    TSGA = new QTimer(this);
    TSGA->setInterval(ModulationTimerMs);

    PopupRFGen = new QMenu(this);
    Increments1 = PopupRFGen->addMenu("Increments");
    // An action group is exclusive by default, so checking one increment unchecks the one before.
    // The position and Thru / Reflect items have no group, and their handlers set every mark
    // themselves.
    auto* increments = new QActionGroup(this);
    // \xB1 is the plus-minus sign in the ANSI code page, hence AnsiToQString below. The space
    // after it also ends the hex escape: a digit directly behind it would be read as part of the
    // escape.
    const std::array<const char*, 9> incrementNames{"\xB1 1Hz",  "\xB1 10Hz",  "\xB1 100Hz", "\xB1 1 kHz", "\xB1 10 kHz",
                                                    "\xB1 100 kHz", "\xB1 1 MHz", "\xB1 10 MHz", "\xB1 100 MHz"};
    for (int i = 0; i < 9; ++i) {
        RG[size_t(i)] = Increments1->addAction(AnsiToQString(incrementNames[size_t(i)]));
        RG[size_t(i)]->setCheckable(true);
        increments->addAction(RG[size_t(i)]);
        // The index is captured by value, because the handler runs long after the loop variable is
        // gone.
        connect(RG[size_t(i)], &QAction::triggered, this, [this, i] { RG0Click(i); });
    }
    // This sets the mark alone. setChecked emits no triggered signal, so RG0Click does not run and
    // Sweep.SigGenWheelStep keeps its value.
    RG[6]->setChecked(true);
    RG_OFF = PopupRFGen->addAction("OFF");
    connect(RG_OFF, &QAction::triggered, this, [this] { RG_OFFClick(); });
    PopupRFGen->addSeparator();
    LO_on = PopupRFGen->addAction("LO on (not applicable for FM)");
    ConnectToggle(LO_on, this, [this] { LO_onClick(); });
    ThruReflectSwitch1 = PopupRFGen->addMenu("Thru / Reflect Switch");
    GenThru = ThruReflectSwitch1->addAction("Thru");
    GenRefl = ThruReflectSwitch1->addAction("Reflect");
    GenThru->setCheckable(true);
    GenRefl->setCheckable(true);
    GenRefl->setChecked(true);
    connect(GenThru, &QAction::triggered, this, [this] { GenThruClick(); });
    connect(GenRefl, &QAction::triggered, this, [this] { GenReflClick(); });
    SaveFrequency1 = PopupRFGen->addMenu("Save Frequency");
    RecallFrequency1 = PopupRFGen->addMenu("Recall Frequency");
    SaveLevel1 = PopupRFGen->addMenu("Save Level");
    RecallLevel1 = PopupRFGen->addMenu("Recall Level");
    // The memories are numbered from 1 to 9 and the arrays are indexed by that number, so element
    // 0 is not filled here.
    for (int n = 1; n <= 9; ++n) {
        SF[size_t(n)] = SaveFrequency1->addAction(QString::number(n));
        RF[size_t(n)] = RecallFrequency1->addAction(QString::number(n));
        sl[size_t(n)] = SaveLevel1->addAction(QString::number(n));
        rl[size_t(n)] = RecallLevel1->addAction(QString::number(n));
        connect(SF[size_t(n)], &QAction::triggered, this, [this, n] { SF1Click(n); });
        connect(RF[size_t(n)], &QAction::triggered, this, [this, n] { RF1Click(n); });
        connect(sl[size_t(n)], &QAction::triggered, this, [this, n] { sl1Click(n); });
        connect(rl[size_t(n)], &QAction::triggered, this, [this, n] { rl1Click(n); });
    }
    hlres = PopupRFGen->addAction("high resolution");
    ConnectToggle(hlres, this, [this] { hlresClick(); });
    PanelPosition1 = PopupRFGen->addMenu("Position");
    opLeft1 = PanelPosition1->addAction("Top Left");
    opRight1 = PanelPosition1->addAction("Top Right");
    BottomLeft1 = PanelPosition1->addAction("Bottom Left");
    BottomRight1 = PanelPosition1->addAction("Bottom Right");
    for (QAction* item : {opLeft1, opRight1, BottomLeft1, BottomRight1}) item->setCheckable(true);
    opLeft1->setChecked(true);
    connect(opLeft1, &QAction::triggered, this, [this] { opLeft1Click(); });
    connect(opRight1, &QAction::triggered, this, [this] { opRight1Click(); });
    connect(BottomLeft1, &QAction::triggered, this, [this] { BottomLeft1Click(); });
    connect(BottomRight1, &QAction::triggered, this, [this] { BottomRight1Click(); });
    connect(GroupSigGen, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupRFGen->popup(GroupSigGen->mapToGlobal(at)); });

    connect(SGON, &QToolButton::clicked, this, [this] { SGONClick(); });
    // textChanged also fires when code sets the text. Stepping, recalling a memory and changing
    // the unit rely on this: they write the edit, and WSGChange programs the frequency.
    connect(WSG, &QLineEdit::textChanged, this, [this] { WSGChange(); });
    connect(WSG, &QLineEdit::editingFinished, this, [this] { WSGChange(); });
    const auto keyPress = [this](QObject* sender, char& key) { WSGKeyPress(sender, key); };
    new TSigGenEditHook(WSG, keyPress, [this](bool up) { up ? WSGMouseWheelUp() : WSGMouseWheelDown(); });
    // The modulation edits share the key filter but pass no wheel function, so the wheel over them
    // changes nothing in the settings.
    for (QLineEdit* edit : {EModFreq, EAM, EFM}) new TSigGenEditHook(edit, keyPress, nullptr);
    connect(CSGU, &QComboBox::currentIndexChanged, this, [this] { CSGUChange(); });
    connect(BMP, &QPushButton::clicked, this, [this] { BMPClick(); });
    connect(BMM, &QPushButton::clicked, this, [this] { BMMClick(); });
    connect(BKP, &QPushButton::clicked, this, [this] { BKPClick(); });
    connect(BKM, &QPushButton::clicked, this, [this] { BKMClick(); });
    connect(BHP, &QPushButton::clicked, this, [this] { BHPClick(); });
    connect(BHM, &QPushButton::clicked, this, [this] { BHMClick(); });
    connect(TrackTXL, &QSlider::valueChanged, this, [this] { TrackTXLChange(); });
    // clicked comes from the user and not from setChecked, so showing a stored mode on the radio
    // buttons does not start the timer or send anything.
    connect(RadioNoMod, &QRadioButton::clicked, this, [this] { RadioNoModClick(); });
    connect(RadioAM, &QRadioButton::clicked, this, [this] { RadioAMClick(); });
    connect(RadioFM, &QRadioButton::clicked, this, [this] { RadioFMClick(); });
    connect(RadioPulse, &QRadioButton::clicked, this, [this] { RadioPulseClick(); });
    connect(EModFreq, &QLineEdit::textChanged, this, [this] { EModFreqChange(); });
    connect(EModFreq, &QLineEdit::editingFinished, this, [this] { EModFreqChange(); });
    connect(EAM, &QLineEdit::textChanged, this, [this] { EAMChange(); });
    connect(EFM, &QLineEdit::textChanged, this, [this] { EFMChange(); });
    connect(TrackRate, &QSlider::valueChanged, this, [this] { TrackRateChange(); });
    connect(TrackDC, &QSlider::valueChanged, this, [this] { TrackDCChange(); });
    connect(TrackLow, &QSlider::valueChanged, this, [this] { TrackLowChange(); });
    connect(CMon, &QCheckBox::toggled, this, [](bool on) { Sweep.ModPDMon = on; });
    connect(TSGA, &QTimer::timeout, this, [this] { TSGATimer(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    // The controls start from the settings' values.
    Instrument.FillingControls = true;
    // With FillingControls set, TrackTXLChange and TrackLowChange return at once. Otherwise
    // placing the sliders would send a level and overwrite Sweep.ModPN_Low.
    TrackTXL->setValue(AttCodeToLevel(Sweep.SigGenAmp));
    TrackLow->setValue(LowLevelSliderMin);
    Instrument.FillingControls = false;
    // The rate has to come before the duty cycle: its handler sets TrackDC's maximum, and the next
    // line takes half of that. TrackRateChange does not look at FillingControls.
    TrackRate->setValue(500);
    TrackDC->setValue(TrackDC->maximum() / 2);
    // setValue emits nothing when the value stays the same, so the direct call makes sure that the
    // codes, the labels and the duty range are set in any case.
    TrackRateChange();
    // TrackLowChange was held back while the slider was placed, so the label is filled here, from
    // the setting and not from the slider.
    UpdateLowLevelLabel();
    ShowModulationSettings();
    UpdateFrequencyMemoryCaptions();
}

void TFormMain::LayoutSigGenPanels() {
    // A resize can come while the window is still creating its controls; without the meter's group
    // there is nothing to lay out yet.
    if (!GroupFMeter) return;
    const auto place = [this](QWidget* panel, int32_t corner) {
        // Corners 1 and 3 are on the right, 2 and 3 at the bottom. In a client area of 1000 by 700
        // the generator panel, 300 by 392, goes to left 1000 - 300 - 8 = 692 for corner 1 and to
        // top 700 - 392 - 70 = 238 for corner 2.
        const int left = corner == 1 || corner == 3 ? Client->width() - panel->width() - PanelMargin : PanelMargin;
        const int top = corner >= 2 ? Client->height() - panel->height() - PanelBottomClearance : PanelTopClearance;
        // In a small window the sums turn negative: a height of 400 gives 400 - 392 - 70 = -62.
        // The panel then starts at 0, so its upper left part stays reachable.
        panel->move(std::max(left, 0), std::max(top, 0));
        panel->raise();
    };
    place(GroupSigGen, Sweep.SigGenPos);
    place(GroupFMeter, Sweep.FMeterPos);
}

// Called through ConnectToggle, so the item still has its state from before the click: checked
// means that the panel is open and is to be closed. The frequency meter and FPower are hidden in
// either case.
void TFormMain::SignalGeneratorClick() {
    if (App.InstrumentType < BuiltInModelFirst) return;
    FrequencyMeter->setChecked(false);
    GroupFMeter->hide();
    FPower->hide();
    if (SignalGenerator->isChecked()) {
        RG_OFFClick();
        SignalGenerator->setChecked(false);
        return;
    }
    GroupSigGen->show();
    SignalGenerator->setChecked(true);
    // While the flag is set, the edits' change handlers return, so filling them neither writes
    // rounded text back to the settings nor beeps.
    Instrument.FillingControls = true;
    const std::array<QRadioButton*, 4> radios{RadioNoMod, RadioAM, RadioFM, RadioPulse};
    radios[size_t(std::clamp(Sweep.ModMode, 0, 3))]->setChecked(true);
    EModFreq->setText(QString::fromStdString(FloatToStr(Sweep.ModFreq)));
    EAM->setText(QString::fromStdString(FloatToStr(Sweep.ModAMi)));
    EFM->setText(QString::fromStdString(FloatToStr(Sweep.ModFM)));
    Instrument.FillingControls = false;
    FormResize();
    WSGChange();
    // Opening the panel does not change the output button. This call brings its caption and
    // colour, the sweep controls and the levels into line with the button's present state.
    SGONClick();
}

// Closes the panel, switches the output off and prepares the instrument for sweeps again. It
// serves the OFF item, the closing click in SignalGeneratorClick and SwitchSignalGeneratorOff.
void TFormMain::RG_OFFClick() {
    EnableSweepControls(true);
    GroupSigGen->hide();
    SignalGenerator->setChecked(false);
    SGON->setChecked(false);
    // setChecked emits no clicked signal, so the handler is called directly. It has to come after
    // the button is unchecked, because it reads the button to choose its branch.
    SGONClick();
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen) {
        // The instrument goes back to the state in which sweeps expect it.
        try {
            if (!App.StartingUp) BuildUSBSegments();
            StopUSBSweep();
            LoadUSBDevice();
            SendUSBIdleSegment();
            StopUSBSweep();
            SendUSBPowerLevels();
        } catch (const EUSBError& e) {
            // A failure at one step skips the remaining ones and is shown in the status line. The
            // lines after this block still run, so the controls are enabled and the reload is
            // requested anyway.
            ShowStatus(e.what());
        }
    }
    // Set whether or not the steps above ran or succeeded.
    Sweep.USBReloadNeeded = true;
    EnableSweepControls(true);
    UpdateTXLevelLabels();
}

// Applies the state the button already has, whether a click or code set it; it does not toggle the
// button. Callers set the button first and then call this.
void TFormMain::SGONClick() {
    const bool down = SGON->isChecked();
    SetSigGenLO(LO_on->isChecked());
    EnableSweepControls(!down);
    ApplySignalGeneratorFrequencies(SelectClockMultipliers);
    InvalidateModulationCache();
    // Without modulation no ticks are needed: the frequency and the levels sent below are enough.
    // A tick comes from the event loop, so the first one cannot arrive before this handler has
    // finished.
    if (down && Sweep.ModMode > 0)
        TSGA->start();
    else
        TSGA->stop();
    QPalette palette = SGON->palette();
    if (down) {
        PrepareSigGenOutput(GenThru->isChecked());
        SGON->setText("ON");
        palette.setColor(QPalette::ButtonText, Qt::darkGreen);
        SGON->setPalette(palette);
        // Programs what the edit shows, with the output now counted as on, because SigGenOutputOn
        // reads the button. The levels follow after the frequency.
        WSGChange();
        SetUSBPowerLevels(Sweep.SigGenAmp, Sweep.SigGenLOAmp);
        return;
    }
    SGON->setText("OFF");
    palette.setColor(QPalette::ButtonText, Qt::red);
    SGON->setPalette(palette);
    // If the modulation does not stop, SetModulationMode shows the message and closes the window.
    // Its result is not needed here: the levels are set to 0 either way.
    if (Instrument.ModulationAvailable) SetModulationMode(0);
    SetUSBPowerLevels(0, 0);
    SetUSBSwitchBoxAux(0);
}

// Takes the frequency from the edit and programs it. Unreadable text beeps, moves the focus back
// to the edit and leaves the programmed frequency as it was.
void TFormMain::WSGChange() {
    if (Instrument.FillingControls) return;
    double value = 0;
    if (!TryStrToFloat(QStringToAnsi(WSG->text()), value)) {
        WSG->setFocus();
        ErrorBeep();
        return;
    }
    // The value goes out in hertz: 14.2 with a factor of 1e6 is 14200000. An empty status means
    // that there is nothing to report.
    const std::string status = ProgramSigGenFrequency(value * SigGenUnitFactor(), SigGenOutputOn(), LO_on->isChecked());
    if (!status.empty()) ShowStatus(status);
}

// Serves EModFreq, EAM and EFM as well, through the hooks made in CreateSigGenControls; sender is
// the edit that got the key.
void TFormMain::WSGKeyPress(QObject* sender, char& key) { FilterKey(sender, key, 2); }

// Works from the text in the edit, not from Sweep.SigGenFreq. The step is in hertz whatever unit
// is chosen.
void TFormMain::StepSigGenFrequency(double deltaHz) {
    double value = 0;
    if (!TryStrToFloat(QStringToAnsi(WSG->text()), value)) {
        WSG->setFocus();
        ErrorBeep();
        return;
    }
    double f = 0;
    // When no stepped frequency is returned, the edit and the output stay as they are.
    if (!SteppedFrequency(value, SigGenUnitFactor(), deltaHz, f)) return;
    // Nothing is programmed here directly: the new text makes WSGChange do it. With a factor of
    // 1e6, an f of 14201000 is written as 14.201.
    WSG->setText(QString::fromStdString(FloatToStr(f / SigGenUnitFactor())));
}

// The wheel uses the increment picked in the menu, while the buttons below have fixed steps of 1
// MHz, 1 kHz and 1 Hz.
void TFormMain::WSGMouseWheelUp() { StepSigGenFrequency(Sweep.SigGenWheelStep); }
void TFormMain::WSGMouseWheelDown() { StepSigGenFrequency(-Sweep.SigGenWheelStep); }
void TFormMain::BMPClick() { StepSigGenFrequency(1e6); }
void TFormMain::BMMClick() { StepSigGenFrequency(-1e6); }
void TFormMain::BKPClick() { StepSigGenFrequency(1e3); }
void TFormMain::BKMClick() { StepSigGenFrequency(-1e3); }
void TFormMain::BHPClick() { StepSigGenFrequency(1); }
void TFormMain::BHMClick() { StepSigGenFrequency(-1); }

void TFormMain::CSGUChange() {
    // The carrier stays; only its text changes unit.
    WSG->setText(QString::fromStdString(FloatToStr(Sweep.SigGenFreq / SigGenUnitFactor())));
}

void TFormMain::RG0Click(int index) {
    if (index < 0 || index >= int(SigGenIncrements.size())) return;
    Sweep.SigGenWheelStep = SigGenIncrements[size_t(index)];
    RG[size_t(index)]->setChecked(true);
}

// With the output off this only stores the mode, stops the timer and drops the cached modulation.
// With it on, the modulation is stopped first and then the levels and the frequency are sent again
// for the plain carrier.
void TFormMain::RadioNoModClick() {
    Sweep.ModMode = 0;
    TSGA->stop();
    InvalidateModulationCache();
    if (!SigGenOutputOn()) return;
    if (Instrument.ModulationAvailable) SetModulationMode(0);
    SetUSBPowerLevels(Sweep.SigGenAmp, Sweep.SigGenLOAmp);
    WSGChange();
}

void TFormMain::RadioAMClick() {
    // The mode numbers follow the order of the radios arrays in SignalGeneratorClick and
    // ShowModulationSettings: 0 none, 1 AM, 2 FM, 3 pulse.
    Sweep.ModMode = 1;
    // Nothing is sent from the click itself; the next tick does that. With the output off the mode
    // is just stored, and SGONClick starts the timer later.
    if (SigGenOutputOn()) TSGA->start();
}

void TFormMain::RadioFMClick() {
    Sweep.ModMode = 2;
    if (SigGenOutputOn()) TSGA->start();
}

void TFormMain::RadioPulseClick() {
    Sweep.ModMode = 3;
    if (SigGenOutputOn()) TSGA->start();
}

// A number from a modulation edit into a setting; an unreadable one beeps and keeps the setting.
static bool ReadModulationEdit(QLineEdit* edit, double& value) {
    // While code fills the edits their text comes from the settings, so it is not read back.
    // Returning false leaves the caller's setting alone.
    if (Instrument.FillingControls) return false;
    if (TryStrToFloat(QStringToAnsi(edit->text()), value)) return true;
    edit->setFocus();
    ErrorBeep();
    return false;
}

void TFormMain::EModFreqChange() {
    double value = 0;
    if (ReadModulationEdit(EModFreq, value)) Sweep.ModFreq = value;
}

void TFormMain::EAMChange() {
    double value = 0;
    if (!ReadModulationEdit(EAM, value)) return;
    Sweep.ModAMi = value;
    UpdateAMDepth();
}

void TFormMain::EFMChange() {
    double value = 0;
    if (ReadModulationEdit(EFM, value)) Sweep.ModFM = value;
}

// The rate code is also the top of the duty slider's range, so a duty setting counts in steps of
// the current rate code. At a code of 400 a slider value of 200 is half the range.
void TFormMain::TrackRateChange() {
    Sweep.PulseRateCode = PulseRateCodeAt(TrackRate->value(), TrackRate->maximum());
    LRate->setText(AnsiToQString(PulseRateText(Sweep.PulseRateCode)));
    TrackDC->setMaximum(Sweep.PulseRateCode);
    // Called even if the slider did not move, since the duty text depends on the maximum too. If
    // the new maximum is below the old value, Qt has already pulled the slider down: 300 becomes
    // 200 when the maximum falls from 400 to 200.
    TrackDCChange();
}

void TFormMain::TrackDCChange() {
    Sweep.PulseDutyCode = TrackDC->value();
    LDC->setText(AnsiToQString(DutyCycleText(TrackDC->value(), TrackDC->maximum())));
}

void TFormMain::TrackLowChange() {
    if (Instrument.FillingControls) return;
    Sweep.ModPN_Low = LowLevelCodeAt(TrackLow->value());
    // The next tick sends every setting again.
    Sweep.ModulationCache.ModMode = -1;
    UpdateLowLevelLabel();
}

// Reads the code in Sweep rather than the slider, so the label is right even when the slider was
// placed with its handler held back.
void TFormMain::UpdateLowLevelLabel() { LLow->setText(AnsiToQString(LowLevelText(Sweep.ModPN_Low))); }

void TFormMain::TrackTXLChange() {
    // rl1Click depends on this return: it places the slider and then sends the stored code itself.
    if (Instrument.FillingControls) return;
    ApplySigGenLevel(LevelSliderToCode(TrackTXL->value()), SigGenOutputOn(), SpeedButtonSweep->isChecked());
}

void TFormMain::TSGATimer() {
    if (!ModulationTickDue(SigGenOutputOn())) return;
    // Stopped while sending, so that no further tick can come in if the sending runs an event
    // loop, as the message box in SetModulationMode does.
    TSGA->stop();
    // A failed sending leaves the timer off. It runs again when the output is switched on with a
    // modulation chosen, or when a modulation's radio button is clicked with the output on.
    if (SendModulationChanges(*SigGenView)) TSGA->start();
}

bool TFormMain::SetModulationMode(int32_t mode) {
    // After one failure each later call ends here, without a second message or another wait for
    // the instrument.
    if (Sweep.SigGenFailed) return false;
    // A negative result means that the modulation did not stop; zero and above is success.
    if (WaitUSBModulationStopped(mode) >= 0) return true;
    ShowMessage(StopFailedText);
    // Set before close, so a request made while the window is closing returns at once.
    Sweep.SigGenFailed = true;
    TSGA->stop();
    if (TSettingsSaver* saver = SettingsSaver()) saver->SaveAllSettings();
    close();
    return false;
}

// ConnectToggle has restored the state from before the click, so inverting it gives the state the
// user asked for. Nothing is sent here: WSGChange, SGONClick and the timer's view read the mark
// when they need it.
void TFormMain::LO_onClick() { LO_on->setChecked(!LO_on->isChecked()); }

void TFormMain::GenThruClick() {
    // Clicking the item that is already checked would uncheck it, so both marks are set outright.
    // The choice takes effect when SGONClick passes it to PrepareSigGenOutput.
    GenThru->setChecked(true);
    GenRefl->setChecked(false);
}

void TFormMain::GenReflClick() {
    GenThru->setChecked(false);
    GenRefl->setChecked(true);
}

void TFormMain::SF1Click(int n) {
    StoreSigGenFrequencyMemory(n);
    UpdateFrequencyMemoryCaptions();
}

void TFormMain::RF1Click(int n) {
    double f = 0;
    // Recalling only writes the edit, in the current unit; WSGChange then programs the frequency.
    // If no frequency is returned for the memory, the edit stays as it is.
    if (SigGenFrequencyMemory(n, f)) WSG->setText(QString::fromStdString(FloatToStr(f / SigGenUnitFactor())));
}

void TFormMain::sl1Click(int n) {
    StoreSigGenLevelMemory(n);
    UpdateFrequencyMemoryCaptions();
}

void TFormMain::rl1Click(int n) {
    int32_t code = 0;
    if (!SigGenLevelMemory(n, code)) return;
    // Without the flag the slider's handler would send a code worked out from the slider position,
    // which need not be exactly the stored one.
    Instrument.FillingControls = true;
    TrackTXL->setValue(AttCodeToLevel(code));
    Instrument.FillingControls = false;
    // Sent like a move of the slider, so the output has the level the panel shows.
    ApplySigGenLevel(code, SigGenOutputOn(), SpeedButtonSweep->isChecked());
}

void TFormMain::hlresClick() {
    hlres->setChecked(!hlres->isChecked());
    // These are the two values the item switches between. ShowModulationSettings takes anything
    // above 10 as high resolution, so a changed pair has to keep to that limit.
    Sweep.SigGenAmpRes = hlres->isChecked() ? 1000 : 10;
    UpdateTXLevelLabels();
}

// The generator panel's place: 0 top left, 1 top right, 2 bottom left, 3 bottom right; the
// menu item of that place alone checked.
void TFormMain::SetSigGenPosition(int32_t position) {
    // Stored before FormResize, because LayoutSigGenPanels reads the corner from Sweep.SigGenPos.
    Sweep.SigGenPos = position;
    const std::array<QAction*, 4> items{opLeft1, opRight1, BottomLeft1, BottomRight1};
    for (size_t k = 0; k < items.size(); ++k) items[k]->setChecked(int32_t(k) == position);
    FormResize();
}

// The numbers must agree with the corners in LayoutSigGenPanels and with the order of
// generatorCorners in ShowLoadedSettings, which calls these handlers by index.
void TFormMain::opLeft1Click() { SetSigGenPosition(0); }
void TFormMain::opRight1Click() { SetSigGenPosition(1); }
void TFormMain::BottomLeft1Click() { SetSigGenPosition(2); }
void TFormMain::BottomRight1Click() { SetSigGenPosition(3); }

void TFormMain::Button2Click() {
    int32_t mode = 0;
    if (!TryStrToInt(QStringToAnsi(EModStart->text()), mode)) {
        EModStart->setFocus();
        ErrorBeep();
        return;
    }
    // The frequency, amplitude, AM degree and an FM degree of 0 go out before the modulation
    // starts. This path sends them directly, without the timer.
    SendModFrequency();
    SetUSBAMAmplitude(Sweep.SigGenAmp);
    SetUSBAMDegree(AMDegreeWord(true, Sweep.AMDepth, Core.DDS2Amp));
    SetUSBFMDegree(0);
    StartUSBModulation(mode);
}

void TFormMain::Button3Click() {
    ShowStatus("stopping");
    // Waits for the stop and shows the resulting number. Unlike in SetModulationMode, a negative
    // result is only displayed and does not close the window.
    ShowStatus(IntToStr(WaitUSBModulationStopped(0)));
}

void TFormMain::ShowModulationSettings() {
    // Without the flag, filling WSG would program the instrument and filling the other edits would
    // write their text back into the settings.
    Instrument.FillingControls = true;
    const std::array<QRadioButton*, 4> radios{RadioNoMod, RadioAM, RadioFM, RadioPulse};
    // The clamp keeps a mode outside 0 to 3 from indexing past the array: a 7 selects Pulse, a -1
    // none. Sweep.ModMode itself is not corrected.
    radios[size_t(std::clamp(Sweep.ModMode, 0, 3))]->setChecked(true);
    EModFreq->setText(QString::fromStdString(FloatToStr(Sweep.ModFreq)));
    EAM->setText(QString::fromStdString(FloatToStr(Sweep.ModAMi)));
    EFM->setText(QString::fromStdString(FloatToStr(Sweep.ModFM)));
    WSG->setText(QString::fromStdString(FloatToStr(Sweep.SigGenFreq / SigGenUnitFactor())));
    CMon->setChecked(Sweep.ModPDMon);
    hlres->setChecked(Sweep.SigGenAmpRes > 10);
    Instrument.FillingControls = false;
}

// The save and recall items of a memory share one caption, so this runs after each store as well
// as after the settings are shown.
void TFormMain::UpdateFrequencyMemoryCaptions() {
    for (int n = 1; n <= 9; ++n) {
        const QString frequency = AnsiToQString(FrequencyMemoryCaption(n, Sweep.SigGenFreqMemories[size_t(n)]));
        SF[size_t(n)]->setText(frequency);
        RF[size_t(n)]->setText(frequency);
        const QString level = AnsiToQString(LevelMemoryCaption(n, Sweep.SigGenLevelMemories[size_t(n)]));
        sl[size_t(n)]->setText(level);
        rl[size_t(n)]->setText(level);
    }
}

// Takes the same path as the OFF item, including the return of an open USB instrument to its sweep
// state.
void TFormMain::SwitchSignalGeneratorOff() { RG_OFFClick(); }

}  // namespace quib
