// emulator/model/EmulatedAudio.h
#pragma once
#include "emulator/model/AudioScene.h"
#include "emulator/model/CodecStream.h"
#include "emulator/model/EmulatorConfig.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace quib {

class TAudioFifoWriter;
class TEmulatedInstrument;

// The analyzer's codecs as the emulated library offers them: their names and gains, the open
// capture streams, and every change of the device delivered to each stream (CodecStream.h has
// the timing). The main codec carries reference and measurement receiver, an optional aux codec
// (AuxCodec=1) reference and transmission receiver. A codec opens at the configured SampleRate
// only, in 8, 16 or 24 bits, stereo or mono: like a sound card set to one rate in the system's
// recording settings, it refuses the others (quib then reports that the sound device does not
// support the chosen settings; "quib-emulator samplerate HZ" changes it).
//
// Thread-safe: the USB side (DeviceChanged, ConfigApplied) and the capture threads (Read) may
// call at once; Read blocks without holding the lock.
class TEmulatedAudio {
public:
    static constexpr float MinGainDb = -34, MaxGainDb = 12, GainStepDb = 0.5f;
    static constexpr int MaxCodecs = 2;
    static constexpr const char* CodecName = "USB Audio CODEC ";
    // Reads wait at most this long before they return what is due (perhaps nothing).
    static constexpr int64_t MaxReadWaitNs = 50'000'000;
    // A read looks at the configuration this often to notice an unplugged analyzer.
    static constexpr int64_t PresenceCheckNs = 250'000'000;

    TEmulatedAudio();
    ~TEmulatedAudio();
    TEmulatedAudio(const TEmulatedAudio&) = delete;
    TEmulatedAudio& operator=(const TEmulatedAudio&) = delete;

    // Where the configuration comes from now (the library: emulator.ini with the environment's
    // overrides); the CLOCK_MONOTONIC clock in ns and a sleep, which tests replace.
    std::function<TEmulatorConfig()> ConfigSource;
    std::function<int64_t()> Clock;
    std::function<void(int64_t)> Sleep;

    // The bus applied a configuration (scan, opening, sweep start): the DUT is read anew, and a
    // FIFO writer starts or stops as AudioFifo says.
    void ConfigApplied(const TEmulatorConfig& config);
    // A vendor request reached the analyzer: what it sends to the codecs may have changed.
    void DeviceChanged(const TEmulatedInstrument& instrument);

    // The parallel-port analyzer's DDS pair was loaded with new frequencies (Hz): its codec
    // hears the difference as a steady tone (the codec's band filters it when it lies outside),
    // LPTDelay of the configuration later; its reference channel the RF generator, its
    // measurement channel the device under test as the detector relay (transmission or
    // reflection) and the test set's direction show it (TAudioScene::ParallelTone), with the
    // configuration and the device under test of the port. AtNs is when the update happened
    // (CLOCK_MONOTONIC).
    void ParallelToneChanged(const TEmulatorConfig& config, std::shared_ptr<const TDeviceUnderTest> dut,
                             double loHz, double rfHz, bool transmission, bool reverse, int64_t atNs);

    // Codecs offered now: 0 while the analyzer is unplugged or its audio goes to a FIFO.
    int CodecCount();
    // Gains in dB; false for a codec that is not offered.
    bool GainRange(int codec, float& minDb, float& maxDb, float& stepDb);
    bool GetGain(int codec, float& db);
    bool SetGain(int codec, float db);
    bool SetMute(int codec, bool mute);
    // The recording format the codec reports; false when it reports none.
    bool Format(int codec, int& rate, int& channels, int& bits);

    // A capture stream; null for a codec that is not offered or a format it does not take.
    TCodecStream* Open(int codec, int rate, int bits, int channels);
    // Up to Frames frames, paced by the configured speed (CodecStream.h); -1 once the analyzer
    // was unplugged or for a stream that is not open.
    int Read(TCodecStream* stream, void* buffer, int frames);
    int64_t StartTime(TCodecStream* stream);
    void Close(TCodecStream* stream);

private:
    friend class TAudioFifoWriter;
    struct TOpenStream {
        std::unique_ptr<TCodecStream> Stream;
        bool Vanished = false;
        bool Internal = false;  // the FIFO writer's: offered or not, it plays on
    };
    struct TAudioKey {
        int SweepStarts = 0, Stops = 0;
        bool CW = false, PowerOn = true, SyncDropped = false;
        uint16_t TXLevel = 0, LOLevel = 0;
        uint8_t DDSOffMask = 0, Switches = 0, CWMultRF = 0, CWMultLO = 0;
        uint32_t CWWordLO = 0, CWWordRF = 0;
        int PremultIndex = 0;
        bool AutoPremult = false;
        bool operator==(const TAudioKey&) const = default;
    };

    TCodecStream* OpenLocked(int codec, const TCodecFormat& format, TEmulatorSpeed speed, bool internal);
    TOpenStream* Find(TCodecStream* stream);
    void CheckPresence(int64_t nowNs);
    static bool Offered(const TEmulatorConfig& config);
    // Muted, or every codec silenced by the configuration (under Lock).
    bool Silenced(int codec) const;

    std::mutex Lock;
    std::vector<std::unique_ptr<TOpenStream>> Streams;
    std::array<float, MaxCodecs> Gain{};
    std::array<bool, MaxCodecs> Muted{};
    TEmulatorConfig Config;
    std::shared_ptr<const TDeviceUnderTest> Dut;
    std::shared_ptr<const TAudioScene> Current;  // the device's present scene
    std::map<const TEmulatedInstrument*, TAudioKey> Keys;
    int64_t LastPresenceCheck = 0;
    uint64_t Seeds = 0;
    std::unique_ptr<TAudioFifoWriter> Fifo;
};

}  // namespace quib
