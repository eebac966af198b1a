// app/SetupMixer.cpp
#include "app/SetupMixer.h"

#include "platform/AudioCapture.h"
#include "platform/UCodecIF.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

constexpr double NormPosition = 65536;

class TSourceMixer : public TSetupMixer {
public:
    void SetMixerId(int32_t index) override {
        const std::vector<std::string> names = ListSoundMixers();
        DeviceName = index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : std::string();
    }

    std::vector<std::string> Destinations() override {
        if (DeviceName.empty()) return {};
        return {"Capture"};
    }

    std::vector<std::string> Connections(int32_t destination) override {
        if (DeviceName.empty() || destination != 0) return {};
        return {DeviceName};
    }

    bool GetLine(int32_t destination, int32_t line, TLineState& state) override {
        TCodec codec(Open(destination, line));
        float db = 0;
        if (!codec.Handle || !getVolume(codec.Handle, &db)) return false;
        state.HasVolume = true;
        state.Left = state.Right = MixerDbToPosition(db);
        state.Selected = getMuteState(codec.Handle) != 1;
        return true;
    }

    bool SetVolume(int32_t destination, int32_t line, int32_t left, int32_t right, int32_t mute) override {
        TCodec codec(Open(destination, line));
        if (!codec.Handle) return false;
        // The server's source keeps one level for both channels here: their mean.
        const double db = MixerPositionToDb((left + right) / 2);
        const bool ok = setVolume(codec.Handle, float(db));
        if (mute > 0) setMuteState(codec.Handle, 0);
        return ok;
    }

    void SelectLine(int32_t destination, int32_t line) override {
        TCodec codec(Open(destination, line));
        if (codec.Handle) setMuteState(codec.Handle, 0);
    }

private:
    // Closes the codec on every path.
    struct TCodec {
        explicit TCodec(TCodecHandle handle) : Handle(handle) {}
        ~TCodec() { closeCodec(Handle); }
        TCodec(const TCodec&) = delete;
        TCodec& operator=(const TCodec&) = delete;
        TCodecHandle Handle;
    };

    TCodecHandle Open(int32_t destination, int32_t line) const {
        if (DeviceName.empty() || destination != 0 || line != 0) return 0;
        return openCodec(DeviceName.c_str());
    }

    std::string DeviceName;
};

}  // namespace

std::vector<std::string> ListSoundMixers() {
    std::vector<std::string> names;
    for (const TAudioDevice& device : ListCaptureDevices()) names.push_back(device.Name);
    return names;
}

std::unique_ptr<TSetupMixer> CreateSoundMixer() { return std::make_unique<TSourceMixer>(); }

double MixerPositionToDb(int32_t position) {
    if (position < 1) position = 1;
    return 60 * std::log10(position / NormPosition);
}

int32_t MixerDbToPosition(double db) {
    const double position = std::round(NormPosition * std::pow(10.0, db / 60));
    return int32_t(std::clamp(position, 1.0, 65535.0));
}

}  // namespace quib
