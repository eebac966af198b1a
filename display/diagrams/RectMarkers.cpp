// display/diagrams/RectMarkers.cpp
// The markers of the rectangular diagram: the searches, the values at the marker points, the
// symbols' places and the readout texts. Chart markers are in ChartMarkers.cpp.
#include "display/diagrams/MarkerPlacement.h"

#include "core/ComplexMath.h"
#include "core/Conversions.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/TraceLabels.h"
#include "display/diagrams/MarkerSymbols.h"
#include "display/traces/MarkerModel.h"
#include "measure/FrequencyMapping.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace quib {

namespace {

// Indices of the search-done flags.
enum TSearchFlag : size_t {
    SearchMax = 0,
    SearchMin = 1,
    SearchZero = 2,
    SearchAbsLeft = 3,
    SearchAbsRight = 4,
    // 5..12: the edge kinds 21, 22, 24, 25, 31, 32, 34, 35
    SearchTimeMax = 13,
};

[[noreturn]] void RangeError(const char* what) { throw std::range_error(what); }

void CheckTrace(int32_t t) {
    if (t < 1 || t > 6) RangeError("trace outside 1..6");
}

// The displayed axis has no span: its x values are sweep-point positions and its texts times.
bool ZeroSpan() { return Display.DispFStart == Display.DispFStop && Sweep.SweepType != 3; }

// The edge kinds: their flag, whether they start from the maximum, their level and their walk.
struct TEdgeRule {
    size_t Flag;
    bool FromMaximum;
    double TTraceState::*Level;
    bool Left;
};
bool EdgeRule(int32_t kind, TEdgeRule& rule) {
    switch (kind) {
    case 21: rule = {5, true, &TTraceState::MarkerBWLevel, true}; return true;
    case 22: rule = {6, true, &TTraceState::MarkerBWLevel, false}; return true;
    case 24: rule = {7, true, &TTraceState::MarkerDownLLevel, true}; return true;
    case 25: rule = {8, true, &TTraceState::MarkerDownRLevel, false}; return true;
    case 31: rule = {9, false, &TTraceState::MarkerBNLevel, true}; return true;
    case 32: rule = {10, false, &TTraceState::MarkerBNLevel, false}; return true;
    case 34: rule = {11, false, &TTraceState::MarkerUpLLevel, true}; return true;
    case 35: rule = {12, false, &TTraceState::MarkerUpRLevel, false}; return true;
    default: return false;
    }
}

// The x text of a frequency marker from its x value.
void WritePositionText(int32_t m) {
    const TTraceState& s = Traces;
    const int32_t kind = s.MarkerKind[m];
    const double f = s.MarkerFreq[m];
    std::string text = IntToStr(m);
    std::string indicator;
    switch (kind) {
    case 2: indicator = std::string(1, s.MaxChar); break;
    case 4: indicator = std::string(1, s.MinChar); break;
    case 5: indicator = "+"; break;
    case 36: indicator = std::string(1, s.LeftChar); break;
    case 37: indicator = std::string(1, s.RightChar); break;
    default: break;
    }
    // Appended piece by piece: the texts differ only in their separators.
    const bool time = ZeroSpan() && (kind == 0 || kind == 3 || !indicator.empty());
    if (indicator.empty()) {
        text += time ? ": T=" : ": ";
    } else {
        text += indicator;
        text += time ? ": T=" : " ";
    }
    text += time ? FormatSeconds(f) : FreqToStr(f);
    Traces.MarkerXText[m] = text;
}

// The value text of trace t at marker m, and a delta marker's difference to its reference.
void WriteValueTexts(int32_t t, int32_t m, bool delta, int32_t reference) {
    TTraceState& s = Traces;
    if (!FormatTraceValue(t, s.MarkerIm[t][m], "%11f", s.MarkerValueText[t][m]))
        RangeError("display format or prefix step outside the tables");
    if (!delta) return;
    if (reference < 1 || reference > MaxMarkers) RangeError("reference marker outside 1..12");
    FormatTraceValue(t, s.MarkerIm[t][m] - s.MarkerIm[t][reference], "%11f", s.MarkerDeltaText[t][m]);
}

// D0 + F (D1 - D0), each part left as it was where the arithmetic faults.
void InterpolateData(const TComplex& d0, const TComplex& d1, double f, TComplex& out) {
    TComplex step;
    SubComplex(d1, d0, step);
    ScaleComplex(step, f, step);
    AddComplex(d0, step, out);
}

// Height of the value above the bottom edge in divisions, clamped to the scale; False when it
// cannot be computed (a zero value per division, a value that is not a number).
bool ScaleDivisions(int32_t t, double value, double& u) {
    u = (value - Traces.YRefLevel[t]) / Traces.YPerDiv[t] + Traces.YRefPos[t];
    if (!std::isfinite(u)) return false;
    u = std::min(std::max(u, 0.0), double(Display.yDivs));
    return true;
}

}  // namespace

double TMarkerPlacement::V(int32_t d) const {
    const TFloatArray& values = Data.DispValues();
    const int64_t i = int64_t(Display.ZoomStartIndex) + d;
    if (i < 0 || i >= int64_t(values.size())) RangeError("display index beyond the plotted values");
    return values[size_t(i)];
}

TComplex TMarkerPlacement::DataAt(int32_t trace, int32_t p) const {
    const int64_t n = Sweep.NumPoints;
    const int64_t i = int64_t(Traces.TraceType[trace]) * n + p;
    if (p < 0 || p >= n || Traces.TraceType[trace] < 0 || i >= int64_t(Sweep.DataSpaces.size()))
        RangeError("point beyond the trace's data space");
    return Sweep.DataSpaces[size_t(i)];
}

void TMarkerPlacement::BeginXYPass(const QRect& box) {
    RectBox = box;
    Traces.MarkerSearch.MarkerSearchDone.fill(false);
}

void TMarkerPlacement::EndXYPass() { ShowMarkerDragStatus(); }

void TMarkerPlacement::DrawTraceMarkersXY(int32_t trace) {
    CheckTrace(trace);
    if (!Traces.TraceMarkersEnabled[trace]) return;
    // Ascending: a group's extreme is searched before its edges and centre.
    for (int32_t m = 1; m <= MaxMarkers; ++m)
        if (Traces.MarkerEnabled[m]) DrawMarkerXY(trace, m);
}

void TMarkerPlacement::DrawMarkerXY(int32_t trace, int32_t marker) {
    CheckTrace(trace);
    if (marker < 1 || marker > MaxMarkers) RangeError("marker outside 1..12");
    switch (Traces.MarkerKind[marker]) {
    case 0:
    case 3:
        WritePositionText(marker);
        PlacePositionGroup(trace, marker, MarkerAxisPosition(marker));
        break;
    case 2: PlaceExtreme(trace, marker, true); break;
    case 4: PlaceExtreme(trace, marker, false); break;
    case 5:
    case 36:
    case 37: PlaceCrossing(trace, marker); break;
    case 21: case 22: case 24: case 25:
    case 31: case 32: case 34: case 35: PlaceEdge(trace, marker); break;
    case 23:
    case 33: PlaceCentre(trace, marker); break;
    default: break;  // time-domain and radar markers have their own placement
    }
}

double TMarkerPlacement::MarkerAxisPosition(int32_t marker) const {
    const int32_t n = Sweep.NumPoints;
    const double fraction = Traces.MarkerPos[marker];
    if (Sweep.SweepType == 3) {
        // The drawing has just set the fraction on the displayed axis from the marker's
        // frequency, so while zoomed it counts the displayed points, not the whole sweep.
        if (Display.ZoomActive)
            return std::min(std::max(fraction * (Display.DispPoints - 1), 0.0), double(Display.DispPoints - 1));
        return (n - 1) * fraction;
    }
    if (ZeroSpan()) return std::max(0.0, std::min(Traces.MarkerFreq[marker], double(n - 1)));
    return FrequencyToAxisIndex(Traces.MarkerFreq[marker]);
}

void TMarkerPlacement::InterpolateMarkerValue(int32_t trace, int32_t marker, double pos) {
    const int32_t i = int32_t(pos);
    const int32_t p = Display.ZoomStartIndex + i;
    TTraceState& s = Traces;
    if (p == Sweep.NumPoints - 1) {
        s.MarkerIm[trace][marker] = V(i);
        s.MarkerData[trace][marker] = DataAt(trace, p);
        return;
    }
    const double f = pos - i;
    const double v0 = V(i), v1 = V(i + 1);
    s.MarkerIm[trace][marker] = v0 + f * (v1 - v0);
    InterpolateData(DataAt(trace, p), DataAt(trace, p + 1), f, s.MarkerData[trace][marker]);
}

void TMarkerPlacement::PlaceXY(int32_t trace, int32_t marker, double pos, double value) {
    TMarkerSymbol& symbol = Traces.MarkerSymbols[trace][marker];
    const int32_t kind = Traces.MarkerKind[marker];
    const int32_t width = Display.MarkerSymbolWidth;
    symbol.Visible = true;
    const double x = pos * RectBox.width() / std::max(Display.DispPoints - 1, 1);
    if (std::isfinite(x)) symbol.Left = RectBox.left() + SafeRound(x) - width / 2;
    else if (kind != 0) RangeError("marker position cannot be computed");
    double u = 0;
    if (!ScaleDivisions(trace, value, u)) {
        // These kinds keep the symbol's height when the value has no place on the scale.
        if (kind == 4 || kind == 5 || kind == 36 || kind == 37) return;
        RangeError("value per division of zero");
    }
    const double top = RectBox.top() + RectBox.height() * (1 - u / Display.yDivs) - MarkerSymbolSize().height();
    if (std::isfinite(top)) symbol.Top = SafeRound(top);
    else if (kind != 0) RangeError("no vertical divisions");
}

void TMarkerPlacement::ValueTexts(int32_t trace, int32_t marker) {
    const bool delta = Traces.MarkerKind[marker] == 3 && Traces.IsRefMarker;
    WriteValueTexts(trace, marker, delta, Traces.RefMarker);
}

void TMarkerPlacement::PlacePositionGroup(int32_t trace, int32_t marker, double pos) {
    const int64_t i = SafeTrunc(pos);
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        RangeError("marker position beyond the integer range");
    if (i < 0 || i > Display.DispPoints - 1) {
        // Outside the displayed points: hidden, the last value and texts stay.
        Traces.MarkerSymbols[trace][marker].Visible = false;
        return;
    }
    InterpolateMarkerValue(trace, marker, pos);
    PlaceXY(trace, marker, pos, Traces.MarkerIm[trace][marker]);
    ValueTexts(trace, marker);
}

void TMarkerPlacement::PlaceExtreme(int32_t trace, int32_t marker, bool maximum) {
    TMarkerSearchState& search = Traces.MarkerSearch;
    const size_t flag = maximum ? SearchMax : SearchMin;
    if (!search.MarkerSearchDone[flag]) {
        double best = maximum ? -5e300 : 5e300;
        int32_t index = 0;
        for (int32_t d = 0; d < Display.DispPoints; ++d) {
            const double v = V(d);
            // Strict: the lowest display index wins a tie.
            if (maximum ? v > best : v < best) {
                best = v;
                index = d;
            }
        }
        (maximum ? search.MaxSearchIndex : search.MinSearchIndex) = index;
        search.MarkerSearchDone[flag] = true;
    }
    const int32_t d = maximum ? search.MaxSearchIndex : search.MinSearchIndex;
    const int32_t p = Display.ZoomStartIndex + d;
    Traces.MarkerFreq[marker] = ZeroSpan() ? double(p) : PointToFrequency(p);
    WritePositionText(marker);
    Traces.MarkerIm[trace][marker] = V(d);
    Traces.MarkerData[trace][marker] = DataAt(trace, p);
    PlaceXY(trace, marker, d, Traces.MarkerIm[trace][marker]);
    ValueTexts(trace, marker);
}

void TMarkerPlacement::PlaceCrossing(int32_t trace, int32_t marker) {
    TMarkerSearchState& search = Traces.MarkerSearch;
    const int32_t kind = Traces.MarkerKind[marker];
    const size_t flag = kind == 5 ? SearchZero : kind == 36 ? SearchAbsLeft : SearchAbsRight;
    int32_t& index = kind == 5 ? search.ZeroCrossIndex : kind == 36 ? search.AbsLeftIndex : search.AbsRightIndex;
    double& fraction = kind == 5 ? search.ZeroCrossFraction : kind == 36 ? search.AbsLeftFraction : search.AbsRightFraction;
    if (!search.MarkerSearchDone[flag]) {
        const double level = kind == 5 ? 0 : Traces.MarkerAbsLevel;
        int32_t foundIndex = 0;
        double foundFraction = 0;
        const auto crosses = [&](int32_t d) {
            const double v0 = V(d), v1 = V(d + 1);
            const double a = v0 - level, b = v1 - level;
            if (!(a * b <= 0)) return false;
            foundIndex = d;
            // A value exactly on the level: a = 0 stays on point d, b = 0 reaches d + 1.
            foundFraction = v0 == v1 ? 0 : a / (a - b);
            return true;
        };
        const int32_t last = Display.DispPoints - 2;
        if (kind == 37) {
            for (int32_t d = last; d >= 0; --d)
                if (crosses(d)) break;
        } else {
            for (int32_t d = 0; d <= last; ++d)
                if (crosses(d)) break;
        }
        index = foundIndex;
        fraction = foundFraction;
        search.MarkerSearchDone[flag] = true;
        if (kind != 5) Traces.CaptionTrace = trace;
    }
    const int32_t z = Display.ZoomStartIndex;
    Traces.MarkerFreq[marker] = ZeroSpan() ? double(z + index) : PointToFrequency(z + index + fraction);
    WritePositionText(marker);
    const double v0 = V(index), v1 = V(index + 1);
    Traces.MarkerIm[trace][marker] = v0 + fraction * (v1 - v0);
    Traces.MarkerData[trace][marker] = DataAt(trace, z + index);
    PlaceXY(trace, marker, index + fraction, Traces.MarkerIm[trace][marker]);
    ValueTexts(trace, marker);
}

void TMarkerPlacement::PlaceEdge(int32_t trace, int32_t marker) {
    TEdgeRule rule{};
    EdgeRule(Traces.MarkerKind[marker], rule);
    TMarkerSearchState& search = Traces.MarkerSearch;
    if (!search.MarkerSearchDone[rule.Flag]) {
        const int32_t start = rule.FromMaximum ? search.MaxSearchIndex : search.MinSearchIndex;
        const double extreme = V(start);
        const double offset = Traces.*rule.Level;
        const double level = rule.FromMaximum ? extreme - offset : extreme + offset;
        const auto beyond = [&](double v) { return rule.FromMaximum ? v > level : v < level; };
        const int32_t z = Display.ZoomStartIndex;
        double x;
        if (rule.Left) {
            int32_t j = start;
            while (j > 0 && beyond(V(j))) --j;
            x = z + j;
            if (j > 0) {
                // The straight line between the first point past the level and its neighbour
                // towards the extreme.
                const double crossing = z + j + (level - V(j)) / (V(j + 1) - V(j));
                if (std::isfinite(crossing)) x = crossing;
            }
        } else {
            int32_t k = start;
            while (k < Display.DispPoints - 1 && beyond(V(k))) ++k;
            --k;
            if (k >= 0 && k < Display.DispPoints - 2) {
                x = z + k;
                const double crossing = z + k + (level - V(k)) / (V(k + 1) - V(k));
                if (std::isfinite(crossing)) x = crossing;
            } else {
                x = std::max(z + k, 0);
            }
        }
        Traces.MarkerFreq[marker] = PointToFrequency(x);
        WritePositionText(marker);
        search.MarkerSearchDone[rule.Flag] = true;
        Traces.CaptionTrace = trace;
    }
    const double pos =
        Display.DispFStart == Display.DispFStop ? 0.5 : FrequencyToAxisIndex(Traces.MarkerFreq[marker]);
    PlacePositionGroup(trace, marker, pos);
}

void TMarkerPlacement::PlaceCentre(int32_t trace, int32_t marker) {
    if (marker < 3) RangeError("a centre marker needs the two edges below it");
    double& f = Traces.MarkerFreq[marker];
    const double f1 = Traces.MarkerFreq[marker - 1], f2 = Traces.MarkerFreq[marker - 2];
    if (Sweep.SweepType == 2) {
        // Edges of opposite sign have no geometric mean: the centre stays.
        const double mean = std::sqrt(f1 * f2);
        if (std::isfinite(mean)) f = mean;
    } else {
        f = (f1 + f2) * 0.5;
    }
    WritePositionText(marker);
    const double pos = Display.DispFStart == Display.DispFStop ? 0.5 : FrequencyToAxisIndex(f);
    PlacePositionGroup(trace, marker, pos);
}

void TMarkerPlacement::DrawTimeMarkers(int32_t trace) {
    CheckTrace(trace);
    TTraceState& s = Traces;
    TMarkerSearchState& search = s.MarkerSearch;
    const TFloatArray& values = Data.DispValues();
    const int32_t n = Sweep.NumPoints;
    const double t0 = Display.TStart, t1 = Display.TStop;
    const auto value = [&](int32_t k) {
        if (k < 0 || size_t(k) >= values.size()) RangeError("point beyond the plotted values");
        return values[size_t(k)];
    };
    const auto pointOfTime = [&](double t) { return t0 == t1 ? 0.5 : (t - t0) / (t1 - t0) * (n - 1); };
    for (int32_t m = 1; m <= MaxMarkers; ++m) {
        if (!s.MarkerEnabled[m]) continue;
        const int32_t kind = s.MarkerKind[m];
        double x = 0;
        int32_t k = 0;
        if (kind == 100) {
            s.MarkerXText[m] = IntToStr(m) + ": " + TimeValueToStr(s.MarkerFreq[m]);
            x = std::min(std::max(pointOfTime(s.MarkerFreq[m]), 0.0), double(std::max(n - 1, 0)));
            k = int32_t(x);
        } else if (kind == 102) {
            if (!search.MarkerSearchDone[SearchTimeMax]) {
                double best = -5e300;
                int32_t index = 0;
                for (int32_t i = 0; i < n; ++i)
                    if (value(i) > best) {
                        best = value(i);
                        index = i;
                    }
                search.TimeMaxIndex = index;
                search.MarkerSearchDone[SearchTimeMax] = true;
            }
            k = search.TimeMaxIndex;
            x = k;
            const double time = t0 + double(k) / std::max(n - 1, 1) * (t1 - t0);
            s.MarkerFreq[m] = time;
            s.MarkerXText[m] = IntToStr(m) + std::string(1, s.MaxChar) + " " + TimeValueToStr(time);
        } else if (kind == 103) {
            x = pointOfTime(s.MarkerFreq[m]);
            const int64_t whole = SafeTrunc(x);
            if (whole < 0 || whole > n - 1) {
                s.MarkerSymbols[trace][m].Visible = false;
                continue;
            }
            k = int32_t(whole);
        } else {
            continue;
        }
        TMarkerSymbol& symbol = s.MarkerSymbols[trace][m];
        symbol.Visible = s.TraceMarkersEnabled[trace];
        if (kind == 102 || k == n - 1) {
            s.MarkerIm[trace][m] = value(k);
            s.MarkerData[trace][m] = DataAt(trace, k);
        } else {
            const double f = x - k;
            s.MarkerIm[trace][m] = value(k) + f * (value(k + 1) - value(k));
            InterpolateData(DataAt(trace, k), DataAt(trace, k + 1), f, s.MarkerData[trace][m]);
        }
        symbol.Left = SafeRound(RectBox.width() * x / std::max(n - 1, 1)) + RectBox.left() -
                      Display.MarkerSymbolWidth / 2;
        double u = 0;
        if (!ScaleDivisions(trace, s.MarkerIm[trace][m], u)) RangeError("value per division of zero");
        const double top = (1 - u / Display.yDivs) * RectBox.height() + RectBox.top() - MarkerSymbolSize().height();
        if (!std::isfinite(top)) RangeError("no vertical divisions");
        symbol.Top = SafeRound(top);
        WriteValueTexts(trace, m, kind == 103 && s.IsRefMarker, s.TRefMarker);
    }
}

}  // namespace quib
