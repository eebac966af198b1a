// emulator/model/CodecStream.h
//
// One capture stream of the emulated analyzer's codec: what the device sends, sampled at the
// stream's rate, with the codec's gain, noise, clipping and sample format.
//
// Timing: emulator/QuibEmulator.h states the convention (sample 0 of a sweep, ticks to frames).
//
// Pacing. Realtime: a frame is delivered once it has been sampled. Fast: in a sweep the frames
// from the start request to three slots (plus 0.1 s) after the end mark are delivered as fast as
// they are read; otherwise the stream keeps real time from where it is, so a reader never runs
// ahead of the start request (its sync search gives up after a second or so).
#pragma once
#include "emulator/model/AudioScene.h"
#include "emulator/model/EmulatorConfig.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace quib {

constexpr double DeviceLatencySeconds = 0.005;

struct TCodecFormat {
    int32_t Rate = 48000;
    int32_t Bits = 16;      // 8 (unsigned, offset 128), 16 or 24 (signed little-endian)
    int32_t Channels = 2;   // 2: reference left, measurement right; 1: the reference alone
    int32_t BytesPerFrame() const { return Channels * Bits / 8; }
};

// How a device change reaches a stream.
enum class TSceneChange {
    SweepStart,  // request 13: the scene starts with its sync pulse
    Stop,        // a request ended what ran
    Change,      // switches, levels, fixed frequencies; a sweep in the stream plays on to its end
};

class TCodecStream {
public:
    // Codec 0 is the main codec, 1 the aux codec. Seed makes the noise of two streams differ.
    TCodecStream(const TCodecFormat& format, int codec, TEmulatorSpeed speed, int64_t startNs,
                 std::shared_ptr<const TAudioScene> scene, uint64_t seed = 1);

    const TCodecFormat& Format() const { return Fmt; }
    int Codec() const { return CodecIndex; }
    int64_t StartNs() const { return Start; }
    int64_t Position() const { return Delivered; }  // frames delivered so far
    int64_t LastSweepOnset() const { return LastOnset; }  // frame of the last sync pulse; -1 none
    // The next frame belongs to a fast stretch: it is due at once.
    bool Hurried() const { return Delivered < FastUntil; }

    // The device changed at time nowNs; its audio follows latencySeconds later.
    void Apply(std::shared_ptr<const TAudioScene> scene, TSceneChange change, int64_t nowNs,
               double latencySeconds = DeviceLatencySeconds);
    // Puts the scene's sweep start (its sync pulse) at frame Onset, which must not have been
    // delivered yet: the in-process entry for tests and benchmarks.
    void StartSweepAt(std::shared_ptr<const TAudioScene> scene, int64_t onset);

    // How many of the next Want frames may be delivered at nowNs; NextDueNs receives the time
    // at which all Want frames are due.
    int64_t FramesDue(int64_t want, int64_t nowNs, int64_t* nextDueNs = nullptr);
    // Renders the next Frames frames into Out (Frames * BytesPerFrame bytes), paced or not.
    void Render(void* out, int64_t frames, int64_t nowNs);

    // The codec's recording gain in dB and its mute switch (silence, not noise).
    void SetGain(double db, bool muted);

private:
    struct TEntry {
        int64_t From;  // first frame of the scene
        std::shared_ptr<const TAudioScene> Scene;
        int64_t Onset;  // sweeps: frame of the sync pulse
    };

    int64_t FrameAt(int64_t ns) const;
    int64_t SweepEndFrame(const TEntry& e) const;  // first frame after the end mark
    void Reanchor(int64_t nowNs);
    void Push(TEntry entry);
    // Renders up to Frames frames of one entry; returns how many (it stops at the scene's
    // internal boundaries).
    int64_t RenderEntry(const TEntry& e, uint8_t* out, int64_t frames);
    void WriteFrame(uint8_t*& out, double left, double right);
    double Gauss();

    TCodecFormat Fmt;
    int CodecIndex;
    TEmulatorSpeed Speed;
    int64_t Start;
    int64_t Delivered = 0;
    std::deque<TEntry> Scenes;
    int64_t LastOnset = -1;

    // Real-time pacing: frame AnchorFrame is sampled at AnchorNs.
    int64_t AnchorFrame = 0;
    int64_t AnchorNs;
    int64_t FastUntil = 0;        // frames before it are due at once
    bool ReanchorPending = false;

    double Psi = 0;               // phase of the IF ramp at the next frame, radians
    int64_t CachedSlot = -1;      // the slot whose phasors are cached, of CachedScene
    std::shared_ptr<const TAudioScene> CachedScene;
    TReceiverPhasors CachedPhasors;
    double Gain = 1;
    bool Muted = false;
    uint64_t RandomState;
    double SpareGauss = 0;
    bool HasSpareGauss = false;
    int32_t FullScale;            // the largest sample value
};

// Renders Frames frames of codec Codec of the instrument's running sweep as a stream would
// deliver them that was opened LeadFrames frames before the sweep's start: the sync pulse lies
// at frame LeadFrames, sweep tick t at LeadFrames + round(t * rate / 187500). Without threads or
// pacing; the scene is built from the instrument's state and configuration (DUT included).
std::vector<uint8_t> RenderSweep(const TEmulatedInstrument& instrument, const TCodecFormat& format, int64_t leadFrames,
                                 int64_t frames, int codec = 0);

}  // namespace quib
