// tools/SpecEvaluation.cpp
#include "tools/SpecEvaluation.h"

#include "calibration/CalibrationMath.h"
#include "core/ComplexMath.h"
#include "core/Conversions.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "tools/SpecLines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quib {

namespace {

// Held as long double so that 2 * Pi * f is formed in that type and rounded to double only once.
constexpr long double Pi = 3.141592653589793238462643383279502884L;
// Inductances and capacitances that cannot be formed (at 0 Hz) read as this.
constexpr double Unformable = 1e100;

// The comparisons of the table's min and max: the first operand wins ties.
double Min(double a, double b) { return a < b ? a : b; }
double Max(double a, double b) { return a > b ? a : b; }

TComplex Impedance(const TComplex& gamma) {
    TComplex z{};
    GammaToZ(gamma, 50, z);
    return z;
}

double SeriesInductanceNH(const TComplex& z, double f) {
    const double w = double(2 * Pi * f);
    if (w == 0) return Unformable;
    const double l = z.Im / w * 1e9;
    return std::isfinite(l) ? l : Unformable;
}

// Taken from the susceptance of the admittance at 50 ohm, with 1e12 turning farads into pF:
// 0.006283 S at 100 MHz gives 1e-11 F, so 10. It needs Gamma only, which is why Cp does not count
// as an impedance quantity.
double ParallelCapacitancePF(const TComplex& gamma, double f) {
    const double w = double(2 * Pi * f);
    if (w == 0) return Unformable;
    TComplex y{};
    GammaToY(gamma, 50, y);
    const double c = y.Im / w * 1e12;
    return std::isfinite(c) ? c : Unformable;
}

// The values double as indexes into Quantities and QuantitiesComputed, which hold seven entries
// each; a new enumerator needs both arrays enlarged.
enum class TPointQuantity { AbsZ, ReZ, ImZ, Ls, Cp, Phase, PhaseZ };

// Decides whether Z must be worked out before QuantityOf is called. A quantity wrongly left out
// here would be computed from a zero Z.
bool FromImpedance(TPointQuantity q) { return q != TPointQuantity::Cp && q != TPointQuantity::Phase; }

// The quantity at a point with reflection Gamma, impedance Z (when the quantity needs it) and
// frequency F.
double QuantityOf(TPointQuantity q, const TComplex& gamma, const TComplex& z, double f) {
    switch (q) {
    case TPointQuantity::AbsZ: return AbsComplex(z);
    case TPointQuantity::ReZ: return z.Re;
    case TPointQuantity::ImZ: return z.Im;
    case TPointQuantity::Ls: return SeriesInductanceNH(z, f);
    case TPointQuantity::Cp: return ParallelCapacitancePF(gamma, f);
    case TPointQuantity::Phase: return ArgComplexDeg(gamma);
    case TPointQuantity::PhaseZ: return ArgComplexDeg(z);
    }
    return 0;
}

// Serves the band edges, where Gamma is interpolated and no stored impedance exists. Grid points
// go through Quantity, which passes the stored Z to the other overload.
double QuantityOf(TPointQuantity q, const TComplex& gamma, double f) {
    return QuantityOf(q, gamma, FromImpedance(q) ? Impedance(gamma) : TComplex{}, f);
}

}  // namespace

// Y need not lie between Y0 and Y1; outside them the line is extended. From (100, -1) to (102,
// -5), Y = -3 is reached at 100 + 2 * (-2) / (-4) = 101. The interpolators below swap the roles
// and pass frequencies as Y, so two points at one frequency yield the value of the first instead
// of a division by zero.
double LinearCrossing(double y0, double y1, double y, double x0, double x1) {
    if (y1 == y0) return x0;
    return x0 + (x1 - x0) * (y - y0) / (y1 - y0);
}

void ComputeGroupDelay(const TComplexArray& c, const TFloatArray& f, TFloatArray& delay) {
    const size_t n = std::min(c.size(), f.size());
    delay.assign(n, 0.0);
    // A single point keeps the 0 assigned above, so the result has one entry per point in this
    // case too.
    if (n < 2) return;
    for (size_t i = 0; i + 1 < n; ++i) {
        const double step = f[i + 1] - f[i];
        if (step != 0) {
            TComplex ratio{};
            // Taking the angle of the quotient, not the difference of two angles, keeps a wrap at
            // half a turn between the points from showing up as a jump. A phase step of -0.0628
            // rad over 1 kHz gives 0.0628 / (2 pi * 1000), about 1e-5 s.
            DivComplex(c[i + 1], c[i], ratio);
            delay[i] = double(-ArgComplexOrZero(ratio) / (2 * Pi * step));
        } else if (i >= 1) {
            // With no earlier point to repeat, a zero step at the very start leaves the delay at
            // 0.
            delay[i] = delay[i - 1];
        }
    }
    delay[n - 1] = delay[n - 2];
}

TBandEdges SearchBand(const TFloatArray& y, const TFloatArray& f, double level, bool relative) {
    const size_t n = std::min(y.size(), f.size());
    if (n == 0) return {};
    double highest = -std::numeric_limits<double>::infinity();
    size_t peak = 0;
    for (size_t k = 0; k < n; ++k)
        if (y[k] >= highest) {
            // The test above uses >=, so a later equal maximum takes over, and a value that is not
            // a number never becomes the peak.
            highest = y[k];
            peak = k;
        }
    // Level is added to the peak, so the point 3 dB down is asked for with -3.
    const double v = relative ? highest + level : level;
    if (!relative && !(highest > level)) return {};
    // A peak on the first or last point has no point beyond it on that side, so that edge
    // cannot be found.
    if (peak == 0 || peak + 1 >= n) return {};
    // Walks outward from the peak to the first point below v, so a dip nearer the peak ends the
    // band even if the curve rises again beyond it. The walk stops at the end of the grid at the
    // latest; if the curve is still not below v there, the line through the last two points is
    // extended.
    size_t i = peak - 1;
    while (i > 0 && !(y[i] < v)) --i;
    size_t j = peak + 1;
    while (j + 1 < n && !(y[j] < v)) ++j;
    // Each edge lies on the segment the walk stopped at. With v = -3, -5 dB at 100 MHz and -1 dB
    // at 101 MHz put the left edge at 100.5 MHz; -1 dB at 103 and -5 dB at 104 put the right one
    // at 103.5, so the centre is 102 and the width 3 MHz.
    const double left = LinearCrossing(y[i], y[i + 1], v, f[i], f[i + 1]);
    const double right = LinearCrossing(y[j - 1], y[j], v, f[j - 1], f[j]);
    return {true, (left + right) / 2, right - left};
}

bool WithinLimits(double value, const TSpecLine& line) {
    // The first comparison is false for a value that is not a number, which makes it fail. The
    // second is negated, so an upper limit that is not a number sets no bound.
    return value >= line.LowerLimit && !(value > line.UpperLimit);
}

// ---- The evaluator ------------------------------------------------------------------------------

struct TSpecEvaluator::TBand {
    double Min = 0;
    double Max = 0;
    double Average = 0;
};

// Must run once the sweep's frequencies are in place and before lines are evaluated: it takes the
// copy of the frequencies on which the later steps work.
void TSpecEvaluator::NewMeasurement() {
    const size_t n = size_t(std::max(Sweep.NumPoints, 0));
    // A negative point count is read as 0, and no more frequencies are copied than exist. If there
    // are fewer than NumPoints, PrepareSpecLineData sees the mismatch and refuses the data.
    Freqs.assign(Sweep.Frequencies.begin(), Sweep.Frequencies.begin() + std::min(n, Sweep.Frequencies.size()));
    Ascending = std::is_sorted(Freqs.begin(), Freqs.end());
    PreparedSource = -1;
    DbReady = false;
    DelayReady = false;
    // A default TComputed has First 1 and Last 0, the empty range. The arrays keep their old
    // contents, and these ranges alone tell which entries count.
    ImpedancesComputed = {};
    QuantitiesComputed.fill({});
}

// A source already prepared is not read again, so changes to its data space stay unseen until
// NewMeasurement. On failure the previous copy and its PreparedSource are left as they were and
// still belong together.
bool TSpecEvaluator::PrepareSpecLineData(int32_t source) {
    if (source == PreparedSource) return true;
    const size_t n = Freqs.size();
    const TComplex* block = DataSpaceBlock(source);
    // The block is a bare pointer without a length, so the number of points read from it must
    // agree with the sweep's own count.
    if (!block || n == 0 || n != size_t(Sweep.NumPoints)) return false;
    SpecComplexData.assign(block, block + n);
    PreparedSource = source;
    DbReady = false;
    DelayReady = false;
    ImpedancesComputed = {};
    QuantitiesComputed.fill({});
    return true;
}

const TFloatArray& TSpecEvaluator::Db() {
    if (!DbReady) {
        SpecDbData.resize(SpecComplexData.size());
        for (size_t k = 0; k < SpecComplexData.size(); ++k) SpecDbData[k] = DbComplex(SpecComplexData[k]);
        DbReady = true;
    }
    return SpecDbData;
}

const TFloatArray& TSpecEvaluator::GroupDelay() {
    if (!DelayReady) {
        ComputeGroupDelay(SpecComplexData, Freqs, SpecGroupDelay);
        DelayReady = true;
    }
    return SpecGroupDelay;
}

namespace {

// Computes Compute(k) for the points of First..Last that Done does not cover yet, and makes Done
// cover First..Last (and any gap between them and what it covered).
template <class Compute>
void ComputeRange(size_t first, size_t last, size_t& doneFirst, size_t& doneLast, Compute compute) {
    // Both ranges include their ends. While nothing is covered, the whole request is computed and
    // becomes the covered range.
    if (doneFirst > doneLast) {
        for (size_t k = first; k <= last; ++k) compute(k);
        doneFirst = first;
        doneLast = last;
        return;
    }
    // Coverage stays one unbroken range. With 10..20 covered, a request for 30..40 computes 21..40
    // and records 10..40; a request for 12..15 runs neither loop.
    for (size_t k = first; k < doneFirst; ++k) compute(k);
    for (size_t k = doneLast + 1; k <= last; ++k) compute(k);
    doneFirst = std::min(doneFirst, first);
    doneLast = std::max(doneLast, last);
}

}  // namespace

// Only the entries in the covered range are valid; the others may be zero or left from another
// source, so a caller must read no further than the range it asked for.
const TFloatArray& TSpecEvaluator::Quantity(int32_t kind, size_t first, size_t last) {
    const auto q = TPointQuantity(kind);
    const size_t n = SpecComplexData.size();
    TFloatArray& values = Quantities[size_t(kind)];
    if (values.size() != n) values.resize(n);
    if (n == 0 || first > last || last >= n) return values;
    // Impedances come first because the second ComputeRange reads them. Their range is shared by
    // the five quantities and grows with each request, so it contains the covered range of every
    // one of them, including gaps filled on the way.
    if (FromImpedance(q)) {
        if (Impedances.size() != n) Impedances.resize(n);
        ComputeRange(first, last, ImpedancesComputed.First, ImpedancesComputed.Last,
                     [this](size_t k) { Impedances[k] = Impedance(SpecComplexData[k]); });
    }
    TComputed& done = QuantitiesComputed[size_t(kind)];
    ComputeRange(first, last, done.First, done.Last, [&](size_t k) {
        values[k] = QuantityOf(q, SpecComplexData[k], FromImpedance(q) ? Impedances[k] : TComplex{}, Freqs[k]);
    });
    return values;
}

// The result is at least 1, so the callers can use the segment from i - 1 to i.
size_t TSpecEvaluator::Above(double f) const {
    // The first point from the second on whose frequency reaches F; the callers have made sure
    // that the last one does.
    if (Ascending) return size_t(std::lower_bound(Freqs.begin() + 1, Freqs.end(), f) - Freqs.begin());
    // Bisection needs sorted frequencies; otherwise the points are walked in sweep order and the
    // first to reach F counts.
    size_t i = 1;
    while (i + 1 < Freqs.size() && Freqs[i] < f) ++i;
    return i;
}

double TSpecEvaluator::InterpolateDb(double f) {
    const TFloatArray& y = Db();
    const size_t n = Freqs.size();
    // Outside the sweep the end value is held, not extrapolated. Reading Freqs[0] relies on
    // PrepareSpecLineData having succeeded, since it refuses an empty grid.
    if (f <= Freqs[0]) return y[0];
    if (f >= Freqs[n - 1]) return y[n - 1];
    const size_t i = Above(f);
    return LinearCrossing(Freqs[i - 1], Freqs[i], f, y[i - 1], y[i]);
}

double TSpecEvaluator::InterpolateGroupDelay(double f) {
    const TFloatArray& y = GroupDelay();
    const size_t n = Freqs.size();
    if (f <= Freqs[0]) return y[0];
    if (f >= Freqs[n - 1]) return y[n - 1];
    const size_t i = Above(f);
    return LinearCrossing(Freqs[i - 1], Freqs[i], f, y[i - 1], y[i]);
}

TComplex TSpecEvaluator::InterpolateComplex(double f) {
    const TComplexArray& c = SpecComplexData;
    const size_t n = Freqs.size();
    if (f <= Freqs[0]) return c[0];
    if (f >= Freqs[n - 1]) return c[n - 1];
    const size_t i = Above(f);
    TComplex z{};
    // Band-edge quantities are derived from this interpolated reflection, not interpolated
    // themselves between two grid values.
    InterpolateMagPhase(c[i - 1], c[i], z, Freqs[i - 1], Freqs[i], f);
    return z;
}

// Param1 and Param2 are the band in MHz, clipped to the sweep. The interpolated edge values take
// part in the minimum and maximum but not in the average, which covers grid points only.
template <class Prepare, class PointValue, class EdgeValue>
TSpecEvaluator::TBand TSpecEvaluator::BandStatistics(const TSpecLine& line, Prepare prepare, PointValue point,
                                                     EdgeValue edge) {
    const double lo = Max(Sweep.FStart, line.Param1 * 1e6);
    const double hi = Min(Sweep.FStop, line.Param2 * 1e6);
    const double a = edge(lo), b = edge(hi);
    TBand band{Min(a, b), Max(a, b), 0};

    // The grid points inside [lo, hi]: ilo the first at or above lo, ihi the last at or below hi,
    // each search kept inside the grid.
    const int64_t n = int64_t(Freqs.size());
    // Signed indexes, because the correction below can take ihi to -1.
    int64_t ilo = n - 1, ihi = 0;
    if (Ascending) {
        ilo = std::max<int64_t>(std::upper_bound(Freqs.begin(), Freqs.end(), lo) - Freqs.begin() - 1, 0);
        ihi = std::min<int64_t>(std::lower_bound(Freqs.begin(), Freqs.end(), hi) - Freqs.begin(), n - 1);
    } else {
        while (ilo > 0 && Freqs[size_t(ilo)] > lo) --ilo;
        while (ihi < n - 1 && Freqs[size_t(ihi)] < hi) ++ihi;
    }
    // The searches may land one point outside the band, and this step moves them in. For points at
    // 100, 101, 102 and 103 MHz and a band of 100.5 to 102.5, they give 0 and 3, which become 1
    // and 2.
    if (Freqs[size_t(ilo)] < lo) ++ilo;
    if (Freqs[size_t(ihi)] > hi) --ihi;

    // A band lying between two neighbouring points ends with ilo > ihi: prepare is skipped, the
    // loop does not run, and only the edges count.
    if (ilo <= ihi) prepare(size_t(ilo), size_t(ihi));
    double sum = 0;
    for (int64_t k = ilo; k <= ihi; ++k) {
        const double q = point(size_t(k));
        band.Min = Min(band.Min, q);
        band.Max = Max(band.Max, q);
        sum += q;
    }
    // A band without a grid point has no average.
    const int64_t count = ihi - ilo + 1;
    band.Average = count > 0 ? sum / double(count) : 0;
    if (!std::isfinite(band.Average)) band.Average = 0;
    return band;
}

// The text and verdict set first are what remains on any path that finds nothing to evaluate. The
// return value says whether to go on with further lines, not whether this one passed.
bool TSpecEvaluator::EvaluateSpecLine(int32_t index, bool& pass, std::string& text, std::string& error) {
    text = "impl. error";
    pass = false;
    if (index < 0 || size_t(index) >= Tools.SpecLines.size()) return true;
    // A copy, so the line stays the same for the whole evaluation even if a service call alters
    // the table.
    const TSpecLine line = Tools.SpecLines[size_t(index)];
    // Tried for every command, but the outcome matters only further down: the commands that read
    // no measured data work without a valid source.
    const bool data = PrepareSpecLineData(line.Source);
    const int32_t command = line.Command;

    // The limits are tested on the unrounded value, so 3.00004 shows as 3.0000 and still fails an
    // upper limit of 3.
    auto show = [&](double value, const char* format) {
        text = Format(format, {value});
        pass = WithinLimits(value, line);
    };
    // The dB and group delay arrays are complete before the band is read, so there is nothing to
    // prepare per range.
    const auto ready = [](size_t, size_t) {};
    auto dbBand = [&] {
        const TFloatArray& y = Db();
        return BandStatistics(line, ready, [&y](size_t k) { return y[k]; }, [this](double f) { return InterpolateDb(f); });
    };
    auto delayBand = [&] {
        const TFloatArray& y = GroupDelay();
        return BandStatistics(line, ready, [&y](size_t k) { return y[k]; },
                              [this](double f) { return InterpolateGroupDelay(f); });
    };
    auto complexBandOf = [&](const TSpecLine& band, TPointQuantity q) {
        // Set by the prepare step, which runs before the first grid point is read. In a band
        // without grid points it stays null and is never used.
        const TFloatArray* values = nullptr;
        return BandStatistics(
            band, [&](size_t first, size_t last) { values = &Quantity(int32_t(q), first, last); },
            [&values](size_t k) { return (*values)[k]; },
            [&](double f) { return QuantityOf(q, InterpolateComplex(f), f); });
    };
    auto complexBand = [&](TPointQuantity q) { return complexBandOf(line, q); };
    // Searches the whole sweep, with Param1 as the level and not as a band edge.
    auto levelSearch = [&](bool relative) { return SearchBand(Db(), Freqs, line.Param1, relative); };

    // The commands that read no measured data.
    switch (command) {
    case scTime:
        text = Services.DateTimeText(Services.Now());
        pass = true;
        return true;
    case scDTime: {
        // Times are in days, so half a day gives 43200. Only the upper limit is tested here.
        const double seconds = (Services.Now() - Tools.SpecStartTime) * 86400;
        text = Format("%12d", {SafeRound(seconds)});
        pass = !(seconds > line.UpperLimit);
        return true;
    }
    case scTemp:
        show(Services.Temperature(), "%10.1f");
        return true;
    case scOptim: {
        double merit = 0;
        std::string why;
        // The cycle count is truncated and clamped while still 64 bits wide, so the cast to 32
        // bits cannot overflow.
        if (!Services.RunOptimizer(int32_t(std::clamp<int64_t>(SafeTrunc(line.Param1), -1000000, 1000000)),
                                   OptimizerDataSetOf(line.Param2), merit, why)) {
            text = why;
            return true;
        }
        // The run may have written data spaces: nothing prepared before it is trusted.
        NewMeasurement();
        show(merit, "%10.2e");
        return true;
    }
    default: break;
    }
    if (IsFittedVariableCommand(command)) {
        double value = 0;
        if (!Services.FittedVariable(command - scX1 + 1, value, error)) return false;
        // Param1 gives the field width and, by its sign, the notation; Param2 gives the decimals.
        // Width is held to 5..20 and decimals to 0..10: -12 and 3 print 12 wide with 3 decimals in
        // exponent form.
        const int64_t w = SafeTrunc(line.Param1), d = SafeTrunc(line.Param2);
        const int64_t width = std::min<int64_t>(20, std::max<int64_t>(5, w < 0 ? -w : w));
        const int64_t decimals = std::min<int64_t>(10, d < 0 ? -d : d);
        text = Format(w >= 0 ? "%*.*f" : "%*.*e", {width, decimals, value});
        pass = WithinLimits(value, line);
        return true;
    }
    if (IsCustomCommand(command)) {
        // The service sets both text and verdict; the line's limits are not applied here.
        Services.EvaluateCustomLine(command - scCust0, line, text, pass);
        return true;
    }
    if (command == scFreq || command == scDFreq) {
        const double offset = Services.FrequencyOffset(line.Source);
        show(command == scFreq ? offset + Sweep.FStart : offset, "%20.9f");
        return true;
    }

    if (!data) return true;
    switch (command) {
    case scInMin: {
        // The least loss is the highest dB value, hence Max here and Min for scInMax. Both store
        // their result for a later scDRMax line, so the order of lines in the table matters and
        // the last one stored counts.
        const double v = dbBand().Max;
        Tools.LastInsertionGain = v;
        show(v, "%10.4f");
        break;
    }
    case scInMax: {
        const double v = dbBand().Min;
        Tools.LastInsertionGain = v;
        show(v, "%10.4f");
        break;
    }
    case scARipp: {
        const TBand b = dbBand();
        show(b.Max - b.Min, "%10.4f");
        break;
    }
    case scDRMax: show(dbBand().Max - Tools.LastInsertionGain, "%10.4f"); break;
    case scDAMax: show(dbBand().Max, "%10.4f"); break;
    case scGDMax: {
        const TBand b = delayBand();
        show((b.Max - b.Min) * 1e9, "%10.4f");
        break;
    }
    case scDelay: show(delayBand().Average * 1e9, "%10.4f"); break;
    case scFCent:
    case scPPMCe:
    case scBandW:
    case scFCAbs:
    case scPPMAb:
    case scBandA: {
        // Relies on the numbering of the commands: of the six handled here, the relative ones must
        // not lie above scBandW and the absolute ones must.
        const bool relative = command <= scBandW;
        const TBandEdges e = levelSearch(relative);
        if (!e.Found) {
            text = "Error";
            pass = false;
            break;
        }
        // The last branch gives ppm directly, as a difference in Hz over a nominal frequency in
        // MHz: a centre of 10000050 Hz against Param2 = 10 gives 50 / 10 = 5.
        if (command == scFCent || command == scFCAbs)
            show(e.Centre / 1e6, "%10.6f");
        else if (command == scBandW || command == scBandA)
            show(e.Width / 1e6, "%10.6f");
        else
            show((e.Centre - line.Param2 * 1e6) / line.Param2, "%10.1f");
        break;
    }
    case scValue: show(InterpolateDb(line.Param1 * 1e6), "%10.4f"); break;
    case scAZMin: show(complexBand(TPointQuantity::AbsZ).Min, "%10.2f"); break;
    case scAZMax: show(complexBand(TPointQuantity::AbsZ).Max, "%10.2f"); break;
    case scPhMin: show(complexBand(TPointQuantity::Phase).Min, "%10.2f"); break;
    case scPhMax: show(complexBand(TPointQuantity::Phase).Max, "%10.2f"); break;
    case scZPMin: show(complexBand(TPointQuantity::PhaseZ).Min, "%10.2f"); break;
    case scZPMax: show(complexBand(TPointQuantity::PhaseZ).Max, "%10.2f"); break;
    case scRZMin: show(complexBand(TPointQuantity::ReZ).Min, "%10.2f"); break;
    case scRZMax: show(complexBand(TPointQuantity::ReZ).Max, "%10.2f"); break;
    case scRZAvg: show(complexBand(TPointQuantity::ReZ).Average, "%10.2f"); break;
    case scIZMin: show(complexBand(TPointQuantity::ImZ).Min, "%10.2f"); break;
    case scIZMax: show(complexBand(TPointQuantity::ImZ).Max, "%10.2f"); break;
    case scIZAvg: show(complexBand(TPointQuantity::ImZ).Average, "%10.2f"); break;
    case scLsMin: show(complexBand(TPointQuantity::Ls).Min, "%10.2f"); break;
    case scLsMax: show(complexBand(TPointQuantity::Ls).Max, "%10.2f"); break;
    case scLsAvg: show(complexBand(TPointQuantity::Ls).Average, "%10.2f"); break;
    case scCpMin: show(complexBand(TPointQuantity::Cp).Min, "%10.2f"); break;
    case scCpMax: show(complexBand(TPointQuantity::Cp).Max, "%10.2f"); break;
    case scCpAvg: show(complexBand(TPointQuantity::Cp).Average, "%10.2f"); break;
    case scValPh: {
        // The phase statistics of the band P1..P1: the phase at P1.
        TSpecLine at = line;
        at.Param2 = line.Param1;
        show(complexBandOf(at, TPointQuantity::Phase).Min, "%10.2f");
        break;
    }
    default: break;
    }
    return true;
}

}  // namespace quib
