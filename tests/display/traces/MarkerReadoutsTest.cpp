// tests/display/traces/MarkerReadoutsTest.cpp
#include "display/traces/MarkerReadouts.h"

#include "core/ComplexMath.h"
#include "tests/display/diagrams/DiagramTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace quib {
namespace {

using namespace test;

// The reflection of impedance Z against 50 ohms.
TComplex GammaOf(TComplex z) {
    TComplex g;
    ZToGamma(z, 50, g);
    return g;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

TEST(ExtendedMarkerReadout, GoldenLinesOf75Ohms) {
    const std::string text = ExtendedMarkerReadout({0.2, 0}, 10e6, 1, 0);
    const std::vector<std::string> expected = {
        "S = 0.2 + i * 0",
        "S = 0.2 * exp( i * 0 )",
        "| S | =   -13.979 dB    Arg(S) = 0 \xB0",
        "VSWR = 1.5",
        "",
        "Z = 75 ohm  + i * 0 ohm ",
        "| Z | = 75 ohm ",
        "Ls = 0 H      Q = 0",
        "",
        "Y = 13.333 mS    + i * 0 S   ",
        "| Y | = 13.333 mS ",
        "Cp = 0 F      Q = 0",
    };
    EXPECT_EQ(Lines(text), expected);
}

TEST(ExtendedMarkerReadout, LosslessAndActiveLoadsKeepTheirLimits) {
    struct Case {
        TComplex gamma;
        const char* vswr;
        const char* series;
        const char* parallel;
    } cases[] = {
        // |S| = 1 exactly: VSWR 1E99; a pure reactance: Q 1E30 on both sides of the sign.
        {{0, 1}, "VSWR = 1E99", "Ls = 79.577 nH      Q = 1E30", "Lp = 79.577 nH      Q = 1E30"},
        {{0, -1}, "VSWR = 1E99", "Cs = 31.83 pF      Q = 1E30", "Cp = 31.83 pF      Q = 1E30"},
        // |S| > 1 is a negative resistance: the VSWR turns negative.
        {{2, 0}, "VSWR = -3", "Ls = 0 H      Q = 0", "Cp = 0 F      Q = 0"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = Lines(ExtendedMarkerReadout(c.gamma, 100e6, 1, 0));
        ASSERT_EQ(lines.size(), 12u);
        EXPECT_EQ(lines[3], c.vswr);
        EXPECT_EQ(lines[7], c.series);
        EXPECT_EQ(lines[11], c.parallel);
    }
}

TEST(ExtendedMarkerReadout, TransmissionTracesShowOnlyTheSLines) {
    for (int32_t type : {0, 2}) EXPECT_EQ(Lines(ExtendedMarkerReadout({0.5, -0.5}, 1e6, type, 0)).size(), 4u);
    EXPECT_EQ(Lines(ExtendedMarkerReadout({0.5, -0.5}, 1e6, 1, 0))[1], "S = 0.7071 * exp(-i * 0.78539 )");
}

TEST(ExtendedMarkerReadout, RenormalisedSmithTakesZAgainstItsImpedanceAndYAgainst50Ohms) {
    Display.RenormZ0 = {75, 0};
    const std::vector<std::string> lines = Lines(ExtendedMarkerReadout({0, 0}, 1e6, 1, 23));
    EXPECT_EQ(lines[5], "Z = 75 ohm  + i * 0 ohm ");
    EXPECT_EQ(lines[9], "Y = 20 mS    + i * 0 S   ");
}

TEST(ExtendedMarkerReadout, ZeroHertzLeavesInductanceAndCapacitanceOpen) {
    const std::vector<std::string> lines = Lines(ExtendedMarkerReadout(GammaOf({10, 20}), 0, 1, 0));
    EXPECT_EQ(lines[7], "Ls = ---      Q = 2");
    EXPECT_EQ(lines[11].substr(0, 7), "Lp = --");
}

TEST(MarkerReadoutWindow, WheelStepsStopAtTheSweepEnds) {
    LinearSweep(11, 1e6, 2e6);
    double f = 0;
    EXPECT_TRUE(SteppedSweepFrequency(1.31e6, true, f));
    EXPECT_DOUBLE_EQ(f, 1.4e6);
    EXPECT_TRUE(SteppedSweepFrequency(1.31e6, false, f));
    EXPECT_DOUBLE_EQ(f, 1.2e6);
    f = -1;
    EXPECT_FALSE(SteppedSweepFrequency(2e6, true, f));
    EXPECT_FALSE(SteppedSweepFrequency(1e6, false, f));
    EXPECT_EQ(f, -1);
}

TEST(MarkerReadoutWindow, NeighboursSkipFreeAndNonFrequencyMarkers) {
    for (int32_t m : {1, 2, 3, 5}) Traces.MarkerEnabled[m] = true;
    Traces.MarkerKind[2] = 102;  // a time marker
    EXPECT_EQ(NeighbourFrequencyMarker(1, true), 3);
    EXPECT_EQ(NeighbourFrequencyMarker(3, true), 5);
    EXPECT_EQ(NeighbourFrequencyMarker(5, true), 0);
    EXPECT_EQ(NeighbourFrequencyMarker(3, false), 1);
    EXPECT_EQ(NeighbourFrequencyMarker(1, false), 0);
}

TEST(MarkerReadoutWindow, FrequencyRoundsToATenthOfAHertz) {
    Traces.MarkerFreq[1] = 7100000.04;
    EXPECT_DOUBLE_EQ(MarkerReadoutFrequency(1), 7100000.0);
    Traces.MarkerFreq[1] = 1234.56;
    EXPECT_DOUBLE_EQ(MarkerReadoutFrequency(1), 1234.6);
}

TEST(MarkerReadoutWindow, PlainReadoutListsTheShownTracesWithoutTheirTimeViews) {
    Traces.TraceEnabled = {false, true, true, true, false, false, false};
    Traces.TraceType[3] = 41;  // trace 3 shows its own time-domain view
    Traces.MarkerValueText[1][2] = "-3.01dB";
    Traces.MarkerValueText[2][2] = "45.0\xB0";
    EXPECT_EQ(MarkerReadoutText(1, 2, false), "Trace 1: -3.01dB\r\nTrace 2: 45.0\xB0\r\n");
}

// ---- Cursor ----------------------------------------------------------------------------------

TEST(CursorReadout, RectangularEdgesGiveTheAxisEnds) {
    LinearSweep(101, 1e6, 2e6);
    OnlyTrace(1, 0, 0, clBlue);
    Traces.YPerDiv[1] = 10;
    Traces.YRefLevel[1] = 0;
    Traces.YRefPos[1] = 10;
    Display.TraceUnit[1] = "dB";
    double x = 0;
    const std::string left = CursorReadoutText(1, 0, 0, 201, 101, x);
    EXPECT_DOUBLE_EQ(x, 1e6);
    EXPECT_EQ(left.substr(0, 15), "Cursor Trace1: ");
    EXPECT_NE(left.find("       0.00dB"), std::string::npos) << left;
    CursorReadoutText(1, 200, 100, 201, 101, x);
    EXPECT_DOUBLE_EQ(x, 2e6);
    // A time-domain view reads the time axis.
    Traces.TraceType[1] = 39;
    Display.TStart = 0;
    Display.TStop = 1e-6;
    CursorReadoutText(1, 200, 0, 201, 101, x);
    EXPECT_DOUBLE_EQ(x, 1e-6);
}

TEST(CursorReadout, SmithCentreIsAMatchedLoad) {
    OnlyTrace(1, 1, 1, clBlue);
    Display.ZGridOn = true;
    Display.YGridOn = true;
    double x = 7;
    EXPECT_EQ(CursorReadoutText(1, 50, 50, 101, 101, x),
              "Cursor Trace1:   S = 0.000 +i 0.000   Z =  50.00 ohm +i   0.00 ohm   Y =  0.0200 S +i 0.0000 S");
    EXPECT_EQ(x, 7);
    // The right edge of the chart is an open: no VSWR, and no fault.
    Display.VSWRCirclesOn = true;
    Display.YGridOn = false;
    EXPECT_EQ(CursorReadoutText(1, 100, 50, 101, 101, x).find("VSWR"), std::string::npos);
    EXPECT_NE(CursorReadoutText(1, 75, 50, 101, 101, x).find("   VSWR =   3.0"), std::string::npos);
}

TEST(CursorReadout, PolarAndRadarAngles) {
    OnlyTrace(1, 24, 1, clBlue);
    Traces.YPerDiv[1] = 0.2;
    Traces.YRefLevel[1] = 0;
    Display.rDivs = 5;
    Display.TraceUnit[1] = "";
    double x = 0;
    // Straight up on the chart, at the rim.
    EXPECT_NE(CursorReadoutText(1, 50, 0, 101, 101, x).find(" /  90.0 \xB0"), std::string::npos);
    Traces.DisplayType[1] = 25;
    EXPECT_NE(CursorReadoutText(1, 50, 0, 101, 101, x).find(" /   0.0 \xB0"), std::string::npos);
    EXPECT_NE(CursorReadoutText(1, 0, 50, 101, 101, x).find(" / 270.0 \xB0"), std::string::npos);
}

TEST(CursorReadout, LCRAndUnknownFormatsGiveNoText) {
    double x = 0;
    for (int32_t format : {27, 30, 35}) {
        OnlyTrace(1, format, 1, clBlue);
        EXPECT_EQ(CursorReadoutText(1, 10, 10, 100, 100, x), "");
    }
}

// ---- LCR -------------------------------------------------------------------------------------

struct TLCRSweep {
    std::vector<TComplex> Gamma;
    std::vector<double> Freq;
};

// An ideal capacitor (C) or inductor (L) over 99..101 MHz.
TLCRSweep IdealComponent(double c, double l) {
    TLCRSweep s;
    for (double f : {99e6, 100e6, 101e6}) {
        const double w = 2 * std::numbers::pi * f;
        s.Freq.push_back(f);
        s.Gamma.push_back(GammaOf({0, c > 0 ? -1 / (w * c) : w * l}));
    }
    return s;
}

TEST(LCRReadout, IdealCapacitorOf10pF) {
    const TLCRSweep s = IdealComponent(10e-12, 0);
    const TLCRValues v = ComputeLCRValues(s.Gamma.data(), s.Freq.data(), 3, 99e6, 101e6);
    EXPECT_TRUE(v.LCRCapacitive);
    EXPECT_NEAR(v.LCRCs, 10e-12, 1e-20);
    EXPECT_NEAR(v.LCRCp, 10e-12, 1e-20);
    EXPECT_TRUE(std::isnan(v.LCRRp) || std::fabs(v.LCRRp) > 1e9);
    const std::string text = LCRReadoutText(v, 2);
    EXPECT_EQ(text.substr(0, 17), "C-  =  10.00 pF\n\r");
    EXPECT_NE(text.find("\n\rC|| =  10.00 pF\n\r"), std::string::npos) << text;
    EXPECT_EQ(LCRReadoutText(v, 0).substr(0, 15), "C-  =   10 pF\n\r");
}

TEST(LCRReadout, IdealInductorOf100nH) {
    const TLCRSweep s = IdealComponent(0, 100e-9);
    const TLCRValues v = ComputeLCRValues(s.Gamma.data(), s.Freq.data(), 3, 99e6, 101e6);
    EXPECT_FALSE(v.LCRCapacitive);
    EXPECT_NEAR(v.LCRLs, 100e-9, 1e-16);
    EXPECT_NEAR(v.LCRLp, 100e-9, 1e-16);
    EXPECT_EQ(LCRReadoutText(v, 3).substr(0, 18), "L-  = 100.000 nH\n\r");
}

TEST(LCRReadout, FaultsReadInvalidAndZeroHertzIsNoDivisionByZero) {
    // A lossy capacitor with one point at 0 Hz: every value stays finite.
    std::vector<TComplex> g = {GammaOf({10, -100}), GammaOf({10, -100})};
    std::vector<double> f = {0, 1e6};
    const TLCRValues finite = ComputeLCRValues(g.data(), f.data(), 2, 0, 1e6);
    EXPECT_TRUE(std::isfinite(finite.LCRCs));
    EXPECT_NEAR(finite.LCRRs, 10, 1e-9);
    // An open (Gamma = 1) has no impedance: the series values are invalid.
    std::vector<TComplex> open = {{1, 0}};
    std::vector<double> f1 = {1e6};
    const TLCRValues v = ComputeLCRValues(open.data(), f1.data(), 1, 1e6, 1e6);
    const std::string text = LCRReadoutText(v, 2);
    EXPECT_EQ(text.substr(0, 14), v.LCRCapacitive ? "Cs = invalid\n\r" : "Ls = invalid\n\r");
    EXPECT_NE(text.find("Rs = invalid\n\r\n\r"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 12), "Q  = invalid");
}

TEST(LCRReadout, OnlyTheDisplayedPointsAreAveraged) {
    LinearSweep(4, 1e6, 4e6);
    // Data space 1: 50 ohms on the first two points, 100 ohms on the zoomed last two.
    for (int32_t i = 0; i < 4; ++i) Sweep.DataSpaces[size_t(4 + i)] = GammaOf({i < 2 ? 50.0 : 100.0, -10});
    Display.ZoomStartIndex = 2;
    Display.DispPoints = 2;
    EXPECT_DOUBLE_EQ(ComputeLCRValuesOfSpace(1).LCRRs, 100);
}

}  // namespace
}  // namespace quib
