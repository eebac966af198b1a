#include "files/CalFile.h"

#include "calibration/CalKitModel.h"
#include "core/ProgramFolder.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/files/CalFileSample.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quib {
namespace {

using test::CalFixture;
using test::ReadFileBytes;
using test::SampleCalFile;
using test::WriteFileBytes;

std::string InHome(const std::string& name) { return ProgramFolder() + name; }

std::vector<double> Parts(const TComplexArray& a) {
    std::vector<double> v;
    for (const TComplex& z : a) v.insert(v.end(), {z.Re, z.Im});
    return v;
}

// A built-in analyzer in its first mode with a three-point calibration: full forward, reflect
// only in reverse, ideal standards, a few kit and port-extension values.
class CalFileProgram : public ::testing::Test {
protected:
    void SetUp() override {
        App.InstrumentType = 3;
        App.OperationMode = 0;
        App.StartingUp = false;
        Sweep.FStart = 1e6;
        Sweep.FStop = 3e6;
        Sweep.SweepType = 1;
        Sweep.fUnit = 1;
        ASSERT_TRUE(SetNumberOfPoints(3));
        Calibration.CalStandardModel = 1;
        Calibration.IdealStandards = true;
        Calibration.DelayOpen = 2.5e-12;
        Calibration.R_Load = 49.5;
        Calibration.CalTThru = 0.875;
        Calibration.CalStdName = "Kit.ckf";
        Calibration.PortExtDelay1 = 1.25e-10;
        Calibration.PortExtMode = 2;
        Calibration.TrafoZ2 = 75;
        Calibration.PortExtDelay3 = 5e-11;
        Calibration.PortExtTimeUnit = 2;
        Calibration.TLineType = 62;
        Calibration.TLineK1 = 0.124805;
        Calibration.NetworkAliases[9] = "zl";
        Calibration.NetworkExpressions[17] = "zl*2";
        Calibration.DisplayCalOption = 1;
        for (size_t s : {0u, 2u}) {
            Calibration.MeasShort[s] = {{-1, 0}, {-1, 0}, {-1, 0}};
            Calibration.MeasOpen[s] = {{1, 0}, {1, 0}, {1, 0}};
            Calibration.MeasLoad[s] = {{0, 0}, {0, 0}, {0, 0}};
        }
        Calibration.MeasThru[0] = {{0.5, 0.25}, {0.375, -0.125}, {0.25, -0.5}};
        Calibration.MeasIsolation[0] = {{1e-3, 0}, {2e-3, 0}, {-4e-3, 0}};
        Calibration.MeasThruMatch[0] = {{0.0625, 0}, {0, 0.0625}, {0, 0}};
        Calibration.MeasuredStandards = {0x3F, 0, 0x07, 0};
        Calibration.CalStatus = {0x37, 0, 0x07, 0};
    }

    // The program after something else was loaded: another grid, no calibration, other kit and
    // port-extension values.
    static void Disturb() {
        ASSERT_TRUE(SetNumberOfPoints(5));
        Sweep.FStart = 10e6;
        Sweep.FStop = 20e6;
        Sweep.fUnit = 3;
        Sweep.SweepType = 2;
        Calibration.CalStatus = {};
        Calibration.MeasuredStandards = {};
        Calibration.CalStandardModel = 0;
        Calibration.IdealStandards = false;
        Calibration.DelayOpen = 0;
        Calibration.R_Load = 50;
        Calibration.CalTThru = 1;
        Calibration.CalStdName = "Other.ckf";
        Calibration.PortExtDelay1 = 0;
        Calibration.PortExtMode = 0;
        Calibration.TrafoZ2 = 50;
        Calibration.PortExtDelay3 = 0;
        Calibration.PortExtTimeUnit = 0;
        Calibration.TLineType = 0;
        Calibration.TLineK1 = 0;
        Calibration.NetworkAliases[9] = "";
        Calibration.NetworkExpressions[17] = "1";
        Calibration.DisplayCalOption = 3;
    }

    // What a refused or failed load must leave alone.
    struct TSnapshot {
        int32_t Points;
        double FStart;
        std::array<uint32_t, 4> Status;
        std::vector<double> Thru;
        double DelayOpen;
        std::string Kit;
        double PortExt;
        bool operator==(const TSnapshot&) const = default;
    };
    static TSnapshot Snapshot() {
        return {Sweep.NumPoints,        Sweep.FStart,           Calibration.CalStatus,    Parts(Calibration.MeasThru[0]),
                Calibration.DelayOpen, Calibration.CalStdName, Calibration.PortExtDelay1};
    }
};

TEST_F(CalFileProgram, WrittenFileBringsTheCalibrationBack) {
    const std::string path = InHome("mine.cal");
    WriteFileBytes(path, "an older calibration");
    ASSERT_TRUE(WriteCalFile(path, "bench!!setup"));
    // The file is replaced whole and nothing of the writing is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"mine.cal"});
    EXPECT_EQ(ReadFileBytes(path).substr(0, 27), "3 0\r\n0\r\n1 3 3 1\r\n1 1000000.");

    Disturb();
    ASSERT_TRUE(ReadCalFile(path));

    EXPECT_EQ(Sweep.NumPoints, 3);
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{1e6, 2e6, 3e6}));
    EXPECT_EQ(Sweep.fUnit, 1);
    EXPECT_EQ(Sweep.SweepType, 1);
    EXPECT_EQ(Calibration.CalStatus, (std::array<uint32_t, 4>{0x37, 0, 0x07, 0}));
    EXPECT_EQ(Calibration.MeasuredStandards, (std::array<uint32_t, 4>{0x3F, 0, 0x07, 0}));
    EXPECT_EQ(Calibration.MeasThru[0].at(1).Im, -0.125);
    EXPECT_EQ(Calibration.MeasIsolation[0].at(2).Re, -4e-3);
    EXPECT_EQ(Calibration.MeasThruMatch[0].at(1).Im, 0.0625);
    EXPECT_EQ(Parts(Calibration.MeasThru[2]), std::vector<double>(6, 0));  // not measured in reverse
    // The one-port terms are computed from the readings: a perfect instrument.
    for (size_t s : {0u, 2u}) {
        EXPECT_NEAR(Calibration.OnePortA[s].at(2).Re, 1, 1e-12) << s;
        EXPECT_NEAR(Calibration.OnePortC[s].at(2).Re, 0, 1e-12) << s;
    }
    EXPECT_EQ(Calibration.CalSourceCode, (std::array<int32_t, 2>{6, 0}));  // thru without isolation
    EXPECT_EQ(Calibration.CalStandardModel, 1);
    EXPECT_TRUE(Calibration.IdealStandards);
    EXPECT_EQ(Calibration.DelayOpen, 2.5e-12);
    EXPECT_EQ(Calibration.R_Load, 49.5);
    EXPECT_EQ(Calibration.CalTThru, 0.875);
    EXPECT_EQ(Calibration.CalStdName, "Kit.ckf");
    EXPECT_EQ(Calibration.PortExtDelay1, 1.25e-10);
    EXPECT_EQ(Calibration.PortExtMode, 2);
    EXPECT_EQ(Calibration.TrafoZ2, 75);
    EXPECT_EQ(Calibration.PortExtDelay3, 5e-11);
    EXPECT_EQ(Calibration.PortExtTimeUnit, 2);
    EXPECT_EQ(Calibration.TLineType, 62);
    EXPECT_EQ(Calibration.TLineK1, 0.124805);
    EXPECT_EQ(Calibration.NetworkAliases[9], "zl");
    EXPECT_EQ(Calibration.NetworkExpressions[17], "zl*2");
    EXPECT_EQ(Calibration.DisplayCalOption, 1);
    EXPECT_EQ(Files.CalFileComment, "bench!!setup");
    EXPECT_EQ(Sweep.MeasDirection, 0);
}

TEST_F(CalFileProgram, WriteThatFailsIsReportedAndLeavesNothing) {
    EXPECT_FALSE(WriteCalFile(InHome("missing/folder.cal"), ""));
    EXPECT_FALSE(std::filesystem::exists(InHome("missing")));
}

TEST_F(CalFileProgram, FileOfAnotherInstrumentOrModeIsRefusedWithoutChange) {
    Instrument.DLLDevicePath = "/opt/vna/B.so";
    struct Case {
        const char* what;
        int32_t fileType, fileMode;
        const char* fileLibrary;
        int32_t runningType, runningMode;
        const char* message;  // after "File = <path> for "; empty: refused without a message
    } cases[] = {
        {"mode", 3, 0, "", 3, 3, "QUIB3,    Mode = QUIB\r\nCurrently running: QUIB3,  Mode = SA"},
        {"model", 2, 4, "", 0, 4, "QUIB2,    Mode = int. + ext. bridge\r\nCurrently running: QUIB1,  Mode = int. + ext. bridge"},
        {"family", -1, 0, "", 3, 0, "QF6T VNA\r\nCurrently running: QUIB3,  Mode = QUIB"},
        {"library", -5, 0, "A", -3, 0, "A\r\nCurrently running: B"},
        {"library of another kind", -4, 0, "B", -1, 0, "DLL VNA\r\nCurrently running: QF6T VNA"},
        {"model without a name", 7, 0, "", 3, 0, ""},
        {"mode without a name", 3, 5, "", 3, 0, ""},
    };
    const TSnapshot before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCalFile f = SampleCalFile();
        f.InstrumentType = c.fileType;
        f.OperationMode = c.fileMode;
        f.LibraryName = c.fileLibrary;
        const std::string path = InHome(std::string(c.what) + ".cal");
        WriteFileBytes(path, FormatCalFile(f));
        App.InstrumentType = c.runningType;
        App.OperationMode = c.runningMode;
        TTestDialogs dialogs;
        const std::string message = c.message;
        const std::string expected = "Error reading Cal file!\r\nWrong VNA type or wrong mode indicated.\r\nFile = " +
                                     path + " for " + message;
        if (!message.empty()) dialogs.AnswerMessage(expected, mrOk);
        EXPECT_FALSE(ReadCalFile(path));
        if (!message.empty()) {
            ASSERT_EQ(dialogs.Shown().size(), 1u);
            EXPECT_EQ(dialogs.Shown()[0].Text, expected);
        }
        EXPECT_TRUE(Snapshot() == before);
    }
}

TEST_F(CalFileProgram, LibraryFileFitsEveryLibraryOfThatName) {
    TCalFile f = SampleCalFile();
    f.InstrumentType = -5;
    f.LibraryName = "MyVNA";
    WriteFileBytes(InHome("lib.cal"), FormatCalFile(f));
    App.InstrumentType = -3;
    Instrument.DLLDevicePath = "/opt/vna/MyVNA.so";
    EXPECT_TRUE(ReadCalFile(InHome("lib.cal")));
    EXPECT_EQ(Calibration.CalStdName, "MyKit.ckf");
}

TEST_F(CalFileProgram, RefusedMasterFileIsForgottenOthersAreNot) {
    App.OperationMode = 3;
    Calibration.MasterCalFileName = "Wide.cal";
    Calibration.MasterCalFileNames[5] = "Wide.cal";
    WriteFileBytes(InHome("Wide.cal"), CalFixture("golden-v10.cal"));  // a mode-0 file
    WriteFileBytes(InHome("Other.cal"), CalFixture("golden-v10.cal"));
    TCalFile nameless = SampleCalFile();
    nameless.OperationMode = 9;
    WriteFileBytes(InHome("Nameless.cal"), FormatCalFile(nameless));
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Other.cal for QUIB3", mrOk).AnswerMessage("Wide.cal for QUIB3", mrOk);

    EXPECT_FALSE(ReadCalFile(InHome("Other.cal")));
    EXPECT_EQ(Calibration.MasterCalFileName, "Wide.cal");
    // A refusal without a message forgets nothing either.
    Calibration.MasterCalFileName = "Nameless.cal";
    EXPECT_FALSE(ReadCalFile(InHome("Nameless.cal")));
    EXPECT_EQ(Calibration.MasterCalFileName, "Nameless.cal");

    Calibration.MasterCalFileName = "Wide.cal";
    EXPECT_FALSE(ReadCalFile(InHome("Wide.cal")));
    EXPECT_EQ(Calibration.MasterCalFileName, "");
    EXPECT_EQ(Calibration.MasterCalFileNames[5], "");
    EXPECT_EQ(Calibration.MasterCalFileNames[2], "QUIB_Mastercal.cal");
}

TEST_F(CalFileProgram, DamagedOrMissingFileIsReportedAndChangesNothing) {
    const std::string golden = CalFixture("golden-v10.cal");
    WriteFileBytes(InHome("cut.cal"), golden.substr(0, golden.find("63 63")));
    const TSnapshot before = Snapshot();
    TTestDialogs dialogs;
    dialogs.AnswerMessage("cut.cal\r\nThe file is incomplete or damaged at line ", mrOk)
        .AnswerMessage(": the file ends early.\r\nThe calibration was not changed.", mrOk)
        .AnswerMessage("none.cal\r\nThe file cannot be read: the file cannot be opened.", mrOk);
    EXPECT_FALSE(ReadCalFile(InHome("cut.cal")));
    EXPECT_TRUE(Snapshot() == before);
    // The same file once more, for the second half of its message.
    EXPECT_FALSE(ReadCalFile(InHome("cut.cal")));
    EXPECT_FALSE(ReadCalFile(InHome("none.cal")));
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(CalFileProgram, OlderFilesKeepOrResetWhatTheyDoNotHold) {
    struct Case {
        int version;
        const char* kitName;
        double lLoad, delayLoad;
    } cases[] = {
        {0, "unknown", 7e-9, 9e-12}, {4, "unknown", 7e-9, 9e-12}, {5, "unknown", 0, 9e-12},
        {6, "Old.ckf", 0, 9e-12},    {7, "Old.ckf", 2e-9, 9e-12}, {8, "Old.ckf", 2e-9, 3e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Calibration.CalStdComment = "kept?";
        Calibration.L_Load = 7e-9;
        Calibration.DelayLoad = 9e-12;
        Calibration.R_Load = 12;
        ASSERT_TRUE(ReadCalFile(std::string(QUIB_FILES_FIXTURES) + "/version" + std::to_string(c.version) + ".cal"));
        EXPECT_EQ(Calibration.CalStdName, c.kitName);
        EXPECT_EQ(Calibration.CalStdComment, c.version < 6 ? "" : "old kit");
        EXPECT_EQ(Calibration.L_Load, c.lLoad);
        EXPECT_EQ(Calibration.DelayLoad, c.delayLoad);
        EXPECT_EQ(Calibration.R_Load, 50);  // stored as 0 in version 0
        EXPECT_EQ(Calibration.PortExtDelay2, 2e-10);
        EXPECT_EQ(Calibration.PortExtTimeUnit, 4);  // 7 in the file
        EXPECT_EQ(Calibration.NetworkAliases[9], "zl");  // the networks came with version 10
        EXPECT_EQ(Calibration.NetworkExpressions[17], "zl*2");
        EXPECT_EQ(Calibration.TLineType, 62);
        EXPECT_EQ(Calibration.CalStatus[0], 7u);
        EXPECT_EQ(Calibration.CalStatus[2], 0u);
    }
}

TEST_F(CalFileProgram, ListedSweepGetsItsSegmentsFromTheBorderList) {
    ASSERT_TRUE(ReadCalFile(std::string(QUIB_FILES_FIXTURES) + "/version3.cal"));
    EXPECT_EQ(Sweep.SweepType, 3);
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{1e6, 2e6, 3e6}));
    EXPECT_EQ(Sweep.ListSegmentEnds, std::vector<int32_t>{0});
    ASSERT_EQ(Sweep.ListSegments.size(), 2u);
    const TAFListSegment& a = Sweep.ListSegments[0];
    const TAFListSegment& b = Sweep.ListSegments[1];
    EXPECT_EQ((std::vector<double>{a.Start, a.Stop, double(a.Points), a.UnitFactor}),
              (std::vector<double>{1e6, 1e6, 1, 1e3}));
    EXPECT_EQ((std::vector<double>{b.Start, b.Stop, double(b.Points), b.UnitFactor}),
              (std::vector<double>{2e6, 3e6, 2, 1e6}));

    // Units that belong to another segment list leave every segment in MHz.
    std::string text = CalFixture("version3.cal");
    text = text.substr(0, text.rfind("2\r\n")) + "3\r\n 1.0E+0003\r\n 1.0E+0003\r\n 1.0E+0003\r\n";
    WriteFileBytes(InHome("units.cal"), text);
    ASSERT_TRUE(ReadCalFile(InHome("units.cal")));
    ASSERT_EQ(Sweep.ListSegments.size(), 2u);
    EXPECT_EQ(Sweep.ListSegments[0].UnitFactor, 1e6);
    EXPECT_EQ(Sweep.ListSegments[1].UnitFactor, 1e6);
}

// A kit whose open standard is its spline model: the spline comes with the file, the model
// evaluates it, and the next save writes the file that was read, byte for byte, spline included.
TEST_F(CalFileProgram, SplineModelsStayWithTheKitAndAreWrittenAgain) {
    TCalFile sample = SampleCalFile();
    sample.CalExtModelExpr[0] = "sp_open";
    sample.CalExtModelDelay[0] = 0;
    const std::string text = FormatCalFile(sample);
    WriteFileBytes(InHome("splined.cal"), text);
    ASSERT_TRUE(ReadCalFile(InHome("splined.cal")));

    ASSERT_EQ(Core.SplineTable.size(), 1u);
    EXPECT_EQ(Core.SplineTable[0].Model.Alias, "sp_open");
    TComplex open{7, 7};
    GetOpenModel(1, open);  // 2 MHz, halfway between the spline's points
    EXPECT_NEAR(open.Re, 0.95, 1e-12);
    EXPECT_NEAR(open.Im, -0.05, 1e-12);

    ASSERT_TRUE(WriteCalFile(InHome("again.cal"), Files.CalFileComment));
    EXPECT_EQ(ReadFileBytes(InHome("again.cal")), text);
}

TEST_F(CalFileProgram, PointCountOfAnInstrumentThatCannotTakeItIsRefused) {
    App.InstrumentType = 1000;  // no kind of instrument this program sets the points of
    TCalFile f = SampleCalFile();
    f.InstrumentType = 1000;
    WriteFileBytes(InHome("odd.cal"), FormatCalFile(f));
    ASSERT_TRUE(SetNumberOfPoints(4));
    TTestDialogs dialogs;
    dialogs.AnswerMessage("The running instrument cannot sweep its 3 points.", mrOk);
    EXPECT_FALSE(ReadCalFile(InHome("odd.cal")));
    EXPECT_EQ(Sweep.NumPoints, 4);

    ASSERT_TRUE(SetNumberOfPoints(3));
    EXPECT_TRUE(ReadCalFile(InHome("odd.cal")));
    EXPECT_EQ(Calibration.CalStatus[0], 0x3Fu);
}

}  // namespace
}  // namespace quib
