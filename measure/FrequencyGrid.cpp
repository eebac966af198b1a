#include "measure/FrequencyGrid.h"

#include "core/FrequencyPlan.h"
#include "instrument/USBSweepLoad.h"
#include "state/AppState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace quib {

namespace {

// The USB loading asks the grid for its clock segments just before it sends a sweep. Whoever
// builds a frequency grid links this unit, so installing the selector here covers the program
// and every test that loads sweeps with a grid.
const bool SelectorInstalled = [] {
    SetSweepClockSegmentSelector(&SelectSweepClockSegment);
    return true;
}();

// The value of grid point i of n (n > 1) before the QF6T scaling, or false to keep the old one.
// Product before division, in extended precision, so that the ends come out exact.
bool GridValue(int32_t i, int32_t n, double& value) {
    const long double start = Sweep.FStart, stop = Sweep.FStop;
    switch (Sweep.SweepType) {
        case 1:
            value = static_cast<double>((stop - start) * i / (n - 1) + start);
            return true;
        case 2: {
            const long double l0 = std::log10(std::max(1.0L, start));
            const long double l1 = std::log10(std::max(1.0L, stop));
            value = static_cast<double>(std::pow(10.0L, l0 + (l1 - l0) * i / (n - 1)));
            return true;
        }
        case 3:
            if (Sweep.ListFreqs.size() < static_cast<size_t>(n)) return false;
            value = Sweep.ListFreqs[static_cast<size_t>(i)];
            return true;
        default:
            return false;
    }
}

// The ratio of frequency f to the base clock that the multiplier table is expressed in; an RF
// frequency that is not positive counts as 1 Hz.
double ClockRatio(double f, double baseClock) {
    double rf = CalcRFFrequency(f, GetIFFrequency());
    if (!(rf > 0)) rf = 1;
    return rf / baseClock;
}

TSweepClockSegment SegmentOf(int32_t startPoint, const TMultiplierEntry& row) {
    return {startPoint, row.LOMult, row.RFMult, row.Premult, row.PremultIndex};
}

}  // namespace

void FillFrequencyGrid() {
    TFloatArray& freqs = Sweep.Frequencies;
    const int32_t n = static_cast<int32_t>(freqs.size());
    if (n == 0) return;
    const bool builtIn = App.InstrumentType >= BuiltInModelFirst;
    if (n == 1) {
        freqs[0] = Sweep.FStart;
        if (!builtIn) return;
    } else {
        const bool scaled = !builtIn;
        for (int32_t i = 0; i < n; ++i) {
            double value;
            if (!GridValue(i, n, value)) break;
            freqs[static_cast<size_t>(i)] = scaled ? value * Sweep.fScale + Sweep.fOffset : value;
        }
        if (!builtIn || App.ControlMode != ControlModeUSB) return;
    }
    if (!App.StartingUp) BuildUSBSegments();
    Sweep.USBReloadNeeded = true;
}

int32_t FindMultiplierRow(const TMultipliersAy& table, double r) {
    const int32_t last = static_cast<int32_t>(table.size()) - 1;
    for (int32_t j = 0; j < last; ++j)
        if (table[static_cast<size_t>(j)].Frequency <= r && r < table[static_cast<size_t>(j) + 1].Frequency) return j;
    return last;
}

void SelectSweepClockSegment() {
    const TMultipliersAy& table = Core.ActiveMultipliers;
    if (table.empty() || Sweep.Frequencies.empty()) return;
    std::vector<TSweepClockSegment>& segments = Sweep.SweepClockSegments;
    const int32_t rows = static_cast<int32_t>(table.size());
    int32_t k = FindMultiplierRow(table, ClockRatio(Sweep.Frequencies[0], Core.DDS1Clock));
    segments.assign(1, SegmentOf(0, table[static_cast<size_t>(k)]));
    const int32_t n = std::min<int32_t>(Sweep.NumPoints, static_cast<int32_t>(Sweep.Frequencies.size()));
    if (Sweep.NumPoints == 1) return;
    for (int32_t p = 1; p < n; ++p) {
        const double r = ClockRatio(Sweep.Frequencies[static_cast<size_t>(p)], Core.DDS1Clock);
        if (k + 1 < rows && r >= table[static_cast<size_t>(k) + 1].Frequency) {
            ++k;
            segments.push_back(SegmentOf(p, table[static_cast<size_t>(k)]));
        }
    }
    segments.push_back({std::numeric_limits<int32_t>::max(), 0, 0, 0, 0});
}

void SelectClockMultipliers(double f) {
    if (!Sweep.DDSAutoMult || Core.ActiveMultipliers.empty()) return;
    double base = Core.DDS1Clock;
    if (App.InstrumentType == BuiltInModel3 && !Core.AutoPremultiplier)
        base = Core.DDS1Clock * Core.Premultiplier;
    const TMultiplierEntry& row =
        Core.ActiveMultipliers[static_cast<size_t>(FindMultiplierRow(Core.ActiveMultipliers, ClockRatio(f, base)))];
    Core.DDS1Mult = row.LOMult;
    Core.DDS2Mult = row.RFMult;
    Core.Premultiplier = row.Premult;
    Core.PremultiplierIndex = row.PremultIndex;
}

void ResampleSParameters(int32_t firstPoint, int32_t count) {
    const int32_t n = Sweep.NumPoints;
    if (count < 1 || firstPoint < 0 || firstPoint > n - count) return;
    if (Sweep.DataSpaces.size() < 4 * static_cast<size_t>(n)) return;
    std::vector<TComplex> v(static_cast<size_t>(count) + 1);
    for (int32_t block = 0; block < 4; ++block) {
        TComplex* data = Sweep.DataSpaces.data() + static_cast<size_t>(block) * static_cast<size_t>(n);
        std::copy(data + firstPoint, data + firstPoint + count, v.begin());
        v[static_cast<size_t>(count)] = v[static_cast<size_t>(count) - 1];
        for (int32_t i = 0; i < n; ++i) {
            const double x = static_cast<double>(i) * (count - 1) / std::max(n - 1, 1);
            const size_t k = static_cast<size_t>(x);
            const double t = x - static_cast<double>(k);
            data[i] = {v[k].Re + (v[k + 1].Re - v[k].Re) * t, v[k].Im + (v[k + 1].Im - v[k].Im) * t};
        }
    }
}

void StoreTraceScale(int32_t trace) {
    if (trace < 1 || trace > 6) return;
    const size_t t = static_cast<size_t>(trace);
    const int32_t format = Traces.DisplayType[t];
    if (format < 0 || format > 35) return;
    Traces.ScaleMemory[t][static_cast<size_t>(format)] = {Traces.YPerDiv[t], Traces.YMult[t], Traces.YRefLevel[t],
                                                          Traces.YRefPos[t], true};
}

}  // namespace quib
