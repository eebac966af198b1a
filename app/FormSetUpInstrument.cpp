// The interface and instrument tabs: interface choice, model and its preset, injection, S11
// polarity, test set, custom sweep scheme, the DDS chips' types, clocks and multipliers, the
// clock calibration and the instrument profiles.
#include "app/FormSetUp.h"

#include "app/DDSClockRules.h"
#include "app/FormMain.h"
#include "app/InstrumentProfiles.h"
#include "app/SetupRules.h"
#include "calibration/CalibrationView.h"
#include "calibration/MasterCal.h"
#include "calibration/UDeembed.h"
#include "core/FrequencyPlan.h"
#include "core/MultiplierFiles.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "instrument/SoundDevices.h"
#include "instrument/USBDevices.h"
#include "instrument/USBSweepLoad.h"
#include "instrument/UUSB.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace quib {

namespace {

// The state keeps clocks in Hz while the edits and messages show MHz, so 30e6 becomes the text for
// 30.
std::string MHzText(double hz) { return FloatToStr(hz / 1e6); }

// Changes one colour in a copy of the label's palette. Turning red off takes the colour of the
// style's standard palette, not a remembered earlier one.
void SetLabelRed(QLabel* label, bool red) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, red ? QColor(Qt::red) : label->style()->standardPalette().color(QPalette::WindowText));
    label->setPalette(palette);
}

}  // namespace

// Says nothing about whether the device is open; code that needs an open device tests
// Instrument.USBDeviceOpen as well.
bool TFormSetUp::IsUSBReady() const { return Instrument.USBDeviceFound && !Instrument.USBTrafficBlocked; }

// ---- Refresh of the instrument tab --------------------------------------------------------------

void TFormSetUp::RefreshInstrumentTab() {
    // DDS types, clocks and multipliers.
    ComboBox1->setCurrentIndex(std::min<int>(Core.DDS1Type, 2));
    // A type code above 2 is shown as entry 2, and the stored type is not changed by this.
    ComboBox3->setCurrentIndex(std::min<int>(Core.DDS2Type, 2));
    SetEditText(Edit1, MHzText(Core.DDS1Clock));
    SetEditText(Edit3, MHzText(Core.DDS2Clock));
    // The entry is appended while the list still ends just before AutoMultiplierIndex. It then
    // takes that very index, and a later refresh finds a longer list and adds no second one.
    for (QComboBox* combo : {ComboBox5, ComboBox6})
        if (combo->count() == AutoMultiplierIndex) combo->addItem("auto");
    CLOXout->setVisible(Core.DDS1Type == DDSTypeAD9951);
    CRFXout->setVisible(Core.DDS2Type == DDSTypeAD9951);

    // The list is rebuilt on each refresh because AutoPremultAvailable decides whether the last
    // entry exists. The loop includes ExternalPremultiplierIndex, so "auto" lands one place after
    // it.
    ComboPre->clear();
    for (int i = 0; i <= ExternalPremultiplierIndex; ++i) ComboPre->addItem(AnsiToQString(PremultiplierItemText(i)));
    if (Instrument.AutoPremultAvailable) ComboPre->addItem("auto");
    // An index outside the rebuilt list is not applied; the selection then stays on the first
    // entry, which Qt picks when an empty combo box is filled.
    if (Core.PremultiplierIndex >= 0 && Core.PremultiplierIndex < ComboPre->count())
        ComboPre->setCurrentIndex(Core.PremultiplierIndex);
    // With the flag set, ComboPreChange applies the premultiplier and its labels but returns
    // before it opens the multiplier window or replaces the clocks with the remembered ones.
    UpdatingControls = true;
    ComboPreChange();
    UpdatingControls = false;

    // Multipliers 1 to 20 sit at entries 0 to 19, so 6 selects entry 5. The clamp shows a stored 0
    // as entry 0 and a stored 25 as entry 19.
    ComboBox5->setCurrentIndex(Sweep.DDSAutoMult ? AutoMultiplierIndex : std::clamp(Core.DDS1Mult, 1, 20) - 1);
    ComboBox6->setCurrentIndex(Sweep.DDSAutoMult ? AutoMultiplierIndex : std::clamp(Core.DDS2Mult, 1, 20) - 1);
    if (Sweep.DDSAutoMult || Core.AutoPremultiplier) {
        LClockLO->setText("=> clock = auto");
        LClockRF->setText("=> clock = auto");
    } else {
        ShowEffectiveClocks();
    }

    // Injection, model, and the model the interface detected.
    ComboInjection->setCurrentIndex(Core.LOInjection < 0 ? 1 : 0);
    // The handler is called directly, so a refresh also recomputes the frequency plan and grid and
    // marks the USB sweep for reloading.
    ComboInjectionChange();
    if (App.InstrumentType >= BuiltInModelFirst && App.InstrumentType < ComboQUIB_->count())
        ComboQUIB_->setCurrentIndex(App.InstrumentType);
    // A parallel port counts as reached by its mode alone; the USB interface counts once its
    // device is open.
    const bool reached = IsParallelPortControl(App.ControlMode) || Instrument.USBDeviceOpen;
    if (reached && Instrument.PreviousInstrumentType != App.InstrumentType &&
        App.InstrumentType >= BuiltInModelFirst && App.InstrumentType <= BuiltInModel3) {
        // The model the interface detected gets its preset once.
        ComboQUIB_->setCurrentIndex(App.InstrumentType);
        // No model has this code: the change handler takes the combo's model as a new one.
        App.InstrumentType = InstrumentTypeLibraryFirst;
        ComboQUIB_Change();
        // Recording the model here is what makes the preset a single event: the next refresh finds
        // both values equal and skips this block.
        Instrument.PreviousInstrumentType = App.InstrumentType;
    }

    // The custom sweep scheme, B values in MHz.
    GroupCSweep->setVisible((App.OperationMode == OperationModeSpectrumAnalyzer && App.SASubMode == 2) ||
                            (App.OperationMode != OperationModeSpectrumAnalyzer && Sweep.OfsSweepMode == 1));
    // Pairs each edit with its slot in Core.OffsetPlan. Slots 1 and 4 are held in Hz and divided
    // by 1e6 for display, so a stored 2e6 shows as 2. The pairs must agree with those the edits'
    // own change handlers pass to CustomSchemeChange.
    const std::array<std::pair<QLineEdit*, int>, 6> scheme{
        {{ERA, 3}, {ERB, 4}, {ERC, 5}, {ELA, 0}, {ELB, 1}, {ELC, 2}}};
    for (const auto& [edit, index] : scheme) {
        const double value = Core.OffsetPlan[size_t(index)];
        SetEditText(edit, FloatToStr(index == 1 || index == 4 ? value / 1e6 : value));
    }
}

// Both combos are set from the state before their handlers write the same choice back.
// ComboTestBoxChange therefore sees no change of availability and leaves the calibration valid.
void TFormSetUp::RefreshTestSet() {
    // Entry 0 means no test set, 1 a test set, 2 a test set in automatic mode. The automatic flag
    // counts only with a test set: without one entry 0 is chosen, and the handler then clears the
    // flag.
    ComboTestBox->setCurrentIndex(App.TestSetAvailable ? 1 + (App.TestSetAuto ? 1 : 0) : 0);
    ComboControlTestBox->setCurrentIndex(App.ControlTestSet ? 1 : 0);
    ComboTestBoxChange();
    ComboControlTestBoxChange();
}

// Either automatic mode means that no single clock can be shown, so both labels get the automatic
// text. Otherwise each label is worked out from its chip's multiplier and clock and the shared
// premultiplier.
void TFormSetUp::ShowEffectiveClocks() {
    if (Sweep.DDSAutoMult || Core.AutoPremultiplier) {
        LClockLO->setText(AutoClockText);
        LClockRF->setText(AutoClockText);
        return;
    }
    LClockLO->setText(AnsiToQString(EffectiveClockText(Core.DDS1Mult, Core.DDS1Clock, Core.Premultiplier)));
    LClockRF->setText(AnsiToQString(EffectiveClockText(Core.DDS2Mult, Core.DDS2Clock, Core.Premultiplier)));
}

// ---- Interface ---------------------------------------------------------------------------------

void TFormSetUp::R0Click() {
    // The last case is the fallback: when neither parallel port choice is checked, the mode is
    // USB.
    const int32_t mode = R0->isChecked()   ? ControlModeLPT0
                         : R1->isChecked() ? ControlModeLPT1
                                           : ControlModeUSB;
    // Choosing the mode already in force must end here, or the interface would be reopened and the
    // form set up again for nothing.
    if (mode == App.ControlMode) return;
    App.ControlMode = mode;
    if (IsParallelPortControl(mode) && Instrument.USBDeviceOpen) CloseUSBDevice();
    if (mode == ControlModeUSB) {
        // The timing is recomputed before the segments are built. The grid is refilled at this
        // point if a device is already open, while the segments and the reload mark are prepared
        // even without one.
        RecomputeSweepTiming();
        if (Instrument.USBDeviceOpen) FillFrequencyGrid();
        BuildUSBSegments();
        Sweep.USBReloadNeeded = true;
    }
    Instrument.SoundDevice = QStringToAnsi(ComboAudioDevice->currentText());
    // The device numbers are looked up again from the names now selected, and the auxiliary one is
    // touched only while that input is available.
    Instrument.MainDeviceID = FindWaveInDevice(Instrument.SoundDevice, 2);
    if (App.AuxAudioAvailable) {
        Instrument.AuxSoundDevice = QStringToAnsi(ComboAuxAudioDevice->currentText());
        Instrument.AuxDeviceID = FindWaveInDevice(Instrument.AuxSoundDevice, 1);
    }
    if (Instrument.LPTDriverReady && R0->isChecked()) UpdateLPTStatusLights();
    // While controls are being filled from code, the mode and the audio devices above are taken
    // over, but the tabs and the interface stay as they are.
    if (UpdatingControls) return;

    SetTabShown(TabCal, mode == ControlModeLPT0);
    SetTabShown(TabUSB, mode == ControlModeUSB);
    ReopenInterface();
    // The open flag is read after ReopenInterface, so the power setting goes out only if a device
    // is open at this point. Energy modes above 0 become 1, the rest 0.
    if (mode == ControlModeUSB && Instrument.USBDeviceOpen)
        SetUSBPower(Instrument.USB_EnergyMode > 0 ? 1 : 0);
    PanelLPT1->setVisible(IsParallelPortControl(mode));
    PanelLPT2->setVisible(IsParallelPortControl(mode));
    // The auxiliary input needs the USB interface.
    if (IsParallelPortControl(mode)) App.AuxAudioAvailable = false;
    ComboInjection->setEnabled(true);
    // Must follow the line that clears AuxAudioAvailable for a parallel port, since the tab's
    // visibility is taken from that flag.
    SetTabShown(TabAuxAudioLevel, App.AuxAudioAvailable);
    FormCreate();
}

// Selects the matching choice from code and then runs the shared handler. Should the choice's own
// signal have run that handler already, the second call ends at its test for an unchanged mode.
// The next two methods work the same way.
void TFormSetUp::L0Click() {
    R0->setChecked(true);
    R0Click();
}

void TFormSetUp::L1Click() {
    R1->setChecked(true);
    R0Click();
}

void TFormSetUp::L2Click() {
    R2->setChecked(true);
    R0Click();
}

// ---- Model and presets ---------------------------------------------------------------------------

void TFormSetUp::ComboQUIB_Change() {
    // During such an update the premultiplier is applied first, still under the old model, because
    // App.InstrumentType changes only in ComboQUIBChange further down.
    if (UpdatingControls) ComboPreChange();
    const int32_t selected = ComboQUIB_->currentIndex();
    if (selected != App.InstrumentType) {
        // The tables in memory still belong to the old model here, so they are saved before the
        // load below brings in those of the new one. A failed save is reported but does not stop
        // the change of model.
        if (App.InstrumentType > BuiltInModel0 && !SaveMultiplierTableFiles())
            ShowStatus("Error: the clock-multiplier tables could not be saved!");
        if (ComboPre->currentIndex() < 0) {
            ComboPre->setCurrentIndex(1);
            ComboPreChange();
        }
        if (selected == 2 || selected == 3) {
            // With a device the clocks stay as the device delivered them.
            if (!IsUSBReady()) {
                // The two handlers carry the clock into Core, unless UpdatingControls is set; they
                // then refresh just the clock labels.
                const char* clock = selected == 2 ? "35.9" : "12";
                Edit3->setText(clock);
                Edit3Change();
                Edit1->setText(clock);
                Edit1Exit();
            }
            // Model 2 goes to entry 1 and model 3 keeps the index in use. ComboPreChange still
            // tests the old model here and does nothing if that is BuiltInModel2 or lower; the
            // selection made here is then picked up when the preset calls it again.
            const int32_t index = selected == 2 ? 1 : Core.PremultiplierIndex;
            if (index >= 0 && index < ComboPre->count()) ComboPre->setCurrentIndex(index);
            ComboPreChange();
        }
    }
    // Makes the selected model the current one and applies its preset. The table loading,
    // overclock check and reset button below all depend on the new model, so they come after it.
    ComboQUIBChange();
    LoadMultiplierTableFiles();
    CheckOverclock();
    if (FormMain) FormMain->HardresetDDS1->setVisible(App.EnableReset && App.InstrumentType == BuiltInModel3);
    SelectMultiplierTable();
    // Cleared whatever its value was on entry: a caller that had set the flag must set it again if
    // it still needs it after this call.
    UpdatingControls = false;
}

// The preset runs only when the selection differs from the model in force, so repeated calls do
// not overwrite settings. No selection, index -1, keeps the model, and indexes from 3 up share the
// last preset.
void TFormSetUp::ComboQUIBChange() {
    const int32_t index = ComboQUIB_->currentIndex();
    if (index >= 0 && index != App.InstrumentType) {
        // Must come before the preset, because ComboPreChange, which a preset may call, tests
        // App.InstrumentType.
        App.InstrumentType = index;
        switch (index) {
            case 0: QUIB10(); break;
            case 1: QUIB20(); break;
            case 2: QUIB2x(); break;
            default: QUIB30(); break;
        }
    }
    // Worked out on each call, also when the model is unchanged, because the RF chip's type may
    // have changed since.
    const bool crystalOut = App.InstrumentType == BuiltInModel1 && Core.DDS2Type == DDSTypeAD9951;
    CRFXout->setVisible(crystalOut);
    CLOXout->setVisible(crystalOut);
}

namespace {

// What the four presets set; "keep" leaves a control as it is.
struct TPreset {
    int type;            // both DDS types
    // ApplyPreset tests rfMult alone, so both multipliers are given or both are 0.
    int loMult, rfMult;  // 0: keep
    const char* rfClock;  // nullptr: keep
    // Set under the test for rfClock, so the two texts are given together or left null together.
    // Both are in MHz, as the edits expect.
    const char* loClock;
    bool fixedHardware;  // the type, clock and multiplier controls are disabled
    bool speedLevel;
    bool highInjection;  // set high side injection
    int crystalOut;      // 0 keep, 1 RF box checked, 2 both unchecked and hidden
    int s11;             // 0 "S11 = low", 1 "S11 = high", 2 the device's polarity when ready, else low
    bool controlByte;    // RF level bits cleared
    bool premultiplier;  // the premultiplier controls are shown
};

constexpr TPreset Presets[4] = {
    {DDSTypeAD9851, 6, 6, "29.970703125", "30", true, true, true, 0, 1, false, false},
    {DDSTypeAD9951, 19, 20, "35.905706", "35.905706", true, false, true, 1, 0, true, false},
    {DDSTypeAD9951, 0, 0, nullptr, nullptr, false, false, false, 2, 2, true, false},
    {DDSTypeAD9951, 0, 0, nullptr, nullptr, false, false, false, 2, 2, true, true},
};

}  // namespace

// Sets the controls and then calls their handlers, so a preset passes the same checks as a user's
// input and the state follows the controls.
void TFormSetUp::ApplyPreset(int model) {
    const TPreset& p = Presets[model];
    const std::initializer_list<QWidget*> hardware{ComboBox1, ComboBox3, ComboBox5, ComboBox6, Edit1, Edit3};
    for (QWidget* w : hardware) w->setEnabled(true);
    ComboBox1->setCurrentIndex(p.type);
    ComboBox3->setCurrentIndex(p.type);
    // The types go in before the multipliers, because MultiplierChange judges a multiplier by the
    // stored type. The RF handler may still see the LO chip's old type and warn of a mix; the LO
    // handler after it clears the status and compares the new types.
    ComboBox3Change();
    ComboBox1Change();
    if (p.rfMult > 0) {
        // A multiplier sits one entry below its value: 20 selects entry 19.
        ComboBox6->setCurrentIndex(p.rfMult - 1);
        ComboBox6Change();
        ComboBox5->setCurrentIndex(p.loMult - 1);
        ComboBox5Change();
    }
    if (p.rfClock) {
        Edit3->setText(p.rfClock);
        Edit3Change();
        Edit1->setText(p.loClock);
        Edit1Exit();
    }
    // Also releases the fields when the user goes from a model with fixed hardware to one without.
    for (QWidget* w : hardware) w->setEnabled(!p.fixedHardware);
    BSave->setVisible(!p.fixedHardware);
    BLoad->setVisible(!p.fixedHardware);
    SpeedLevel->setVisible(p.speedLevel);
    if (p.speedLevel) {
        SpeedLevel->setChecked(false);
        SpeedLevel->setText("low RF level");
        App.RFLevel = 0;
    }
    if (p.highInjection) {
        ComboInjection->setCurrentIndex(0);
        ComboInjectionChange();
    }
    if (p.crystalOut == 1) {
        CRFXout->setChecked(true);
        // In Qt, setChecked does not emit clicked, so the handler is called here to carry the new
        // state into Core and to the chips.
        CRFXoutClick();
    } else if (p.crystalOut == 2) {
        CRFXout->setChecked(false);
        CRFXoutClick();
        CLOXout->setChecked(false);
        CLOXoutClick();
        CRFXout->hide();
        CLOXout->hide();
    }
    // For setting 2, high needs both a ready device and a polarity flag that is already set.
    // Without a ready device the result is low, and the handler below then clears
    // App.ControlS11S21.
    const bool high = p.s11 == 1 || (p.s11 == 2 && IsUSBReady() && App.ControlS11S21);
    ComboControlS11->setCurrentIndex(high ? 1 : 0);
    ComboControlS11Change();
    if (p.controlByte) {
        // Keeps the lower five bits and clears the upper three, so 0x25 becomes 0x05. This matches
        // the zero put in App.RFLevel.
        Core.ControlByte &= 0x1F;
        App.RFLevel = 0;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ComboPre, Label15, Label26}) w->setVisible(p.premultiplier);
    if (p.premultiplier) {
        UpdatingControls = true;
        ComboPreChange();
        UpdatingControls = false;
    } else {
        // The factor becomes 1 while the index rests on the automatic entry with AutoPremultiplier
        // false. The index alone therefore does not tell whether automatic mode is on; the flag
        // does.
        Core.Premultiplier = 1;
        Core.PremultiplierIndex = AutoPremultiplierIndex;
        Core.AutoPremultiplier = false;
        if (Instrument.LPTDriverReady && IsParallelPortControl(App.ControlMode)) {
            SetS11S21Switch();
            SetDDSFrequencies();
        }
    }
}

void TFormSetUp::QUIB10() { ApplyPreset(0); }
void TFormSetUp::QUIB20() { ApplyPreset(1); }
void TFormSetUp::QUIB2x() { ApplyPreset(2); }
void TFormSetUp::QUIB30() { ApplyPreset(3); }

void TFormSetUp::SpeedLevelClick() {
    // The box is unchecked again before the message, and neither the level nor the control byte
    // changes.
    if (!IsParallelPortControl(App.ControlMode)) {
        SpeedLevel->setChecked(false);
        ShowMessage("USB device does not support power control");
        return;
    }
    const bool high = SpeedLevel->isChecked();
    SpeedLevel->setText(high ? "high RF level" : "low RF level");
    // 32 is 0x20, the bit just above the 0x1F mask. A control byte of 0x05 becomes 0x25 for the
    // high level and returns to 0x05 for the low one.
    App.RFLevel = high ? 32 : 0;
    Core.ControlByte = uint8_t((Core.ControlByte & 0x1F) | App.RFLevel);
    SetDDSFrequencies();
}

// The choice becomes the sign with which the intermediate frequency is added to the RF to get the
// LO. What rests on that frequency is therefore renewed: plan, grid and de-embedding, and the
// master calibration if one is loaded.
void TFormSetUp::ComboInjectionChange() {
    Core.LOInjection = ComboInjection->currentIndex() == 1 ? -1 : 1;
    Sweep.USBReloadNeeded = true;
    UpdateFrequencyPlan();
    FillFrequencyGrid();
    UpdateDeembedding();
    if (!Calibration.MasterCalFreqs.empty()) ActivateMasterCal();
}

void TFormSetUp::ComboControlS11Change() {
    App.ControlS11S21 = ComboControlS11->currentIndex() == 1;
    SetReflectionSwitchCodes();
}

// ---- Test set and custom sweep scheme ------------------------------------------------------------

void TFormSetUp::ComboTestBoxChange() {
    const int index = ComboTestBox->currentIndex();
    const bool available = index > 0;
    // Compared before the flag is overwritten. Adding or removing the test set drops the
    // calibration; switching between entries 1 and 2 keeps it.
    if (available != App.TestSetAvailable) InvalidateCalibration();
    App.TestSetAvailable = available;
    App.TestSetAuto = index == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboControlTestBox, EditDelay, Label17, Label18})
        w->setVisible(available);
}

void TFormSetUp::ComboControlTestBoxChange() {
    App.ControlTestSet = ComboControlTestBox->currentIndex() == 1;
    // The direction line's levels, and the switch box's idle codes 2 - 2 * level.
    const int32_t forwardLevel = App.ControlTestSet ? 1 : 0;
    // Level 1 gives forward code 0 and reverse code 2; level 0 gives 2 and 0. The two codes thus
    // stay opposite.
    App.ForwardSwitchBit = 2 - 2 * forwardLevel;
    App.ReverseSwitchBit = 2 - 2 * (1 - forwardLevel);
}

void TFormSetUp::EditDelayChange() {
    int32_t ms = 0;
    // The delay travels in 15 bits of the option word: a longer one is refused here.
    if (!ReadEditInt(EditDelay, ms) || !IsValidTestSetDelay(ms)) {
        // The delay accepted last stays in force.
        RefuseEdit(EditDelay);
        return;
    }
    App.SwitchDelayMs = ms;
}

// The factor turns the edit's unit into the stored one: 1e6 for the two slots shown in MHz, 1 for
// the others. Text that cannot be read leaves the slot as it was.
void TFormSetUp::CustomSchemeChange(QLineEdit* edit, int planIndex, double unit) {
    double value = 0;
    if (!ReadEditFloat(edit, value)) {
        RefuseEdit(edit);
        return;
    }
    Core.OffsetPlan[size_t(planIndex)] = value * unit;
}

void TFormSetUp::ERAChange() { CustomSchemeChange(ERA, 3, 1); }
void TFormSetUp::ERBChange() { CustomSchemeChange(ERB, 4, 1e6); }
void TFormSetUp::ERCChange() { CustomSchemeChange(ERC, 5, 1); }
void TFormSetUp::ELAChange() { CustomSchemeChange(ELA, 0, 1); }
void TFormSetUp::ELBChange() { CustomSchemeChange(ELB, 1, 1e6); }
void TFormSetUp::ELCChange() { CustomSchemeChange(ELC, 2, 1); }

// ---- DDS types, multipliers, clocks --------------------------------------------------------------

void TFormSetUp::TypeChange(bool lo) {
    QComboBox* combo = lo ? ComboBox1 : ComboBox3;
    QComboBox* other = lo ? ComboBox3 : ComboBox1;
    // No selection, index -1, is taken as type 0.
    const auto type = uint8_t(std::clamp(combo->currentIndex(), 0, 2));
    (lo ? CLOXout : CRFXout)->setVisible(type == DDSTypeAD9951);
    ClearStatus();
    (lo ? Core.DDS1Type : Core.DDS2Type) = type;
    const std::string mix = DDSTypeMixWarning(type, lo ? Core.DDS2Type : Core.DDS1Type);
    if (!mix.empty()) {
        // A mix of types is a warning, not a refusal: the new type is already stored, and the
        // focus moves to the other chip's combo so that it can be changed to match.
        ShowStatus(mix);
        other->setFocus();
    }
    // While controls are being filled, the multiplier is judged again at once against the new
    // type.
    if (UpdatingControls) MultiplierChange(lo);
}

void TFormSetUp::ComboBox1Change() { TypeChange(true); }
void TFormSetUp::ComboBox3Change() { TypeChange(false); }

// Handles both chips. Automatic mode is shared, so entering or leaving it changes the other chip
// too; a fixed multiplier is checked against the chip's type before it is stored.
void TFormSetUp::MultiplierChange(bool lo) {
    QComboBox* combo = lo ? ComboBox5 : ComboBox6;
    QComboBox* other = lo ? ComboBox6 : ComboBox5;
    const int index = combo->currentIndex();
    if (index == AutoMultiplierIndex) {
        Sweep.DDSAutoMult = true;
        other->setCurrentIndex(AutoMultiplierIndex);
        // Both multipliers are held at 1 while automatic mode is on.
        Core.DDS1Mult = 1;
        Core.DDS2Mult = 1;
        LClockLO->setText(AutoClockText);
        LClockRF->setText(AutoClockText);
        CheckOverclock();
        if (!UpdatingControls) ShowMultiplierWindow();
        return;
    }
    // Leaving automatic mode puts the other chip on entry 0, multiplier 1, which is the value Core
    // got when that mode was entered.
    if (other->currentIndex() == AutoMultiplierIndex) other->setCurrentIndex(0);
    // A fixed multiplier does not go with the automatic premultiplier, so the premultiplier first
    // moves to entry 1 and its handler applies it.
    if (ComboPre->currentIndex() == AutoPremultiplierIndex) {
        ComboPre->setCurrentIndex(1);
        ComboPreChange();
    }
    Sweep.DDSAutoMult = false;
    if (!UpdatingControls) ClearStatus();
    // A reference to this chip's own field. It keeps the old value until the check has passed, so
    // a refusal can restore the combo from it.
    int32_t& mult = lo ? Core.DDS1Mult : Core.DDS2Mult;
    const std::string refusal = MultiplierRefusal(lo ? Core.DDS1Type : Core.DDS2Type, index + 1);
    if (!refusal.empty()) {
        if (!UpdatingControls) ShowStatus(refusal);
        ErrorBeep();
        // The combo shows the multiplier still in force.
        combo->setCurrentIndex(std::clamp(mult, 1, 20) - 1);
        combo->setFocus();
        return;
    }
    mult = index + 1;
    ShowEffectiveClocks();
    CheckOverclock();
    FillFrequencyGrid();
}

void TFormSetUp::ComboBox5Change() { MultiplierChange(true); }
void TFormSetUp::ComboBox6Change() { MultiplierChange(false); }

void TFormSetUp::ShowMultiplierWindow() {
    // Must come before the form is disabled: with no handler set, nothing would enable it again.
    if (!OnShowMultiplierWindow) return;
    setEnabled(false);
    // The handler has to call the function it receives, since that is what enables the form. The
    // function holds this form's pointer, so the form must still exist then.
    OnShowMultiplierWindow([this] { setEnabled(true); });
}

void TFormSetUp::ClockEditChange(bool lo) {
    // In this state the edit's text is not read and the clocks in Core stay. Code that sets the
    // flag and needs a new clock has to assign it itself, as ComboPreChange does.
    if (UpdatingControls) {
        ShowEffectiveClocks();
        return;
    }
    QLineEdit* edit = lo ? Edit1 : Edit3;
    double mhz = 0;
    if (!ReadEditFloat(edit, mhz)) {
        RefuseEdit(edit);
        return;
    }
    // Both chips run from the one reference clock.
    Core.DDS1Clock = Core.DDS2Clock = mhz * 1e6;
    // If writing the other edit triggers its handler, that call ends at the test above instead of
    // coming back here.
    UpdatingControls = true;
    (lo ? Edit3 : Edit1)->setText(edit->text());
    UpdatingControls = false;
    ShowEffectiveClocks();
    CheckOverclock();
    FillFrequencyGrid();
    // The clock is remembered separately for use with and without a premultiplier, so
    // ComboPreChange can bring back the right one. 12 MHz entered with a factor of 4 goes to
    // QUIB_IntClock and leaves QUIB_ExtClock alone.
    if (Core.Premultiplier > 1 || Core.AutoPremultiplier)
        App.QUIB_IntClock = mhz * 1e6;
    else
        App.QUIB_ExtClock = mhz * 1e6;
}

void TFormSetUp::Edit1Exit() { ClockEditChange(true); }
void TFormSetUp::Edit3Change() { ClockEditChange(false); }

void TFormSetUp::ApplyPremultiplierSelection() {
    const std::string error = SelectPremultiplier(ComboPre->currentIndex());
    if (!error.empty()) ShowStatus(error);
}

void TFormSetUp::ComboPreChange() {
    // For BuiltInModel2 and the models below it, the premultiplier in Core is not touched here;
    // ApplyPreset sets it to 1 for presets that hide the premultiplier controls.
    if (App.InstrumentType <= BuiltInModel2) return;
    // Comes first because the effective clocks and the overclock check below read
    // Core.Premultiplier.
    ApplyPremultiplierSelection();
    const int index = ComboPre->currentIndex();
    Label26->setText(AnsiToQString(PremultiplierLabelText(index)));
    Label15->setText(AnsiToQString(PremultiplierSignText(index)));
    ShowEffectiveClocks();
    ShowStatus("PremultN=" + IntToStr(Core.PremultiplierIndex));
    CheckOverclock();
    SelectMultiplierTable();
    // Filling the controls from code ends here, before the steps that open a window or replace the
    // clocks.
    if (UpdatingControls) return;
    // The automatic premultiplier brings automatic multipliers with it: setting the RF combo is
    // enough, as MultiplierChange carries the entry over to the LO one.
    if (index == AutoPremultiplierIndex) {
        ComboBox6->setCurrentIndex(AutoMultiplierIndex);
        ComboBox6Change();
        ShowMultiplierWindow();
    } else if (Core.Premultiplier == 1 && Sweep.DDSAutoMult) {
        ShowMultiplierWindow();
    }
    // The internal clock goes with a premultiplier, the external one without.
    const double clock = Core.Premultiplier != 1 || Core.AutoPremultiplier ? App.QUIB_IntClock : App.QUIB_ExtClock;
    // Assigned directly because the edit handlers below run with UpdatingControls set and then
    // only refresh the labels.
    Core.DDS1Clock = Core.DDS2Clock = clock;
    UpdatingControls = true;
    SetEditText(Edit3, MHzText(clock));
    Edit3Change();
    SetEditText(Edit1, MHzText(clock));
    Edit1Exit();
    UpdatingControls = false;
}

// The outcome shows in the label colours and the status line; the return value is true in either
// case. The status is cleared first, so a message meant to remain has to be shown after this call.
bool TFormSetUp::CheckOverclock() {
    ClearStatus();
    bool redLO = IsOverclocked(Core.DDS1Type, Core.DDS1Mult, Core.DDS1Clock, Core.Premultiplier);
    bool redRF = IsOverclocked(Core.DDS2Type, Core.DDS2Mult, Core.DDS2Clock, Core.Premultiplier);
    // With automatic multipliers both labels are marked red, whatever the stored values of 1 would
    // give.
    if (Sweep.DDSAutoMult) redLO = redRF = true;
    SetLabelRed(LClockLO, redLO);
    SetLabelRed(LClockRF, redRF);
    // Loading settings or a profile holds back the warning text, but the labels are still
    // coloured.
    if ((redLO || redRF) && !App.SettingsLoading && !App.ProfileLoading) ShowStatus(OverclockWarning);
    return true;
}

void TFormSetUp::CRFXoutClick() {
    Core.DDS2XOut = CRFXout->isChecked();
    SetDDSFrequencies();
}

void TFormSetUp::CLOXoutClick() {
    Core.DDS1XOut = CLOXout->isChecked();
    SetDDSFrequencies();
}

// ---- Clock calibration ----------------------------------------------------------------------------

// The 10 MHz test output with the calibration's multipliers; the multipliers in force return.
void TFormSetUp::ProgramTestTone(double rfHz) {
    // Kept so that the user's multipliers return once the tone is programmed.
    const int32_t loMult = Core.DDS1Mult;
    const int32_t rfMult = Core.DDS2Mult;
    if (App.InstrumentType > BuiltInModel1)
        ClockCalibrationMultipliers(Core.DDS1Clock, Core.Premultiplier, Core.DDS1Mult, Core.DDS2Mult);
    Core.DDS2Freq = rfHz;
    // LOInjection is 1 or -1. With a sum of 10 kHz and an RF of 10 MHz, the LO goes to 10.01 MHz
    // for 1 and to 9.99 MHz for -1.
    Core.DDS1Freq = (App.IFFrequency + App.IFOffset) * Core.LOInjection + rfHz;
    if (Instrument.LPTDriverReady && IsParallelPortControl(App.ControlMode))
        SetS11S21Switch();
    else if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen)
        SetDDSFrequencies();
    // Restored after the hardware calls, which need the calibration multipliers. The two
    // frequencies in Core stay at the test tone.
    Core.DDS1Mult = loMult;
    Core.DDS2Mult = rfMult;
}

void TFormSetUp::BCalFClick() {
    // Remembered for BFDoneClick, which treats model 0 differently.
    CalModelIndex = ComboQUIB_->currentIndex();
    // Applies a model selected but not yet in force, so that the tone comes from the hardware
    // settings of that model.
    ComboQUIBChange();
    ProgramTestTone(ClockCalFrequency);
    for (QWidget* w : std::initializer_list<QWidget*>{LFCal1, EFCal, LFCal2, BFDone, BFCancel}) w->show();
    EFCal->setFocus();
}

void TFormSetUp::EFCalChange() {
    double mhz = 0;
    if (!ReadEditFloat(EFCal, mhz)) {
        // The last reading that could be parsed stays in MeasuredCalFrequency.
        RefuseEdit(EFCal);
        return;
    }
    MeasuredCalFrequency = mhz * 1e6;
}

void TFormSetUp::BFDoneClick() {
    // An implausible reading changes no clock and leaves the calibration controls open for another
    // try.
    if (!IsPlausibleCalReading(MeasuredCalFrequency)) {
        ShowMessage(ImplausibleCalReadingText(MeasuredCalFrequency));
        EFCal->setFocus();
        ErrorBeep();
        return;
    }
    // The RF chip's clock is the one to correct, because that chip put out the measured tone.
    const double clock = CalibratedClock(MeasuredCalFrequency, Core.DDS2Clock);
    ShowStatus("Clock Frequency = " + MHzText(clock) + " MHz");
    SetEditText(Edit3, MHzText(clock));
    SetEditText(Edit1, MHzText(CalModelIndex == 0 ? clock / QUIB10LOClockRatio : clock));
    Edit3Change();
    Edit1Exit();
    for (QWidget* w : std::initializer_list<QWidget*>{LFCal1, EFCal, LFCal2, BFDone, BFCancel}) w->hide();
    // Sets the tone again after the edit handlers have taken over the corrected clock.
    if (App.InstrumentType >= BuiltInModel2) ProgramTestTone(ClockCalFrequency);
    TabInstrumentHide();
}

void TFormSetUp::BFCancelClick() {
    EFCal->setText("10");
    for (QWidget* w : std::initializer_list<QWidget*>{LFCal1, EFCal, LFCal2, BFDone, BFCancel}) w->hide();
}

// ---- Instrument profiles -------------------------------------------------------------------------

void TFormSetUp::BSaveClick() {
    if (!SaveProf.Execute()) return;
    TInstrumentProfile p;
    p.RFClockText = QStringToAnsi(Edit3->text());
    // The entry plus one, also for the automatic entry. Loading subtracts the one again, so both
    // kinds of choice return to the same entry.
    p.RFMultiplier = ComboBox6->currentIndex() + 1;
    p.DDSPreMultN = Core.PremultiplierIndex;
    p.RFDDSType = ComboBox3->currentIndex();
    p.LOClockText = QStringToAnsi(Edit1->text());
    p.LOMultiplier = ComboBox5->currentIndex() + 1;
    p.LODDSType = ComboBox1->currentIndex();
    p.Injection = ComboInjection->currentIndex();
    p.DDS1XOut = Core.DDS1XOut;
    p.DDS2XOut = Core.DDS2XOut;
    p.ControlS11S21 = App.ControlS11S21;
    p.TestSetAvailable = App.TestSetAvailable;
    p.ControlTestSet = App.ControlTestSet;
    p.TestSetAuto = App.TestSetAuto;
    if (!WriteInstrumentProfile(SaveProf.FileName, p))
        MessageBox("The profile " + SaveProf.FileName + " could not be written!", "Error", MB_OK | MB_ICONERROR);
}

void TFormSetUp::BLoadClick() {
    // The overclock warning stays silent while the profile's values arrive one by one; it is
    // given once at the end, and never left silenced by a cancelled or failed load.
    App.ProfileLoading = true;
    struct TLoadingGuard {
        ~TLoadingGuard() { App.ProfileLoading = false; }
    } guard;
    OpenProf.FileName.clear();
    TProfileReading r;
    // Returns before any instrument setting is changed, so a cancelled or failed load leaves them
    // as they were.
    if (!OpenProf.Execute() || !ReadInstrumentProfile(OpenProf.FileName, r)) return;

    // Each clock takes effect as it arrives, so the premultiplier's handler below remembers the
    // file's clock rather than bringing back the one in use before.
    if (r.RFClock) {
        SetEditText(Edit3, FloatToStr(*r.RFClock));
        Edit3Change();
    }
    // Only the selection is set here; the multiplier takes effect near the end, once the types are
    // known. Like the other values, one missing from the file keeps its present setting.
    if (r.RFMultiplier) ComboBox6->setCurrentIndex(*r.RFMultiplier - 1);
    if (r.DDSPreMultN) {
        Core.PremultiplierIndex = *r.DDSPreMultN;
        // An index beyond the list leaves the combo where it is, and the handler then applies the
        // combo's entry.
        if (*r.DDSPreMultN < ComboPre->count()) ComboPre->setCurrentIndex(*r.DDSPreMultN);
        ComboPreChange();
    }
    if (r.RFDDSType) ComboBox3->setCurrentIndex(*r.RFDDSType);
    if (r.LOClock) {
        SetEditText(Edit1, FloatToStr(*r.LOClock));
        Edit1Exit();
    }
    if (r.LOMultiplier) ComboBox5->setCurrentIndex(*r.LOMultiplier - 1);
    if (r.LODDSType) ComboBox1->setCurrentIndex(*r.LODDSType);
    if (r.Injection) {
        ComboInjection->setEnabled(true);
        // The USB models measure with high side injection whatever the file says.
        ComboInjection->setCurrentIndex(App.ControlMode == ControlModeUSB ? 0 : *r.Injection);
        ComboInjectionChange();
    }
    if (r.DDS1XOut) Core.DDS1XOut = *r.DDS1XOut;
    if (r.DDS2XOut) Core.DDS2XOut = *r.DDS2XOut;
    if (r.ControlS11S21) {
        App.ControlS11S21 = *r.ControlS11S21;
        ComboControlS11->setCurrentIndex(App.ControlS11S21 ? 1 : 0);
    }
    if (r.TestSetAvailable) App.TestSetAvailable = *r.TestSetAvailable;
    if (r.ControlTestSet) App.ControlTestSet = *r.ControlTestSet;
    if (r.TestSetAuto) App.TestSetAuto = *r.TestSetAuto;

    // The same coding as in RefreshTestSet: 0 none, 1 present, 2 automatic.
    ComboTestBox->setCurrentIndex(App.TestSetAvailable ? 1 + (App.TestSetAuto ? 1 : 0) : 0);
    ComboControlTestBox->setVisible(App.TestSetAvailable);
    ComboControlTestBox->setCurrentIndex(App.ControlTestSet ? 1 : 0);
    ComboControlTestBoxChange();
    CRFXout->setChecked(Core.DDS2XOut);
    CLOXout->setChecked(Core.DDS1XOut);

    Edit3Change();
    Edit1Exit();
    // The types must be stored before the multiplier handlers run, because these check each
    // multiplier against its chip's type.
    ComboBox1Change();
    ComboBox3Change();
    // Keeps the multiplier handlers from opening the multiplier window or showing a refusal during
    // the load. A refused multiplier still beeps, and the combo returns to the one in force.
    UpdatingControls = true;
    ComboBox6Change();
    ComboBox5Change();
    UpdatingControls = false;
    if (ComboBox6->currentIndex() == AutoMultiplierIndex) LoadMultiplierTableFiles();
    ComboInjectionChange();
    ComboControlS11Change();
    const bool crystalOut = Core.DDS2Type == DDSTypeAD9951;
    CRFXout->setVisible(crystalOut);
    CLOXout->setVisible(crystalOut);

    // Cleared here and not left to the guard, which acts only on leaving the method: the check
    // below has to be able to show its warning.
    App.ProfileLoading = false;
    CheckOverclock();
}

}  // namespace quib
