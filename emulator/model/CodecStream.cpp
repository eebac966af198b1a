// emulator/model/CodecStream.cpp
#include "emulator/model/CodecStream.h"

#include "emulator/model/EmulatedInstrument.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quib {

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
// The phase ramp is recomputed from its angle this often; in between a rotation steps it.
constexpr int64_t RotationBlock = 1024;

uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

TCodecStream::TCodecStream(const TCodecFormat& format, int codec, TEmulatorSpeed speed, int64_t startNs,
                           std::shared_ptr<const TAudioScene> scene, uint64_t seed)
    : Fmt(format),
      CodecIndex(codec),
      Speed(speed),
      Start(startNs),
      AnchorNs(startNs),
      RandomState(seed),
      FullScale((1 << (format.Bits - 1)) - 1) {
    Scenes.push_back({0, std::move(scene), 0});
}

int64_t TCodecStream::FrameAt(int64_t ns) const {
    return AnchorFrame + int64_t(std::ceil(double(ns - AnchorNs) * Fmt.Rate / 1e9));
}

int64_t TCodecStream::SweepEndFrame(const TEntry& e) const {
    const TAudioScene& s = *e.Scene;
    if (s.EndSlot() == 0 || s.SlotTicks() <= 0) return e.Onset + SyncPulseFrames;
    return e.Onset + SlotStartFrame(s.EndSlot(), s.SlotTicks(), Fmt.Rate) + SyncPulseFrames;
}

void TCodecStream::Reanchor(int64_t nowNs) {
    if (!ReanchorPending || Delivered < FastUntil) return;
    // The fast stretch is over: real time goes on from here.
    AnchorFrame = Delivered;
    AnchorNs = nowNs;
    ReanchorPending = false;
}

void TCodecStream::Push(TEntry entry) {
    // Scenes that have not begun yet give way to the newer one.
    while (Scenes.size() > 1 && Scenes.back().From >= entry.From) Scenes.pop_back();
    if (Scenes.size() == 1 && Scenes.back().From >= entry.From) Scenes.back() = entry;
    else Scenes.push_back(std::move(entry));
}

void TCodecStream::StartSweepAt(std::shared_ptr<const TAudioScene> scene, int64_t onset) {
    onset = std::max(onset, Delivered);
    LastOnset = onset;
    if (Speed == TEmulatorSpeed::Fast) {
        const TAudioScene& s = *scene;
        const int64_t slotFrames = SlotStartFrame(1, s.SlotTicks(), Fmt.Rate);
        const int64_t end = SweepEndFrame({onset, scene, onset}) + 3 * slotFrames + Fmt.Rate / 10;
        FastUntil = std::max(FastUntil, end);
        ReanchorPending = true;
    }
    Push({onset, std::move(scene), onset});
}

void TCodecStream::Apply(std::shared_ptr<const TAudioScene> scene, TSceneChange change, int64_t nowNs,
                         double latencySeconds) {
    const int64_t latency = std::llround(latencySeconds * Fmt.Rate);
    int64_t from = std::max(Delivered, FrameAt(nowNs)) + latency;
    if (change == TSceneChange::SweepStart && scene->Kind == TSceneKind::Sweep) {
        StartSweepAt(std::move(scene), from);
        return;
    }
    const TEntry last = Scenes.back();
    const bool sweepRuns = last.Scene->Kind == TSceneKind::Sweep;
    if (change == TSceneChange::Change && sweepRuns) {
        if (scene->Kind == TSceneKind::Sweep) {
            // New switches or levels in the running sweep: same time line from here on.
            Push({from, std::move(scene), last.Onset});
            return;
        }
        // The sweep ended by itself: its audio plays to the end.
        from = std::max(from, SweepEndFrame(last));
    }
    if (change == TSceneChange::Stop && Speed == TEmulatorSpeed::Fast && FastUntil > from)
        FastUntil = std::max(from, Delivered);
    Push({from, std::move(scene), 0});
}

int64_t TCodecStream::FramesDue(int64_t want, int64_t nowNs, int64_t* nextDueNs) {
    Reanchor(nowNs);
    if (nextDueNs) *nextDueNs = nowNs;
    if (want <= 0) return 0;
    if (Delivered < FastUntil) return std::min(want, FastUntil - Delivered);
    const int64_t sampled = AnchorFrame + int64_t(std::floor(double(nowNs - AnchorNs) * Fmt.Rate / 1e9));
    if (nextDueNs)
        *nextDueNs = AnchorNs + int64_t(std::ceil(double(Delivered + want - AnchorFrame) * 1e9 / Fmt.Rate));
    return std::clamp<int64_t>(sampled - Delivered, 0, want);
}

void TCodecStream::SetGain(double db, bool muted) {
    Gain = std::pow(10.0, db / 20);
    Muted = muted;
}

double TCodecStream::Gauss() {
    if (HasSpareGauss) {
        HasSpareGauss = false;
        return SpareGauss;
    }
    // Box-Muller on two uniform numbers in (0, 1].
    const double u = (double(SplitMix(RandomState) >> 11) + 1) * 0x1.0p-53;
    const double v = double(SplitMix(RandomState) >> 11) * 0x1.0p-53;
    const double r = std::sqrt(-2 * std::log(u));
    SpareGauss = r * std::sin(TwoPi * v);
    HasSpareGauss = true;
    return r * std::cos(TwoPi * v);
}

void TCodecStream::WriteFrame(uint8_t*& out, double left, double right) {
    const double channel[2] = {left, right};
    const int32_t lowest = -FullScale - 1;
    for (int c = 0; c < Fmt.Channels; ++c) {
        int32_t q = 0;
        if (!Muted) {
            const double x = std::clamp(channel[c] * Gain * FullScale, double(lowest), double(FullScale));
            q = int32_t(std::lround(x));
        }
        switch (Fmt.Bits) {
            case 8: *out++ = uint8_t(q + 128); break;
            case 16:
                *out++ = uint8_t(q);
                *out++ = uint8_t(q >> 8);
                break;
            default:
                *out++ = uint8_t(q);
                *out++ = uint8_t(q >> 8);
                *out++ = uint8_t(q >> 16);
                break;
        }
    }
}

int64_t TCodecStream::RenderEntry(const TEntry& e, uint8_t* out, int64_t frames) {
    const TAudioScene& s = *e.Scene;
    TReceiverPhasors v;
    bool pulse = false;
    if (s.Kind == TSceneKind::Tone) {
        v = s.Tone;
    } else if (s.Kind == TSceneKind::Sweep) {
        // Where the sweep is: pulse, a slot, the end mark or after it.
        const int64_t rel = Delivered - e.Onset;
        const int64_t slotTicks = s.SlotTicks();
        const int64_t endSlot = slotTicks > 0 ? s.EndSlot() : 0;
        const int64_t endFrame = SlotStartFrame(endSlot, slotTicks, Fmt.Rate);
        if (rel < 0) {
            frames = std::min(frames, -rel);
        } else if (rel < SyncPulseFrames) {
            pulse = s.Marks;
            frames = std::min(frames, SyncPulseFrames - rel);
        } else if (endSlot > 0 && rel < endFrame) {
            // Slot j holds frames [SlotStartFrame(j), SlotStartFrame(j + 1)).
            int64_t j = std::clamp<int64_t>(rel * int64_t(DeviceTimerHz) / (slotTicks * Fmt.Rate), 0, endSlot - 1);
            while (j + 1 < endSlot && SlotStartFrame(j + 1, slotTicks, Fmt.Rate) <= rel) ++j;
            while (j > 0 && SlotStartFrame(j, slotTicks, Fmt.Rate) > rel) --j;
            if (CachedScene != e.Scene || CachedSlot != j) {
                CachedPhasors = s.SlotPhasors(j);
                CachedScene = e.Scene;
                CachedSlot = j;
            }
            v = CachedPhasors;
            frames = std::min(frames, SlotStartFrame(j + 1, slotTicks, Fmt.Rate) - rel);
        } else if (endSlot > 0 && rel < endFrame + SyncPulseFrames) {
            pulse = s.Marks;
            frames = std::min(frames, endFrame + SyncPulseFrames - rel);
        }
    }

    const bool inBand = s.ToneHz >= LowestToneHz && s.ToneHz <= HighestToneFraction * Fmt.Rate;
    const double omega = TwoPi * s.ToneHz / Fmt.Rate;
    const TPhasor right = CodecIndex == 0 ? v.Main : v.Aux;
    const bool silent = pulse || !inBand || (v.Reference == 0.0 && right == 0.0);
    const double noise = s.NoiseRms;
    for (int64_t done = 0; done < frames;) {
        const int64_t block = std::min(frames - done, RotationBlock);
        // x = Re{V e^(-j Psi)} = Re V cos Psi + Im V sin Psi, with the ramp stepped by rotation.
        TPhasor ramp = std::polar(1.0, Psi);
        const TPhasor step = std::polar(1.0, omega);
        for (int64_t k = 0; k < block; ++k) {
            double left = 0, rightValue = 0;
            if (pulse) {
                left = rightValue = SyncPulseLevel;
            } else if (!silent) {
                left = v.Reference.real() * ramp.real() + v.Reference.imag() * ramp.imag();
                rightValue = right.real() * ramp.real() + right.imag() * ramp.imag();
            }
            if (noise > 0) {
                left += noise * Gauss();
                rightValue += noise * Gauss();
            }
            WriteFrame(out, left, rightValue);
            ramp *= step;
        }
        Psi = std::fmod(Psi + double(block) * omega, TwoPi);
        done += block;
    }
    return frames;
}

void TCodecStream::Render(void* buffer, int64_t frames, int64_t nowNs) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (frames > 0) {
        while (Scenes.size() > 1 && Scenes[1].From <= Delivered) Scenes.pop_front();
        int64_t n = frames;
        if (Scenes.size() > 1) n = std::min(n, Scenes[1].From - Delivered);
        n = RenderEntry(Scenes.front(), out, n);
        out += n * Fmt.BytesPerFrame();
        Delivered += n;
        frames -= n;
    }
    Reanchor(nowNs);
}

std::vector<uint8_t> RenderSweep(const TEmulatedInstrument& instrument, const TCodecFormat& format, int64_t leadFrames,
                                 int64_t frames, int codec) {
    const TEmulatorConfig& config = instrument.Config();
    TCodecStream stream(format, codec, TEmulatorSpeed::Fast, 0, TAudioScene::Quiet(config));
    stream.StartSweepAt(TAudioScene::Build(instrument, config, nullptr), leadFrames);
    std::vector<uint8_t> bytes(size_t(std::max<int64_t>(frames, 0)) * size_t(format.BytesPerFrame()));
    stream.Render(bytes.data(), frames, 0);
    return bytes;
}

}  // namespace quib
