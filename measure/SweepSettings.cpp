#include "measure/SweepSettings.h"

#include "calibration/CalibrationView.h"
#include "calibration/MasterCal.h"
#include "calibration/UDeembed.h"
#include "core/FrequencyPlan.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "measure/CaptureTiming.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "measure/SweepControl.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// Sweeps longer than this were never covered by the timing calibration.
constexpr double CalibratedSweepSeconds = 30;
// The correction's answer when no position of the slider leaves enough samples.
constexpr int32_t NoSafePosition = 401;

// The hardware timing of one position: the parallel port's ticks or the USB timer, the time per
// point the dialog keeps, and the usable samples of a point (a multiple of 4).
int64_t ApplyPositionTiming(double t) {
    const int32_t v = HardwareTimingValue(t);
    int64_t samples;
    if (IsParallelPortControl(App.ControlMode)) {
        Sweep.PointTimeMs = v;
        // The port's point ends 20 us before its last tick.
        samples = MsToSamples(v - 1 + 0.98) - Sweep.Presamples - Sweep.Postsamples;
        Sweep.DialogTimePerPoint = v;
    } else {
        Sweep.USBReloadNeeded = true;
        int32_t count = 0, prescaler = 0;
        USBTimerForValue(v, count, prescaler);
        Sweep.TimePerPointCount = static_cast<uint16_t>(std::clamp(count, 1, 65535));
        Sweep.TimerPrescaler = static_cast<uint8_t>(prescaler);
        Sweep.TimePerPointMs = Sweep.TimerPrescaler * Sweep.TimePerPointCount / 187.5;
        // The instrument settles for 10 ms after every segment.
        Instrument.USBGapPoints = static_cast<uint8_t>(std::clamp(SafeRound(10 / Sweep.TimePerPointMs + 0.5), 0, 255));
        samples = MsToSamples(Sweep.TimePerPointMs) - Sweep.Presamples - Sweep.Postsamples;
        Sweep.DialogTimePerPoint = Sweep.TimePerPointMs;
    }
    return samples / 4 * 4;
}

// The status text when a point holds too few samples, empty when it holds enough.
std::string SampleShortage(int64_t samples) {
    if (samples <= 0) return "Critical timing! Increase time per datapoint or decrease pre/postsamples.";
    if (samples < Sweep.SamplesPerPeriod) return "Critical timing! Increase time per datapoint or IF frequency.";
    return {};
}

// The fastest position 0..400 whose timing leaves enough samples; its timing stays set.
int32_t FastestSafePosition() {
    for (int32_t p = 0; p <= 400; ++p)
        if (SampleShortage(ApplyPositionTiming(SliderPositionToMs(p))).empty()) return p;
    return NoSafePosition;
}

}  // namespace

double DialogSliderToMs(int32_t position) {
    if (position <= 400) return SliderPositionToMs(position);
    if (position < 410) return 100;
    if (position < 420) return 170;
    return 340;
}

int32_t HardwareTimingValue(double t) {
    if (IsUSBControl(App.ControlMode)) {
        // The instrument's 16-bit count at prescaler 125 reaches the long times directly.
        if (t == 170) return 255;
        if (t == 340) return 512;
        return SafeRound(1.51 * t - 1);
    }
    return SafeRound(0.99 * t + 1);
}

TTimeSliderResult ApplyTimeSliderPosition(int32_t position, TSweepDialogKind kind) {
    const bool network = kind == TSweepDialogKind::Network;
    const int32_t maxPosition = network ? NetworkTimeSliderMax : SATimeSliderMax;
    position = std::clamp(position, 0, maxPosition);
    TTimeSliderResult result;
    result.Position = position;
    const double t = DialogSliderToMs(position);
    const double keptTime = Sweep.DialogTimePerPoint;

    if (IsParallelPortControl(App.ControlMode) || IsUSBControl(App.ControlMode)) {
        result.Timed = true;
        const int64_t samples = ApplyPositionTiming(t);
        if (!network) Sweep.DialogTimePerPoint = keptTime;
        result.Status = SampleShortage(samples);
        if (!result.Status.empty()) {
            result.Critical = true;
            result.Position = std::min(FastestSafePosition(), maxPosition);
            if (!network) Sweep.DialogTimePerPoint = keptTime;
            return result;
        }
        double sweepSeconds;
        if (IsParallelPortControl(App.ControlMode)) {
            const int32_t v = Sweep.PointTimeMs;
            sweepSeconds = double(v) * Sweep.NumPoints / 1000;
            result.TimePerPointText = "Time per data point ~ " + IntToStr(v) + " ms";
            result.SweepTimeText = "Time per sweep ~ " + FloatToStr(sweepSeconds) + " secs";
        } else {
            sweepSeconds = Sweep.NumPoints * t / 1000;
            result.TimePerPointText = "Time per data point = " + Format("%8.2f", {t}) + " ms";
            result.SweepTimeText = "Time per sweep      = " + Format("%8.2f", {sweepSeconds}) + " secs";
        }
        if (network && sweepSeconds > CalibratedSweepSeconds)
            result.Status = "WARNING: Sweep time exceeds valid timing calibration!";
    }

    if (network) {
        if (App.OperationMode != OperationModeSpectrumAnalyzer) Sweep.TimeSliderPos = position;
        Sweep.NetworkSliderPos = position;
    } else {
        if (App.OperationMode == OperationModeSpectrumAnalyzer) Sweep.TimeSliderPos = position;
        Sweep.SASliderPos = position;
    }
    return result;
}

TTimeSliderResult SearchTimeSliderPosition(double wanted, int32_t currentPosition) {
    int32_t position = std::clamp(currentPosition, 0, NetworkTimeSliderMax);
    // The track bar runs its change handler only when its position really changes.
    const auto moveTo = [&position](int32_t target) {
        target = std::clamp(target, 0, NetworkTimeSliderMax);
        if (target == position) return;
        position = target;
        const TTimeSliderResult r = ApplyTimeSliderPosition(position, TSweepDialogKind::Network);
        position = r.Position;
    };
    moveTo(256);
    for (int32_t step = 256; step >= 1; step /= 2)
        moveTo(wanted > Sweep.DialogTimePerPoint ? position + step : position - step);
    return ApplyTimeSliderPosition(position, TSweepDialogKind::Network);
}

double RoundStoredTime(double t) { return std::nearbyint(t * 100) / 100; }

bool CheckPointCountText(const std::string& text, int32_t& count, std::string& status) {
    const int32_t limit = GetMaxDataPoints();
    int32_t n = 0;
    // Only digits pass the key filter; pasted text that is no decimal number is refused alike.
    if (text.empty() || !TryTextToInt(text, 1, n) || n < 1 || n > limit) {
        status = "Not an allowed number of datapoints! 1<=n<=" + IntToStr(limit);
        return false;
    }
    count = n;
    status.clear();
    return true;
}

bool PointCountDialogActive(TSweepDialogKind kind) {
    if (App.InstrumentType < BuiltInModelFirst) return false;
    return (App.OperationMode == OperationModeSpectrumAnalyzer) ==
           (kind == TSweepDialogKind::SpectrumAnalyzer);
}

bool ApplyPointCount(int32_t count, TSweepDialogKind kind) {
    Sweep.USBReloadNeeded = true;
    if (count == Sweep.NumPoints) return false;
    if (!SetNumberOfPoints(count)) return false;
    if (kind == TSweepDialogKind::Network)
        Sweep.NetworkNumPoints = count;
    else
        Sweep.SANumPoints = count;
    return true;
}

std::string SelectOffsetSweepMode(int32_t index) {
    Sweep.OfsSweepMode = index;
    std::string status;
    if (index == 1) {
        Sweep.NoRef = true;
        status = "Reference channel DEactivated!";
    } else if (index == 0) {
        Sweep.NoRef = false;
        status = "Reference channel REactivated!";
    }
    UpdateFrequencyPlan();
    FillFrequencyGrid();
    return status;
}

// ---- The spectrum analyzer -------------------------------------------------------------------

std::vector<std::string> ResolutionBandwidthItems() {
    std::vector<std::string> items;
    for (size_t i = 0; i < 11; ++i) items.push_back(IntToStr(SafeRound(ScaleRateTo40k(SampleRates[i]))) + " Hz");
    return items;
}

TPointSpacingText PointSpacingText(int32_t rateIndex) {
    TPointSpacingText text;
    if (rateIndex < 0 || rateIndex >= static_cast<int32_t>(SampleRates.size())) return text;
    const int32_t rbw = SafeRound(ScaleRateTo40k(SampleRates[static_cast<size_t>(rateIndex)]));
    const double spacing = std::nearbyint(Sweep.FStop - Sweep.FStart) / std::max(Sweep.NumPoints, 1);
    const std::string spacingText = FloatToStr(std::nearbyint(spacing) / 1000);
    const std::string rbwText = FloatToStr(rbw / 1000.0);
    text.Warning = spacing > rbw;
    if (text.Warning)
        text.Text = "Warning: Point spacing = " + spacingText + " kHz > Res. Bandwidth = " + rbwText + " kHz";
    else
        text.Text = "Point spacing = " + spacingText + " kHz <= Res. Bandwidth = " + rbwText + " kHz";
    return text;
}

void SelectCaptureSampleRate(int32_t rateIndex) {
    if (rateIndex < 0 || rateIndex >= static_cast<int32_t>(SampleRates.size())) return;
    const int32_t rate = SampleRates[static_cast<size_t>(rateIndex)];
    if (App.OperationMode == OperationModeSpectrumAnalyzer) Sweep.SA_SampleRate = rate;
    // The measured rate factor of each device stays with the device.
    const double nominal = App.NominalSampleRate > 0 ? App.NominalSampleRate : rate;
    const double mainFactor = App.SampleRate / nominal, auxFactor = App.AuxSampleRate / nominal;
    App.NominalSampleRate = rate;
    App.SampleRate = rate * (std::isfinite(mainFactor) && mainFactor > 0 ? mainFactor : 1);
    App.AuxSampleRate = rate * (std::isfinite(auxFactor) && auxFactor > 0 ? auxFactor : 1);
    if (Sweep.SamplesPerPeriod > 0) App.IFFrequency = App.SampleRate / Sweep.SamplesPerPeriod;
    Sweep.NominalBufferFrames = SafeRound(rate * App.NormBufferSize);
}

void ApplyResolutionBandwidth() {
    App.CaptureBufferSamples = Sweep.NominalBufferFrames / 8 * 8;
    Sweep.USBReloadNeeded = true;
    UpdateFrequencyPlan();
}

bool SetSAFrequencyOffsetText(const std::string& text) {
    double mhz = 0;
    if (!TryStrToFloat(text, mhz)) return false;
    Sweep.SA_F_Offset = mhz * 1e6;
    UpdateFrequencyPlan();
    return true;
}

bool SetSALevelOffsetText(const std::string& text) {
    double db = 0;
    if (!TryStrToFloat(text, db)) return false;
    Sweep.SA_Offset_dB = db;
    Sweep.SALevelFactor = std::pow(10.0, db / 20);
    return true;
}

bool SelectSASubMode(int32_t index) {
    if (index == App.SASubMode) return false;
    Sweep.USBReloadNeeded = true;
    App.SASubMode = index;
    UpdateFrequencyPlan();
    FillFrequencyGrid();
    UpdateDeembedding();
    InvalidateCalibration();
    if (!Calibration.MasterCalFreqs.empty()) ActivateMasterCal();
    if (SweepButtonIsDown()) Sweep.SweepStopRequested = true;
    return true;
}

}  // namespace quib
