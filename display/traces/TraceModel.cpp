#include "display/traces/TraceModel.h"

#include "core/NumberFormat.h"
#include "core/TraceLabels.h"
#include "display/traces/MarkerModel.h"
#include "measure/FrequencyGrid.h"
#include "measure/TraceValues.h"
#include "core/StringUtils.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "state/TraceState.h"

namespace quib {

namespace {

bool ValidTrace(int32_t trace) { return trace >= 1 && trace <= 6; }

// The built-in scale of each format: value per division, prefix step, reference level and
// position; the Smith charts, the LCR readout and two formats without a useful default keep
// whatever scale the trace had.
constexpr TScaleMemoryEntry BuiltInScales[36] = {
    {10, 0, 0, 10, true},    {0, 0, 0, 0, false},     {1, 0, 1, 0, true},      {0.1, 5, 0, 0, true},
    {0.1, 5, 0, 5, true},    {0.1, 5, 0, 0, true},    {36, 0, 0, 5, true},     {36, 0, 0, 5, true},
    {0, 0, 0, 0, false},     {1e-5, 2, 0, 0, true},   {1000, 1, 0, 0, true},   {100, 1, 0, 5, true},
    {1000, 1, 0, 0, true},   {1e-11, 1, 0, 0, true},  {1e-6, 1, 0, 0, true},   {0.01, 1, 0, 0, true},
    {0.01, 1, 0, 5, true},   {1000, 1, 0, 0, true},   {0, 0, 0, 0, false},     {1e-11, 1, 0, 0, true},
    {1e-6, 1, 0, 0, true},   {10, 0, 0, 0, true},     {10, 0, 0, 0, true},     {0, 0, 0, 0, false},
    {0.2, 5, 0, 0, true},    {0.2, 5, 0, 0, true},    {20, 0, -100, 0, true},  {0, 0, 0, 0, false},
    {1, 0, 1, 0, true},      {0.01, 1, 0, 5, true},   {10, 0, 0, 10, true},    {10, 0, 0, 10, true},
    {0.001, 2, 0, 5, true},  {1e-6, 3, 0, 5, true},   {1, 5, 1e7, 5, true},    {1, 6, 0, 10, true}};

// An alias as a source name: at most eight characters.
std::string Cut8(const std::string& s) { return s.substr(0, 8); }

}  // namespace

std::string TraceSourceLongName(int32_t code) {
    if (code < 0 || code > 96) return {};
    return std::string(TraceSourceLongNames[size_t(code)]);
}

std::string TraceSourceName(int32_t code) {
    if (code < 0 || code > 96) return {};
    if (code >= 52 && code <= 71) {
        const std::string& alias = Tools.OptimizerSubAliases[size_t(code - 52)];
        return alias.empty() ? "OS" + IntToStr(code - 51) : Cut8(alias);
    }
    if (code >= 72 && code <= 81) {
        // Sub1..Sub10 are aliasable names 8..17 (entries 7..16).
        const std::string& alias = Scripting.CustomAliases[size_t(code - 72 + 7)];
        return alias.empty() ? "CS" + IntToStr(code - 71) : Cut8(alias);
    }
    if (code >= 33 && code <= 38) {
        const std::string& caption = Traces.CustomTraceCaptions[size_t(code - 32)];
        return caption.empty() ? "Cus" + IntToStr(code - 32) : Cut8(caption);
    }
    return std::string(TraceSourceNames[size_t(code)]);
}

void InitScaleMemory() {
    for (int32_t t = 1; t <= 6; ++t)
        for (size_t f = 0; f < 36; ++f) Traces.ScaleMemory[size_t(t)][f] = BuiltInScales[f];
}

void RecallTraceScale(int32_t trace) {
    if (!ValidTrace(trace)) return;
    const size_t t = size_t(trace);
    const int32_t format = Traces.DisplayType[t];
    if (format < 0 || format > 35) return;
    const TScaleMemoryEntry& e = Traces.ScaleMemory[t][size_t(format)];
    if (!e.valid) return;
    Traces.YPerDiv[t] = e.YpDiv;
    Traces.YMult[t] = e.Ymult;
    Traces.YRefLevel[t] = e.YrefLevel;
    Traces.YRefPos[t] = e.YRefPos;
}

std::optional<std::string> TimeDomainRefusal() {
    if (Sweep.SweepType == 1) return std::nullopt;
    return std::string("Error: Time Domain only meaningful for linear frequency grid!");
}

int32_t SourceItemOfCode(int32_t code) {
    if (code >= 0 && code <= 38) return code;
    if (code >= 39 && code <= 44) return 39;
    if (code >= 45 && code <= 50) return 40;
    if (code >= 51 && code <= 96) return code - 10;
    return -1;
}

std::string SourceItemText(int32_t item) {
    if (item >= 0 && item <= 39) return TraceSourceLongName(item);
    if (item == 40) return TraceSourceLongName(45);
    if (item >= 41 && item <= 86) return TraceSourceLongName(item + 10);
    return {};
}

TSourceChange ChangeTraceSource(int32_t trace, int32_t item) {
    TSourceChange change;
    if (!ValidTrace(trace)) return change;
    const size_t t = size_t(trace);
    int32_t code = -1;
    if (item >= 0 && item <= 38) {
        code = item;
    } else if (item == 39) {
        code = trace + 38;
        Traces.GateOn[t] = false;
    } else if (item == 40) {
        code = trace + 44;
        Traces.FFTMode[t] = 0;
        Traces.GateOn[t] = true;
    } else if (item >= 41 && item <= 86) {
        code = item + 10;
    }
    if (code >= 0) {
        Traces.TraceType[t] = code;
        change.Changed = true;
        if (IsCustomTraceCode(code)) {
            Traces.CustomTraceNumber = code - 32;
            Traces.CustomTraceOwner = trace;
            change.OpenExpressionWindow = true;
        }
    }
    SetTraceHint(trace);
    for (int32_t k = 1; k <= 6; ++k) UpdateMarkerVisibilities(k);
    const bool ownTimeView = item == 39 || item == 40;
    if (ownTimeView && Sweep.SweepType != 1) change.Status = "Warning: Time Domain only meaningful for linear frequency grid!";
    Display.RedrawRequested = true;
    return change;
}

void ChangeTraceFormat(int32_t trace, int32_t format) {
    if (!ValidTrace(trace) || format < 0 || format > 35) return;
    StoreTraceScale(trace);
    Traces.DisplayType[size_t(trace)] = format;
    RecallTraceScale(trace);
    for (int32_t k = 1; k <= 6; ++k) UpdateMarkerVisibilities(k);
    Display.LayoutDirty = true;
    Display.RedrawRequested = true;
}

bool FormatOffered(int32_t trace, int32_t format) {
    if (!ValidTrace(trace) || format < 0 || format > 35) return false;
    const int32_t source = Traces.TraceType[size_t(trace)];
    if (source == 0 || source == 2) return FormatMenuForTransmission[size_t(format)];
    if (source == 8) return FormatMenuForUnitarity[size_t(format)];
    return true;
}

bool FrequencyFormatsOffered() {
    return Sweep.FStart == Sweep.FStop && App.InstrumentType >= BuiltInModelFirst &&
           App.ControlMode == ControlModeUSB;
}

std::optional<std::string> TracePointsHint(int32_t trace) {
    if (!ValidTrace(trace)) return std::nullopt;
    const int32_t code = Traces.TraceType[size_t(trace)];
    int64_t count = -1;
    if ((code >= 0 && code <= 7) || (code >= 14 && code <= 22)) count = Sweep.NumPoints;
    else if (code >= 23 && code <= 32) count = int64_t(Sweep.PlotSpaces[size_t(code - 23)].size());
    if (count < 0) return std::nullopt;
    return "Trace " + IntToStr(trace) + ":  # points=" + IntToStr(count);
}

int32_t TimeLabelTrace() {
    int32_t found = 0;
    for (int32_t n = 1; n <= 6; ++n) {
        const int32_t code = Traces.TraceType[size_t(n)];
        if (Traces.TraceEnabled[size_t(n)] && (code == n + 38 || code == n + 44)) found = n;
    }
    return found;
}

int32_t TimeDomainSettingsItem(int32_t trace) {
    return ValidTrace(trace) && Traces.TraceType[size_t(trace)] == trace + 38 ? 39 : 40;
}

std::string FormatUnitText(int32_t f) {
    if (f < 0 || f >= int32_t(FormatUnitNames.size())) return {};
    const std::string_view unit = FormatUnitNames[size_t(f)];
    return unit == "\xB0" ? std::string(DegreeText()) : std::string(unit);
}

}  // namespace quib
