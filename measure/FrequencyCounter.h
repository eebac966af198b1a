// measure/FrequencyCounter.h
#pragma once
#include "state/Colors.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The instrument as a precision frequency counter: it sweeps one fixed frequency (span 0) while
// a signal of nearly that frequency is fed in; the phase turning from point to point gives the
// signal's offset from the nominal frequency FStart.

// The three readings of the display box and the units of the first two (Windows-1252: "\xB5"
// is the micro sign) and the scales of the relative one.
inline constexpr std::array<const char*, 3> CounterDisplayNames{"F     =", "dF   =", "dF/F="};
constexpr int32_t CounterAbsolute = 0, CounterOffset = 1, CounterRelative = 2;
inline constexpr std::array<const char*, 6> CounterUnitNames{"\xB5Hz", "mHz", "Hz", "kHz", "MHz", "GHz"};
inline constexpr std::array<const char*, 4> CounterScaleNames{"ppm", "10^-9", "10^-12", "10^-15"};
// The sources: the S-parameter data spaces and memories 1..4, by data-space block.
inline constexpr std::array<const char*, 8> CounterSourceNames{"S21", "S11", "S12", "S22",
                                                               "Mem1", "Mem2", "Mem3", "Mem4"};

// The reading as the panel shows it. Absolute (FStart + offset) and offset readings are taken to
// nanohertz and shown in the unit unitIndex (0 uHz .. 5 GHz) in full; the relative one (offset /
// max(1, FStart)) is scaled by scaleIndex (0 ppm .. 3 1e-15) and truncated to six digits.
double CounterReading(int32_t display, int32_t unitIndex, int32_t scaleIndex, double offset, double fStart);
std::string CounterReadingText(int32_t display, int32_t unitIndex, int32_t scaleIndex, double offset, double fStart);
// "TX Offset = " + the DDS's miss in mHz, truncated to three digits, + " mHz".
std::string TXOffsetText(double txOffsetHz);
// "Measurement Time = <s> s    Range = +/- <Hz> Hz" of the sweep's time and the widest offset
// its time per point resolves; empty without a time per point.
std::string MeasurementTimeText(double timePerPointMs, int32_t points);

// After a sweep, and whenever the panel changes: the DDS's own miss (only while no sweep runs)
// and the measured offset of data-space block source (0..7).
void MeasureCounterOffset(int32_t source, bool sweepRunning);

// The value of one log line: FStart + offset, the offset, or offset / max(1, FStart) unscaled.
double CounterLogValue(int32_t display, double offset, double fStart);
// Seconds since the series started, a blank, the value, and a blank and the counter library's
// text when it gave one.
std::string CounterLogLine(double seconds, double value, const std::string& libraryText);
// Appends the line of the sweep just done to the log file (nothing without a file name).
void AppendCounterLog(const std::string& fileName, int32_t display, const std::string& libraryText);

// The signal fed in is exactly at FStart: the system clock becomes DDS1Clock * (1 - offset /
// FStart) for both DDS, is remembered as the clock of the premultiplier in use and, on a model
// that keeps it, stored in the instrument. False, with nothing changed, when FStart is 0.
bool CalibrateSystemClock();

// One curve of the Allan-deviation plot: curve 0 from the counter's source in the plot's own
// colour, curves 1..4 from memories 1..4 in the colour of the trace that shows them.
struct TAllanCurve {
    int32_t Source = 0;  // data-space block
    int32_t Curve = 0;
    bool OwnColor = false;
    TColor Color = 0;
};
// The curves for the counter's source block: every shown trace whose source is a memory adds that
// memory, unless it is the source itself; the lowest-numbered such trace gives the colour.
std::vector<TAllanCurve> AllanDeviationCurves(int32_t source);

// The Allan-deviation window, which registers itself when it is created.
class TAllanPlotView {
public:
    virtual ~TAllanPlotView() = default;
    virtual void SetCurveColor(int32_t curve, TColor color) = 0;
    virtual void UpdatePlot(int32_t source, int32_t curve) = 0;
    virtual void ShowPlotModal() = 0;
};
void SetAllanPlotView(TAllanPlotView* view);
TAllanPlotView* AllanPlotView();
// Computes the curves into the registered window and shows it; False without a window.
bool ShowAllanDeviation(int32_t source);

}  // namespace quib
