// display/timedomain/TimeSettings.h
#pragma once
#include <array>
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

// What the time-domain settings window, and its opening from the menu (which turns the trace
// into its gated view), may change: the shared time settings, kept when the window opens, and the
// settings of each trace the window turns to, kept before it first changes them; so cancelling
// the window leaves the traces and the time axis as they were, and nothing else.
struct TTimeDomainTraceSettings {
    int32_t TraceType = 0;
    bool GateOn = false;
    int32_t FFTMode = 0, FFTSource = 0, FFTWindow = 0;
    bool FFT_TPF = false;
};
struct TTimeDomainSettingsCopy {
    std::array<std::optional<TTimeDomainTraceSettings>, 7> Trace;  // [1..6], the traces kept
    int32_t TimeImpulsNorm = 0;
    double TStart = 0, TStop = 0, GateStart = 0, GateStop = 0;
    int32_t TimeUnitIndex = 2;
    double ShorteningFactor = 0, ShorteningFactorMultiplier = 1;
};
// The shared settings as they are now, no trace kept yet.
TTimeDomainSettingsCopy CopyTimeDomainSettings();
// Keeps trace N's settings as they are now, unless they are kept already.
void KeepTraceTimeDomainSettings(TTimeDomainSettingsCopy& copy, int32_t n);
// Puts the copy back; a trace whose source changes back gets its hint and its markers' visibility
// anew, and a redraw is requested.
void RestoreTimeDomainSettings(const TTimeDomainSettingsCopy& copy);

// A number typed into a time or factor edit; nothing for an empty text, a lone "-" or a text
// that is no number.
std::optional<double> ParseTimeEdit(const std::string& text);

}  // namespace quib
