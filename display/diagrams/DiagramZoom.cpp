#include "display/diagrams/DiagramZoom.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "display/diagrams/DiagramGeometry.h"
#include "display/diagrams/DisplayFlags.h"
#include "measure/FrequencyMapping.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

bool ValidTrace(int32_t trace) { return trace >= 1 && trace <= 6; }

void SetScaleFromRange(int32_t trace, double bottom, double top, int32_t divisions) {
    if (!ValidTrace(trace)) return;
    const double perDiv = RoundToDecade(-1, (top - bottom) / divisions);
    Traces.YPerDiv[trace] = perDiv;
    Traces.YRefLevel[trace] = RoundToDecadeOf(bottom + Traces.YRefPos[trace] * perDiv, perDiv / 10);
}

}  // namespace

void SetYScaleFromRange(int32_t trace, double bottom, double top) {
    SetScaleFromRange(trace, bottom, top, Display.yDivs);
}

void SetPolarScaleFromRange(int32_t trace, double bottom, double top) {
    SetScaleFromRange(trace, bottom, top, Display.rDivs);
}

void SetPolarScaleExact(int32_t trace, double bottom, double top) {
    if (!ValidTrace(trace)) return;
    Traces.YPerDiv[trace] = (top - bottom) / Display.rDivs;
    Traces.YRefLevel[trace] = RoundToSignificant(3, bottom + Traces.YRefPos[trace] * Traces.YPerDiv[trace]);
}

double FrequencyAtPixelX(double x, int32_t width) {
    return FractionToFrequency(x / (width - 1));
}

double TimeAtPixelX(double x, int32_t width) {
    return Display.TStart + (Display.TStop - Display.TStart) * x / (width - 1);
}

int32_t PointIndexOfFrequency(double f) { return SafeRound(FrequencyToPointIndex(f)); }

bool ZoomableTrace(int32_t trace) {
    return ValidTrace(trace) && Traces.TraceEnabled[trace] && IsRectFormat(Traces.DisplayType[trace]);
}

TZoomStep ZoomToBox(int32_t trace, bool withX, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                    int32_t height) {
    TZoomStep step;
    if (!ValidTrace(trace)) return step;
    const bool timeDomain = IsTimeDomainTrace(trace);
    if (!timeDomain) {
        Display.ZoomActive = true;
        Display.ZoomHistory.push_back({trace, Display.DispFStart, Display.DispFStop, Display.ZoomStartIndex,
                                       Display.DispPoints, Display.TStart, Display.TStop, TraceBottomValue(trace),
                                       TraceTopValue(trace)});
        step.Recorded = true;
    }
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const bool xOnly = Display.ZoomMode == 0;
    const bool xAndY = Display.ZoomMode == 2;
    if (timeDomain && withX) {
        const double t1 = RoundToDecade(-3, TimeAtPixelX(x1, width));
        const double t2 = RoundToDecade(-3, TimeAtPixelX(x2, width));
        Display.TStart = t1;
        Display.TStop = t2;
        step.TimeAxis = true;
    } else if ((xOnly || xAndY) && withX) {
        // Both ends are read on the axis as it was before the step.
        const double f1 = RoundToDecade(-12, FrequencyAtPixelX(x1, width));
        const double f2 = RoundToDecade(-12, FrequencyAtPixelX(x2, width));
        const int32_t i1 = PointIndexOfFrequency(f1);
        const int32_t i2 = PointIndexOfFrequency(f2);
        Display.ZoomStartIndex = i1;
        Display.DispFStart = PointToFrequency(i1);
        Display.DispFStop = PointToFrequency(i2);
        Display.DispPoints = i2 - i1 + 1;
        step.FrequencyAxis = true;
    }
    if (!xOnly) {
        SetYScaleFromRange(trace, ValueAtPixelY(trace, y2, height), ValueAtPixelY(trace, y1, height));
        step.Scale = true;
    }
    return step;
}

bool UndoLastZoom() {
    if (!Display.ZoomActive) return false;
    if (!Display.ZoomHistory.empty()) {
        const TZoomHistoryEntry e = Display.ZoomHistory.back();
        Display.DispFStart = e.DispFStart;
        Display.DispFStop = e.DispFStop;
        Display.ZoomStartIndex = e.ZoomStartIndex;
        Display.DispPoints = e.DispPoints;
        SetYScaleFromRange(e.Trace, e.YBottom, e.YTop);
        Display.TStart = e.TStart;
        Display.TStop = e.TStop;
        Display.ZoomHistory.pop_back();
    }
    if (!Display.ZoomHistory.empty()) return false;
    Display.ZoomActive = false;
    return true;
}

void Unzoom() {
    do {
        UndoLastZoom();
    } while (Display.ZoomActive);
}

void LeaveZoomKeepYScale() {
    if (!Display.ZoomActive) return;
    Display.DispFStart = Sweep.FStart;
    Display.DispFStop = Sweep.FStop;
    Display.ZoomStartIndex = 0;
    Display.DispPoints = Sweep.NumPoints;
    Display.ZoomActive = false;
    Display.ZoomHistory.clear();
}

void WheelYPerDiv(int32_t trace, int32_t delta) {
    if (!ValidTrace(trace)) return;
    const double perDiv = Traces.YPerDiv[trace];
    // A scale without a decade (0, negative or not finite) has no step: it stays.
    const double decade = std::log10(perDiv * 1.001);
    if (!std::isfinite(decade)) return;
    const double step = std::pow(10.0, double(FloorInt(decade)) - 1);
    const double v = TruncToSignificant(2, perDiv + step * delta / 120);
    if (std::isfinite(v)) Traces.YPerDiv[trace] = v;
}

void WheelYRefLevel(int32_t trace, int32_t delta) {
    if (!ValidTrace(trace) || delta == 0) return;
    const double perDiv = Traces.YPerDiv[trace];
    double v = RoundToSignificantInt64(12, Traces.YRefLevel[trace] + (delta > 0 ? 1 : -1) * perDiv / 10);
    if (!std::isfinite(v)) return;
    if (std::fabs(v) < std::fabs(1e-15 * perDiv)) v = 0;
    Traces.YRefLevel[trace] = v;
}

void WheelRenormZ0(bool imaginary, int32_t delta) {
    if (delta == 0) return;
    const double step = delta > 0 ? 1 : -1;
    auto sixDecimals = [](double x) { return std::nearbyint(x * 1e6) / 1e6; };
    if (imaginary) {
        Display.RenormZ0.Im = sixDecimals(Display.RenormZ0.Im + step);
    } else {
        const double re = sixDecimals(Display.RenormZ0.Re + step);
        Display.RenormZ0.Re = re > 0 ? re : 1;
    }
}

int32_t WheelQF6TAttenuator(int32_t step, int32_t delta) {
    if (delta == 0) return step;
    return std::clamp(step + (delta > 0 ? 1 : -1), 0, 7);
}

TAxisWheel WheelFrequencyLabel(TAxisLabel label, int32_t delta) {
    TAxisWheel w;
    if (delta == 0) return w;
    const double sign = delta > 0 ? 1 : -1;
    int32_t unit = Core.fUnit;
    switch (label) {
    case TAxisLabel::Start:
        w.Field = 1;
        w.Hz = Sweep.FStart + sign * Display.IncFC;
        break;
    case TAxisLabel::Stop:
        w.Field = 2;
        w.Hz = Sweep.FStop + sign * Display.IncFC;
        break;
    case TAxisLabel::Centre:
        w.Field = 3;
        w.Hz = (Sweep.FStart + Sweep.FStop) / 2 + sign * Display.IncFC;
        unit = Core.cUnit;
        break;
    case TAxisLabel::Span:
        w.Field = 4;
        w.Hz = Sweep.FStop - Sweep.FStart + sign * Display.IncFS;
        unit = Core.sUnit;
        break;
    }
    w.Hz = std::max(w.Hz, 0.0);
    w.Text = FloatToStr(w.Hz / FreqUnitFactors[std::clamp(unit, 0, 3)]);
    return w;
}

bool ZoomCanKeepAllScales() {
    const int32_t type = App.InstrumentType;
    if (IsInstrumentLibrary(type)) return Instrument.DLLSweepControl != 2;
    return type >= InstrumentTypeQF6T && type <= BuiltInModelLast;
}

}  // namespace quib
