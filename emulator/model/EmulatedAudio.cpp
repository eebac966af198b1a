// emulator/model/EmulatedAudio.cpp
#include "emulator/model/EmulatedAudio.h"

#include "emulator/model/AudioFifoWriter.h"
#include "emulator/model/EmulatedInstrument.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace quib {

namespace {

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

TEmulatedAudio::TEmulatedAudio()
    : ConfigSource([] { return ReadEmulatorConfig(EmulatorConfigFileName()); }),
      Clock(MonotonicNs),
      Sleep([](int64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }),
      Current(TAudioScene::Quiet(TEmulatorConfig{})) {}

TEmulatedAudio::~TEmulatedAudio() {
    // The writer reads through this object: it goes first.
    Fifo.reset();
}

bool TEmulatedAudio::Offered(const TEmulatorConfig& config) {
    return config.Connected && config.Devices > 0 && config.AudioFifo.empty();
}

void TEmulatedAudio::ConfigApplied(const TEmulatorConfig& config) {
    std::unique_ptr<TAudioFifoWriter> retired;
    {
        std::lock_guard guard(Lock);
        Config = config;
        for (auto& open : Streams)
            if (open->Stream->Codec() >= 0 && open->Stream->Codec() < MaxCodecs)
                open->Stream->SetGain(Gain[size_t(open->Stream->Codec())], Silenced(open->Stream->Codec()));
        Dut = TDeviceUnderTest::FromConfig(config);
        if (Current->Kind == TSceneKind::Quiet) Current = TAudioScene::Quiet(config);
        const bool keep = Fifo && Fifo->Path() == config.AudioFifo && Fifo->Format() == config.AudioFifoFormat &&
                          Fifo->Rate() == config.SampleRate && Fifo->Speed() == config.Speed;
        if (!keep) retired = std::move(Fifo);
    }
    // The old writer is joined outside the lock: it may be waiting in Read.
    retired.reset();
    std::lock_guard guard(Lock);
    if (!Fifo && !config.AudioFifo.empty())
        Fifo = std::make_unique<TAudioFifoWriter>(*this, config.AudioFifo, config.AudioFifoFormat, config.SampleRate,
                                                  config.Speed);
}

void TEmulatedAudio::DeviceChanged(const TEmulatedInstrument& instrument) {
    const TVolatileState& live = instrument.Live;
    TAudioKey key{live.SweepStarts, live.Stops,   live.Run == TRunState::CW, live.PowerOn, live.SyncDropped,
                  live.TXLevel,     live.LOLevel, live.DDSOffMask,         live.Switches, live.CWMultRF,
                  live.CWMultLO,    live.CWWordLO, live.CWWordRF,          live.PremultIndex, live.AutoPremult};
    std::lock_guard guard(Lock);
    auto known = Keys.find(&instrument);
    // A device heard of for the first time may be sweeping already.
    TSceneChange change = live.Run == TRunState::Sweep ? TSceneChange::SweepStart : TSceneChange::Stop;
    if (known != Keys.end()) {
        change = TSceneChange::Change;
        const TAudioKey& last = known->second;
        if (last == key) return;
        // Counters that went back mean a power-up: whatever ran has stopped.
        if (key.SweepStarts > last.SweepStarts) change = TSceneChange::SweepStart;
        else if (key.SweepStarts != last.SweepStarts || key.Stops != last.Stops || key.CW != last.CW ||
                 key.PowerOn != last.PowerOn)
            change = TSceneChange::Stop;
    }
    Keys[&instrument] = key;
    auto scene = TAudioScene::Build(instrument, instrument.Config(), Dut);
    // A stream opened later joins in silence: the sweep's time line belongs to the streams that
    // were open at its start.
    Current = scene->Kind == TSceneKind::Sweep ? TAudioScene::Quiet(instrument.Config()) : scene;
    const int64_t now = Clock();
    for (auto& open : Streams)
        if (!open->Vanished) open->Stream->Apply(scene, change, now);
}

void TEmulatedAudio::ParallelToneChanged(const TEmulatorConfig& config, std::shared_ptr<const TDeviceUnderTest> dut,
                                         double loHz, double rfHz, bool transmission, bool reverse, int64_t atNs) {
    auto scene = TAudioScene::ParallelTone(config, std::move(dut), loHz, rfHz, transmission, reverse);
    std::lock_guard guard(Lock);
    Current = scene;
    for (auto& open : Streams)
        if (!open->Vanished) open->Stream->Apply(scene, TSceneChange::Change, atNs, config.LPTDelayMs / 1000);
}

int TEmulatedAudio::CodecCount() {
    const TEmulatorConfig config = ConfigSource();
    if (!Offered(config)) return 0;
    return config.AuxCodec ? 2 : 1;
}

bool TEmulatedAudio::GainRange(int codec, float& minDb, float& maxDb, float& stepDb) {
    if (codec < 0 || codec >= CodecCount()) return false;
    minDb = MinGainDb;
    maxDb = MaxGainDb;
    stepDb = GainStepDb;
    return true;
}

bool TEmulatedAudio::GetGain(int codec, float& db) {
    if (codec < 0 || codec >= CodecCount()) return false;
    std::lock_guard guard(Lock);
    db = Gain[size_t(codec)];
    return true;
}

bool TEmulatedAudio::SetGain(int codec, float db) {
    if (codec < 0 || codec >= CodecCount() || std::isnan(db)) return false;
    std::lock_guard guard(Lock);
    // The codec's gain moves in steps.
    const float stepped = std::round(std::clamp(db, MinGainDb, MaxGainDb) / GainStepDb) * GainStepDb;
    Gain[size_t(codec)] = stepped;
    for (auto& open : Streams)
        if (open->Stream->Codec() == codec) open->Stream->SetGain(stepped, Silenced(codec));
    return true;
}

bool TEmulatedAudio::Silenced(int codec) const {
    return Muted[size_t(codec)] || Config.CodecFormat == TCodecFormatKind::Silent;
}

bool TEmulatedAudio::Format(int codec, int& rate, int& channels, int& bits) {
    if (codec < 0 || codec >= CodecCount()) return false;
    std::lock_guard guard(Lock);
    // Only a codec that imitates a device set up wrongly tells a format; the others record
    // whatever they are asked for.
    if (Config.CodecFormat != TCodecFormatKind::Mono) return false;
    rate = Config.SampleRate;
    channels = 1;
    bits = 16;
    return true;
}

bool TEmulatedAudio::SetMute(int codec, bool mute) {
    if (codec < 0 || codec >= CodecCount()) return false;
    std::lock_guard guard(Lock);
    Muted[size_t(codec)] = mute;
    for (auto& open : Streams)
        if (open->Stream->Codec() == codec) open->Stream->SetGain(Gain[size_t(codec)], Silenced(codec));
    return true;
}

TCodecStream* TEmulatedAudio::OpenLocked(int codec, const TCodecFormat& format, TEmulatorSpeed speed, bool internal) {
    auto open = std::make_unique<TOpenStream>();
    open->Stream = std::make_unique<TCodecStream>(format, codec, speed, Clock(), Current, ++Seeds);
    open->Stream->SetGain(Gain[size_t(codec)], Silenced(codec));
    open->Internal = internal;
    Streams.push_back(std::move(open));
    return Streams.back()->Stream.get();
}

TCodecStream* TEmulatedAudio::Open(int codec, int rate, int bits, int channels) {
    const TEmulatorConfig config = ConfigSource();
    const int codecs = Offered(config) ? (config.AuxCodec ? 2 : 1) : 0;
    if (codec < 0 || codec >= codecs || rate != config.SampleRate) return nullptr;
    if ((bits != 8 && bits != 16 && bits != 24) || (channels != 1 && channels != 2)) return nullptr;
    std::lock_guard guard(Lock);
    LastPresenceCheck = Clock();
    return OpenLocked(codec, TCodecFormat{rate, bits, channels}, config.Speed, false);
}

TEmulatedAudio::TOpenStream* TEmulatedAudio::Find(TCodecStream* stream) {
    for (auto& open : Streams)
        if (open->Stream.get() == stream) return open.get();
    return nullptr;
}

void TEmulatedAudio::CheckPresence(int64_t nowNs) {
    if (nowNs - LastPresenceCheck < PresenceCheckNs) return;
    LastPresenceCheck = nowNs;
    // Unplugging takes the codec away at once, whether or not anybody scans the bus.
    if (Offered(ConfigSource())) return;
    for (auto& open : Streams)
        if (!open->Internal) open->Vanished = true;
}

int TEmulatedAudio::Read(TCodecStream* stream, void* buffer, int frames) {
    if (frames < 0 || (frames > 0 && !buffer)) return -1;
    int64_t waited = 0;
    for (;;) {
        int64_t wait = 0;
        {
            std::lock_guard guard(Lock);
            TOpenStream* open = Find(stream);
            if (!open) return -1;
            const int64_t now = Clock();
            CheckPresence(now);
            if (open->Vanished) return -1;
            int64_t nextDue = now;
            const bool hurried = stream->Hurried();
            const int64_t due = stream->FramesDue(frames, now, &nextDue);
            if (due == frames || (due > 0 && (waited > 0 || hurried)) || waited >= MaxReadWaitNs) {
                stream->Render(buffer, due, now);
                return int(due);
            }
            wait = std::clamp<int64_t>(nextDue - now, 1, MaxReadWaitNs - waited);
        }
        Sleep(wait);
        waited += wait;
    }
}

int64_t TEmulatedAudio::StartTime(TCodecStream* stream) {
    std::lock_guard guard(Lock);
    return Find(stream) ? stream->StartNs() : -1;
}

void TEmulatedAudio::Close(TCodecStream* stream) {
    std::lock_guard guard(Lock);
    std::erase_if(Streams, [stream](const auto& open) { return open->Stream.get() == stream; });
}

}  // namespace quib
