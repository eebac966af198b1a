// core/InstrumentLevels.h
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace quib {

// Queries and texts that depend on the selected instrument (App.InstrumentType: 0..999 built-in
// models, -1 the QF6T family, -999..-2 an instrument library).

// The largest sweep: 1,048,576 points for instrument libraries, 8,192 for the QF6T family,
// 65,000 for the built-in models.
int32_t GetMaxDataPoints();
// The instrument measures one direction only.
bool IsForwardOnly();
// The instrument switches the measurement direction itself.
bool HasAutoTestSet();

// Level in tenths of dB (0 dB = 850, full scale + 85 dB) of a 14-bit amplitude code (16383 full
// scale): the mean of the levels of Code and Code + 1, as a slider position.
int32_t AttCodeToLevel(int32_t code);
// "[Attenuation = ]a dB" with a = -20 log10(|Code| / 16383) - Offset, negated for a negative
// Code, rounded to 1 / Sweep.SigGenAmpRes; "infinite" for Code 0. With Code = -DDS2Amp and
// Offset = MaxTX_Power this is the output level in dBm (the callers append "m").
std::string FormatAttenuation(int32_t code, bool withLabel, double offset);

// What the main window's level labels show; the window places them and applies the texts.
struct TTXLevelLabels {
    bool TXLabelVisible = false;    // transmit level label
    bool QF6TLabelVisible = false;  // QF6T attenuator label
    bool QF6TFamily = false;        // the QF6T label is the one to refresh
    std::string TXCaption;          // transmit level (built-in instruments)
    std::string TXHint;             // LO attenuation, the hint of the transmit label
    std::string SigGenLevelCaption; // the signal generator's level label
    std::string SigGenCodeCaption;  // the signal generator's code label
    std::string QF6TCaption;        // QF6T attenuator step
};
// The state UpdateTXLevelLabels puts on the labels; sigGenPanelVisible: the signal generator's
// panel is shown in the main window.
TTXLevelLabels BuildTXLevelLabels(bool sigGenPanelVisible);
// Refreshes the level labels of the main window from the current codes and settings (see
// BuildTXLevelLabels), then lets the power-sweep window follow the new level. Call it after
// every change of a level code, of the level display settings or of the instrument kind.
void UpdateTXLevelLabels();
// The power-sweep window shows the reference level of its plot; it installs here what re-lays
// it out and repaints it while it is visible (an empty function removes it).
void SetPowerSweepLevelHandler(std::function<void()> handler);

// AMDepth := 100 * 2x / (x + 1) with x = ModAMi / 100; kept when that cannot be formed.
void UpdateAMDepth();
// The instrument temperature with one decimal for model 3 with the instrument open and a valid
// temperature offset; empty otherwise.
std::string GetTemperatureText();

// Loads the electronic calibrator library from the program folder and keeps it loaded only when
// a calibrator is attached; True then. False under the LAN bridge (LinuxWineDetected).
bool LoadCalibratorDLL();
// True when a calibrator is attached, loading the library first when it is not loaded. Logs
// whether the library is loaded and the result at debug level 0 or above and at exactly -50.
bool MountCalibrator();

}  // namespace quib
