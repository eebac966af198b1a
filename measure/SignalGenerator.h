// measure/SignalGenerator.h
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The built-in USB analyzer as a signal generator: its RF DDS puts out a carrier at
// Sweep.SigGenFreq with level code Sweep.SigGenAmp on port Sweep.SigGenPort, optionally with the
// LO DDS at carrier + IF, and with the firmware's AM, FM or pulsed-CW modulation (Sweep.ModMode
// 1, 2, 3). The main window's panel holds the controls; these are its rules and its requests.

inline constexpr std::array<double, 3> SigGenUnitFactors{1, 1e3, 1e6};  // "Hz", "kHz", "MHz"
// The wheel steps of the menu "Increments" ("± 1Hz" .. "± 100 MHz").
inline constexpr std::array<double, 9> SigGenIncrements{1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr int PulseRateSliderMax = 30000;
constexpr int LowLevelSliderMin = 348;
constexpr int LowLevelOffPosition = 350;  // at or below: the pulse's low phase is off
// The firmware's stack limit is sent as this plus Sweep.ModStack.
constexpr int32_t StackLimitBase = 2144;
// The modulation start argument of pulsed CW.
constexpr int32_t PulsedCWStart = 20;

// ---- Formulas --------------------------------------------------------------------------------

// The modulation timer's prescaler: 254 for F = 0, else 1.2e7 / (F * 32768) kept within
// [12 for FM (mode 2) or 10, 254], rounded. Stored in Sweep.ModPrescaler.
int32_t ComputeModPrescaler(int32_t mode, double f);
// The word of the modulation frequency: 65536 * F over the modulation period 187500 / prescaler.
int32_t ModulationFrequencyWord(double f, int32_t prescaler);
// The AM degree: (AMDepth * 64 / 100) * 65536 * level / 16383 with AM selected, else 0.
int32_t AMDegreeWord(bool am, double amDepth, int32_t level);
// The FM degree: 2^32 * (deviation in kHz * 1000 / the RF DDS clock) / 127 with FM selected,
// else 0 (and 0 without a clock).
int32_t FMDegreeWord(bool fm, double deviationKHz, double effectiveClock);
// The pulse-rate code of a slider position: a logarithmic sweep of the rate from 0.29 Hz
// (code 32767 at 0) to 4687.5 Hz (code 2 at the maximum).
int32_t PulseRateCodeAt(int position, int maximum);
// "Pulse Rate = %8.2f Hz" of 1.2e7 / (code * 1280).
std::string PulseRateText(int32_t code);
// "Duty Cycle = %7.2f %" of the position as a share of the maximum, to a hundredth of a percent.
std::string DutyCycleText(int position, int maximum);
// The level code of the pulse's low phase: 0 (off) up to position 350, else the level of the
// slider's scale.
int32_t LowLevelCodeAt(int position);
// "Low Att.  = " and the code's attenuation, or "Low Level = " and the output level in dBm.
std::string LowLevelText(int32_t code);

// A frequency step of the panel: the edit's value times its unit factor plus deltaHz (negative
// for the minus buttons and the wheel down). False when the result is below 0: the step is
// ignored.
bool SteppedFrequency(double editValue, double unitFactor, double deltaHz, double& result);
// "n: " + F / 1e6 + " MHz", or "n" for an empty memory (0).
std::string FrequencyMemoryCaption(int n, double f);

// ---- Memories ----------------------------------------------------------------------------------

void StoreSigGenFrequencyMemory(int n);
// The frequency of memory n, False when it is empty or n is not 1..9.
bool SigGenFrequencyMemory(int n, double& f);
void StoreSigGenLevelMemory(int n);
// The level code of memory n, False when it is empty (or holds no code) or n is not 1..9.
bool SigGenLevelMemory(int n, int32_t& code);

// ---- Output ------------------------------------------------------------------------------------

// "LO on": the LO runs at the carrier + the IF of the hardware setup at full level; else off.
void SetSigGenLO(bool loOn);
// A new carrier F: Sweep.SigGenFreq, the LO, the clock multipliers for F; with the output on
// and no modulation both DDS are programmed at once (the modulation timer sends the carrier
// otherwise). Returns the multiplier text the status bar shows at debug level 1 and above
// ("M1=9  M2=10  P=3"), else an empty text.
std::string ProgramSigGenFrequency(double f, bool outputOn, bool loOn);
// The requests before the carrier when the output goes on: the test set to the output port
// (USB control only), the thru or reflect switch, the firmware's stack limit and delay.
void PrepareSigGenOutput(bool thru);
// A new level code from the level slider, the wheel or a memory: sent at once when the output
// is on, nothing is modulated and no single sweep runs (the modulation timer sends it
// otherwise); the level labels follow in every case.
void ApplySigGenLevel(int32_t code, bool outputOn, bool singleSweepDown);

// ---- Modulation --------------------------------------------------------------------------------

// What the modulation needs of the panel.
class TSignalGeneratorView {
public:
    virtual ~TSignalGeneratorView() = default;
    virtual bool LOOn() const = 0;
    // Stops the running modulation (the main window's SetModulationMode): False when it could
    // not, and the program then ends.
    virtual bool SetModulationMode(int32_t mode) = 0;
};

// Every cached value to -1, so that the next timer tick sends all settings.
void InvalidateModulationCache();
// Whether the 50 ms modulation timer has anything to do: start-up over, a modulation chosen,
// the instrument offers modulation and is open under USB control, and the output is on.
bool ModulationTickDue(bool outputOn);
// One tick of the modulation timer (its timer is off meanwhile): when a setting changed since
// the last tick the running modulation is stopped, what changed is sent, and the modulation is
// started again. False when the modulation could not be stopped: the timer then stays off.
bool SendModulationChanges(TSignalGeneratorView& view);
void SendModFrequency();
void SendAMDegree();
void SendFMDegree();
// The carrier alone, programmed as the frequency edit does it without modulation.
void SetCarrierOnly(bool loOn);
void StartModulation();

// ---- Shutdown after a failed stop ---------------------------------------------------------------

// An instrument that does not stop its modulation must be unplugged, and the program ends. The
// shell saves the settings before that (everything the user would otherwise lose); it registers
// its saver here at start.
class TSettingsSaver {
public:
    virtual ~TSettingsSaver() = default;
    virtual void SaveAllSettings() = 0;
};
void SetSettingsSaver(TSettingsSaver* saver);
TSettingsSaver* SettingsSaver();

}  // namespace quib
