// display/traces/MarkerModel.cpp
#include "display/traces/MarkerModel.h"

#include "core/NumberFormat.h"
#include "core/TraceLabels.h"
#include "display/diagrams/DisplayFlags.h"
#include "display/traces/MarkerView.h"
#include "measure/FrequencyMapping.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <vector>

namespace quib {

namespace {

bool ValidTrace(int32_t t) { return t >= 1 && t <= 6; }
bool ValidMarker(int32_t m) { return m >= 1 && m <= MaxMarkers; }

// Kinds of each level group in slot order.
std::vector<int32_t> GroupKinds(TLevelGroup group) {
    switch (group) {
    case TLevelGroup::Bandpass: return {2, 21, 22, 23};
    case TLevelGroup::MaxLeftDown: return {2, 24};
    case TLevelGroup::MaxRightDown: return {2, 25};
    case TLevelGroup::Bandstop: return {4, 31, 32, 33};
    case TLevelGroup::MinLeftUp: return {4, 34};
    case TLevelGroup::MinRightUp: return {4, 35};
    case TLevelGroup::AbsoluteLeft: return {36};
    case TLevelGroup::AbsoluteRight: return {37};
    }
    return {};
}

// The first free slot when Count consecutive slots fit from it, else 0.
int32_t FreeSlotsFor(int32_t count) {
    const int32_t m = FirstFreeMarker();
    if (m == 0 || m + count - 1 > MaxMarkers) return 0;
    return m;
}

// A new marker in slot m, drawn on every trace but those showing their own time-domain view.
void TakeSlot(int32_t m, int32_t kind) {
    Traces.MarkerEnabled[m] = true;
    Traces.MarkerKind[m] = kind;
}

void FinishCommand() { Display.RedrawRequested = true; }

// The lowest free slot for a single marker; 0 after the limit message when none is free.
int32_t FreeSlotOrLimitMessage() {
    const int32_t m = FirstFreeMarker();
    if (m == 0) ShowMarkerLimitMessage();
    return m;
}

// The marker at the press position: its axis fraction, and its frequency, or in a zero-span
// sweep its point position over the whole sweep. Written once per trace that takes frequency
// markers, so a marker added while every trace shows its time-domain view keeps its old x.
void PlaceAtPress(int32_t m, int32_t mouseX, int32_t diagramWidth) {
    for (int32_t t = 1; t <= 6; ++t) {
        if (IsTimeDomainTrace(t)) continue;
        const double pos = double(mouseX) / std::max(diagramWidth, 1);
        Traces.MarkerPos[m] = pos;
        if (Display.DispFStart != Display.DispFStop || Sweep.SweepType == 3)
            Traces.MarkerFreq[m] = FractionToFrequency(pos);
        else
            Traces.MarkerFreq[m] = pos * (Sweep.NumPoints - 1);
        UpdateMarkerVisibilities(t);
    }
}

void RefreshSymbolsOfNonTimeTraces() {
    for (int32_t t = 1; t <= 6; ++t)
        if (!IsTimeDomainTrace(t)) UpdateMarkerVisibilities(t);
}

// A reference candidate of a frequency delta marker: a normal, search or level marker.
bool FrequencyReferenceKind(int32_t kind) { return kind != 3 && kind < 100; }

// Marker From moves to slot To with what the drawing wrote for it; its axis fraction and x text
// stay, the next redraw writes them again.
void ShiftMarkerDown(int32_t from, int32_t to) {
    TTraceState& s = Traces;
    s.MarkerFreq[to] = s.MarkerFreq[from];
    s.MarkerEnabled[to] = s.MarkerEnabled[from];
    s.MarkerKind[to] = s.MarkerKind[from];
    for (int32_t t = 1; t <= 6; ++t) {
        s.MarkerSymbols[t][to].Visible = s.MarkerSymbols[t][from].Visible;
        s.MarkerValueText[t][to] = s.MarkerValueText[t][from];
        s.MarkerDeltaText[t][to] = s.MarkerDeltaText[t][from];
        s.MarkerRe[t][to] = s.MarkerRe[t][from];
        s.MarkerIm[t][to] = s.MarkerIm[t][from];
        s.MarkerData[t][to] = s.MarkerData[t][from];
    }
}

}  // namespace

int32_t FirstFreeMarker() {
    for (int32_t m = 1; m <= MaxMarkers; ++m)
        if (!Traces.MarkerEnabled[m]) return m;
    return 0;
}

int32_t HighestMarkerInUse() {
    for (int32_t m = MaxMarkers; m >= 1; --m)
        if (Traces.MarkerEnabled[m]) return m;
    return 0;
}

bool MarkerSymbolAllowed(int32_t trace, int32_t marker) {
    if (!ValidTrace(trace) || !ValidMarker(marker)) return false;
    if (!Traces.TraceEnabled[trace] || !Traces.TraceMarkersEnabled[trace] || !Traces.MarkerEnabled[marker]) return false;
    const int32_t kind = Traces.MarkerKind[marker];
    if (IsTimeDomainTrace(trace)) return IsTimeMarkerKind(kind);
    const int32_t format = Traces.DisplayType[trace];
    if (format == 25 || format == 26) return IsRadarMarkerKind(kind) && Display.RadarShown;
    if (format == 27) return false;
    return IsFrequencyMarkerKind(kind) && Display.FreqShown;
}

void UpdateMarkerVisibility(int32_t trace, int32_t marker) {
    if (!ValidTrace(trace) || !ValidMarker(marker)) return;
    Traces.MarkerSymbols[trace][marker].Visible = MarkerSymbolAllowed(trace, marker);
}

void UpdateMarkerVisibilities(int32_t trace) {
    for (int32_t m = 1; m <= MaxMarkers; ++m) UpdateMarkerVisibility(trace, m);
}

bool IsRadarMarkerShown(int32_t trace, int32_t marker) {
    if (!ValidTrace(trace) || !ValidMarker(marker)) return false;
    const int32_t format = Traces.DisplayType[trace];
    const int32_t kind = Traces.MarkerKind[marker];
    return Traces.TraceEnabled[trace] && (format == 25 || format == 26) && Traces.MarkerEnabled[marker] &&
           kind >= 200 && kind <= 299;
}

bool AddMarker(int32_t mouseX, int32_t diagramWidth) {
    const int32_t m = FreeSlotOrLimitMessage();
    if (m == 0) return false;
    TakeSlot(m, 0);
    PlaceAtPress(m, mouseX, diagramWidth);
    FinishCommand();
    return true;
}

bool AddDeltaMarker(int32_t mouseX, int32_t diagramWidth) {
    const int32_t m = FreeSlotOrLimitMessage();
    if (m == 0) return false;
    TakeSlot(m, 0);
    Traces.RefMarker = 1;
    if (m > 1) {
        int32_t j = m - 1;
        while (j >= 1 && !FrequencyReferenceKind(Traces.MarkerKind[j])) --j;
        if (j >= 1) {
            Traces.RefMarker = j;
            Traces.MarkerKind[m] = 3;
            Traces.IsRefMarker = true;
        }
    }
    PlaceAtPress(m, mouseX, diagramWidth);
    FinishCommand();
    return true;
}

bool AddSearchMarker(int32_t kind) {
    if (kind != 2 && kind != 4 && kind != 5) return false;
    const int32_t m = FreeSlotOrLimitMessage();
    if (m == 0) return false;
    TakeSlot(m, kind);
    RefreshSymbolsOfNonTimeTraces();
    FinishCommand();
    return true;
}

bool AddLevelMarkers(TLevelGroup group) {
    const std::vector<int32_t> kinds = GroupKinds(group);
    const int32_t first = FreeSlotsFor(int32_t(kinds.size()));
    if (first == 0) {
        ShowMarkerLimitMessage();
        return false;
    }
    // The level comes from the lowest trace that carries frequency markers on a value scale.
    int32_t trace = 0;
    for (int32_t t = 1; t <= 6 && trace == 0; ++t)
        if (Traces.TraceEnabled[t] && Traces.TraceMarkersEnabled[t] && Traces.DisplayType[t] != 1 &&
            !IsTimeDomainTrace(t))
            trace = t;
    if (trace == 0) return false;
    const double division = Traces.YPerDiv[trace];
    TTraceState& s = Traces;
    switch (group) {
    case TLevelGroup::Bandpass:
        s.MarkerBWLevel = division;
        FormatTraceValue(trace, s.MarkerBWLevel, "%5f", s.MarkerBWLevelStr);
        break;
    case TLevelGroup::MaxLeftDown: s.MarkerDownLLevel = division; break;
    case TLevelGroup::MaxRightDown: s.MarkerDownRLevel = division; break;
    case TLevelGroup::Bandstop:
        s.MarkerBNLevel = division;
        FormatTraceValue(trace, s.MarkerBNLevel, "%5f", s.MarkerBNLevelStr);
        break;
    case TLevelGroup::MinLeftUp: s.MarkerUpLLevel = division; break;
    case TLevelGroup::MinRightUp: s.MarkerUpRLevel = division; break;
    case TLevelGroup::AbsoluteLeft:
    case TLevelGroup::AbsoluteRight: s.MarkerAbsLevel = -division; break;
    }
    for (size_t i = 0; i < kinds.size(); ++i) TakeSlot(first + int32_t(i), kinds[i]);
    RefreshSymbolsOfNonTimeTraces();
    FinishCommand();
    return true;
}

void RemoveMarker(int32_t pos) {
    // A press below the last caption line names a free slot; it must not remove anything.
    if (!ValidMarker(pos) || !Traces.MarkerEnabled[pos]) return;
    const int32_t last = HighestMarkerInUse();
    const auto kind = [](int32_t m) { return ValidMarker(m) ? Traces.MarkerKind[m] : -1; };
    const auto inUse = [](int32_t m) { return ValidMarker(m) && Traces.MarkerEnabled[m]; };
    int32_t count = 1;
    // The group of the marker: its first slot and its size.
    int32_t k = kind(pos);
    if (k == 2 && inUse(pos + 1) && kind(pos + 1) == 21) count = 4;
    else if (k == 2 && inUse(pos + 1) && (kind(pos + 1) == 24 || kind(pos + 1) == 25)) count = 2;
    else if (k >= 21 && k <= 23) { pos -= k - 20; count = 4; }
    else if (k == 24 || k == 25) { pos -= 1; count = 2; }
    k = kind(pos);
    if (k == 4 && inUse(pos + 1) && kind(pos + 1) == 31) count = 4;
    else if (k == 4 && inUse(pos + 1) && (kind(pos + 1) == 34 || kind(pos + 1) == 35)) count = 2;
    else if (k >= 31 && k <= 33) { pos -= k - 30; count = 4; }
    else if (k == 34 || k == 35) { pos -= 1; count = 2; }
    k = kind(pos);
    if (k == 202 && inUse(pos + 1) && kind(pos + 1) == 221) count = 4;
    else if (k >= 221 && k <= 223) { pos -= k - 220; count = 4; }
    // A group cut off at slot 1 (only an edited settings file makes one): remove what is there.
    if (pos < 1) {
        count += pos - 1;
        pos = 1;
    }
    for (int32_t m = pos + count; m <= last; ++m) ShiftMarkerDown(m, m - count);
    for (int32_t i = 0; i < count; ++i) ClearLastMarker();
    RepairDeltaReference();
}

void ClearLastMarker() {
    const int32_t m = HighestMarkerInUse();
    if (m != 0) {
        Traces.MarkerEnabled[m] = false;
        for (int32_t t = 1; t <= 6; ++t) Traces.MarkerSymbols[t][m].Visible = false;
    }
    ShowMarkerStatus("");
    Traces.TrackedMarker = -1;
    FinishCommand();
}

void ClearAllMarkers() {
    TTraceState& s = Traces;
    for (int32_t m = 1; m <= MaxMarkers; ++m) {
        s.MarkerEnabled[m] = false;
        s.MarkerKind[m] = 0;
        for (int32_t t = 1; t <= 6; ++t) {
            s.MarkerSymbols[t][m].Visible = false;
            s.RadarDragSymbols[t][m].Visible = false;
            s.MarkerValueText[t][m].clear();
            s.MarkerDeltaText[t][m].clear();
        }
    }
    s.IsRefMarker = false;
    s.IsRefPhiMarker = false;
    ShowMarkerStatus("");
    s.TrackedMarker = -1;
    FinishCommand();
}

void RepairDeltaReference() {
    int32_t a = 0;
    for (int32_t m = 1; m <= MaxMarkers; ++m)
        if (Traces.MarkerEnabled[m] && Traces.MarkerKind[m] == 3) a = m;
    if (a == 0) return;
    if (a == 1) {
        Traces.MarkerKind[1] = 0;
        return;
    }
    if (Traces.RefMarker < a) return;
    int32_t i = a - 1;
    while (i >= 1 && !FrequencyReferenceKind(Traces.MarkerKind[i])) --i;
    if (i >= 1) Traces.RefMarker = i;
    else Traces.MarkerKind[a] = 0;
}

int32_t CaptionLineMarker(int32_t mouseY, int32_t captionHeight) {
    const int32_t n = HighestMarkerInUse();
    if (n == 0) return 0;
    const int32_t row = captionHeight / n;
    if (row <= 0 || mouseY < 0) return 0;
    const int32_t line = mouseY / row + 1;
    return line <= n ? line : 0;
}

TMarkerWindowRequest MarkerDoubleClick(int32_t trace, int32_t marker) {
    TMarkerWindowRequest r;
    if (!ValidTrace(trace) || !ValidMarker(marker)) return r;
    const int32_t kind = Traces.MarkerKind[marker];
    r.Trace = trace;
    r.Marker = marker;
    if (kind >= 100 && kind < 110) {
        r.Window = TMarkerWindowRequest::TimeMarker;
        r.EditEnabled = kind == 100;
    } else if (kind < 50) {
        r.Window = TMarkerWindowRequest::MarkerReadout;
        r.EditEnabled = kind == 0;
    }
    return r;
}

std::string MarkerLimitText() {
    return "Cannot add new marker! Maximum number of markers (" + IntToStr(MaxMarkers) + ") reached!";
}

void ShowMarkerLimitMessage() { ShowMarkerStatus(MarkerLimitText()); }

void SetMarkerFrequency(int32_t marker, double f) {
    if (!ValidMarker(marker)) return;
    Traces.MarkerFreq[marker] = f;
    Traces.MarkerPos[marker] = FrequencyToAxisFraction(f);
    Display.RedrawRequested = true;
}

void SetMarkerPoint(int32_t marker, int32_t point) {
    if (!ValidMarker(marker) || point < 0 || point >= Sweep.NumPoints) return;
    if (Display.DispFStart == Display.DispFStop && Sweep.SweepType != 3) {
        // Zero span: the x value is the point position itself.
        Traces.MarkerFreq[marker] = point;
        Traces.MarkerPos[marker] = double(point) / std::max(Sweep.NumPoints - 1, 1);
        Display.RedrawRequested = true;
        return;
    }
    SetMarkerFrequency(marker, PointToFrequency(point));
}

void ResetMarkerSymbols() {
    for (int32_t t = 1; t <= 6; ++t)
        for (int32_t m = 1; m <= MaxMarkers; ++m) {
            // The parking place of a symbol until a drawing places it.
            const TMarkerSymbol parked{false, 20 * t + 100, 30 * m + 100};
            Traces.MarkerSymbols[t][m] = parked;
            Traces.RadarDragSymbols[t][m] = parked;
        }
}

}  // namespace quib
