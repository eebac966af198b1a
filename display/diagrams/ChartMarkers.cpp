// display/diagrams/ChartMarkers.cpp
// The markers of the chart diagram: Smith and polar traces by frequency, radar traces by angle;
// the Smith readouts and the status line of a dragged marker.
#include "display/diagrams/MarkerPlacement.h"

#include "core/ComplexMath.h"
#include "core/Conversions.h"
#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/TraceLabels.h"
#include "display/diagrams/MarkerSymbols.h"
#include "display/traces/MarkerEditing.h"
#include "display/traces/MarkerModel.h"
#include "display/traces/MarkerView.h"
#include "measure/FrequencyMapping.h"
#include "measure/PlanePoints.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quib {

namespace {

[[noreturn]] void RangeError(const char* what) { throw std::range_error(what); }

const char DegreeSign[] = "\xB0";

// Entry K of a chart array, or the entries K and K + 1 mixed with the fraction F.
TComplex Interpolated(const TComplexArray& a, int64_t k, double f) {
    if (k < 0 || size_t(k) >= a.size()) RangeError("point beyond the chart points");
    if (size_t(k) + 1 == a.size()) return a[size_t(k)];
    const TComplex p = a[size_t(k)], q = a[size_t(k) + 1];
    return {p.Re + f * (q.Re - p.Re), p.Im + f * (q.Im - p.Im)};
}

// "%6f"/"%5f" pair of a complex value: "  0.00+i 0.50", an imaginary part of 0 with "-i".
std::string RectangularText(double re, double im) {
    return Format("%6f", {re}) + (im > 0 ? "+i" + Format("%5f", {im}) : "-i" + Format("%5f", {-im}));
}

// A part of an impedance or admittance: its value split into 1..999 and an SI prefix, rounded
// to three significant digits.
TSIValue RoundedPart(double x) {
    TSIValue v;
    SplitSIPrefix(v, x);
    v.Value = RoundToSignificant(3, v.Value);
    return v;
}

}  // namespace

void FormatSmithMarkerValue(int32_t mode, std::string& text, double re, double im) {
    if (mode == 0) {
        text = RectangularText(re, im);
        return;
    }
    TComplex z;
    GammaToZ({re, im}, 50, z);
    TComplex value = z;
    std::string unit = "ohm";
    if (mode != 1) {
        value = {};
        DivComplex({1, 0}, z, value);
        unit = "S";
    }
    const TSIValue real = RoundedPart(value.Re);
    const TSIValue imag = RoundedPart(value.Im);
    // Appended piece by piece: GCC 12 warns falsely about string copies from literals here.
    text.assign(1, ' ');
    text += FloatToStr(real.Value);
    text += real.Prefix;
    text += unit;
    text += imag.Value > 0 ? " +i " : " -i ";
    text += FloatToStr(imag.Value > 0 ? imag.Value : -imag.Value);
    text += imag.Prefix;
    text += unit;
}

void TMarkerPlacement::BeginChartPass(const QRect& box) {
    ChartBox = box;
    Traces.MarkerSearch.RadarLeftDone = false;
    Traces.MarkerSearch.RadarRightDone = false;
}

void TMarkerPlacement::EndChartPass() { ShowMarkerDragStatus(); }

// The symbol's corner that puts its tip on the chart point, kept within the chart's box.
static QPoint ChartSymbolCorner(const QRect& box, double re, double im) {
    const int32_t s = Display.MarkerSymbolWidth;
    const int32_t h = MarkerSymbolSize().height();
    const int32_t l = box.left(), t = box.top(), w = box.width(), hh = box.height();
    const int32_t left = std::min(std::max(SafeRound(l - s / 2.0 + w * (1 + re) / 2), l - s / 2), l - s / 2 + w);
    const int32_t top = std::min(std::max(SafeRound(t - h + hh * (1 - im) / 2), t - h), t - h + hh);
    return {left, top};
}

void TMarkerPlacement::PlaceOnChart(int32_t trace, int32_t marker, double re, double im) {
    const QPoint corner = ChartSymbolCorner(ChartBox, re, im);
    TMarkerSymbol& symbol = Traces.MarkerSymbols[trace][marker];
    symbol.Left = corner.x();
    symbol.Top = corner.y();
}

void TMarkerPlacement::PlaceSmithMarkers(int32_t trace) {
    if (trace < 1 || trace > 6) RangeError("trace outside 1..6");
    if (Core.DebugLevel >= 20) WriteDebugLog("placing Smith markers");
    TTraceState& s = Traces;
    const int32_t n = Sweep.NumPoints;
    for (int32_t m = 1; m <= MaxMarkers; ++m) {
        if (!s.MarkerEnabled[m]) continue;
        const double f = s.MarkerFreq[m];
        s.MarkerXText[m] = IntToStr(m) + ": " + FreqToStr(f);
        const double x = Sweep.FStart != Sweep.FStop || Sweep.SweepType == 3 ? FrequencyToPointIndex(f) : 0.5;
        const int64_t k = SafeTrunc(x);
        if (k < 0 || k > n - 1) {
            s.MarkerSymbols[trace][m].Visible = false;
            continue;
        }
        UpdateMarkerVisibility(trace, m);
        TComplex gamma = DataAt(trace, int32_t(k));
        if (k < n - 1) {
            const TComplex next = DataAt(trace, int32_t(k) + 1);
            const double fraction = x - double(k);
            gamma = {gamma.Re + fraction * (next.Re - gamma.Re), gamma.Im + fraction * (next.Im - gamma.Im)};
        }
        s.MarkerRe[trace][m] = gamma.Re;
        s.MarkerIm[trace][m] = gamma.Im;
        s.MarkerData[trace][m] = gamma;
        PlaceOnChart(trace, m, gamma.Re, gamma.Im);
        FormatSmithMarkerValue(s.MarkerSmith, s.MarkerValueText[trace][m], gamma.Re, gamma.Im);
    }
    if (Core.DebugLevel >= 20) WriteDebugLog("Smith markers placed");
}

void TMarkerPlacement::PlacePolarMarkers(int32_t trace, bool memorySource, int32_t format) {
    if (trace < 1 || trace > 6) RangeError("trace outside 1..6");
    const TComplexArray& points = Data.PolarPoints();
    const TComplexArray& values = Data.PolarValues();
    const int64_t count = int64_t(points.size());
    if (count == 0) return;
    TTraceState& s = Traces;
    for (int32_t m = 1; m <= MaxMarkers; ++m) {
        if (!s.MarkerEnabled[m]) continue;
        const double f = s.MarkerFreq[m];
        s.MarkerXText[m] = IntToStr(m) + ": " + FreqToStr(f);
        double x = memorySource ? FrequencyToMemoryIndex(s.TraceType[trace] - 23, f) : FrequencyToPointIndex(f);
        if (!std::isfinite(x)) x = 0.5;
        const int64_t k = SafeTrunc(x);
        // An empty memory gives -1: hidden.
        if (k < 0 || k > count - 1) {
            s.MarkerSymbols[trace][m].Visible = false;
            continue;
        }
        UpdateMarkerVisibility(trace, m);
        const double fraction = x - double(k);
        const TComplex p = Interpolated(points, k, fraction);
        // The renormalised Smith chart prepares no values; its readout is the chart point.
        const TComplex v = format == 23 ? p : Interpolated(values, k, fraction);
        s.MarkerData[trace][m] = v;
        s.MarkerRe[trace][m] = p.Re;
        s.MarkerIm[trace][m] = p.Im;
        PlaceOnChart(trace, m, p.Re, p.Im);
        if (format == 23) {
            s.MarkerValueText[trace][m] = RectangularText(p.Re, p.Im);
        } else if (format == 24) {
            std::string magnitude;
            if (!FormatTraceValue(trace, AbsComplex(v), "%6f", magnitude))
                RangeError("display format or prefix step outside the tables");
            s.MarkerValueText[trace][m] = magnitude + "/" + Format("%5f", {ArgComplexDeg(v)}) + DegreeSign;
        }
    }
}

void TMarkerPlacement::PlaceRadarMarkers(int32_t trace, bool memorySource, int32_t /*format*/) {
    if (trace < 1 || trace > 6) RangeError("trace outside 1..6");
    const TComplexArray& points = Data.PolarPoints();
    const TComplexArray& values = Data.PolarValues();
    const int32_t count = int32_t(std::min(points.size(), values.size()));
    if (count == 0) return;
    TTraceState& s = Traces;
    TMarkerSearchState& search = s.MarkerSearch;
    const auto value = [&](int32_t i) { return values[size_t(std::clamp(i, 0, count - 1))].Re; };
    const auto angleOf = [&](int32_t i) { return InterpolateTraceRange(trace, count, i); };
    // The first extreme: a later equal value does not win.
    const auto extremeIndex = [&](bool maximum) {
        double best = maximum ? -5e300 : 5e300;
        int32_t index = 0;
        for (int32_t i = 0; i < count; ++i)
            if (maximum ? value(i) > best : value(i) < best) {
                best = value(i);
                index = i;
            }
        return index;
    };
    for (int32_t m = 1; m <= MaxMarkers; ++m) {
        if (!IsRadarMarkerShown(trace, m)) continue;
        const int32_t kind = s.MarkerKind[m];
        double& a = s.MarkerFreq[m];
        bool angleText = true;
        switch (kind) {
        case 200:
        case 203:
            break;
        case 202:
            search.RadarMaxIndex = extremeIndex(true);
            a = angleOf(search.RadarMaxIndex);
            break;
        case 204:
            search.RadarMinIndex = extremeIndex(false);
            a = angleOf(search.RadarMinIndex);
            break;
        case 221:
        case 222: {
            const bool left = kind == 221;
            bool& done = left ? search.RadarLeftDone : search.RadarRightDone;
            if (done) {
                angleText = false;
                break;
            }
            // The maximum may come from a trace with more points: the walk stays on this one's.
            int32_t i = std::clamp(search.RadarMaxIndex, 0, count - 1);
            const double level = value(i) - s.MarkerBWLevel;
            if (left) {
                while (value(i) > level && i > 0) --i;
                search.RadarLeftIndex = i;
            } else {
                while (value(i) > level && i < count - 1) ++i;
                search.RadarRightIndex = i;
            }
            a = angleOf(i);
            done = true;
            break;
        }
        case 223:
            // Without two markers below it (an edited settings file) the middle keeps its angle.
            if (m >= 3) a = (s.MarkerFreq[m - 1] + s.MarkerFreq[m - 2]) * 0.5;
            break;
        default:
            continue;
        }
        if (angleText) {
            // A tenth of a degree, an exact half to the even tenth.
            s.MarkerXText[m] = IntToStr(m) + ":  " + FloatToStr(SafeRound(a * 10) / 10.0) + DegreeSign;
        }
        double x = RadarAngleToPointIndex(trace, a);
        if (memorySource) x = x / (Sweep.NumPoints - 1) * (count - 1);
        if (!std::isfinite(x)) x = 0.5;
        // The point index is clamped into the trace's points; so is the position between them.
        x = std::min(std::max(x, 0.0), double(count - 1));
        const int64_t k = SafeTrunc(x);
        const TComplex p = Interpolated(points, k, x - double(k));
        const TComplex v = Interpolated(values, k, x - double(k));
        s.MarkerRe[trace][m] = p.Re;
        s.MarkerIm[trace][m] = p.Im;
        if (kind != 203) s.MarkerData[trace][m] = v;
        const QPoint corner = ChartSymbolCorner(ChartBox, p.Re, p.Im);
        TMarkerSymbol& drag = s.RadarDragSymbols[trace][m];
        TMarkerSymbol& symbol = s.MarkerSymbols[trace][m];
        drag.Left = corner.x();
        drag.Top = corner.y();
        symbol.Top = corner.y();
        // While the drag symbol shows, the ordinary one stays where the press found it.
        if (!drag.Visible) symbol.Left = corner.x();
        symbol.Visible = !drag.Visible && s.TraceMarkersEnabled[trace];
        if (drag.Visible)
            if (TMarkerView* view = MarkerView()) view->UpdateMarkerReadouts();
        if (!FormatTraceValue(trace, v.Re, "%11f", s.MarkerValueText[trace][m]))
            RangeError("display format or prefix step outside the tables");
        if (kind == 203 && s.IsRefPhiMarker) {
            const int32_t r = s.PhiRefMarker;
            if (r < 1 || r > MaxMarkers) RangeError("reference marker outside 1..12");
            FormatTraceValue(trace, v.Re - s.MarkerData[trace][r].Re, "%11f", s.MarkerDeltaText[trace][m]);
        }
    }
}

std::string MarkerStatusText(int32_t n, int32_t m) {
    if (n < 1 || n > 6 || m < 1 || m > MaxMarkers) return {};
    const TTraceState& s = Traces;
    std::string text = "Trace " + IntToStr(n) + " / Marker " + s.MarkerXText[m] + " " + s.MarkerValueText[n][m];
    if (s.DisplayType[n] == 1) {
        std::string impedance;
        FormatImpedanceText(s.MarkerRe[n][m], s.MarkerIm[n][m], s.MarkerFreq[m], impedance);
        text += impedance;
    }
    return text;
}

bool MarkerDragStatusText(std::string& text) {
    const TTraceState& s = Traces;
    if (!s.Dragging || !s.MarkerGrabbed) return false;
    const int32_t n = s.DragTrace, m = s.DragMarker;
    if (n < 1 || n > 6 || m < 1 || m > MaxMarkers) return false;
    const std::string markerText = "Trace " + IntToStr(n) + " / Marker " + s.MarkerXText[m] + " " + s.MarkerValueText[n][m];
    switch (s.MarkerKind[m]) {
    case 0:
    case 3:
    case 200:
    case 203:
        text = MarkerStatusText(n, m);
        return true;
    case 100:
    case 103:
        text = markerText;
        return true;
    // The level markers show their level.
    case 21:
    case 22:
    case 221:
    case 222:
    case 24:
    case 25:
    case 31:
    case 32:
    case 34:
    case 35:
        return BandwidthStatusText(m, n, text);
    default:
        return false;
    }
}

void ShowMarkerDragStatus() {
    std::string text;
    if (MarkerDragStatusText(text)) ShowMarkerStatus(text);
}

}  // namespace quib
