// platform/AudioCapture.h
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quib {

// Audio capture in place of the Windows wave-in devices: the sound server's capture sources
// (PulseAudio, or PipeWire's PulseAudio service) and the codecs of an emulated instrument.
// GUI-free; a capture stream is read by one thread, with blocking reads. The emulated codecs
// appear once the USB binding has registered its library (platform/EmulatedCodec.h).

enum TAudioError : int32_t {
    AudioNoError = 0,
    AudioNoServer = 1,        // no sound server answers, or it went away
    AudioNoDevice = 2,        // no device with that number or name
    AudioBadFormat = 3,       // the rate, sample width or channel count is not supported
    AudioDeviceVanished = 4,  // the device was removed while it was open
    AudioStopped = 5,         // the read was ended by Abort
    AudioFailed = 6,          // the sound server refused for another reason
};

// A text for the user, in English.
std::string AudioErrorText(TAudioError error);

struct TAudioDevice {
    std::string Name;        // as the device lists show it; a repeated name gets " (2)", " (3)", ...
    std::string SourceName;  // the sound server's name of the source; empty for an emulated codec
    int32_t Codec = -1;      // number of the emulated codec, -1 for a source of the sound server
};

// The capture devices in a stable order: the emulated codecs first, in their own order, then
// the sound server's sources in the order the server created them, without the monitors of
// its outputs (they record what the computer plays, never an instrument). A device number of
// the settings is a position in this list. Names repeated in the list are numbered as the
// system's device lists do: the second "USB Audio CODEC " is "USB Audio CODEC  (2)".
// Error (optional) tells why the server's sources are missing; the emulated codecs are listed
// even without a server.
std::vector<TAudioDevice> ListCaptureDevices(TAudioError* error = nullptr);

// One open capture stream.
class TAudioCaptureStream {
public:
    virtual ~TAudioCaptureStream() = default;

    // Reads exactly Frames frames into Buffer (Frames * BytesPerFrame() bytes), blocking until
    // they have arrived. AudioNoError, AudioStopped after Abort, AudioDeviceVanished or
    // AudioNoServer when the device or the server went away (the stream is then unusable).
    virtual TAudioError Read(void* buffer, int32_t frames) = 0;
    // Any thread: a Read that is waiting, or the next one, returns AudioStopped.
    virtual void Abort() = 0;

    // CLOCK_MONOTONIC time in nanoseconds at which frame 0 was sampled; -1 until the first
    // frame has been read.
    int64_t FirstFrameTime() const { return FirstFrame.load(); }
    int32_t BytesPerFrame() const { return FrameBytes; }
    int32_t Rate() const { return SampleRate; }

protected:
    TAudioCaptureStream(int32_t rate, int32_t bytesPerFrame) : SampleRate(rate), FrameBytes(bytesPerFrame) {}
    std::atomic<int64_t> FirstFrame{-1};
    int32_t SampleRate;
    int32_t FrameBytes;
};

// Opens a stream of interleaved frames: Channels (1 or 2) samples of Bits (8 unsigned with
// offset 128, 16 or 24 signed little-endian, 24 packed in 3 bytes) at Rate frames per second.
// Null, with Error set, when that fails.
std::unique_ptr<TAudioCaptureStream> OpenCaptureStream(const TAudioDevice& device, int32_t rate, int32_t bits,
                                                       int32_t channels, TAudioError& error);
// The same for device number DeviceNumber of ListCaptureDevices.
std::unique_ptr<TAudioCaptureStream> OpenCaptureDevice(int32_t deviceNumber, int32_t rate, int32_t bits,
                                                       int32_t channels, TAudioError& error);

// CLOCK_MONOTONIC in nanoseconds, the clock of FirstFrameTime.
int64_t MonotonicNanoseconds();

}  // namespace quib
