// The audio auto-detection and the automatic setup. The instrument makes known tones with its
// two generators while every candidate capture device is recorded briefly; the spectra decide
// which devices are the instrument's codecs, which channel carries the reference and how the
// S11/S21 switch is wired. The detection runs as a chain of phases driven by the dialog's
// message WM_SETUP_AUTODETECT: the phase posts the next one, a test capture posts its buffers.
#include "app/FormSetUp.h"

#include "app/AudioAutoDetect.h"
#include "app/FormMain.h"
#include "core/BusyWait.h"
#include "core/DebugLog.h"
#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "instrument/CaptureStart.h"
#include "instrument/CaptureThread.h"
#include "instrument/CodecLibrary.h"
#include "instrument/UUSB.h"
#include "measure/DataSpaces.h"
#include "platform/AnsiText.h"
#include "platform/AudioCapture.h"
#include "platform/UCodecIF.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// This rate is both what AutoDetectStart selects for the test captures and the lowest rate
// AutoDetectFormatCheck accepts from a codec: 96000 Hz stereo passes, 44100 Hz stereo does not.
constexpr int32_t AutoDetectRate = 48000;
// The lower limit for the test buffers, in samples. At 48000 Hz, 3000 samples last 62.5 ms, so the
// second buffer, the one evaluated, covers about 62.5 to 125 ms after the recording's start.
constexpr int32_t AutoDetectMinBuffer = 3000;
constexpr double TestToneHz = 1200;
// The distance between the two generators in phases 5 to 10. At 12 kHz the mixed signal lies well
// below the 24 kHz that a 48000 Hz recording can represent.
constexpr double TestIFHz = 12000;
constexpr double TestRFHz = 5000000;

void LogDetect(const std::string& text) {
    if (Core.DebugLevel >= 1) WriteDebugLog(text);
}

const char* PrivacyError() {
    // The capture of a device that exists would not start: something else holds it.
    return "Error: No operational sound devices detected.\rCheck Windows Microphone Privacy Settings!";
}

// The desktop's sound settings, where a user corrects a device's recording format; none on a
// desktop without one.
bool OpenSoundSettings() {
    // The programs are tried in this order, and one that is missing or does not start gives way to
    // the next. Only gnome-control-center gets an argument, which opens its sound page directly.
    // startDetached leaves the program running on its own, so a True says that it was launched,
    // not that its window is up.
    for (const char* program : {"pavucontrol", "gnome-control-center"}) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty()) continue;
        const QStringList arguments = QString(program) == "gnome-control-center" ? QStringList{"sound"} : QStringList{};
        if (QProcess::startDetached(path, arguments)) return true;
    }
    return false;
}

}  // namespace

// ---- Small handlers of the audio and level tabs -------------------------------------------------

void TFormSetUp::CAutoAudioChange() { App.EvalAllCodecs = CAutoAudio->currentIndex(); }

void TFormSetUp::CWChange() {
    Sweep.AnalysisWindowing = CW->currentIndex();
    Sweep.AnalysisWindow = CWT->currentIndex();
}

void TFormSetUp::STempClick() { App.DispTemp = STemp->isChecked(); }

// Page changes wait while the automatic setup runs.
bool TFormSetUp::PageControl1Changing() { return !AutoSetupBusy; }

void TFormSetUp::TrackVolChange() {
    float level = 0;
    if (SetCodecVolumeLevel(Instrument.SoundDevice, TrackVol->value(), level))
        GroupVol->setTitle(AnsiToQString("Level = " + IntToStr(TrackVol->value())));
    else
        GroupVol->setTitle("Level control not supported!");
    // The slider's value is kept even when the codec has no level control, so CoreLevel follows
    // the slider and not the volume the device really has.
    Instrument.CoreLevel = TrackVol->value();
}

void TFormSetUp::TrackAuxVolChange() {
    float level = 0;
    if (SetCodecVolumeLevel(Instrument.AuxSoundDevice, TrackAuxVol->value(), level))
        GroupAuxVol->setTitle(AnsiToQString("Level = " + IntToStr(TrackAuxVol->value())));
    else
        GroupAuxVol->setTitle("Level control not supported!");
    Instrument.CoreAuxLevel = TrackAuxVol->value();
}

// Leaving the page sends the clock to the instrument again, but only over an open USB link with
// the extended protocol. BuiltInModel2 gets it in any case, the other types only with a
// premultiplier above 1 or an automatic one. During the automatic setup nothing is sent.
void TFormSetUp::TabInstrumentHide() {
    if (AutoSetupBusy) return;
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen && Instrument.USBExtendedProtocol &&
        (Core.Premultiplier > 1 || Core.AutoPremultiplier || App.InstrumentType == BuiltInModel2))
        WriteUSBClock(Core.DDS2Clock);
}

// ---- Test captures of the detection -------------------------------------------------------------

bool TFormSetUp::StartAutoCapture(int32_t deviceNumber) {
    WaitMs(200);
    T_Capturesettings settings;
    settings.DeviceID = deviceNumber;
    settings.SampleRate = App.NominalSampleRate;
    settings.BitsPerSample = 16;
    settings.Channels = 2;
    // CaptureBufferSamples must be set before the first capture, which AutoDetectStart does.
    // WMAutoDetect uses the same value as the length when it evaluates a buffer, so the two have
    // to stay equal during a detection.
    settings.FramesPerBuffer = App.CaptureBufferSamples;
    settings.BufferCount = App.AudioBuffers;
    settings.TargetWindow = WindowHandle;
    settings.MessageNumber = WM_SETUP_AUTODETECT;
    settings.DeviceName = "Auto";
    AutoCaptureThreads.push_back(std::make_unique<TCaptureP>(settings, QThread::HighPriority));
    return WaitCaptureStarted();
}

// Looks at the thread added last, so the list must not be empty here. The two time values are
// required by the call and are not used afterwards.
bool TFormSetUp::WaitCaptureStarted() {
    int64_t start = 0, unused = 0;
    return WaitCaptureStart(AutoCaptureThreads.back().get(), nullptr, start, unused);
}

// This asks the threads to stop but keeps the objects. Buffers already posted may therefore still
// arrive, and WMAutoDetect has to sort them out by their recording.
void TFormSetUp::StopAutoCapture() {
    for (auto& thread : AutoCaptureThreads) thread->StopCapture();
}

void TFormSetUp::FreeCaptureThreads() {
    StopAutoCapture();
    AutoCaptureThreads.clear();  // each waits for its thread's end
}

// ---- Codec mixers -------------------------------------------------------------------------------

void TFormSetUp::CheckCodecProperties() {
    if (!Instrument.CodecLoaded) return;
    LogDetect("Checking Codec Properties:");
    for (TAutoDev& d : App.AutoDetectDevices) {
        const TCodecHandle codec = openCodec(d.Name.c_str());
        if (!codec) {
            LogDetect("=> Could not access " + d.Name);
            continue;
        }
        LogDetect("=> Accessing " + d.Name);
        // This flag gates the later mixer work: RestoreCodecMixer, AutoDetectFormatCheck and
        // ApplyUnityLevel all pass over a device without it.
        d.MixerAccessible = true;
        // A codec that cannot tell its format (the instrument's own) records what it is asked.
        if (!getMixerFormat(codec, &d.SampleRate, &d.Channels, &d.DataBits)) d.SampleRate = d.Channels = d.DataBits = 0;
        LogDetect("=>> Mixer Format: channels=" + IntToStr(d.Channels) + " databits=" + IntToStr(d.DataBits) +
                  " samplerate=" + IntToStr(d.SampleRate));
        d.SavedMute = getMuteState(codec);
        LogDetect("=>> Muted=" + IntToStr(d.SavedMute));
        getVolumeRange(codec, &d.VolumeMin, &d.VolumeMax, &d.VolumeStep);
        LogDetect("=>> Volume Range: min=" + FloatToStr(d.VolumeMin) + " max=" + FloatToStr(d.VolumeMax) +
                  " step=" + FloatToStr(d.VolumeStep));
        getVolume(codec, &d.Volume);
        LogDetect("=>> Volume=" + FloatToStr(d.Volume));
        // The state is saved above, before these calls change it. The maximum has to be set last,
        // since the test captures run with the volume that remains: unmuted and fully up.
        setMuteState(codec, 0);
        setVolume(codec, d.VolumeMin);
        setVolume(codec, d.VolumeMax);
        closeCodec(codec);
    }
}

void TFormSetUp::RestoreCodecMixer(const TAutoDev& d) {
    if (!d.MixerAccessible) return;
    LogDetect("=> Restoring " + d.Name);
    const TCodecHandle codec = openCodec(d.Name.c_str());
    if (!codec) return;
    // A negative saved state means that there is no mute setting to put back; the volume is
    // restored regardless.
    if (d.SavedMute >= 0) setMuteState(codec, d.SavedMute);
    setVolume(codec, d.Volume);
    closeCodec(codec);
}

// Runs at the start of phases 2 and 5 and reduces the list to the devices that could be recorded
// and passed the tone test. The dropped ones get their mixer settings back here, while the saved
// values are still the user's. Positions in the list change, so AutoDetectIndex must be set to 0
// before the next recording.
void TFormSetUp::KeepDetectedDevices() {
    std::vector<TAutoDev> kept;
    for (const TAutoDev& d : App.AutoDetectDevices) {
        if (d.Candidate && d.ToneFound)
            kept.push_back(d);
        else
            RestoreCodecMixer(d);
    }
    App.AutoDetectDevices = std::move(kept);
}

// The channel is a position in AutoDetectDevices: 0 is the main codec, 1 the auxiliary one.
// AutoDetectEvaluate therefore has to bring the list into that order first.
void TFormSetUp::ApplyUnityLevel(int channel) {
    if (!Instrument.CodecLoaded || size_t(channel) >= App.AutoDetectDevices.size()) return;
    const TAutoDev& d = App.AutoDetectDevices[size_t(channel)];
    if (!d.MixerAccessible) return;
    QSlider* slider = channel == 0 ? TrackVol : TrackAuxVol;
    const int32_t unity = GetCodecUnityVolume(d.Name);
    // A negative value means that no unity volume is known for this codec, and the slider stays as
    // it is.
    if (unity < 0) return;
    const int old = slider->value();
    // The limits keep the level off zero: a unity volume of 0 is set as 1, and one of 120 as 100.
    // The handler is called explicitly below so that the codec and the stored level follow the
    // slider.
    slider->setValue(std::clamp(unity, 1, 100));
    if (channel == 0)
        TrackVolChange();
    else
        TrackAuxVolChange();
    LogDetect("=> " + d.Name + " volume changed from " + IntToStr(old) + " to " + IntToStr(slider->value()));
}

// ---- The detection's phases ---------------------------------------------------------------------

void TFormSetUp::PostAutoDetectPhase(int32_t phase) { PostMessage(WindowHandle, WM_SETUP_AUTODETECT, -1, phase); }

// The common end of a detection that cannot go on. The message box appears only in the verbose
// mode and for a non-empty text, so an abort ends quietly.
void TFormSetUp::FailAutoDetect(const std::string& message, const std::string& logLine) {
    LogDetect(logLine);
    FreeCaptureThreads();
    if (App.AutoDetectVerbose && !message.empty()) MessageBox(message, "Error", MB_OK | MB_ICONERROR);
    SetCaptureControlsEnabled(false, false);
    AutoSetupBusy = false;
    AutoSetupSucceeded = false;
    // Set last, because it releases the loop in WaitAutoSetupFinished; the result must be in place
    // by then.
    AutoSetupFinished = true;
}

// Records the next candidate from AutoDetectIndex on; a device whose capture does not start is
// no candidate any more. False when none started.
bool TFormSetUp::RecordNextDevice() {
    // The index is left on the device being recorded, since WMAutoDetect uses it to assign the
    // result and then moves it on. With devices 0 to 2 and a failing device 1, a call at index 1
    // takes the candidate mark from 1, starts 2 and returns with the index at 2.
    auto& devices = App.AutoDetectDevices;
    while (size_t(App.AutoDetectIndex) < devices.size()) {
        TAutoDev& d = devices[size_t(App.AutoDetectIndex)];
        if (d.Candidate && StartAutoCapture(d.DeviceNumber)) {
            CaptureStarted = true;
            LogDetect("=> Device " + IntToStr(App.AutoDetectIndex) + " " + d.Name + " started");
            return true;
        }
        if (d.Candidate) {
            d.Candidate = false;
            // Removes the capture that failed, together with the stopped ones of earlier devices,
            // before the next device is opened.
            FreeCaptureThreads();
        }
        ++App.AutoDetectIndex;
    }
    return false;
}

// Both values are stored before the single SetDDSFrequencies call, so the generators change
// together. Zero for both is the silent state of phases 2 to 4.
void TFormSetUp::SetTestFrequencies(double rfHz, double loHz) {
    Core.DDS2Freq = rfHz;
    Core.DDS1Freq = loHz;
    SetDDSFrequencies();
}

// One recording step of phases 0, 3, 6 and 9. Each has a waiting phase one higher, in which the
// buffer is evaluated, and a closing phase two higher. For phase 3, 4 waits for the buffer and 5
// goes on once the devices are used up.
void TFormSetUp::AutoDetectRecordPhase(int32_t phase, const char* errorLog) {
    App.AutoDetectPhase = phase;
    if (RecordNextDevice()) {
        App.AutoDetectPhase = phase + 1;  // its buffer is awaited
        return;
    }
    // Every device left failed to start: the phase ends with the devices recorded so far, or
    // fails when there are none.
    const bool anyRecorded = std::any_of(App.AutoDetectDevices.begin(), App.AutoDetectDevices.end(),
                                         [](const TAutoDev& d) { return d.Candidate; });
    if (!anyRecorded) {
        FailAutoDetect(PrivacyError(), errorLog);
        return;
    }
    // The same phase that the last device's buffer would have posted: 0 + 2 here equals 1 + 1 in
    // WMAutoDetect. Without this the chain would stand still, as no buffer is going to arrive.
    PostAutoDetectPhase(phase + 2);
}

// Prepares the first test: one generator makes the 1200 Hz tone, the other is at 0. Settings are
// changed through the controls and their handlers, so that the dialog and the state agree.
void TFormSetUp::AutoDetectStart() {
    SetTestFrequencies(0, TestToneHz);
    RadioGroup1->SetItemIndex(1);
    RadioGroup1Click();
    const auto rate = std::find(SampleRates.begin(), SampleRates.end(), AutoDetectRate);
    ComboSamplerate->setCurrentIndex(int(rate - SampleRates.begin()));
    ComboSamplerateChange();
    if (App.BufferSamples < AutoDetectMinBuffer) {
        SetEditText(EditBufSz, IntToStr(AutoDetectMinBuffer));
        EditBufSzChange();
    }
    // Taken after the sample rate and the minimum size are applied, so that the captures and their
    // evaluation share the final length.
    App.CaptureBufferSamples = App.BufferSamples;

    App.AutoDetectDevices.clear();
    const std::vector<TAudioDevice> devices = ListCaptureDevices();
    for (size_t i = 0; i < devices.size(); ++i) {
        TAutoDev d;
        // The number is the position in the full device list. It has to be stored now, because
        // KeepUSBDevices and KeepDetectedDevices shorten the list: device 4 may end up at index 0
        // but is still opened and selected as 4.
        d.DeviceNumber = int32_t(i);
        d.Name = devices[i].Name;
        App.AutoDetectDevices.push_back(d);
    }
    if (App.EvalAllCodecs == 0) KeepUSBDevices(App.AutoDetectDevices);
    if (App.AutoDetectDevices.empty()) {
        FailAutoDetect("Error: No QUIB sound devices detected.", "=> no dev error -1");
        return;
    }
    CheckCodecProperties();
    App.AutoDetectIndex = 0;
    LogDetect("=> autodetect phase 1 started");
    ShowStatus("autodetect phase 1 of 8 started");
    PostAutoDetectPhase(0);
}

// Phase 5's check of the codecs' recording format: False when the detection ends.
bool TFormSetUp::AutoDetectFormatCheck() {
    // Repeats until every codec with a known format records in stereo at 48000 Hz or more, or
    // until the user cancels. The formats are read anew on each round, so a correction made in the
    // sound settings is seen.
    for (;;) {
        CheckCodecProperties();
        std::string list;
        for (TAutoDev& d : App.AutoDetectDevices) {
            // A codec that could not tell its format records what it is asked.
            if (!d.MixerAccessible || d.Channels == 0) continue;
            // A device at 44100 Hz stereo or 48000 Hz mono loses its mark and is listed; once its
            // format is corrected, the next round marks it as a candidate again.
            d.Candidate = d.Channels == 2 && d.SampleRate >= AutoDetectRate;
            if (!d.Candidate)
                list += d.Name + ": " + IntToStr(d.SampleRate) + " Hz / " + (d.Channels == 1 ? "mono" : "stereo") + "\r";
        }
        if (list.empty()) return true;
        // The silent setup asks nobody: the wrong format ends it.
        if (!App.AutoDetectVerbose) return false;
        const int answer = MessageBox(
            "Some QUIB sound devices are running in wrong mode:\r\r" + list + "\rRequired settings: 48000 Hz / stereo\r\r"
            "These settings have to be corrected in the sound settings of the desktop.\rOn OK, the desktop's sound "
            "settings will open automatically\rSelect the above shown sound devices there and change their "
            "recording format accordingly",
            "Wrong sound device settings", MB_OKCANCEL | MB_ICONWARNING);
        if (answer != IDOK) return false;
        // The result is not used: if no settings program opens, the next message still waits for
        // the user to make the change by other means.
        OpenSoundSettings();
        MessageBox("Wait for the sound settings to open and set recording devices ...\r\r" + list +
                       "\r\r... to 48000 Hz / stereo\r\rClose the sound settings and press OK when done.",
                   "Wrong sound device settings", MB_OK);
    }
}

// Turns the results of the four tests into settings. One device has to pass as the main codec; two
// have to pass as main and auxiliary codec in one order or the other. No device, or more than two,
// cannot be assigned.
void TFormSetUp::AutoDetectEvaluate() {
    SetCaptureControlsEnabled(false, false);
    LogDetect("=> autodetect sequence over");
    auto& devices = App.AutoDetectDevices;
    const auto flipS11 = [this](const TAutoDev& main) {
        LogDetect("=> S11SwapSwitch " + IntToStr(S11SwapState(main)));
        // Only state 2 calls for a change. The subtraction toggles between the entries 0 and 1,
        // and the handler applies the new choice.
        if (S11SwapState(main) != 2) return;
        ComboControlS11->setCurrentIndex(1 - ComboControlS11->currentIndex());
        ComboControlS11Change();
    };
    const auto selectDevice = [this](QComboBox* combo, const TAutoDev& d, bool aux) {
        // This relies on the combo box listing the devices in the order of ListCaptureDevices. The
        // limit keeps the index inside the box if it holds fewer entries.
        combo->setCurrentIndex(std::min(d.DeviceNumber, combo->count() - 1));
        if (aux)
            ComboAuxAudioDeviceChange();
        else
            ComboAudioDeviceChange();
    };
    const std::string setupHint =
        "Error:\r\rEither QUIB TX and RX ports NOT UNconnected or\r\rsound \"Audio Enhancements\" enabled or\r\r";
    bool success = false;
    if (devices.empty()) {
        if (App.AutoDetectVerbose)
            MessageBox("Error: No sound devices detected connected to QUIB detected.\rCheck if sound devices are muted or "
                       "volume is turned down!",
                       "Error", MB_OK | MB_ICONERROR);
    } else if (devices.size() == 1) {
        LogDetect("=> autodetect found 1 QUIB codec");
        int32_t ref = 0;
        success = MainCodecRole(devices[0], ref);
        LogDetect("=> Codec 0: " + IntToStr(success ? 1 : 0) + " " + IntToStr(ref));
        if (success) {
            flipS11(devices[0]);
            CheckAuxDevice->setChecked(false);
            CheckAuxDeviceClick();
            selectDevice(ComboAudioDevice, devices[0], false);
            ComboRef->setCurrentIndex(ref);
            ComboRefChange();
            ApplyUnityLevel(0);
        } else if (App.AutoDetectVerbose) {
            MessageBox(setupHint + "wrong recording setting of device\r\r    \"" + devices[0].Name +
                           "\"\r\rCheck if device is set to 48000 Hz / stereo!",
                       "Error", MB_OK | MB_ICONERROR);
        }
    } else if (devices.size() == 2) {
        SwapFirstDevices(devices);
        LogDetect("=> autodetect found 2 QUIB codecs");
        int32_t ref = 0, auxRef = 0;
        // With the devices listed as A, B, the swap above tries B as the main codec first; if B
        // does not fit, this one brings back A, B. The role is then tested again below, because
        // ref has to belong to the device that is now first.
        if (!MainCodecRole(devices[0], ref)) SwapFirstDevices(devices);
        const bool main = MainCodecRole(devices[0], ref);
        const bool aux = AuxCodecRole(devices[1], auxRef);
        success = main && aux;
        LogDetect("=> Codec: 0 " + IntToStr(main ? 1 : 0) + " " + IntToStr(ref));
        LogDetect("=> Codec: 1 " + IntToStr(aux ? 1 : 0) + " " + IntToStr(auxRef));
        flipS11(devices[0]);
        if (success) {
            LogDetect("=> correct setup found");
            CheckAuxDevice->setChecked(true);
            CheckAuxDeviceClick();
            selectDevice(ComboAudioDevice, devices[0], false);
            ComboRef->setCurrentIndex(ref);
            ComboRefChange();
            selectDevice(ComboAuxAudioDevice, devices[1], true);
            ComboAuxRef->setCurrentIndex(auxRef);
            ComboAuxRefChange();
            ApplyUnityLevel(0);
            ApplyUnityLevel(1);
        } else if (App.AutoDetectVerbose) {
            MessageBox(setupHint + "wrong recording setting of one or both devices\r    \"" + devices[0].Name +
                           "\"\r    \"" + devices[1].Name + "\"\r\rCheck if devices are set to 48000 Hz / stereo!",
                       "Error", MB_OK | MB_ICONERROR);
        }
    } else if (App.AutoDetectVerbose) {
        MessageBox("Error: More than two sound devices appear to be connected to the QUIB.\rAutodetect not possible!",
                   "Error", MB_OK | MB_ICONERROR);
    }
    AutoSetupSucceeded = success;
    // Set after all settings are applied, since RunAudioAutoDetect returns as soon as it sees this
    // flag. AutoSetupBusy stays up here; the procedure that began the setup clears it.
    AutoSetupFinished = true;
}

// Drives the whole detection with two kinds of message: a captured buffer is evaluated and posts
// the next phase, and a phase request carries out that phase. Devices are taken one at a time, so
// phases 0 and 1 alternate until the list is through, and likewise 3 and 4, 6 and 7, 9 and 10.
void TFormSetUp::WMAutoDetect(TMessage& message) {
    if (message.WParam >= 0) {
        // A test capture's buffer: only the second one of the running recording is looked at,
        // the first may still hold the device's settling.
        const auto* buffer = dynamic_cast<const TCapturedBuffer*>(message.Block.get());
        // The recording number keeps out late buffers of a capture already stopped, which would
        // otherwise be credited to the device now being tested.
        if (!buffer || message.WParam != 1 || !CaptureStarted || AutoCaptureThreads.empty() ||
            buffer->Recording != AutoCaptureThreads.back()->Recording())
            return;
        // Cleared at once, so that no further buffer of this recording can be evaluated and move
        // the index a second time.
        CaptureStarted = false;
        StopAutoCapture();
        if (AutoSetupCancelled) {
            FailAutoDetect("", "=> autodetect aborted");
            return;
        }
        auto& devices = App.AutoDetectDevices;
        if (size_t(App.AutoDetectIndex) >= devices.size()) return;
        TAutoDev& d = devices[size_t(App.AutoDetectIndex)];
        const int32_t n = App.CaptureBufferSamples;
        const int32_t phase = App.AutoDetectPhase;
        const auto toneFound = [&] {
            const double ratio = CodecToneRatio(buffer->Value, n, App.NominalSampleRate);
            LogDetect("-------------------->" + FloatToStr(ratio) + "  lower limit=" + FloatToStr(ToneRatioLimit));
            if (Core.DebugLogOn) {
                // Converts counter ticks to milliseconds since the debug time base: 25,000,000
                // ticks at 10,000,000 per second give 2500 ms.
                const double ms = double(ReadPerfCounter() - Core.DebugTimeBase) * 1000 / double(Core.PerfFrequency);
                WriteToneTestFiles(ProgramFolder() + "tmp/auto/", ms, buffer->Value, n, App.NominalSampleRate);
            }
            return ratio > ToneRatioLimit;
        };
        if (phase == 1) {
            d.ToneFound = toneFound();
            LogDetect("=> Device " + IntToStr(App.AutoDetectIndex) + " " + d.Name + ": " + IntToStr(d.ToneFound ? 1 : 0));
        } else if (phase == 4) {
            // The generators are silent in this phase, so the tone must be gone. A device that
            // still shows it picks it up from somewhere else and is dropped in phase 5.
            d.ToneFound = d.ToneFound && !toneFound();
        } else if (phase == 7 || phase == 10) {
            // Phase 7 tests with the transmission switch bit and phase 10 with the reflection bit.
            // Keeping the two results per channel apart lets AutoDetectEvaluate compare them.
            bool& left = phase == 7 ? d.L1 : d.L2;
            bool& right = phase == 7 ? d.R1 : d.R2;
            TestCodecChannels(buffer->Value, n, left, right);
            LogDetect("=> Device " + IntToStr(App.AutoDetectIndex) + " " + d.Name + ": L=" + IntToStr(left ? 1 : 0) +
                      " R=" + IntToStr(right ? 1 : 0));
        } else {
            return;
        }
        ++App.AutoDetectIndex;
        // With two devices, the buffer of device 0 in phase 1 posts phase 0 to record device 1;
        // the buffer of device 1 posts phase 2.
        PostAutoDetectPhase(size_t(App.AutoDetectIndex) >= devices.size() ? phase + 1 : phase - 1);
        return;
    }
    if (message.WParam != -1) return;
    CaptureStarted = false;
    StopAutoCapture();
    if (AutoSetupCancelled) {
        FailAutoDetect("", "=> autodetect aborted");
        return;
    }
    const int32_t phase = int32_t(message.LParam);
    // Written before the switch, so a buffer arriving later is judged by the phase now current.
    // Phases 1, 4, 7 and 10 are not posted; AutoDetectRecordPhase enters them to wait for a
    // buffer.
    App.AutoDetectPhase = phase;
    switch (phase) {
        case -1:
            AutoDetectStart();
            break;
        case 0:
            AutoDetectRecordPhase(0, "=> no dev error 0");
            break;
        case 2:
            KeepDetectedDevices();
            SetTestFrequencies(0, 0);
            LogDetect("=> autodetect phase 2 started");
            ShowStatus("autodetect phase 2 of 8 started");
            if (App.AutoDetectDevices.empty()) {
                FailAutoDetect("Error: No QUIB sound devices detected.\rPossibly, the QUIB clock frequency setting is wrong.",
                               "=> no dev error 2");
                return;
            }
            App.AutoDetectIndex = 0;
            PostAutoDetectPhase(3);
            break;
        case 3:
            AutoDetectRecordPhase(3, "=> no dev error 3");
            break;
        case 5:
            // Must come before the format check, which reads the mixers again and so replaces the
            // saved settings that the dropped devices need.
            KeepDetectedDevices();
            if (App.AutoDetectDevices.empty()) {
                FailAutoDetect("Error: No QUIB sound devices detected.", "=> no dev error 5");
                return;
            }
            if (!AutoDetectFormatCheck()) {
                FailAutoDetect("", "=> no dev error 5a");
                return;
            }
            SetReflectionSwitchCodes();
            SetUSBS11S21Switch(Sweep.TransmissionSwitchBit);
            // With LOInjection at 1 this sets 5,000,000 Hz and 5,012,000 Hz, which mix to the 12
            // kHz test signal.
            SetTestFrequencies(TestRFHz, TestRFHz + Core.LOInjection * TestIFHz);
            LogDetect("=> autodetect phase 5 started");
            ShowStatus("autodetect phase 5 of 8 started");
            App.AutoDetectIndex = 0;
            PostAutoDetectPhase(6);
            break;
        case 6:
            AutoDetectRecordPhase(6, "=> no dev error 6");
            break;
        case 8:
            SetUSBS11S21Switch(Sweep.ReflectionSwitchBit);
            LogDetect("=> autodetect phase 8 started");
            ShowStatus("autodetect phase 8 of 8 started");
            App.AutoDetectIndex = 0;
            PostAutoDetectPhase(9);
            break;
        case 9:
            AutoDetectRecordPhase(9, "=> no dev error 9");
            break;
        case 11:
            AutoDetectEvaluate();
            break;
        default:
            break;
    }
}

// ---- The procedures -----------------------------------------------------------------------------

void TFormSetUp::ShowPage(QWidget* page) {
    // Changes the page from code, also while PageControl1Changing turns page changes down.
    // PreviousPage is brought in line before PageChanging drops again.
    PageChanging = true;
    PageControl1->setCurrentWidget(page);
    PreviousPage = PageControl1->currentIndex();
    PageChanging = false;
}

// Waits with messages running until the long step in progress reports its end; False when the
// user aborted meanwhile.
bool TFormSetUp::WaitAutoSetupFinished() {
    while (!AutoSetupFinished) QApplication::processEvents(QEventLoop::AllEvents, 5);
    // An abort does not end the loop by itself. The running step has to notice AutoSetupCancelled
    // and set AutoSetupFinished, as WMAutoDetect does on its next message by way of
    // FailAutoDetect.
    return !AutoSetupCancelled;
}

bool TFormSetUp::RunAudioAutoDetect(bool verbose) {
    R0Click();
    TrackBarLeftChange();
    // Both flags are cleared before the first phase is posted; a True left from an earlier run
    // would end the wait at once.
    AutoSetupFinished = false;
    AutoSetupSucceeded = false;
    App.AutoDetectVerbose = verbose;
    FormCreate();
    if (ListCaptureDevices().empty()) {
        if (verbose) MessageBox("Error: No recording devices available!", "Error", MB_OK | MB_ICONERROR);
        return false;
    }
    SetCaptureControlsEnabled(true, false);
    if (verbose &&
        MessageBox("Auto-detection and auto-setup of audio devices starting.\r\rMake sure that NOTHING is CONNECTED to "
                   "the QUIB RF ports and clock port!\r\rThis may take several seconds.\rObserve progress in status "
                   "line at the bottom.",
                   "Notification", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
        SetCaptureControlsEnabled(false, false);
        AutoSetupBusy = false;
        return false;
    }
    // Only queues phase -1. The detection starts when WaitAutoSetupFinished processes messages,
    // after the page has been shown.
    PostAutoDetectPhase(-1);
    ShowPage(TabAudioSource);
    WaitAutoSetupFinished();
    return AutoSetupSucceeded;
}

bool TFormSetUp::CalibrateSampleRateAndWait() {
    AutoSetupSucceeded = false;
    // Cleared before the click, so that an end reported during the handler itself is not lost.
    AutoSetupFinished = false;
    Button7Click();
    WaitAutoSetupFinished();
    return AutoSetupSucceeded;
}

bool TFormSetUp::CheckInstrumentPresent(bool verbose) {
    if (Instrument.USBDeviceOpen) return true;
    AutoSetupFinished = false;
    ButtonScanClick();
    while (!Instrument.USBDeviceOpen) {
        // The silent setup gives up after the one scan above; the verbose one asks and scans again
        // until the instrument is open or the user stops.
        if (!verbose || AutoSetupCancelled) return false;
        ShowPage(TabUSB);
        if (MessageBox("No QUIB found on the USB buses.\r\rConnect the QUIB and press \"Rescan USB Bus\", or press OK "
                       "to rescan now.",
                       "Auto-Setup", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return false;
        AutoSetupFinished = false;
        ButtonScanClick();
        if (!WaitAutoSetupFinished()) return false;
    }
    ShowPage(TabAudioSource);
    return true;
}

void TFormSetUp::PrepareAutoSetup(bool verbose) {
    Sweep.OfsSweepMode = 0;
    for (QCheckBox* box : {CheckNoNorm, CheckRFOff, CheckLOOff}) box->setChecked(false);
    // The handlers are called explicitly, so their settings follow even where a box was already
    // unchecked.
    CheckNoNormClick();
    CheckRFOffClick();
    CheckLOOffClick();
    // A completed detection only stops its captures; the objects left over from it are removed
    // here.
    FreeCaptureThreads();
    if (Instrument.USB_EnergyMode == 0) {
        if (verbose) MessageBox("QUIB switched OFF\rSwitching QUIB on now.", "Auto-Setup", MB_OK | MB_ICONINFORMATION);
        ComboEnergy->setCurrentIndex(2);
        ComboEnergyChange();
    }
    SetUSBPowerLevels(0x3FFF, 0x3FFF);
    AutoSetupBusy = true;
    // Cleared before the procedure's first step, as the steps that follow take a set flag for an
    // abort by the user.
    AutoSetupCancelled = false;
}

// The network analyzer mode is the one the detection's tones are made for.
void TFormSetUp::SelectNetworkAnalyzerMode() {
    if (App.OperationMode != OperationModeNetworkAnalyzer) App.OperationMode = OperationModeNetworkAnalyzer;
}

void TFormSetUp::BAutoAudioClick() {
    PrepareAutoSetup(true);
    // Clears the busy flag on every way out of the procedure, the early returns included;
    // otherwise the dialog's pages would stay locked.
    struct TBusyGuard {
        bool& Flag;
        ~TBusyGuard() { Flag = false; }
    } busy{AutoSetupBusy};
    if (!CheckInstrumentPresent(true)) {
        if (!AutoSetupCancelled)
            MessageBox("Error: No QUIB found!\rTerminating Auto-Setup.", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    if (App.OperationMode != OperationModeNetworkAnalyzer) {
        MessageBox("Switching QUIB to QUIB mode!", "Auto-Setup", MB_OK | MB_ICONINFORMATION);
        SelectNetworkAnalyzerMode();
    }
    if (App.InstrumentType == BuiltInModel3) {
        if (ComboPre->currentIndex() == 9) {
            if (MessageBox("QUIB3 is in external clock source mode!\rRemove external clock source from QUIB!\r\rSetting "
                           "premultiplier to default value x3 for internal clock.",
                           "Warning", MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
                ComboPre->setCurrentIndex(1);
                ComboPreChange();
            }
        } else if (std::abs(Core.DDS2Clock - 12e6) > 1200) {
            if (MessageBox("QUIB3 clock setting is likely wrong.\rThe clock is set to " + FloatToStr(Core.DDS2Clock / 1e6) +
                               "MHz.\r\rSetting clock to default value 12 MHz.",
                           "Warning", MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
                Edit3->setText("12");
                Edit3Change();
            }
        }
    }
    const bool detected = RunAudioAutoDetect(true);
    if (AutoSetupCancelled) return;
    if (!detected) {
        ShowStatus("Autodetect failed.");
        return;
    }
    ShowStatus("Autodetect and setup successful. Check levels in Audio Level Tab!");
    std::string question = "Auto-Detect and Audio Setup successful.\r";
    if (Instrument.CodecLoaded) question += "Audio levels have been automatically preset.\r";
    question += "\rPress OK to calibrate sample rates now. This step will take 30 seconds.";
    if (MessageBox(question, "Audio Setup", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
    if (CalibrateSampleRateAndWait()) {
        MessageBox("Automatic Setup and calibration successfully finished.\rCheck audio performance in Audio Level tabs.",
                   "Audio Setup", MB_OK | MB_ICONINFORMATION);
        // Released before the guard does it, since the procedure now leaves the setup and starts
        // the normal level recording.
        AutoSetupBusy = false;
        ShowPage(TabAudioLevel);
        RecordSpeedButton->setChecked(true);
        RecordSpeedButtonClick();
    } else {
        MessageBox("Calibrate Sample Rate failed.", "Audio Setup", MB_OK | MB_ICONERROR);
    }
}

// The setup without questions, reporting by number: 0 success, 1 unsuitable instrument type, 2 no
// instrument found, 3 aborted during the search, 4 external clock selected, 5 aborted during the
// detection, 6 detection failed, 7 calibration failed. The type is tested before anything is
// changed.
int32_t TFormSetUp::AutoSetup(int32_t calibrate) {
    if (App.InstrumentType < BuiltInModel1 || App.InstrumentType > BuiltInModel3) return 1;
    PrepareAutoSetup(false);
    struct TBusyGuard {
        bool& Flag;
        ~TBusyGuard() { Flag = false; }
    } busy{AutoSetupBusy};
    if (!CheckInstrumentPresent(false)) return AutoSetupCancelled ? 3 : 2;
    SelectNetworkAnalyzerMode();
    if (App.InstrumentType == BuiltInModel3) {
        // Nobody can be asked here to remove an external clock source, so this case ends the
        // setup, while a wrong clock value is simply set to 12 MHz.
        if (ComboPre->currentIndex() == 9) return 4;
        if (std::abs(Core.DDS2Clock - 12e6) > 1200) {
            Edit3->setText("12");
            Edit3Change();
        }
    }
    const bool detected = RunAudioAutoDetect(false);
    if (AutoSetupCancelled) return 5;
    if (!detected) return 6;
    // The detected settings are already applied at this point; calibrate decides only whether the
    // sample rate calibration follows.
    if (calibrate == 0) return 0;
    return CalibrateSampleRateAndWait() ? 0 : 7;
}

}  // namespace quib
