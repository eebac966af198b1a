// calibration/OnePortTerms.cpp
#include "calibration/OnePortTerms.h"

#include "calibration/CalKitModel.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/PointArithmetic.h"
#include "core/ComplexMath.h"
#include "core/DebugLog.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace quib {

namespace {

constexpr int32_t LLCMaxSteps = 25;
constexpr double LLCTolerance = 1e-8;
constexpr int32_t LLCBlock = 7;  // data space of the iteration counts and capacitances

// The slot the routines work on, or -1 when MeasDirection names none.
int32_t Slot() {
    const int32_t d = Sweep.MeasDirection;
    return d >= 0 && d <= 3 ? d : -1;
}

// Points that the raw readings of the slot cover; the term arrays grow to the point count.
size_t PreparedPoints(size_t slot) {
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    for (auto* terms : {&Calibration.OnePortA, &Calibration.OnePortB, &Calibration.OnePortC})
        if ((*terms)[slot].size() < n) (*terms)[slot].resize(n);
    return std::min({n, Calibration.MeasShort[slot].size(), Calibration.MeasOpen[slot].size(),
                     Calibration.MeasLoad[slot].size()});
}

bool PointCovered(size_t slot, size_t i) {
    return i < Calibration.MeasShort[slot].size() && i < Calibration.MeasOpen[slot].size() &&
           i < Calibration.MeasLoad[slot].size() && i < Calibration.OnePortA[slot].size() &&
           i < Calibration.OnePortB[slot].size() && i < Calibration.OnePortC[slot].size();
}

void LogAt10(const char* text) {
    if (Core.DebugLevel >= 10) WriteDebugLog(text);
}

double PointFrequency(int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < Sweep.Frequencies.size() ? Sweep.Frequencies[static_cast<size_t>(i)] : 0;
}

TComplex* CountAndCapacitance(int32_t i) {
    const size_t k = static_cast<size_t>(LLCBlock) * static_cast<size_t>(Sweep.NumPoints) + static_cast<size_t>(i);
    if (i < 0 || i >= Sweep.NumPoints || k >= Sweep.DataSpaces.size()) return nullptr;
    return &Sweep.DataSpaces[k];
}

// Standard Std may refine slot Slot: it exists, is in use and has a reading there.
bool LLCAvailable(size_t std, size_t slot) {
    return std < Calibration.LLCStandards.size() && std < static_cast<size_t>(MaxLLCStandards) &&
           Calibration.LLCStandards[std].InUse && !Calibration.LLCMeasured[slot][std].empty();
}

// The terms of one point or of a pair of points, with K the inverse of the standards'
// determinant (0 when it vanishes).
template <class T>
struct TTermsOf {
    T A, B, C, K;
};

// The three equations B - A M = G (C M - 1), less the LOAD's, leave two in A and C:
//   A (M - L) + C (G M - Gl L) = G - Gl   for the SHORT and the OPEN,
// solved by Cramer's rule; then B = A L + C Gl L - Gl. Their determinant is the one of the
// three standards: when it vanishes (coinciding readings) every term is 0. T is one point or a
// pair of points.
template <class T>
TTermsOf<T> SolveTerms(const T& sh, const T& op, const T& ld, const T& gs, const T& go, const T& gl, const T& one,
                       const T& zero) {
    using namespace pointmath;
    const T pS = Mul(gs, sh), pO = Mul(go, op), pL = Mul(gl, ld);
    const T d1 = Sub(sh, ld), e1 = Sub(pS, pL), g1 = Sub(gs, gl);
    const T d2 = Sub(op, ld), e2 = Sub(pO, pL), g2 = Sub(go, gl);
    const T k = Quotient(one, Sub(Mul(d1, e2), Mul(d2, e1)), zero);
    const T a = Mul(Sub(Mul(g1, e2), Mul(g2, e1)), k);
    const T c = Mul(Sub(Mul(d1, g2), Mul(d2, g1)), k);
    return {a, Sub(Add(Mul(a, ld), Mul(c, pL)), gl), c, k};
}

void Store(size_t s, size_t p, const TTermsOf<TComplex>& t) {
    const bool singular = pointmath::IsZero(t.K);
    Calibration.OnePortA[s][p] = singular ? TComplex{0, 0} : t.A;
    Calibration.OnePortB[s][p] = singular ? TComplex{0, 0} : t.B;
    Calibration.OnePortC[s][p] = singular ? TComplex{0, 0} : t.C;
}

// The model standards of point I.
struct TStandards {
    TComplex Short{-1, 0}, Open{1, 0}, Load{0, 0};
};

TStandards Standards(int32_t i) {
    TStandards g;
    GetShortModel(i, g.Short);
    GetOpenModel(i, g.Open);
    GetLoadModel(i, g.Load);
    return g;
}

}  // namespace

void ComputeOnePortErrorTerms() {
    using namespace pointmath;
    const int32_t d = Slot();
    if (d < 0) return;
    const size_t s = static_cast<size_t>(d);
    const size_t n = PreparedPoints(s);
    for (size_t i = 0; i < n; ++i) {
        const TComplex& sh = Calibration.MeasShort[s][i];
        const TComplex& op = Calibration.MeasOpen[s][i];
        const TComplex& ld = Calibration.MeasLoad[s][i];
        // D = L (S + O) - 2 S O; K = 1/D; A = K (O - S), B = K L (O - S), C = K (2L - S - O).
        const TComplex so = Mul(sh, op);
        const TComplex k = Quotient(TComplex{1, 0}, Sub(Mul(ld, Add(sh, op)), Add(so, so)), TComplex{0, 0});
        const TComplex a = Mul(k, Sub(op, sh));
        Calibration.OnePortA[s][i] = a;
        Calibration.OnePortB[s][i] = Mul(a, ld);
        Calibration.OnePortC[s][i] = Mul(k, Sub(Add(ld, ld), Add(sh, op)));
    }
}

void ComputeOnePortTermsAtPoint(int32_t i, const TComplex& gLoad) {
    const int32_t d = Slot();
    if (d < 0 || i < 0) return;
    const size_t s = static_cast<size_t>(d), p = static_cast<size_t>(i);
    if (!PointCovered(s, p)) return;
    const TComplex gl = gLoad;
    TComplex gs{-1, 0}, go{1, 0};
    GetShortModel(i, gs);
    GetOpenModel(i, go);
    const TComplex& sh = Calibration.MeasShort[s][p];
    const TComplex& op = Calibration.MeasOpen[s][p];
    const TComplex& ld = Calibration.MeasLoad[s][p];
    Store(s, p, SolveTerms(sh, op, ld, gs, go, gl, TComplex{1, 0}, TComplex{0, 0}));
}

void ComputeExtendedCalParams() {
    const int32_t d = Slot();
    if (d < 0) return;
    const size_t s = static_cast<size_t>(d);
    LogAt10("calculating extended cal parameters");
    const size_t n = PreparedPoints(s);
    // Two points at a time: the solution costs about what one does.
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        using namespace pointmath;
        const TStandards g0 = Standards(static_cast<int32_t>(i)), g1 = Standards(static_cast<int32_t>(i + 1));
        const auto pair = [&](const TComplexArray& a) { return Pair(a[i], a[i + 1]); };
        const TTermsOf<TPair> t =
            SolveTerms(pair(Calibration.MeasShort[s]), pair(Calibration.MeasOpen[s]), pair(Calibration.MeasLoad[s]),
                       Pair(g0.Short, g1.Short), Pair(g0.Open, g1.Open), Pair(g0.Load, g1.Load), Both({1, 0}), Both({0, 0}));
        for (int lane = 0; lane < 2; ++lane)
            Store(s, i + static_cast<size_t>(lane), {Lane(t.A, lane), Lane(t.B, lane), Lane(t.C, lane), Lane(t.K, lane)});
    }
    for (; i < n; ++i) {
        TComplex gl{0, 0};
        GetLoadModel(static_cast<int32_t>(i), gl);
        ComputeOnePortTermsAtPoint(static_cast<int32_t>(i), gl);
    }
    LogAt10("abc cal parameters calculated");

    if (Calibration.CalStandardModel != 2 || Calibration.CalStatus[s] < CalLLCFirst) return;
    std::vector<TLLCRange> ranges;
    if (BuildLLCRanges(ranges) == 0) return;
    int32_t first = 0;
    for (const TLLCRange& range : ranges) {
        const int32_t last = std::min(range.LastPoint, Sweep.NumPoints - 1);
        for (int32_t i = first; i <= last; ++i) {
            TLLCPoint p;
            if (!LLCInitPoint(i, range.Std, p)) break;
            int32_t steps = 0;
            bool converged = false;
            while (steps < LLCMaxSteps && !converged) {
                ++steps;
                converged = std::fabs(LLCStep(i, range.Std, p)) < LLCTolerance;
            }
            if (TComplex* cell = CountAndCapacitance(i)) cell->Re = converged ? steps : LLCMaxSteps + 1;
            // A point that does not settle ends its range: the rest keep the model terms.
            if (!converged) break;
        }
        first = std::max(first, range.LastPoint + 1);
    }
    LogAt10("LLC cal parameters calculated");
}

int32_t BuildLLCRanges(std::vector<TLLCRange>& ranges) {
    ranges.clear();
    const int32_t d = Slot();
    if (d < 0) return 0;
    for (size_t k = 0; k < Calibration.LLCStandards.size(); ++k) {
        if (!LLCAvailable(k, static_cast<size_t>(d))) continue;
        const T_LLC_Pars& llc = Calibration.LLCStandards[k];
        ranges.push_back({static_cast<int32_t>(k), std::sqrt(llc.FFrom * llc.FTo), 0});
    }
    const int32_t count = static_cast<int32_t>(ranges.size());
    const int32_t n = Sweep.NumPoints;
    if (count == 0) return 0;
    if (count == 1) {
        ranges[0].Key = 1e99;
        ranges[0].LastPoint = n - 1;
        return 1;
    }
    // Exchange sort of neighbours: standards with equal centres keep their order.
    for (int32_t pass = 0; pass < count; ++pass)
        for (int32_t j = 0; j + 1 < count; ++j)
            if (ranges[j].Key > ranges[j + 1].Key) std::swap(ranges[j], ranges[j + 1]);
    for (int32_t j = 0; j + 1 < count; ++j) ranges[j].Key = std::sqrt(ranges[j].Key * ranges[j + 1].Key);
    ranges[count - 1].Key = 1e99;

    const auto frequency = [](int32_t j) { return PointFrequency(j); };
    int32_t current = 0;
    while (current < count - 1 && n > 0 && frequency(0) > ranges[current].Key) ranges[current++].LastPoint = -1;
    for (int32_t j = 0; j < n && current < count - 1; ++j)
        if (frequency(j) > ranges[current].Key) ranges[current++].LastPoint = j;
    ranges[current].LastPoint = n - 1;
    return count;
}

void LLCStandardImpedance(int32_t i, int32_t std, const TComplex& m, TComplex& z) {
    if (std < 0 || static_cast<size_t>(std) >= Calibration.LLCStandards.size()) return;
    TComplex g = m, moved;
    CorrectOnePort(m, i, g);
    const double delay = Calibration.LLCStandards[static_cast<size_t>(std)].Delay;
    MulComplex(g, MakePhasorDeg(-360 * PointFrequency(i) * delay), moved);
    GammaToZ(moved, 50, z);
}

bool LLCInitPoint(int32_t i, int32_t std, TLLCPoint& p) {
    const int32_t d = Slot();
    if (d < 0 || i < 0 || std < 0 || !LLCAvailable(static_cast<size_t>(std), static_cast<size_t>(d))) return false;
    const TComplexArray& readings = Calibration.LLCMeasured[static_cast<size_t>(d)][static_cast<size_t>(std)];
    if (static_cast<size_t>(i) >= readings.size()) return false;
    TComplex gl{0, 0}, zl{0, 0};
    GetLoadModel(i, gl);
    GammaToZ(gl, 50, zl);
    p.LoadMag = AbsComplex(zl);
    p.LoadPhase = ArgComplexOrZero(zl);
    T_LLC_Pars& llc = Calibration.LLCStandards[static_cast<size_t>(std)];
    llc.CMeas = llc.CNom;
    TComplex model{0, 0}, zm{0, 0};
    EvalStdExpression(4 + std, i, model);
    GammaToZ(model, 50, zm);
    p.ModelPhase = ArgComplexOrZero(zm);
    p.Measured = readings[static_cast<size_t>(i)];
    return true;
}

double LLCStep(int32_t i, int32_t std, TLLCPoint& p) {
    TComplex z1{0, 0};
    LLCStandardImpedance(i, std, p.Measured, z1);
    const double e = ArgComplexOrZero(z1) - p.ModelPhase;
    p.LoadPhase -= e;
    TComplex gl{0, 0};
    ZToGamma(MakePolar(p.LoadMag, p.LoadPhase), 50, gl);
    ComputeOnePortTermsAtPoint(i, gl);

    TComplex z2{0, 0};
    LLCStandardImpedance(i, std, p.Measured, z2);
    const double cm = -1 / (2 * std::numbers::pi * PointFrequency(i) * z2.Im);
    if (std::isfinite(cm)) {
        if (TComplex* cell = CountAndCapacitance(i)) cell->Im = cm;
        Calibration.LLCStandards[static_cast<size_t>(std)].CMeas = cm;
    }
    TComplex model{0, 0}, zm{0, 0};
    EvalStdExpression(4 + std, i, model);
    GammaToZ(model, 50, zm);
    p.ModelPhase = ArgComplexOrZero(zm);
    return e;
}

}  // namespace quib
