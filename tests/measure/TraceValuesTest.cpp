#include "measure/TraceValues.h"

#include "measure/AnalysisHelpers.h"
#include "state/AppState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace quib;

namespace {

using TCx = std::complex<double>;
constexpr double Pi = std::numbers::pi;
constexpr double Fault = 1e30;

class TraceValues : public ::testing::Test {
protected:
    // N points at the given frequencies, trace 1 showing block 0 in format `format`.
    void Setup(TFloatArray freqs, int32_t format, int32_t source = 0) {
        Sweep.NumPoints = static_cast<int32_t>(freqs.size());
        Sweep.Frequencies = std::move(freqs);
        Sweep.DataSpaces.assign(99 * Sweep.Frequencies.size(), TComplex{});
        Traces.TraceType[1] = source;
        Traces.DisplayType[1] = format;
    }
    static void Set(int32_t block, int32_t i, TCx z) { Sweep.DataSpaces[block * Sweep.NumPoints + i] = {z.real(), z.imag()}; }
    static TComplex Get(int32_t block, int32_t i) { return Sweep.DataSpaces[block * Sweep.NumPoints + i]; }
    // The value of one point in one format.
    double One(int32_t format, TCx z, double f = 1e6) {
        Setup({f}, format);
        Set(0, 0, z);
        Sweep.DispValues.assign(1, -7);
        ComputeTraceValues(1);
        return Sweep.DispValues[0];
    }
};

}  // namespace

TEST_F(TraceValues, LevelAndPhaseFormats) {
    struct Case { int32_t format; TCx z; double expected; } cases[] = {
        {0, {0.1, 0}, -20},
        {0, {3, 4}, 10 * std::log10(25.0)},
        {0, {0, 0}, -200},
        {0, {1e200, 0}, -2000},      // an overflowing square reads as 1e-200
        {30, {-0.1, 3}, -20},
        {30, {0, 0.5}, -200},
        {31, {1, -0.01}, -40},
        {31, {0.5, 0}, -200},
        {3, {3, 4}, 3},
        {4, {3, 4}, 4},
        {5, {3, 4}, 5},
        {35, {3, 4}, std::log10(5.0)},
        {35, {0, 0}, -200},
        {6, {0, 1}, 90},
        {6, {-1, 0}, 180},
        {6, {0, 0}, -90},            // the phase of zero
        {2, {0.5, 0}, 3},
        {2, {0, 2}, 3},
        {2, {0, 1}, Fault},          // |z| = 1
        {28, {0, 2}, -3},            // signed: negative above 1
        {28, {-0.5, 0}, 3},
        {28, {1, 0}, Fault},
    };
    for (const auto& c : cases) EXPECT_NEAR(One(c.format, c.z), c.expected, 1e-12) << "format " << c.format << " " << c.z;
}

TEST_F(TraceValues, ImpedanceFormatsAlwaysAgainst50Ohms) {
    const TCx z(0.2, 0.3);
    const double f = 3e6, w = 2 * Pi * f;
    const TCx Z = 50.0 * (1.0 + z) / (1.0 - z), Y = 1.0 / Z;
    struct Case { int32_t format; double expected; } cases[] = {
        {10, Z.real()}, {11, Z.imag()}, {12, std::abs(Z)}, {13, -1 / (w * Z.imag())}, {14, Z.imag() / w},
        {15, Y.real()}, {16, Y.imag()}, {29, std::abs(Y)}, {17, 1 / Y.real()}, {18, -1 / Y.imag()},
        {19, Y.imag() / w}, {20, -1 / (w * Y.imag())}, {21, std::abs(Y.imag() / Y.real())},
        {22, std::abs(Z.imag() / Z.real())},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(One(c.format, z, f), c.expected, 1e-12 * std::abs(c.expected)) << "format " << c.format;
}

TEST_F(TraceValues, ImpedanceFaultValues) {
    // z = 0 is 50 ohms (no reactance), z = j is j50 ohms (no resistance), z = -j is -j50.
    struct Case { int32_t format; TCx z; double f, expected; } cases[] = {
        {13, {0, -1}, 1e6 / (2 * Pi), 2e-8},
        {13, {0, -1}, 0, Fault},     // F = 0
        {13, {0, 0}, 1e6, Fault},    // no reactance
        {14, {0, 1}, 1e6 / (2 * Pi), 5e-5},
        {14, {0, 1}, 0, Fault},
        {17, {0, 1}, 1e6, Fault},    // no conductance
        {18, {0, 1}, 1e6, 50},
        {18, {0, 0}, 1e6, Fault},
        {19, {0, -1}, 1e6 / (2 * Pi), 2e-8},
        {19, {0, -1}, 0, Fault},
        {20, {0, 1}, 1e6 / (2 * Pi), 5e-5},
        {20, {0, 1}, 0, Fault},
        {20, {0, 0}, 1e6, Fault},
        {21, {0, 1}, 1e6, Fault},    // 0.02 / 0
        {22, {0, 1}, 1e6, Fault},
        {10, {0, 0}, 1e6, 50},
        {15, {0, 0}, 1e6, 0.02},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(One(c.format, c.z, c.f), c.expected, 1e-12 * std::abs(c.expected)) << "format " << c.format << " " << c.z;
}

TEST_F(TraceValues, SpectrumAnalyzerOffsets) {
    App.OperationMode = 3;
    Sweep.SA_Offset_dB = 6;
    Sweep.SALevelFactor = std::pow(10, 6.0 / 20);
    EXPECT_NEAR(One(0, {0.1, 0}), -14, 1e-12);
    EXPECT_NEAR(One(30, {0.1, 0}), -14, 1e-12);
    EXPECT_NEAR(One(5, {0.1, 0}), 0.1 * Sweep.SALevelFactor, 1e-15);
    EXPECT_NEAR(One(35, {0.1, 0}), std::log10(0.1 * Sweep.SALevelFactor), 1e-12);
    EXPECT_NEAR(One(6, {0, 1}), 90, 0);  // phases are not scaled
}

TEST_F(TraceValues, PlaneFormatsAndUnknownSourcesComputeNothing) {
    for (int32_t format : {1, 23, 24, 25, 26, 27, 36, -1}) EXPECT_EQ(One(format, {0.5, 0}), -7) << format;
    for (int32_t source : {97, 98, -1, 200}) {
        Setup({1e6, 2e6}, 0, source);
        Sweep.DispValues.assign(1, -7);
        ComputeTraceValues(1);
        ASSERT_EQ(Sweep.DispValues.size(), 2u);  // sized, nothing read
        EXPECT_EQ(Sweep.DispValues[0], -7);
    }
    Sweep.DispValues.assign(1, -7);
    ComputeTraceValues(7);
    ComputeTraceValues(0);
    EXPECT_EQ(Sweep.DispValues.size(), 1u);
    Sweep.DataSpaceUpdating = true;
    Setup({1e6, 2e6}, 0);
    ComputeTraceValues(1);
    EXPECT_EQ(Sweep.DispValues.size(), 1u);
}

TEST_F(TraceValues, ContinuousPhaseDoesNotJump) {
    // Ten steps of 35 degrees from 0: 350 at the end, not -10.
    TFloatArray f(11);
    for (int32_t i = 0; i < 11; ++i) f[i] = (i + 1) * 1e6;
    Setup(f, 7);
    for (int32_t i = 0; i < 11; ++i) Set(0, i, std::polar(0.5, 35.0 * i * Pi / 180));
    ComputeTraceValues(1);
    EXPECT_NEAR(Sweep.DispValues[10], 350, 1e-9);
    EXPECT_NEAR(Sweep.DispValues[6], 210, 1e-9);

    // Phase delay: minus the continuous phase over w; a point at 0 Hz keeps its phase.
    Sweep.Frequencies[0] = 0;
    Traces.DisplayType[1] = 8;
    ComputeTraceValues(1);
    EXPECT_NEAR(Sweep.DispValues[0], 0, 1e-15);
    EXPECT_NEAR(Sweep.DispValues[10], -(350 * Pi / 180) / (2 * Pi * 11e6), 1e-18);
    EXPECT_NEAR(Sweep.DispValues[3], -(105 * Pi / 180) / (2 * Pi * 4e6), 1e-18);
}

TEST_F(TraceValues, ZeroNeighbourAddsNoStep) {
    Setup({1e6, 2e6, 3e6}, 7);
    Set(0, 0, {1, 0});
    Set(0, 1, {0, 0});
    Set(0, 2, {0, 1});
    ComputeTraceValues(1);
    EXPECT_EQ(Sweep.DispValues, (TFloatArray{0, 0, 0}));
    // A plot space takes the angle of the zero quotient: -90 per step.
    Sweep.PlotSpaces[0] = {{1e6, {1, 0}}, {2e6, {0, 0}}, {3e6, {0, 1}}};
    Traces.TraceType[1] = 23;
    EXPECT_EQ(ComputeMemoryTraceValues(1), 3);
    EXPECT_NEAR(Sweep.DispValues[1], -90, 1e-12);
    EXPECT_NEAR(Sweep.DispValues[2], -180, 1e-12);
}

TEST_F(TraceValues, GroupDelay) {
    const double tau = 10e-9;
    const TFloatArray f{1e6, 2e6, 3e6, 3e6, 5e6};
    Setup(f, 9);
    for (int32_t i = 0; i < 5; ++i) Set(0, i, std::polar(1.0, -2 * Pi * f[i] * tau));
    Sweep.DispValues.assign(5, -7);
    ComputeTraceValues(1);
    EXPECT_NEAR(Sweep.DispValues[0], tau, 1e-20);
    EXPECT_NEAR(Sweep.DispValues[1], tau, 1e-20);
    EXPECT_EQ(Sweep.DispValues[2], Sweep.DispValues[1]);  // equal frequencies repeat the previous delay
    EXPECT_NEAR(Sweep.DispValues[3], tau, 1e-20);
    EXPECT_EQ(Sweep.DispValues[4], Sweep.DispValues[3]);  // the last repeats the one before

    // Equal first frequencies: the first point keeps what it held.
    Sweep.Frequencies[1] = 1e6;
    Sweep.DispValues.assign(5, -7);
    ComputeTraceValues(1);
    EXPECT_EQ(Sweep.DispValues[0], -7);
}

TEST_F(TraceValues, FrequencyDeviation) {
    // Phase steps of 0.1 and 0.3 rad per millisecond, 100 Hz transmitter offset.
    Sweep.TimePerPointMs = 1;
    Sweep.TXOffset = 100;
    const TFloatArray f{10e6, 10e6, 10e6};
    const double d0 = 0.1 / (2 * Pi * 0.001) + 100, d1 = 0.3 / (2 * Pi * 0.001) + 100;
    struct Case { int32_t format; double v0, v1; } cases[] = {
        {32, d0, d1}, {33, d0 / 10e6, d1 / 10e6}, {34, 10e6 + d0, 10e6 + d1},
    };
    for (const auto& c : cases) {
        Setup(f, c.format);
        Set(0, 0, 1.0);
        Set(0, 1, std::polar(1.0, 0.1));
        Set(0, 2, std::polar(1.0, 0.4));
        ComputeTraceValues(1);
        EXPECT_NEAR(Sweep.DispValues[0], c.v0, 1e-9 * std::abs(c.v0));
        EXPECT_NEAR(Sweep.DispValues[1], c.v1, 1e-9 * std::abs(c.v1));
        EXPECT_NEAR(Sweep.DispValues[2], (c.v0 + c.v1) / 2, 1e-9 * std::abs(c.v0));  // the mean
    }
    // Without a time per point the deviation faults: the points keep their values.
    Sweep.TimePerPointMs = 0;
    Setup(f, 32);
    Set(0, 1, std::polar(1.0, 0.1));
    Sweep.DispValues = {5, 7, 0};
    ComputeTraceValues(1);
    EXPECT_EQ(Sweep.DispValues, (TFloatArray{5, 7, 6}));
}

TEST_F(TraceValues, OnePointDifferenceFormatsLeaveTheValueUnsmoothed) {
    Sweep.DoSmooth[1] = 100;
    for (int32_t format : {9, 32, 33, 34}) EXPECT_EQ(One(format, {0.5, 0.5}), -7) << format;
}

TEST_F(TraceValues, SmoothingFollowsTheTrace) {
    TFloatArray f(50);
    for (int32_t i = 0; i < 50; ++i) f[i] = 1e6 * (i + 1);
    Setup(f, 3);
    for (int32_t i = 0; i < 50; ++i) Set(0, i, {i % 2 ? 1.0 : 0.0, 0});
    Sweep.DoSmooth[1] = 50;
    ComputeTraceValues(1);
    TFloatArray expected(50);
    for (int32_t i = 0; i < 50; ++i) expected[i] = i % 2 ? 1.0 : 0.0;
    SmoothArray(expected, 1);
    EXPECT_EQ(Sweep.DispValues, expected);
    EXPECT_NE(expected[10], 0);  // the smoothing did change the values
}

TEST_F(TraceValues, DerivedSourcesFollowTheirInputs) {
    Setup({1e6, 2e6}, 3);
    Set(0, 0, {3, 0});   // S21
    Set(1, 0, {0, 4});   // S11
    Set(6, 0, {2, 2});   // Mem3
    Set(7, 0, {0, 1});   // Mem4
    Set(0, 1, {1, 0});   // Mem3 and Mem4 of point 1 are zero: quotients 0
    struct Case { int32_t source; TCx expected; } cases[] = {
        {8, {5, 0}}, {9, TCx(2, 2) / TCx(0, 1)}, {10, TCx(3, 0) / TCx(2, 2)}, {11, TCx(0, 4) / TCx(0, 1)},
    };
    for (const auto& c : cases) {
        Traces.TraceType[1] = c.source;
        ComputeTraceValues(1);
        EXPECT_NEAR(Get(c.source, 0).Re, c.expected.real(), 1e-15) << c.source;
        EXPECT_NEAR(Get(c.source, 0).Im, c.expected.imag(), 1e-15) << c.source;
        EXPECT_NEAR(Sweep.DispValues[0], c.expected.real(), 1e-15);
        if (c.source != 8) {
            EXPECT_EQ(Get(c.source, 1).Re, 0) << "zero divisor gives 0";
        }
    }
    EXPECT_EQ(Get(8, 1).Re, 1);  // data space 8 at every point
}

TEST_F(TraceValues, PlotSpaceOverItsOwnEntries) {
    Setup({1e6, 2e6, 3e6}, 0, 27);
    Sweep.PlotSpaces[4] = {{1e6, {0.1, 0}}, {2e6, {1, 0}}, {3e6, {0, 0}}, {4e6, {10, 0}}, {5e6, {0, 0.01}}};
    EXPECT_EQ(ComputeMemoryTraceValues(1), 5);
    EXPECT_EQ(Sweep.DispValues, (TFloatArray{-20, 0, -200, 20, -40}));

    // Formats 18, 33 and 34 compute nothing for plot spaces; dF copies the point before last.
    Sweep.TimePerPointMs = 1;
    Sweep.TXOffset = 1000;
    Sweep.PlotSpaces[4] = {{1e6, {1, 0}}, {2e6, {std::cos(0.1), std::sin(0.1)}}, {3e6, {std::cos(0.4), std::sin(0.4)}}};
    for (int32_t format : {18, 33, 34}) {
        Traces.DisplayType[1] = format;
        Sweep.DispValues = {7, 7, 7, 7};
        EXPECT_EQ(ComputeMemoryTraceValues(1), 3);
        EXPECT_EQ(Sweep.DispValues, (TFloatArray{7, 7, 7})) << format;
    }
    Traces.DisplayType[1] = 32;
    ComputeMemoryTraceValues(1);
    EXPECT_NEAR(Sweep.DispValues[1], 0.3 / (2 * Pi * 0.001), 1e-9);  // no transmitter offset
    EXPECT_EQ(Sweep.DispValues[2], Sweep.DispValues[1]);

    Traces.TraceType[1] = 22;
    EXPECT_EQ(ComputeMemoryTraceValues(1), -1);
    Traces.TraceType[1] = 34;
    EXPECT_EQ(ComputeMemoryTraceValues(1), -1);
    Traces.TraceType[1] = 33;  // plot space 10
    EXPECT_EQ(ComputeMemoryTraceValues(1), 0);
    Sweep.DataSpaceUpdating = true;
    Traces.TraceType[1] = 27;
    EXPECT_EQ(ComputeMemoryTraceValues(1), -1);
}

TEST(TraceNames, FormatsAndSources) {
    struct Case { int32_t code; const char* name; } formats[] = {
        {0, "dB"}, {8, "-cPh./w"}, {12, "| Z |"}, {23, "Smith ren."}, {26, "RAD. dB"}, {29, "|Y|"}, {35, "Log Mag"}};
    for (const auto& c : formats) EXPECT_EQ(DisplayFormatNames[c.code], c.name);
    struct Case2 { int32_t code; const char* name; } sources[] = {
        {0, "S21 "}, {3, "S22 "}, {10, "S21/M3  "}, {13, "todo2"}, {14, "s_11"}, {22, "s_33"}, {23, "Plot1"},
        {32, "Plot10"}, {33, "Cus1"}, {44, "tim6"}, {45, "gat1"}, {51, "Opt"}, {52, "OS1"}, {71, "OS20"},
        {72, "CS1"}, {81, "CS10"}, {82, "Mem5"}, {87, "Mem10"}, {88, "Spln"}, {89, "A21"}, {96, "B22"}};
    for (const auto& c : sources) EXPECT_EQ(TraceSourceNames[c.code], c.name) << c.code;
    for (const auto& name : TraceSourceNames) EXPECT_FALSE(name.empty());
    for (const auto& name : DisplayFormatNames) EXPECT_FALSE(name.empty());
}
