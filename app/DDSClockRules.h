// app/DDSClockRules.h
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The rules of the two DDS chips' clocks that the hardware setup's instrument tab enforces:
// which clock multipliers each chip accepts, how fast it may run, the premultiplier texts and
// the calibration of the reference clock against a counter reading.

// The multiplier combos hold "1" .. "20" at indexes 0..19 and "auto" at this index.
inline constexpr int32_t AutoMultiplierIndex = 20;
// The premultiplier combo's "external" (no premultiplication) and "auto" entries.
inline constexpr int32_t ExternalPremultiplierIndex = 9;
inline constexpr int32_t AutoPremultiplierIndex = 10;

// Premultiplier entry Index of the table (the last: automatic) for the next sweeps, and sent to
// the analyzer when it is open on USB. An index outside the table changes nothing. The USB
// failure's text, or empty.
std::string SelectPremultiplier(int32_t index);

// The highest effective clock of each DDS type (AD9850, AD9851, AD9951), Hz.
inline constexpr std::array<double, 3> DDSClockLimits{125e6, 160e6, 400e6};

// The type combos' items, in the order of the type numbers.
inline constexpr std::array<const char*, 3> DDSTypeItems{"AD9850", "AD9851", "AD9859, AD9951"};

// Empty when the chip of Type runs with clock multiplier Mult, else the message that refuses it.
std::string MultiplierRefusal(uint8_t type, int32_t mult);

// The chip's clock: multiplier * reference clock * premultiplier, Hz.
double EffectiveDDSClock(int32_t mult, double clock, double premultiplier);
// The effective clock exceeds the limit of the chip's type.
bool IsOverclocked(uint8_t type, int32_t mult, double clock, double premultiplier);
// "=> Clock = %9.2f MHz" of the effective clock.
std::string EffectiveClockText(int32_t mult, double clock, double premultiplier);
inline constexpr const char* AutoClockText = "=> Clock = auto";
inline constexpr const char* OverclockWarning =
    "WARNING: DDSs are being overclocked beyond the chip maker's rated limits!  You do that at your own risk!";

// Mixing the AD9951 with the older family is reported (the types are kept): the message, or
// empty when ThisType and OtherType belong together.
std::string DDSTypeMixWarning(uint8_t thisType, uint8_t otherType);

// The premultiplier combo's item of entry Index (0..8 the factor as a number, 9 "external",
// 10 "auto").
std::string PremultiplierItemText(int32_t index);
// The labels beside the combo: "x  3" ... "    external", "    auto"; and the "x" in front,
// empty for "auto".
std::string PremultiplierLabelText(int32_t index);
std::string PremultiplierSignText(int32_t index);

// ---- Clock calibration against a counter reading --------------------------------------------

// The instrument emits this at the test port while the user measures it.
inline constexpr double ClockCalFrequency = 10e6;
// The oldest model's LO clock edit shows the clock divided by this.
inline constexpr double QUIB10LOClockRatio = 0.9990234375;

// The multipliers that put the 10 MHz test output near 500 MHz of effective clock: LO
// min(trunc(5e8 / (clock * premultiplier)), 20), RF one less, each below 4 made 1.
void ClockCalibrationMultipliers(double clock, double premultiplier, int32_t& loMult, int32_t& rfMult);
// A counter reading no farther than 1 MHz from the expected 10 MHz.
bool IsPlausibleCalReading(double readingHz);
// The refusal of an implausible reading.
std::string ImplausibleCalReadingText(double readingHz);
// The reference clock that makes the reading 10 MHz: reading * clock / 10 MHz.
double CalibratedClock(double readingHz, double clock);

// ---- The clock-multiplier quick change -------------------------------------------------------

// The highest DDS clock of the quick change, MHz: max(LO, RF multiplier) * clock * premultiplier,
// rounded.
int64_t MaximumClockMHz(int32_t loMult, int32_t rfMult, double clock, double premultiplier);
// Its colour (0x00BBGGRR): black, magenta above 400 MHz, red above 750 MHz.
uint32_t MaximumClockColor(int64_t mhz);
// What the quick change puts on the clipboard: the stop frequency over the DDS clock, divided
// further by the premultiplier unless that is automatic.
std::string StopOverClockText(double fStop, double clock, double premultiplier, bool autoPremultiplier);

}  // namespace quib
