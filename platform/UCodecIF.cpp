// platform/UCodecIF.cpp
#include "platform/UCodecIF.h"

#include "platform/AudioCapture.h"
#include "platform/EmulatedCodec.h"
#include "platform/PulseConnection.h"

#include <pulse/introspect.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace quib {

namespace {

// One open codec.
class TCodecControl {
public:
    virtual ~TCodecControl() = default;
    virtual bool GetVolumeRange(float& minDb, float& maxDb, float& stepDb) = 0;
    virtual bool GetVolume(float& db) = 0;
    virtual bool SetVolume(float db) = 0;
    virtual bool BalanceChannels() = 0;
    virtual int32_t GetMute() = 0;
    virtual bool SetMute(bool mute) = 0;
    virtual bool GetFormat(int32_t& rate, int32_t& channels, int32_t& bits) = 0;
};

class TSourceControl final : public TCodecControl {
public:
    explicit TSourceControl(std::string source) : Source(std::move(source)) {}

    bool Connect() { return Connection.Connect(); }

    bool GetVolumeRange(float& minDb, float& maxDb, float& stepDb) override {
        TInfo info;
        if (!Query(info)) return false;
        minDb = MinSourceDb;
        maxDb = MaxDb();
        stepDb = info.Steps > 1 ? (maxDb - minDb) / static_cast<float>(info.Steps - 1) : 0.0f;
        return true;
    }

    bool GetVolume(float& db) override {
        TInfo info;
        if (!Query(info)) return false;
        db = ToDb(pa_cvolume_avg(&info.Volume));
        return true;
    }

    bool SetVolume(float db) override {
        TInfo info;
        if (!Query(info)) return false;
        pa_cvolume volume;
        pa_cvolume_set(&volume, info.Volume.channels, FromDb(db));
        return Apply(volume);
    }

    int32_t GetMute() override {
        TInfo info;
        if (!Query(info)) return -1;
        return info.Mute ? 1 : 0;
    }

    bool SetMute(bool mute) override {
        int ok = 0;
        return Connection.Wait(
                   pa_context_set_source_mute_by_name(Connection.Context(), Source.c_str(), mute, Done, &ok)) &&
               ok;
    }

    bool GetFormat(int32_t& rate, int32_t& channels, int32_t& bits) override {
        TInfo info;
        if (!Query(info) || !pa_sample_spec_valid(&info.Spec)) return false;
        rate = static_cast<int32_t>(info.Spec.rate);
        channels = info.Spec.channels;
        bits = static_cast<int32_t>(8 * pa_sample_size(&info.Spec));
        return true;
    }

    bool BalanceChannels() override {
        TInfo info;
        if (!Query(info)) return false;
        pa_cvolume volume;
        pa_cvolume_set(&volume, info.Volume.channels, pa_cvolume_avg(&info.Volume));
        return Apply(volume);
    }

private:
    struct TInfo {
        bool Found = false;
        pa_cvolume Volume{};
        uint32_t Steps = 0;
        bool Mute = false;
        pa_sample_spec Spec{};
    };

    static float MaxDb() { return static_cast<float>(pa_sw_volume_to_dB(PA_VOLUME_UI_MAX)); }

    static float ToDb(pa_volume_t v) {
        const double db = pa_sw_volume_to_dB(v);
        return static_cast<float>(std::isfinite(db) ? std::max(db, double(MinSourceDb)) : MinSourceDb);
    }

    static pa_volume_t FromDb(float db) {
        return pa_sw_volume_from_dB(std::clamp(db, MinSourceDb, MaxDb()));
    }

    static void Done(pa_context*, int success, void* user) { *static_cast<int*>(user) = success; }

    bool Query(TInfo& info) {
        auto take = [](pa_context*, const pa_source_info* i, int eol, void* user) {
            if (eol || !i) return;
            auto* out = static_cast<TInfo*>(user);
            out->Found = true;
            out->Volume = i->volume;
            out->Steps = i->n_volume_steps;
            out->Mute = i->mute != 0;
            out->Spec = i->sample_spec;
        };
        return Connection.Wait(pa_context_get_source_info_by_name(Connection.Context(), Source.c_str(), take, &info)) &&
               info.Found && info.Volume.channels > 0;
    }

    bool Apply(const pa_cvolume& volume) {
        int ok = 0;
        return Connection.Wait(
                   pa_context_set_source_volume_by_name(Connection.Context(), Source.c_str(), &volume, Done, &ok)) &&
               ok;
    }

    std::string Source;
    TPulseConnection Connection;
};

class TEmulatedControl final : public TCodecControl {
public:
    TEmulatedControl(std::shared_ptr<const TEmulatedCodecTable> table, int codec)
        : Table(std::move(table)), Codec(codec) {}

    bool GetVolumeRange(float& minDb, float& maxDb, float& stepDb) override {
        return Table->GainRange(Codec, &minDb, &maxDb, &stepDb) >= 0;
    }
    bool GetVolume(float& db) override { return Table->GetGain(Codec, &db) >= 0; }
    bool SetVolume(float db) override { return Table->SetGain(Codec, db) >= 0; }
    int32_t GetMute() override { return -1; }
    bool SetMute(bool mute) override { return Table->SetMute(Codec, mute ? 1 : 0) >= 0; }
    // The emulated codec has one gain for both channels.
    bool BalanceChannels() override {
        float db = 0;
        return Table->GetGain(Codec, &db) >= 0;
    }
    bool GetFormat(int32_t& rate, int32_t& channels, int32_t& bits) override {
        int r = 0, c = 0, b = 0;
        if (!Table->Format || Table->Format(Codec, &r, &c, &b) < 0) return false;
        rate = r;
        channels = c;
        bits = b;
        return true;
    }

private:
    std::shared_ptr<const TEmulatedCodecTable> Table;
    int Codec;
};

std::unique_ptr<TCodecControl> OpenControl(const std::string& deviceName) {
    for (const auto& device : ListCaptureDevices()) {
        if (device.Name != deviceName) continue;
        if (device.Codec >= 0) {
            auto table = EmulatedCodecTable();
            if (!table) return nullptr;
            return std::make_unique<TEmulatedControl>(std::move(table), device.Codec);
        }
        auto control = std::make_unique<TSourceControl>(device.SourceName);
        if (!control->Connect()) return nullptr;
        return control;
    }
    return nullptr;
}

// The open codecs by handle. A call holds its own reference to the codec: it never holds the lock
// while it waits for the sound server, and a close meanwhile ends the codec after that call.
std::mutex CodecsLock;
std::map<TCodecHandle, std::shared_ptr<TCodecControl>> Codecs;
TCodecHandle LastHandle = 0;

std::shared_ptr<TCodecControl> Find(TCodecHandle codec) {
    std::lock_guard guard(CodecsLock);
    const auto it = Codecs.find(codec);
    return it == Codecs.end() ? nullptr : it->second;
}

}  // namespace

TCodecHandle openCodec(const char* deviceName) {
    if (!deviceName) return 0;
    std::shared_ptr<TCodecControl> control = OpenControl(deviceName);
    if (!control) return 0;
    std::lock_guard guard(CodecsLock);
    do {
        LastHandle = LastHandle == INT32_MAX ? 1 : LastHandle + 1;
    } while (Codecs.count(LastHandle));
    Codecs.emplace(LastHandle, std::move(control));
    return LastHandle;
}

void closeCodec(TCodecHandle codec) {
    std::shared_ptr<TCodecControl> closing;
    std::lock_guard guard(CodecsLock);
    const auto it = Codecs.find(codec);
    if (it == Codecs.end()) return;
    closing = std::move(it->second);
    Codecs.erase(it);
}

bool getVolumeRange(TCodecHandle codec, float* minDb, float* maxDb, float* stepDb) {
    const auto control = Find(codec);
    float lo = 0, hi = 0, step = 0;
    if (!control || !control->GetVolumeRange(lo, hi, step)) return false;
    if (minDb) *minDb = lo;
    if (maxDb) *maxDb = hi;
    if (stepDb) *stepDb = step;
    return true;
}

bool getVolume(TCodecHandle codec, float* db) {
    const auto control = Find(codec);
    float level = 0;
    if (!control || !control->GetVolume(level)) return false;
    if (db) *db = level;
    return true;
}

bool setVolume(TCodecHandle codec, float db) {
    const auto control = Find(codec);
    return control && control->SetVolume(db);
}

bool balanceChannels(TCodecHandle codec) {
    const auto control = Find(codec);
    return control && control->BalanceChannels();
}

int32_t getMuteState(TCodecHandle codec) {
    const auto control = Find(codec);
    return control ? control->GetMute() : -1;
}

bool setMuteState(TCodecHandle codec, int32_t mute) {
    const auto control = Find(codec);
    return control && control->SetMute(mute != 0);
}

bool getMixerFormat(TCodecHandle codec, int32_t* rate, int32_t* channels, int32_t* bits) {
    const auto control = Find(codec);
    int32_t r = 0, c = 0, b = 0;
    if (!control || !control->GetFormat(r, c, b)) return false;
    if (rate) *rate = r;
    if (channels) *channels = c;
    if (bits) *bits = b;
    return true;
}

}  // namespace quib
