// measure/QF6TSweepSettings.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The rules behind the QF6T sweep settings dialog (measure/gui/FQF6TSweep.h):
// the LO phase table of the phase-step ("FFT") order, the acquisition mode of the parallel-port
// sweeps that the settings allow, and the times the dialog shows.

// The converters' conversion time of rate setting 1..10 in ms: 1, 1, 2, 3, 5, 10, 19, 37, 74, 146.
double QF6TConversionMs(int32_t rate);

// The phase steps of FFT order K (0 basic mode: 2 steps at 0 and 90 degrees; k > 0: 2^(k+1)
// steps around the circle): QF6TFFT, QF6TPhaseSteps and QF6TPhaseTable. True when the basic
// mode was entered or left, which invalidates the calibration (the caller does it).
bool SelectQF6TFFTOrder(int32_t k);

// The acquisition mode the settings allow (QF6TAcqMode: 0 ultrafast, 1 fast, 2 normal, 3
// alternative fast) and what the dialog shows for it.
struct TQF6TSweepTime {
    int32_t Mode = 2;
    double MsPerPoint = 0;
    std::string Label;   // LabelSweep: the mode's prefix, "Time per datapoint = " t " msecs"
    std::string Status;  // "Sweeptime = " NumPoints t / 1000 " secs"
};
TQF6TSweepTime UpdateQF6TSweepTime();

// "Detect": harmonic Index + 1, the transverter frequencies 1 / (Index + 1) and offset 0, the
// grid refilled.
void SelectQF6THarmonic(int32_t index);

// The averaging and settling entries: False, with the status text that refuses it, for text that
// is empty or out of range (averaging above 0, settling 0..255); else the setting is taken.
bool SetQF6TAverageText(const std::string& text, std::string& status);
bool SetQF6TSettlingText(const std::string& text, std::string& status);

}  // namespace quib
