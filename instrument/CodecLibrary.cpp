// instrument/CodecLibrary.cpp
#include "instrument/CodecLibrary.h"

#include "core/Rounding.h"
#include "platform/CodecVolume.h"
#include "state/InstrumentState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// The level of setting Percent in the range Min .. Max.
float CodecLevelForPercent(int32_t percent, float minLevel, float maxLevel) {
    const int32_t p = std::max(percent, 1);
    return static_cast<float>(minLevel + std::log10(p) / std::log10(100.0) * (maxLevel - minLevel));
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
    if (!Instrument.CodecLoaded) return false;
    const auto codec = OpenCodecControl(device);
    if (!codec) return false;
    float minLevel = 0, maxLevel = 0, step = 0;
    if (!codec->GetVolumeRange(minLevel, maxLevel, step)) return false;
    level = CodecLevelForPercent(percent, minLevel, maxLevel);
    codec->SetVolume(level);
    codec->BalanceChannels();
    return true;
}

bool SetCodecVolume(const std::string& device, int32_t percent) {
    float level = 0;
    return SetCodecVolumeLevel(device, percent, level);
}

bool TestCodec(const std::string& device) { return Instrument.CodecLoaded && OpenCodecControl(device) != nullptr; }

bool GetCodecVolume(const std::string& device, float& level) {
    if (!Instrument.CodecLoaded) return false;
    const auto codec = OpenCodecControl(device);
    return codec && codec->GetVolume(level);
}

int32_t GetCodecUnityVolume(const std::string& device) {
    if (!Instrument.CodecLoaded) return -1;
    const auto codec = OpenCodecControl(device);
    float minLevel = 0, maxLevel = 0, step = 0;
    if (!codec || !codec->GetVolumeRange(minLevel, maxLevel, step)) return -1;
    return CodecUnityPercent(minLevel, maxLevel);
}

bool UnmuteCodec(const std::string& device) {
    if (!Instrument.CodecLoaded) return false;
    const auto codec = OpenCodecControl(device);
    if (!codec) return false;
    codec->SetMute(false);
    return true;
}

}  // namespace quib
