// tools/CrystalFit.cpp
// The crystal analyzer's estimates and fits: the series estimate with the simplex fit, the
// resonator estimate with the coordinate (gradient) fit, and "auto-optimize", which chooses
// between them and retries once.
#include "tools/Crystal.h"

#include "core/ComplexMath.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "measure/DataSpaces.h"
#include "platform/Dialogs.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/Simplex.h"

#include <cmath>
#include <numbers>

namespace quib {

namespace {

// Finds start values for a crystal's equivalent circuit from the measured curves and refines them
// by one of two fits. RunAutoOptimize drives it: it loads the measurement, lets EstimateResonator
// judge the data, writes the estimate to the edits and then calls SimplexFit or GradientFit. The
// simplex searches over C0, R, L and C and starts from its own series estimate; the gradient fit
// moves the squared resonance frequencies, R and C0 one at a time. Both compare against the
// measured reflection in XtalData, so LoadMeasurement has to run before any estimate. Results go
// back through the host's edits, and Merit holds the squared error.
constexpr double TwoPi = 2 * std::numbers::pi;

// The simplex's cost processes pending events only now and then: a run makes thousands of
// evaluations, each a fraction of a millisecond.
constexpr int32_t EventsEveryCalls = 64;

const char* const NoResonator = "Recommendation: Insert Resonator before sweeping!";

double SqrAbs(const TComplex& z) { return z.Re * z.Re + z.Im * z.Im; }

// The 50-ohm reflection of admittance Y, as YToGamma gives it.
inline TComplex ReflectionOfAdmittance(const TComplex& y) {
    // The quotient is (1 - 50 Y) / (1 + 50 Y), expanded with the conjugate of the denominator: Y =
    // 0.02 S gives 0 and Y = 0 gives 1.
    const double ar = 1 - 50 * y.Re, ai = -50 * y.Im, br = 1 + 50 * y.Re, bi = 50 * y.Im;
    const double d = std::max(br * br + bi * bi, 1e-200);
    return {(ar * br + ai * bi) / d, (ai * br - ar * bi) / d};
}

}  // namespace

// The first index of the smallest |S11|: the series resonance.
int32_t MinReflectionIndex(const TComplex* s11, int32_t n) {
    int32_t i0 = 0;
    // Reads the first point unconditionally, so n must be at least 1. The strict comparison below
    // keeps the earlier of two equal minima.
    double lowest = AbsComplex(s11[0]);
    for (int32_t i = 1; i < n; ++i) {
        const double m = AbsComplex(s11[i]);
        if (m < lowest) {
            lowest = m;
            i0 = i;
        }
    }
    return i0;
}

// Q from the width of the reflection dip at I0 (|S11| = Lowest) at half its depth.
double EstimateQ(const TFloatArray& f, const TComplex* s11, int32_t n, int32_t i0, double lowest) {
    // With a lowest |S11| of 0.2 the depth is 0.8 and half is 0.4, so each walk from i0 stops at
    // the first point where |S11| exceeds 0.6. The negated comparison lets a NaN point count as
    // part of the dip instead of ending the walk.
    const double half = (1 - lowest) / 2;
    int32_t lower = i0, upper = i0;
    while (lower >= 0 && !(1 - AbsComplex(s11[lower]) < half)) --lower;
    while (upper < n && !(1 - AbsComplex(s11[upper]) < half)) ++upper;
    // A walk that left the sweep ends at -1 or n, so both indices are clamped to the grid and the
    // width is cut at the sweep's edge.
    double width = f[size_t(std::min(upper, n - 1))] - f[size_t(std::max(lower, 0))];
    // A dip no wider than one point (a sweep of one point, say) is taken as one grid step wide.
    if (!(width > 0)) width = n > 1 ? std::fabs(f[size_t(n - 1)] - f[0]) / (n - 1) : 0;
    // A 1 kHz wide dip at 10 MHz gives Q = 10000. Without any usable width the result is 1, which
    // keeps the division defined.
    return width > 0 ? f[size_t(i0)] / width : 1;
}

// The edits hold values in the user's unit, so SI values are divided by the unit factor here and
// multiplied by it again in ReadModelEdits.
void TCrystalAnalyzer::SetEdit(TXtalParam p, double siValue) { Host.WriteEdit(p, siValue / Host.UnitFactor(p)); }

// ---- Series estimate and simplex fit ---------------------------------------------------------

void TCrystalAnalyzer::EstimateSeriesModel() {
    const int32_t n = Sweep.NumPoints;
    // XtalData holds four blocks of n points; the measured reflection read below is the second
    // one.
    if (n <= 0 || XtalData.size() < size_t(4 * n) || Sweep.Frequencies.size() < size_t(n)) return;
    const TComplex* s11 = XtalData.data() + n;
    const TFloatArray& f = Sweep.Frequencies;

    const int32_t i0 = MinReflectionIndex(s11, n);
    const double lowest = AbsComplex(s11[i0]);
    Host.WriteEdit(TXtalParam::F, f[size_t(i0)] / Host.UnitFactor(TXtalParam::F));
    TComplex z;
    GammaToZ(s11[i0], 50, z);
    // At the dip the series branch is close to purely resistive, so the real part of the impedance
    // serves as R.
    Host.WriteEdit(TXtalParam::R, TruncToSignificant(3, z.Re / Host.UnitFactor(TXtalParam::R)));

    const double qe = EstimateQ(f, s11, n, i0, lowest);

    double r = 0;
    // R is read back from the edit, so X is built from the rounded value the user sees.
    if (Host.ReadEdit(TXtalParam::R, r)) r *= Host.UnitFactor(TXtalParam::R);
    // Only a rough start that ScanReactance refines: qe = 10000 and r = 20 ohm give 960000 ohm.
    const double x = TruncToSignificant(3, qe * r * 4.8);
    Host.WriteEdit(TXtalParam::X, x / Host.UnitFactor(TXtalParam::X));

    TComplex y;
    GammaToY(s11[0], 50, y);
    // C0 follows from the susceptance at the first grid point, B / (2 pi f). A first frequency of
    // 0 makes the quotient non-finite, and C0 then starts at 0.
    double c0 = y.Im / (TwoPi * f[0]);
    if (!std::isfinite(c0)) c0 = 0;
    Host.WriteEdit(TXtalParam::C0, TruncToSignificant(3, c0 / Host.UnitFactor(TXtalParam::C0)));

    // The first call sets X and Merit as the baseline for the scan. The second is needed because
    // the scan leaves the model at its last trial, not at its best one.
    UpdateMerit();
    ScanReactance();
    UpdateMerit();
}

void TCrystalAnalyzer::ScanReactance() {
    if (!ReadModelEdits()) return;
    // Merit must already belong to this X, since it is the value every trial has to beat.
    const double x0 = X;
    double best = x0, bestMerit = Merit;
    double x = x0 / 10;
    // The twentieth root of 100, about 1.259. The 21 trials run from x0 / 10 to 10 * x0 and pass
    // x0 itself at k = 10.
    const double factor = std::pow(100.0, 0.05);
    for (int k = 0; k <= 20; ++k, x *= factor) {
        Host.WriteEdit(TXtalParam::X, x / Host.UnitFactor(TXtalParam::X));
        if (!ReadModelEdits()) continue;
        SimulateModel();
        const double m = ModelMerit();
        // A tie or a NaN merit does not replace the best value, so X stays at x0 unless a trial is
        // really better.
        if (m < bestMerit) {
            bestMerit = m;
            best = x;
        }
    }
    // Restores only the edit; X, L and C keep the last trial until the edits are read again.
    Host.WriteEdit(TXtalParam::X, best / Host.UnitFactor(TXtalParam::X));
}

void TCrystalAnalyzer::SimplexFit() {
    AllocateXtalData();
    LoadMeasurement();
    // Fills the edits and, through them, the members C0, R, L and C that form the start point
    // below. This replaces any estimate written to the edits earlier.
    EstimateSeriesModel();
    Host.ShowBusy(true, "Busy...");
    Host.ProcessMessages();

    const int32_t n = std::max(std::min(Sweep.NumPoints, int32_t(Sweep.Frequencies.size())), 0);
    // The angular frequencies and their reciprocals stay the same for the whole search, so they
    // are computed once and not in every evaluation.
    TFloatArray w(static_cast<size_t>(n)), invW(static_cast<size_t>(n));
    for (size_t i = 0; i < w.size(); ++i) {
        w[i] = TwoPi * Sweep.Frequencies[i];
        invW[i] = 1 / w[i];
    }
    // The order C0, R, L, C is shared by delta, the cost function and SimplexObjective; a change
    // in one must be made in all.
    TFloatArray p{C0, R, L, C};
    // The first step is 10 percent for R but only 0.1 percent for C0, L and C.
    const TFloatArray delta{C0 / 1000, R / 10, L / 1000, C / 1000};
    int32_t calls = 0;
    const TSimplexCost XtalSimplexCallback = [&](const TFloatArray& v) {
        if (++calls % EventsEveryCalls == 0) {
            Host.ProcessMessages();
            // A closed window ends the search with the best model so far.
            if (!Host.WindowVisible()) Tools.OptimizerAbort = 1;
        }
        // Works on the trial vector alone and leaves the members untouched, so the model changes
        // only when the result is taken over after the search.
        return SeriesMeritOn(w, invW, v[2], v[3], v[1], v[0]);
    };
    // A flag left raised by another tool must not end this fit before it starts.
    Tools.OptimizerAbort = 0;
    MinimizeSimplex(p, delta, 3000, 1e-12, 3, XtalSimplexCallback, 0);
    // Cleared again so that an abort caused by the closed window does not carry over to the next
    // user of this flag.
    Tools.OptimizerAbort = 0;

    // Takes the result into the members and simulates it, so the curves shown match the merit
    // shown.
    Merit = SimplexObjective(p);
    Host.ShowMerit(MeritText(Merit));
    ShowSimplexResult();
    Display.RedrawRequested = true;
    Host.ShowBusy(false, "Busy...");
}

double TCrystalAnalyzer::SimplexObjective(const TFloatArray& p) {
    // Stores p in the members before simulating, because SimulateModel and ModelMerit read their
    // parameters from there.
    C0 = p[0], R = p[1], L = p[2], C = p[3];
    SimulateModel();
    return ModelMerit();
}

void TCrystalAnalyzer::ShowSimplexResult() {
    // L = 10 mH and C = 25.33 fF give f = 10 MHz and x = 628319 ohm. A negative product or
    // quotient gives NaN and is caught below.
    const double f = 1 / (TwoPi * std::sqrt(L * C)), x = std::sqrt(L / C);
    // Local copies, so all four edits are written from one consistent set even if the members
    // change in between.
    const double r = R, c0 = C0;
    // Values that cannot be formed leave the edits as they are.
    if (!std::isfinite(f) || !std::isfinite(x)) return;
    SetEdit(TXtalParam::R, r);
    SetEdit(TXtalParam::C0, c0);
    SetEdit(TXtalParam::F, f);
    SetEdit(TXtalParam::X, x);
}

// ---- Resonator estimate and coordinate fit ---------------------------------------------------

// The indices of the lowest and the highest grid frequency and of the first largest and first
// smallest |S21|.
void FindExtremeIndices(const TFloatArray& f, const TComplex* s21, int32_t n, int32_t& lo, int32_t& hi, int32_t& iMax,
                        int32_t& iMin) {
    lo = hi = iMax = iMin = 0;
    // Needs n of at least 1. Equal magnitudes keep the first index because both comparisons below
    // are strict.
    double largest = AbsComplex(s21[0]), smallest = largest;
    for (int32_t i = 0; i < n; ++i) {
        // The ends are searched for rather than taken as 0 and n - 1, so the grid need not ascend.
        if (f[size_t(i)] < f[size_t(lo)]) lo = i;
        if (f[size_t(i)] > f[size_t(hi)]) hi = i;
        const double m = AbsComplex(s21[i]);
        if (m > largest) {
            largest = m;
            iMax = i;
        }
        if (m < smallest) {
            smallest = m;
            iMin = i;
        }
    }
}

// Takes the largest |S21| as the series resonance and the smallest as the parallel one. An early
// return leaves Code at its initial value; otherwise it is 0 for usable data, -1 when the minimum
// is the last point and -2 for a weak, flat response.
TCrystalAnalyzer::TResonatorEstimate TCrystalAnalyzer::EstimateResonator() {
    TResonatorEstimate e;
    const int32_t n = Sweep.NumPoints;
    if (n <= 0 || XtalData.size() < size_t(4 * n) || Sweep.Frequencies.size() < size_t(n)) return e;
    const TFloatArray& f = Sweep.Frequencies;
    const TComplex* s21 = XtalData.data();
    const TComplex* s11 = XtalData.data() + n;

    int32_t iMax = 0, iMin = 0;
    FindExtremeIndices(f, s21, n, e.Low, e.High, iMax, iMin);
    const double largest = AbsComplex(s21[iMax]);
    // The maximum must come before the minimum unless SweepType is 3. Neither may be the first
    // point, nor the maximum the last, since an extreme at the edge need not be a resonance.
    if ((Sweep.SweepType != 3 && iMax >= iMin) || iMax == 0 || iMin == 0 || iMax == n - 1) return e;

    // Kept beyond this call: FitFailed measures the fitted F against it.
    ResonanceEstimate = f[size_t(iMax)];
    e.WS2 = std::pow(TwoPi * f[size_t(iMax)], 2);
    e.WP2 = std::pow(TwoPi * f[size_t(iMin)], 2);
    TComplex z, yLow, yHigh;
    GammaToZ(s11[iMax], 50, z);
    // At the series resonance the reactances of L and C cancel, which leaves R as the real part of
    // the impedance.
    e.R = z.Re;
    GammaToY(s11[e.Low], 50, yLow);
    GammaToY(s11[e.High], 50, yHigh);
    // The mean of B / (2 pi f) at both ends of the sweep, far from the resonances: 4 pF at the low
    // end and 6 pF at the high end give 5 pF.
    e.C0 = (yLow.Im / f[size_t(e.Low)] + yHigh.Im / f[size_t(e.High)]) / (2 * TwoPi);
    if (!std::isfinite(e.WS2) || !std::isfinite(e.WP2) || !std::isfinite(e.R) || !std::isfinite(e.C0)) return e;

    // |S21| is still falling at the end of the sweep, so the parallel resonance may lie above it.
    // WP2 then comes from the last grid point.
    if (iMin == n - 1) {
        e.Code = -1;
        return e;
    }
    TComplex ratio{0, 0};
    DivComplex(s21[iMax], s21[iMin], ratio);
    // Both conditions must hold: a peak of 0.005 over a minimum of 0.001 gives -2, while the same
    // ratio of 5 with a peak of 0.5 gives 0.
    e.Code = AbsComplex(ratio) < 10 && largest < 0.01 ? -2 : 0;
    return e;
}

void TCrystalAnalyzer::SimulateResonator(bool withS21, double c0, double r, double wp2, double ws2) {
    AllocateXtalData();
    const int32_t n = Sweep.NumPoints;
    if (n <= 0 || Sweep.Frequencies.size() < size_t(n)) return;
    TComplex* s11 = DataSpaceBlock(14);
    TComplex* s21 = DataSpaceBlock(17);
    for (int32_t i = 0; i < n; ++i) {
        const TComplex y = ResonatorAdmittance(TwoPi * Sweep.Frequencies[size_t(i)], c0, r, wp2, ws2);
        const TComplex g = ReflectionOfAdmittance(y);
        XtalData[size_t(3 * n + i)] = g;
        if (s11) s11[i] = g;
        // The reflection is enough for the merit; the transmission is computed only when the
        // caller wants that curve as well.
        if (!withS21) continue;
        const TComplex s = SeriesS21FromReflection(g);
        XtalData[size_t(2 * n + i)] = s;
        // XtalData keeps the 50-ohm value, and only the display block is converted to the
        // impedance set for the crystal.
        if (s21) s21[i] = RenormSeriesS21(s, 50, Tools.CrystalZ0);
    }
}

double TCrystalAnalyzer::ResonatorMerit() {
    const int32_t n = Sweep.NumPoints;
    double sum = 0;
    if (n > 0 && XtalData.size() >= size_t(4 * n))
        for (int32_t i = 0; i < n; ++i) {
            // Compares the measured block with the simulated one, so the result belongs to
            // whichever model was simulated last. Without data the merit is 0.
            const TComplex& m = XtalData[size_t(n + i)];
            const TComplex& g = XtalData[size_t(3 * n + i)];
            sum += SqrAbs({m.Re - g.Re, m.Im - g.Im});
        }
    Merit = sum;
    return sum;
}

double TCrystalAnalyzer::ResonatorMeritOf(double c0, double r, double wp2, double ws2) const {
    const int32_t n = Sweep.NumPoints;
    if (n <= 0 || XtalData.size() < size_t(4 * n) || Sweep.Frequencies.size() < size_t(n)) return 0;
    const TComplex* measured = XtalData.data() + n;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Computes each model point on the fly and stores nothing, so trial parameters disturb
        // neither the simulated curves nor Merit.
        const TComplex g =
            ReflectionOfAdmittance(ResonatorAdmittance(TwoPi * Sweep.Frequencies[size_t(i)], c0, r, wp2, ws2));
        sum += SqrAbs({measured[i].Re - g.Re, measured[i].Im - g.Im});
    }
    return sum;
}

double TCrystalAnalyzer::ParabolicStep(int32_t which, double step, double& ws2, double& wp2, double& r, double& c0) {
    // p aliases one of the four arguments, so writing through it changes what ResonatorMeritOf
    // receives below.
    double* p = which == 1 ? &ws2 : which == 2 ? &wp2 : which == 3 ? &r : &c0;
    const double kept = *p;
    *p = kept + step;
    const double m1 = ResonatorMeritOf(c0, r, wp2, ws2);
    *p = kept - step;
    const double m2 = ResonatorMeritOf(c0, r, wp2, ws2);
    // Last at the unchanged value, so the current merit belongs to the parameters as they are.
    *p = kept;
    const double m0 = ResonatorMeritOf(c0, r, wp2, ws2);
    Merit = m0;
    const double d1 = m0 - m1, d2 = m0 - m2;
    // A flat or straight merit has no vertex: the parameter stays where it is rather than
    // jumping to zero, which would wipe a resonance frequency, R or C0 out of the fit.
    if (d1 + d2 == 0) return kept;
    // The vertex of the parabola through the three merits. For a merit of (p - 3)^2 with kept = 0
    // and step = 1, the merits are m0 = 9, m1 = 4 and m2 = 16, so d1 = 5, d2 = -7 and the result
    // is 3. The new value is only returned; the caller must assign it.
    const double next = kept + step / 2 * (d2 - d1) / (d1 + d2);
    return std::isfinite(next) ? next : kept;
}

bool TCrystalAnalyzer::ShowResonatorResult(double c0, double r, double wp2, double ws2) {
    const double f = std::sqrt(std::fabs(ws2)) / TwoPi;
    // Since wp2 - ws2 = 1 / (L * C0), this is ws * L. Equal resonances or a C0 of 0 make it
    // non-finite, and then no edit is written.
    const double x = std::sqrt(std::fabs(ws2)) / (c0 * (wp2 - ws2));
    if (!std::isfinite(f) || !std::isfinite(x) || !std::isfinite(r) || !std::isfinite(c0)) return false;
    SetEdit(TXtalParam::R, r);
    SetEdit(TXtalParam::C0, c0);
    SetEdit(TXtalParam::F, f);
    SetEdit(TXtalParam::X, x);
    return true;
}

void TCrystalAnalyzer::GradientFit() {
    FitOK = true;
    Host.ShowBusy(true, "Busy...");
    Host.ProcessMessages();
    if (!Host.WindowVisible()) {
        Host.ShowBusy(false, "Busy...");
        return;
    }
    // Large enough that the first pass cannot meet the convergence test.
    double previous = 1e99;
    AllocateXtalData();
    LoadMeasurement();
    // The fit makes its own estimate, so it starts from the measurement and not from the edits.
    const TResonatorEstimate e = EstimateResonator();
    double ws2 = e.WS2, wp2 = e.WP2, r = e.R, c0 = e.C0;
    SimulateResonator(true, c0, r, wp2, ws2);
    ResonatorMerit();
    Display.RedrawRequested = true;
    Host.ProcessMessages();

    // Each pass moves ws2, c0 and r in turn, each step using the values just updated. wp2 stays
    // fixed until the loop has ended.
    for (int pass = 0; pass < 220; ++pass) {
        ws2 = ParabolicStep(1, 1e-6 * ws2, ws2, wp2, r, c0);
        c0 = ParabolicStep(4, 1e-6 * c0, ws2, wp2, r, c0);
        r = ParabolicStep(3, 1e-6 * r, ws2, wp2, r, c0);
        const double m = Merit;
        // Stops once the merit changes by less than 0.01 percent: from 2.0 to 1.9999 ends the
        // loop, from 2.0 to 1.999 does not.
        if (std::fabs(m - previous) * 10000 < std::fabs(previous)) break;
        previous = m;
        Host.ShowMerit(MeritText(m));
        Host.ProcessMessages();
        // A closed window ends only the passes; the steps below still run and the result is still
        // written.
        if (!Host.WindowVisible()) break;
    }
    // wp2 and c0 are coupled through the product c0 * (wp2 - ws2) in the model, so they are
    // refined alternately, each step correcting for the other.
    wp2 = ParabolicStep(2, 1e-6 * wp2, ws2, wp2, r, c0);
    c0 = ParabolicStep(4, 1e-6 * c0, ws2, wp2, r, c0);
    wp2 = ParabolicStep(2, 1e-6 * wp2, ws2, wp2, r, c0);
    c0 = ParabolicStep(4, 1e-6 * c0, ws2, wp2, r, c0);
    wp2 = ParabolicStep(2, 1e-6 * wp2, ws2, wp2, r, c0);

    // The steps above store no curve and leave Merit at the value before the last step, so both
    // are renewed for the final parameters.
    SimulateResonator(true, c0, r, wp2, ws2);
    ResonatorMerit();
    if (!ShowResonatorResult(c0, r, wp2, ws2)) ShowMessage("Model fitting failed.");
    Host.ShowBusy(false, "Busy...");
}

// ---- Auto-optimize ---------------------------------------------------------------------------

bool TCrystalAnalyzer::FitFailed(double startMerit, int32_t low, int32_t high) const {
    const double span = Sweep.Frequencies[size_t(high)] - Sweep.Frequencies[size_t(low)];
    // A fit fails when a value is negative, when the merit is worse than at the start, or when F
    // is more than 1 percent of the sweep span from the estimate: 1 kHz for a span of 100 kHz.
    return X < 0 || L < 0 || C < 0 || R < 0 || Merit > startMerit || std::fabs(F - ResonanceEstimate) > 0.01 * span;
}

void TCrystalAnalyzer::RunAutoOptimize() {
    int32_t retry = 0;
    // Every end of the procedure: the method back to "auto" after a retry, the busy label gone.
    const auto finish = [&] {
        if (retry > 0) {
            Method = TCrystalMethod::Auto;
            Host.ShowMethod(Method);
        }
        Host.ShowBusy(false, "");
    };
    for (;;) {
        // Stays false on every early exit below, so only a completed fit leaves it true.
        FitOK = false;
        ForceSimplex = false;
        Host.ShowBusy(false, "");
        Host.ProcessMessages();
        if (!Host.WindowVisible()) return finish();

        AllocateXtalData();
        LoadMeasurement();
        const TResonatorEstimate e = EstimateResonator();
        switch (e.Code) {
            case -99:
                Host.ShowRecommendation(NoResonator, true);
                ShowMessage("Data appears to be no resonator. Cannot fit data.");
                return finish();
            case -2:
                // Steers only the "auto" method to the simplex; a method chosen by the user is
                // still followed.
                ForceSimplex = true;
                Host.ShowRecommendation(NoResonator, true);
                if (MessageBox("Data appears to be no resonator. Proceed anyway?", "Warning:",
                               MB_OKCANCEL | MB_ICONWARNING) != IDOK)
                    return finish();
                break;
            case -1:
                ForceSimplex = true;
                Host.ShowRecommendation("Recommendation: Increase Stop Frequency!", true);
                if (MessageBox("No parallel resonance found. Proceed anyway?", "Warning:",
                               MB_OKCANCEL | MB_ICONWARNING) != IDOK)
                    return finish();
                break;
            default: {
                bool red = false;
                const std::string text =
                    MakeSweepRecommendation(e.WS2, e.WP2, Sweep.Frequencies[size_t(e.Low)],
                                            Sweep.Frequencies[size_t(e.High)], FrequencyUnitIndex(), red);
                Host.ShowRecommendation(text, red);
                break;
            }
        }

        if (!ShowResonatorResult(e.C0, e.R, e.WP2, e.WS2)) {
            ShowMessage("Model fitting failed.");
            return finish();
        }
        // Kept in a local because the fit overwrites Merit and FitFailed needs both values.
        const double startMerit = ResonatorMerit();

        if (Method == TCrystalMethod::Simplex) {
            SimplexFit();
        } else if (Method == TCrystalMethod::Auto) {
            // Points between the series and the parallel resonance: too few for the gradient.
            const double span = Sweep.Frequencies[size_t(e.High)] - Sweep.Frequencies[size_t(e.Low)];
            // The number of grid points times the share of the span between the resonances. With
            // 401 points over 100 kHz, a distance of 20 kHz gives 80.2 and allows the gradient,
            // while 10 kHz gives 40.1 and forces the simplex.
            double k = Sweep.NumPoints * (std::sqrt(e.WP2) - std::sqrt(e.WS2)) / TwoPi / span;
            // Zero falls below the limit, so a span of 0 or an unusable estimate leads to the
            // simplex.
            if (!std::isfinite(k)) k = 0;
            if (k < 50) ForceSimplex = true;
            if (ForceSimplex)
                SimplexFit();
            else
                GradientFit();
        } else {
            GradientFit();
        }

        const bool failed = FitFailed(startMerit, e.Low, e.High);
        // Only a gradient fit chosen by "auto" is repeated. The second round runs with Method set
        // to Simplex, which makes this condition false, so there is no third.
        if (failed && Method == TCrystalMethod::Auto && !ForceSimplex && retry == 0) {
            retry = 1;
            Method = TCrystalMethod::Simplex;
            Host.ShowMethod(Method);
            continue;
        }
        finish();
        CopyAllValues();
        // A fit that failed its plausibility test twice is kept: the values are the best there is.
        FitOK = true;
        return;
    }
}

}  // namespace quib
