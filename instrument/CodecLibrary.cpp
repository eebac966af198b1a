// instrument/CodecLibrary.cpp
#include "instrument/CodecLibrary.h"

#include "core/Rounding.h"
#include "platform/UCodecIF.h"
#include "state/InstrumentState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// The codec of one operation: opened by the device's name, closed again on every path.
class TOpenCodec {
public:
    explicit TOpenCodec(const std::string& device) : Handle(Instrument.CodecLoaded ? openCodec(device.c_str()) : 0) {}
    ~TOpenCodec() { closeCodec(Handle); }
    TOpenCodec(const TOpenCodec&) = delete;
    TOpenCodec& operator=(const TOpenCodec&) = delete;
    explicit operator bool() const { return Handle != 0; }
    const TCodecHandle Handle;
};

// The level of setting Percent in the range Min .. Max.
float CodecLevelForPercent(int32_t percent, float minLevel, float maxLevel) {
    const int32_t p = std::max(percent, 1);
    return static_cast<float>(minLevel + std::log10(p) / std::log10(100.0) * (maxLevel - minLevel));
}

// The setting nearest to Level, 1 .. 100; -1 for an empty range.
int32_t CodecPercentForLevel(float level, float minLevel, float maxLevel) {
    if (!(maxLevel > minLevel)) return -1;
    const double x = (double(level) - minLevel) * 2 / (maxLevel - minLevel);
    return std::clamp(SafeRound(std::pow(10.0, std::clamp(x, 0.0, 2.0))), 1, 100);
}

// The setting of level 0; -1 for an empty range.
int32_t CodecUnityPercent(float minLevel, float maxLevel) {
    if (!(maxLevel > minLevel)) return -1;
    const double x = (0.0 - minLevel) * 2 / (maxLevel - minLevel);
    return SafeRound(std::pow(10.0, x));
}

}  // namespace

int32_t LoadCodecDLL() {
    Instrument.CodecLoaded = true;
    return 0;
}

bool SetCodecVolumeLevel(const std::string& device, int32_t percent, float& level) {
    const TOpenCodec codec(device);
    float minLevel = 0, maxLevel = 0, step = 0;
    if (!codec || !getVolumeRange(codec.Handle, &minLevel, &maxLevel, &step)) return false;
    level = CodecLevelForPercent(percent, minLevel, maxLevel);
    setVolume(codec.Handle, level);
    balanceChannels(codec.Handle);
    return true;
}

bool SetCodecVolume(const std::string& device, int32_t percent) {
    float level = 0;
    return SetCodecVolumeLevel(device, percent, level);
}

bool TestCodec(const std::string& device) { return static_cast<bool>(TOpenCodec(device)); }

bool GetCodecVolume(const std::string& device, float& level) {
    const TOpenCodec codec(device);
    return codec && getVolume(codec.Handle, &level);
}

int32_t GetCodecUnityVolume(const std::string& device) {
    const TOpenCodec codec(device);
    float minLevel = 0, maxLevel = 0, step = 0;
    if (!codec || !getVolumeRange(codec.Handle, &minLevel, &maxLevel, &step)) return -1;
    return CodecUnityPercent(minLevel, maxLevel);
}

int32_t GetCodecVolumeSetting(const std::string& device) {
    const TOpenCodec codec(device);
    float minLevel = 0, maxLevel = 0, step = 0, level = 0;
    if (!codec || !getVolumeRange(codec.Handle, &minLevel, &maxLevel, &step) || !getVolume(codec.Handle, &level))
        return -1;
    return CodecPercentForLevel(level, minLevel, maxLevel);
}

bool UnmuteCodec(const std::string& device) {
    const TOpenCodec codec(device);
    if (!codec) return false;
    setMuteState(codec.Handle, 0);
    return true;
}

}  // namespace quib
