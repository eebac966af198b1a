// instrument/CaptureStart.cpp
#include "instrument/CaptureStart.h"

#include "core/BusyWait.h"
#include "core/DebugLog.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"

namespace quib {

void StartCaptureThread(std::unique_ptr<TCaptureP>& thread, int32_t deviceID, int32_t bitsPerSample,
                        HWND targetWindow, int32_t messageNumber, TCaptureCallback callback, int32_t callbackDelay,
                        const std::string& deviceName) {
    if (thread) {
        thread->StopCapture();
        thread.reset();  // waits for its end
    }
    T_Capturesettings settings;
    settings.DeviceID = deviceID;
    settings.BitsPerSample = bitsPerSample;
    settings.TargetWindow = targetWindow;
    settings.MessageNumber = messageNumber;
    settings.Callback = callback;
    settings.CallbackDelay = callbackDelay;
    settings.DeviceName = deviceName;
    settings.SampleRate = App.NominalSampleRate;
    settings.Channels = 2;
    settings.FramesPerBuffer = App.CaptureBufferSamples;
    settings.BufferCount = App.AudioBuffers;
    thread = std::make_unique<TCaptureP>(settings, QThread::HighPriority);
    if (&thread == &CaptureThreadMain)
        Instrument.CaptureMainRunning = true;
    else
        Instrument.CaptureAuxRunning = true;
}

bool WaitCaptureStart(TCaptureP* main, TCaptureP* aux, int64_t& mainPos, int64_t& auxPos, int32_t timeoutMs) {
    mainPos = 0;
    auxPos = 0;
    if (!main) return false;
    const int64_t deadline = ReadPerfCounter() + static_cast<int64_t>(timeoutMs * (Core.PerfFrequency / 1000.0));
    bool timedOut = false;
    for (;;) {
        if (main->GetStartPosition() >= 0 && (!aux || aux->GetStartPosition() >= 0)) break;
        if (main->GetFailed() || (aux && aux->GetFailed())) break;
        if (ReadPerfCounter() >= deadline) {
            timedOut = true;
            break;
        }
        WaitMs(1);
    }
    mainPos = main->GetStartPosition();
    if (aux) auxPos = aux->GetStartPosition();
    Instrument.CaptureMainRunning = !main->GetFailed() && !(timedOut && mainPos < 0);
    Instrument.CaptureAuxRunning = aux && !aux->GetFailed() && !(timedOut && auxPos < 0);
    return mainPos >= 0 && auxPos >= 0;
}

int32_t GetMainFrameBytes() { return App.Resolution * 2 / 8; }

int32_t GetAuxFrameBytes() { return App.AuxResolution * 2 / 8; }

}  // namespace quib
