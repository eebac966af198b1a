// app/DDSClockRules.cpp
#include "app/DDSClockRules.h"

#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "instrument/UUSB.h"
#include "state/AppCodes.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"

#include <algorithm>
#include <cmath>

namespace quib {

std::string MultiplierRefusal(uint8_t type, int32_t mult) {
    switch (type) {
        case DDSTypeAD9850:
            return mult == 1 ? std::string() : "Factor not allowed for the AD9850, must be 1!";
        case DDSTypeAD9851:
            return mult == 1 || mult == 6 ? std::string() : "Factor not allowed for the AD9851, must be 1 or 6!";
        default:
            return mult != 2 && mult != 3 ? std::string() : "Factor not allowed for the AD9951, must not be 2 or 3!";
    }
}

double EffectiveDDSClock(int32_t mult, double clock, double premultiplier) { return mult * clock * premultiplier; }

bool IsOverclocked(uint8_t type, int32_t mult, double clock, double premultiplier) {
    const double limit = DDSClockLimits[std::min<size_t>(type, DDSClockLimits.size() - 1)];
    return EffectiveDDSClock(mult, clock, premultiplier) > limit;
}

std::string EffectiveClockText(int32_t mult, double clock, double premultiplier) {
    return Format("=> Clock = %9.2f MHz", {EffectiveDDSClock(mult, clock, premultiplier) / 1e6});
}

std::string DDSTypeMixWarning(uint8_t thisType, uint8_t otherType) {
    const bool thisNew = thisType == DDSTypeAD9951;
    const bool otherNew = otherType == DDSTypeAD9951;
    if (!thisNew && otherNew) return "RF DDS must be of same family (AD9850, AD9851)!";
    if (thisNew && !otherNew) return "RF DDS must be of same type AD9951!";
    return {};
}

std::string PremultiplierItemText(int32_t index) {
    if (index == ExternalPremultiplierIndex) return "external";
    if (index == AutoPremultiplierIndex) return "auto";
    if (index < 0 || index > AutoPremultiplierIndex) return {};
    return FloatToStr(TCoreState{}.PremultiplierTable[size_t(index)]);
}

std::string PremultiplierLabelText(int32_t index) {
    if (index == ExternalPremultiplierIndex) return "    external";
    if (index == AutoPremultiplierIndex) return "    auto";
    return "x  " + PremultiplierItemText(index);
}

std::string PremultiplierSignText(int32_t index) { return index == AutoPremultiplierIndex ? "" : "x"; }

void ClockCalibrationMultipliers(double clock, double premultiplier, int32_t& loMult, int32_t& rfMult) {
    const double effective = clock * premultiplier;
    loMult = effective > 0 ? int32_t(std::min(std::trunc(5e8 / effective), 20.0)) : 20;
    rfMult = loMult - 1;
    if (loMult < 4) loMult = 1;
    if (rfMult < 4) rfMult = 1;
}

bool IsPlausibleCalReading(double readingHz) { return std::abs(readingHz - ClockCalFrequency) <= 1e6; }

std::string ImplausibleCalReadingText(double readingHz) {
    return "Error: Frequency entry of " + FloatToStr(readingHz / 1e6) +
           " MHz unreasonably far away from expected 10 MHz!";
}

double CalibratedClock(double readingHz, double clock) { return readingHz * clock / ClockCalFrequency; }

int64_t MaximumClockMHz(int32_t loMult, int32_t rfMult, double clock, double premultiplier) {
    const double mhz = std::max(loMult, rfMult) * clock * premultiplier * 1e-6;
    return std::isfinite(mhz) ? std::llround(mhz) : 0;
}

uint32_t MaximumClockColor(int64_t mhz) {
    if (mhz > 750) return 0x0000FF;
    if (mhz > 400) return 0xFF00FF;
    return 0x000000;
}

std::string StopOverClockText(double fStop, double clock, double premultiplier, bool autoPremultiplier) {
    if (clock == 0) return "0";
    double ratio = fStop / clock;
    if (!autoPremultiplier && premultiplier != 0) ratio /= premultiplier;
    return FloatToStr(ratio);
}

std::string SelectPremultiplier(int32_t index) {
    if (index < 0 || index > AutoPremultiplierIndex) return {};
    Core.PremultiplierIndex = index;
    Core.Premultiplier = Core.PremultiplierTable[size_t(index)];
    Core.AutoPremultiplier = index == AutoPremultiplierIndex;
    if (App.ControlMode != ControlModeUSB || !Instrument.USBDeviceOpen) return {};
    try {
        SetUSBPreMult();
    } catch (const EUSBError& e) {
        return e.what();
    }
    return {};
}

}  // namespace quib
