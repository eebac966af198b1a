// display/traces/TraceScale.cpp
#include "display/traces/TraceScale.h"

#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "display/traces/TraceModel.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <cmath>
#include <numbers>

namespace quib {

namespace {

// The per-trace settings are indexed by the trace number itself, so functions taking a trace check
// it here before the cast to size_t, where a negative number would turn into a huge index.
bool ValidTrace(int32_t t) { return t >= 1 && t <= 6; }

// A format code outside 0..35 counts as format 0, which keeps lookups in the 36-entry format
// tables in range. The trace number must already be valid.
int32_t FormatOf(int32_t t) {
    const int32_t f = Traces.DisplayType[size_t(t)];
    return f >= 0 && f <= 35 ? f : 0;
}

int32_t LowestStep(int32_t t) { return Display.FormatPrefixBase[size_t(FormatOf(t))]; }

// YMult counts steps up from the format's lowest one, so it means nothing without that base:
// lowest step -4 with YMult 2 is step -2.
std::string UnitText(int32_t t) { return SIPrefixOfStep(LowestStep(t) + Traces.YMult[size_t(t)]) + Display.TraceUnit[size_t(t)]; }

bool ParseNumber(const std::string& text, double& value) {
    return !text.empty() && TryStrToFloat(text, value) && std::isfinite(value);
}

// The value is meaningful only when the result is true; a number out of range has already been
// written to it.
bool ParseCount(const std::string& text, int32_t highest, int32_t& value) {
    return !text.empty() && TryStrToInt(text, value) && value >= 1 && value <= highest;
}

// Degrees with two decimals.
double RoundedDegrees(double radians) { return std::round(radians * 18000 / std::numbers::pi) / 100; }

}  // namespace

std::string SIPrefixOfStep(int32_t k) {
    // Steps -8..8 become table indexes 0..16; the test must come before the cast.
    if (k < -8 || k > 8) return {};
    return SIPrefixText(size_t(k + 8));
}

std::vector<std::string> TraceUnitItems(int32_t trace, const std::string& suffix) {
    std::vector<std::string> items;
    if (!ValidTrace(trace)) return items;
    const int32_t f = FormatOf(trace);
    // Item i stands for step base + i, the same counting as YMult and TraceUnitFactor. A base of
    // -4 and a top of -2 give three items; a base above the top gives none.
    for (int32_t k = Display.FormatPrefixBase[size_t(f)]; k <= FormatPrefixTop[size_t(f)]; ++k)
        items.push_back(SIPrefixOfStep(k) + Display.TraceUnit[size_t(trace)] + suffix);
    return items;
}

double TraceUnitFactor(int32_t trace, int32_t item) {
    if (!ValidTrace(trace)) return 1;
    // With lowest step -4, item 2 gives 10^(3 * -2) = 0.000001.
    return std::pow(10.0, 3 * (LowestStep(trace) + item));
}

double TraceUnitFactor(int32_t trace) {
    return ValidTrace(trace) ? TraceUnitFactor(trace, Traces.YMult[size_t(trace)]) : 1;
}

// YPerDiv is stored without prefix, so it is divided by the factor: 10 divisions of 0.005 at
// factor 0.001 read as 50.
std::string ScaleRangeText(int32_t trace, bool radial) {
    if (!ValidTrace(trace)) return {};
    const int32_t divs = radial ? Display.rDivs : Display.yDivs;
    return std::string(radial ? "R-Range = " : "Y-Range = ") +
           FloatToStr(divs * Traces.YPerDiv[size_t(trace)] / TraceUnitFactor(trace)) + " " + UnitText(trace);
}

// Counts are parsed as whole numbers and leave in the first switch; the other fields are parsed as
// finite decimals. Each check precedes its assignment, so a refused entry alters nothing.
bool ApplyScaleEntry(int32_t trace, TScaleField field, const std::string& text, double unitFactor) {
    if (!ValidTrace(trace)) return false;
    const size_t t = size_t(trace);
    double x = 0;
    int32_t count = 0;
    switch (field) {
        case sfYDivs:
        case sfRDivs:
        case sfPhiDivs:
            if (!ParseCount(text, field == sfPhiDivs ? 365 : 100, count)) return false;
            (field == sfYDivs ? Display.yDivs : field == sfRDivs ? Display.rDivs : Display.phiDivs) = count;
            return true;
        default:
            break;
    }
    if (!ParseNumber(text, x)) return false;
    switch (field) {
        case sfPerDiv:
            if (x <= 0) return false;
            Traces.YPerDiv[t] = x * unitFactor;
            break;
        case sfRefLevel:
            Traces.YRefLevel[t] = x * unitFactor;
            break;
        case sfRefPos:
            Traces.YRefPos[t] = x;
            break;
        case sfRefLine1:
        case sfRefLine2:
            // The reference lines, like the division counts, are held in Display and shared by the
            // six traces.
            Display.YRefLine[field == sfRefLine1 ? 0 : 1] = x;
            break;
        // Angles are entered in degrees and stored in radians, 90 becoming pi/2, with no limit on
        // the range.
        case sfAngStart:
        case sfAngStop:
            (field == sfAngStart ? Traces.AngStart : Traces.AngStop)[t] = x / 180 * std::numbers::pi;
            break;
        default:
            return false;
    }
    return true;
}

// Reverses ApplyScaleEntry, so unitFactor must be the same non-zero factor. Angles come back
// rounded: 1 radian shows as 57.3.
std::string ScaleFieldText(int32_t trace, TScaleField field, double unitFactor) {
    if (!ValidTrace(trace)) return {};
    const size_t t = size_t(trace);
    switch (field) {
        case sfPerDiv: return FloatToStr(Traces.YPerDiv[t] / unitFactor);
        case sfYDivs: return IntToStr(Display.yDivs);
        case sfRDivs: return IntToStr(Display.rDivs);
        case sfPhiDivs: return IntToStr(Display.phiDivs);
        case sfRefLevel: return FloatToStr(Traces.YRefLevel[t] / unitFactor);
        case sfRefPos: return FloatToStr(Traces.YRefPos[t]);
        case sfRefLine1: return FloatToStr(Display.YRefLine[0]);
        case sfRefLine2: return FloatToStr(Display.YRefLine[1]);
        case sfAngStart: return FloatToStr(RoundedDegrees(Traces.AngStart[t]));
        case sfAngStop: return FloatToStr(RoundedDegrees(Traces.AngStop[t]));
    }
    return {};
}

void CopyTraceScale(int32_t from, int32_t to) {
    if (!ValidTrace(from) || !ValidTrace(to)) return;
    const size_t f = size_t(from), t = size_t(to);
    Traces.DisplayType[t] = Traces.DisplayType[f];
    Traces.YPerDiv[t] = Traces.YPerDiv[f];
    // YMult has to travel with DisplayType, because it counts from that format's lowest step.
    Traces.YMult[t] = Traces.YMult[f];
    Traces.YRefLevel[t] = Traces.YRefLevel[f];
    Traces.YRefPos[t] = Traces.YRefPos[f];
}

std::vector<int32_t> ExportTraceScale(int32_t source, bool visibleOnly) {
    std::vector<int32_t> changed;
    if (!ValidTrace(source)) return changed;
    for (int32_t i = 1; i <= 6; ++i) {
        // With visibleOnly a shown source is copied onto itself, which is harmless, and is listed
        // among the results.
        const bool take = visibleOnly ? Traces.TraceEnabled[size_t(i)] : i != source;
        if (!take) continue;
        CopyTraceScale(source, i);
        changed.push_back(i);
    }
    return changed;
}

std::string StripAmpersands(const std::string& caption) {
    std::string text = caption;
    std::erase(text, '&');
    return text;
}

// Only the caption loses its ampersands: "&Trace 1", "S21" and "dB" give "Trace 1: S21 dB".
std::string TraceMenuItemText(const std::string& caption, const std::string& source, const std::string& format) {
    return StripAmpersands(caption) + ": " + source + " " + format;
}

// The negated comparison also catches a NaN, which "<= 0" would let through.
int32_t TraceWithoutScale() {
    for (int32_t t = 1; t <= 6; ++t)
        if (!(Traces.YPerDiv[size_t(t)] > 0)) return t;
    return 0;
}

}  // namespace quib
