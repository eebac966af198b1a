// measure/SweepSettings.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The rules behind the two sweep settings dialogs of the built-in analyzers, the network
// analyzer's and the spectrum analyzer's: the time slider and the hardware timing it sets, the
// check that a point still holds enough audio samples, the point count, the offset-frequency
// mode, and the spectrum analyzer's resolution bandwidth, frequency scheme and offsets. The
// windows (measure/gui) put the results on their controls.

enum class TSweepDialogKind { Network, SpectrumAnalyzer };

// The time sliders end at 430 (network analyzer: 401..430 are three long fixed times) and at 400
// (spectrum analyzer).
constexpr int32_t NetworkTimeSliderMax = 430;
constexpr int32_t SATimeSliderMax = 400;

// Time per point in ms of slider position 0..430: the slider's mapping up to 400 (0..100 ms),
// then 100 ms up to 409, 170 ms up to 419 and 340 ms beyond.
double DialogSliderToMs(int32_t position);

// The hardware timing value of T ms for App.ControlMode: the USB timer count round(1.51 T - 1)
// up to 100 ms, 255 for 170 ms and 512 for 340 ms; the parallel port's 1 ms ticks
// round(0.99 T + 1). Rounded halves go to the even neighbour.
int32_t HardwareTimingValue(double t);

// What a slider position did to the sweep timing and what the dialog shows for it.
struct TTimeSliderResult {
    bool Timed = false;        // the interface has a sweep timing (parallel port or USB)
    bool Critical = false;     // a point would hold too few samples: the slider must go back
    int32_t Position = 0;      // where the slider stands afterwards (the corrected position)
    std::string Status;        // the status bar's text; empty clears it
    std::string TimePerPointText;  // LTperPoint and Label2; both empty when left as they are
    std::string SweepTimeText;
};

// The timing of slider position Position: the parallel port's ticks per point (PointTimeMs), or
// the USB timer count, prescaler, time per point and settling points, marked for loading. When a
// point would keep no usable sample, or fewer than one IF period, the slider goes back to the
// smallest position 0..400 that passes (401 when none does), with that position's timing set and
// neither the texts nor the stored position changed. Otherwise the position is stored
// (NetworkSliderPos or SASliderPos, and TimeSliderPos in the dialog's own operation mode) and
// the network dialog keeps the time in DialogTimePerPoint.
TTimeSliderResult ApplyTimeSliderPosition(int32_t position, TSweepDialogKind kind);

// The numeric time input of the network dialog: a binary search of nine halving steps from
// position 256 for the position whose time per point reaches Wanted ms, each move applied as the
// slider's own change (from CurrentPosition on; a move that leaves the position as it is changes
// nothing), then the final position applied once more. The result is that last application.
TTimeSliderResult SearchTimeSliderPosition(double wanted, int32_t currentPosition);

// The time of the commands Fast and Slow: T rounded to 0.01 ms.
double RoundStoredTime(double t);

// A point count typed into a sweep dialog: a decimal number 1..GetMaxDataPoints(). False, with
// the status text that refuses it, otherwise.
bool CheckPointCountText(const std::string& text, int32_t& count, std::string& status);

// Whether the dialog of Kind handles point counts now: a built-in instrument, and the spectrum
// analyzer's dialog only in that operation mode, the network dialog only outside it.
bool PointCountDialogActive(TSweepDialogKind kind);

// Takes an accepted point count: the sweep is marked for loading and, for a count other than
// NumPoints, every point array is rebuilt through SetNumberOfPoints and the mode's stored count
// (NetworkNumPoints or SANumPoints) follows. True when the count changed.
bool ApplyPointCount(int32_t count, TSweepDialogKind kind);

// The offset-frequency mode box: index 0 normal, 1 the offset plan with the reference channel
// switched off. Sets OfsSweepMode and NoRef, rebuilds the plan and the grid; answers the status
// text.
std::string SelectOffsetSweepMode(int32_t index);

// ---- The spectrum analyzer -------------------------------------------------------------------

// The resolution bandwidths of the first 11 capture rates: round(rate * 40000 / 48000) + " Hz".
std::vector<std::string> ResolutionBandwidthItems();

// The point spacing against the bandwidth of rate index RateIndex: red "Warning: ..." when the
// spacing exceeds it.
struct TPointSpacingText {
    bool Warning = false;
    std::string Text;
};
TPointSpacingText PointSpacingText(int32_t rateIndex);

// The capture rate of index RateIndex of SampleRates as the hardware setup's rate box sets it:
// kept as SA_SampleRate in the spectrum-analyzer mode, the nominal and the effective rate (with
// the measured rate factor kept), the IF and NominalBufferFrames follow. Nothing for an index
// outside the table.
void SelectCaptureSampleRate(int32_t rateIndex);

// After a new bandwidth: the capture buffer follows NominalBufferFrames (a multiple of 8), the
// sweep is marked for loading and the frequency plan rebuilt.
void ApplyResolutionBandwidth();

// Frequency offset from transmitter to receiver typed in MHz, and the level offset in dB (with
// SALevelFactor); False, with nothing changed, for a text that is not a number.
bool SetSAFrequencyOffsetText(const std::string& text);
bool SetSALevelOffsetText(const std::string& text);

// The frequency scheme of receiver and generator (SASubMode 0..2). True when it changed: the
// plan, the grid, the de-embedding and the calibrations then follow.
bool SelectSASubMode(int32_t index);

}  // namespace quib
