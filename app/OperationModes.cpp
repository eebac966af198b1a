#include "app/OperationModes.h"

#include "core/Rounding.h"
#include "files/DataFileView.h"
#include "state/AppState.h"
#include "state/SweepState.h"

#include <cmath>

namespace quib {

TModeParameters CurrentModeParameters() {
    return {Sweep.SamplesPerPeriod, App.NominalSampleRate, Sweep.NumPoints, Sweep.MillisecsPerPoint};
}

TModeParameters NetworkParameterSet() {
    return {Sweep.QUIBSamplesPerPeriod, App.QUIBSampleRate, Sweep.QUIBNPoints, Sweep.QUIBMillisecsPerPoint};
}

TModeParameters SpectrumParameterSet() {
    return {Sweep.SASamplesPerPeriod, App.SASampleRate, Sweep.SANPoints, Sweep.SAMillisecsPerPoint};
}

void SetNetworkParameterSet(const TModeParameters& p) {
    Sweep.QUIBSamplesPerPeriod = p.SamplesPerPeriod;
    App.QUIBSampleRate = p.SampleRate;
    Sweep.QUIBNPoints = p.NumPoints;
    Sweep.QUIBMillisecsPerPoint = p.MillisecsPerPoint;
}

void SetSpectrumParameterSet(const TModeParameters& p) {
    Sweep.SASamplesPerPeriod = p.SamplesPerPeriod;
    App.SASampleRate = p.SampleRate;
    Sweep.SANPoints = p.NumPoints;
    Sweep.SAMillisecsPerPoint = p.MillisecsPerPoint;
}

TModeParameters ExchangeParameterSets(int32_t leaving, int32_t entering) {
    if (leaving == OperationModeSpectrumAnalyzer) SetSpectrumParameterSet(CurrentModeParameters());
    if (entering != OperationModeSpectrumAnalyzer) {
        // The analyzer modes take their rate, samples per period and time from their set; the
        // points shown are the set's too.
        return NetworkParameterSet();
    }
    SetNetworkParameterSet(CurrentModeParameters());
    return SpectrumParameterSet();
}

void ApplyModeParameters(const TModeParameters& p) {
    Sweep.SamplesPerPeriod = p.SamplesPerPeriod;
    // The measured rate factor belongs to the device, whatever rate it runs at.
    const double factor = App.SampleRateUncalibrated || App.FrameRateFactor <= 0 ? 1.0 : App.FrameRateFactor;
    App.NominalSampleRate = p.SampleRate;
    App.SampleRate = p.SampleRate * factor;
    if (p.SamplesPerPeriod > 0) App.IFFrequency = App.SampleRate / p.SamplesPerPeriod;
    SetNumPoints(p.NumPoints);
    Sweep.MillisecsPerPoint = p.MillisecsPerPoint;
}

void SetModeCaptureBuffer(int32_t mode) {
    if (mode != OperationModeNetworkAnalyzer && mode != OperationModeSpectrumAnalyzer) return;
    const double samples = std::round(App.NominalSampleRate * App.NormBufferSize);
    if (!std::isfinite(samples) || samples < 8 || samples > 1e7) return;
    App.CaptureBufferSamples = int32_t(samples) / 8 * 8;
}

void SetModeTestSetAndAuxAudio(int32_t mode) {
    if (mode == OperationModeRFIV) {
        App.AuxAudioAvailable = false;
        App.TestSetAvailable = true;
        App.TestSetAuto = true;
        return;
    }
    App.AuxAudioAvailable = App.AuxCodecAvailable;
    if (mode == OperationModeTwoBridges) {
        App.TestSetAvailable = true;
        App.TestSetAuto = true;
    }
}

}  // namespace quib
