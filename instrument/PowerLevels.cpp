// instrument/PowerLevels.cpp
#include "instrument/PowerLevels.h"

#include "core/Conversions.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "instrument/UUSB.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"

#include <algorithm>
#include <cmath>

namespace quib {

int32_t LevelSliderToCode(int position) {
    const double db = position / 10.0 - 85;
    return int32_t(std::clamp<int64_t>(SafeTrunc(std::pow(10.0, db / 20) * FullScaleLevelCode), 0, FullScaleLevelCode));
}

std::string LevelCodeText(int32_t code) { return "Level = " + IntToHex(uint64_t(std::max(code, 0)), 4); }

std::string AttenuationText(int32_t code) { return FormatAttenuation(code, true, 0); }

int32_t StepLevelCode(int32_t code, bool up) {
    return up ? std::min(code + 1, FullScaleLevelCode) : std::max(code - 1, 0);
}

int32_t WheelStepTXLevel(int32_t code, double stepDb, bool up) {
    const double ratio = std::max(double(code) / FullScaleLevelCode, 1e-10);
    const double level = SafeRound(200 * std::log10(ratio)) / 10.0;
    const double next = up ? std::min(level + stepDb, 0.0) : std::max(level - stepDb, -50.0);
    return SafeRound(std::pow(10.0, next / 20) * FullScaleLevelCode);
}

std::string LevelMemoryCaption(int n, int32_t code) {
    if (code == -1) return IntToStr(n);
    const std::string level = Instrument.ShowAttenuation ? FormatAttenuation(code, false, 0)
                                                         : FormatAttenuation(-code, false, Instrument.MaxTX_Power) + "m";
    return IntToStr(n) + ": " + level;
}

void ApplyTXLevelCode(int32_t code, bool singleSweepDown) {
    Core.DDS2Amp = code;
    if (!singleSweepDown) SendUSBPowerLevels();
    UpdateTXLevelLabels();
}

void ApplyLOLevelCode(int32_t code, bool singleSweepDown) {
    Core.DDS1Amp = code;
    if (!singleSweepDown) SendUSBPowerLevels();
    UpdateTXLevelLabels();
}

void StoreTXLevelMemory(int n) {
    if (n < 1 || n > 9) return;
    Instrument.TXLevelMemories[size_t(n)] = Core.DDS2Amp;
}

bool RecallTXLevelMemory(int n, bool singleSweepDown) {
    if (n < 1 || n > 9) return false;
    const int32_t code = Instrument.TXLevelMemories[size_t(n)];
    // A memory read from a settings file may hold anything; only a real code is a level.
    if (code < 0 || code > FullScaleLevelCode) return false;
    ApplyTXLevelCode(code, singleSweepDown);
    return true;
}

}  // namespace quib
