// measure/FrequencyAxis.cpp
#include "measure/FrequencyAxis.h"

#include "calibration/CalibrationView.h"
#include "calibration/MasterCal.h"
#include "calibration/UDeembed.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "measure/PlotSpaces.h"
#include "measure/SweepControl.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quib {

namespace {

// No range edit takes a frequency beyond this, in Hz.
constexpr double MaxAxisFrequency = 1e12;
// A spike-free grid needs at least this step.
constexpr double MinSpikeFreeStep = 50000;
// The spike-free grid is moved up by this much, Hz.
constexpr double SpikeFreeShift = 200000;
// The master calibration grid: its low band below LowBandEdge at LowBandStep from at least
// LowestFrequency, the rest from LowBandTop on.
constexpr double LowestFrequency = 30000;
constexpr double LowBandEdge = 196000;
constexpr double LowBandTop = 200000;
constexpr double LowBandStep = 4000;
constexpr int32_t MaxMasterCalPoints = 8000;

std::string Text13(double x) { return FloatToStr(RoundToDecade(-12, x)); }

// A frequency with four significant digits and its SI prefix, followed by "Hz".
std::string HzText(double hz) {
    TSIValue v;
    SplitSIPrefix(v, hz);
    return FormatSIValue(v, 4) + "Hz";
}

bool ReadNumber(const std::string& text, double& value) { return !text.empty() && TryStrToFloat(text, value); }

}  // namespace

double AxisUnitFactor(int32_t unitIndex) { return FreqUnitFactors[unitIndex >= 0 && unitIndex <= 3 ? unitIndex : 2]; }

TAxisTexts AxisTextsForRange(double fStart, double fStop) {
    const double f = AxisUnitFactor(Core.fUnit);
    return {Text13(fStart / f), Text13(fStop / f), Text13((fStart + fStop) / (2 * AxisUnitFactor(Core.cUnit))),
            Text13((fStop - fStart) / AxisUnitFactor(Core.sUnit))};
}

bool ReadAxisField(const std::string& text, int32_t unitIndex, bool isStop, double& hz) {
    double value = 0;
    if (!ReadNumber(text, value)) return false;
    const double h = value * AxisUnitFactor(unitIndex);
    if (!(std::fabs(h) <= MaxAxisFrequency)) return false;
    if (isStop && h == 0) return false;
    hz = h;
    return true;
}

bool UpdateDependentAxisTexts(TAxisTexts& texts, TAxisField edited) {
    const double fFactor = AxisUnitFactor(Core.fUnit);
    double hz = 0;
    switch (edited) {
        case TAxisField::Start:
            if (!ReadAxisField(texts.Start, Core.fUnit, false, hz)) return false;
            break;
        case TAxisField::Stop:
            if (!ReadAxisField(texts.Stop, Core.fUnit, true, hz)) return false;
            break;
        case TAxisField::Center:
            if (!ReadAxisField(texts.Center, Core.cUnit, false, hz)) return false;
            break;
        case TAxisField::Span:
            if (!ReadAxisField(texts.Span, Core.sUnit, false, hz)) return false;
            break;
    }
    if (edited == TAxisField::Start || edited == TAxisField::Stop) {
        double start = 0, stop = 0;
        if (!ReadNumber(texts.Start, start) || !ReadNumber(texts.Stop, stop)) return false;
        start *= fFactor;
        stop *= fFactor;
        texts.Center = Text13((start + stop) / (2 * AxisUnitFactor(Core.cUnit)));
        texts.Span = Text13((stop - start) / AxisUnitFactor(Core.sUnit));
        return true;
    }
    double centre = 0, span = 0;
    if (!ReadNumber(texts.Center, centre) || !ReadNumber(texts.Span, span)) return false;
    const double c = centre * AxisUnitFactor(Core.cUnit) / fFactor;
    const double h = span * AxisUnitFactor(Core.sUnit) / fFactor / 2;
    if (edited == TAxisField::Center) {
        texts.Start = FloatToStr(RoundToDecade(-9, c - h));
        texts.Stop = FloatToStr(RoundToDecade(-12, c + h));
    } else {
        texts.Start = FloatToStr(RoundToUnitStep(Core.fUnit, c - h));
        texts.Stop = FloatToStr(RoundToUnitStep(Core.fUnit, c + h));
    }
    return true;
}

bool ApplyAxisTexts(const TAxisTexts& texts, TAxisField edited) {
    double start = 0, stop = 0;
    if (!ReadNumber(texts.Start, start) || !ReadNumber(texts.Stop, stop)) return false;
    const double factor = AxisUnitFactor(Core.fUnit);
    const double oldStart = Sweep.FStart, oldStop = Sweep.FStop;
    Sweep.FStart = Display.DispFStart = start * factor;
    Sweep.FStop = Display.DispFStop = stop * factor;
    FillFrequencyGrid();
    UpdateDeembedding();
    const bool startChanged = Sweep.FStart != oldStart, stopChanged = Sweep.FStop != oldStop;
    bool changed = startChanged || stopChanged;
    if (edited == TAxisField::Start) changed = startChanged;
    if (edited == TAxisField::Stop) changed = stopChanged;
    if (changed) InvalidateCalibration();
    if (!Calibration.MasterCalFreqs.empty()) ActivateMasterCal();
    return true;
}

void ApplyRangeFollowUps() {
    UpdateDeembedding();
    for (int32_t row = 0; row < PlotSpacesWithDataSpace; ++row)
        if (!Sweep.PlotSpaces[static_cast<size_t>(row)].empty()) ResamplePlotSpace(row);
    Display.RedrawRequested = true;
}

std::string RescaleUnitText(const std::string& text, int32_t oldUnit, int32_t newUnit) {
    double value = 0;
    if (!ReadNumber(text, value)) return text;
    return FloatToStr(value * std::pow(10.0, 3 * (oldUnit - newUnit)));
}

int32_t TicksIndexOfLOGxDivs(int32_t logXDivs) {
    if (logXDivs == 1) return 0;
    return logXDivs >= 10 ? 2 : 1;
}

int32_t LOGxDivsOfTicksIndex(int32_t index) {
    switch (index) {
        case 0: return 1;
        case 1: return 2;
        default: return 10;
    }
}

TSweepTypeMenus SweepTypeMenus(int32_t sweepType) {
    TSweepTypeMenus m;
    m.LinearVisible = sweepType != 1;
    m.LogarithmicVisible = sweepType != 2;
    m.ListedVisible = sweepType != 3;
    m.ListEditorVisible = sweepType == 3;
    m.LinearChecked = sweepType == 1;
    m.LogarithmicChecked = sweepType == 2;
    m.ListedChecked = sweepType == 3;
    return m;
}

bool ChangeSweepType(int32_t sweepType) {
    if (sweepType == Sweep.SweepType) return false;
    if (Sweep.ClearDataOnSweepTypeChange) ClearDataSpacesExceptPlotSpaces();
    Sweep.SweepType = sweepType;
    if (!Scripting.RemoteMode) InvalidateCalibration();
    if ((sweepType == 1 || sweepType == 2) && !Calibration.MasterCalFreqs.empty()) ActivateMasterCal();
    Display.RedrawRequested = true;
    if (SweepButtonIsDown()) Sweep.SweepStopRequested = true;
    UpdateDeembedding();
    return true;
}

TSpikeFreeGrid SpikeFreeGrid() {
    TSpikeFreeGrid grid;
    const int32_t n = Sweep.NumPoints;
    const double fStart = Sweep.FStart, fStop = Sweep.FStop;
    if (n < 2 || fStart == fStop) return grid;
    grid.Possible = true;
    const double q = Core.DDS2Clock / 12;
    const double d = (fStop - fStart) / (n - 1);
    grid.Spacing = d;
    double r = d / q;
    double step, start;
    if (r > 0.5) {
        step = std::nearbyint(r) * q;
        double s = std::nearbyint(fStart / q) - 0.5;
        if (s < 0) s += 1;
        start = s * q;
    } else {
        double m = 1;
        // A spacing of 0 or less has no decade to find: it is refused below as too small.
        for (int guard = 0; r <= 0.5 && guard < 400; ++guard) {
            r *= 10;
            m *= 0.1;
        }
        const double k = r <= 1 ? 1 : (r <= 2 ? 2 : 5);
        step = k * m * q;
        start = std::nearbyint(fStart / step) * step - step / 2;
        if (start < 0) start += step;
        if (fStart - start >= step) start += step;
        if (!(step >= MinSpikeFreeStep)) {
            grid.Refusal = "Grid spacing " + HzText(d) + " too small for avoiding spikes!\rMust be >= 50kHz!";
            return grid;
        }
    }
    const double points = std::nearbyint((fStop - start) / step) + 1;
    grid.Points = static_cast<int32_t>(std::clamp(points, 1.0, double(std::numeric_limits<int32_t>::max())));
    const double stop = start + (grid.Points - 1) * step;
    grid.Step = step;
    grid.Start = start + SpikeFreeShift;
    grid.Stop = stop + SpikeFreeShift;
    grid.Notice = "Grid spacing will be changed from " + HzText(d) + " to " + HzText(step) + "\r\n" +
                  "Number of points will be changed from " + IntToStr(n) + " to " + IntToStr(grid.Points) + "\r\n" +
                  "Start will be changed from " + HzText(fStart) + " to " + HzText(grid.Start) + "\r\n" +
                  "Stop will be changed from " + HzText(fStop) + " to " + HzText(grid.Stop) + "\r\n";
    return grid;
}

TMasterCalGrid MasterCalGrid() {
    TMasterCalGrid grid;
    const double fStart = Sweep.FStart, fStop = Sweep.FStop;
    const int32_t n = Sweep.NumPoints;
    grid.Notice = std::string("A master cal frequency grid will be proposed with the following settings:\r") +
                  "Your selected start frequency:     " + HzText(fStart) + "\r" +
                  "Your selected stop frequency:      " + HzText(fStop) + "\r" +
                  "Approximate number of grid points: " + IntToStr(n) + "\r" +
                  "=> approximate grid spacing:       " + HzText((fStop - fStart) / std::max(n, 1));
    if (fStop <= LowBandTop) return grid;
    const double spacing = (fStop - fStart) / std::clamp(n, 1, MaxMasterCalPoints);
    double f = std::max(LowestFrequency, fStart);
    const auto add = [&grid](double start, double stop, double points) {
        TAFListSegment s;
        s.Start = start;
        s.Stop = stop;
        s.Points = static_cast<int32_t>(std::clamp(points, 1.0, double(std::numeric_limits<int32_t>::max())));
        s.UnitFactor = 1e6;
        grid.Segments.push_back(s);
        grid.TotalPoints += s.Points;
    };
    if (f < LowBandTop) {
        // A start just below the band edge would leave the low segment without a point.
        add(f, LowBandEdge, std::trunc((LowBandEdge - f) / LowBandStep));
        f = LowBandTop;
    }
    const TMultipliersAy& table = Core.ActiveMultipliers;
    size_t row = 0;
    while (f < fStop) {
        const double start = f;
        while (row < table.size() && table[row].Frequency * Core.DDS1Clock <= f + 1) ++row;
        const double boundary =
            row < table.size() ? table[row].Frequency * Core.DDS1Clock : std::numeric_limits<double>::infinity();
        const double stop = std::min(boundary - 1, fStop);
        add(start, stop, std::max(std::trunc((stop - start) / spacing), 3.0));
        if (!(boundary > f)) break;
        f = boundary;
    }
    if (grid.Segments.size() <= 1) {
        grid.Segments.clear();
        grid.TotalPoints = 0;
    }
    return grid;
}

}  // namespace quib
