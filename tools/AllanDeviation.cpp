// tools/AllanDeviation.cpp
#include "tools/AllanDeviation.h"

#include "core/ComplexMath.h"
#include "core/NumberFormat.h"
#include "core/TextFiles.h"
#include "measure/DataSpaces.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quib {

namespace {

// Every factor of a record costs about M steps: beyond this many steps in all, only octaves.
constexpr double FullFactorWork = 1e8;

}  // namespace

void ComputeAllanPhase(const TComplex* z, size_t m, TFloatArray& phase) {
    phase.resize(m);
    if (m == 0) return;
    phase[0] = ArgComplexOrZero(z[0]);
    for (size_t i = 1; i < m; ++i) {
        // Only the angle of the ratio of neighbours is added, so a wrap costs nothing: from 3.0 to
        // -3.0 rad the ratio's angle is about 0.283, and the phase goes on to 3.283 instead of
        // falling by 6. A step beyond half a turn cannot be told from the shorter one the other
        // way.
        TComplex q{};
        DivComplex(z[i], z[i - 1], q);
        phase[i] = phase[i - 1] + ArgComplexOrZero(q);
    }
}

bool ComputeAllanPhase(int32_t channel, TFloatArray& phase, double& tau0) {
    // Set before the channel is checked, so the caller has the time step even when False is
    // returned.
    tau0 = Sweep.TimePerPointMs * 0.001;
    const TComplex* z = DataSpaceBlock(channel);
    if (!z) {
        phase.clear();
        return false;
    }
    // A negative point count must become 0 before the cast, or it would turn into a huge size.
    ComputeAllanPhase(z, size_t(std::max(Sweep.NumPoints, 0)), phase);
    return true;
}

std::vector<int32_t> AllanFactors(size_t m) {
    std::vector<int32_t> factors;
    if (m < 3) return factors;
    // The largest n that leaves a second difference, as m - 2n must be at least 1: 4 for both 9
    // and 10 points.
    const size_t k = (m - 1) / 2;
    // The switch falls between 14142 points (k 7070, product 99983940) and 14143 (k 7071, product
    // 100005153).
    if (double(m) * double(k) <= FullFactorWork) {
        for (size_t n = 1; n <= k; ++n) factors.push_back(int32_t(n));
    } else {
        for (size_t n = 1; n <= k; n *= 2) factors.push_back(int32_t(n));
    }
    return factors;
}

void ComputeAllanDeviation(const TFloatArray& phase, double tau0, double centreFrequency,
                           const std::vector<int32_t>& factors, TAllan& curve,
                           const std::function<void(size_t, size_t)>& progress) {
    curve.Taus.clear();
    curve.Values.clear();
    const size_t m = phase.size();
    if (m < 3) return;
    const size_t k = (m - 1) / 2;
    const double toFrequency = 1 / (2 * std::numbers::pi * centreFrequency);
    curve.Taus.reserve(factors.size());
    curve.Values.reserve(factors.size());
    const double* p = phase.data();
    for (size_t f = 0; f < factors.size(); ++f) {
        if (progress) progress(f, factors.size());
        const int32_t factor = factors[f];
        // Past k the unsigned m - 2 * n below could wrap and the reads leave the record. Skipped
        // factors make the curve shorter than the factor list.
        if (factor < 1 || size_t(factor) > k) continue;
        const size_t n = size_t(factor);
        const size_t terms = m - 2 * n;
        // Four partial sums: the additions do not wait on one another.
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        size_t i = 0;
        for (; i + 4 <= terms; i += 4) {
            // A steady phase slope cancels here: 0, 1, 2 gives 0, while 0, 1, 4 gives 2.
            const double d0 = p[i + 2 * n] - 2 * p[i + n] + p[i];
            const double d1 = p[i + 1 + 2 * n] - 2 * p[i + 1 + n] + p[i + 1];
            const double d2 = p[i + 2 + 2 * n] - 2 * p[i + 2 + n] + p[i + 2];
            const double d3 = p[i + 3 + 2 * n] - 2 * p[i + 3 + n] + p[i + 3];
            s0 += d0 * d0;
            s1 += d1 * d1;
            s2 += d2 * d2;
            s3 += d3 * d3;
        }
        // The up to three terms left over by the blocks of four.
        for (; i < terms; ++i) {
            const double d = p[i + 2 * n] - 2 * p[i + n] + p[i];
            s0 += d * d;
        }
        const double sum = (s0 + s1) + (s2 + s3);
        const double sigma = std::sqrt(sum / (2 * double(terms) * double(n) * double(n) * tau0 * tau0));
        curve.Taus.push_back(double(n) * tau0);
        curve.Values.push_back(sigma * toFrequency);
    }
}

void AllanValueRange(const std::vector<const TAllan*>& curves, double& lo, double& hi) {
    lo = std::numeric_limits<double>::infinity();
    hi = -std::numeric_limits<double>::infinity();
    for (const TAllan* c : curves) {
        if (!c || c->Values.empty()) continue;
        const auto [mn, mx] = std::minmax_element(c->Values.begin(), c->Values.end());
        if (*mn != 0) lo = std::min(lo, *mn);
        hi = std::max(hi, *mx);
    }
    // Curves whose smallest value is 0 leave no minimum: the floor then.
    if (!(lo > 0) || !std::isfinite(lo)) lo = 2e-20;
    // Reached with no usable curve or only zeros; after the widening below the range is 1e-6 to 1.
    if (!(hi > 0)) {
        lo = 2e-6;
        hi = 0.5;
    }
    lo /= 2;
    hi *= 2;
}

std::string AllanCurveText(const TAllan& curve) {
    std::string text;
    const size_t n = std::min(curve.Taus.size(), curve.Values.size());
    // Two numbers of 23 characters, the blank and the two-character line end make 49.
    text.reserve(n * 49);
    for (size_t k = 0; k < n; ++k) {
        text += RealToStr23(curve.Taus[k]);
        text += ' ';
        text += RealToStr23(curve.Values[k]);
        text += LineEnd;
    }
    return text;
}

}  // namespace quib
