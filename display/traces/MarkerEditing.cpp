// display/traces/MarkerEditing.cpp
#include "display/traces/MarkerEditing.h"

#include "core/ComplexMath.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/TraceLabels.h"
#include "display/diagrams/DisplayFlags.h"
#include "display/traces/MarkerModel.h"
#include "display/traces/MarkerView.h"
#include "measure/FrequencyMapping.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

constexpr double DegPerRad = 57.29577951308232;

bool ValidTrace(int32_t t) { return t >= 1 && t <= 6; }
bool ValidMarker(int32_t m) { return m >= 1 && m <= MaxMarkers; }

bool IsDownLevelKind(int32_t kind) {
    return kind == 21 || kind == 22 || kind == 221 || kind == 222 || kind == 24 || kind == 25;
}
bool IsUpLevelKind(int32_t kind) { return kind == 31 || kind == 32 || kind == 34 || kind == 35; }

std::string LevelText(int32_t trace, double level) {
    std::string text;
    FormatTraceValue(trace, level, "%4f", text);
    return text;
}

// The lower and the higher end of a trace's angle range, in degrees.
void AngleRange(int32_t trace, double& lo, double& hi) {
    lo = std::min(Traces.AngStart[trace], Traces.AngStop[trace]) * DegPerRad;
    hi = std::max(Traces.AngStart[trace], Traces.AngStop[trace]) * DegPerRad;
}

// The readout slots in use: 1..k without gaps.
int32_t SlotsInUse() {
    int32_t n = 0;
    while (n < MaxMarkers && Traces.MarkerEnabled[n + 1]) ++n;
    return n;
}

// The text up to the first CR LF, removed from S together with it; a text without one is taken
// whole.
std::string TakeFirstLine(std::string& s) {
    const size_t at = s.find("\r\n");
    std::string line = s.substr(0, at);
    s.erase(0, at == std::string::npos ? s.size() : at + 2);
    return line;
}

}  // namespace

// ---- Levels ----------------------------------------------------------------------------------

double* LevelOfKind(int32_t kind) {
    TTraceState& s = Traces;
    switch (kind) {
    case 21:
    case 22:
    case 221:
    case 222: return &s.MarkerBWLevel;
    case 24: return &s.MarkerDownLLevel;
    case 25: return &s.MarkerDownRLevel;
    case 31:
    case 32: return &s.MarkerBNLevel;
    case 34: return &s.MarkerUpLLevel;
    case 35: return &s.MarkerUpRLevel;
    case 36:
    case 37: return &s.MarkerAbsLevel;
    default: return nullptr;
    }
}

bool BandwidthStatusText(int32_t m, int32_t t, std::string& text) {
    if (!ValidTrace(t) || !ValidMarker(m)) return false;
    TTraceState& s = Traces;
    switch (s.MarkerKind[m]) {
    case 21:
    case 22:
    case 221:
    case 222:
        s.MarkerBWLevelStr = LevelText(t, s.MarkerBWLevel);
        text = "BandWidth Level = " + s.MarkerBWLevelStr + " down maximum";
        return true;
    case 31:
    case 32:
        s.MarkerBNLevelStr = LevelText(t, s.MarkerBNLevel);
        text = "BandWidth Level = " + s.MarkerBNLevelStr + " up minimum";
        return true;
    // The single edges name the level they use, not the bandpass or bandstop level.
    case 24: text = "Left Level = " + LevelText(t, s.MarkerDownLLevel) + " down maximum"; return true;
    case 25: text = "Right Level = " + LevelText(t, s.MarkerDownRLevel) + " down maximum"; return true;
    case 34: text = "Left Level = " + LevelText(t, s.MarkerUpLLevel) + " up minimum"; return true;
    case 35: text = "Right Level = " + LevelText(t, s.MarkerUpRLevel) + " up minimum"; return true;
    default: return false;
    }
}

std::string UpdateBandwidthStatusText() {
    int32_t first = 0;
    for (int32_t t = 1; t <= 6 && !first; ++t)
        if (Traces.TraceEnabled[t]) first = t;
    std::string text;
    if (!first) return text;
    for (int32_t m = 1; m <= MaxMarkers; ++m)
        if (Traces.MarkerEnabled[m]) BandwidthStatusText(m, first, text);
    return text;
}

TLevelInputRequest LevelInputRequest() {
    TLevelInputRequest r;
    TTraceState& s = Traces;
    if (!ValidTrace(s.CaptionTrace) || !ValidMarker(s.PopupMarkerIndex)) return r;
    int32_t m = s.PopupMarkerIndex;
    if ((s.MarkerKind[m] == 23 || s.MarkerKind[m] == 33) && m > 1) m = --s.PopupMarkerIndex;
    struct TRow {
        const char* Label;
        const char* Title;
        int32_t Choice;
    };
    TRow row;
    switch (s.MarkerKind[m]) {
    case 21:
    case 22: row = {"Bandpass Trace =", "Bandpass Level", 0}; break;
    case 24: row = {"Left Down Trace =", "Down Left Level", 1}; break;
    case 25: row = {"Right Down Trace =", "Down Right Level", 2}; break;
    case 31:
    case 32: row = {"Bandstop Trace =", "Bandstop Level", 3}; break;
    case 34: row = {"Left Up Trace =", "Up Left Level", 4}; break;
    case 35: row = {"Right Up Trace =", "Up Right Level", 5}; break;
    case 36:
    case 37: row = {"Absolute Level Trace =", "Absolute Level", 6}; break;
    default: return r;
    }
    r.Open = true;
    r.Marker = m;
    r.Trace = s.CaptionTrace;
    r.Label = row.Label;
    r.Title = row.Title;
    r.Level = *LevelOfKind(s.MarkerKind[m]);
    r.ChoiceIndex = row.Choice;
    r.TraceChoice = s.LevelTraceChoice[size_t(row.Choice)];
    return r;
}

std::string ApplyLevelInput(const TLevelInputRequest& r, double value, int32_t traceChoice) {
    if (!r.Open || !ValidMarker(r.Marker)) return {};
    const int32_t kind = Traces.MarkerKind[r.Marker];
    if (double* level = LevelOfKind(kind)) {
        if (kind == 36 || kind == 37 || value > 0) *level = value;
    }
    Traces.LevelTraceChoice[size_t(std::clamp(r.ChoiceIndex, 0, 6))] = traceChoice;
    std::string text;
    BandwidthStatusText(r.Marker, Traces.CaptionTrace, text);
    Display.RedrawRequested = true;
    return text;
}

void DragMarkerLevel(int32_t t, int32_t m, int32_t dy, int32_t height) {
    if (!ValidTrace(t) || !ValidMarker(m) || height <= 0) return;
    const int32_t kind = Traces.MarkerKind[m];
    double* level = LevelOfKind(kind);
    if (!level || !(IsDownLevelKind(kind) || IsUpLevelKind(kind))) return;
    const double d = double(dy) * Display.yDivs / height * Traces.YPerDiv[t];
    double v = IsDownLevelKind(kind) ? Traces.DragStartLevel + d : Traces.DragStartLevel - d;
    v = std::max(v, 0.0);
    if (Traces.DisplayType[t] == 0) v = std::round(v * 10) / 10;
    if ((kind == 221 || kind == 222) && Traces.DisplayType[t] == 26) v = std::round(v * 2) / 2;
    *level = v;
    std::string text;
    if (BandwidthStatusText(m, t, text)) ShowMarkerStatus(text);
    Display.RedrawRequested = true;
}

// ---- Dragging --------------------------------------------------------------------------------

double RefPosAtOffset(int32_t offset, int32_t height) {
    const double divs = Display.yDivs;
    return std::trunc((divs - double(offset) / std::max(height, 1) * divs) * 20) / 20;
}

double RefLineAtOffset(int32_t offset, int32_t height) {
    const double divs = Display.yDivs;
    return std::trunc((divs - double(offset) / std::max(height - 1, 1) * divs) * 100) / 100;
}

double GateTimeAtOffset(int32_t offset, int32_t width) {
    return TruncToSignificant(
        3, Display.TStart + double(offset) / std::max(width - 1, 1) * (Display.TStop - Display.TStart));
}

std::string GateTimeValueText(double t) {
    return FloatToStr(t / TimeUnitFactors[std::clamp(Core.TimeUnitIndex, 0, 5)]);
}

std::string GateTimeText(double t) {
    return GateTimeValueText(t) + " " + TimeUnitNames[std::clamp(Core.TimeUnitIndex, 0, 5)];
}

TSymbolDrag DragSymbolAlongAxis(int32_t startLeft, int32_t dx, int32_t diagramLeft, int32_t width, int32_t symbolWidth) {
    const int32_t half = symbolWidth / 2;
    TSymbolDrag d;
    d.Left = std::clamp(startLeft + dx, diagramLeft - half, diagramLeft + width - half);
    d.Pos = double(d.Left - diagramLeft + half) / std::max(width, 1);
    return d;
}

void MoveDraggedMarker(int32_t m, double pos) {
    if (!ValidMarker(m)) return;
    TTraceState& s = Traces;
    const int32_t kind = s.MarkerKind[m];
    if (kind == 0 || kind == 3) {
        s.MarkerPos[m] = pos;
        if (Display.DispFStart != Display.DispFStop || Sweep.SweepType == 3)
            s.MarkerFreq[m] = FractionToFrequency(pos);
        else
            s.MarkerFreq[m] = pos * (Display.DispPoints - 1);
    } else if (kind == 100 || kind == 103) {
        s.MarkerPos[m] = pos;
        s.MarkerFreq[m] = Display.TStart + pos * (Display.TStop - Display.TStart);
    } else {
        return;
    }
    if (Display.ZoomActive)
        s.MarkerPos[m] = ((Display.DispPoints - 1) * pos + Display.ZoomStartIndex) / std::max(Sweep.NumPoints - 1, 1);
    Display.RedrawRequested = true;
}

// ---- Marker caption --------------------------------------------------------------------------

std::string TimeDeltaDistance(double seconds) {
    double d = seconds * 299792458 * Core.ShorteningFactor * Core.ShorteningFactorMultiplier * 1e9;
    int32_t k = 0;
    while (std::fabs(d) >= 1000 && k < 4) {
        d /= 1000;
        ++k;
    }
    return FloatToStr(TruncToSignificant(3, d)) + " " + DistanceUnitNames[k];
}

std::string CaptionXPiece(int32_t m) {
    if (!ValidMarker(m)) return {};
    const TTraceState& s = Traces;
    const auto& F = s.MarkerFreq;
    const int32_t kind = s.MarkerKind[m];
    const std::string number = IntToStr(m);
    const std::string previous = IntToStr(m - 1);
    const int32_t unit = std::clamp(Core.sUnit, 0, 3);
    const double factor = FreqUnitFactors[unit];
    const std::string unitName = FreqUnitNames[unit];
    // The pieces that read the marker before a group member need one.
    const bool hasPrevious = m > 1;
    switch (kind) {
    case 3: {
        const int32_t r = std::max(s.RefMarker, 1);
        if (Sweep.FStart == Sweep.FStop && Sweep.SweepType != 3)
            return number + ":-" + IntToStr(s.RefMarker) + ": " + FormatSeconds(F[m] - F[r]);
        return number + ":-" + IntToStr(s.RefMarker) + Format(":  %5f ", {(F[m] - F[r]) / factor}) + unitName;
    }
    case 21:
        if (!hasPrevious) return {};
        return number + ":<=" + previous + ":  " + s.MarkerBWLevelStr;
    case 31:
        if (!hasPrevious) return {};
        return number + ":=>" + previous + ":  " + s.MarkerBNLevelStr;
    case 22:
    case 32:
        if (!hasPrevious) return {};
        return number + ":-" + previous + Format(":  %5f ", {(F[m] - F[m - 1]) / factor}) + unitName;
    case 24:
    case 34: return number + s.LeftChar + Format("  %5f ", {F[m] / factor}) + unitName;
    case 25:
    case 35: return number + s.RightChar + Format("  %5f ", {F[m] / factor}) + unitName;
    case 203: {
        const int32_t r = std::max(s.PhiRefMarker, 1);
        return number + ":-" + IntToStr(s.PhiRefMarker) + Format(":  %5f", {F[m] - F[r]}) + "\xB0 ";
    }
    case 221:
        if (!hasPrevious) return {};
        return number + ":<=" + previous + ":  " + s.MarkerBWLevelStr;
    case 222:
        if (!hasPrevious) return {};
        return number + ":-" + previous + Format(":  %5f", {F[m] - F[m - 1]}) + "\xB0 ";
    case 103: {
        const int32_t r = std::max(s.TRefMarker, 1);
        const int32_t u = std::clamp(Core.TimeUnitIndex, 0, 5);
        const double delta = F[m] - F[r];
        return number + ":-" + IntToStr(s.TRefMarker) + Format(":  %5f ", {delta / TimeUnitFactors[u]}) + TimeUnitNames[u] +
               " = " + TimeDeltaDistance(delta);
    }
    default: return s.MarkerXText[m];
    }
}

std::string TrimReadoutField(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && static_cast<unsigned char>(field[i]) <= 32) ++i;
    std::string rest = field.substr(i);
    if (!rest.empty() && rest[0] != '-') rest.insert(0, 1, ' ');
    return rest;
}

std::string MarkerCaptionClipboardText(const std::array<std::string, 7>& columns, const std::array<bool, 7>& shown) {
    std::array<std::string, 7> rest = columns;
    std::string text;
    const int32_t rows = SlotsInUse();
    for (int32_t m = 1; m <= rows; ++m) {
        std::string row = TakeFirstLine(rest[0]);
        for (size_t t = 1; t <= 6; ++t)
            if (shown[t]) {
                row += '\t';
                row += TrimReadoutField(TakeFirstLine(rest[t]));
            }
        text += row + "\r\n";
    }
    return text;
}

// ---- Radar markers ---------------------------------------------------------------------------

double RadarPressAngle(int32_t trace, int32_t x, int32_t y, int32_t chartWidth, int32_t chartHeight, bool fromRect,
                       int32_t rectWidth) {
    if (fromRect) x -= (rectWidth - chartWidth) / 2;
    const int32_t dx = x - chartWidth / 2;
    const int32_t dy = -(y - chartHeight / 2);
    // Clockwise from the top: the angle of dy + j dx.
    double a = ArgComplexDeg360(dx, dy);
    if (!ValidTrace(trace)) return a;
    double lo, hi;
    AngleRange(trace, lo, hi);
    if (lo > a) a += 360;
    if (hi < a) a -= 360;
    return a;
}

bool RadarQualifyingTrace(int32_t t) {
    if (!ValidTrace(t)) return false;
    const int32_t f = Traces.DisplayType[t];
    return Traces.TraceEnabled[t] && Traces.TraceMarkersEnabled[t] && !IsTimeDomainTrace(t) && (f == 25 || f == 26);
}

bool AddRadarMarker(int32_t kind, const std::function<double(int32_t)>& angleOf) {
    const int32_t m = FirstFreeMarker();
    if (m == 0) {
        ShowMarkerLimitMessage();
        return false;
    }
    TTraceState& s = Traces;
    s.MarkerEnabled[m] = true;
    s.MarkerKind[m] = kind == 203 ? 200 : kind;
    if (kind == 203) {
        s.PhiRefMarker = 1;
        for (int32_t j = m - 1; j >= 1; --j)
            if (s.MarkerKind[j] >= 200 && s.MarkerKind[j] != 203) {
                s.PhiRefMarker = j;
                s.MarkerKind[m] = 203;
                s.IsRefPhiMarker = true;
                break;
            }
    }
    const bool placed = kind == 200 || kind == 203;
    for (int32_t t = 1; t <= 6; ++t) {
        if (!RadarQualifyingTrace(t)) continue;
        if (placed && angleOf) s.MarkerFreq[m] = angleOf(t);
        UpdateMarkerVisibilities(t);
    }
    Display.RedrawRequested = true;
    return true;
}

bool AddOpeningAngleMarkers() {
    int32_t t0 = 0;
    for (int32_t t = 1; t <= 6 && !t0; ++t)
        if (RadarQualifyingTrace(t)) t0 = t;
    if (!t0) return false;
    const int32_t m = FirstFreeMarker();
    if (m == 0 || m > MaxMarkers - 3) {
        ShowMarkerLimitMessage();
        return false;
    }
    TTraceState& s = Traces;
    s.MarkerBWLevel = s.YPerDiv[t0];
    FormatTraceValue(t0, s.MarkerBWLevel, "%5f", s.MarkerBWLevelStr);
    const int32_t kinds[4] = {202, 221, 222, 223};
    for (int32_t i = 0; i < 4; ++i) {
        s.MarkerEnabled[m + i] = true;
        s.MarkerKind[m + i] = kinds[i];
    }
    for (int32_t t = 1; t <= 6; ++t)
        if (RadarQualifyingTrace(t)) UpdateMarkerVisibilities(t);
    Display.RedrawRequested = true;
    return true;
}

void DragRadarMarker(int32_t t, int32_t m, int32_t dx, int32_t width) {
    if (!ValidTrace(t) || !ValidMarker(m)) return;
    double a = Traces.DragStartValue +
               double(dx) / std::max(width, 1) * (Traces.AngStop[t] - Traces.AngStart[t]) * DegPerRad;
    double lo, hi;
    AngleRange(t, lo, hi);
    a = std::clamp(a, lo, hi);
    Traces.MarkerFreq[m] = a;
    Display.RedrawRequested = true;
}

// ---- Frequency transfer ----------------------------------------------------------------------

double MarkerTransferFrequency(double f) { return std::round(f * 10) / 10; }

bool FrequencyItemsOffered(int32_t m) { return ValidMarker(m) && Traces.MarkerKind[m] <= 50; }

}  // namespace quib
