// instrument/CaptureThread.h
#pragma once
#include "platform/Messages.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace quib {

class TAudioCaptureStream;
enum TAudioError : int32_t;

// The captured audio of one device as interleaved stereo frames, and the block each posted
// buffer message carries (TMessage::BlockValue<TCapBuffer>()).
using TCapBuffer = std::vector<uint8_t>;

// The block of a buffer a capture thread posts: the frames, and the recording they belong to.
// Every capture thread is one recording with a number of its own, never reused. A buffer still
// queued when its thread was stopped belongs to no later recording: the receiver tells it by the
// number (TCaptureP::Recording) and drops it.
struct TCapturedBuffer : TMessageData<TCapBuffer> {
    TCapturedBuffer(TCapBuffer frames, uint64_t recording)
        : TMessageData<TCapBuffer>(std::move(frames)), Recording(recording) {}
    uint64_t Recording;
};

using TCaptureCallback = void (*)();

// How a capture thread records, copied into the thread when it is created.
struct T_Capturesettings {
    int32_t DeviceID = 0;           // capture device number (platform/AudioCapture.h's list)
    int32_t SampleRate = 48000;     // frames per second
    int32_t BitsPerSample = 16;     // 8, 16 or 24
    int32_t Channels = 2;
    int32_t FramesPerBuffer = 0;    // frames per buffer
    int32_t BufferCount = 0;        // buffers in the ring
    HWND TargetWindow = 0;          // receiver of the buffer messages
    int32_t MessageNumber = 0;      // message posted per buffer
    TCaptureCallback Callback = nullptr;  // called once, in the capture thread, CallbackDelay ms after the start
    int32_t CallbackDelay = 0;      // ms
    std::string DeviceName;         // "Main", "Aux" or "Auto"
};

// Messages of the capture: every thread reports its audio errors to the main window
// (App.MainWindowHandle) with the error code (TAudioError, -1 when the recording could not
// start) in WParam and the phase in LParam.
constexpr uint32_t WM_AUDIO_ERROR = WM_USER + 6;
// Phases of WM_AUDIO_ERROR: a buffer could not be read while recording; the recording could
// not start (the first buffer never came).
constexpr intptr_t AudioPhaseRequeue = 2;
constexpr intptr_t AudioPhaseStart = 7;

// One capture thread per open audio device. It opens its device, reads it buffer by buffer
// into a ring of BufferCount buffers and posts each filled buffer to TargetWindow as an owned
// copy: MessageNumber, WParam the running buffer number from 0, LParam the buffer's size in
// bytes, the block a TCapturedBuffer (a TCapBuffer with the thread's recording number). The receiver may keep the block; otherwise it is freed with
// the message, on every path.
//
// The thread starts in the constructor. A device that cannot be opened, or that delivers no
// first buffer, ends the thread with GetFailed True and no start position. Destroying the
// object stops the thread and waits for its end.
class TCaptureP : public QThread {
public:
    // Priority in the platform's order (QThread::Priority); the capture runs one step above
    // normal (QThread::HighPriority).
    TCaptureP(const T_Capturesettings& settings, int priority);
    ~TCaptureP() override;

    // Any thread: ends the recording; a read in progress returns at once.
    void StopCapture();
    // The performance-counter time (Core.PerfFrequency ticks per second) at which the first
    // frame was sampled; -1 until it is known.
    int64_t GetStartPosition() const;
    bool GetFailed() const;
    // The number of this recording, carried by every buffer it posts.
    uint64_t Recording() const { return RecordingNumber; }

protected:
    void run() override;

private:
    bool StartRecording();
    bool OpenWaveIn();
    int64_t StartWaveIn();
    bool ReadBuffer(int32_t slot);
    bool RequeueBuffer(int32_t slot);
    void WIMData();
    void StopWaveIn();
    void CloseWaveIn();
    void WaitUntilStopped();
    void RunCallbackWhenDue();
    void ReportError(TAudioError error, intptr_t wParam, intptr_t phase, const char* text);

    T_Capturesettings Settings;
    const uint64_t RecordingNumber;
    TCapBuffer CapBuffer;
    bool Failed = false;          // under CaptureLock
    int32_t BytesPerFrame = 0;
    int32_t BytesPerBuffer = 0;
    int32_t NextBuffer = 0;
    int32_t BufferNumber = -1;
    std::atomic<bool> Running{false};
    int64_t StartPosition = -1;   // under CaptureLock
    int64_t StartedAt = 0;        // performance counter at the thread's start, for the callback
    bool CallbackDone = false;

    // The open device. Only this thread opens and closes it; StopCapture reaches it under
    // StreamLock to end a read.
    std::unique_ptr<TAudioCaptureStream> Stream;
    std::mutex StreamLock;
    std::condition_variable StopSignal;
    bool StopRequested = false;   // under StreamLock
};

// One lock for the state that capture threads share with the GUI thread (start positions,
// failure flags) and with the QF6T sweep thread.
extern std::mutex CaptureLock;

// The capture threads of the main and the auxiliary device; their running flags are
// Instrument.CaptureMainRunning and Instrument.CaptureAuxRunning.
extern std::unique_ptr<TCaptureP> CaptureThreadMain;
extern std::unique_ptr<TCaptureP> CaptureThreadAux;

// Asks Thread to stop (when there is one) and clears its running flag (the main one for
// CaptureThreadMain, else the auxiliary one).
void StopCaptureThread(std::unique_ptr<TCaptureP>& thread);
// Bit 0: stop the main and then the auxiliary thread; bit 1: free both (waiting for their end)
// and clear the variables. Always clears the two running and the two stop-pending flags.
void ShutdownCapture(int32_t flags);

// Samples of a captured buffer (interleaved left, right): 8 bits unsigned with offset 128,
// 16 bits signed little-endian, 24 bits signed little-endian in 3 bytes. Frame Index gives
// Left = sample 2 Index and Right = sample 2 Index + 1. A frame beyond the buffer, or a width
// other than 8, 16 or 24, writes nothing (and GetStereoSample returns False) or reads 0.
bool GetStereoSample(std::span<const uint8_t> buf, int32_t index, int32_t& left, int32_t bits, int32_t& right);
int32_t GetChannelSample(std::span<const uint8_t> buf, int32_t index, bool leftChannel, int32_t bits);
// Frames First .. First + Count - 1 at once into Left[0 ..] and Right[0 ..], for readers of long
// runs of frames. Only frames inside the buffer are read; the result is how many, 0 for a width
// other than 8, 16 or 24.
int32_t GetStereoSamples(std::span<const uint8_t> buf, int32_t first, int32_t count, int32_t bits, int32_t* left,
                         int32_t* right);

}  // namespace quib
