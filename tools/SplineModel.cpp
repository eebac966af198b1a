// tools/SplineModel.cpp
#include "tools/SplineModel.h"

#include "calibration/CalibratorNumbers.h"
#include "core/ComplexMath.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/Splines.h"
#include "core/StringUtils.h"
#include "display/traces/TraceModel.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "state/TraceState.h"
#include "tools/FitViews.h"
#include "tools/ModelFit.h"
#include "tools/Simplex.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace quib {

namespace {

// The value a "%20.13e" field shows, read back: what the settings hold once the page is read.
double AsField(double v) {
    // The text keeps 14 significant digits, so 1/3 comes back as 0.33333333333333. When the text
    // cannot be read back, v is returned unrounded.
    double r = v;
    return TryStrToFloat(Format("%20.13e", {v}), r) ? r : v;
}

// Data spaces lie one after another in Sweep.DataSpaces, one block of n points each. A count above
// 0 therefore promises 99 full blocks and a frequency for every point; 0 makes the loops over the
// points do nothing, so the null pointer from SplineSpace is not read.
size_t PointCount() {
    const int32_t n = Sweep.NumPoints;
    if (n < 1) return 0;
    const size_t points = size_t(n);
    if (Sweep.DataSpaces.size() < 99 * points || Sweep.Frequencies.size() < points) return 0;
    return points;
}

TComplex* SplineSpace(size_t points) {
    return points ? Sweep.DataSpaces.data() + size_t(FitSplineBlock) * points : nullptr;
}

// Out-of-range settings are pulled to the nearest order: 0 counts as 1 and 7 as 3. Code that
// depends on the order should ask here and not read the setting directly.
int32_t Order() { return std::clamp(Tools.OptSplineOrder, 1, 3); }

// The fits rely on the minimum of two points: Prepare reads idx[1] and idx[n - 2], and the end
// slopes need two different places on the grid.
bool GridConsistent() {
    const size_t n = Tools.OptSF.size();
    return n >= 2 && Tools.OptSY.size() == n && Tools.OptSZ.size() == n;
}

// One component from the grid frequencies and Values, by the order.
bool BuildComponent(const TFloatArray& values, double first, double last, TAP& points, TAK& coeffs,
                    std::string& error) {
    const size_t n = Tools.OptSF.size();
    points.resize(n);
    for (size_t i = 0; i < n; ++i) points[i] = {Tools.OptSF[i], i < values.size() ? values[i] : 0};
    // Cleared before the build, so that a text left by an earlier failure cannot be reported for
    // this one.
    Core.SplineErrorText.clear();
    bool ok = true;
    switch (Order()) {
        // The quadratic spline takes only the first end derivative; the cubic one takes both.
        // Linear interpolation needs no coefficients and cannot fail here.
        case 2: ok = BuildQuadSpline(points, coeffs, first); break;
        case 3:
            coeffs.assign(n, TSplineCoeffs{});
            ok = n >= 2 && BuildCubicSpline(3, int32_t(n) - 1, points, first, last, coeffs);
            break;
        default: coeffs.clear(); break;
    }
    if (!ok) error = Core.SplineErrorText;
    return ok;
}

bool BuildY(std::string& error) {
    return BuildComponent(Tools.OptSY, Tools.OptYP0, Tools.OptYPn, FitSplines.YPoints, FitSplines.YCoeffs, error);
}
bool BuildZ(std::string& error) {
    return BuildComponent(Tools.OptSZ, Tools.OptZP0, Tools.OptZPn, FitSplines.ZPoints, FitSplines.ZCoeffs, error);
}

// Data space 88 from the built components by the mode.
void WriteSplineSpace(int32_t mode) {
    const size_t points = PointCount();
    TComplex* d = SplineSpace(points);
    // Modes 0 and 1 write one part of each point and leave the other as it was. FitComponent uses
    // this by passing 0 or 1 whatever mode the page has.
    for (size_t i = 0; i < points; ++i) {
        const double f = Sweep.Frequencies[i];
        switch (mode) {
            case 0: d[i].Re = EvaluateSpline(FitSplines.YPoints, FitSplines.YCoeffs, f); break;
            case 1: d[i].Im = EvaluateSpline(FitSplines.ZPoints, FitSplines.ZCoeffs, f); break;
            case 2:
                d[i] = {EvaluateSpline(FitSplines.YPoints, FitSplines.YCoeffs, f),
                        EvaluateSpline(FitSplines.ZPoints, FitSplines.ZCoeffs, f)};
                break;
            case 3: {
                const double y = EvaluateSpline(FitSplines.YPoints, FitSplines.YCoeffs, f);
                const double z = EvaluateSpline(FitSplines.ZPoints, FitSplines.ZCoeffs, f);
                // Polar to rectangular, z in radians: y = 2 and z = pi/2 give about (0, 2).
                d[i] = {y * std::cos(z), y * std::sin(z)};
                break;
            }
            default: break;
        }
    }
}

void Recalibrate() {
    if (FitHooks.Recalibrate) FitHooks.Recalibrate();
}

// Both limits are inclusive; without the restriction every frequency counts.
bool Counted(double f) { return !Tools.OptSRestrictF || (f >= Tools.OptSF1 && f <= Tools.OptSF2); }

// The grid order and range checks shared by both fits.
bool CheckGrid(TSplineMessages& m) {
    const TFloatArray& g = Tools.OptSF;
    if (g.empty()) return false;
    // Written as a negated comparison so that equal neighbours and NaN are refused as well as
    // falling ones.
    for (size_t j = 1; j < g.size(); ++j)
        if (!(g[j] > g[j - 1])) {
            m.LSErr1 = "Error: Grid points not in ascending order!";
            return false;
        }
    // The range checks only warn and the fit goes on. When both apply, the text about the
    // restricted range replaces the one about the sweep.
    if (g.front() < Sweep.FStart || g.back() > Sweep.FStop) m.LSErr1 = "Warning: Grid points outside sweep range!";
    if (Tools.OptSRestrictF && (g.front() < Tools.OptSF1 || g.back() > Tools.OptSF2))
        m.LSErr1 = "Warning: Grid points outside restricted frequency range!";
    return true;
}

bool CompileTarget(const std::string& target, TSplineMessages& m) {
    // A blank target is refused before the parsers are touched, and TargetFailed keeps its value.
    if (RemoveBlanks(target).empty()) {
        m.LSErr1 = "Error: Optimizer expression not compiled!";
        return false;
    }
    return CompileSplineTargetText(target, m);
}

void PageChanged() {
    if (TFitWindowView* view = FitWindowView()) view->SplinePageChanged();
}

// What Prepare works out once and FitComponent reuses in each evaluation: Index has a sweep point
// for every grid point, Table the target at every sweep point.
struct TFitData {
    std::vector<int32_t> Index;
    std::vector<TComplex> Table;
};

int32_t Prepare(const std::string& target, TSplineMessages& m, TFitData& data) {
    if (!GridConsistent() || !CheckGrid(m)) return 0;
    const int32_t n = int32_t(Tools.OptSF.size());
    if (!BuildGridIndexTable(data.Index)) {
        m.LSErr1 = "Error: Ill defined grid points!";
        return 0;
    }
    if (!CompileTarget(target, m)) return 0;
    BuildTargetTable(data.Table);
    const std::vector<int32_t>& idx = data.Index;
    const std::vector<TComplex>& t = data.Table;
    const int32_t points = int32_t(t.size());
    // Up to here the grid values and end derivatives are untouched, so a failed check leaves the
    // settings as they were. From the next line on they are overwritten with start values.
    if (points == 0) return 0;
    for (int32_t j = 0; j < n; ++j) {
        Tools.OptSY[size_t(j)] = AsField(t[size_t(idx[size_t(j)])].Re);
        Tools.OptSZ[size_t(j)] = AsField(t[size_t(idx[size_t(j)])].Im);
    }
    // The end slopes from the target's first and last steps between grid points.
    const double* f = Sweep.Frequencies.data();
    // Two grid points may share one sweep point, so b is moved at least one point past a, but not
    // past the last. With idx 0 and 0 the slope is taken between points 0 and 1. If a is already
    // the last point, b equals a and the slope is left alone.
    const int32_t a = idx[0], b = std::min(std::max(idx[1], a + 1), points - 1);
    if (b != a && f[b] != f[a]) {
        const double df = f[b] - f[a];
        if (Tools.CFY) Tools.OptYP0 = AsField((t[size_t(b)].Re - t[size_t(a)].Re) / df);
        if (Tools.CFZ) Tools.OptZP0 = AsField((t[size_t(b)].Im - t[size_t(a)].Im) / df);
    }
    // The last-point entries are derivatives only for a cubic spline; otherwise they are the
    // wheel steps of the values and stay as the user set them.
    const int32_t c = idx[size_t(n - 1)], d = std::max(std::min(idx[size_t(n - 2)], c - 1), 0);
    // The mirror image of the first slope: d lies at least one point below c, but not below 0.
    if (Order() == 3 && c != d && f[c] != f[d]) {
        const double df = f[c] - f[d];
        Tools.OptYPn = AsField((t[size_t(c)].Re - t[size_t(d)].Re) / df);
        Tools.OptZPn = AsField((t[size_t(c)].Im - t[size_t(d)].Im) / df);
    }
    PageChanged();
    BuildAndShowSpline(m);
    return n;
}

// The simplex steps of a vector whose first entry is a first derivative that stays put unless
// Free: a ten-thousandth of each value, so every entry moves on its own scale.
TFloatArray StepsOf(const TFloatArray& v) {
    TFloatArray steps(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        steps[i] = 1e-4 * v[i];
        // A step of 0 is how the callers hold an entry fixed, so an entry that is 0 itself gets a
        // tiny step instead and can still move. A value of 2 gets the step 2e-4.
        if (steps[i] == 0) steps[i] = 1e-14;
    }
    return steps;
}

double Evaluated(double merit) {
    // NaN compares false with everything and would upset the ordering of the simplex. It gets the
    // same huge cost as a spline that cannot be built.
    if (!std::isfinite(merit)) merit = 1e100;
    FitRun.FigureOfMerit = merit;
    if (Tools.OptRT) FitRun.RealtimePending = true;
    ++FitRun.CallCounter;
    return merit;
}

// Fits the y (or z) values and end derivatives of the spline to the target table.
void FitComponent(bool z, int32_t n, const TFitData& data, TSplineMessages& m, int32_t& calls, double& merit) {
    m.InputError = false;
    FitRun.CallCounter = 0;
    if (n < 1) {
        m.InputError = true;
        return;
    }
    const int32_t order = Order();
    // The number of end derivatives in the vector: 1 for orders 1 and 2, 2 for order 3. The layout
    // is first derivative, n values, then the last derivative if k is 2. With 4 grid points and
    // order 3 that is x[0], x[1] to x[4] and x[5].
    const size_t k = size_t(std::max(order - 1, 1));
    TFloatArray& values = z ? Tools.OptSZ : Tools.OptSY;
    double& first = z ? Tools.OptZP0 : Tools.OptYP0;
    double& last = z ? Tools.OptZPn : Tools.OptYPn;
    // A linear spline has no end derivative. Its entry stays in the vector with step 0, so the
    // values start at index 1 for every order.
    const bool freeFirst = (z ? Tools.CFZ : Tools.CFY) && order > 1;
    const size_t count = size_t(n);

    TFloatArray v{first};
    v.insert(v.end(), values.begin(), values.begin() + n);
    if (k == 2) v.push_back(last);
    TFloatArray steps = StepsOf(v);
    if (!freeFirst) steps[0] = 0;

    const size_t points = std::min(PointCount(), data.Table.size());
    const TSimplexCost cost = [&](const TFloatArray& x) {
        // The trial vector goes straight into the settings, because BuildY and BuildZ read their
        // input from there.
        for (size_t i = 0; i < count; ++i) values[i] = x[i + 1];
        first = x[0];
        if (order == 3) last = x.back();
        std::string error;
        if (!(z ? BuildZ(error) : BuildY(error))) {
            m.LSErr1 = std::string(z ? "Z" : "Y") + "-Spline building error: " + error;
            return Evaluated(1e100);
        }
        // The component is written as a plain real or imaginary part even in mode 3. That matches
        // the table, which then holds the magnitude in Re and the followed phase in Im, so the two
        // can be subtracted directly.
        WriteSplineSpace(z ? 1 : 0);
        const TComplex* d = SplineSpace(points);
        double sum = 0;
        for (size_t i = 0; i < points; ++i) {
            if (!Counted(Sweep.Frequencies[i])) continue;
            const double diff = z ? d[i].Im - data.Table[i].Im : d[i].Re - data.Table[i].Re;
            sum += diff * diff;
        }
        ProcessFitMessages();
        return Evaluated(sum);
    };
    // The result is taken from v afterwards. The settings cannot serve for that, as they hold
    // whatever vector was tried last.
    merit = MinimizeSimplex(v, steps, 30000, 1e-14, 20, cost, 1000);
    for (size_t i = 0; i < count; ++i) values[i] = AsField(v[i + 1]);
    first = AsField(v[0]);
    if (order > 1 && k == 2) last = AsField(v[count + 1]);
    calls = FitRun.CallCounter;
    PageChanged();
}

// Fits both components together so that the measured block (0 S21, 1 S11) matches the target.
void FitBoth(int32_t source, int32_t n, TSplineMessages& m) {
    m.InputError = false;
    FitRun.CallCounter = 0;
    if (n < 1) {
        m.InputError = true;
        return;
    }
    const int32_t order = Order();
    const size_t k = size_t(std::max(order - 1, 1));
    // Half is the index where the z part begins; both parts have the same layout. With 4 grid
    // points and order 3, y takes x[0] to x[5] and z x[6] to x[11]. With order 2, z starts at
    // x[5].
    const size_t count = size_t(n), half = count + k;
    TFloatArray v{Tools.OptYP0};
    v.insert(v.end(), Tools.OptSY.begin(), Tools.OptSY.begin() + n);
    if (k == 2) v.push_back(Tools.OptYPn);
    v.push_back(Tools.OptZP0);
    v.insert(v.end(), Tools.OptSZ.begin(), Tools.OptSZ.begin() + n);
    if (k == 2) v.push_back(Tools.OptZPn);
    TFloatArray steps = StepsOf(v);
    // Each first derivative stays fixed unless its check box frees it, and always for a linear
    // spline, which does not use it.
    if (!Tools.CFY || order == 1) steps[0] = 0;
    if (!Tools.CFZ || order == 1) steps[half] = 0;

    const auto unpack = [&](const TFloatArray& x) {
        Tools.OptYP0 = x[0];
        for (size_t i = 0; i < count; ++i) Tools.OptSY[i] = x[1 + i];
        if (order == 3) Tools.OptYPn = x[count + 1];
        Tools.OptZP0 = x[half];
        for (size_t i = 0; i < count; ++i) Tools.OptSZ[i] = x[half + 1 + i];
        if (order == 3) Tools.OptZPn = x.back();
    };
    const size_t points = PointCount();
    const int32_t block = source == 0 ? 0 : 1;
    const TSimplexCost cost = [&](const TFloatArray& x) {
        unpack(x);
        std::string error;
        if (!BuildY(error)) {
            m.LSErr1 = "Y-Spline building error: " + error;
            return Evaluated(1e100);
        }
        if (!BuildZ(error)) {
            m.LSErr1 = "Z-Spline building error: " + error;
            return Evaluated(1e100);
        }
        // The order matters: the spline is written in the page's mode, the recalibration turns it
        // into new measured data, and only then does the sum read the measured block.
        WriteSplineSpace(Tools.OptSMode);
        Recalibrate();
        double sum = 0;
        TComplex t{};
        for (size_t i = 0; i < points; ++i) {
            if (!Counted(Sweep.Frequencies[i])) continue;
            // The target is evaluated afresh in every call, not taken from a table as in
            // FitComponent. The comparison is of real and imaginary parts in every mode, so the
            // phase needs no following.
            EvaluateSplineTargetAt(int32_t(i), t);
            const TComplex& dv = Sweep.DataSpaces[size_t(block) * points + i];
            const double dr = dv.Re - t.Re, di = dv.Im - t.Im;
            sum += dr * dr + di * di;
        }
        ProcessFitMessages();
        return Evaluated(sum);
    };
    const double merit = MinimizeSimplex(v, steps, 30000, 1e-14, 20, cost, 1000);
    // Rounded first and then unpacked, which also replaces the last trial vector in the settings
    // by the fitted one.
    for (double& x : v) x = AsField(x);
    unpack(v);
    // One run varied both components, so they share its merit and its number of evaluations.
    SplineMerits.Y = SplineMerits.Z = merit;
    SplineMerits.YCalls = SplineMerits.ZCalls = FitRun.CallCounter;
    PageChanged();
}

std::string MeritText(const char* name, int32_t calls, double merit) {
    return std::string(name) + "n=" + IntToStr(calls) + "  merit=" + Format("%.3e", {merit});
}

}  // namespace

// The order is read at the time of the call, so it must be the one the coefficients were built
// with. After a change of Tools.OptSplineOrder the components have to be built again before they
// are evaluated.
double EvaluateSpline(const TAP& points, const TAK& coeffs, double f) {
    switch (Order()) {
        case 1: return InterpolateLinear(points, f);
        case 2: return EvalQuadSpline(points, coeffs, f);
        default: return EvalCubicSpline(int32_t(points.size()), points, coeffs, f);
    }
}

bool BuildAndShowSpline(TSplineMessages& m) {
    if (!GridConsistent()) return false;
    m.LSErr1.clear();
    m.LSErr2.clear();
    const int32_t mode = Tools.OptSMode;
    const bool linear = Order() == 1;
    std::string error;
    // Mode 0 needs only y and mode 1 only z; modes 2 and 3 need both. The success text of z then
    // replaces that of y, and a linear spline shows none.
    if (mode != 1) {
        if (!BuildY(error)) {
            m.LSErr1 = "Y-Spline building error: " + error;
            return false;
        }
        if (!linear) m.LSErr1 = "No errors building y-spline";
    }
    if (mode != 0) {
        if (!BuildZ(error)) {
            m.LSErr1 = "Z-Spline building error: " + error;
            return false;
        }
        if (!linear) m.LSErr1 = "No errors building z-spline";
    }
    // Reached only when every needed component was built. Recalibrate must come after it, since it
    // is to see the new values.
    WriteSplineSpace(mode);
    Recalibrate();
    Display.RedrawRequested = true;
    return true;
}

bool CompileSplineTargetText(const std::string& target, TSplineMessages& m) {
    // The parsers have to exist before the target is compiled.
    CreateFitParsers();
    int32_t pos = 0;
    std::string message;
    if (CompileSplineTarget(target, pos, message)) {
        m.LSErr2 = "no Errors";
        m.TargetFailed = false;
        return true;
    }
    // The clamp keeps substr within the text: for "a+*b" a position of 2 shows "a+", a negative
    // one nothing and one past the end the whole target.
    m.LSErr1 = target.substr(0, size_t(std::clamp(pos, 0, int32_t(target.size()))));
    m.LSErr2 = message;
    m.TargetFailed = true;
    return false;
}

bool BuildGridIndexTable(std::vector<int32_t>& index) {
    const TFloatArray& g = Tools.OptSF;
    const int32_t n = Sweep.NumPoints;
    const TFloatArray& f = Sweep.Frequencies;
    // -1 marks a grid point that has not found its place yet; the last line looks for any left
    // over.
    index.assign(g.size(), -1);
    if (g.empty() || n < 1 || f.size() < size_t(n)) return false;
    for (int32_t i = 0; i + 1 < n; ++i)
        for (size_t j = 0; j < g.size(); ++j) {
            // The interval is open at its upper end, so a grid point exactly on a sweep point gets
            // that point. With a sweep of 10, 20 and 30 MHz, 20 and 25 both give 1, while 30 lies
            // in no interval and gets 2 from the FStop test.
            if (f[size_t(i)] <= g[j] && g[j] < f[size_t(i) + 1]) {
                index[j] = i;
            } else {
                if (g[j] >= Sweep.FStop) index[j] = n - 1;
                if (g[j] <= Sweep.FStart) index[j] = 0;
            }
        }
    // Catches a last grid point that fell between the last stored frequency and FStop. A sweep of
    // one point skips the loop, so with two or more grid points the others stay -1 and the result
    // is False.
    if (index.back() == -1) index.back() = n - 1;
    return std::find(index.begin(), index.end(), -1) == index.end();
}

void BuildTargetTable(std::vector<TComplex>& table) {
    const size_t points = PointCount();
    table.assign(points, TComplex{});
    TComplex t{}, previous{};
    for (size_t i = 0; i < points; ++i) {
        EvaluateSplineTargetAt(int32_t(i), t);
        if (Tools.OptSMode == 3) {
            double phase;
            if (i == 0) {
                // The first point has no predecessor and starts at its own angle; all later phases
                // build on it.
                phase = ArgComplex(t);
            } else {
                // Summing the phase steps follows the phase through any number of turns.
                TComplex q{};
                // The angle of the quotient is the step from the previous point, taken the short
                // way round. From 3.0 to -3.0 rad the step is about 0.283, so the table goes on to
                // 3.283. Steps of more than half a turn between neighbouring points cannot be told
                // from shorter ones the other way.
                DivComplex(t, previous, q);
                phase = table[i - 1].Im + ArgComplex(q);
            }
            table[i] = {AbsComplex(t), phase};
        } else {
            table[i] = t;
        }
        // Keeps the complex target itself, because the table entry may hold magnitude and phase
        // and could not be divided.
        previous = t;
    }
}

int32_t PrepareSplineFit(const std::string& target, TSplineMessages& m) {
    // The tables are dropped, but the start values, slopes and the built spline stay in the
    // settings and on the page.
    TFitData data;
    return Prepare(target, m, data);
}

int32_t CheckSplineGrid(const std::string& target, TSplineMessages& m) {
    // No grid index table is needed, since the fit of measured data starts from the values already
    // in the settings and does not take them from the target.
    if (!GridConsistent() || !CheckGrid(m)) return 0;
    if (!CompileTarget(target, m)) return 0;
    return int32_t(Tools.OptSF.size());
}

void OptimizeSplines(int32_t source, const std::string& target, TSplineMessages& m) {
    SplineFitDone = false;
    // Fits of measured data end here and report no merit texts; their merits are left in
    // SplineMerits.
    if (source >= 0) {
        const int32_t n = CheckSplineGrid(target, m);
        if (n > 0) FitBoth(source, n, m);
        SplineFitDone = n > 0 && !m.InputError;
        return;
    }
    TFitData data;
    const int32_t n = Prepare(target, m, data);
    if (n == 0) return;
    const int32_t mode = Tools.OptSMode;
    if (mode != 1) FitComponent(false, n, data, m, SplineMerits.YCalls, SplineMerits.Y);
    if (!m.InputError && mode != 0) FitComponent(true, n, data, m, SplineMerits.ZCalls, SplineMerits.Z);
    if (m.InputError) return;
    // The fit leaves data space 88 and the spline objects at its last trial, in mode 3 even as
    // plain magnitude and phase. This build brings them to the fitted values. It also sets LSErr1,
    // so the merit texts have to come after it.
    BuildAndShowSpline(m);
    if (m.InputError) return;
    SplineFitDone = true;
    const TSplineMerits& s = SplineMerits;
    switch (mode) {
        case 0:
            m.LSErr1 = MeritText("Y: ", s.YCalls, s.Y);
            m.LSErr2.clear();
            break;
        case 1:
            m.LSErr1.clear();
            m.LSErr2 = MeritText("Z: ", s.ZCalls, s.Z);
            break;
        case 2:
            m.LSErr1 = MeritText("Y: ", s.YCalls, s.Y);
            m.LSErr2 = MeritText("Z: ", s.ZCalls, s.Z);
            break;
        default:
            m.LSErr1 = MeritText("R  : ", s.YCalls, s.Y);
            m.LSErr2 = MeritText("Phi: ", s.ZCalls, s.Z);
            break;
    }
}

TSplineResults OptimizeSpline(const TSplineRequest& request) {
    Tools.OptMode = 1;
    Tools.OptSExpr = request.Expression;
    Tools.OptSMode = request.Mode;
    Tools.OptSplineOrder = request.Order;
    // Anything but exactly two entries means no restriction, and the old limits then stay in the
    // settings unused.
    Tools.OptSRestrictF = request.RangeMHz.size() == 2;
    if (Tools.OptSRestrictF) {
        Tools.OptSF1 = request.RangeMHz[0] * 1e6;
        Tools.OptSF2 = request.RangeMHz[1] * 1e6;
    }
    const size_t n = request.GridMHz.size();
    // All three arrays must get the same length, or GridConsistent refuses the fit. The y and z
    // values need no filling here, as Prepare takes them from the target.
    Tools.OptSF.resize(n);
    Tools.OptSY.resize(n);
    Tools.OptSZ.resize(n);
    for (size_t i = 0; i < n; ++i) Tools.OptSF[i] = request.GridMHz[i] * 1e6;
    // Without this a fit that fails, or one that uses a single component, would answer with merits
    // of an earlier run.
    SplineMerits = {};
    SplineFitDone = false;
    TFitWindowView* window = FitWindowView();
    if (window) window->ShowSplineRequest("Model received via TCP/IP or internally.");
    // Trace 5 shows the spline the request fits.
    ChangeTraceSource(5, SourceItemOfCode(FitSplineBlock));
    Traces.TraceEnabled[5] = true;
    if (TFitMainView* main = FitMainView()) main->ShowTraceBoxes();

    Tools.OptimizerAbort = 0;
    if (window) {
        // The page runs the optimisation itself. The results are collected right below, so the
        // call has to return only after the fit has ended.
        window->PressOptimize();
    } else {
        TSplineMessages m;
        OptimizeSplines(-1, Tools.OptSExpr, m);
        if (!m.InputError) Display.RedrawRequested = true;
    }

    TSplineResults r;
    r.YMerit = SplineMerits.Y;
    r.YP0 = Tools.OptYP0;
    r.YPn = Tools.OptYPn;
    r.Y = Tools.OptSY;
    r.ZMerit = SplineMerits.Z;
    r.ZP0 = Tools.OptZP0;
    r.ZPn = Tools.OptZPn;
    r.Z = Tools.OptSZ;
    return r;
}

// No counts are written, so the reader must know the grid size: n points make 6 + 2n numbers, 12
// for a grid of 3. A blank follows the last number too.
std::string SplineResultsText(const TSplineResults& r) {
    std::string text = "spline ";
    const auto add = [&text](double v) { FormatTo(text, "%e ", {v}); };
    add(r.YMerit);
    add(r.YP0);
    add(r.YPn);
    for (double v : r.Y) add(v);
    add(r.ZMerit);
    add(r.ZP0);
    add(r.ZPn);
    for (double v : r.Z) add(v);
    return text;
}

double GetRMSDistance(const std::string& expression, bool restricted, double f1MHz, double f2MHz) {
    Tools.OptDRestrictF = restricted;
    // Without a restriction the former limits are kept in the settings.
    if (restricted) {
        Tools.OptDF1 = f1MHz * 1e6;
        Tools.OptDF2 = f2MHz * 1e6;
    }
    if (TFitWindowView* window = FitWindowView()) window->ShowDistanceRange();
    return ComputeRMSDistance(expression);
}

double ReducePrecision(int32_t kind, double x) {
    switch (kind) {
        case 4: return double(float(x));
        case 3: {
            // Clearing bits cuts towards zero and does not round; 15 of the 23 stored mantissa
            // bits remain.
            const uint32_t bits = std::bit_cast<uint32_t>(float(x)) & ~uint32_t(0xFF);
            return double(std::bit_cast<float>(bits));
        }
        case 2: return double(UnpackFloat16(PackFloat16(float(x))));
        default:
            // 103 keeps three digits, so 1.2399 becomes 1.23. Kind 100 and kinds from 110 up fall
            // through and leave x as it is.
            if (kind > 100 && kind <= 109) return TruncToSignificant(kind - 100, x);
            return x;
    }
}

}  // namespace quib
