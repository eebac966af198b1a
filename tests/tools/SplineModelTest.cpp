/*
 * Builds and fits splines on synthetic sweeps and compares them with targets whose values are
 * known in advance. Data passes through shared state: a test lays out the sweep, writes the target
 * into data space 1 and puts grid, mode and order into Tools. PrepareSplineFit checks the grid,
 * compiles the target and sets start values; OptimizeSplines then changes the knot values and end
 * slopes in Tools, the curve in FitSplineBlock and the figures in SplineMerits. The remote request
 * goes the same way but fills the settings itself. The tests at the end need no sweep and pin the
 * reduced number formats.
 */
#include "tools/SplineModel.h"

#include "calibration/CalibratorNumbers.h"
#include "core/NumberFormat.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "state/TraceState.h"
#include "tests/tools/FitFixture.h"
#include "tools/ModelFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

using namespace quib;
using namespace quib::test;

namespace {

class SplineModel : public TFitEngineTest {
protected:
    // Takes MHz and stores Hz. It also sets the y and z values to zero in the grid's length, so a
    // test that wants its own values must assign them after this call.
    static void Grid(std::initializer_list<double> mhz) {
        Tools.OptSF.clear();
        for (double f : mhz) Tools.OptSF.push_back(f * 1e6);
        Tools.OptSY.assign(Tools.OptSF.size(), 0);
        Tools.OptSZ.assign(Tools.OptSF.size(), 0);
    }
    // The RMS difference between data space 88 and Expected over the sweep.
    template <class F>
    static double SplineError(F expected) {
        double sum = 0;
        for (int i = 0; i < Sweep.NumPoints; ++i) {
            const TComplex d = Block(FitSplineBlock)[i];
            const TComplex e = expected(Sweep.Frequencies[size_t(i)]);
            sum += (d.Re - e.Re) * (d.Re - e.Re) + (d.Im - e.Im) * (d.Im - e.Im);
        }
        // The squared distance of both parts is averaged over the sweep points before the root, so
        // an error of 0.1 in the real part at each point gives 0.1.
        return std::sqrt(sum / Sweep.NumPoints);
    }
};

TEST_F(SplineModel, BuildsTheComponentsTheModeUses) {
    LinearSweep(11, 0, 10e6);
    Grid({0, 5, 10});
    Tools.OptSY = {0, 5, 10};
    Tools.OptSZ = {1, 1, 1};
    // With order 1 the spline is a straight line through the knots: y rises by 1 per MHz and z
    // stays 1, so sweep point 4, at 4 MHz, has y = 4 and z = 1.
    Tools.OptSplineOrder = 1;
    struct Case {
        int32_t mode;
        TComplex expectedAt4;
    } cases[] = {
        {0, {4, -7}},   // the real part only: the imaginary part stays
        {1, {-7, 1}},   // the imaginary part only
        {2, {4, 1}},
        {3, {4 * std::cos(1.0), 4 * std::sin(1.0)}},  // magnitude and phase
    };
    for (const auto& c : cases) {
        Tools.OptSMode = c.mode;
        // Filled anew for each mode, so that a part the mode does not write still shows -7.
        for (int i = 0; i < 11; ++i) Block(FitSplineBlock)[i] = {-7, -7};
        TSplineMessages m;
        ASSERT_TRUE(BuildAndShowSpline(m)) << c.mode;
        EXPECT_EQ(m.LSErr1, "") << "a linear spline is not built";
        EXPECT_NEAR(Block(FitSplineBlock)[4].Re, c.expectedAt4.Re, 1e-12) << c.mode;
        EXPECT_NEAR(Block(FitSplineBlock)[4].Im, c.expectedAt4.Im, 1e-12) << c.mode;
    }
}

TEST_F(SplineModel, BuildMessages) {
    LinearSweep(11, 0, 10e6);
    Grid({0, 5, 10});
    Tools.OptSY = {0, 5, 10};
    Tools.OptSMode = 2;
    Tools.OptSplineOrder = 3;
    TSplineMessages m;
    EXPECT_TRUE(BuildAndShowSpline(m));
    // Mode 2 builds both splines into one message text, and the one left standing is that of z,
    // the later of the two.
    EXPECT_EQ(m.LSErr1, "No errors building z-spline");
    Tools.OptSMode = 0;
    EXPECT_TRUE(BuildAndShowSpline(m));
    EXPECT_EQ(m.LSErr1, "No errors building y-spline");
    // A marker that no spline here would produce, to show that a failed build returns before it
    // writes to the data space.
    Block(FitSplineBlock)[2] = {9, 9};
    // The repeated 5 MHz breaks the rule that the knots increase strictly.
    Tools.OptSF = {0, 5e6, 5e6};
    EXPECT_FALSE(BuildAndShowSpline(m));
    EXPECT_EQ(m.LSErr1, "Y-Spline building error: x-values not strictly increasing");
    EXPECT_EQ(Block(FitSplineBlock)[2].Re, 9) << "unchanged";
}

TEST_F(SplineModel, GridIndexTableEdges) {
    LinearSweep(11, 1e6, 11e6);  // 1, 2, .. 11 MHz
    struct Case {
        const char* what;
        std::initializer_list<double> grid;
        bool ok;
        std::vector<int32_t> index;
    } cases[] = {
        {"at FStart: point 0, between points: the lower one", {1, 2.5, 11}, true, {0, 1, 10}},
        {"above FStop: the last point", {3, 12}, true, {2, 10}},
        {"below FStart: point 0", {0.5, 5}, true, {0, 4}},
    };
    for (const Case& c : cases) {
        Grid(c.grid);
        std::vector<int32_t> index;
        // A grid point beyond either end of the sweep is moved to the nearest point and still
        // counts as success.
        EXPECT_EQ(BuildGridIndexTable(index), c.ok) << c.what;
        EXPECT_EQ(index, c.index) << c.what;
    }
    // A sweep that begins above its start frequency (a list) leaves a grid point between the
    // two without a sweep point.
    Sweep.FStart = 0.5e6;
    // 0.7 MHz is above FStart, so it is not moved to point 0, but the first sweep point is at 1
    // MHz and there is no lower one to take.
    Grid({0.7, 5});
    std::vector<int32_t> index;
    EXPECT_FALSE(BuildGridIndexTable(index));
    TSplineMessages m;
    // A result of 0 means that the fit must not start; otherwise the result is the number of grid
    // points.
    EXPECT_EQ(PrepareSplineFit("S11", m), 0);
    EXPECT_EQ(m.LSErr1, "Error: Ill defined grid points!");
}

TEST_F(SplineModel, GridChecksBeforeAFit) {
    LinearSweep(11, 1e6, 11e6);
    struct Case {
        const char* what;
        std::initializer_list<double> grid;
        bool restrict;
        const char* target;
        int32_t n;
        const char* err1;
    } cases[] = {
        {"not ascending", {1, 3, 2}, false, "S11", 0, "Error: Grid points not in ascending order!"},
        {"empty target", {1, 5}, false, " ", 0, "Error: Optimizer expression not compiled!"},
        {"target that does not compile: the text up to the error", {1, 5}, false, "S11+", 0, "S11"},
        {"outside the restricted range", {1, 5}, true, "S11", 2, ""},
    };
    for (const Case& c : cases) {
        Grid(c.grid);
        Tools.OptSRestrictF = c.restrict;
        // The range of 2 to 4 MHz leaves both grid points of the last case outside, and the grid
        // is accepted all the same.
        Tools.OptSF1 = 2e6;
        Tools.OptSF2 = 4e6;
        TSplineMessages m;
        EXPECT_EQ(PrepareSplineFit(c.target, m), c.n) << c.what;
        if (c.n == 0) {
            // Only the beginning is compared, because a compile error adds its own words after the
            // text read so far.
            EXPECT_EQ(m.LSErr1.substr(0, std::string(c.err1).size()), c.err1) << c.what;
        }
    }
    // S21 or S11 as the fit's source: only the checks and the target; the warning stays.
    Grid({0.5, 5});
    Tools.OptSRestrictF = false;
    TSplineMessages m;
    // 0.5 MHz lies below the sweep's start at 1 MHz. That earns a warning, but both points count.
    EXPECT_EQ(CheckSplineGrid("S11", m), 2);
    EXPECT_EQ(m.LSErr1, "Warning: Grid points outside sweep range!");
    Grid({1, 5});
    Tools.OptSRestrictF = true;
    EXPECT_EQ(CheckSplineGrid("S11", m), 2);
    EXPECT_EQ(m.LSErr1, "Warning: Grid points outside restricted frequency range!");
}

TEST_F(SplineModel, PhaseTargetStaysContinuous) {
    // A delay of 100 ns turns the phase 3.6 turns over 1..37 MHz.
    LinearSweep(181, 1e6, 37e6);
    for (int i = 0; i < 181; ++i) {
        const double phase = -2 * std::numbers::pi * Sweep.Frequencies[size_t(i)] * 100e-9;
        Block(1)[i] = {0.5 * std::cos(phase), 0.5 * std::sin(phase)};
    }
    Tools.OptSMode = 3;
    TSplineMessages m;
    // BuildTargetTable takes no expression and works from the one compiled here, so this call has
    // to come first.
    ASSERT_TRUE(CompileSplineTargetText("S11", m));
    std::vector<TComplex> table;
    BuildTargetTable(table);
    ASSERT_EQ(table.size(), 181u);
    // Points are 0.2 MHz apart, which makes 0.02 turns or about -0.126 rad per step. A phase
    // folded into one turn would show a jump of about 6.28 somewhere in the loop below.
    const double step = -2 * std::numbers::pi * 0.2e6 * 100e-9;
    for (size_t i = 1; i < table.size(); ++i) {
        // In mode 3 the table holds the magnitude in Re and the phase in Im.
        EXPECT_NEAR(table[i].Re, 0.5, 1e-12);
        EXPECT_NEAR(table[i].Im - table[i - 1].Im, step, 1e-9) << i;
    }
    EXPECT_NEAR(table.back().Im - table.front().Im, 180 * step, 1e-8) << "no jumps of 2 pi";
}

TEST_F(SplineModel, FitsACubicExactly) {
    // A cubic spline reproduces a cubic once its end slopes are right; the start values come
    // from the target at the grid points, the slopes from the target's first and last steps.
    LinearSweep(199, 1e6, 100e6);
    const auto cubic = [](double f) {
        const double x = f / 100e6;
        return TComplex{0.2 + 0.5 * x - 0.8 * x * x + 0.4 * x * x * x, 0};
    };
    for (int i = 0; i < 199; ++i) Block(1)[i] = cubic(Sweep.Frequencies[size_t(i)]);
    Grid({1, 21, 40.5, 60.5, 80, 100});  // on sweep points
    Tools.OptSMode = 0;
    Tools.OptSplineOrder = 3;
    TSplineMessages m;
    ASSERT_EQ(PrepareSplineFit("S11", m), 6);
    // PrepareSplineFit has already built the curve from the start values, so this is the error
    // before any fitting.
    const double before = SplineError(cubic);
    OptimizeSplines(-1, "S11", m);

    EXPECT_FALSE(m.InputError);
    EXPECT_EQ(m.LSErr1.rfind("Y: n=", 0), 0u) << m.LSErr1;
    EXPECT_EQ(m.LSErr2, "");
    EXPECT_GT(SplineMerits.YCalls, 1000) << "at least the minimum calls";
    EXPECT_LT(SplineError(cubic), before / 100);
    EXPECT_LT(SplineError(cubic), 1e-7);
    // dy/df at both ends, per Hz.
    EXPECT_NEAR(Tools.OptYP0 * 100e6, 0.5 - 1.6 * 0.01 + 1.2 * 0.0001, 1e-5);
    EXPECT_NEAR(Tools.OptYPn * 100e6, 0.5 - 1.6 + 1.2, 1e-5);
    // The settings hold what the fields would show.
    for (double y : Tools.OptSY) {
        double shown = 0;
        // The fitted values must already be rounded to the 14 digits of the display, so writing
        // and reading them back changes nothing.
        ASSERT_TRUE(TryStrToFloat(Format("%20.13e", {y}), shown));
        EXPECT_EQ(shown, y);
    }
}

TEST_F(SplineModel, FitBeatsInterpolatingASmoothCurve) {
    LinearSweep(199, 1e6, 100e6);
    const auto curve = [](double f) {
        const double x = f / 100e6;
        return TComplex{0.2 + 0.3 * std::sin(6 * x), 0};
    };
    for (int i = 0; i < 199; ++i) Block(1)[i] = curve(Sweep.Frequencies[size_t(i)]);
    // The knots are 19.8 MHz apart while the sweep steps by 0.5 MHz, so the inner ones fall
    // between sweep points.
    Grid({1, 20.8, 40.6, 60.4, 80.2, 100});
    Tools.OptSMode = 0;
    Tools.OptSplineOrder = 3;
    TSplineMessages m;
    ASSERT_EQ(PrepareSplineFit("S11", m), 6);
    // The start values make the curve follow the target at the knots. A sine is no cubic, so least
    // squares can still lower the error between them.
    const double interpolated = SplineError(curve);
    OptimizeSplines(-1, "S11", m);
    EXPECT_LT(SplineError(curve), interpolated / 2);
    EXPECT_NEAR(ComputeRMSDistance("s11-spline"), SplineError(curve), 1e-15);
    // The merit is the plain sum of squares, so the RMS error is squared and multiplied by the 199
    // points. It also shows that the merit belongs to the curve left in the data space.
    EXPECT_NEAR(SplineMerits.Y, 199 * SplineError(curve) * SplineError(curve), 1e-12);
}

TEST_F(SplineModel, ImaginaryModeFitsOnlyZ) {
    LinearSweep(101, 1e6, 101e6);
    for (int i = 0; i < 101; ++i) Block(1)[i] = {5, 1e-8 * Sweep.Frequencies[size_t(i)]};
    Grid({1, 51, 101});
    Tools.OptSY = {3, 3, 3};
    Tools.OptSMode = 1;
    Tools.OptSplineOrder = 2;
    Tools.OptYPn = 0.25;  // a wheel step with order 2: not part of any vector
    // Far above the target's slope of 1e-8 per Hz, so a fit that used it would miss the values
    // checked below.
    Tools.OptZPn = 0.5;
    TSplineMessages m;
    OptimizeSplines(-1, "S11", m);
    EXPECT_EQ(m.LSErr1, "");
    EXPECT_EQ(m.LSErr2.rfind("Z: n=", 0), 0u) << m.LSErr2;
    EXPECT_EQ(SplineMerits.YCalls, 0) << "y is not fitted";
    // The middle knot is at 51 MHz, and 1e-8 times 51e6 is 0.51.
    EXPECT_NEAR(Tools.OptSZ[1], 0.51, 1e-6);
    EXPECT_EQ(Tools.OptYPn, 0.25) << "the wheel steps stay";
    EXPECT_EQ(Tools.OptZPn, 0.5);
}

TEST_F(SplineModel, UntickedStartSlopeStaysFixed) {
    LinearSweep(101, 1e6, 101e6);
    for (int i = 0; i < 101; ++i) Block(1)[i] = {1e-8 * Sweep.Frequencies[size_t(i)], 0};
    Grid({1, 51, 101});
    Tools.OptSMode = 0;
    Tools.OptSplineOrder = 2;
    Tools.CFY = false;
    // A wrong slope on purpose: the data rise by 1e-8 per Hz, so a fit that was free to move it
    // would leave 2e-9.
    Tools.OptYP0 = 2e-9;
    TSplineMessages m;
    OptimizeSplines(-1, "S11", m);
    // A step of 0 keeps the coordinate up to the rounding of the simplex's centroid sums.
    EXPECT_NEAR(Tools.OptYP0, 2e-9, 1e-15);
    Tools.CFY = true;
    OptimizeSplines(-1, "S11", m);
    EXPECT_NEAR(Tools.OptYP0, 1e-8, 1e-12) << "taken from the data and fitted";
}

TEST_F(SplineModel, RemoteRequestRunsOnTheSettingsAndAnswersInOrder) {
    LinearSweep(101, 1e6, 101e6);
    // Point i lies at i + 1 MHz, so the grid point at 61 MHz is i = 60 and its expected values are
    // 0.6 and -1.2.
    for (int i = 0; i < 101; ++i) Block(1)[i] = {0.01 * i, -0.02 * i};
    TSplineRequest r;
    r.Expression = "S11";
    r.Order = 2;
    r.Mode = 2;
    r.GridMHz = {1, 31, 61, 101};
    // Narrower than the grid, which runs from 1 to 101 MHz. Passing a range switches the
    // restriction on, with its limits stored in Hz.
    r.RangeMHz = {10, 90};
    const TSplineResults results = OptimizeSpline(r);
    EXPECT_EQ(Tools.OptMode, 1);
    EXPECT_EQ(Tools.OptSF, (TFloatArray{1e6, 31e6, 61e6, 101e6}));
    EXPECT_TRUE(Tools.OptSRestrictF);
    EXPECT_EQ(Tools.OptSF1, 10e6);
    // The request also puts the fitted curve on trace 5 and enables it, so the result is on
    // display without further settings.
    EXPECT_EQ(Traces.TraceType[5], FitSplineBlock);
    EXPECT_TRUE(Traces.TraceEnabled[5]);
    ASSERT_EQ(results.Y.size(), 4u);
    EXPECT_NEAR(results.Y[2], 0.6, 1e-6);
    EXPECT_NEAR(results.Z[2], -1.2, 1e-6);

    const std::string text = SplineResultsText(results);
    ASSERT_EQ(text.rfind("spline ", 0), 0u);
    std::istringstream words(text.substr(7));
    std::vector<std::string> numbers;
    for (std::string w; words >> w;) numbers.push_back(w);
    // The answer has seven numbers for y and then seven for z. In each group the merit comes
    // first, two more follow, and the four knot values close it, so Y[2] is word 3 + 2 = 5 and
    // Z[2] is word 7 + 5 = 12.
    ASSERT_EQ(numbers.size(), 3u + 4 + 3 + 4);
    EXPECT_EQ(numbers[0], Format("%e", {results.YMerit}));
    EXPECT_EQ(numbers[5], Format("%e", {results.Y[2]}));
    EXPECT_EQ(numbers[7], Format("%e", {results.ZMerit}));
    EXPECT_EQ(numbers[12], Format("%e", {results.Z[2]}));
    EXPECT_EQ(text.back(), ' ');
}

TEST(ReducePrecision, DeviceNumberFormats) {
    struct Case {
        int32_t kind;
        double x, expected;
    } cases[] = {
        {3, 1.1, 1.0999755859375},       // 3F8CCCCD with its lowest byte cleared
        {4, 1.1, double(1.1f)},
        {2, 1.1, double(UnpackFloat16(PackFloat16(1.1f)))},
        {102, 1.2999, 1.2},              // truncated, not rounded
        {109, 1.2345678912, 1.23456789},
        {7, 1.1, 1.1},                   // no such format
    };
    // Kinds 102 and 109 keep 2 and 9 significant digits and cut off the rest. An unknown kind
    // hands the number back unchanged.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReducePrecision(c.kind, c.x), c.expected) << c.kind;
    EXPECT_EQ(Format("%e", {ReducePrecision(3, 1.1)}), "1.09997558593750E+000");
}

TEST(PackFloat16, CalibratorMemoryFormat) {
    EXPECT_EQ(PackFloat16(1), 0);
    EXPECT_EQ(UnpackFloat16(0), 1.0f);
    // The top bit is the sign, the next seven bits a signed power of two and the low byte the
    // fraction. -2 has the sign and power 1, giving 0x8100; 0.5 has power -1, which is 0x7F in
    // seven bits.
    EXPECT_EQ(PackFloat16(-2), 0x8100);
    EXPECT_EQ(PackFloat16(0.5f), 0x7F00);
    // Values above the range stop at the code for 1e19: power 63 and fraction 0x15, as 1e19 / 2^63
    // is about 1.084 and 0.084 × 256 is about 21.
    EXPECT_EQ(PackFloat16(1e30f), 0x3F15);
    EXPECT_EQ(PackFloat16(1e19f), 0x3F15);
    // Code 0 already means 1, so zero has no code of its own. Zero and tiny values become 1e-19,
    // and a tiny negative one loses its sign.
    EXPECT_EQ(PackFloat16(0), PackFloat16(1e-19f));
    EXPECT_EQ(PackFloat16(-1e-20f), PackFloat16(1e-19f));
    for (float x : {3.14159f, -1234.5f, 1e-10f, 7e15f}) {
        const float back = UnpackFloat16(PackFloat16(x));
        // Eight fraction bits make steps of 1/256 on a mantissa of at least 1, so the relative
        // error stays below one step.
        EXPECT_LT(std::fabs(back - x) / std::fabs(x), 1.0f / 256) << x;
    }
}

}  // namespace
