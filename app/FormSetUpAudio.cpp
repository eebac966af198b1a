// The audio tab: capture devices (and, with the mixer option, their destination, recording
// line and volume), sample rate, resolution, IF, buffers, reference channels and the reactions
// to overload and lost synchronisation. Every change of the audio path throws the calibrations
// away: they were measured through the old path.
#include "app/FormSetUp.h"

#include "app/SetupRules.h"
#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "core/OSInfo.h"
#include "core/Rounding.h"
#include "instrument/SoundDevices.h"
#include "measure/DataSpaces.h"
#include "platform/AnsiText.h"
#include "platform/AudioCapture.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>

namespace quib {

namespace {

// The settings of one input, so the main and the auxiliary handlers share their code.
struct TInputSettings {
    // The members are references into the Instrument state, so assigning to one changes the stored
    // setting at once. A local TInputSettings is therefore a view of the settings, and a handler
    // must take any "changed" comparison before it assigns.
    std::string& Device;
    int32_t& DeviceID;
    std::string& Destination;
    std::string& Line;
    int32_t& LevelLeft;
    int32_t& LevelRight;
};

// The braces fill the fields by position, so the order here and in AuxInput must match the
// declaration. Device, Destination and Line share a type, so swapping two of them would still
// compile.
TInputSettings MainInput() {
    return {Instrument.SoundDevice, Instrument.MainDeviceID, Instrument.RecDest,
            Instrument.RecSource,   Instrument.RecLevelLeft, Instrument.RecLevelRight};
}

TInputSettings AuxInput() {
    return {Instrument.AuxSoundDevice, Instrument.AuxDeviceID,      Instrument.AuxRecDest,
            Instrument.AuxRecSource,   Instrument.AuxRecLevelLeft, Instrument.AuxRecLevelRight};
}

// Fills the list in the order of the items, so a combo index can be used as an index into the same
// vector. A selected name that is not in the list falls back to entry 0, the first of several
// equal names wins, and an empty list leaves the index at -1.
void FillCombo(QComboBox* combo, const std::vector<std::string>& items, const std::string& selected) {
    combo->clear();
    for (const std::string& item : items) combo->addItem(AnsiToQString(item));
    if (combo->count() > 0) combo->setCurrentIndex(0);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == selected) {
            combo->setCurrentIndex(int(i));
            break;
        }
}

}  // namespace

// ---- Device lists --------------------------------------------------------------------------------

bool TFormSetUp::RefreshDeviceLists() {
    // The mixer option decides where the names come from and whether the destination, line and
    // volume controls are shown at all.
    const bool mixer = !IsMixerInactive();
    for (QWidget* w : std::initializer_list<QWidget*>{ComboDest, ComboRecCon, ComboAuxDest, ComboAuxRecCon,
                                                      GroupBoxLeft, GroupBoxRight, AuxGroupBoxLeft, AuxGroupBoxRight})
        w->setVisible(mixer);
    std::vector<std::string> names;
    if (mixer) {
        names = ListMixers();
        // Without a mixer the function stops before touching the combos, so they and the
        // remembered indices keep their previous contents.
        if (names.empty()) return false;
    } else {
        for (const TAudioDevice& device : ListCaptureDevices()) names.push_back(device.Name);
    }
    FillCombo(ComboAudioDevice, names, Instrument.SoundDevice);
    FillCombo(ComboAuxAudioDevice, names, Instrument.AuxSoundDevice);
    // These are the reference points for DeviceChange, which counts a choice as a change only if
    // the index differs from the one noted here.
    PreviousDeviceIndex = ComboAudioDevice->currentIndex();
    PreviousAuxDeviceIndex = ComboAuxAudioDevice->currentIndex();

    const int rate = FindSampleRateIndex(App.NominalSampleRate);
    // A negative index leaves the combo on its present entry.
    if (rate >= 0) ComboSamplerate->setCurrentIndex(rate);
    // This is the inverse of the 8 * (index + 1) in the click handlers: 16 bits gives 16 / 8 - 1 =
    // 1, the second button.
    RadioGroup1->SetItemIndex(App.Resolution / 8 - 1);
    RadioGroup2->SetItemIndex(App.AuxResolution / 8 - 1);
    CAutoAudio->setCurrentIndex(std::clamp(App.EvalAllCodecs, 0, 1));
    if (!mixer) return true;

    // The mixers are created on first use and kept for later refreshes. The auxiliary one exists
    // only once App.AuxAudio has been set, so the loop below has to skip a null pointer.
    if (!MainMixer) MainMixer = CreateSoundMixer();
    if (App.AuxAudio && !AuxMixer) AuxMixer = CreateSoundMixer();
    for (bool aux : {false, true}) {
        TSetupMixer* m = aux ? AuxMixer.get() : MainMixer.get();
        if (!m) continue;
        TInputSettings input = aux ? AuxInput() : MainInput();
        QComboBox* destinations = aux ? ComboAuxDest : ComboDest;
        QComboBox* lines = aux ? ComboAuxRecCon : ComboRecCon;
        // In this branch the combo was filled from ListMixers, so the position in the list serves
        // as the mixer id.
        m->SetMixerId((aux ? ComboAuxAudioDevice : ComboAudioDevice)->currentIndex());
        FillCombo(destinations, m->Destinations(), input.Destination);
        // If the stored destination no longer exists, FillCombo has chosen the first one, and
        // writing the name back keeps the setting in step with the screen. An empty list leaves
        // the stored name alone.
        if (destinations->count() > 0) input.Destination = QStringToAnsi(destinations->currentText());
        // This is a reference, so the index lands in the member that the line and volume handlers
        // use later. An empty combo reports -1, which becomes 0.
        int32_t& destination = aux ? AuxDestination : MainDestination;
        destination = std::max(destinations->currentIndex(), 0);
        const std::vector<std::string> connections = m->Connections(destination);
        FillCombo(lines, connections, input.Line);
        // Taken only on the first pass for the main input, so later refreshes cannot replace the
        // line that was selected at the start. RecordingLineSelected stays -1 if the mixer reports
        // no selected line.
        if (!aux && !RecordingSelectionTaken) {
            RecordingSelectionTaken = true;
            RecordingLineSelected = -1;
            for (size_t i = 0; i < connections.size(); ++i) {
                TSetupMixer::TLineState state;
                if (m->GetLine(destination, int32_t(i), state) && state.Selected) {
                    RecordingLineSelected = int32_t(i);
                    break;
                }
            }
        }
        TSetupMixer::TLineState state;
        // The index test comes first so that GetLine is never asked for line -1 when the combo is
        // empty.
        const bool volume = lines->currentIndex() >= 0 && m->GetLine(destination, lines->currentIndex(), state) &&
                            state.HasVolume;
        if (!connections.empty() && Files.InstrumentIniComplete) {
            // While this flag is set, SliderChange only renews the titles: it neither stores
            // levels, writes to the mixer nor discards calibrations.
            UpdatingControls = true;
            (aux ? AuxTrackBarLeft : TrackBarLeft)->setValue(input.LevelLeft);
            (aux ? AuxTrackBarRight : TrackBarRight)->setValue(input.LevelRight);
            // Called directly because a QSlider emits no change signal when it is given the value
            // it already has, and the percentage titles must be right in that case too.
            if (aux)
                AuxTrackBarLeftChange();
            else
                TrackBarLeftChange();
            UpdatingControls = false;
        }
        (aux ? AuxGroupBoxLeft : GroupBoxLeft)->setVisible(volume);
        (aux ? AuxGroupBoxRight : GroupBoxRight)->setVisible(volume);
    }
    return true;
}

void TFormSetUp::RefreshAudioTab() {
    // The check box needs both the auxiliary audio option and the USB interface, while the groups
    // below follow App.AuxAudioAvailable.
    CheckAuxDevice->setVisible(App.AuxAudio && App.ControlMode == ControlModeUSB);
    // The auxiliary input needs the USB interface.
    if (App.ControlMode != ControlModeUSB) App.AuxAudioAvailable = false;
    CheckAuxDevice->setChecked(App.AuxAudioAvailable);
    GroupBoxAuxAudio->setVisible(App.AuxAudioAvailable);
    SetTabShown(TabAuxAudioLevel, App.AuxAudioAvailable);
    GroupBoxAux->setVisible(App.AuxAudioAvailable && App.AuxAudio);

    // The buffer is kept as a duration, so it follows the rate.
    App.BufferSamples = SafeRound(App.NominalSampleRate * App.NormBufferSize);
    SetEditText(EditBufSz, IntToStr(App.BufferSamples));
    // The edit field holds a quarter of the samples per period, and EditSamplesExit multiplies by
    // four again: 40 is shown as 10 and read back as 40.
    SetEditText(EditSamples, IntToStr(Sweep.SamplesPerPeriod / 4));
    SetEditText(EditOverhead, IntToStr(Sweep.Presamples));
    SetEditText(EditPost, IntToStr(Sweep.Postsamples));
    // Called last because it reads the fields just filled and derives the IF and the sampling time
    // from them. It discards the calibrations only if the samples per period come out different.
    EditSamplesExit();
}

void TFormSetUp::ComboAudioDeviceEnter() {
    // The lists are rebuilt each time the combo is entered, so newly connected devices can appear,
    // but not while capture is running.
    if (!CaptureRunning) RefreshDeviceLists();
}

void TFormSetUp::ComboAuxAudioDeviceEnter() { ComboAudioDeviceEnter(); }

// ---- Device, destination, line, volume ---------------------------------------------------------

void TFormSetUp::DeviceChange(bool aux) {
    QComboBox* combo = aux ? ComboAuxAudioDevice : ComboAudioDevice;
    int32_t& previous = aux ? PreviousAuxDeviceIndex : PreviousDeviceIndex;
    // Must be worked out before the remembered index is overwritten on the next line, and is kept
    // in a local until the end of the handler.
    const bool changed = combo->currentIndex() != previous;
    previous = combo->currentIndex();
    TInputSettings input = aux ? AuxInput() : MainInput();
    input.Device = QStringToAnsi(combo->currentText());
    input.DeviceID = FindWaveInDevice(input.Device, aux ? 1 : 2);
    App.SampleRate = App.NominalSampleRate;
    // The rate correction was measured on one device's clock, so it is dropped even when the same
    // entry is picked again. The other calibrations go only if the index changed.
    ResetSampleRateCalibration();
    ComboSamplerate->setFocus();
    // With the mixer in use, destinations and lines depend on the chosen device, so the form is
    // brought up to date before the calibrations are discarded.
    if (!IsMixerInactive()) FormActivate();
    if (changed) DiscardAllCalibrations();
}

void TFormSetUp::ComboAudioDeviceChange() { DeviceChange(false); }
void TFormSetUp::ComboAuxAudioDeviceChange() { DeviceChange(true); }

// Returns both inputs to the nominal rate with a factor of 1 and marks the rate as uncalibrated,
// which makes ComboSamplerateChange skip the factors.
void TFormSetUp::ResetSampleRateCalibration() {
    App.SampleRate = App.NominalSampleRate;
    App.AuxSampleRate = App.NominalSampleRate;
    App.SampleRateUncalibrated = true;
    App.FrameRateFactor = 1;
    App.AuxFrameRateFactor = 1;
    LRSRate->setText("Sample Rate = uncal.");
    LAuxRSRate->setText("Sample Rate = uncal.");
}

void TFormSetUp::DestinationChange(bool aux) {
    if (IsMixerInactive()) return;
    TInputSettings input = aux ? AuxInput() : MainInput();
    const std::string name = QStringToAnsi((aux ? ComboAuxDest : ComboDest)->currentText());
    // input.Destination refers to the stored setting, so the comparison has to come before the
    // assignment.
    const bool changed = name != input.Destination;
    input.Destination = name;
    FormCreate();
    if (changed) DiscardAllCalibrations();
}

void TFormSetUp::ComboDestChange() { DestinationChange(false); }
void TFormSetUp::ComboAuxDestChange() { DestinationChange(true); }

void TFormSetUp::RecordingLineChange(bool aux) {
    TSetupMixer* mixer = aux ? AuxMixer.get() : MainMixer.get();
    QComboBox* lines = aux ? ComboAuxRecCon : ComboRecCon;
    // An empty line combo reports -1, which is not a usable line number.
    if (IsMixerInactive() || !mixer || lines->currentIndex() < 0) return;
    const int32_t destination = aux ? AuxDestination : MainDestination;
    const int32_t line = lines->currentIndex();
    QSlider* left = aux ? AuxTrackBarLeft : TrackBarLeft;
    QSlider* right = aux ? AuxTrackBarRight : TrackBarRight;
    TSetupMixer::TLineState state;
    mixer->GetLine(destination, line, state);
    for (QWidget* w : std::initializer_list<QWidget*>{aux ? AuxGroupBoxLeft : GroupBoxLeft,
                                                      aux ? AuxGroupBoxRight : GroupBoxRight})
        w->setVisible(state.HasVolume);
    // During a programmed update the sliders take over the levels found in the mixer. When the
    // user picks a line it goes the other way: the sliders stay and their values are written to
    // the mixer.
    if (UpdatingControls && state.HasVolume) {
        left->setValue(state.Left);
        right->setValue(state.Right);
    }
    // Written twice, the first time one step off, so the mixer registers a change.
    const auto write = aux ? &TFormSetUp::SetAuxMixerVolume : &TFormSetUp::SetMainMixerVolume;
    (this->*write)(destination, line, right->value() - 1, left->value() - 1);
    (this->*write)(destination, line, right->value(), left->value());
    TInputSettings input = aux ? AuxInput() : MainInput();
    // The levels are stored here without a comparison, so only a different line name discards the
    // calibrations in this handler.
    input.LevelLeft = left->value();
    input.LevelRight = right->value();
    const std::string name = QStringToAnsi(lines->currentText());
    const bool changed = name != input.Line;
    input.Line = name;
    if (changed) DiscardAllCalibrations();
}

void TFormSetUp::ComboRecConChange() { RecordingLineChange(false); }
void TFormSetUp::ComboAuxRecConChange() { RecordingLineChange(true); }

void TFormSetUp::SliderChange(bool aux) {
    QSlider* left = aux ? AuxTrackBarLeft : TrackBarLeft;
    QSlider* right = aux ? AuxTrackBarRight : TrackBarRight;
    TInputSettings input = aux ? AuxInput() : MainInput();
    bool changed = false;
    // Only a movement by the user is stored and sent to the mixer. In a programmed update
    // "changed" stays false and just the titles below are renewed.
    if (!UpdatingControls) {
        // Compared before the two assignments, because input refers to the stored levels
        // themselves.
        changed = input.LevelLeft != left->value() || input.LevelRight != right->value();
        input.LevelLeft = left->value();
        input.LevelRight = right->value();
        const int32_t destination = aux ? AuxDestination : MainDestination;
        const int32_t line = (aux ? ComboAuxRecCon : ComboRecCon)->currentIndex();
        const auto write = aux ? &TFormSetUp::SetAuxMixerVolume : &TFormSetUp::SetMainMixerVolume;
        (this->*write)(destination, line, right->value() - 1, left->value() - 1);
        (this->*write)(destination, line, right->value(), left->value());
    }
    // Full scale is 65536, so a slider at 32768 shows 32768 * 100 / 65536 = 50 %.
    const std::string prefix = aux ? "Aux Volume " : "Volume ";
    (aux ? AuxGroupBoxLeft : GroupBoxLeft)
        ->setTitle(AnsiToQString(Format((prefix + "L = %4.0f %%").c_str(), {left->value() * 100.0 / 65536})));
    (aux ? AuxGroupBoxRight : GroupBoxRight)
        ->setTitle(AnsiToQString(Format((prefix + "R = %4.0f %%").c_str(), {right->value() * 100.0 / 65536})));
    // Levels set while the settings are being loaded are not a change of the audio path by the
    // user, so the calibrations survive.
    if (changed && !App.SettingsLoading) DiscardAllCalibrations();
}

void TFormSetUp::TrackBarLeftChange() { SliderChange(false); }
void TFormSetUp::AuxTrackBarLeftChange() { SliderChange(true); }

// The right level comes before the left in the parameters, but SetVolume takes left before right.
// Both are int32_t, so the compiler would not notice a swap.
void TFormSetUp::SetMainMixerVolume(int32_t destination, int32_t line, int32_t right, int32_t left) {
    if (IsMixerInactive() || !MainMixer || line < 0) return;
    TSetupMixer::TLineState state;
    MainMixer->GetLine(destination, line, state);
    MainMixer->SetVolume(destination, line, left, right, App.SelectIsMute ? -1 : 1);
    if (Core.DebugLevel >= -2) WriteDebugLog("LeftVol=" + IntToStr(left) + " RightVol=" + IntToStr(right));
}

// Counterpart of SetMainMixerVolume with the same right-before-left order, since the callers reach
// both through one member pointer. The sign passed last comes from Instrument here, not from App.
void TFormSetUp::SetAuxMixerVolume(int32_t destination, int32_t line, int32_t right, int32_t left) {
    if (IsMixerInactive() || !AuxMixer || line < 0) return;
    TSetupMixer::TLineState state;
    AuxMixer->GetLine(destination, line, state);
    AuxMixer->SetVolume(destination, line, left, right, Instrument.AuxSelectIsMute ? -1 : 1);
    if (Core.DebugLevel >= -2) WriteDebugLog("AxLeftVol=" + IntToStr(left) + " AxRightVol=" + IntToStr(right));
}

// ---- Rate, resolution, IF, buffers -------------------------------------------------------------

void TFormSetUp::ComboSamplerateChange() {
    const int index = ComboSamplerate->currentIndex();
    // Covers a combo without a selection (-1) as well as an index beyond the table.
    if (index < 0 || index >= int(SampleRates.size())) return;
    const int32_t previous = App.NominalSampleRate;
    App.NominalSampleRate = SampleRates[size_t(index)];
    (App.OperationMode == OperationModeSpectrumAnalyzer ? App.SASampleRate : App.QUIBSampleRate) =
        App.NominalSampleRate;
    App.SampleRate = App.AuxSampleRate = App.NominalSampleRate;
    // A calibrated rate keeps its correction factor when the nominal rate changes: with a factor
    // of 1.0001, 48000 becomes 48004.8 samples per second.
    if (!App.SampleRateUncalibrated) {
        App.SampleRate *= App.FrameRateFactor;
        App.AuxSampleRate *= App.AuxFrameRateFactor;
    }
    // Has to follow the new App.SampleRate, from which the IF is calculated.
    EditSamplesExit();
    if (App.SampleRateUncalibrated) {
        LRSRate->setText("Sample Rate = UnCal.");
        LAuxRSRate->setText("Sample Rate = UnCal.");
        ShowStatus("Calibrate Sampling Rate!");
    } else {
        ShowStatus(Format("Calculated sample rate = %5.1f samples per second", {App.SampleRate}));
        LRSRate->setText(AnsiToQString(Format("Calcd. Sample Rate = %5.1f", {App.SampleRate})));
        LAuxRSRate->setText(AnsiToQString(Format("Calcd. Sample Rate = %5.1f", {App.AuxSampleRate})));
    }
    // EditSamplesExit looks only at the samples per period, so a change of rate needs its own
    // test.
    if (App.NominalSampleRate != previous) DiscardAllCalibrations();
    // NormBufferSize is a duration: 0.1 s is 4800 samples at 48000 and 9600 at 96000.
    App.BufferSamples = SafeRound(App.NominalSampleRate * App.NormBufferSize);
    SetEditText(EditBufSz, IntToStr(App.BufferSamples));
}

namespace {

constexpr const char* EightBitWarning = "Warning: 8 bit resolution is not enough for proper QUIB operation!";

}  // namespace

void TFormSetUp::RadioGroup1Click() {
    const int index = RadioGroup1->ItemIndex();
    if (index < 0) return;
    // Button 0 is 8 bits, button 1 is 16, and so on in steps of 8.
    App.Resolution = 8 * (index + 1);
    if (index == 0)
        ShowStatus(EightBitWarning);
    else
        ClearStatus();
    // Both inputs run at the same resolution, so this handler and RadioGroup2Click each copy their
    // choice to the other group.
    RadioGroup2->SetItemIndex(index);
    App.AuxResolution = App.Resolution;
}

void TFormSetUp::RadioGroup2Click() {
    const int index = RadioGroup2->ItemIndex();
    if (index < 0) return;
    App.AuxResolution = 8 * (index + 1);
    if (index == 0)
        ShowStatus(EightBitWarning);
    else
        ClearStatus();
    RadioGroup1->SetItemIndex(index);
    App.Resolution = App.AuxResolution;
}

void TFormSetUp::ShowSampleTime(double rate) {
    const double ms = MinimumSamplingTimeMs(Sweep.Presamples, Sweep.Postsamples, Sweep.SamplesPerPeriod, rate);
    LabelSampleTime->setText(AnsiToQString(Format("%7.2f ms", {ms})));
    QPalette palette = LabelSampleTime->palette();
    // The normal colour comes from the application palette, because the label's own palette may
    // still hold the red of an earlier call.
    palette.setColor(QPalette::WindowText, ms > SamplingTimeWarningMs
                                              ? QColor(Qt::red)
                                              : QApplication::palette(LabelSampleTime).color(QPalette::WindowText));
    LabelSampleTime->setPalette(palette);
}

// Checks the entry before storing anything, so refused text or a number below 1 leaves the sweep
// settings and the calibrations untouched.
void TFormSetUp::EditSamplesExit() {
    int32_t n = 0;
    if (!ReadEditInt(EditSamples, n)) {
        RefuseEdit(EditSamples);
        return;
    }
    if (n <= 0) {
        LabelIFCaption->setText("ERROR: Shannon not fulfilled!");
        LabelIF->clear();
        RefuseEdit(EditSamples);
        return;
    }
    const int32_t previous = Sweep.SamplesPerPeriod;
    // The entry counts samples per quarter period, so the stored period is always a multiple of
    // four: 10 gives 40. The value is also kept for the current operation mode.
    Sweep.SamplesPerPeriod = 4 * n;
    (App.OperationMode == OperationModeSpectrumAnalyzer ? Sweep.SASamplesPerPeriod
                                                        : Sweep.QUIBSamplesPerPeriod) =
        Sweep.SamplesPerPeriod;
    App.IFFrequency = IFForSamples(App.SampleRate, Sweep.SamplesPerPeriod);
    // Restores the caption, which may still show the error from an earlier refused entry.
    LabelIFCaption->setText("=> IF =");
    LabelIF->setText(AnsiToQString(Format("%7.2f Hz", {App.IFFrequency})));
    ShowSampleTime(App.NominalSampleRate);
    if (Sweep.SamplesPerPeriod != previous) DiscardAllCalibrations();
}

void TFormSetUp::EditOverheadChange() {
    int32_t n = 0;
    if (!ReadEditInt(EditOverhead, n)) {
        RefuseEdit(EditOverhead);
        return;
    }
    // Unlike the samples per period, the presamples and postsamples leave the calibrations in
    // place. Only the displayed sampling time is renewed.
    Sweep.Presamples = n;
    ShowSampleTime(App.SampleRate);
}

void TFormSetUp::EditPostChange() {
    int32_t n = 0;
    if (!ReadEditInt(EditPost, n)) {
        RefuseEdit(EditPost);
        return;
    }
    Sweep.Postsamples = n;
    ShowSampleTime(App.SampleRate);
}

void TFormSetUp::EditBufSzChange() {
    int32_t n = 0;
    if (!ReadEditInt(EditBufSz, n)) {
        RefuseEdit(EditBufSz);
        return;
    }
    // The limit depends on the nominal rate, so a sample count accepted at one rate may be too
    // short at another.
    if (!IsBufferLongEnough(n, App.NominalSampleRate)) {
        ShowStatus(BufferTooShortText(App.NominalSampleRate));
        RefuseEdit(EditBufSz);
        return;
    }
    App.BufferSamples = n;
    // The duration is stored beside the count so that the buffer can follow a later change of
    // rate: 4800 samples at 48000 are kept as 0.1 s. The cast avoids an integer division.
    App.NormBufferSize = double(n) / App.NominalSampleRate;
}

// ---- Options -----------------------------------------------------------------------------------

void TFormSetUp::ComboRefChange() { Sweep.LeftChannel = ComboRef->currentIndex() == 1; }

// Only entry 1 means the left channel; any other index, including -1 for no selection, gives
// false.
void TFormSetUp::ComboAuxRefChange() { Sweep.AuxLeftChannel = ComboAuxRef->currentIndex() == 1; }

void TFormSetUp::ComboOverChange() {
    // The two lowest bits are independent switches: 1 sets only StopOnOvld, 2 only
    // StopAtOnceOnOverload, and 3 sets both.
    const int32_t bits = OverloadBitsForIndex(ComboOver->currentIndex());
    Sweep.StopOnOvld = bits & 1;
    Sweep.StopAtOnceOnOverload = bits & 2;
}

void TFormSetUp::ComboNoSyncChange() {
    // One combo entry sets all three flags together, so none is left over from the previous
    // choice.
    const TNoSyncPolicy policy = NoSyncPolicyForIndex(ComboNoSync->currentIndex());
    Sweep.StopOnNosync = policy.Stop;
    Sweep.RestartOnNosync = policy.Restart;
    Sweep.SilentNoSync = policy.Silent;
}

void TFormSetUp::CheckAuxDeviceClick() {
    const bool on = CheckAuxDevice->isChecked();
    // Both flags follow the check box, and the group, the level tab and the reference group are
    // then shown or hidden to match, as RefreshAudioTab does from the stored state.
    App.AuxCodecAvailable = on;
    App.AuxAudioAvailable = on;
    GroupBoxAuxAudio->setVisible(on);
    SetTabShown(TabAuxAudioLevel, on);
    GroupBoxAux->setVisible(on && App.AuxAudio);
    // Turns a missing selection (-1) into the first device. An existing selection is kept, and an
    // empty list stays without one.
    if (on) ComboAuxAudioDevice->setCurrentIndex(std::max(0, ComboAuxAudioDevice->currentIndex()));
}

}  // namespace quib
