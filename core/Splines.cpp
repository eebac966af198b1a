// core/Splines.cpp
#include "core/Splines.h"

#include "state/CoreState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// While the cubic spline is built, entry i of the coefficient array holds row i of its linear
// system: C0 the sub-diagonal (for the periodic mode: the coefficient of M(N-1)), C1 the
// diagonal, C2 the super-diagonal and C3 the right side, which the solve replaces by M(i).

double Slope(const TAP& p, int32_t i) { return (p[i + 1].Y - p[i].Y) / (p[i + 1].X - p[i].X); }
double Width(const TAP& p, int32_t i) { return p[i + 1].X - p[i].X; }

void SolveTridiagonal(TAK& rows, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) {
        const double l = rows[i].C0 / rows[i - 1].C1;
        rows[i].C1 -= l * rows[i - 1].C2;
        rows[i].C3 -= l * rows[i - 1].C3;
    }
    rows[n].C3 /= rows[n].C1;
    for (int32_t k = n - 1; k >= 0; --k) rows[k].C3 = (rows[k].C3 - rows[k].C2 * rows[k + 1].C3) / rows[k].C1;
}

// The periodic system in M(0) .. M(N-1), row i: h(i-1) M(i-1) + 2 (h(i-1) + h(i)) M(i) +
// h(i) M(i+1) = r(i), indices taken cyclically. Solved by elimination without pivoting: each
// row carries its coefficient of M(N-1), and the last row is reduced alongside.
void SolveCyclic(TAK& rows, const TAP& p, int32_t n) {
    auto h = [&](int32_t i) { return Width(p, (i + n) % n); };
    auto rhs = [&](int32_t i) { return 6 * (Slope(p, i) - Slope(p, (i - 1 + n) % n)); };
    if (n <= 2) {
        // Too small for the banded form: the cyclic neighbours coincide, so add them up.
        double a[2][2] = {{0, 0}, {0, 0}};
        double r[2] = {0, 0};
        for (int32_t i = 0; i < n; ++i) {
            a[i][(i - 1 + n) % n] += h(i - 1);
            a[i][i] += 2 * (h(i - 1) + h(i));
            a[i][(i + 1) % n] += h(i);
            r[i] = rhs(i);
        }
        if (n == 1) {
            rows[0].C3 = r[0] / a[0][0];
        } else {
            const double l = a[1][0] / a[0][0];
            const double m1 = (r[1] - l * r[0]) / (a[1][1] - l * a[0][1]);
            rows[1].C3 = m1;
            rows[0].C3 = (r[0] - a[0][1] * m1) / a[0][0];
        }
        return;
    }
    for (int32_t i = 0; i < n - 1; ++i) {
        rows[i].C0 = 0;
        rows[i].C1 = 2 * (h(i - 1) + h(i));
        rows[i].C2 = h(i);
        rows[i].C3 = rhs(i);
    }
    rows[0].C0 = h(n - 1);      // row 0 reaches back to M(N-1)
    rows[n - 2].C0 = h(n - 2);  // the super-diagonal of row N-2 is the M(N-1) column
    rows[n - 2].C2 = 0;
    // The last row: its coefficient of the variable being eliminated, of the next one, its
    // diagonal and its right side.
    double f = h(n - 1);
    double fNext = n - 2 == 1 ? h(n - 2) : 0;
    double dLast = 2 * (h(n - 2) + h(n - 1));
    double rLast = rhs(n - 1);
    for (int32_t k = 0; k <= n - 3; ++k) {
        const double l = h(k) / rows[k].C1;
        rows[k + 1].C1 -= l * rows[k].C2;
        rows[k + 1].C0 -= l * rows[k].C0;
        rows[k + 1].C3 -= l * rows[k].C3;
        const double l2 = f / rows[k].C1;
        fNext -= l2 * rows[k].C2;
        dLast -= l2 * rows[k].C0;
        rLast -= l2 * rows[k].C3;
        f = fNext;
        fNext = k + 2 == n - 2 ? h(n - 2) : 0;
    }
    // Fold rows N-2 and N-1, solve M(N-1), then M(N-2), then back with the carried M(N-1) term.
    const double l3 = f / rows[n - 2].C1;
    dLast -= l3 * rows[n - 2].C0;
    rLast -= l3 * rows[n - 2].C3;
    const double mLast = rLast / dLast;
    rows[n - 1].C3 = mLast;
    rows[n - 2].C3 = (rows[n - 2].C3 - rows[n - 2].C0 * mLast) / rows[n - 2].C1;
    for (int32_t k = n - 3; k >= 0; --k)
        rows[k].C3 = (rows[k].C3 - rows[k].C2 * rows[k + 1].C3 - rows[k].C0 * mLast) / rows[k].C1;
}

// The straight line through two points at X; 0 when both lie at the same x.
double LineThrough(const TSplinePoint& a, const TSplinePoint& b, double x) {
    if (a.X == b.X) return 0;
    return a.Y + (b.Y - a.Y) * (x - a.X) / (b.X - a.X);
}

bool BuildComponent(int32_t order, int32_t count, TAP& points, double start, double end, TAK& coeffs) {
    if (order == 2) return BuildQuadSpline(points, coeffs, start);
    if (order == 3) {
        // The build works in the coefficient array and needs one entry per point; a model that
        // arrives with fewer (read from an instrument, say) gets them here.
        if (count >= 0 && static_cast<size_t>(count) <= points.size() && coeffs.size() < static_cast<size_t>(count))
            coeffs.resize(count);
        return BuildCubicSpline(3, count - 1, points, start, end, coeffs);
    }
    return true;
}

}  // namespace

bool BuildCubicSpline(int32_t mode, int32_t n, TAP& points, double startValue, double endValue, TAK& coeffs) {
    if (n < 1 || points.size() < static_cast<size_t>(n) + 1 || coeffs.size() < static_cast<size_t>(n) + 1)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        if (Width(points, i) <= 0) {
            Core.SplineErrorText = SplineNotIncreasingText;
            return false;
        }
    }
    if (mode < 0 || mode > 5 || mode == 1) return false;

    if (mode == 5) {
        points[n].Y = points[0].Y;
        SolveCyclic(coeffs, points, n);
        coeffs[n].C3 = coeffs[0].C3;
    } else {
        for (int32_t i = 1; i < n; ++i) {
            coeffs[i] = {Width(points, i - 1), 2 * (Width(points, i - 1) + Width(points, i)), Width(points, i),
                         6 * (Slope(points, i) - Slope(points, i - 1))};
        }
        const double h0 = Width(points, 0), hn = Width(points, n - 1);
        if (mode == 2 || mode == 3)
            coeffs[0] = {0, 2 * h0, h0, 6 * (Slope(points, 0) - startValue)};
        else
            coeffs[0] = {0, 1, 0, startValue};
        if (mode == 3 || mode == 4)
            coeffs[n] = {hn, 2 * hn, 0, 6 * (endValue - Slope(points, n - 1))};
        else
            coeffs[n] = {0, 1, 0, endValue};
        SolveTridiagonal(coeffs, n);
    }

    // Coefficients from the second derivatives; entry i still holds M(i) and M(i+1) when its
    // turn comes.
    bool finite = std::isfinite(coeffs[n].C3);
    for (int32_t i = 0; i < n; ++i) {
        const double h = Width(points, i);
        const double m0 = coeffs[i].C3, m1 = coeffs[i + 1].C3;
        TSplineCoeffs& c = coeffs[i];
        c.C0 = points[i].Y;
        c.C1 = Slope(points, i) - h * (2 * m0 + m1) / 6;
        c.C2 = m0 / 2;
        c.C3 = (m1 - m0) / (6 * h);
        finite = finite && std::isfinite(c.C0) && std::isfinite(c.C1) && std::isfinite(c.C2) && std::isfinite(c.C3);
    }
    // A zero pivot (or an overflow) anywhere shows up as a value that is not finite.
    return finite;
}

double EvalCubicSpline(int32_t nPoints, const TAP& points, const TAK& coeffs, double x) {
    const int32_t n = nPoints;
    if (n < 2 || points.size() < static_cast<size_t>(n) || coeffs.size() < static_cast<size_t>(n) - 1) return 0;
    if (x > points[n - 1].X) {
        const TSplineCoeffs& c = coeffs[n - 2];
        const double h = points[n - 1].X - points[n - 2].X;
        const double slope = (3 * c.C3 * h + 2 * c.C2) * h + c.C1;
        return points[n - 1].Y + slope * (x - points[n - 1].X);
    }
    if (x < points[0].X) return coeffs[0].C0 + coeffs[0].C1 * (x - points[0].X);
    // The segment that ends at or after X: a point's own value comes from the segment ending
    // there (x(0) from segment 0).
    auto it = std::lower_bound(points.begin() + 1, points.begin() + n, x,
                               [](const TSplinePoint& p, double v) { return p.X < v; });
    const auto i = static_cast<int32_t>(it - points.begin()) - 1;
    const TSplineCoeffs& c = coeffs[i];
    const double t = x - points[i].X;
    return ((c.C3 * t + c.C2) * t + c.C1) * t + c.C0;
}

double InterpolateLinear(const TAP& points, double x) {
    const size_t n = points.size();
    if (n < 2) return 0;
    if (x <= points[1].X) return LineThrough(points[0], points[1], x);
    if (x >= points[n - 1].X) return LineThrough(points[n - 2], points[n - 1], x);
    // Linear interpolation builds nothing, so its table is never checked for order: scan for
    // the first point at or after X, which is well defined on any table.
    size_t i = 1;
    while (i < n - 1 && x > points[i].X) ++i;
    return LineThrough(points[i - 1], points[i], x);
}

bool BuildQuadSpline(const TAP& points, TAK& coeffs, double startSlope) {
    coeffs.clear();
    const auto n = static_cast<int32_t>(points.size()) - 1;
    for (int32_t i = 1; i <= n; ++i) {
        if (points[i].X <= points[i - 1].X) {
            Core.SplineErrorText = SplineNotIncreasingText;
            return false;
        }
    }
    if (n < 0) return true;
    coeffs.resize(n + 1);
    double m = 0, sPrev = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const double h = points[i].X - points[i - 1].X;
        const double s = (points[i].Y - points[i - 1].Y) / h;
        // m(i) is what the segment's slope at its start falls short of its mean slope; chosen
        // so that the first derivative runs on continuously from the previous segment.
        m = i == 1 ? s - startSlope : s - sPrev - m;
        coeffs[i] = {m / h, s - m, points[i - 1].Y, 0};
        sPrev = s;
    }
    return true;
}

double EvalQuadSpline(const TAP& points, const TAK& coeffs, double x) {
    const size_t len = points.size();
    if (len != coeffs.size() || len < 2) return 0;
    const size_t n = len - 1;
    if (x <= points[0].X) return points[0].Y + coeffs[1].C1 * (x - points[0].X);
    if (x >= points[n].X) {
        const double h = points[n].X - points[n - 1].X;
        return points[n].Y + (2 * coeffs[n].C0 * h + coeffs[n].C1) * (x - points[n].X);
    }
    auto it = std::upper_bound(points.begin() + 1, points.end(), x,
                               [](double v, const TSplinePoint& p) { return v < p.X; });
    const auto i = static_cast<size_t>(it - points.begin());
    const TSplineCoeffs& c = coeffs[i];
    const double t = x - points[i - 1].X;
    return (c.C0 * t + c.C1) * t + c.C2;
}

double EvalSplineComponent(const TAP& points, const TAK& coeffs, int32_t order, double x) {
    switch (order) {
    case 1: return InterpolateLinear(points, x);
    case 2: return EvalQuadSpline(points, coeffs, x);
    case 3: return EvalCubicSpline(static_cast<int32_t>(points.size()), points, coeffs, x);
    default: return 0;
    }
}

bool EvalComplexSpline(TComplex& z, TSPL& s, double x) {
    z = {0, 0};
    if (s.Changed) {
        if (s.Mode != 1 && !BuildComponent(s.Order, s.Count, s.Points1, s.Start1, s.End1, s.Coeffs1)) return false;
        if (s.Mode != 0 && !BuildComponent(s.Order, s.Count, s.Points2, s.Start2, s.End2, s.Coeffs2)) return false;
    }
    s.Changed = 0;
    switch (s.Mode) {
    case 0:
        z.Re = EvalSplineComponent(s.Points1, s.Coeffs1, s.Order, x);
        break;
    case 1:
        z.Im = EvalSplineComponent(s.Points2, s.Coeffs2, s.Order, x);
        break;
    case 2:
        z.Re = EvalSplineComponent(s.Points1, s.Coeffs1, s.Order, x);
        z.Im = EvalSplineComponent(s.Points2, s.Coeffs2, s.Order, x);
        break;
    case 3: {
        const double m = EvalSplineComponent(s.Points1, s.Coeffs1, s.Order, x);
        const double p = EvalSplineComponent(s.Points2, s.Coeffs2, s.Order, x);
        z = {m * std::cos(p), m * std::sin(p)};
        break;
    }
    default:
        break;
    }
    return true;
}

}  // namespace quib
