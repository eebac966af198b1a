// instrument/CaptureThread.cpp
#include "instrument/CaptureThread.h"

#include "core/DebugLog.h"
#include "platform/AudioCapture.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace quib {

std::mutex CaptureLock;
std::unique_ptr<TCaptureP> CaptureThreadMain;
std::unique_ptr<TCaptureP> CaptureThreadAux;

namespace {

// A ring beyond these sizes comes from a damaged settings file, not from a sound card.
constexpr int64_t MaxBytesPerBuffer = int64_t(64) << 20;
constexpr int32_t MaxBufferCount = 4096;

// The callback's timer resolution: while a callback is pending, buffers are read in pieces
// of at most this many milliseconds.
constexpr int32_t CallbackPieceMs = 10;

// A CLOCK_MONOTONIC time of the audio layer on the performance counter's scale.
int64_t MonotonicToPerfCounter(int64_t monotonicNs) {
    const int64_t counter = ReadPerfCounter();
    const int64_t ageNs = MonotonicNanoseconds() - monotonicNs;
    return counter - static_cast<int64_t>(static_cast<double>(ageNs) * static_cast<double>(Core.PerfFrequency) / 1e9);
}

// The next recording's number; 0 is none.
std::atomic<uint64_t> NextRecording{1};

// Written by the capture threads, read by the GUI thread.
void SetLastWaveError(TAudioError error) {
    std::lock_guard guard(CaptureLock);
    Instrument.LastWaveError = error;
}

}  // namespace

TCaptureP::TCaptureP(const T_Capturesettings& settings, int priority)
    : Settings(settings), RecordingNumber(NextRecording.fetch_add(1)) {
    {
        std::lock_guard guard(CaptureLock);
        Failed = false;
        BufferNumber = -1;
        StartPosition = -1;
    }
    BytesPerFrame = Settings.Channels * Settings.BitsPerSample / 8;
    const int64_t bytesPerBuffer = int64_t(BytesPerFrame) * Settings.FramesPerBuffer;
    // Sizes that cannot be recorded leave the ring empty; opening then fails.
    if (BytesPerFrame > 0 && bytesPerBuffer > 0 && bytesPerBuffer <= MaxBytesPerBuffer && Settings.BufferCount > 0 &&
        Settings.BufferCount <= MaxBufferCount) {
        BytesPerBuffer = static_cast<int32_t>(bytesPerBuffer);
        CapBuffer.assign(static_cast<size_t>(BytesPerBuffer) * Settings.BufferCount, 0);
    }
    start(static_cast<QThread::Priority>(std::clamp(priority, 0, 6)));
}

TCaptureP::~TCaptureP() {
    StopCapture();
    wait();
}

void TCaptureP::StopCapture() {
    Running.store(false);
    std::lock_guard guard(StreamLock);
    StopRequested = true;
    if (Stream) Stream->Abort();
    StopSignal.notify_all();
    requestInterruption();
}

int64_t TCaptureP::GetStartPosition() const {
    std::lock_guard guard(CaptureLock);
    return StartPosition;
}

bool TCaptureP::GetFailed() const {
    std::lock_guard guard(CaptureLock);
    return Failed;
}

void TCaptureP::run() {
    StartedAt = ReadPerfCounter();
    try {
        if (StartRecording()) {
            // Each pass hands the buffer just read to its receiver and fills the next slot.
            for (;;) {
                WIMData();
                if (!Running.load() || !Stream) break;
                if (!RequeueBuffer(NextBuffer)) break;
            }
            WaitUntilStopped();
        } else {
            std::lock_guard guard(CaptureLock);
            Failed = true;
        }
    } catch (const std::exception& e) {
        // Nothing may leave the thread; a recording that broke down stops like one that lost
        // its device.
        WriteDebugLog(std::string("Capture thread: ") + e.what());
    }
    Running.store(false);
    StopWaveIn();
    CloseWaveIn();
    TCapBuffer().swap(CapBuffer);
}

bool TCaptureP::StartRecording() {
    {
        std::lock_guard guard(CaptureLock);
        StartPosition = -1;
    }
    NextBuffer = 0;
    Running.store(true);
    {
        std::lock_guard guard(StreamLock);
        if (StopRequested) Running.store(false);
    }
    if (Running.load() && OpenWaveIn()) {
        const int64_t position = StartWaveIn();
        std::lock_guard guard(CaptureLock);
        StartPosition = position;
    }
    if (GetStartPosition() == -1) {
        Running.store(false);
        return false;
    }
    return true;
}

bool TCaptureP::OpenWaveIn() {
    if (CapBuffer.empty()) {
        SetLastWaveError(AudioBadFormat);
        return false;
    }
    TAudioError error = AudioNoError;
    auto stream = OpenCaptureDevice(Settings.DeviceID, Settings.SampleRate, Settings.BitsPerSample,
                                    Settings.Channels, error);
    if (!stream) {
        SetLastWaveError(error);
        return false;
    }
    std::lock_guard guard(StreamLock);
    Stream = std::move(stream);
    // A stop that came while the device was opening ends the first read at once.
    if (StopRequested) Stream->Abort();
    return true;
}

// Reads the first buffer into ring slot 0; the result is the counter time of its first frame,
// or -1 when no buffer came.
int64_t TCaptureP::StartWaveIn() {
    if (!ReadBuffer(0)) return -1;
    return MonotonicToPerfCounter(Stream->FirstFrameTime());
}

// Fills ring slot Slot from the device. False when the recording ended: stopped, or an error,
// which is reported (at the start as a start failure, later as a lost buffer) and closes the
// device.
bool TCaptureP::ReadBuffer(int32_t slot) {
    uint8_t* out = CapBuffer.data() + static_cast<size_t>(slot) * BytesPerBuffer;
    int32_t done = 0;
    while (done < Settings.FramesPerBuffer) {
        RunCallbackWhenDue();
        int32_t piece = Settings.FramesPerBuffer - done;
        if (Settings.Callback && !CallbackDone)
            piece = std::min(piece, std::max(1, Settings.SampleRate * CallbackPieceMs / 1000));
        const TAudioError error = Stream->Read(out + static_cast<size_t>(done) * BytesPerFrame, piece);
        if (error == AudioStopped) return false;
        if (error != AudioNoError) {
            const bool starting = BufferNumber < 0;
            SetLastWaveError(error);
            if (starting)
                ReportError(error, -1, AudioPhaseStart, "Error in starting logger");
            else
                ReportError(error, error, AudioPhaseRequeue, "Add buffer error");
            StopWaveIn();
            CloseWaveIn();
            return false;
        }
        done += piece;
    }
    return true;
}

// Ring slot Slot, whose copy has gone to the receiver, takes the device's next frames. A read
// that fails while recording is reported to the main window in the requeue phase.
bool TCaptureP::RequeueBuffer(int32_t slot) { return ReadBuffer(slot); }

// One buffer is complete in ring slot NextBuffer: its copy goes to the receiver.
void TCaptureP::WIMData() {
    if (!Running.load()) {
        StopWaveIn();
        CloseWaveIn();
        return;
    }
    try {
        const auto first = CapBuffer.begin() + static_cast<ptrdiff_t>(NextBuffer) * BytesPerBuffer;
        TCapBuffer copy(first, first + BytesPerBuffer);
        ++BufferNumber;
        NextBuffer = (NextBuffer + 1) % Settings.BufferCount;
        // A receiver that no longer exists refuses the message; the copy is freed with it.
        PostMessage(Settings.TargetWindow, static_cast<uint32_t>(Settings.MessageNumber), BufferNumber, BytesPerBuffer,
                    std::make_unique<TCapturedBuffer>(std::move(copy), RecordingNumber));
    } catch (const std::bad_alloc&) {
        StopWaveIn();
        CloseWaveIn();
    }
}

void TCaptureP::StopWaveIn() {
    // The sound server keeps no buffers of ours: ending the stream is all there is to reset.
    std::lock_guard guard(StreamLock);
    if (Stream) Stream->Abort();
}

void TCaptureP::CloseWaveIn() {
    std::unique_ptr<TAudioCaptureStream> closing;
    {
        std::lock_guard guard(StreamLock);
        closing = std::move(Stream);
    }
}

// After a lost device the thread stays until it is stopped, as a recording thread would.
void TCaptureP::WaitUntilStopped() {
    std::unique_lock lock(StreamLock);
    while (!StopRequested) {
        if (Settings.Callback && !CallbackDone) {
            const int64_t dueIn = Settings.CallbackDelay - static_cast<int64_t>((ReadPerfCounter() - StartedAt) * 1000.0 /
                                                                               Core.PerfFrequency);
            StopSignal.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(dueIn, 0)));
            lock.unlock();
            RunCallbackWhenDue();
            lock.lock();
        } else {
            StopSignal.wait(lock);
        }
    }
}

void TCaptureP::RunCallbackWhenDue() {
    if (!Settings.Callback || CallbackDone) return;
    if ((ReadPerfCounter() - StartedAt) * 1000.0 / Core.PerfFrequency < Settings.CallbackDelay) return;
    CallbackDone = true;
    Settings.Callback();
}

void TCaptureP::ReportError(TAudioError error, intptr_t wParam, intptr_t phase, const char* text) {
    PostMessage(App.MainWindowHandle, WM_AUDIO_ERROR, wParam, phase);
    if (Core.DebugLevel > 0) WriteDebugLog(std::string(text) + ": " + AudioErrorText(error));
}

void StopCaptureThread(std::unique_ptr<TCaptureP>& thread) {
    if (thread) thread->StopCapture();
    if (&thread == &CaptureThreadMain)
        Instrument.CaptureMainRunning = false;
    else
        Instrument.CaptureAuxRunning = false;
}

void ShutdownCapture(int32_t flags) {
    if (flags & 1) {
        if (CaptureThreadMain) CaptureThreadMain->StopCapture();
        if (CaptureThreadAux) CaptureThreadAux->StopCapture();
    }
    if (flags & 2) {
        CaptureThreadMain.reset();
        CaptureThreadAux.reset();
    }
    Instrument.CaptureMainRunning = false;
    Instrument.CaptureAuxRunning = false;
    Instrument.MainCaptureStopPending = false;
    Instrument.AuxCaptureStopPending = false;
}

namespace {

// One sample of Bits bits at P.
template <int Bits>
inline int32_t DecodeSample(const uint8_t* p) {
    if constexpr (Bits == 8) {
        return int32_t(p[0]) - 128;
    } else if constexpr (Bits == 16) {
        return static_cast<int16_t>(uint16_t(p[0] | (p[1] << 8)));
    } else {
        const uint32_t raw = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        return static_cast<int32_t>(raw << 8) >> 8;  // sign-extended from bit 23
    }
}

size_t SampleWidth(int32_t bits) { return bits == 8 ? 1 : bits == 16 ? 2 : bits == 24 ? 3 : 0; }

// Sample J of the buffer, or False when it lies beyond the buffer or the width is unknown.
bool ReadSample(std::span<const uint8_t> buf, int64_t j, int32_t bits, int32_t& value) {
    if (j < 0) return false;
    const size_t width = SampleWidth(bits);
    if (width == 0 || static_cast<size_t>(j) * width + width > buf.size()) return false;
    const uint8_t* p = buf.data() + static_cast<size_t>(j) * width;
    switch (bits) {
        case 8: value = DecodeSample<8>(p); break;
        case 16: value = DecodeSample<16>(p); break;
        default: value = DecodeSample<24>(p);
    }
    return true;
}

template <int Bits>
void DecodeFrames(const uint8_t* p, int32_t count, int32_t* left, int32_t* right) {
    constexpr int width = Bits / 8;
    for (int32_t i = 0; i < count; ++i, p += 2 * width) {
        left[i] = DecodeSample<Bits>(p);
        right[i] = DecodeSample<Bits>(p + width);
    }
}

}  // namespace

int32_t GetStereoSamples(std::span<const uint8_t> buf, int32_t first, int32_t count, int32_t bits, int32_t* left,
                         int32_t* right) {
    const size_t width = SampleWidth(bits);
    if (width == 0 || first < 0 || count <= 0) return 0;
    const size_t frames = buf.size() / (2 * width);
    if (static_cast<size_t>(first) >= frames) return 0;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(count), frames - first));
    const uint8_t* p = buf.data() + static_cast<size_t>(first) * 2 * width;
    switch (bits) {
        case 8: DecodeFrames<8>(p, n, left, right); break;
        case 16: DecodeFrames<16>(p, n, left, right); break;
        default: DecodeFrames<24>(p, n, left, right);
    }
    return n;
}

bool GetStereoSample(std::span<const uint8_t> buf, int32_t index, int32_t& left, int32_t bits, int32_t& right) {
    int32_t l = 0, r = 0;
    if (!ReadSample(buf, 2 * int64_t(index), bits, l) || !ReadSample(buf, 2 * int64_t(index) + 1, bits, r))
        return false;
    left = l;
    right = r;
    return true;
}

int32_t GetChannelSample(std::span<const uint8_t> buf, int32_t index, bool leftChannel, int32_t bits) {
    int32_t value = 0;
    return ReadSample(buf, 2 * int64_t(index) + (leftChannel ? 0 : 1), bits, value) ? value : 0;
}

}  // namespace quib
