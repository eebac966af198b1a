#include "measure/SweepProgress.h"

#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <gtest/gtest.h>

#include <string>

using namespace quib;

namespace {

// A linear sweep whose displayed range is its whole range.
void SetRange(double start, double stop, int32_t type = 1) {
    Sweep.FStart = start;
    Sweep.FStop = stop;
    Sweep.SweepType = type;
    Display.DispFStart = start;
    Display.DispFStop = stop;
}

}  // namespace

TEST(DisplayTimerInterval, FollowsThePointCount) {
    struct Case { int32_t instrument, lineWidth, points, currentMs, expected; } cases[] = {
        {3, 1, 2, 40, 20},
        {3, 1, 499, 40, 20},
        {3, 1, 500, 20, 40},
        {3, 1, 1999, 20, 40},
        {3, 1, 2000, 40, 100},
        {3, 1, 9999, 40, 100},
        {3, 1, 10000, 100, 100},  // beyond the table the last interval stays
        {3, 1, 20000, 40, 40},
        {3, 2, 100, 40, 20},      // wide traces cost only the QF6T family time
        {-1, 2, 100, 40, 200},
        {-1, 2, 20000, 100, 200},
        {-1, 1, 100, 40, 20},
        {-2, 3, 100, 40, 20},
    };
    for (const auto& c : cases) {
        App.InstrumentType = c.instrument;
        Display.TraceLineWidth = c.lineWidth;
        EXPECT_EQ(DisplayTimerInterval(c.points, c.currentMs), c.expected)
            << c.instrument << " " << c.lineWidth << " " << c.points;
    }
}

TEST(DisplayTimerInterval, KeepsWhatTheLastTickChoseForLongSweeps) {
    int32_t ms = 40;
    for (int32_t points : {5000, 20000, 20000}) ms = DisplayTimerInterval(points, ms);
    EXPECT_EQ(ms, 100);
}

TEST(SweepProgressText, ByProgressMode) {
    Sweep.NumPoints = 200;
    Sweep.Frequencies.assign(200, 0);
    for (int i = 0; i < 200; ++i) Sweep.Frequencies[size_t(i)] = 1e6 + 1239.9 * i;
    Sweep.Frequencies[199] = 1.3e6;
    struct Case { int32_t mode, point; std::optional<std::string> expected; } cases[] = {
        {0, 50, std::nullopt},
        {4, 50, std::nullopt},
        {1, 50, "Sweep Progress = 25%"},
        {1, 199, "Sweep Progress = 99%"},  // whole percent, truncated
        {1, 200, "Sweep Progress = 100%"},
        {2, 200, "Current Frequency = 1.3MHz"},  // past the last point: the last frequency
        {2, -3, "Current Frequency = 1MHz"},
        {2, 1, "Current Frequency = 1.00123MHz"},  // 1001239.9 truncated, not rounded, to six digits
        {3, 17, "Data Point = 17"},
    };
    for (const auto& c : cases) {
        Sweep.ProgressTextOn = c.mode;
        Sweep.SweepPoint = c.point;
        EXPECT_EQ(SweepProgressText(), c.expected) << c.mode << " " << c.point;
    }
}

TEST(SweepProgressText, TextThatCannotBeFormedReadsComplete) {
    Sweep.SweepPoint = 3;
    Sweep.ProgressTextOn = 1;
    Sweep.NumPoints = 0;
    EXPECT_EQ(SweepProgressText(), "Sweep Progress = 100%");
    Sweep.ProgressTextOn = 2;
    Sweep.NumPoints = 10;
    Sweep.Frequencies.clear();  // no grid yet
    EXPECT_EQ(SweepProgressText(), "Sweep Progress = 100%");
}

TEST(SweepProgressWidth, PartDoneOrWholeForOnePoint) {
    Sweep.NumPoints = 200;
    Sweep.LastPointIndex = 199;
    struct Case { int32_t point, expected; } cases[] = {{0, 0}, {100, 400}, {199, 796}, {200, 800}, {250, 800}};
    for (const auto& c : cases) {
        Sweep.SweepPoint = c.point;
        EXPECT_EQ(SweepProgressWidth(800), c.expected) << c.point;
    }
    Sweep.NumPoints = 1;
    Sweep.LastPointIndex = 0;
    Sweep.SweepPoint = 0;
    EXPECT_EQ(SweepProgressWidth(800), 800);
}

TEST(SweepRangeLabels, FrequenciesInTheirUnits) {
    struct Case {
        double start, stop;
        int32_t fUnit, cUnit, sUnit;
        const char *startText, *stopText, *centerText, *spanText;
    } cases[] = {
        {1e6, 60e6, 2, 2, 2, "Start = 1 MHz", "Stop = 60 MHz", "Center = 30.5 MHz", "Span = 59 MHz"},
        {1e6, 60e6, 1, 0, 3, "Start = 1000 kHz", "Stop = 60000 kHz", "Center = 30500000 Hz", "Span = 0.059 GHz"},
        // Whole hertz (1500500000.5 to the even neighbour), cleaned of the binary remainder of
        // the unit's division.
        {1000001, 3e9, 2, 3, 2, "Start = 1.000001 MHz", "Stop = 3000 MHz", "Center = 1.5005 GHz",
         "Span = 2998.999999 MHz"},
        {1000000.4, 2e6, 2, 2, 2, "Start = 1 MHz", "Stop = 2 MHz", "Center = 1.5 MHz", "Span = 1 MHz"},
        // The span is the rounded difference, not the difference of the rounded ends (which would
        // be 1000001 Hz).
        {0.4, 1000000.9, 0, 0, 0, "Start = 0 Hz", "Stop = 1000001 Hz", "Center = 500001 Hz", "Span = 1000000 Hz"},
        // A unit index out of a broken settings file stays inside the tables.
        {1e6, 2e6, 7, -1, 3, "Start = 0.001 GHz", "Stop = 0.002 GHz", "Center = 1500000 Hz", "Span = 0.001 GHz"},
    };
    for (const auto& c : cases) {
        SetRange(c.start, c.stop);
        Core.fUnit = c.fUnit;
        Core.cUnit = c.cUnit;
        Core.sUnit = c.sUnit;
        const TSweepRangeLabels labels = BuildSweepRangeLabels();
        EXPECT_EQ(labels.Start, c.startText);
        EXPECT_EQ(labels.Stop, c.stopText);
        EXPECT_EQ(labels.Center, c.centerText);
        EXPECT_EQ(labels.Span, c.spanText);
        EXPECT_FALSE(labels.LibraryRange);
    }
}

TEST(SweepRangeLabels, SweepTypesZeroSpanAndSpectrumPrefix) {
    App.ControlMode = 2;
    Sweep.TimePerPointMs = 2;
    Sweep.NumPoints = 201;

    SetRange(10e6, 10e6);  // zero span: the axis is time, 200 steps of 2 ms
    TSweepRangeLabels labels = BuildSweepRangeLabels();
    EXPECT_EQ(labels.Start, "0s");
    EXPECT_EQ(labels.Stop, "400ms");
    EXPECT_EQ(labels.Center, "Center = 10 MHz");
    EXPECT_EQ(labels.Span, "Span = 0 MHz");

    SetRange(10e6, 10e6, 3);  // a listed sweep of one frequency keeps its frequency labels
    labels = BuildSweepRangeLabels();
    EXPECT_EQ(labels.Start, "Start = 10 MHz");
    EXPECT_EQ(labels.Center, "Listed Frequency Sweep");
    EXPECT_EQ(labels.Span, "");

    SetRange(1e3, 1e9, 2);
    labels = BuildSweepRangeLabels();
    EXPECT_EQ(labels.Center, "Log Frequency Sweep");
    EXPECT_EQ(labels.Span, "");

    SetRange(1e6, 2e6);
    App.OperationMode = 3;
    const char* prefixes[] = {"Rx Start = 1 MHz", "Tx Start = 1 MHz", "Start = 1 MHz"};
    for (int32_t mode = 0; mode < 3; ++mode) {
        App.SASubMode = mode;
        labels = BuildSweepRangeLabels();
        EXPECT_EQ(labels.Start, prefixes[mode]);
        EXPECT_EQ(labels.Stop, "Stop = 2 MHz");
    }
}

TEST(SweepRangeLabels, InstrumentLibraryRangeCheck) {
    App.InstrumentType = -2;
    Instrument.AnalyzerDLLLoaded = true;
    Instrument.DLLFreqMin = 1e6;
    Instrument.DLLFreqMax = 100e6;
    struct Case {
        double start, stop;
        int32_t control;
        bool exceeded, startOutside, stopOutside;
        const char* status;
    } cases[] = {
        {1e6, 100e6, 1, false, false, false, ""},
        {1e6 - 0.0005, 100e6 + 0.0005, 1, false, true, false, "Warning: Start frequency outside instrument range!"},
        {0.5e6, 50e6, 1, true, true, false, "Warning: Start frequency outside instrument range!"},
        {2e6, 200e6, 1, true, false, true, "Warning: Stop frequency outside instrument range!"},
        {0.5e6, 200e6, 1, true, true, true, "Warning: Stop frequency outside instrument range!"},
        {150e6, 200e6, 1, true, true, true, "Warning: Stop frequency outside instrument range!"},
        {0.5e6, 200e6, 0, true, false, false, ""},  // the library takes any range: no warning
    };
    for (const auto& c : cases) {
        SetRange(c.start, c.stop);
        Instrument.DLLSweepControl = c.control;
        Sweep.DLLRangeExceeded = !c.exceeded;
        const TSweepRangeLabels labels = BuildSweepRangeLabels();
        EXPECT_TRUE(labels.LibraryRange);
        EXPECT_EQ(Sweep.DLLRangeExceeded, c.exceeded) << c.start << " " << c.stop;
        EXPECT_EQ(labels.StartOutside, c.startOutside) << c.start << " " << c.stop;
        EXPECT_EQ(labels.StopOutside, c.stopOutside) << c.start << " " << c.stop;
        EXPECT_EQ(labels.Status, c.status);
    }

    // Without a loaded library, and for every other instrument, the flag keeps its value.
    Sweep.DLLRangeExceeded = true;
    Instrument.AnalyzerDLLLoaded = false;
    EXPECT_FALSE(BuildSweepRangeLabels().LibraryRange);
    App.InstrumentType = 3;
    Instrument.AnalyzerDLLLoaded = true;
    const TSweepRangeLabels labels = BuildSweepRangeLabels();
    EXPECT_FALSE(labels.LibraryRange);
    EXPECT_FALSE(labels.StartOutside || labels.StopOutside);
    EXPECT_TRUE(Sweep.DLLRangeExceeded);
}

TEST(ShownPlotSpaceMask, ShownTracesOfPlotSpacesOnly) {
    Traces.TraceEnabled = {false, true, true, true, false, true, true};
    Traces.TraceType = {0, 23, 32, 33, 24, 1, 28};
    EXPECT_EQ(ShownPlotSpaceMask(), (1 << 0) | (1 << 9) | (1 << 5));
    Traces.TraceEnabled = {false, false, false, false, false, false, false};
    EXPECT_EQ(ShownPlotSpaceMask(), 0);
}

TEST(SweepControls, LockTable) {
    struct Case { bool enable, panel, enabled, enabledPanelHidden, setButtons; } cases[] = {
        {true, false, true, true, false},
        {false, false, false, false, false},
        {true, true, true, false, true},  // the signal generator's panel locks the second group
        {false, true, false, false, true},
    };
    for (const auto& c : cases) {
        const TSweepControls controls = BuildSweepControls(c.enable, c.panel);
        EXPECT_EQ(controls.Enabled, c.enabled) << c.enable << c.panel;
        EXPECT_EQ(controls.EnabledPanelHidden, c.enabledPanelHidden) << c.enable << c.panel;
        EXPECT_EQ(controls.SetSweepButtons, c.setButtons) << c.enable << c.panel;
        EXPECT_EQ(controls.SweepButtonsEnabled, c.enable);
    }
}

TEST(SweepControls, VisibleItemsByInstrumentAndSweepType) {
    struct Case {
        int32_t instrument, sweepType, libraryControl;
        bool libraryOpenSettings;
        bool operationMode, range, linear, log, listed, editor, settings;
    } cases[] = {
        {3, 1, 0, false, true, true, false, true, true, false, true},
        {3, 2, 0, false, true, true, true, false, true, false, true},
        {0, 3, 0, false, true, true, true, true, false, true, true},
        {-1, 1, 2, false, false, true, false, true, true, false, true},  // the QF6T family ignores the library's rule
        {-2, 3, 1, true, false, true, true, true, false, true, true},
        {-2, 3, 2, false, false, false, false, false, false, false, false},  // the library sets the range
    };
    for (const auto& c : cases) {
        App.InstrumentType = c.instrument;
        Sweep.SweepType = c.sweepType;
        Instrument.DLLSweepControl = c.libraryControl;
        Instrument.DLLHasOpenSettings = c.libraryOpenSettings;
        const TSweepControls controls = BuildSweepControls(true, false);
        SCOPED_TRACE(std::to_string(c.instrument) + " " + std::to_string(c.sweepType));
        EXPECT_EQ(controls.OperationModeVisible, c.operationMode);
        EXPECT_EQ(controls.FrequencyRangeVisible, c.range);
        EXPECT_EQ(controls.LinearSweepVisible, c.linear);
        EXPECT_EQ(controls.LogarithmicSweepVisible, c.log);
        EXPECT_EQ(controls.ListedSweepVisible, c.listed);
        EXPECT_EQ(controls.ListEditorVisible, c.editor);
        EXPECT_EQ(controls.SweepSettingsVisible, c.settings);
        EXPECT_FALSE(controls.HideDataClientItems);
    }
    App.DataClientMode = true;
    EXPECT_TRUE(BuildSweepControls(true, false).HideDataClientItems);
    EXPECT_TRUE(BuildSweepControls(false, true).HideDataClientItems);
}

TEST(DisplayTimerLook, CaptionByInstrument) {
    const std::string base = "QX7MRL  -  Vector Network Analyzer Software";
    struct Case { int32_t instrument; bool rfiv; const char* suffix; std::string caption; } cases[] = {
        {3, false, "", base + " "},
        {2, false, " - extra", base + "  - extra"},
        {-1, false, "", base + " - QF6T VNA Mode"},
        {-1, true, " - QF6T - USB Mode", base + " - QF6T RF-IV Mode"},
        {-5, false, "", base + " - Lib VNA Mode"},
    };
    Instrument.DLLDeviceName = "Lib VNA";
    for (const auto& c : cases) {
        App.InstrumentType = c.instrument;
        Instrument.QF6TRFIVMode = c.rfiv;
        Instrument.ModeCaptionSuffix = c.suffix;
        EXPECT_EQ(BuildDisplayTimerLook().Caption, c.caption);
    }
}

TEST(DisplayTimerLook, OffLabelTemperatureAndIndicators) {
    App.InstrumentType = 3;
    App.ControlMode = 2;
    Instrument.USBDeviceOpen = true;
    struct Case { int32_t energy; bool dispTemp, off, temperatureShown; } cases[] = {
        {0, false, true, false}, {1, true, false, true}, {2, false, false, false}};
    for (const auto& c : cases) {
        Instrument.USB_EnergyMode = c.energy;
        App.DispTemp = c.dispTemp;
        const TDisplayTimerLook look = BuildDisplayTimerLook();
        EXPECT_TRUE(look.SetOffLook);
        EXPECT_TRUE(look.SetTemperature);
        EXPECT_EQ(look.InstrumentOff, c.off) << c.energy;
        EXPECT_EQ(look.TemperatureShown, c.temperatureShown) << c.energy;
    }

    // Without the instrument open the label stays as it is and the buttons show.
    Instrument.USBDeviceOpen = false;
    Instrument.USB_EnergyMode = 0;
    TDisplayTimerLook look = BuildDisplayTimerLook();
    EXPECT_TRUE(look.SetOffLook);
    EXPECT_FALSE(look.InstrumentOff);
    EXPECT_FALSE(look.SetTemperature);
    EXPECT_FALSE(look.PostCaption);
    EXPECT_FALSE(look.LoggingVisible || look.PostVisible || look.DebugVisible || look.OffsetVisible);

    App.DataLogging = 5;
    Instrument.PostProcessingMode = 2;
    Core.DebugLogOn = true;
    Sweep.OfsSweepMode = 1;
    look = BuildDisplayTimerLook();
    EXPECT_EQ(look.PostCaption, "PostProcessing activated! #Threads=0 ");
    EXPECT_TRUE(look.LoggingVisible && look.PostVisible && look.DebugVisible && look.OffsetVisible);

    // Logging and post-processing belong to the built-in instruments; the other kinds keep
    // their labels and never see the off look.
    App.InstrumentType = -1;
    look = BuildDisplayTimerLook();
    EXPECT_FALSE(look.SetOffLook);
    EXPECT_FALSE(look.PostCaption);
    EXPECT_FALSE(look.LoggingVisible || look.PostVisible);
    EXPECT_TRUE(look.DebugVisible && look.OffsetVisible);
}

TEST(TemperatureLabelText, EmptyWithoutAReading) {
    Instrument.USBDeviceOpen = false;
    EXPECT_EQ(TemperatureLabelText(), "");
}
