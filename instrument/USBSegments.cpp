// instrument/USBSegments.cpp
#include "instrument/USBSegments.h"

#include "core/Conversions.h"
#include "core/FrequencyPlan.h"
#include "core/PerfTicks.h"
#include "instrument/InstrumentView.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// Moves row i up while the next row begins at or below start. False when no row lies above
// start: the table does not cover that frequency (or has fewer than two rows).
bool FindMultiplierRow(const TMultipliersAy& table, double start, size_t& i) {
    while (i + 1 < table.size() && table[i + 1].Frequency <= start) ++i;
    return i + 1 < table.size();
}

void TakeMultipliers(TUSBSegment& segment, const TMultiplierEntry& row) {
    segment.MultLO = row.LOMult;
    segment.MultRF = row.RFMult;
    segment.Premult = row.Premult;
    segment.PremultIndex = row.PremultIndex;
}

// How many points of a sweep of n points go into the segment that ends below the next row's
// edge: j + 1 with j from the sweep's own rule, but at least one and never all n, so every
// segment holds points and the rest of the sweep keeps at least one.
int64_t PointsBelowEdge(double j, int32_t n) { return std::clamp<int64_t>(SafeTrunc(j), 0, n - 2) + 1; }

TUSBSegment FixedSegment(int32_t points, double start, double stop) {
    TUSBSegment segment;
    segment.PointCount = points;
    segment.Start = start;
    segment.Stop = stop;
    segment.MultLO = Core.DDS1Mult;
    segment.MultRF = Core.DDS2Mult;
    segment.Premult = Core.Premultiplier;
    segment.PremultIndex = Core.PremultiplierIndex;
    return segment;
}

void ClearSegments() {
    Instrument.USBSegments.clear();
    Instrument.USBSegmentCount = 0;
}

}  // namespace

double USBSegmentClock() {
    return Core.AutoPremultiplier ? Core.DDS2Clock : Core.DDS2Clock * Core.Premultiplier;
}

namespace {

// Appends the segments of n points from start to stop, one per row of ActiveMultipliers the
// sweep passes through. The points lie `step` apart (linear) or a factor `step` apart
// (logarithmic); each segment ends at the last point below the next row's edge. The row search
// goes on from the previous segment's row and never back.
bool SplitAtRowEdges(int32_t n, double start, double stop, double step, bool logarithmic) {
    const TMultipliersAy& table = Core.ActiveMultipliers;
    taSegBuf& segments = Instrument.USBSegments;
    segments.emplace_back();
    size_t i = 0;
    for (;;) {
        if (!FindMultiplierRow(table, start, i)) return false;
        TUSBSegment& segment = segments.back();
        TakeMultipliers(segment, table[i]);
        segment.Start = start;
        const double edge = table[i + 1].Frequency;
        if (n < 2 || !(stop > edge)) {
            segment.Stop = stop;
            segment.PointCount = n;
            break;
        }
        const double steps = logarithmic ? std::log(edge / start) / std::log(step) : (edge - start) / step;
        const int64_t points = PointsBelowEdge(steps, n);
        const double last = static_cast<double>(points - 1);
        segment.Stop = logarithmic ? start * std::pow(step, last) : start + last * step;
        segment.PointCount = static_cast<int32_t>(points);
        n -= static_cast<int32_t>(points);
        start = logarithmic ? step * segment.Stop : segment.Stop + step;
        segments.emplace_back();
    }
    Instrument.USBSegmentCount = static_cast<int32_t>(segments.size());
    return true;
}

}  // namespace

bool SplitLinearSweepByMultipliers(int32_t n, double start, double stop) {
    double step;
    if (n > 1) {
        step = (stop - start) / (n - 1);
    } else {
        step = 0.001;
        stop = start;
    }
    return SplitAtRowEdges(n, start, stop, step, false);
}

bool SplitLogSweepByMultipliers(int32_t n, double start, double stop) {
    if (!(start > 0)) start = 1 / Core.DDS2Clock;
    if (!(stop > 0)) stop = 1 / Core.DDS2Clock;
    double ratio;
    if (n >= 2) {
        ratio = std::pow(stop / start, 1.0 / (n - 1));
    } else {
        ratio = 1.1;
        stop = start;
    }
    Instrument.USBSegments.clear();
    return SplitAtRowEdges(n, start, stop, ratio, true);
}

bool BuildUSBSegmentTable() {
    const double h = USBSegmentClock();
    const double ifFrequency = GetIFFrequency();
    const auto mapped = [&](double f) { return CalcRFFrequency(f, ifFrequency) / h; };
    const double start = mapped(Sweep.FStart), stop = mapped(Sweep.FStop);
    const int32_t sweepType = Sweep.SweepType;
    if (sweepType < 1 || sweepType > 3) {
        ClearSegments();
        return false;
    }
    taSegBuf& segments = Instrument.USBSegments;
    Instrument.USBSegmentMode = sweepType == 2 ? 1 : 0;

    bool covered = true;
    if (Sweep.DDSAutoMult) {
        if (sweepType == 1) {
            segments.clear();
            covered = SplitLinearSweepByMultipliers(Sweep.NumPoints, start, stop);
        } else if (sweepType == 2) {
            covered = SplitLogSweepByMultipliers(Sweep.NumPoints, start, stop);
        } else {
            segments.clear();
            for (const TAFListSegment& list : Sweep.ListSegments) {
                covered = SplitLinearSweepByMultipliers(list.Points, mapped(list.Start), mapped(list.Stop));
                if (!covered) break;
            }
        }
    } else if (sweepType == 3) {
        segments.clear();
        for (const TAFListSegment& list : Sweep.ListSegments)
            segments.push_back(FixedSegment(list.Points, mapped(list.Start), mapped(list.Stop)));
    } else {
        TUSBSegment segment = FixedSegment(Sweep.NumPoints, start, stop);
        if (sweepType == 2) {
            // The device's logarithmic words need positive frequencies.
            if (!(segment.Start > 0)) segment.Start = 1 / h;
            if (!(segment.Stop > 0)) segment.Stop = 1 / h;
        }
        segments.assign(1, segment);
    }

    if (!covered) {
        ClearSegments();
        ShowInstrumentStatus("Error: Clock multiplier table does not cover the sweep!");
        return false;
    }
    Instrument.USBSegmentCount = static_cast<int32_t>(segments.size());
    if (segments.empty()) return false;  // a listed sweep without list segments

    // The instrument runs a point or two beyond the last measured one, so the analysis of the
    // last point never meets the end of the sweep.
    const double pointMs = std::max(1.0, Sweep.TimePerPointMs);
    const int32_t extra = static_cast<int32_t>(std::nearbyint(std::max(2 / pointMs, 1.0)));
    Instrument.USBExtraEndPoints = extra;
    TUSBSegment& last = segments.back();
    const double intervals = std::max(1, last.PointCount - 1);
    if (sweepType == 2) {
        const double r = std::pow(last.Stop / std::max(last.Start, 1 / h), 1 / intervals);
        last.Stop *= std::pow(r, extra);
    } else {
        last.Stop += extra * (last.Stop - last.Start) / intervals;
    }
    last.PointCount += extra;
    return true;
}

bool BuildPointStartTicks() {
    if (Instrument.USBSegmentCount == 0) return false;
    std::vector<int64_t>& ticks = Instrument.PointStartTicks;
    ticks.clear();
    const double pointMs = Sweep.TimePerPointMs;
    double t = Instrument.USBPrePoints * pointMs;
    for (const TUSBSegment& segment : Instrument.USBSegments) {
        for (int32_t p = 0; p < segment.PointCount; ++p) {
            t += pointMs;
            // The instrument spends a settling time on a segment of one point.
            if (segment.PointCount == 1) t += pointMs;
            ticks.push_back(MsToTicks(t));
        }
        t += Instrument.USBGapPoints * pointMs;
    }
    if (ticks.empty()) return false;
    ticks.push_back(ticks.back() + MsToTicks(pointMs));
    return true;
}

}  // namespace quib
