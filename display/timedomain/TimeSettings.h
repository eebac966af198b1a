// display/timedomain/TimeSettings.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quib {

// The rules of the time-domain settings: source items, the low-pass rule of the modes, the
// Nyquist range and the length texts. The settings window calls them; they touch only the state.

// Source box items 0..7 (S21, S11, S12, S22, Mem1..Mem4) are the data space itself, items 8..13
// the custom traces 33..38; and back. Other values pass unchanged.
int32_t FFTSourceOfItem(int32_t item);
int32_t ItemOfFFTSource(int32_t source);

// The low-pass form a mode forces on trace N: band-pass for the impulse FFT modes, low-pass for
// the step modes; the impulse DFT modes keep the user's choice. Whether the choice is free.
void ApplyLowPassRule(int32_t n, int32_t mode);
bool LowPassChoiceFree(int32_t mode);

// NumPoints / (2 max(|FStop - FStart|, 1 Hz)), seconds: the time the sweep resolves either side
// of zero.
double NyquistRange();
// "Nyquist range = -100ns ... 100ns".
std::string NyquistText(double range);
// The Nyquist range truncated to 3 digits, in the time unit.
double NyquistInUnit(double range);

// A time in seconds as the length a wave travels on the cable (velocity factor and round-trip
// multiplier applied), 3 significant digits in nm .. km: 1 ns at 0.66 and "/2" gives "98.9 mm".
std::string FormatLength(double t);

// A number typed into a time or factor edit; nothing for an empty text, a lone "-" or a text
// that is no number.
std::optional<double> ParseTimeEdit(const std::string& text);

}  // namespace quib
