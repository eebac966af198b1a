#include "measure/FrequencyCounter.h"

#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/TextFiles.h"
#include "instrument/UUSB.h"
#include "measure/AnalysisHelpers.h"
#include "measure/FrequencyGrid.h"
#include "measure/SweepProcessing.h"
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

TAllanPlotView* AllanView = nullptr;

// A frequency to nanohertz: the integer part as it is, the fraction rounded to nine decimals, so
// that ten-megahertz readings keep their nanohertz digits.
double RoundToNanohertz(double v) {
    const double whole = std::trunc(v);
    return whole + std::nearbyint((v - whole) * 1e9) / 1e9;
}

}  // namespace

double CounterReading(int32_t display, int32_t unitIndex, int32_t scaleIndex, double offset, double fStart) {
    if (display == CounterRelative)
        return TruncToSignificant(6, offset / std::max(1.0, fStart) * std::pow(10.0, 6 + 3 * scaleIndex));
    const double v = RoundToNanohertz(display == CounterAbsolute ? fStart + offset : offset);
    return v / std::pow(10.0, 3 * unitIndex - 6);
}

std::string CounterReadingText(int32_t display, int32_t unitIndex, int32_t scaleIndex, double offset, double fStart) {
    return FloatToStr(CounterReading(display, unitIndex, scaleIndex, offset, fStart));
}

std::string TXOffsetText(double txOffsetHz) { return "TX Offset = " + FloatToStr(TruncToSignificant(3, txOffsetHz * 1000)) + " mHz"; }

std::string MeasurementTimeText(double timePerPointMs, int32_t points) {
    if (timePerPointMs == 0) return {};
    return "Measurement Time = " + FloatToStr(RoundToSignificant(3, timePerPointMs * points / 1000)) + " s" +
           "    Range = +/- " + FloatToStr(RoundToSignificant(2, 400 / timePerPointMs)) + " Hz";
}

void MeasureCounterOffset(int32_t source, bool sweepRunning) {
    if (!sweepRunning) Sweep.TXOffset = GetDDSFrequencyError();
    Sweep.MeasuredOffset = CalcMeanFrequencyDeviation(source);
}

double CounterLogValue(int32_t display, double offset, double fStart) {
    if (display == CounterAbsolute) return fStart + offset;
    if (display == CounterOffset) return offset;
    return offset / std::max(1.0, fStart);
}

std::string CounterLogLine(double seconds, double value, const std::string& libraryText) {
    std::string line = FloatToStr(seconds) + " " + FloatToStr(value);
    if (!libraryText.empty()) line += " " + libraryText;
    return line;
}

void AppendCounterLog(const std::string& fileName, int32_t display, const std::string& libraryText) {
    if (fileName.empty()) return;
    const double seconds = (NowAsDayCount() - Sweep.SeriesStartTime) * 24 * 60 * 60;
    AppendLineToFile(fileName, CounterLogLine(seconds, CounterLogValue(display, Sweep.MeasuredOffset, Sweep.FStart),
                                              libraryText));
}

bool CalibrateSystemClock() {
    if (Sweep.FStart == 0) return false;
    const double c = (1 - Sweep.MeasuredOffset / Sweep.FStart) * Core.DDS1Clock;
    if (!std::isfinite(c) || !(c > 0)) return false;
    Core.DDS1Clock = c;
    Core.DDS2Clock = c;
    const bool premultiplied = Core.Premultiplier != 1 || Core.AutoPremultiplier;
    if (premultiplied)
        App.QUIB_IntClock = c;
    else
        App.QUIB_ExtClock = c;
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen && Instrument.USBExtendedProtocol &&
        (Core.Premultiplier > 1 || Core.AutoPremultiplier || App.InstrumentType == BuiltInModel2))
        WriteUSBClock(c);
    // The sweep's frequency words are made of the clock: the next sweep must load new ones.
    FillFrequencyGrid();
    Sweep.USBReloadNeeded = true;
    Display.RedrawRequested = true;
    return true;
}

std::vector<TAllanCurve> AllanDeviationCurves(int32_t source) {
    std::array<bool, 5> selected{};
    std::array<TColor, 5> colors{};
    for (int t = 6; t >= 1; --t) {
        const int32_t block = Traces.TraceType[size_t(t)];
        if (!Traces.TraceEnabled[size_t(t)] || block < 4 || block > 7 || block == source) continue;
        selected[size_t(block - 3)] = true;
        colors[size_t(block - 3)] = Traces.TraceColor[size_t(t)];
    }
    std::vector<TAllanCurve> curves{{source, 0, true, 0}};
    for (int32_t j = 1; j <= 4; ++j)
        if (selected[size_t(j)]) curves.push_back({3 + j, j, false, colors[size_t(j)]});
    return curves;
}

void SetAllanPlotView(TAllanPlotView* view) { AllanView = view; }

TAllanPlotView* AllanPlotView() { return AllanView; }

bool ShowAllanDeviation(int32_t source) {
    if (!AllanView) return false;
    for (const TAllanCurve& curve : AllanDeviationCurves(source)) {
        if (!curve.OwnColor) AllanView->SetCurveColor(curve.Curve, curve.Color);
        AllanView->UpdatePlot(curve.Source, curve.Curve);
    }
    AllanView->ShowPlotModal();
    return true;
}

}  // namespace quib
