#include "measure/SweepProcessing.h"

#include "core/ProgramFolder.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/FakeClock.h"
#include "tests/support/StandInMainWindow.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

constexpr int32_t Points = 3;

class CalibrationSweep : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = Points;
        AllocatePointArrays();
        App.TestSetAvailable = true;
        for (size_t slot = 0; slot < 4; ++slot)
            for (int32_t i = 0; i < Points; ++i) Sweep.MeasS[slot][size_t(i)] = {double(slot) + 0.1 * i, -0.5 * i};
    }

    // The readings of slot Slot arrived in Standard.
    static void ExpectCopied(const TComplexArray& standard, size_t slot) {
        ASSERT_EQ(standard.size(), size_t(Points));
        for (int32_t i = 0; i < Points; ++i) {
            EXPECT_EQ(standard[size_t(i)].Re, Sweep.MeasS[slot][size_t(i)].Re);
            EXPECT_EQ(standard[size_t(i)].Im, Sweep.MeasS[slot][size_t(i)].Im);
        }
    }

    static void Step(int32_t requester) {
        Sweep.SweepRequester = requester;
        StoreCalibrationSweep();
    }

    TRecordingCalibrationWindow Window;
};

TEST_F(CalibrationSweep, StatusWordsAfterEachStep) {
    struct Case {
        const char* name;
        std::vector<int32_t> steps;
        uint32_t measured, status;
    } cases[] = {
        {"short and open", {16, 20}, 3, 0},
        {"load, short, open: the third completes the one-port", {24, 16, 20}, 7, 7},
        {"thru and thru match first, then the one-port", {2, 32, 16, 20, 24}, 55, 55},
        {"thru after the one-port and thru match", {16, 20, 24, 32, 2}, 55, 7 | 39 | 16},
        {"thru match after the one-port, no thru", {16, 20, 24, 32}, 39, 7},
        {"thru match without the one-port", {32}, 32, 0},
        {"isolation", {1}, 8, 8},
        {"sliding load keeps the words", {16, 25}, 1, 0},
        {"low-loss capacitor 2 after the one-port", {16, 20, 24, 33}, 7 | 0x40000, 7 | 0x40000},
        {"low-loss capacitor before it", {33}, 0x40000, 0},
        {"ordinary sweeps and tools store nothing", {0, 64, 128}, 0, 0},
    };
    for (const Case& c : cases) {
        Calibration.MeasuredStandards = {};
        Calibration.CalStatus = {};
        Calibration.SelectedLLCStandard = 2;
        for (int32_t step : c.steps) Step(step);
        EXPECT_EQ(Calibration.MeasuredStandards[0], c.measured) << c.name;
        EXPECT_EQ(Calibration.CalStatus[0], c.status) << c.name;
        EXPECT_EQ(Calibration.MeasuredStandards[2], 0u) << c.name << ": the other direction has a test set of its own";
    }
}

TEST_F(CalibrationSweep, StandardsTakeTheirDirectionsSlots) {
    Step(16);
    ExpectCopied(Calibration.MeasShort[0], 1);  // forward reflection: S11
    Step(2);
    ExpectCopied(Calibration.MeasThru[0], 0);  // forward transmission: S21
    Step(25);
    ExpectCopied(Calibration.SlidingLoadCentre, 1);
    Calibration.SelectedLLCStandard = 5;
    Step(33);
    ExpectCopied(Calibration.LLCMeasured[0][5], 1);

    Sweep.MeasDirection = Sweep.MeasSlot = 2;
    Step(20);
    ExpectCopied(Calibration.MeasOpen[2], 3);  // reverse reflection: S22
    Step(1);
    ExpectCopied(Calibration.MeasIsolation[2], 2);  // reverse transmission: S12
    EXPECT_EQ(Calibration.MeasuredStandards[2], 2u | 8u);
    // Every stored step refreshed the calibration window with recomputation, the sliding load not.
    EXPECT_EQ(Window.Shown, (std::vector<bool>{true, true, true, true, true}));
}

TEST_F(CalibrationSweep, OneDirectionInstrumentsCalibrateBoth) {
    App.TestSetAvailable = false;
    Step(16);
    EXPECT_EQ(Calibration.MeasuredStandards[0], 1u);
    EXPECT_EQ(Calibration.MeasuredStandards[2], 1u);
    ExpectCopied(Calibration.MeasShort[2], 1);  // the measured direction's readings
    EXPECT_EQ(Sweep.MeasDirection, 0);
    EXPECT_EQ(Window.Shown.size(), 2u);
}

TEST_F(CalibrationSweep, SweepsWithoutSyncOrWithADueOverloadStopStoreNothing) {
    struct Case {
        const char* name;
        bool noSync, overload, stopOnOverload, stopAtOnce, stopAfterSweep;
        bool stored;
    } cases[] = {
        {"no sync", true, false, false, false, false, false},
        {"overload, stop after sweep", false, true, true, false, false, false},
        {"overload, stop at once", false, true, false, true, false, false},
        {"overload with a pending stop", false, true, false, false, true, false},
        {"overload ignored", false, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        Calibration.MeasuredStandards = {};
        Calibration.MeasShort[0].clear();
        Sweep.NoSyncFlag = c.noSync;
        Sweep.OverloadFlag = c.overload;
        Sweep.StopOnOvld = c.stopOnOverload;
        Sweep.StopAtOnceOnOverload = c.stopAtOnce;
        Sweep.StopAfterSweep = c.stopAfterSweep;
        Step(16);
        EXPECT_EQ(Calibration.MeasuredStandards[0], c.stored ? 1u : 0u) << c.name;
        EXPECT_EQ(Calibration.MeasShort[0].empty(), !c.stored) << c.name;
    }
}

TEST(LogDataFileName, OnlyLettersDigitsUnderscoresAndBraces) {
    EXPECT_EQ(LogDataFileName("24.03.12", 9, 5, 7, 45), "LogData_24_03_12_09_05_07_045");
    EXPECT_EQ(LogDataFileName("12/3/24", 23, 59, 59, 999), "LogData_12_3_24_23_59_59_999");
    const std::string name = LogDataFileName("12. M\xE4rz 2024", 0, 0, 0, 0);
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_{"),
              std::string::npos)
        << name;
}

// The background writers and the post-processing library as the logging hands them the data.
class TRecordingWriter : public TSweepLogWriter, public TPostProcessor {
public:
    TRecordingWriter() {
        SetSweepLogWriter(this);
        SetPostProcessor(this);
    }
    ~TRecordingWriter() override {
        SetSweepLogWriter(nullptr);
        SetPostProcessor(nullptr);
    }
    bool WriteTouchstoneLog(const std::string& fileName, int32_t selector) override {
        Written.push_back(fileName + " touchstone " + std::to_string(selector));
        return true;
    }
    bool WriteBinaryLog(const std::string& fileName, int32_t selector, double, double temperature) override {
        Written.push_back(fileName + " binary " + std::to_string(selector));
        Temperature = temperature;
        return true;
    }
    bool WriteS2PToFolder(const std::string& folder, const std::string& fileName) override {
        Written.push_back(folder + fileName);
        return true;
    }
    bool StartPostProcessing(int32_t kind, double, double) override {
        Jobs.push_back(kind);
        return true;
    }
    int32_t RunningJobs() const override { return int32_t(Jobs.size()); }
    std::vector<std::string> Written;
    std::vector<int32_t> Jobs;
    double Temperature = 0;
};

class SweepLogging : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = QDir(Dir.path()).absolutePath().toStdString() + "/";
        App.DataLoggingPath = Folder;
    }
    // The file the logging wrote, without its folder and time stamp.
    std::string OnlyWrite() const {
        if (Writer.Written.size() != 1) return "writes: " + std::to_string(Writer.Written.size());
        std::string w = Writer.Written[0];
        if (w.rfind(Folder + "LogData_", 0) != 0) return "elsewhere: " + w;
        w = w.substr(Folder.size() + 8);
        const size_t dot = w.find('.');
        const std::string stamp = w.substr(0, dot);
        if (stamp.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_{") !=
            std::string::npos)
            return "stamp: " + stamp;
        return w.substr(dot);
    }

    QTemporaryDir Dir;
    std::string Folder;
    TStandInMainWindow Window;
    TRecordingWriter Writer;
};

TEST_F(SweepLogging, OneFilePerSweepByModeAndSelector) {
    struct Case {
        int32_t logging, mode;
        std::string expected;
    } cases[] = {
        {3, 0, ".s1p touchstone 3"},
        {7, 0, ".s2p touchstone 5"},
        {2, 1, ".v1b binary 2"},
        {5, 4, ".v2b binary 200"},
    };
    for (const Case& c : cases) {
        Writer.Written.clear();
        App.DataLogging = c.logging;
        App.DataLoggingMode = c.mode;
        LogSweepData();
        EXPECT_EQ(OnlyWrite(), c.expected) << c.logging << " " << c.mode;
        EXPECT_EQ(Window.LastStatus().rfind("Saving LogData_", 0), 0u) << Window.LastStatus();
    }
    EXPECT_EQ(Writer.Temperature, -1e30) << "no temperature sensor";
}

TEST_F(SweepLogging, MeanSweepTimeOfTheSeries) {
    Core.PerfFrequency = 1000;
    test::TFakePerfCounter counter;
    Sweep.SeriesStartCounter = 5000;
    counter.Set(5300);
    LogSweepData();
    EXPECT_DOUBLE_EQ(Sweep.MeanSweepTime, 300);
    counter.Set(6000);
    LogSweepData();
    EXPECT_DOUBLE_EQ(Sweep.MeanSweepTime, 500);
    EXPECT_EQ(Sweep.SeriesSweepCount, 2);
    EXPECT_TRUE(Writer.Written.empty()) << "logging is off";
}

TEST_F(SweepLogging, AMissingFolderOrWriterLogsNothing) {
    App.DataLogging = 1;
    App.DataLoggingPath = Folder + "gone";
    LogSweepData();
    EXPECT_TRUE(Writer.Written.empty());
    EXPECT_EQ(Window.LastStatus(), "Warning: Data logging directory does not exist, no data logged!");

    App.DataLoggingPath = Folder;
    SetSweepLogWriter(nullptr);
    LogSweepData();
    EXPECT_EQ(Window.LastStatus(), "Warning: Data logging not available, no data logged!");
}

TEST_F(SweepLogging, RawDumpsMoveBesideTheLoggedFile) {
    App.DataLogging = 1;
    Sweep.Debug = true;
    WriteFileBytes(ProgramFolder() + "out.dat", "raw");
    WriteFileBytes(ProgramFolder() + "timef.dat", "times");
    LogSweepData();
    ASSERT_EQ(Writer.Written.size(), 1u);
    const std::string logged = Writer.Written[0].substr(0, Writer.Written[0].find(' '));
    const std::string name = logged.substr(Folder.size() + 8);
    const std::string stamp = name.substr(0, name.find('.'));
    EXPECT_EQ(ReadFileBytes(Folder + "out_____" + stamp + ".dat"), "raw");
    EXPECT_EQ(ReadFileBytes(Folder + "timef____" + stamp + ".dat"), "times");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ProgramFolder() + "out.dat")));
}

TEST_F(SweepLogging, ExternalToolsAndPostProcessing) {
    Tools.ToolTable[1] = {true, "one", "/opt/tools/one.exe", "", true};
    Tools.ToolTable[2] = {true, "two", "C:\\Tools\\two.exe", "", true};
    Tools.ToolTable[3] = {true, "three", "/opt/three", "", false};  // no autosave
    Tools.ToolTable[4] = {false, "four", "/opt/four", "", true};   // off
    Instrument.PostProcessingMode = 1;
    LogSweepData();
    EXPECT_EQ(Writer.Written, (std::vector<std::string>{"/opt/tools/default.s2p", "C:/Tools/default.s2p"}));
    EXPECT_EQ(Writer.Jobs, std::vector<int32_t>{2});
}

}  // namespace
