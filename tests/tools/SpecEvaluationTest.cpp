// The specification tester's line commands on synthetic data with known edges: a band-pass
// transmission whose dB fall off linearly by 6 dB per MHz on both sides of 15 MHz with a pure
// delay of 100 ns, a reflection of 25 ohm in series with 100 nH, and in Mem1 100 ohm parallel
// to 10 pF, on a grid from 10 to 20 MHz in steps of 10 kHz.
#include "tools/SpecEvaluation.h"

#include "core/ComplexMath.h"
#include "state/SweepState.h"
#include "tools/SpecLines.h"
#include "tests/support/FakeSpecServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace quib;
using namespace quib::test;

namespace {

constexpr int32_t Points = 1001;

TComplex Of(std::complex<double> z) { return {z.real(), z.imag()}; }

// The grid and the three data spaces; FStart and FStop are the grid's ends.
void FillBandPass() {
    Sweep.NumPoints = Points;
    Sweep.Frequencies.resize(Points);
    Sweep.DataSpaces.assign(size_t(99) * Points, TComplex{});
    Sweep.FStart = 10e6;
    Sweep.FStop = 20e6;
    for (int32_t k = 0; k < Points; ++k) {
        const double f = 10e6 + k * 1e4;
        const double w = 2 * std::numbers::pi * f;
        Sweep.Frequencies[size_t(k)] = f;
        const double db = -6 * std::fabs(f - 15e6) / 1e6;
        Sweep.DataSpaces[size_t(k)] = Of(std::polar(std::pow(10, db / 20), -w * 100e-9));
        const std::complex<double> z(25, w * 100e-9);
        Sweep.DataSpaces[size_t(Points + k)] = Of((z - 50.0) / (z + 50.0));
        const std::complex<double> y(0.01, w * 10e-12);
        Sweep.DataSpaces[size_t(4 * Points + k)] = Of((0.02 - y) / (0.02 + y));
    }
}

struct TLineCase {
    const char* Source;
    const char* Command;
    double P1, P2, Lower, Upper;
    const char* Text;
    bool Pass;
};

// Cells to a compiled line, as the table compiles them.
TSpecLine Line(const TLineCase& c) {
    TSpecLine line;
    const std::array<std::string, SpecCellCount> cells{c.Source, c.Command, "0", "0", "0", "0"};
    EXPECT_EQ(ParseSpecCells(cells, line), -1) << c.Source << " " << c.Command;
    line.Param1 = c.P1;
    line.Param2 = c.P2;
    line.LowerLimit = c.Lower;
    line.UpperLimit = c.Upper;
    return line;
}

// Evaluates the cases as one table, in order (DRMAX refers to the INMIN or INMAX before it).
void ExpectTable(const std::vector<TLineCase>& cases, TFakeSpecServices& services) {
    Tools.SpecLines.clear();
    for (const TLineCase& c : cases) Tools.SpecLines.push_back(Line(c));
    TSpecEvaluator evaluator(services);
    evaluator.NewMeasurement();
    for (size_t k = 0; k < cases.size(); ++k) {
        bool pass = !cases[k].Pass;
        std::string text, error;
        ASSERT_TRUE(evaluator.EvaluateSpecLine(int32_t(k), pass, text, error)) << error;
        EXPECT_EQ(text, cases[k].Text) << "line " << k << ": " << cases[k].Source << " " << cases[k].Command;
        EXPECT_EQ(pass, cases[k].Pass) << "line " << k << ": " << cases[k].Source << " " << cases[k].Command;
    }
}

TEST(SpecEvaluation, EveryCommandOnTheBandPass) {
    FillBandPass();
    TFakeSpecServices services;
    Tools.SpecStartTime = services.Clock - 90.0 / 86400;
    services.Variables = {{1, 7}, {3, 2.5}, {4, -1234.5}};
    ExpectTable(
        {
            // Transmission levels in the pass band and the skirts.
            {"s21", "drmax", 14.5, 15.5, -1, 1, "    0.0000", true},  // before any INMIN: against 0 dB
            {"s21", "inmin", 14.5, 15.5, -1, 1, "    0.0000", true},
            {"s21", "inmax", 14.5, 15.5, -3.1, 0, "   -3.0000", true},
            {"s21", "aripp", 14.5, 15.5, 0, 2.9, "    3.0000", false},
            {"s21", "drmax", 12, 13, -10, 0, "   -9.0000", true},  // -12 dB against the -3 of INMAX
            {"s21", "damax", 12, 13, -12, -12, "  -12.0000", true},  // both limits inclusive
            {"s21", "value", 14.255, 0, -5, -4, "   -4.4700", true},
            {"s21", "value", 5, 0, -31, -29, "  -30.0000", true},  // below the sweep: its first point
            // The 3 dB and 6 dB bands around 15 MHz.
            {"s21", "fcent", -3, 0, 14.99, 15.01, " 15.000000", true},
            {"s21", "bandw", -3, 0, 0.9, 1.1, "  1.000000", true},
            {"s21", "ppmce", -3, 15.001, -50, 50, "     -66.7", false},
            {"s21", "fcabs", -6, 0, 14, 16, " 15.000000", true},
            {"s21", "banda", -6, 0, 1, 3, "  2.000000", true},
            {"s21", "ppmab", -6, 15, -1, 1, "       0.0", true},
            {"s21", "fcabs", 1, 0, -1e9, 1e9, "Error", false},  // the level lies above the peak
            // Group delay and phase of the 100 ns delay.
            {"s21", "gdmax", 12, 18, 0, 0.001, "    0.0000", true},
            {"s21", "delay", 12, 18, 99.99, 100.01, "  100.0000", true},
            {"s21", "phmin", 14.1, 14.2, -180, 180, "   -151.20", true},
            {"s21", "phmax", 14.1, 14.2, -180, 180, "   -147.60", true},
            {"s21", "valph", 14.1, 0, -180, 0, "   -147.60", true},
            // The series R-L on port 1.
            {"s11", "rzmin", 12, 18, 24.99, 25.01, "     25.00", true},
            {"s11", "rzmax", 12, 18, 24.99, 25.01, "     25.00", true},
            {"s11", "rzavg", 12, 18, 24.99, 25.01, "     25.00", true},
            {"s11", "izmin", 12, 18, 7, 8, "      7.54", true},
            {"s11", "izmax", 12, 18, 11, 12, "     11.31", true},
            {"s11", "izavg", 12, 18, 9, 10, "      9.42", true},
            {"s11", "lsmin", 12, 18, 99.9, 100.1, "    100.00", true},
            {"s11", "lsmax", 12, 18, 99.9, 100.1, "    100.00", true},
            {"s11", "lsavg", 12, 18, 99.9, 100.1, "    100.00", true},
            {"s11", "azmin", 12, 18, 26, 27, "     26.11", true},
            {"s11", "azmax", 12, 18, 26, 27, "     27.44", false},
            {"s11", "zpmin", 12, 18, 16, 17, "     16.78", true},
            {"s11", "zpmax", 12, 18, 16, 17, "     24.34", false},
            // The parallel R-C in Mem1.
            {"mem1", "cpmin", 12, 18, 9.99, 10.01, "     10.00", true},
            {"mem1", "cpmax", 12, 18, 9.99, 10.01, "     10.00", true},
            {"mem1", "cpavg", 12, 18, 9.99, 10.01, "     10.00", true},
            // Bands outside the sweep and without grid points.
            {"s21", "inmin", 30, 40, -31, -29, "  -30.0000", true},  // the sweep's last point
            {"s11", "rzavg", 30, 40, -1, 1, "      0.00", true},     // no point: no average
            {"s11", "rzavg", 15.001, 15.002, -1, 1, "      0.00", true},
            {"s21", "inmin", 16, 14, -7, -5, "   -6.0000", true},     // P1 > P2: the two edges
            // What needs no measured data.
            {"s21", "time", 0, 0, 0, 0, "11.03.2023 12:00:00", true},
            {"s21", "dtime", 0, 0, 1000, 60, "          90", false},   // no lower test
            {"s21", "dtime", 0, 0, 1000, 100, "          90", true},
            {"s21", "temp", 0, 0, 20, 40, "      31.5", true},
            {"s21", "freq", 0, 0, 0, 2e7, "  10001234.500000000", true},
            {"s21", "dfreq", 0, 0, 0, 1000, "      1234.500000000", false},
            {"s21", "optim", 3, 7, 0, 0.01, "  1.2E-003", true},
            {"s21", "x1", 0, 0, 7, 7, "    7", true},
            {"s21", "x3", 8, 3, 0, 2, "   2.500", false},
            {"s21", "x4", -12, 4, -1e4, 0, " -1.235E+003", true},
            {"s21", "cust2", 1, 2, 3, 4, "n.a.", true},
        },
        services);
    // OPTIM with P2 = 7 runs data set 3; FREQ and DFREQ asked for their own source.
    EXPECT_EQ(services.Calls, (std::vector<std::string>{"offset 0", "offset 0", "optim 3 3", "custom 2"}));
}

// The impedance of a source is computed only where bands need it: separate bands, then one that
// spans them and the gap between, then one beyond, all read the right points.
TEST(SpecEvaluation, BandsOfOneSourceInAnyOrder) {
    FillBandPass();
    TFakeSpecServices services;
    ExpectTable(
        {
            {"s11", "izmin", 12, 13, 7, 8, "      7.54", true},
            {"s11", "izmax", 17, 18, 11, 12, "     11.31", true},
            {"s11", "izavg", 10, 20, 9, 10, "      9.42", true},
            {"s11", "izmin", 10, 11, 6, 7, "      6.28", true},
            {"s11", "azmax", 19, 20, 0, 100, "     27.98", true},
            {"s11", "lsavg", 14, 16, 99.9, 100.1, "    100.00", true},
            {"s21", "phmin", 14.1, 14.2, -180, 180, "   -151.20", true},
            {"s11", "izmax", 10, 20, 12, 13, "     12.57", true},
        },
        services);
}

TEST(SpecEvaluation, OptimizerDataSetFollowsTheSecondParameter) {
    struct Case { double p2; int32_t set; } cases[] = {{-1, 0}, {0.4, 0}, {1.5, 2}, {2.5, 2}, {7, 3}};
    for (const auto& c : cases) EXPECT_EQ(OptimizerDataSetOf(c.p2), c.set) << c.p2;
}

TEST(SpecEvaluation, LevelSearchTakesTheLaterOfEqualPeaksAndRefusesAnEdgePeak) {
    const TFloatArray f{1e6, 2e6, 3e6, 4e6, 5e6, 6e6, 7e6};
    // Two equal maxima at 2 and 5 MHz: the band around the later one.
    const TBandEdges later = SearchBand({-10, 0, -10, -10, 0, -6, -10}, f, -3, true);
    ASSERT_TRUE(later.Found);
    EXPECT_DOUBLE_EQ(later.Centre, (4.7e6 + 5.5e6) / 2);
    EXPECT_DOUBLE_EQ(later.Width, 5.5e6 - 4.7e6);
    // A peak on the first or last point has no edge beyond it.
    EXPECT_FALSE(SearchBand({0, -1, -5, -9, -12, -15, -20}, f, -3, true).Found);
    EXPECT_FALSE(SearchBand({-20, -15, -12, -9, -5, -1, 0}, f, -3, true).Found);
    EXPECT_FALSE(SearchBand({0}, {1e6}, -3, true).Found);
    // An absolute level at or above the peak.
    EXPECT_FALSE(SearchBand({-10, 0, -10}, {1e6, 2e6, 3e6}, 0, false).Found);
    // The edges run to the ends of the sweep when the level is never crossed there.
    const TBandEdges wide = SearchBand({-1, -2, 0, -2, -1}, {1e6, 2e6, 3e6, 4e6, 5e6}, -3, true);
    ASSERT_TRUE(wide.Found);
    EXPECT_DOUBLE_EQ(wide.Width, LinearCrossing(-2, -1, -3, 4e6, 5e6) - LinearCrossing(-1, -2, -3, 1e6, 2e6));
}

TEST(SpecEvaluation, GroupDelayRepeatsAcrossEqualFrequencies) {
    const TComplexArray c{{1, 0}, {0, -1}, {0, -1}, {-1, 0}};
    // A quarter turn per 1 MHz is 250 ns; the repeated frequency copies the point before.
    TFloatArray delay;
    ComputeGroupDelay(c, {1e6, 2e6, 2e6, 3e6}, delay);
    ASSERT_EQ(delay.size(), 4u);
    EXPECT_NEAR(delay[0], 250e-9, 1e-15);
    EXPECT_NEAR(delay[1], 250e-9, 1e-15);
    EXPECT_NEAR(delay[2], 250e-9, 1e-15);
    EXPECT_NEAR(delay[3], 250e-9, 1e-15);
    ComputeGroupDelay({{1, 0}}, {1e6}, delay);
    EXPECT_EQ(delay, TFloatArray{0});
}

TEST(SpecEvaluation, AFittedVariableThatIsNoNumberStopsTheMeasurement) {
    FillBandPass();
    TFakeSpecServices services;
    Tools.SpecLines = {Line({"s21", "x2", 8, 3, 0, 1, "", false})};
    TSpecEvaluator evaluator(services);
    evaluator.NewMeasurement();
    bool pass = true;
    std::string text, error;
    EXPECT_FALSE(evaluator.EvaluateSpecLine(0, pass, text, error));
    EXPECT_EQ(error, "'abc' is not a valid floating point value");
}

TEST(SpecEvaluation, LinesWithoutDataOrOptimizerFailWithTheirText) {
    FillBandPass();
    TFakeSpecServices services;
    services.OptimizerAvailable = false;
    Tools.SpecLines = {Line({"s21", "inmin", 14, 16, -1, 1, "", false}),
                       Line({"s21", "optim", 1, 0, 0, 1, "", false})};
    // The data spaces shrank below the point count: nothing is read from them.
    Sweep.DataSpaces.resize(10);
    TSpecEvaluator evaluator(services);
    evaluator.NewMeasurement();
    struct Case { int32_t line; const char* text; } cases[] = {{0, "impl. error"}, {1, "no optimizer"}};
    for (const auto& c : cases) {
        bool pass = true;
        std::string text, error;
        EXPECT_TRUE(evaluator.EvaluateSpecLine(c.line, pass, text, error));
        EXPECT_EQ(text, c.text);
        EXPECT_FALSE(pass);
    }
}

TEST(SpecEvaluation, TheFirstLineOfANewMeasurementSeesTheNewData) {
    FillBandPass();
    TFakeSpecServices services;
    Tools.SpecLines = {Line({"s21", "inmin", 14.5, 15.5, -1, 1, "", false})};
    TSpecEvaluator evaluator(services);
    bool pass = false;
    std::string text, error;
    evaluator.NewMeasurement();
    evaluator.EvaluateSpecLine(0, pass, text, error);
    EXPECT_EQ(text, "    0.0000");
    for (int32_t k = 0; k < Points; ++k) Sweep.DataSpaces[size_t(k)] = {0.5, 0};
    evaluator.NewMeasurement();
    evaluator.EvaluateSpecLine(0, pass, text, error);
    EXPECT_EQ(text, "   -6.0206");
}

}  // namespace
