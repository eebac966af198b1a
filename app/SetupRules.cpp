// app/SetupRules.cpp
#include "app/SetupRules.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "instrument/CaptureThread.h"

#include <algorithm>
#include <cmath>

namespace quib {

int32_t MinimumBufferSamples(int32_t nominalRate) { return SafeRound(nominalRate / 60.0); }

bool IsBufferLongEnough(int32_t samples, int32_t nominalRate) {
    return int64_t(samples) * 60 >= int64_t(nominalRate);
}

std::string BufferTooShortText(int32_t nominalRate) {
    return "Buffer size must be >= " + IntToStr(MinimumBufferSamples(nominalRate)) + " !";
}

int32_t CaptureBufferAfterSetup(int32_t bufferSamples, int32_t nominalRate) {
    const int32_t samples = bufferSamples / 8 * 8;
    return IsBufferLongEnough(samples, nominalRate) ? samples : MinimumBufferSamples(nominalRate);
}

int32_t TestCaptureBufferSamples(int32_t samplesPerPeriod, int32_t nominalRate) {
    int32_t samples = 4 * samplesPerPeriod;
    if (samples > 0 && samples < 0.05 * nominalRate) samples *= SafeRound(0.05 * nominalRate / samples);
    return samples;
}

double IFForSamples(double rate, int32_t samplesPerPeriod) {
    return samplesPerPeriod > 0 ? rate / samplesPerPeriod : 0;
}

double MinimumSamplingTimeMs(int32_t presamples, int32_t postsamples, int32_t samplesPerPeriod, double rate) {
    return rate > 0 ? (presamples + postsamples + samplesPerPeriod) * 1000.0 / rate : 0;
}

std::string SampleRateItemText(int32_t rate) { return IntToStr(rate) + " Hz"; }

int32_t OverloadBitsForIndex(int32_t index) {
    switch (index) {
        case 1: return 1;
        case 2: return 3;
        default: return 0;
    }
}

int32_t OverloadIndexForBits(int32_t bits) { return (bits & 1) + ((bits >> 1) & 1); }

TNoSyncPolicy NoSyncPolicyForIndex(int32_t index) {
    switch (index) {
        case 0: return {true, false, false};
        case 1: return {true, true, false};
        case 3: return {true, true, true};
        default: return {false, false, false};
    }
}

int32_t NoSyncIndexForPolicy(const TNoSyncPolicy& policy) {
    const int code = (policy.Stop ? 1 : 0) + (policy.Restart ? 2 : 0) + (policy.Silent ? 4 : 0);
    if (code == 0) return 2;
    if (code == 1) return 0;
    if (code <= 3) return 1;
    return 3;
}

bool IsValidTestSetDelay(int32_t ms) { return ms >= 0 && ms <= MaxTestSetDelay; }

uint32_t ComposeOptionWord(const TOptionWordSettings& s) {
    uint32_t word = 0;
    if (s.RFIVMode) {
        word = s.DeviceWord & 7u;
    } else {
        if (s.TestSetAvailable) word |= 1u;
        if (s.TestSetAuto) word |= 2u;
        if (s.ControlTestSet) word |= 4u;
    }
    if (s.ControlS11S21) word |= 8u;
    if (s.LeftChannel) word |= 16u;
    if (IsValidTestSetDelay(s.TestSetDelay)) word |= uint32_t(s.TestSetDelay) << 16;
    return word;
}

void ReadLevelBlock(std::span<const uint8_t> block, int32_t bits, int32_t count, TLevelBlock& levels) {
    count = std::max(count, 0);
    levels.Left.assign(size_t(count), 128);
    levels.Right.assign(size_t(count), 128);
    const int32_t divisor = bits > 8 ? 1 << (bits - 8) : 1;
    levels.Min = levels.Max = GetChannelSample(block, 0, true, bits);
    int32_t left = 0;
    int32_t right = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!GetStereoSample(block, i, left, bits, right)) break;
        levels.Left[size_t(i)] = left / divisor + 128;
        levels.Right[size_t(i)] = right / divisor + 128;
        levels.Min = std::min({levels.Min, left, right});
        levels.Max = std::max({levels.Max, left, right});
    }
}

double LOTuningStep(int32_t loMult, double loClock, double premultiplier) {
    return loMult * loClock * premultiplier / 4294967296.0;
}

std::string TemperatureCorrectionText(double temperatureOffset) {
    if (temperatureOffset <= NoTemperatureCalibration || !std::isfinite(temperatureOffset)) return "-";
    return FloatToStr(340 - SafeRound(temperatureOffset * 10) / 10.0);
}

std::string SweepStatisticsText(int32_t sweepCount, int32_t minDelayFrames, int32_t maxDelayFrames, double rate,
                                double averageSweepMs) {
    if (sweepCount <= 0 || rate <= 0) return "No statistics available!";
    return "Sweep Statistics:\r\rmin sync delay time = " + IntToStr(SafeRound(minDelayFrames / rate * 1000)) +
           " millisecs\rmax sync delay time = " + IntToStr(SafeRound(maxDelayFrames / rate * 1000)) +
           " millisecs\raverage sweep time  = " + IntToStr(SafeRound(averageSweepMs)) + " millisecs";
}

TDelayCalPlan PlanDelayCalibration(int32_t nominalRate, double rfHz) {
    TDelayCalPlan plan;
    if (nominalRate <= 0) return plan;
    plan.StepPeriodMs = std::max(96000 / nominalRate, 1);
    plan.ToneOnLOHz = std::max(nominalRate / 6.4, 19.0) + rfHz;
    plan.CaptureBufferSamples = int32_t(plan.StepPeriodMs * 71 * 0.001 * nominalRate * 0.6);
    return plan;
}

TDelayCorrelation CorrelateDelay(std::span<const int32_t> reference, std::span<const int64_t> stepPositions,
                                 int32_t resolution) {
    TDelayCorrelation result;
    result.Curve.assign(DelayCalMaxLag + 1, 0);
    if (stepPositions.size() < 52 || resolution < 8) return result;
    const int32_t d = 1 << (resolution - 8);
    const int64_t frames = int64_t(reference.size());
    const int64_t highestLag = std::min<int64_t>(frames - stepPositions[51] - 1, DelayCalMaxLag);
    for (int64_t lag = 0; lag <= highestLag; ++lag) {
        int64_t sum = 0;
        for (int k = 0; k <= 25; ++k)
            for (int64_t s = stepPositions[size_t(2 * k)]; s <= stepPositions[size_t(2 * k + 1)]; ++s) {
                const int64_t at = s + lag;
                if (at >= 0 && at < frames) sum += std::abs(reference[size_t(at)]) / d;
            }
        result.Curve[size_t(lag)] = int32_t(std::min<int64_t>(sum, INT32_MAX));
        if (result.Curve[size_t(lag)] > result.Max) {
            result.Max = result.Curve[size_t(lag)];
            result.Delay = int32_t(lag);
        }
    }
    return result;
}

std::vector<int64_t> StepTicksToPositions(std::span<const int64_t> ticks, double sampleRate, int64_t perfFrequency) {
    std::vector<int64_t> positions(ticks.size(), 0);
    if (ticks.empty() || perfFrequency <= 0) return positions;
    // Counter readings are absolute: their sample counts outgrow 32 bits after a day of uptime.
    const auto toSamples = [&](int64_t t) {
        const double x = double(t) * sampleRate / double(perfFrequency);
        return std::isfinite(x) ? int64_t(std::llround(x)) : 0;
    };
    const int64_t origin = toSamples(ticks[0]);
    for (size_t i = 1; i < ticks.size(); ++i) positions[i] = toSamples(ticks[i]) - origin;
    return positions;
}

std::vector<int32_t> CorrelationDisplayCurve(std::span<const int32_t> curve, int32_t max) {
    const int32_t s = max / DelayCalMinPeak;
    std::vector<int32_t> shown;
    if (s == 0) return shown;
    shown.reserve(curve.size());
    for (int32_t v : curve) shown.push_back(975 - v / s);
    return shown;
}

std::vector<int8_t> ReduceToBytes(std::span<const int32_t> reference, int32_t resolution) {
    const int32_t d = 1 << std::max(resolution - 8, 0);
    std::vector<int8_t> bytes;
    bytes.reserve(reference.size());
    for (int32_t x : reference) bytes.push_back(int8_t(std::clamp(x / d, -128, 127)));
    return bytes;
}

int32_t DeadZoneOf(std::span<const int8_t> reduced) {
    int32_t largest = 0;
    for (int8_t b : reduced) largest = std::max(largest, std::abs(int32_t(b)));
    for (size_t i = 0; i < reduced.size(); ++i)
        if (std::abs(int32_t(reduced[i])) > largest / 2) return int32_t(i) + 16;
    return 16;
}

TRateCalPlan PlanUSBRateCalibration(int32_t nominalRate, int32_t captureSamples) {
    TRateCalPlan plan;
    if (nominalRate <= 0 || captureSamples <= 0) return plan;
    const double g = double(captureSamples) / nominalRate;
    const double n = std::trunc(30 / g);
    const double u = std::trunc((n + 0.5) * g * 100) / 100;
    plan.IntervalSeconds = u;
    plan.IntervalHundredths = int32_t(std::lround(u * 100));
    plan.MaxBuffers = int32_t(std::lround((u + 0.5) * 1.1 * nominalRate / captureSamples)) + 1;
    plan.FirstMarkBufferLimit = int32_t(nominalRate * 0.5 / captureSamples) + 1;
    return plan;
}

TLPTRateCalPlan PlanLPTRateCalibration(int32_t nominalRate, int32_t captureSamples) {
    TLPTRateCalPlan plan;
    if (nominalRate <= 0 || captureSamples <= 0) return plan;
    plan.MaxBuffers = int32_t(int64_t(std::llround(33.0 * nominalRate)) / captureSamples) + 12;
    plan.FirstMarkBufferLimit = int32_t(nominalRate * 0.5 / captureSamples) + 1;
    plan.EndOffsetSamples = int64_t(plan.MaxBuffers - 2) * captureSamples + captureSamples / 3;
    plan.ToneOffsetHz = std::min(nominalRate / 6.4, 19000.0);
    return plan;
}

int32_t FindTimeMark(std::span<const uint8_t> block, int32_t frames, bool left, int32_t bits, int32_t& last) {
    const int32_t threshold = (1 << (bits - 1)) / 10;
    int32_t found = -1;
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t x = GetChannelSample(block, i, left, bits);
        if (found < 0 && std::abs(x - last) > threshold) found = i;
        last = x;
    }
    return found;
}

double MeasuredSampleRate(int64_t firstPosition, int64_t secondPosition, double intervalMs) {
    return intervalMs > 0 ? double(secondPosition - firstPosition) * 1000 / intervalMs : 0;
}

bool IsPlausibleSampleRate(double measured, double nominal) {
    return nominal > 0 && std::abs(measured - nominal) / nominal <= 0.3;
}

std::string USBDeviceLine(const TDevice& device, bool withPort) {
    std::string line = device.Product + "  " + device.Manufacturer + "  Serial=" + device.SerialNumber +
                       "  VID=0x" + IntToHex(uint32_t(device.VendorID) & 0xFFFF, 4) + "  PID=0x" +
                       IntToHex(uint32_t(device.ProductID) & 0xFFFF, 4);
    if (withPort) line += "  USB Port ID=" + IntToStr(device.DevNum);
    return line;
}

int32_t CountEchoErrors(uint16_t v, uint16_t x, const uint8_t* answer) {
    const auto word = [answer](int at) { return uint16_t(answer[at] | (answer[at + 1] << 8)); };
    return (word(0) != v ? 1 : 0) + (word(2) != x ? 1 : 0);
}

}  // namespace quib
