// instrument/SoundDevices.cpp
#include "instrument/SoundDevices.h"

#include "core/OSInfo.h"
#include "core/StringUtils.h"
#include "instrument/InstrumentView.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"

#include <algorithm>

namespace quib {

namespace {

constexpr std::string_view CodecWords = "usb audio codec";

// Lower case with the separators of the sound server's names read as blanks.
std::string Normalised(const std::string& text) {
    std::string s = LowerCaseAscii(text);
    std::replace_if(s.begin(), s.end(), [](char c) { return c == '_' || c == '-'; }, ' ');
    return s;
}

// The position of the last device whose name is Name, -1 for none.
int32_t LastNamed(const std::vector<TAudioDevice>& devices, const std::string& name) {
    for (size_t i = devices.size(); i-- > 0;)
        if (devices[i].Name == name) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

bool IsCodecDevice(const TAudioDevice& device) {
    return Normalised(device.Name).find(CodecWords) != std::string::npos ||
           Normalised(device.SourceName).find(CodecWords) != std::string::npos;
}

int32_t FindWaveInDevice(const std::vector<TAudioDevice>& devices, std::string& name, int32_t which) {
    const int32_t exact = LastNamed(devices, name);
    if (exact >= 0) return exact;
    if (which != 1 && which != 2) return -1;
    int32_t candidate[3] = {-1, -1, -1};  // [1], [2]
    for (size_t i = 0; i < devices.size(); ++i) {
        if (!IsCodecDevice(devices[i])) continue;
        if (candidate[1] >= 0 && candidate[2] < 0)
            candidate[2] = static_cast<int32_t>(i);
        else
            candidate[1] = static_cast<int32_t>(i);
    }
    const int32_t chosen = candidate[which] >= 0 ? candidate[which] : candidate[1];
    name = chosen >= 0 ? devices[static_cast<size_t>(chosen)].Name : std::string();
    return chosen;
}

int32_t FindWaveInDevice(std::string& name, int32_t which) {
    return FindWaveInDevice(ListCaptureDevices(), name, which);
}

int32_t ListMixers(const std::vector<TAudioDevice>& devices) {
    // The capture devices stand for the sound cards' mixers: a device's level is its own
    // control on the sound server.
    const size_t count = std::min<size_t>(devices.size(), MaxMixers);
    Instrument.MixerNames.clear();
    for (size_t i = 0; i < count; ++i) Instrument.MixerNames.push_back(devices[i].Name);
    return static_cast<int32_t>(count);
}

int32_t ListMixers() { return ListMixers(ListCaptureDevices()); }

bool FindSoundDevices(const std::vector<TAudioDevice>& devices) {
    TInstrumentState& in = Instrument;
    if (IsMixerInactive()) {
        in.MainDeviceID = std::max(FindWaveInDevice(devices, in.SoundDevice, 2), 0);
        in.AuxDeviceID = std::max(FindWaveInDevice(devices, in.AuxSoundDevice, 1), 0);
        return true;
    }
    const bool mixers = ListMixers(devices) > 0;

    auto resolve = [&](std::string& name, int32_t& id, int32_t which, int32_t* mixerIndex) {
        const int32_t mixer = LastNamed(devices, name);
        if (mixer < 0 && mixers) {
            App.InstrumentSettingsValid = false;
            name = in.MixerNames.front();
            return;
        }
        id = FindWaveInDevice(devices, name, which);
        if (mixerIndex) *mixerIndex = mixer;
    };
    resolve(in.SoundDevice, in.MainDeviceID, 2, &in.AudioDeviceIndex);
    resolve(in.AuxSoundDevice, in.AuxDeviceID, 1, nullptr);
    if (!mixers) ShowInstrumentStatus("ERROR: no sound device found!");
    return true;
}

bool FindSoundDevices() { return FindSoundDevices(ListCaptureDevices()); }

}  // namespace quib
