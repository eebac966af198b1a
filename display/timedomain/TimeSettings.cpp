// display/timedomain/TimeSettings.cpp
#include "display/timedomain/TimeSettings.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/TraceLabels.h"
#include "display/timedomain/TimeDomain.h"
#include "display/timedomain/TimeDomainView.h"
#include "display/traces/MarkerModel.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>

namespace quib {

int32_t FFTSourceOfItem(int32_t item) { return item >= 8 && item <= 13 ? item + 25 : item; }
int32_t ItemOfFFTSource(int32_t source) { return source >= 33 && source <= 38 ? source - 25 : source; }

bool LowPassChoiceFree(int32_t mode) { return mode == ImpulseDFT || mode == ImpulseCosineDFT; }

void ApplyLowPassRule(int32_t n, int32_t mode) {
    if (n < 1 || n > 6) return;
    if (mode == ImpulseFFT || mode == ImpulseFFTInterpolated) Traces.FFT_TPF[size_t(n)] = false;
    if (mode == StepFFT || mode == StepDFT || mode == StepFFTInterpolated) Traces.FFT_TPF[size_t(n)] = true;
}

double NyquistRange() {
    return Sweep.NumPoints / (2 * std::max(std::fabs(Sweep.FStop - Sweep.FStart), 1.0));
}

std::string NyquistText(double range) {
    TSIValue v;
    SplitSIPrefix(v, range);
    const std::string value = FloatToStr(TruncToSignificant(3, v.Value));
    return "Nyquist range = -" + value + v.Prefix + "s ... " + value + v.Prefix + "s";
}

double NyquistInUnit(double range) {
    return TruncToSignificant(3, range) / TimeUnitFactors[std::clamp(Core.TimeUnitIndex, 0, 5)];
}

std::string FormatLength(double t) {
    double v = t * 299792458 * Core.ShorteningFactor * Core.ShorteningFactorMultiplier * 1e9;
    // No length has no scale to choose a unit by: it reads in metres, not nanometres.
    if (v == 0) return "0 " + std::string(DistanceUnitNames[3]);
    int32_t unit = 0;
    while (std::fabs(v) >= 1000 && unit < 4) {
        v /= 1000;
        ++unit;
    }
    return FloatToStr(TruncToSignificant(3, v)) + " " + DistanceUnitNames[unit];
}

TTimeDomainSettingsCopy CopyTimeDomainSettings() {
    TTimeDomainSettingsCopy c;
    c.TimeImpulsNorm = Traces.TimeImpulsNorm;
    c.TStart = Display.TStart;
    c.TStop = Display.TStop;
    c.GateStart = Display.GateStart;
    c.GateStop = Display.GateStop;
    c.TimeUnitIndex = Core.TimeUnitIndex;
    c.ShorteningFactor = Core.ShorteningFactor;
    c.ShorteningFactorMultiplier = Core.ShorteningFactorMultiplier;
    return c;
}

void KeepTraceTimeDomainSettings(TTimeDomainSettingsCopy& copy, int32_t n) {
    if (n < 1 || n > 6 || copy.Trace[size_t(n)]) return;
    const size_t t = size_t(n);
    copy.Trace[t] = TTimeDomainTraceSettings{Traces.TraceType[t], Traces.GateOn[t],    Traces.FFTMode[t],
                                             Traces.FFTSource[t], Traces.FFTWindow[t], Traces.FFT_TPF[t]};
}

void RestoreTimeDomainSettings(const TTimeDomainSettingsCopy& c) {
    for (int32_t n = 1; n <= 6; ++n) {
        const size_t t = size_t(n);
        if (!c.Trace[t]) continue;
        const TTimeDomainTraceSettings& kept = *c.Trace[t];
        const bool sourceChanged = Traces.TraceType[t] != kept.TraceType;
        Traces.TraceType[t] = kept.TraceType;
        Traces.GateOn[t] = kept.GateOn;
        Traces.FFTMode[t] = kept.FFTMode;
        Traces.FFTSource[t] = kept.FFTSource;
        Traces.FFTWindow[t] = kept.FFTWindow;
        Traces.FFT_TPF[t] = kept.FFT_TPF;
        if (sourceChanged) SetTraceHint(n);
    }
    Traces.TimeImpulsNorm = c.TimeImpulsNorm;
    Display.TStart = c.TStart;
    Display.TStop = c.TStop;
    Display.GateStart = c.GateStart;
    Display.GateStop = c.GateStop;
    Core.TimeUnitIndex = c.TimeUnitIndex;
    Core.ShorteningFactor = c.ShorteningFactor;
    Core.ShorteningFactorMultiplier = c.ShorteningFactorMultiplier;
    for (int32_t n = 1; n <= 6; ++n) UpdateMarkerVisibilities(n);
    Display.RedrawRequested = true;
}

std::optional<double> ParseTimeEdit(const std::string& text) {
    if (text.empty() || text == "-") return std::nullopt;
    double v = 0;
    if (!TryStrToFloat(text, v)) return std::nullopt;
    return v;
}

}  // namespace quib

namespace quib {
namespace {
TTimeDomainView* RegisteredView = nullptr;
}
void SetTimeDomainView(TTimeDomainView* view) { RegisteredView = view; }
TTimeDomainView* TimeDomainView() { return RegisteredView; }
}  // namespace quib
