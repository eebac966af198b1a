// The sample-rate measurement of the setup dialog ("Calibrate Sample Rate"): the USB instrument
// sends two marks a known time apart, the dialog finds them in the captured audio and divides
// the samples between them by that time.
#include "app/FormSetUp.h"

#include "app/SetupRules.h"
#include "core/NumberFormat.h"
#include "core/PerfTicks.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "instrument/CaptureStart.h"
#include "instrument/CaptureThread.h"
#include "instrument/USBSweepLoad.h"
#include "core/BusyWait.h"
#include "core/DebugLog.h"
#include "core/FrequencyPlan.h"
#include "instrument/UUSB.h"
#include "measure/CaptureTiming.h"
#include "platform/AnsiText.h"
#include "platform/MultimediaTimer.h"
#include "platform/ParallelPort.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

namespace quib {

void TFormSetUp::Button7Click() {
    SetUSBPowerLevels(0x3FFF, 0x3FFF);
    ProgressBar1->setValue(0);
    MainMarkFound = AuxMarkFound = false;
    R0Click();
    const bool usb = !IsParallelPortControl(App.ControlMode);
    if (usb ? !Instrument.USBDeviceOpen : !EnableDirectPortAccess(uint16_t(Core.LPTAddress))) {
        // Linux reaches a parallel port only through the kernel's ppdev driver: say which port
        // was looked for, so the user can tell a missing port from a missing instrument.
        ShowStatus(usb ? "Error: Driver or connection problem!"
                       : "Error: Driver or connection problem! No parallel port (ppdev) at " +
                             IntToHex(uint32_t(Core.LPTAddress), 3) + " Hex.");
        AutoSetupSucceeded = false;
        AutoSetupFinished = true;
        return;
    }
    BAutoAudio->hide();
    CAutoAudio->hide();
    App.CaptureBufferSamples =
        SafeRound(std::max(App.NominalSampleRate * App.NormBufferSize, App.NominalSampleRate / 60.0));
    if (usb)
        USBCalFrameRate();
    else
        LPTCalFrameRate();
}

void TFormSetUp::USBCalFrameRate() {
    Core.ControlByte = Core.ControlByteRest = uint8_t(App.RFLevel);
    CaptureRunning = true;
    RateCalRunning = true;
    const TRateCalPlan plan = PlanUSBRateCalibration(App.NominalSampleRate, App.CaptureBufferSamples);
    RateCalMaxBuffers = plan.MaxBuffers;
    FirstMarkBufferLimit = plan.FirstMarkBufferLimit;
    RateCalChannelsDone = 0;
    const bool loaded = InitUSBRateCalSweep(plan.IntervalHundredths);
    bool started = false;
    if (loaded) {
        StartCaptureThread(CaptureThreadMain, Instrument.MainDeviceID, App.Resolution, WindowHandle,
                           WM_SETUP_RATE_MAIN, nullptr, 0, "Main");
        if (App.AuxAudioAvailable)
            StartCaptureThread(CaptureThreadAux, Instrument.AuxDeviceID, App.AuxResolution, WindowHandle,
                               WM_SETUP_RATE_AUX, nullptr, 0, "Aux");
        else
            RateCalChannelsDone = 1;
        int64_t mainStart = 0, auxStart = 0;
        started = WaitCaptureStart(CaptureThreadMain.get(), App.AuxAudioAvailable ? CaptureThreadAux.get() : nullptr,
                                   mainStart, auxStart);
    }
    if (!started) {
        ShutdownCapture(1);
        CaptureRunning = false;
        RateCalRunning = false;
        ShowStatus("ERROR: Sound Device does not support chosen settings!");
        AutoSetupSucceeded = false;
        AutoSetupFinished = true;
        return;
    }
    if (Sweep.Debug) {
        // Errors are ignored: the data files are only a help for the curious.
        MainRateCalFile.open(ProgramFolder() + "out.dat", std::ios::binary | std::ios::trunc);
        if (App.AuxAudioAvailable) AuxRateCalFile.open(ProgramFolder() + "outa.dat", std::ios::binary | std::ios::trunc);
    }
    TimerUSBStartSweep->setInterval(App.CaptureDelay + 10);
    TimerUSBStartSweep->start();
    RateCalIntervalMs = plan.IntervalHundredths * 10.0;
    ProgressBar1->setMaximum(RateCalMaxBuffers);
    ProgressBar1->show();
    SetCaptureControlsEnabled(true, false);
    ShowStatus("Sound Device opened successfully");
}

// One time mark of the parallel-port instrument: the tone for about a millisecond. The counter
// time of its start is the mark's time.
static int64_t SendToneBurst(double toneOnLO) {
    Core.DDS1Freq = toneOnLO;
    SetDDSFrequencies();
    const int64_t at = Core.LastDDSUpdate;
    Core.DDS1Freq = toneOnLO + 160000;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SetDDSFrequencies();
    return at;
}

void TFormSetUp::LPTCalFrameRate() {
    Core.ControlByte = Core.ControlByteRest = uint8_t(App.RFLevel);
    EnableDirectPortAccess(uint16_t(Core.LPTAddress));
    const TLPTRateCalPlan plan = PlanLPTRateCalibration(App.NominalSampleRate, App.CaptureBufferSamples);
    Core.DDS2Freq = 1e6;
    ToneOnLO = plan.ToneOffsetHz + Core.DDS2Freq;
    Core.DDS1Freq = Core.DDS2Freq + 160000;  // no tone until the first mark
    SetS11S21Switch();
    RateCalChannelsDone = 1;
    // The limits are needed before the start: buffers may arrive while it is awaited.
    RateCalMaxBuffers = plan.MaxBuffers;
    FirstMarkBufferLimit = plan.FirstMarkBufferLimit;
    RateCalSecondMarkSent.store(false);
    if (CalTimestamps.size() < 6) CalTimestamps.assign(1001, 0);
    CaptureRunning = true;
    StartCaptureThread(CaptureThreadMain, Instrument.MainDeviceID, App.Resolution, WindowHandle, WM_SETUP_RATE_MAIN,
                       nullptr, 0, "Main");
    int64_t mainStart = 0, unused = 0;
    if (!WaitCaptureStart(CaptureThreadMain.get(), nullptr, mainStart, unused)) {
        ShutdownCapture(1);
        CaptureRunning = false;
        ShowStatus("ERROR: Sound Device does not support chosen settings!");
        AutoSetupSucceeded = false;
        AutoSetupFinished = true;
        return;
    }
    if (Sweep.Debug) MainRateCalFile.open(ProgramFolder() + "out.dat", std::ios::binary | std::ios::trunc);
    for (int32_t waited = 0; waited < App.CaptureDelay; waited += 10) WaitMs(10);
    WaitMs(10);
    CalTimestamps[2] = SendToneBurst(ToneOnLO);
    RateCalEndTime = CalTimestamps[2] + SamplesToTicks(int32_t(std::min<int64_t>(plan.EndOffsetSamples, INT32_MAX)));
    ProgressBar1->setMaximum(RateCalMaxBuffers);
    const int32_t id = TimeSetEvent(10, [this] { RateCalTimerTick(); });
    TimerIdForTick.store(id);
    Sweep.SweepTimerId = id;
    ProgressBar1->show();
    SetCaptureControlsEnabled(true, false);
    ShowStatus("Sound Device opened successfully");
}

void TFormSetUp::RateCalTimerTick() {
    if (RateCalSecondMarkSent.load() || ReadPerfCounter() < RateCalEndTime) return;
    TimeKillEvent(TimerIdForTick.load());
    CalTimestamps[3] = SendToneBurst(ToneOnLO);
    RateCalSecondMarkSent.store(true, std::memory_order_release);
}

void TFormSetUp::TimerUSBStartSweepTimer() {
    TimerUSBStartSweep->stop();
    StartUSBSweep(Sweep.TestSetSwitchWord);
}

void TFormSetUp::WMRateCalBlock(TMessage& message, bool aux) {
    const TCapBuffer* block = message.BlockValue<TCapBuffer>();
    if (!block || !(aux ? RateCalRunning : CaptureRunning)) return;
    const int32_t k = int32_t(message.WParam);
    const int32_t bits = aux ? App.AuxResolution : App.Resolution;
    const bool left = aux ? Sweep.AuxLeftChannel : Sweep.LeftChannel;
    std::ofstream& file = aux ? AuxRateCalFile : MainRateCalFile;
    const int32_t frames = int32_t(block->size()) / (aux ? GetAuxFrameBytes() : GetMainFrameBytes());
    if (file.is_open())
        for (int32_t i = 0; i < frames; ++i) {
            int32_t l = 0, r = 0;
            GetStereoSample(*block, i, l, bits, r);
            file << IntToStr(l) << ' ' << IntToStr(r) << "\r\n";
        }
    const std::string prefix = aux ? "Aux: " : "";
    const auto fail = [&](const std::string& text) {
        ShowStatus(text);
        StopRateCalibration();
        AutoSetupSucceeded = false;
        AutoSetupFinished = true;
    };
    if (k >= RateCalMaxBuffers) {
        fail(prefix + "No second time mark found. Try to increase buffer size or decrease sample rate.");
        return;
    }
    int32_t& last = aux ? AuxLastSample : MainLastSample;
    bool& found = aux ? AuxMarkFound : MainMarkFound;
    if (k == 0) last = GetChannelSample(*block, 0, left, bits);
    const int32_t edge = FindTimeMark(*block, frames, left, bits, last);
    const int64_t position = int64_t(k) * App.CaptureBufferSamples + edge;
    if (CalTimestamps.size() < 6) CalTimestamps.assign(1001, 0);
    int64_t& first = aux ? CalTimestamps[4] : CalTimestamps[0];
    int64_t& second = aux ? CalTimestamps[5] : CalTimestamps[1];
    if (k <= FirstMarkBufferLimit && !found) {
        if (edge >= 0) {
            first = position;
            found = true;
            ShowStatus(prefix + "Found first pulse in buffer " + IntToStr(k) + " at sample " + IntToStr(position));
        } else if (k == FirstMarkBufferLimit) {
            fail(aux ? "Aux: No time mark found. Probably  wrong reference channel selected or volume not set "
                       "correctly. Do run Test Audio to check!"
                     : "No time mark found. Probably wrong reference channel selected or volume not set correctly. "
                       "Do run Test Audio to check!");
        }
        return;
    }
    // On the parallel port an edge before the timer has sent the second mark is not that mark.
    const bool lpt = IsParallelPortControl(App.ControlMode);
    if (k > FirstMarkBufferLimit && edge >= 0 && (!lpt || RateCalSecondMarkSent.load(std::memory_order_acquire))) {
        second = position;
        if (lpt) {
            StopSweepTimer();
            RateCalIntervalMs = TicksToMs(CalTimestamps[3] - CalTimestamps[2]);
        }
        if (aux) {
            RateCalRunning = false;
            if (CaptureThreadAux) CaptureThreadAux->StopCapture();
        } else {
            CaptureRunning = false;
            if (CaptureThreadMain) CaptureThreadMain->StopCapture();
        }
        if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen) StopUSBSweep();
        const double measured = MeasuredSampleRate(first, second, RateCalIntervalMs);
        (aux ? App.AuxSampleRate : App.SampleRate) = measured;
        (aux ? App.AuxFrameRateFactor : App.FrameRateFactor) = measured / App.NominalSampleRate;
        ++RateCalChannelsDone;
        PostMessage(WindowHandle, WM_SETUP_RATE_RESULT, 0, 0);
        if (file.is_open()) file.close();
        return;
    }
    PostMessage(WindowHandle, WM_SETUP_PROGRESS, k, 0);
}

void TFormSetUp::WMRateCalResult(TMessage&) {
    if (RateCalChannelsDone <= 1) return;
    const double nominal = App.NominalSampleRate;
    const bool accepted = IsPlausibleSampleRate(App.SampleRate, nominal) &&
                          (!App.AuxAudioAvailable || IsPlausibleSampleRate(App.AuxSampleRate, nominal));
    if (accepted) {
        ShowStatus(App.AuxAudioAvailable
                       ? Format("Measured sample rates: Main = %5.1f ; Aux = %5.1f  samples per second",
                                {App.SampleRate, App.AuxSampleRate})
                       : Format("Measured sample rates: Main = %5.1f samples per second", {App.SampleRate}));
        LRSRate->setText(AnsiToQString(Format("Measd. Sample Rate = %5.1f", {App.SampleRate})));
        LAuxRSRate->setText(AnsiToQString(Format("Measd. Sample Rate = %5.1f", {App.AuxSampleRate})));
        App.SampleRateUncalibrated = false;
        EditSamplesExit();
        AutoSetupSucceeded = true;
    } else {
        ShowStatus("Measurement failed! Probably sound device does not properly support this samplerate");
        ResetSampleRateCalibration();
    }
    ShutdownCapture(2);
    ProgressBar1->hide();
    SetCaptureControlsEnabled(false, false);
    AutoSetupFinished = true;
}

void TFormSetUp::StopRateCalibration() {
    StopSweepTimer();
    TimerUSBStartSweep->stop();
    ShutdownCapture(1);
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen) StopUSBSweep();
    CaptureRunning = false;
    RateCalRunning = false;
    ProgressBar1->hide();
    SetCaptureControlsEnabled(false, false);
    if (MainRateCalFile.is_open()) MainRateCalFile.close();
    if (AuxRateCalFile.is_open()) AuxRateCalFile.close();
    ResetSampleRateCalibration();
}

}  // namespace quib
