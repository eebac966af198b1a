// The crystal analyzer's estimates and fits on synthetic measurements of crystals of known
// elements, and the choices and questions of "auto-optimize".
#include "tools/Crystal.h"

#include "measure/DataSpaces.h"
#include "platform/Dialogs.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/CrystalData.h"
#include "tests/support/FakeCrystalHost.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

void ExpectRecovered(const TCrystalAnalyzer& e, const TCrystalCircuit& x, double tolerance, const std::string& what) {
    EXPECT_NEAR(e.F / x.SeriesFrequency(), 1, tolerance) << what << " F " << e.F;
    EXPECT_NEAR(e.L / x.L, 1, tolerance) << what << " L " << e.L;
    EXPECT_NEAR(e.C / x.C, 1, tolerance) << what << " C " << e.C;
    EXPECT_NEAR(e.R / x.R, 1, tolerance) << what << " R " << e.R;
    EXPECT_NEAR(e.C0 / x.C0, 1, tolerance) << what << " C0 " << e.C0;
}

TEST(CrystalAutoOptimize, RecoversTheElementsOfAKnownCrystal) {
    const TCrystalCircuit fourMHz{80e-3, 20e-15, 60, 4e-12};
    struct Case {
        const char* what;
        TCrystalCircuit crystal;
        int32_t points;
        int32_t source;  // 0 S11, 1 S21
        double jigZ0;
        TCrystalMethod method;
    } cases[] = {
        {"10 MHz by reflection", TenMHzCrystal, 2001, 0, 50, TCrystalMethod::Auto},
        {"10 MHz in a 12.5 ohm jig", TenMHzCrystal, 2001, 1, 12.5, TCrystalMethod::Auto},
        {"4 MHz, lower Q", fourMHz, 2001, 0, 50, TCrystalMethod::Auto},
        {"by the simplex", TenMHzCrystal, 2001, 0, 50, TCrystalMethod::Simplex},
    };
    for (const Case& c : cases) {
        Sweep.Reset();
        Tools.Reset();
        Tools.CrystalSource = c.source;
        Tools.CrystalZ0 = c.jigZ0;
        SweepCrystal(c.crystal, c.points, c.jigZ0);
        TFakeCrystalHost host;
        host.Engine.Method = c.method;
        host.Engine.RunAutoOptimize();
        EXPECT_TRUE(host.Engine.FitOK) << c.what;
        EXPECT_FALSE(host.Engine.ForceSimplex) << c.what;
        ExpectRecovered(host.Engine, c.crystal, 1e-3, c.what);

        // The edits hold the fit, the model in the three-port data spaces follows them.
        double f = 0;
        ASSERT_TRUE(TryStrToFloat(host.Text[size_t(TXtalParam::F)], f));
        EXPECT_NEAR(f * 1e6 / c.crystal.SeriesFrequency(), 1, 1e-6) << c.what;
        const int32_t mid = c.points / 3;
        const std::complex<double> g = c.crystal.Reflection(Sweep.Frequencies[size_t(mid)]);
        const std::complex<double> t = c.crystal.SeriesTransmission(Sweep.Frequencies[size_t(mid)], c.jigZ0);
        EXPECT_NEAR(DataSpaceBlock(14)[mid].Re, g.real(), 1e-3) << c.what;
        EXPECT_NEAR(DataSpaceBlock(14)[mid].Im, g.imag(), 1e-3) << c.what;
        EXPECT_NEAR(DataSpaceBlock(17)[mid].Re, t.real(), 1e-3) << c.what;
        EXPECT_NEAR(DataSpaceBlock(17)[mid].Im, t.imag(), 1e-3) << c.what;
        EXPECT_EQ(host.Clipboard.substr(0, 4), "F = ") << c.what;
        EXPECT_FALSE(host.BusyVisible) << c.what;
    }
}

TEST(CrystalAutoOptimize, FewPointsBetweenTheResonancesTakeTheSimplex) {
    // 101 points over three times the resonance spacing: about 34 between the resonances.
    SweepCrystal(TenMHzCrystal, 101);
    TFakeCrystalHost host;
    host.Engine.RunAutoOptimize();
    EXPECT_TRUE(host.Engine.ForceSimplex);
    EXPECT_TRUE(host.Engine.FitOK);
    // The grid steps over the resonance peak, but its frequency is found all the same.
    EXPECT_NEAR(host.Engine.F / TenMHzCrystal.SeriesFrequency(), 1, 1e-6);
    EXPECT_EQ(host.Recommendation.substr(0, 24), "Recommendation: Start < ");
}

TEST(CrystalAutoOptimize, AnImplausibleGradientFitIsRetriedOnceWithTheSimplex) {
    // A sweep far too narrow for the resonances: the gradient's result fails the plausibility
    // test, the simplex tries again, and the method returns to "auto".
    SweepCrystal(TenMHzCrystal, 149, 50, 0.3);
    TFakeCrystalHost host;
    host.Engine.RunAutoOptimize();
    EXPECT_EQ(host.Methods, (std::vector<TCrystalMethod>{TCrystalMethod::Simplex, TCrystalMethod::Auto}));
    EXPECT_EQ(host.Engine.Method, TCrystalMethod::Auto);
    EXPECT_TRUE(host.Engine.FitOK) << "the second result is kept";
    EXPECT_TRUE(host.RecommendationRed) << host.Recommendation;
}

TEST(CrystalAutoOptimize, SweepWithoutTheParallelResonanceAsksFirst) {
    // The sweep ends between the series and the parallel resonance.
    const TCrystalCircuit& x = TenMHzCrystal;
    struct Case { int answer; bool fitted; } cases[] = {{IDOK, true}, {IDCANCEL, false}};
    for (const Case& c : cases) {
        Sweep.Reset();
        SweepCrystal(x, 401);
        Sweep.FStop = (x.SeriesFrequency() + x.ParallelFrequency()) / 2;
        AllocatePointArrays();
        for (int32_t i = 0; i < Sweep.NumPoints; ++i) {
            const std::complex<double> g = x.Reflection(Sweep.Frequencies[size_t(i)]);
            DataSpaceBlock(1)[i] = {g.real(), g.imag()};
        }
        TTestDialogs dialogs;
        dialogs.AnswerMessage("No parallel resonance found. Proceed anyway?", c.answer, "Warning:");
        TFakeCrystalHost host;
        host.Engine.RunAutoOptimize();
        EXPECT_EQ(host.Recommendation, "Recommendation: Increase Stop Frequency!");
        EXPECT_TRUE(host.RecommendationRed);
        EXPECT_TRUE(host.Engine.ForceSimplex);
        EXPECT_EQ(host.Engine.FitOK, c.fitted);
        EXPECT_EQ(!host.Clipboard.empty(), c.fitted);
        EXPECT_FALSE(host.BusyVisible);
    }
}

TEST(CrystalAutoOptimize, DataThatIsNoResonatorIsNotFitted) {
    // |S21| largest at the first point: nothing is written, the user is told.
    Sweep.NumPoints = 5;
    Sweep.FStart = 1e6;
    Sweep.FStop = 5e6;
    AllocatePointArrays();
    Tools.CrystalSource = 1;
    const double s21[] = {0.9, 0.5, 0.3, 0.1, 0.2};
    for (int i = 0; i < 5; ++i) DataSpaceBlock(0)[i] = {s21[i], 0};
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Data appears to be no resonator. Cannot fit data.", mrOk);
    TFakeCrystalHost host;
    host.Engine.RunAutoOptimize();
    EXPECT_FALSE(host.Engine.FitOK);
    EXPECT_EQ(host.Writes, 0);
    EXPECT_EQ(host.Recommendation, "Recommendation: Insert Resonator before sweeping!");
    EXPECT_TRUE(host.RecommendationRed);
    EXPECT_TRUE(host.Clipboard.empty());
}

TEST(CrystalEstimate, ResonatorCodes) {
    struct Case {
        double s21[5];
        int32_t sweepType;
        int32_t code;
    } cases[] = {
        {{0.9, 0.5, 0.3, 0.1, 0.2}, 1, -99},      // largest at the first point
        {{0.2, 0.5, 0.3, 0.1, 0.9}, 1, -99},      // largest at the last point
        {{0.5, 0.1, 0.3, 0.9, 0.4}, 1, -99},      // the maximum above the minimum in frequency
        {{0.5, 0.1, 0.3, 0.9, 0.4}, 3, 0},        // a listed sweep has no such order
        {{0.1, 0.9, 0.5, 0.3, 0.05}, 1, -1},      // the minimum at the last point
        {{0.004, 0.005, 0.004, 0.003, 0.004}, 1, -2},  // a faint bump: no resonator
        {{0.1, 0.9, 0.3, 0.01, 0.2}, 1, 0},
    };
    for (const Case& c : cases) {
        Sweep.Reset();
        Sweep.NumPoints = 5;
        Sweep.FStart = 1e6;
        Sweep.FStop = 5e6;
        AllocatePointArrays();
        Sweep.SweepType = c.sweepType;
        Tools.CrystalSource = 1;
        for (int i = 0; i < 5; ++i) DataSpaceBlock(0)[i] = {c.s21[i], 0};
        TFakeCrystalHost host;
        host.Engine.LoadMeasurement();
        const TCrystalAnalyzer::TResonatorEstimate e = host.Engine.EstimateResonator();
        EXPECT_EQ(e.Code, c.code) << c.s21[0] << " " << c.sweepType;
        // The largest |S21| is the estimate of the series resonance.
        const int32_t largest = int32_t(std::max_element(c.s21, c.s21 + 5) - c.s21);
        if (c.code != -99) {
            EXPECT_EQ(host.Engine.ResonanceEstimate, Sweep.Frequencies[size_t(largest)]);
        }
    }
}

TEST(CrystalEstimate, ParabolicStepKeepsAParameterWithoutAVertex) {
    SweepCrystal(TenMHzCrystal, 401);
    TFakeCrystalHost host;
    TCrystalAnalyzer& e = host.Engine;
    e.LoadMeasurement();
    const TCrystalCircuit& x = TenMHzCrystal;
    const double ws2 = 1 / (x.L * x.C), wp2 = ws2 + 1 / (x.L * x.C0);
    double s = ws2 * (1 + 2e-6), p = wp2, r = x.R, c0 = x.C0;
    // A step of zero sees the same merit three times: there is no parabola, C0 stays.
    EXPECT_EQ(e.ParabolicStep(4, 0, s, p, r, c0), x.C0);
    // The vertex of a step on the series resonance lies much nearer the true value.
    const double next = e.ParabolicStep(1, 1e-6 * s, s, p, r, c0);
    EXPECT_LT(std::fabs(next / ws2 - 1), 2e-7);
    EXPECT_EQ(s, ws2 * (1 + 2e-6)) << "the parameters are handed back unchanged";
}

}  // namespace
