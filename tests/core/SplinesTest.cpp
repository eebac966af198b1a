#include "core/Splines.h"

#include "state/CoreState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace quib;

namespace {

constexpr double Pi = std::numbers::pi;

class Splines : public ::testing::Test {
protected:
    void SetUp() override { Core.Reset(); }
    void TearDown() override { Core.Reset(); }
};

// An irregular grid, so that no test passes only because the widths are equal.
const std::vector<double> Grid = {-1.5, -0.9, -0.2, 0.4, 0.45, 1.3, 2.0, 3.1};

TAP Sample(const std::vector<double>& xs, const std::function<double(double)>& f) {
    TAP p;
    for (double x : xs) p.push_back({x, f(x)});
    return p;
}

double Cubic(double x) { return 0.5 * x * x * x - 2 * x * x + x - 3; }
double CubicSlope(double x) { return 1.5 * x * x - 4 * x + 1; }
double CubicCurvature(double x) { return 3 * x - 4; }

// First and second derivative of cubic segment i at its end, from its coefficients.
double EndSlope(const TSplineCoeffs& c, double h) { return (3 * c.C3 * h + 2 * c.C2) * h + c.C1; }
double EndCurvature(const TSplineCoeffs& c, double h) { return 6 * c.C3 * h + 2 * c.C2; }

}  // namespace

TEST_F(Splines, EveryBoundaryModeReproducesACubicGivenItsTrueEndValues) {
    const auto n = static_cast<int32_t>(Grid.size()) - 1;
    const double x0 = Grid.front(), xn = Grid.back();
    struct Case { int32_t mode; double start, end; } cases[] = {
        {0, CubicCurvature(x0), CubicCurvature(xn)},  // second derivatives at both ends
        {2, CubicSlope(x0), CubicCurvature(xn)},      // slope at the start, curvature at the end
        {3, CubicSlope(x0), CubicSlope(xn)},          // clamped: slopes at both ends
        {4, CubicCurvature(x0), CubicSlope(xn)},
    };
    for (const auto& c : cases) {
        TAP p = Sample(Grid, Cubic);
        TAK k(n + 1);
        ASSERT_TRUE(BuildCubicSpline(c.mode, n, p, c.start, c.end, k)) << c.mode;
        for (double x = x0; x <= xn; x += 0.01)
            EXPECT_NEAR(EvalCubicSpline(n + 1, p, k, x), Cubic(x), 1e-12) << "mode " << c.mode << " x " << x;
        for (double x : Grid) EXPECT_NEAR(EvalCubicSpline(n + 1, p, k, x), Cubic(x), 1e-12);
    }
}

TEST_F(Splines, CubicContinuesAlongItsEndTangentsOutsideTheTable) {
    TAP p = Sample(Grid, Cubic);
    const auto n = static_cast<int32_t>(Grid.size()) - 1;
    TAK k(n + 1);
    ASSERT_TRUE(BuildCubicSpline(3, n, p, CubicSlope(Grid.front()), CubicSlope(Grid.back()), k));
    for (double d : {0.5, 3.0}) {
        EXPECT_NEAR(EvalCubicSpline(n + 1, p, k, Grid.back() + d), Cubic(Grid.back()) + CubicSlope(Grid.back()) * d, 1e-11);
        EXPECT_NEAR(EvalCubicSpline(n + 1, p, k, Grid.front() - d), Cubic(Grid.front()) - CubicSlope(Grid.front()) * d,
                    1e-11);
    }
    // The natural spline (mode 0 with zero curvatures) of a parabola also ends in straight lines.
    TAP q = Sample(Grid, [](double x) { return x * x; });
    ASSERT_TRUE(BuildCubicSpline(0, n, q, 0, 0, k));
    const double h = Grid[n] - Grid[n - 1];
    const double slope = EndSlope(k[n - 1], h);
    EXPECT_NEAR(EndCurvature(k[n - 1], h), 0, 1e-12);
    EXPECT_NEAR(2 * k[0].C2, 0, 1e-12);
    EXPECT_NEAR(EvalCubicSpline(n + 1, q, k, Grid[n] + 2), Grid[n] * Grid[n] + 2 * slope, 1e-12);
}

TEST_F(Splines, TwoPointsGiveTheHermiteSegment) {
    TAP p = {{1, 1}, {3, 3}};
    TAK k(2);
    ASSERT_TRUE(BuildCubicSpline(3, 1, p, 2, -1, k));
    // Hermite basis at t = 1/2: y0/2 + h s0/8 + y1/2 - h s1/8.
    EXPECT_NEAR(EvalCubicSpline(2, p, k, 2), 0.5 + 0.5 + 1.5 + 0.25, 1e-14);
    EXPECT_NEAR(k[0].C1, 2, 1e-14);
    EXPECT_NEAR(EndSlope(k[0], 2), -1, 1e-14);
}

TEST_F(Splines, PeriodicSplineClosesSmoothlyAndStoresTheLastValue) {
    // Every size takes the periodic path, the smallest ones included.
    for (int32_t n : {1, 2, 3, 4, 5, 9, 24}) {
        std::vector<double> xs;
        for (int32_t i = 0; i <= n; ++i) xs.push_back(2 * Pi * (i + 0.3 * std::sin(1.7 * i)) / n);
        xs.back() = 2 * Pi;
        TAP p = Sample(xs, [](double x) { return std::sin(x) + 0.3 * std::cos(2 * x); });
        p.back().Y = 42;  // replaced by y(0)
        TAK k(n + 1);
        ASSERT_TRUE(BuildCubicSpline(5, n, p, 123, 456, k)) << n;
        EXPECT_EQ(p.back().Y, p.front().Y) << n;
        const double h = xs[n] - xs[n - 1];
        EXPECT_NEAR(EndSlope(k[n - 1], h), k[0].C1, 1e-10) << n;
        EXPECT_NEAR(EndCurvature(k[n - 1], h), 2 * k[0].C2, 1e-10) << n;
        // Through every point, and continuous in slope and curvature at every inner point.
        for (int32_t i = 0; i <= n; ++i) EXPECT_NEAR(EvalCubicSpline(n + 1, p, k, xs[i]), p[i].Y, 1e-12);
        for (int32_t i = 1; i < n; ++i) {
            EXPECT_NEAR(EndSlope(k[i - 1], xs[i] - xs[i - 1]), k[i].C1, 1e-10) << n << " " << i;
            EXPECT_NEAR(EndCurvature(k[i - 1], xs[i] - xs[i - 1]), 2 * k[i].C2, 1e-10) << n << " " << i;
        }
    }
    // With enough points it follows the periodic function closely.
    const int32_t n = 40;
    std::vector<double> xs;
    for (int32_t i = 0; i <= n; ++i) xs.push_back(2 * Pi * i / n);
    TAP p = Sample(xs, [](double x) { return std::sin(x); });
    TAK k(n + 1);
    ASSERT_TRUE(BuildCubicSpline(5, n, p, 0, 0, k));
    for (double x = 0; x < 2 * Pi; x += 0.05) EXPECT_NEAR(EvalCubicSpline(n + 1, p, k, x), std::sin(x), 2e-5);
}

TEST_F(Splines, CubicBuildRefusals) {
    // x not strictly increasing: the text is set.
    TAP p = {{0, 0}, {1, 1}, {1, 2}, {3, 0}};
    TAK k(4);
    EXPECT_FALSE(BuildCubicSpline(3, 3, p, 0, 0, k));
    EXPECT_EQ(Core.SplineErrorText, "x-values not strictly increasing");

    // Refusals without a text: arrays too short, no segment, an unknown mode, and an overflow
    // inside the solve.
    Core.SplineErrorText = "before";
    TAP good = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    TAK shortCoeffs(3);
    EXPECT_FALSE(BuildCubicSpline(3, 3, good, 0, 0, shortCoeffs));
    TAP shortPoints = {{0, 0}, {1, 1}};
    EXPECT_FALSE(BuildCubicSpline(3, 3, shortPoints, 0, 0, k));
    EXPECT_FALSE(BuildCubicSpline(3, 0, good, 0, 0, k));
    EXPECT_FALSE(BuildCubicSpline(1, 3, good, 0, 0, k));
    EXPECT_FALSE(BuildCubicSpline(6, 3, good, 0, 0, k));
    TAP huge = {{0, 1e308}, {1e-10, -1e308}, {1, 1e308}, {2, 0}};
    EXPECT_FALSE(BuildCubicSpline(3, 3, huge, 0, 0, k));
    EXPECT_EQ(Core.SplineErrorText, "before");
}

TEST_F(Splines, LinearInterpolation) {
    TAP p = {{0, 1}, {2, 5}, {3, 2}, {5, 2}};
    struct Case { double x, expected; } cases[] = {
        {-1, -1},  // left of the table: the first segment's line
        {0, 1}, {1, 3},
        {2, 5},    // exactly at x(1): the first segment
        {2.5, 3.5}, {3, 2}, {4, 2},
        {7, 2},    // right of the table: the last segment's line
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(InterpolateLinear(p, c.x), c.expected) << c.x;
    EXPECT_EQ(InterpolateLinear({{1, 7}}, 1), 0);  // one point: no line
    EXPECT_EQ(InterpolateLinear({}, 1), 0);
    EXPECT_EQ(InterpolateLinear({{1, 7}, {1, 8}}, 1), 0);  // zero-width segment
    // A straight line is reproduced anywhere.
    TAP line = Sample(Grid, [](double x) { return 3 * x - 2; });
    for (double x = -3; x < 5; x += 0.37) EXPECT_NEAR(InterpolateLinear(line, x), 3 * x - 2, 1e-13);
}

TEST_F(Splines, QuadraticSplineReproducesAParabolaAndExtendsLinearly) {
    auto parabola = [](double x) { return 2 * x * x - x + 0.5; };
    auto slope = [](double x) { return 4 * x - 1; };
    TAP p = Sample(Grid, parabola);
    TAK k{{9, 9, 9, 9}};  // replaced by the build
    ASSERT_TRUE(BuildQuadSpline(p, k, slope(Grid.front())));
    ASSERT_EQ(k.size(), p.size());
    for (double x = Grid.front(); x <= Grid.back(); x += 0.01) EXPECT_NEAR(EvalQuadSpline(p, k, x), parabola(x), 1e-12);
    EXPECT_NEAR(EvalQuadSpline(p, k, Grid.back() + 1), parabola(Grid.back()) + slope(Grid.back()), 1e-12);
    EXPECT_NEAR(EvalQuadSpline(p, k, Grid.front() - 1), parabola(Grid.front()) - slope(Grid.front()), 1e-12);

    // Any data: through every point with the start slope and a continuous first derivative.
    TAP q = {{0, 1}, {1, -2}, {1.5, 4}, {4, 0}};
    ASSERT_TRUE(BuildQuadSpline(q, k, 0.7));
    EXPECT_DOUBLE_EQ(k[1].C1, 0.7);
    for (size_t i = 1; i < q.size(); ++i) {
        const double h = q[i].X - q[i - 1].X;
        EXPECT_NEAR((k[i].C0 * h + k[i].C1) * h + k[i].C2, q[i].Y, 1e-13);
        if (i + 1 < q.size()) {
            EXPECT_NEAR(2 * k[i].C0 * h + k[i].C1, k[i + 1].C1, 1e-13);
        }
    }

    // Mismatched lengths give 0; non-increasing x fail with the text and an empty array.
    TAK shorter(k.begin(), k.end() - 1);
    EXPECT_EQ(EvalQuadSpline(q, shorter, 1), 0);
    TAP bad = {{0, 1}, {2, 1}, {1, 1}};
    EXPECT_FALSE(BuildQuadSpline(bad, k, 0));
    EXPECT_TRUE(k.empty());
    EXPECT_EQ(Core.SplineErrorText, "x-values not strictly increasing");
}

TEST_F(Splines, ComponentOrders) {
    TAP p = Sample(Grid, Cubic);
    TAK k(p.size());
    ASSERT_TRUE(BuildCubicSpline(3, static_cast<int32_t>(p.size()) - 1, p, CubicSlope(Grid.front()),
                                 CubicSlope(Grid.back()), k));
    EXPECT_NEAR(EvalSplineComponent(p, k, 3, 0.1), Cubic(0.1), 1e-12);
    EXPECT_DOUBLE_EQ(EvalSplineComponent(p, k, 1, 0.1), InterpolateLinear(p, 0.1));
    EXPECT_EQ(EvalSplineComponent(p, k, 0, 0.1), 0);
    EXPECT_EQ(EvalSplineComponent(p, k, 4, 0.1), 0);
}

TEST_F(Splines, ComplexSplineModesAndLazyRebuild) {
    TSPL s;
    s.Count = 3;
    s.Mode = 3;  // magnitude and phase
    s.Order = 3;
    s.Changed = 1;
    s.Points1 = {{0, 2}, {1, 2}, {2, 2}};
    s.Points2 = {{0, Pi / 2}, {1, Pi / 2}, {2, Pi / 2}};
    s.Coeffs1.resize(3);
    s.Coeffs2.resize(3);
    TComplex z{7, 7};
    ASSERT_TRUE(EvalComplexSpline(z, s, 0.5));
    EXPECT_NEAR(z.Re, 0, 1e-15);
    EXPECT_NEAR(z.Im, 2, 1e-15);
    EXPECT_EQ(s.Changed, 0);

    // With Changed clear, edited points are not rebuilt: the old coefficients still rule the
    // inside of the table.
    s.Points1[1].Y = 10;
    ASSERT_TRUE(EvalComplexSpline(z, s, 0.5));
    EXPECT_NEAR(z.Im, 2, 1e-15);
    s.Changed = 1;
    ASSERT_TRUE(EvalComplexSpline(z, s, 1));
    EXPECT_NEAR(z.Im, 10, 1e-13);

    // Mode 2: real and imaginary parts, here quadratic.
    TSPL q;
    q.Count = 3;
    q.Mode = 2;
    q.Order = 2;
    q.Changed = 1;
    q.Points1 = {{0, 0}, {1, 1}, {2, 4}};  // x^2 with start slope 0
    q.Points2 = {{0, 1}, {1, 3}, {2, 5}};  // 2x + 1 with start slope 2
    q.Start2 = 2;
    ASSERT_TRUE(EvalComplexSpline(z, q, 1.5));
    EXPECT_NEAR(z.Re, 2.25, 1e-14);
    EXPECT_NEAR(z.Im, 4, 1e-14);

    // Mode 0 builds and evaluates only the first component; mode 1 only the second.
    TSPL r;
    r.Count = 2;
    r.Order = 1;
    r.Changed = 1;
    r.Mode = 0;
    r.Points1 = {{0, 0}, {2, 4}};
    r.Points2 = {{0, 5}, {2, 5}};
    ASSERT_TRUE(EvalComplexSpline(z, r, 1));
    EXPECT_EQ(z.Re, 2);
    EXPECT_EQ(z.Im, 0);
    r.Mode = 1;
    ASSERT_TRUE(EvalComplexSpline(z, r, 1));
    EXPECT_EQ(z.Re, 0);
    EXPECT_EQ(z.Im, 5);
    r.Mode = 7;  // unknown: zero
    ASSERT_TRUE(EvalComplexSpline(z, r, 1));
    EXPECT_EQ(z.Re, 0);
    EXPECT_EQ(z.Im, 0);
}

TEST_F(Splines, FailedComplexBuildKeepsChangedAndGivesZero) {
    TSPL s;
    s.Count = 3;
    s.Mode = 2;
    s.Order = 3;
    s.Changed = 1;
    s.Points1 = {{0, 1}, {1, 1}, {2, 1}};
    s.Points2 = {{0, 1}, {2, 1}, {1, 1}};  // second component out of order
    s.Coeffs1.resize(3);
    s.Coeffs2.resize(3);
    TComplex z{7, 7};
    EXPECT_FALSE(EvalComplexSpline(z, s, 0.5));
    EXPECT_EQ(z.Re, 0);
    EXPECT_EQ(z.Im, 0);
    EXPECT_EQ(s.Changed, 1);
    EXPECT_EQ(Core.SplineErrorText, "x-values not strictly increasing");
    // Mended points build at the next evaluation.
    s.Points2 = {{0, 1}, {1, 1}, {2, 1}};
    EXPECT_TRUE(EvalComplexSpline(z, s, 0.5));
    EXPECT_EQ(s.Changed, 0);
}

TEST_F(Splines, CubicModelWithoutCoefficientArraysIsGivenThem) {
    // A model read from outside may come with its points only.
    TSPL s;
    s.Count = 4;
    s.Mode = 0;
    s.Order = 3;
    s.Changed = 1;
    s.Points1 = Sample({0, 1, 2, 3}, Cubic);
    s.Start1 = CubicSlope(0);
    s.End1 = CubicSlope(3);
    TComplex z;
    ASSERT_TRUE(EvalComplexSpline(z, s, 1.5));
    EXPECT_NEAR(z.Re, Cubic(1.5), 1e-12);
    EXPECT_EQ(s.Coeffs1.size(), 4u);
    // A count beyond the points is refused, not read past the end.
    s.Count = 9;
    s.Changed = 1;
    EXPECT_FALSE(EvalComplexSpline(z, s, 1.5));
}
