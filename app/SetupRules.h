// app/SetupRules.h
#pragma once
#include "state/InstrumentState.h"
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quib {

// The rules behind the hardware setup dialog's audio, close and miscellaneous settings, free of
// widgets so they can be checked on their own. The dialog (app/FormSetUp.h) reads its controls,
// calls these and shows the results.

// ---- Audio buffers, IF and sampling time ----------------------------------------------------

// The shortest capture buffer the sweeps accept: 1/60 s of the nominal rate, round(rate / 60).
int32_t MinimumBufferSamples(int32_t nominalRate);
// Samples / rate is at least 1/60 s (checked in integers, so 800 at 48000 Hz passes exactly).
bool IsBufferLongEnough(int32_t samples, int32_t nominalRate);
// The status text that refuses a buffer shorter than that.
std::string BufferTooShortText(int32_t nominalRate);
// The buffer the sweeps use once the dialog closes: the edited buffer rounded down to a multiple
// of 8 frames, or MinimumBufferSamples when that is shorter than 1/60 s.
int32_t CaptureBufferAfterSetup(int32_t bufferSamples, int32_t nominalRate);
// The buffer of the test capture: four IF periods, multiplied up to about 50 ms when shorter.
int32_t TestCaptureBufferSamples(int32_t samplesPerPeriod, int32_t nominalRate);

// The IF of samplesPerPeriod samples per period at rate, Hz.
double IFForSamples(double rate, int32_t samplesPerPeriod);
// The shortest time one point can be sampled in, ms: its presamples, one IF period and its
// postsamples at rate.
double MinimumSamplingTimeMs(int32_t presamples, int32_t postsamples, int32_t samplesPerPeriod, double rate);
// Above this the readout turns red: a point then takes longer than the fastest sweep allows.
inline constexpr double SamplingTimeWarningMs = 0.98;

// The sample-rate combo's text of a rate: "48000 Hz".
std::string SampleRateItemText(int32_t rate);

// ---- Overload and no-sync choices -----------------------------------------------------------

// ComboOver: 0 "ignore overload", 1 "stop after sweep on overload", 2 "immediately stop on
// overload". The stored bits are bit 0 stop, bit 1 at once.
int32_t OverloadBitsForIndex(int32_t index);
int32_t OverloadIndexForBits(int32_t bits);

// ComboNoSync: 0 "stop on no sync", 1 "restart on no sync", 2 "continue on no sync", 3 "silent
// restart on nosync".
struct TNoSyncPolicy {
    bool Stop = false;
    bool Restart = false;
    bool Silent = false;
};
TNoSyncPolicy NoSyncPolicyForIndex(int32_t index);
// The item that shows a stored policy; flags that no item has together (a silent restart that
// does not stop) show the nearest item, whose handler then stores its own flags.
int32_t NoSyncIndexForPolicy(const TNoSyncPolicy& policy);

// ---- What closing sends to the USB analyzer ---------------------------------------------------

struct TOptionWordSettings {
    bool RFIVMode = false;        // operation mode 2: the device's own test-set bits are kept
    uint32_t DeviceWord = 0;      // the word read from the device (RF-IV mode only)
    bool TestSetAvailable = false;
    bool TestSetAuto = false;
    bool ControlTestSet = false;
    bool ControlS11S21 = false;
    bool LeftChannel = false;
    int32_t TestSetDelay = 0;     // ms
};
// The test set's switch delay travels in 15 bits of the option word.
inline constexpr int32_t MaxTestSetDelay = 32767;
bool IsValidTestSetDelay(int32_t ms);
// Bits 0-2 the test set (or the device's own in the RF-IV mode), bit 3 the S11/S21 polarity,
// bit 4 the reference channel, bits 16-30 the delay; the rest 0. A delay that does not fit the
// 15 bits is not sent: its bits stay 0.
uint32_t ComposeOptionWord(const TOptionWordSettings& settings);

// ---- Test capture and level display ---------------------------------------------------------

// Copies count frames of a captured block into the level arrays (each sample scaled to 0..255
// around 128: sample / 2^(bits - 8) + 128; left is channel 1, right channel 0) and gives the
// block's raw minimum and maximum, both starting at its first left sample. Frames beyond the
// block are not read; the arrays keep their size (count entries).
struct TLevelBlock {
    std::vector<int32_t> Left;
    std::vector<int32_t> Right;
    int32_t Min = 0;
    int32_t Max = 0;
};
void ReadLevelBlock(std::span<const uint8_t> block, int32_t bits, int32_t count, TLevelBlock& levels);

// One LO tuning-word step of the hidden tuning buttons, Hz: LO multiplier * LO clock *
// premultiplier / 2^32.
double LOTuningStep(int32_t loMult, double loClock, double premultiplier);

// ---- Miscellaneous settings -----------------------------------------------------------------

// No temperature calibration exists: the device delivered no offset, or it was reset.
inline constexpr double NoTemperatureCalibration = -1e99;
// The correction shown for an offset: 340 - offset, to one decimal; "-" without a calibration.
std::string TemperatureCorrectionText(double temperatureOffset);

// "Sweep Statistics:" with the smallest and largest synchronisation delay (frames at rate) and
// the average sweep time; "No statistics available!" without any sweep counted.
std::string SweepStatisticsText(int32_t sweepCount, int32_t minDelayFrames, int32_t maxDelayFrames, double rate,
                                double averageSweepMs);

// ---- Sample-rate measurement --------------------------------------------------------------------

// The USB measurement's sweep and search limits for buffers of captureSamples frames: the marks'
// distance (about 30 s, a whole number of buffers and a half, cut to hundredths of a second),
// the buffer at which the search for the second mark gives up and the one up to which the first
// is looked for.
struct TRateCalPlan {
    double IntervalSeconds = 0;
    int32_t IntervalHundredths = 0;
    int32_t MaxBuffers = 0;
    int32_t FirstMarkBufferLimit = 0;
};
TRateCalPlan PlanUSBRateCalibration(int32_t nominalRate, int32_t captureSamples);
// The first of frames samples of the block on the chosen channel that differs from the one
// before by more than a tenth of full scale; last is the sample before the block and becomes
// its last sample. -1 when there is none.
int32_t FindTimeMark(std::span<const uint8_t> block, int32_t frames, bool left, int32_t bits, int32_t& last);
// Samples per second between two marks intervalMs apart.
double MeasuredSampleRate(int64_t firstPosition, int64_t secondPosition, double intervalMs);
// Within 30 % of the nominal rate.
bool IsPlausibleSampleRate(double measured, double nominal);

// The parallel-port measurement: the marks are two bursts of about 1 ms, the second sent by the
// timer once EndOffsetSamples (at the nominal rate) have passed since the first, late enough to
// land in the buffer before MaxBuffers (round(33 s of samples) div buffer + 12). The tone lies
// ToneOffsetHz (a sixth and a bit of the rate, at most 19 kHz) above the RF.
struct TLPTRateCalPlan {
    int32_t MaxBuffers = 0;
    int32_t FirstMarkBufferLimit = 0;
    int64_t EndOffsetSamples = 0;
    double ToneOffsetHz = 0;
};
TLPTRateCalPlan PlanLPTRateCalibration(int32_t nominalRate, int32_t captureSamples);

// ---- Audio-delay measurement (parallel port) ----------------------------------------------------

// The switching of the delay measurement: step period (ms), the LO frequency while the tone is
// on (Hz, the IF a sixth and a bit of the rate above the RF) and the capture buffer that two
// buffers cover 1.2 times the 71 ticks with.
struct TDelayCalPlan {
    int32_t StepPeriodMs = 1;
    double ToneOnLOHz = 0;
    int32_t CaptureBufferSamples = 0;
};
TDelayCalPlan PlanDelayCalibration(int32_t nominalRate, double rfHz);
constexpr int32_t DelayCalMaxLag = 200;
constexpr int32_t DelayCalMinPeak = 950;  // a weaker peak means no tone reached the input
// The cross-correlation of the switching with the audio: for each lag 0..200 (fewer when the
// recording is short) the sum over the 26 tone-on intervals [2k, 2k+1] of the step positions
// (samples, relative to the capture start; both ends included) of |reference sample| div
// 2^(resolution - 8). Delay is the first lag with the largest sum, Max that sum.
struct TDelayCorrelation {
    std::vector<int32_t> Curve;
    int32_t Delay = 0;
    int32_t Max = 0;
};
TDelayCorrelation CorrelateDelay(std::span<const int32_t> reference, std::span<const int64_t> stepPositions,
                                 int32_t resolution);
// Performance-counter times of the capture start ([0]) and the switching steps as sample
// positions at sampleRate, relative to the capture start: round(ticks * rate / frequency) - [0].
std::vector<int64_t> StepTicksToPositions(std::span<const int64_t> ticks, double sampleRate, int64_t perfFrequency);
// The correlation curve as the plot shows it: each value v becomes 975 - v div (max div 950),
// so the peak lands near 25 on a 0..1000 scale. Empty when max div 950 is 0 (no tone found).
std::vector<int32_t> CorrelationDisplayCurve(std::span<const int32_t> curve, int32_t max);
// The reference samples as one signed byte each: sample div 2^(resolution - 8).
std::vector<int8_t> ReduceToBytes(std::span<const int32_t> reference, int32_t resolution);
// The dead zone after the switching: 16 samples past the first reduced sample whose magnitude
// exceeds half of the largest.
int32_t DeadZoneOf(std::span<const int8_t> reduced);

// ---- USB maintenance ---------------------------------------------------------------------------

// A device of the USB tab's list: product, manufacturer, serial, IDs and, with withPort, the
// bus's device number ("USB Port ID").
std::string USBDeviceLine(const TDevice& device, bool withPort);
// One round of the link test: the echo must carry v in bytes 0-1 and x in bytes 2-3
// (little-endian); each pair that differs is one error.
int32_t CountEchoErrors(uint16_t v, uint16_t x, const uint8_t* answer);

}  // namespace quib
