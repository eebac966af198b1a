#include "measure/FrequencyCounter.h"

#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "measure/DataSpaces.h"
#include "measure/SweepProcessing.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/MeasureViews.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

using namespace quib;
using quib::test::TFakeUSBDevice;

TEST(FrequencyCounter, ReadingsInTheirUnitsAndScales) {
    struct Case {
        int32_t display, unit, scale;
        double offset, fStart;
        const char* text;
    } cases[] = {
        {1, 1, 0, 0.0123456789, 10e6, "12.345679"},        // dF in mHz, taken to nanohertz first
        {2, 0, 1, 0.0123456789, 10e6, "1.23456"},          // dF/F in 1e-9, truncated to six digits
        {0, 2, 0, 0.0123456789, 10e6, "10000000.0123457"}, // F in Hz, fifteen digits
        {0, 4, 0, 0.0123456789, 10e6, "10.0000000123457"}, // F in MHz
        {1, 0, 0, -0.5, 10e6, "-500000"},                  // dF in uHz
        {2, 0, 0, 1, 0, "1000000"},                        // no nominal frequency: 1 Hz divides
        {2, 3, 3, 1e-3, 1e9, "1000"},                      // 1e-12 in 1e-15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CounterReadingText(c.display, c.unit, c.scale, c.offset, c.fStart), c.text);
    }
}

TEST(FrequencyCounter, OffsetAndTimeLines) {
    EXPECT_EQ(TXOffsetText(0.0123456), "TX Offset = 12.3 mHz");
    EXPECT_EQ(TXOffsetText(-0.00098765), "TX Offset = -0.987 mHz");
    EXPECT_EQ(TXOffsetText(0), "TX Offset = 0 mHz");
    EXPECT_EQ(MeasurementTimeText(125 * 2 / 187.5, 200), "Measurement Time = 0.267 s    Range = +/- 300 Hz");
    EXPECT_EQ(MeasurementTimeText(100, 10), "Measurement Time = 1 s    Range = +/- 4 Hz");
    EXPECT_EQ(MeasurementTimeText(0, 200), "");
}

TEST(FrequencyCounter, MeasuresThePhaseTurningOfItsSource) {
    Sweep.NumPoints = 50;
    AllocatePointArrays();
    // Memory 2 (block 5) turns by 0.25 Hz: 2 pi 0.25 Hz over each time per point.
    const double step = 2 * std::numbers::pi * 0.25 * Sweep.TimePerPointMs / 1000;
    TComplex* memory2 = DataSpaceBlock(5);
    for (int k = 0; k < Sweep.NumPoints; ++k) memory2[k] = {std::cos(step * k), std::sin(step * k)};
    Sweep.TXOffset = 0.1;
    MeasureCounterOffset(5, true);  // a sweep runs: the DDS's miss stays as it was
    EXPECT_NEAR(Sweep.MeasuredOffset, 0.35, 1e-9);
    MeasureCounterOffset(5, false);  // no instrument: the DDS has no miss to show
    EXPECT_EQ(Sweep.TXOffset, 0);
    EXPECT_NEAR(Sweep.MeasuredOffset, 0.25, 1e-9);
    MeasureCounterOffset(0, false);  // S21 does not turn
    EXPECT_EQ(Sweep.MeasuredOffset, 0);
}

TEST(FrequencyCounter, LogLinesFollowTheDisplayChoice) {
    EXPECT_EQ(CounterLogValue(CounterAbsolute, 0.5, 10e6), 10000000.5);
    EXPECT_EQ(CounterLogValue(CounterOffset, 0.5, 10e6), 0.5);
    EXPECT_EQ(CounterLogValue(CounterRelative, 0.5, 10e6), 5e-8);  // unscaled
    EXPECT_EQ(CounterLogValue(CounterRelative, 0.5, 0), 0.5);
    EXPECT_EQ(CounterLogLine(12.5, 10000000.5, ""), "12.5 10000000.5");
    EXPECT_EQ(CounterLogLine(3, 5e-8, "lib text"), "3 5E-8 lib text");
}

TEST(FrequencyCounter, AppendsOneLinePerSweepToItsFile) {
    const std::string file = ProgramFolder() + "counter.dat";
    Sweep.FStart = 10e6;
    Sweep.MeasuredOffset = 0.25;
    Sweep.SeriesStartTime = NowAsDayCount() - 10.0 / 86400;  // the series began ten seconds ago
    AppendCounterLog(file, CounterAbsolute, "");
    Sweep.MeasuredOffset = -0.5;
    AppendCounterLog(file, CounterOffset, "");
    AppendCounterLog("", CounterOffset, "");  // no file: nothing

    std::istringstream lines(test::ReadFileBytes(file));
    std::vector<std::pair<double, std::string>> read;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        double seconds = 0;
        std::string value, rest;
        fields >> seconds >> value;
        EXPECT_FALSE(fields >> rest) << line;
        read.push_back({seconds, value});
    }
    ASSERT_EQ(read.size(), 2u);
    EXPECT_NEAR(read[0].first, 10, 1);
    EXPECT_EQ(read[0].second, "10000000.25");
    EXPECT_GE(read[1].first, read[0].first);
    EXPECT_EQ(read[1].second, "-0.5");
}

TEST(FrequencyCounter, ClockCalibrationFromAKnownFrequency) {
    struct Case {
        double premultiplier;
        bool automatic;
        double intClock, extClock;  // what the remembered clocks hold afterwards
    } cases[] = {
        {3, false, 159999984, 12e6},  // internal clock with a premultiplier
        {1, true, 159999984, 12e6},   // the automatic premultiplier multiplies too
        {1, false, 12e6, 159999984},  // external clock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.premultiplier);
        App.Reset();
        Core.Premultiplier = c.premultiplier;
        Core.AutoPremultiplier = c.automatic;
        Core.DDS1Clock = Core.DDS2Clock = 160e6;
        Sweep.FStart = 10e6;
        Sweep.MeasuredOffset = 1;  // measured 1 Hz above the known 10 MHz
        Display.RedrawRequested = false;
        ASSERT_TRUE(CalibrateSystemClock());
        EXPECT_NEAR(Core.DDS1Clock, 159999984, 1e-6);
        EXPECT_EQ(Core.DDS2Clock, Core.DDS1Clock);
        EXPECT_NEAR(App.QUIB_IntClock, c.intClock, 1e-6);
        EXPECT_NEAR(App.QUIB_ExtClock, c.extClock, 1e-6);
        EXPECT_TRUE(Display.RedrawRequested);
    }
}

TEST(FrequencyCounter, NoClockCalibrationWithoutANominalFrequency) {
    Core.DDS1Clock = Core.DDS2Clock = 160e6;
    Sweep.FStart = 0;
    Sweep.MeasuredOffset = 1;
    EXPECT_FALSE(CalibrateSystemClock());
    EXPECT_EQ(Core.DDS1Clock, 160e6);
    EXPECT_EQ(App.QUIB_IntClock, 12e6);
    EXPECT_EQ(App.QUIB_ExtClock, 12e6);
}

TEST(FrequencyCounter, CalibratedClockIsStoredInInstrumentsThatKeepIt) {
    struct Case {
        int32_t model;
        double premultiplier;
        bool extended;
        bool stored;
    } cases[] = {
        {3, 3, true, true},
        {3, 1, true, false},  // model 3 keeps no external clock
        {2, 1, true, true},
        {3, 3, false, false},  // the older protocol has no clock request
    };
    for (const Case& c : cases) {
        TFakeUSBDevice device;
        device.Open();
        App.InstrumentType = c.model;
        App.StartingUp = true;  // no segment upload in between
        Core.Premultiplier = c.premultiplier;
        Instrument.USBExtendedProtocol = c.extended;
        Core.DDS1Clock = 12e6;
        Sweep.FStart = 10e6;
        Sweep.MeasuredOffset = 0;
        ASSERT_TRUE(CalibrateSystemClock());
        EXPECT_EQ(device.Fake->TransfersOf(69).size(), c.stored ? 1u : 0u)
            << c.model << " " << c.premultiplier << " " << c.extended;
    }
}

TEST(FrequencyCounter, AllanCurvesTakeTheColourOfTheLowestTrace) {
    Traces.TraceEnabled = {false, true, true, true, true, false, true};
    Traces.TraceType = {0, 5, 0, 5, 4, 6, 7};
    Traces.TraceColor = {0, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666};
    // Source S21: memory 2 from traces 1 and 3 (trace 1's colour), memory 1 from trace 4,
    // memory 4 from trace 6; trace 5 is hidden.
    auto curves = AllanDeviationCurves(0);
    ASSERT_EQ(curves.size(), 4u);
    EXPECT_TRUE(curves[0].OwnColor);
    EXPECT_EQ(curves[0].Source, 0);
    EXPECT_EQ(curves[0].Curve, 0);
    EXPECT_EQ(std::make_tuple(curves[1].Source, curves[1].Curve, curves[1].Color), std::make_tuple(4, 1, TColor(0x444444)));
    EXPECT_EQ(std::make_tuple(curves[2].Source, curves[2].Curve, curves[2].Color), std::make_tuple(5, 2, TColor(0x111111)));
    EXPECT_EQ(std::make_tuple(curves[3].Source, curves[3].Curve, curves[3].Color), std::make_tuple(7, 4, TColor(0x666666)));
    // The counter's own source is not a second curve.
    curves = AllanDeviationCurves(5);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0].Source, 5);
    EXPECT_EQ(curves[1].Curve, 1);
    EXPECT_EQ(curves[2].Curve, 4);
}

TEST(FrequencyCounter, AllanWindowGetsItsCurvesThenShows) {
    EXPECT_FALSE(ShowAllanDeviation(0)) << "no window";
    test::TRecordingAllanPlotView plot;
    Traces.TraceEnabled = {false, true, false, false, false, false, false};
    Traces.TraceType[1] = 6;
    Traces.TraceColor[1] = 255;
    EXPECT_TRUE(ShowAllanDeviation(1));
    EXPECT_EQ(plot.Calls, (std::vector<std::string>{"plot 1 0", "color 3 255", "plot 6 3", "show"}));
}
