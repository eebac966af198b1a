// The crystal model, its transforms and resonance frequencies, and the texts of the analyzer.
#include "tools/Crystal.h"

#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/CrystalData.h"
#include "tests/support/FakeCrystalHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace quib;
using namespace quib::test;

namespace {

using TCx = std::complex<double>;
TCx Cx(const TComplex& z) { return {z.Re, z.Im}; }

TEST(CrystalCircuit, ModelFormsAgreeWithTheCircuit) {
    const TCrystalCircuit& x = TenMHzCrystal;
    const double ws2 = 1 / (x.L * x.C), wp2 = ws2 + 1 / (x.L * x.C0);
    for (double f : {1e6, x.SeriesFrequency(), 10.07e6, x.ParallelFrequency() + 3, 30e6}) {
        const double w = 2 * std::numbers::pi * f;
        const TCx g = x.Reflection(f);
        EXPECT_LT(std::abs(Cx(ModelReflection(w, x.L, x.C, x.R, x.C0)) - g), 1e-9) << f;
        const TCx y = 1.0 / x.Impedance(f);
        EXPECT_LT(std::abs(Cx(ResonatorAdmittance(w, x.C0, x.R, wp2, ws2)) - y), 1e-9 * std::abs(y)) << f;

        // The series transmission of the same impedance, both ways, and in another jig.
        const TComplex gc{g.real(), g.imag()};
        const TCx s = Cx(SeriesS21FromReflection(gc));
        EXPECT_LT(std::abs(s - x.SeriesTransmission(f)), 1e-9) << f;
        EXPECT_LT(std::abs(Cx(ReflectionFromSeriesS21({s.real(), s.imag()})) - g), 1e-9) << f;
        const TCx jig = Cx(RenormSeriesS21({s.real(), s.imag()}, 50, 12.5));
        EXPECT_LT(std::abs(jig - x.SeriesTransmission(f, 12.5)), 1e-9) << f;
        EXPECT_LT(std::abs(Cx(RenormSeriesS21({jig.real(), jig.imag()}, 12.5, 50)) - s), 1e-9) << f;
    }
}

TEST(CrystalResonances, FindersOnTheGrid) {
    // A parabola of |Z| (a real impedance 50 + y) peaks exactly between grid points.
    TFloatArray f{0, 1, 2, 3, 4, 5, 6};
    TComplexArray peak, dip;
    for (double v : f) {
        const double z = 150 - (v - 3.3) * (v - 3.3);
        peak.push_back({(z - 50) / (z + 50), 0});
        const double d = 60 + (v - 2.25) * (v - 2.25);
        dip.push_back({(d - 50) / (d + 50), 0});
    }
    EXPECT_EQ(PeakFrequency(f, peak.data(), 7), 3.3);
    EXPECT_EQ(DipFrequency(f, dip.data(), 7), 2.3) << "rounded to 0.1 Hz";
    // At an end the grid point itself.
    EXPECT_EQ(PeakFrequency(f, dip.data(), 7), 6);
    // No sign change of the reactance: no zero crossing.
    EXPECT_EQ(ZeroReactanceFrequency(f, peak.data(), 7), 0);
    TComplexArray crossings{{0, 1}, {0, -1}, {0, -1}, {0, -1}, {0, 3}, {0, 1}, {0, -1}};
    EXPECT_EQ(ZeroReactanceFrequency(f, crossings.data(), 7), 5.5) << "the highest crossing";

    // The crystal: f1 (|Z| maximum) at the parallel, f3 (minimum) at the series resonance,
    // each within one grid step; measurement and model agree when the model is the crystal.
    const TCrystalCircuit& x = TenMHzCrystal;
    SweepCrystal(x, 2001);
    TFakeCrystalHost host;
    host.Text = {"", "10", "5", FloatToStr(x.SeriesFrequency() / 1e6), FloatToStr(x.Reactance() / 1000)};
    host.Engine.LoadMeasurement();
    host.Engine.UpdateResonanceInfo();
    const double step = Sweep.Frequencies[1] - Sweep.Frequencies[0];
    const std::array<double, 7>& fr = host.Engine.Fr;
    EXPECT_NEAR(fr[1], x.ParallelFrequency(), step);
    EXPECT_NEAR(fr[3], x.SeriesFrequency(), step);
    EXPECT_NEAR(fr[2], x.ParallelFrequency(), step);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(fr[size_t(k)], fr[size_t(k + 3)], 0.11) << k;
    EXPECT_EQ(host.ResonanceText.substr(0, 38), "Model Simulation:\r\nf1: |Z| maximum: 10");
    EXPECT_NE(host.ResonanceText.find(" MHz\r\n\r\nMeasurement:\r\nf4: |Z| maximum: "), std::string::npos);
    EXPECT_EQ(host.ResonanceText.substr(host.ResonanceText.size() - 6), " MHz\r\n");
}

TEST(CrystalModelEdits, DerivedValuesAndTheirLabels) {
    TFakeCrystalHost host;  // the window's defaults: 19 Ohm, 0 pF, 10.7 MHz, 10000 x1000
    TCrystalAnalyzer& e = host.Engine;
    ASSERT_TRUE(e.ReadModelEdits());
    EXPECT_DOUBLE_EQ(e.L, 1e7 / (2 * std::numbers::pi * 10.7e6));
    EXPECT_EQ(host.Derived[0], "L =    148.7429 mH");
    EXPECT_EQ(host.Derived[1], "C =    1.487429 fF");
    EXPECT_EQ(host.Derived[2], "Q =  526315");

    // Zero or negative values stand for 1e-10; a zero frequency keeps L and C.
    const double l = e.L, c = e.C;
    host.Text[size_t(TXtalParam::R)] = "0";
    host.Text[size_t(TXtalParam::F)] = "0";
    ASSERT_TRUE(e.ReadModelEdits());
    EXPECT_EQ(e.R, 1e-10);
    EXPECT_EQ(e.F, 1e-10);
    EXPECT_EQ(e.L, l);
    EXPECT_EQ(e.C, c);
    EXPECT_EQ(host.Derived[2], "Q =  1E17");

    // An edit that holds no number stops the update; the model stays.
    host.Text[size_t(TXtalParam::X)] = "1e";
    EXPECT_FALSE(e.ReadModelEdits());
    EXPECT_EQ(e.X, 1e7);
}

TEST(CrystalModelEdits, MeritFollowsTheEditsAndTheMeasurement) {
    const TCrystalCircuit& x = TenMHzCrystal;
    SweepCrystal(x, 501);
    TFakeCrystalHost host;
    host.Text = {"", "10", "5", FloatToStr(x.SeriesFrequency() / 1e6), FloatToStr(x.Reactance() / 1000)};
    host.Engine.LoadMeasurement();
    host.Engine.UpdateMerit();
    EXPECT_LT(host.Engine.Merit, 1e-12) << "the crystal itself";
    EXPECT_EQ(host.MeritText.substr(0, 18), "Figure of Merit = ");
    host.Text[size_t(TXtalParam::R)] = "20";
    host.Engine.UpdateMerit();
    EXPECT_GT(host.Engine.Merit, 1e-3);
    EXPECT_EQ(host.MeritText, "Figure of Merit = " + FloatToStr(TruncToSignificant(3, host.Engine.Merit)));
}

TEST(CrystalTexts, SweepRecommendation) {
    const double w = 2 * std::numbers::pi;
    const double ws2 = std::pow(w * 10e6, 2), wp2 = std::pow(w * 10.025e6, 2);
    struct Case { double low, high; int32_t unit; const char* text; bool red; } cases[] = {
        {9.9e6, 10.1e6, 2, "Recommendation: Start < 9.975 MHz,  Stop > 10.05 MHz !", false},
        {9.98e6, 10.1e6, 2, "Recommendation: Start < 9.975 MHz,  Stop > 10.05 MHz !", true},
        {9.9e6, 10.04e6, 1, "Recommendation: Start < 9975 kHz,  Stop > 10050 kHz !", true},
    };
    for (const Case& c : cases) {
        bool red = !c.red;
        EXPECT_EQ(MakeSweepRecommendation(ws2, wp2, c.low, c.high, c.unit, red), c.text);
        EXPECT_EQ(red, c.red) << c.text;
    }
    EXPECT_EQ(FormatRoundedFrequency(0, 10e6, 2), "?");
    EXPECT_EQ(FormatRoundedFrequency(300, 10001234, 0), "10001230 ");
}

}  // namespace
