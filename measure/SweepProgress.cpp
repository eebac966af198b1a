#include "measure/SweepProgress.h"

#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "instrument/PostProcessLibrary.h"
#include "measure/FrequencyMapping.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

const char* const CaptionBase = "QX7MRL  -  Vector Network Analyzer Software";
const char* const FullProgress = "Sweep Progress = 100%";

// A unit index of the settings, kept inside the unit tables.
int32_t UnitIndex(int32_t u) { return std::clamp(u, 0, 3); }

// F (Hz) in unit u as the range labels write it: rounded to whole hertz, cleaned to 13
// significant digits, in the shortest decimal form, followed by the unit's name.
std::string FrequencyInUnit(double f, int32_t u) {
    u = UnitIndex(u);
    const double value = RoundToDecade(-12, std::nearbyint(f) / FreqUnitFactors[u]);
    return FloatToStr(value) + " " + FreqUnitNames[u];
}

}  // namespace

int32_t DisplayTimerInterval(int32_t numPoints, int32_t currentMs) {
    int32_t ms = currentMs;
    if (numPoints < 500)
        ms = 20;
    else if (numPoints < 2000)
        ms = 40;
    else if (numPoints < 10000)
        ms = 100;
    // Wide QF6T traces take long to draw.
    if (IsQF6TFamily(App.InstrumentType) && Display.TraceLineWidth > 1) ms = 200;
    return ms;
}

std::optional<std::string> SweepProgressText() {
    const int32_t n = Sweep.NumPoints;
    switch (Sweep.ProgressTextOn) {
        case 1:
            if (n <= 0) return FullProgress;
            return "Sweep Progress = " + IntToStr(int64_t(Sweep.SweepPoint) * 100 / n) + "%";
        case 2: {
            if (n <= 0 || Sweep.Frequencies.size() < size_t(n)) return FullProgress;
            const double f = Sweep.Frequencies[size_t(std::clamp(Sweep.SweepPoint, 0, n - 1))];
            TSIValue v;
            SplitSIPrefix(v, TruncToSignificant(6, f));
            if (!std::isfinite(v.Value)) return FullProgress;
            return "Current Frequency = " + FloatToStr(v.Value) + v.Prefix + "Hz";
        }
        case 3:
            return "Data Point = " + IntToStr(Sweep.SweepPoint);
        default:
            return std::nullopt;
    }
}

int32_t SweepProgressWidth(int32_t fullWidth) {
    if (Sweep.LastPointIndex == 0 || Sweep.NumPoints <= 0) return fullWidth;
    const int64_t width = int64_t(fullWidth) * Sweep.SweepPoint / Sweep.NumPoints;
    return int32_t(std::clamp<int64_t>(width, 0, fullWidth));
}

TSweepRangeLabels BuildSweepRangeLabels() {
    TSweepRangeLabels labels;
    const double fStart = Sweep.FStart, fStop = Sweep.FStop;

    if (App.InstrumentType < InstrumentTypeQF6T && Instrument.AnalyzerDLLLoaded) {
        labels.LibraryRange = true;
        const double fMin = Instrument.DLLFreqMin, fMax = Instrument.DLLFreqMax;
        Sweep.DLLRangeExceeded = fMin - 0.001 > fStart || fMax + 0.001 < fStop || fStop < fMin || fStart > fMax;
        if (Instrument.DLLSweepControl == 1) {
            labels.StartOutside = fStart < fMin || fStart > fMax;
            labels.StopOutside = fStop > fMax + 0.001 || fStop < fMin - 0.001;
            if (labels.StartOutside) labels.Status = "Warning: Start frequency outside instrument range!";
            if (labels.StopOutside) labels.Status = "Warning: Stop frequency outside instrument range!";
        }
    }

    std::string prefix;
    if (App.OperationMode == OperationModeSpectrumAnalyzer) {
        if (App.SASubMode == 0) prefix = "Rx ";
        if (App.SASubMode == 1) prefix = "Tx ";
    }

    if (fStart != fStop || Sweep.SweepType == 3) {
        labels.Start = prefix + "Start = " + FrequencyInUnit(Display.DispFStart, Core.fUnit);
        labels.Stop = "Stop = " + FrequencyInUnit(Display.DispFStop, Core.fUnit);
    } else {
        // Zero span: the axis is time.
        labels.Start = "0s";
        labels.Stop = FormatSeconds(double(Sweep.NumPoints - 1));
    }

    switch (Sweep.SweepType) {
        case 1:
            labels.Center = "Center = " + FrequencyInUnit((Display.DispFStart + Display.DispFStop) / 2, Core.cUnit);
            labels.Span = "Span = " + FrequencyInUnit(Display.DispFStop - Display.DispFStart, Core.sUnit);
            break;
        case 2:
            labels.Center = "Log Frequency Sweep";
            break;
        case 3:
            labels.Center = "Listed Frequency Sweep";
            break;
        default:
            break;
    }
    return labels;
}

int32_t ShownPlotSpaceMask() {
    int32_t mask = 0;
    for (int n = 1; n <= 6; ++n) {
        const int32_t k = Traces.TraceType[size_t(n)] - 23;
        if (Traces.TraceEnabled[size_t(n)] && k >= 0 && k <= 9) mask |= 1 << k;
    }
    return mask;
}

TSweepControls BuildSweepControls(bool enable, bool sigGenPanelVisible) {
    TSweepControls c;
    c.Enabled = enable;
    c.EnabledPanelHidden = enable && !sigGenPanelVisible;
    c.SetSweepButtons = sigGenPanelVisible;
    c.SweepButtonsEnabled = enable;
    c.OperationModeVisible = App.InstrumentType >= BuiltInModelFirst;

    const int32_t type = Sweep.SweepType;
    // A library that sets the range itself offers no sweep types.
    const bool rangeOffered = !(App.InstrumentType < InstrumentTypeQF6T && Instrument.DLLSweepControl == 2);
    c.FrequencyRangeVisible = rangeOffered;
    c.LinearSweepVisible = rangeOffered && type != 1;
    c.LogarithmicSweepVisible = rangeOffered && type != 2;
    c.ListedSweepVisible = rangeOffered && type != 3;
    c.ListEditorVisible = rangeOffered && type == 3;

    c.HideDataClientItems = App.DataClientMode;
    c.SweepSettingsVisible = App.InstrumentType >= InstrumentTypeQF6T || Instrument.DLLHasOpenSettings;
    return c;
}

TDisplayTimerLook BuildDisplayTimerLook() {
    TDisplayTimerLook look;
    const int32_t type = App.InstrumentType;
    if (type >= BuiltInModelFirst) {
        look.Caption = std::string(CaptionBase) + " " + Instrument.ModeCaptionSuffix;
        if (Instrument.PostProcessingMode > 0)
            look.PostCaption =
                "PostProcessing activated! #Threads=" + IntToStr(PostProcessThreadCount()) + " ";
        look.SetOffLook = true;
        if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen) {
            look.SetTemperature = true;
            look.TemperatureShown = App.DispTemp;
            look.InstrumentOff = Instrument.USB_EnergyMode == 0;
        }
    } else if (IsQF6TFamily(type)) {
        look.Caption = std::string(CaptionBase) +
                       (Instrument.QF6TRFIVMode ? " - QF6T RF-IV Mode" : " - QF6T VNA Mode");
    } else {
        look.Caption = std::string(CaptionBase) + " - " + Instrument.DLLDeviceName + " Mode";
    }
    look.LoggingVisible = App.DataLogging > 0 && type >= BuiltInModelFirst;
    look.PostVisible = Instrument.PostProcessingMode > 0 && type >= BuiltInModelFirst;
    look.DebugVisible = Core.DebugLogOn;
    look.OffsetVisible = Sweep.OfsSweepMode == 1;
    return look;
}

std::string TemperatureLabelText() {
    const std::string t = GetTemperatureText();
    return t.empty() ? std::string() : "T=" + t + "\xB0" "C";
}

}  // namespace quib
