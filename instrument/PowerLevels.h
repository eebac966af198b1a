// instrument/PowerLevels.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The output levels of the built-in instruments: 14-bit amplitude codes of the two DDS (transmit
// Core.DDS2Amp, LO Core.DDS1Amp), 16383 being full scale. Level sliders work in tenths of dB:
// position p stands for p / 10 - 85 dB relative to full scale.

constexpr int32_t FullScaleLevelCode = 16383;
constexpr int LevelSliderMin = 351;  // -49.9 dB
constexpr int LevelSliderMax = 850;  // 0 dB

// The code of a slider position: 10^((p / 10 - 85) / 20) * 16383, truncated toward zero
// (850 gives 16383, 351 gives 52).
int32_t LevelSliderToCode(int position);
// "Level = " and the code in upper-case hexadecimal, at least four digits ("Level = 0034").
std::string LevelCodeText(int32_t code);
// "Attenuation = " and the code's attenuation ("Attenuation = 0 dB").
std::string AttenuationText(int32_t code);
// One code step up or down, kept within 0..16383.
int32_t StepLevelCode(int32_t code, bool up);
// The main window's wheel on the transmit level label: the code's level rounded to 0.1 dB, one
// step of stepDb up (at most 0 dB) or down (at least -50 dB), and back to the nearest code.
int32_t WheelStepTXLevel(int32_t code, double stepDb, bool up);

// The caption of level memory n (1..9) holding code: "n" when empty (-1), otherwise "n: " and
// the level as the main window shows it, an attenuation or an output level in dBm.
std::string LevelMemoryCaption(int n, int32_t code);

// A new transmit or LO code: stored, sent to the instrument with both codes unless a single
// sweep runs (the sweep programs the levels itself), and shown on the main window's labels.
void ApplyTXLevelCode(int32_t code, bool singleSweepDown);
void ApplyLOLevelCode(int32_t code, bool singleSweepDown);

// Transmit level memories 1..9 (Instrument.TXLevelMemories). Storing keeps Core.DDS2Amp; a
// recall of an empty memory, or of a number outside 1..9, changes nothing and gives False
// (an empty memory holds no level to send).
void StoreTXLevelMemory(int n);
bool RecallTXLevelMemory(int n, bool singleSweepDown);

}  // namespace quib
