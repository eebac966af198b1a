// core/FrequencyPlan.h
#pragma once
#include "state/CoreState.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace quib {

// The frequency plan of the two DDS generators (DDS 1 = LO, DDS 2 = RF) and the routines that
// program both for one fixed frequency pair, over USB (through TDDSHardware) or over the
// parallel port (core/DdsSerial.h). The state lives in Core (core/CoreState.h).

constexpr uint8_t DDSTypeAD9850 = 0;
constexpr uint8_t DDSTypeAD9851 = 1;
constexpr uint8_t DDSTypeAD9951 = 2;

// The files of the four stored clock-multiplier tables, in the order of Core.StoredMultipliers:
// models 1 and 2; model 3 with a premultiplier other than 1, with the automatic premultiplier,
// and with a premultiplier of 1.
inline const std::array<std::string, 4> MultiplierFileNames{"QUIB.mul", "QUIB3.mul", "QUIB3A.mul",
                                                            "QUIB3E.mul"};

// LO and RF DDS frequencies (Hz) for the measurement frequency F and the IF.
double CalcLOFrequency(double f, double ifFreq);
double CalcRFFrequency(double f, double ifFreq);
// The identity plan: LO = F + IF, RF = F (p6 and p7 untouched).
void ResetFrequencyPlan();
// Rebuilds the plan from the operation mode, the spectrum-analyzer settings, the offset sweep
// and the IF; called whenever one of them changes.
void UpdateFrequencyPlan();
// The signed intermediate frequency: (IFFrequency + IFOffset) * LOInjection.
double GetIFFrequency();

// The sweep-time slider's time per point (ms) of position 0..400 before any interface realises
// it: 0..4 ms, 4..10 ms, 10..40 ms and 40..100 ms over the four quarters of the slider.
double SliderPositionToMs(int pos);
// The USB instrument's timer setting for the timing value n (1.51 t - 1 rounded): -1 gives
// count 1 with the smallest prescaler USBMinTimerMult, 0 count 1 with prescaler 63, any other n
// count n with prescaler 125.
void USBTimerForValue(int32_t n, int32_t& count, int32_t& prescaler);
// Time per point (ms) of the sweep-time slider position 0..400 as the selected interface
// realises it (parallel port: whole milliseconds; USB: timer count times prescaler of the
// instrument's 187.5 kHz timer).
double SliderToTimePerPoint(int pos);
// The first position 0..400 whose time per point is at least t; 400 when none is.
int TimePerPointToSlider(double t);

// Index of the last of the entries 0..8 of the premultiplier table equal to p; -1 when none.
int32_t FindPremultiplierIndex(double p);

// Program both DDS with DDS1Freq and DDS2Freq (0 for a DDS that is off). Over USB the result is
// the device layer's; the parallel port cannot report failure and gives True. Set...Direct
// leaves out the automatic-premultiplier handling; Set...At(P) uses premultiplier P for it.
bool SetDDSFrequencies();
bool SetDDSFrequenciesDirect();
bool SetDDSFrequenciesAt(double p);
// EffectiveClock for premultiplier p (sent to the instrument with the automatic premultiplier).
void UpdateEffectiveClock(double p);
// Prepares multipliers, LO frequency and clock for the signal generator; selectClockMultipliers
// is the frequency grid's choice of multipliers for one frequency (Hz).
void ApplySignalGeneratorFrequencies(const std::function<void(double)>& selectClockMultipliers);
// Pushes the reflection/transmission switch position of ControlByte to the hardware.
void SetS11S21Switch();
// Hz by which the RF DDS of a zero-span USB sweep misses FStart; 0 when that does not apply.
double GetDDSFrequencyError();
// The box that asks for a reflash when the instrument's firmware does not work.
void ShowFirmwareWarning();

// Multiplier tables.
// dest := entries 0..highIndex of src (as many as src has), each PremultIndex derived anew.
void CopyMultipliers(TMultipliersAy& dest, const TMultipliersAy& src, int highIndex);
// The stored table of the current model into ActiveMultipliers, and back.
void SelectMultiplierTable();
void StoreMultiplierTable();
// Rewrites fileName in the program folder with one line per entry except the closing one:
// Frequency, LOMult, RFMult, Premult, PremultIndex separated by single blanks, CR LF. False when
// the file cannot be written (the old file then stays as it was).
[[nodiscard]] bool SaveMultipliersFile(const std::string& fileName, const TMultipliersAy& table);

}  // namespace quib
