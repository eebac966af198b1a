// core/DdsHardware.cpp
#include "core/DdsHardware.h"

#include "state/CoreState.h"

#include <cmath>

namespace quib {

static TDDSHardware* InstalledHardware = nullptr;

TDDSHardware* DDSHardware() { return InstalledHardware; }
void SetDDSHardware(TDDSHardware* hardware) { InstalledHardware = hardware; }

static uint32_t USBTuningWord(double f, int32_t mult) {
    const double word = std::fabs(std::nearbyint(4294967296.0 * f / (mult * Core.DDS2Clock * Core.Premultiplier)));
    if (!std::isfinite(word)) return 0;
    if (word >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(word);
}

TUSBDDSRequest BuildUSBDDSRequest(int32_t multRF, int32_t multLO, double f1, double f2) {
    TUSBDDSRequest request;
    const uint32_t w1 = USBTuningWord(f1, multLO);
    const uint32_t w2 = USBTuningWord(f2, multRF);
    for (int i = 0; i < 4; ++i) {
        request.Words[i] = static_cast<uint8_t>(w1 >> (8 * i));
        request.Words[4 + i] = static_cast<uint8_t>(w2 >> (8 * i));
    }
    request.Multipliers = static_cast<uint16_t>((multRF & 0xFF) + 256 * (multLO & 0xFF));
    request.EffectiveRFClock = multRF * Core.DDS2Clock * Core.Premultiplier;
    return request;
}

}  // namespace quib
