// A stand-in for the emulated instrument's audio exports: codecs that deliver KnownSignal.h's
// signal as fast as they are read, with switches a test sets through fake_codec_set.
#include "platform/EmulatedCodecInterface.h"
#include "tests/support/KnownSignal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace {

struct TSwitches {
    int Codecs = 1;
    int64_t VanishAfter = -1;   // frames a stream delivers before it fails; -1 never
    bool Stall = false;         // reads deliver nothing
    int64_t StallAfter = -1;    // frames a stream delivers before its reads deliver nothing; -1 never
    bool Paced = false;         // frames come in real time, as from a sound card
    bool RefuseOpen = false;
    int64_t StartOffsetNs = 0;  // frame 0 sampled this long after the open
};

std::mutex Lock;
TSwitches Switches;
float Gain[2] = {0, 0};
int Muted[2] = {1, 1};
std::atomic<int> OpenStreams{0};
std::atomic<int> MostOpenStreams{0};  // the most streams open at one time since the reset
std::atomic<int64_t> FramesRead{0};

int64_t Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

constexpr float MinGain = -34, MaxGain = 12, GainStep = 0.5f;

}  // namespace

struct quib_codec_stream {
    int Codec;
    int Rate;
    int Bits;
    int Channels;
    int64_t Delivered = 0;
    int64_t StartNs;
};

extern "C" {

void fake_codec_set(const char* key, int64_t value) {
    std::lock_guard guard(Lock);
    const std::string k = key;
    if (k == "codecs") Switches.Codecs = value < 0 ? 0 : value > 2 ? 2 : static_cast<int>(value);
    if (k == "vanish_after") Switches.VanishAfter = value;
    if (k == "stall") Switches.Stall = value != 0;
    if (k == "stall_after") Switches.StallAfter = value;
    if (k == "paced") Switches.Paced = value != 0;
    if (k == "refuse_open") Switches.RefuseOpen = value != 0;
    if (k == "start_offset_ns") Switches.StartOffsetNs = value;
    if (k == "reset") {
        Switches = TSwitches{};
        Gain[0] = Gain[1] = 0;
        Muted[0] = Muted[1] = 1;
        FramesRead = 0;
        MostOpenStreams = OpenStreams.load();
    }
}

int fake_codec_open_streams() { return OpenStreams.load(); }
int fake_codec_most_open_streams() { return MostOpenStreams.load(); }
int64_t fake_codec_frames_read() { return FramesRead.load(); }
int fake_codec_muted(int codec) { return codec >= 0 && codec < 2 ? Muted[codec] : -1; }

int quib_codec_count() {
    std::lock_guard guard(Lock);
    return Switches.Codecs;
}

const char* quib_codec_name(int codec) {
    // Both codecs carry the instrument's name; the host numbers the second one.
    return codec >= 0 && codec < quib_codec_count() ? "USB Audio CODEC " : nullptr;
}

quib_codec_stream* quib_codec_open(int codec, int rate, int bits, int channels) {
    std::lock_guard guard(Lock);
    if (codec < 0 || codec >= Switches.Codecs || Switches.RefuseOpen || rate <= 0) return nullptr;
    if ((bits != 8 && bits != 16 && bits != 24) || (channels != 1 && channels != 2)) return nullptr;
    MostOpenStreams = std::max(MostOpenStreams.load(), ++OpenStreams);
    return new quib_codec_stream{codec, rate, bits, channels, 0, Now() + Switches.StartOffsetNs};
}

int quib_codec_read(quib_codec_stream* s, void* buffer, int frames) {
    TSwitches now;
    {
        std::lock_guard guard(Lock);
        now = Switches;
    }
    if (now.VanishAfter >= 0 && s->Delivered >= now.VanishAfter) return -1;
    if (now.Stall || (now.StallAfter >= 0 && s->Delivered >= now.StallAfter)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }
    int64_t n = frames;
    if (now.VanishAfter >= 0) n = std::min<int64_t>(n, now.VanishAfter - s->Delivered);
    if (now.StallAfter >= 0) n = std::min<int64_t>(n, now.StallAfter - s->Delivered);
    if (now.Paced) {
        const int64_t due = s->StartNs + (s->Delivered + n) * 1000000000 / s->Rate;
        const int64_t wait = due - Now();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
    std::string bytes;
    // Codec 1 runs a million frames ahead, so the two codecs never deliver the same samples.
    const int64_t first = s->Delivered + s->Codec * 1000000;
    for (int64_t k = first; k < first + n; ++k)
        for (int c = 0; c < s->Channels; ++c)
            quib::test::AppendSampleBytes(bytes, quib::test::KnownSample(k, c, s->Bits), s->Bits);
    std::memcpy(buffer, bytes.data(), bytes.size());
    s->Delivered += n;
    FramesRead += n;
    return static_cast<int>(n);
}

int64_t quib_codec_start_time(quib_codec_stream* s) { return s->StartNs; }

void quib_codec_close(quib_codec_stream* s) {
    if (!s) return;
    --OpenStreams;
    delete s;
}

#ifndef FAKE_CODEC_WITHOUT_GAIN
int quib_codec_gain_range(int codec, float* min, float* max, float* step) {
    if (codec < 0 || codec >= quib_codec_count()) return -1;
    *min = MinGain;
    *max = MaxGain;
    *step = GainStep;
    return 0;
}
#endif

int quib_codec_get_gain(int codec, float* db) {
    if (codec < 0 || codec >= quib_codec_count()) return -1;
    std::lock_guard guard(Lock);
    *db = Gain[codec];
    return 0;
}

int quib_codec_set_gain(int codec, float db) {
    if (codec < 0 || codec >= quib_codec_count()) return -1;
    std::lock_guard guard(Lock);
    Gain[codec] = db < MinGain ? MinGain : db > MaxGain ? MaxGain : db;
    return 0;
}

int quib_codec_set_mute(int codec, int mute) {
    if (codec < 0 || codec >= quib_codec_count()) return -1;
    std::lock_guard guard(Lock);
    Muted[codec] = mute != 0;
    return 0;
}

}  // extern "C"
