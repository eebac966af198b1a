// platform/AudioCapture.cpp
#include "platform/AudioCapture.h"

#include "platform/EmulatedCodec.h"
#include "platform/PulseConnection.h"

#include <pulse/introspect.h>
#include <pulse/stream.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>

namespace quib {

int64_t MonotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string AudioErrorText(TAudioError error) {
    switch (error) {
        case AudioNoError: return "No error";
        case AudioNoServer: return "No sound server is running";
        case AudioNoDevice: return "The sound device does not exist";
        case AudioBadFormat: return "The sound device does not support the chosen format";
        case AudioDeviceVanished: return "The sound device has been removed";
        case AudioStopped: return "The recording was stopped";
        case AudioFailed: break;
    }
    return "The sound server refused the request";
}

namespace {

bool ValidFormat(int32_t rate, int32_t bits, int32_t channels) {
    return rate >= 1 && rate <= 384000 && (bits == 8 || bits == 16 || bits == 24) && (channels == 1 || channels == 2);
}

struct TSourceEntry {
    uint32_t Index;
    std::string Name;
    std::string Description;
};

// The server's capture sources without the monitors, in creation order.
std::vector<TSourceEntry> ListSources(TAudioError& error) {
    std::vector<TSourceEntry> sources;
    TPulseConnection connection;
    if (!connection.Connect()) {
        error = AudioNoServer;
        return sources;
    }
    auto collect = [](pa_context*, const pa_source_info* info, int eol, void* user) {
        if (eol || !info || info->monitor_of_sink != PA_INVALID_INDEX) return;
        static_cast<std::vector<TSourceEntry>*>(user)->push_back(
            {info->index, info->name ? info->name : "", info->description ? info->description : ""});
    };
    if (!connection.Wait(pa_context_get_source_info_list(connection.Context(), collect, &sources))) {
        error = connection.Ready() ? AudioFailed : AudioNoServer;
        return {};
    }
    std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.Index < b.Index; });
    error = AudioNoError;
    return sources;
}

// A stream of the sound server, read through its own connection and main loop in the reading
// thread.
class TPulseCaptureStream final : public TAudioCaptureStream {
public:
    TPulseCaptureStream(int32_t rate, int32_t bytesPerFrame) : TAudioCaptureStream(rate, bytesPerFrame) {}

    ~TPulseCaptureStream() override {
        if (Stream) {
            pa_stream_disconnect(Stream);
            pa_stream_unref(Stream);
        }
    }

    TAudioError Open(const std::string& source, int32_t rate, int32_t bits, int32_t channels) {
        if (!Connection.Connect()) return AudioNoServer;
        pa_sample_spec spec{};
        spec.format = bits == 8 ? PA_SAMPLE_U8 : bits == 16 ? PA_SAMPLE_S16LE : PA_SAMPLE_S24LE;
        spec.rate = static_cast<uint32_t>(rate);
        spec.channels = static_cast<uint8_t>(channels);
        if (!pa_sample_spec_valid(&spec)) return AudioBadFormat;
        Stream = pa_stream_new(Connection.Context(), "quib capture", &spec, nullptr);
        if (!Stream) return AudioBadFormat;
        // Small fragments keep a read close to real time; the server keeps up to its maximum
        // buffer while the reader is busy, so nothing is lost between reads.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(std::max(1, rate / 100) * FrameBytes);
        // A device that goes away must end the recording, not move it to another microphone.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY |
                                                          PA_STREAM_INTERPOLATE_TIMING |
                                                          PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_record(Stream, source.c_str(), &attr, flags) < 0) return Failure();
        const int64_t deadline = MonotonicNanoseconds() + int64_t(TPulseConnection::DefaultTimeoutMs) * 1000000;
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(Stream);
            if (state == PA_STREAM_READY) return AudioNoError;
            if (!PA_STREAM_IS_GOOD(state)) return Failure();
            if (MonotonicNanoseconds() >= deadline || !Connection.Iterate(deadline)) return Failure();
        }
    }

    TAudioError Read(void* buffer, int32_t frames) override {
        auto* out = static_cast<uint8_t*>(buffer);
        const size_t wanted = static_cast<size_t>(std::max(frames, 0)) * FrameBytes;
        size_t filled = 0;
        while (filled < wanted) {
            if (Aborted.load()) return AudioStopped;
            if (!Peeked) {
                if (pa_stream_get_state(Stream) != PA_STREAM_READY) return Failure();
                const void* data = nullptr;
                size_t size = 0;
                if (pa_stream_peek(Stream, &data, &size) < 0) return Failure();
                if (size == 0) {
                    if (!Connection.Iterate(-1)) return Failure();
                    continue;
                }
                Fragment = static_cast<const uint8_t*>(data);  // null: a hole in the stream, read as silence
                FragmentSize = size;
                FragmentOffset = 0;
                Peeked = true;
                if (FirstFrame.load() < 0) FirstFrame.store(AgeOfReadPosition(size));
            }
            const size_t take = std::min(FragmentSize - FragmentOffset, wanted - filled);
            if (Fragment)
                std::memcpy(out + filled, Fragment + FragmentOffset, take);
            else
                std::memset(out + filled, SilenceByte, take);
            filled += take;
            FragmentOffset += take;
            if (FragmentOffset == FragmentSize) {
                pa_stream_drop(Stream);
                Peeked = false;
            }
        }
        return AudioNoError;
    }

    void Abort() override {
        Aborted.store(true);
        Connection.Wakeup();
    }

    uint8_t SilenceByte = 0;

private:
    // The server's error as ours: a lost connection is a lost server, a stream that the server
    // ended is a device that went away (it cannot move elsewhere).
    TAudioError Failure() const {
        if (!Connection.Ready()) return AudioNoServer;
        const int code = pa_context_errno(Connection.Context());
        if (code == PA_ERR_NOENTITY) return AudioNoDevice;
        if (code == PA_ERR_NOTSUPPORTED || code == PA_ERR_INVALID) return AudioBadFormat;
        if (Stream && pa_stream_get_state(Stream) == PA_STREAM_FAILED) return AudioDeviceVanished;
        return AudioFailed;
    }

    // When the oldest unread frame was sampled: the stream's latency is the age of the frame
    // at the read position; without timing data yet, the fragment just arrived.
    int64_t AgeOfReadPosition(size_t fragmentBytes) {
        const int64_t now = MonotonicNanoseconds();
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(Stream, &latency, &negative) == 0)
            return negative ? now + static_cast<int64_t>(latency) * 1000 : now - static_cast<int64_t>(latency) * 1000;
        return now - static_cast<int64_t>(fragmentBytes / FrameBytes) * 1000000000 / SampleRate;
    }

    TPulseConnection Connection;
    pa_stream* Stream = nullptr;
    const uint8_t* Fragment = nullptr;
    size_t FragmentSize = 0;
    size_t FragmentOffset = 0;
    bool Peeked = false;
    std::atomic<bool> Aborted{false};
};

// A codec of the emulated instrument.
class TEmulatedCaptureStream final : public TAudioCaptureStream {
public:
    TEmulatedCaptureStream(std::shared_ptr<const TEmulatedCodecTable> table, quib_codec_stream* stream, int32_t rate,
                           int32_t bytesPerFrame)
        : TAudioCaptureStream(rate, bytesPerFrame), Table(std::move(table)), Stream(stream) {}

    ~TEmulatedCaptureStream() override { Table->Close(Stream); }

    TAudioError Read(void* buffer, int32_t frames) override {
        auto* out = static_cast<uint8_t*>(buffer);
        // Pieces of at most 20 ms, so Abort ends a paced read soon even at low rates.
        const int32_t piece = std::max(1, SampleRate / 50);
        int32_t done = 0;
        while (done < frames) {
            if (Aborted.load()) return AudioStopped;
            const int32_t got = Table->Read(Stream, out + static_cast<size_t>(done) * FrameBytes,
                                            std::min(piece, frames - done));
            if (got < 0 || got > std::min(piece, frames - done)) return AudioDeviceVanished;
            if (got > 0 && FirstFrame.load() < 0) FirstFrame.store(Table->StartTime(Stream));
            done += got;
        }
        return AudioNoError;
    }

    void Abort() override { Aborted.store(true); }

private:
    std::shared_ptr<const TEmulatedCodecTable> Table;
    quib_codec_stream* Stream;
    std::atomic<bool> Aborted{false};
};

}  // namespace

std::vector<TAudioDevice> ListCaptureDevices(TAudioError* error) {
    std::vector<TAudioDevice> devices;
    if (const auto table = EmulatedCodecTable()) {
        const int count = table->Count();
        for (int codec = 0; codec < count; ++codec) {
            const char* name = table->Name(codec);
            devices.push_back({name ? name : "", "", codec});
        }
    }
    TAudioError serverError = AudioNoError;
    for (auto& source : ListSources(serverError)) devices.push_back({source.Description, source.Name, -1});
    if (error) *error = serverError;

    std::map<std::string, int> seen;
    for (auto& device : devices) {
        const int n = ++seen[device.Name];
        if (n > 1) device.Name += " (" + std::to_string(n) + ")";
    }
    return devices;
}

std::unique_ptr<TAudioCaptureStream> OpenCaptureStream(const TAudioDevice& device, int32_t rate, int32_t bits,
                                                       int32_t channels, TAudioError& error) {
    error = AudioNoError;
    if (!ValidFormat(rate, bits, channels)) {
        error = AudioBadFormat;
        return nullptr;
    }
    const int32_t bytesPerFrame = channels * bits / 8;
    if (device.Codec >= 0) {
        const auto table = EmulatedCodecTable();
        if (!table || device.Codec >= table->Count()) {
            error = AudioNoDevice;
            return nullptr;
        }
        quib_codec_stream* stream = table->Open(device.Codec, rate, bits, channels);
        if (!stream) {
            error = AudioBadFormat;
            return nullptr;
        }
        return std::make_unique<TEmulatedCaptureStream>(table, stream, rate, bytesPerFrame);
    }
    if (device.SourceName.empty()) {
        error = AudioNoDevice;
        return nullptr;
    }
    auto stream = std::make_unique<TPulseCaptureStream>(rate, bytesPerFrame);
    if (bits == 8) stream->SilenceByte = 0x80;
    error = stream->Open(device.SourceName, rate, bits, channels);
    if (error != AudioNoError) return nullptr;
    return stream;
}

std::unique_ptr<TAudioCaptureStream> OpenCaptureDevice(int32_t deviceNumber, int32_t rate, int32_t bits,
                                                       int32_t channels, TAudioError& error) {
    TAudioError listError = AudioNoError;
    const auto devices = ListCaptureDevices(&listError);
    if (deviceNumber < 0 || static_cast<size_t>(deviceNumber) >= devices.size()) {
        error = listError != AudioNoError ? listError : AudioNoDevice;
        return nullptr;
    }
    return OpenCaptureStream(devices[deviceNumber], rate, bits, channels, error);
}

}  // namespace quib
