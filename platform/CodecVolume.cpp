// platform/CodecVolume.cpp
#include "platform/CodecVolume.h"

#include "platform/AudioCapture.h"
#include "platform/EmulatedCodec.h"
#include "platform/PulseConnection.h"

#include <pulse/introspect.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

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

    bool SetMute(bool mute) override {
        int ok = 0;
        return Connection.Wait(
                   pa_context_set_source_mute_by_name(Connection.Context(), Source.c_str(), mute, Done, &ok)) &&
               ok;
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
    bool SetMute(bool mute) override { return Table->SetMute(Codec, mute ? 1 : 0) >= 0; }
    // The emulated codec has one gain for both channels.
    bool BalanceChannels() override {
        float db = 0;
        return Table->GetGain(Codec, &db) >= 0;
    }

private:
    std::shared_ptr<const TEmulatedCodecTable> Table;
    int Codec;
};

}  // namespace

std::unique_ptr<TCodecControl> OpenCodecControl(const std::string& deviceName) {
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

}  // namespace quib
