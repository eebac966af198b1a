#include "files/CalFileCommands.h"

#include "calibration/MasterCal.h"
#include "core/ProgramFolder.h"
#include "files/CalFile.h"
#include "files/MasterCalFiles.h"
#include "files/MemorySpaces.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileViews.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quib {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TRecordingCalCommandView;
using test::WriteFileBytes;

std::string InHome(const std::string& name) { return ProgramFolder() + name; }

// A built-in analyzer in its first mode, calibrated forward with ideal standards on Points
// points from FStart to FStop; every reading carries Mark so that the files can be told apart.
void Calibrate(int32_t points, double fStart, double fStop, double mark) {
    App.InstrumentType = 3;
    App.OperationMode = 0;
    App.StartingUp = false;
    Sweep.FStart = fStart;
    Sweep.FStop = fStop;
    Sweep.SweepType = 1;
    if (points == Sweep.NumPoints) SetNumberOfPoints(points + 1);
    ASSERT_TRUE(SetNumberOfPoints(points));
    Calibration.CalStandardModel = 1;
    Calibration.IdealStandards = true;
    for (int32_t i = 0; i < points; ++i) {
        Calibration.MeasShort[0][i] = {-1, 0};
        Calibration.MeasOpen[0][i] = {1, 0};
        Calibration.MeasLoad[0][i] = {0, 0};
        Calibration.MeasThru[0][i] = {mark, Sweep.Frequencies[i] / 1e6};
    }
    Calibration.MeasuredStandards[0] = Calibration.CalStatus[0] = 0x17;
}

class CalFileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        SetMasterCalActivator(&ActivateMasterCal);
        Calibrate(3, 1e6, 3e6, 0.5);
    }
    void TearDown() override { SetMasterCalActivator(nullptr); }
};

TEST_F(CalFileCommands, SaveAsksForCommentFileAndOverwrite) {
    TRecordingCalCommandView view;
    Files.CalComment = "old comment";
    WriteFileBytes(InHome("taken.cal"), "keep me");
    TTestDialogs dialogs;
    dialogs.AnswerSave(InHome("taken.cal"))
        .AnswerMessage("File " + InHome("taken.cal") + " exists.\n\rOk to overwrite?", mrCancel, "Warning")
        .AnswerSave(InHome("fresh.cal"));

    SaveCalibration1Click();
    EXPECT_EQ(ReadFileBytes(InHome("taken.cal")), "keep me");
    EXPECT_EQ(view.Asked, std::vector<std::string>{"old comment"});
    EXPECT_EQ(Files.LastCalName, "");

    SaveCalibration1Click();
    EXPECT_EQ(Files.LastCalName, InHome("fresh.cal"));
    EXPECT_EQ(Files.LastCalComment, "new comment");
    EXPECT_EQ(Files.CalDir, ProgramFolder());
    TCalFile f;
    ASSERT_TRUE(LoadCalFile(InHome("fresh.cal"), f).Complete);
    EXPECT_EQ(f.Comment, "new comment");
    EXPECT_EQ(f.Directions[0].Thru.at(2).Im, 3);
}

TEST_F(CalFileCommands, SaveStopsWithoutCalibrationOrComment) {
    TRecordingCalCommandView view;
    Sweep.MeasDirection = 2;  // only the forward direction is calibrated
    SaveCalibration1Click();
    EXPECT_EQ(view.Status, std::vector<std::string>{"No calibration to save"});
    EXPECT_TRUE(view.Asked.empty());

    Sweep.MeasDirection = 0;
    for (int answer : {mrCancel, mrAbort}) {
        view.Answer = answer;
        SaveCalibration1Click();  // no dialog follows
    }
    EXPECT_EQ(view.Asked.size(), 2u);
    EXPECT_EQ(Files.CalComment, "");
}

TEST_F(CalFileCommands, RetrieveRemembersOnlyAFileItRead) {
    ASSERT_TRUE(WriteCalFile(InHome("good.cal"), "good one"));
    App.OperationMode = 3;
    ASSERT_TRUE(WriteCalFile(InHome("sa.cal"), "other mode"));
    App.OperationMode = 0;
    Calibrate(5, 1e6, 5e6, 0.25);
    TRecordingCalCommandView view;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Currently running: QUIB3,  Mode = QUIB", mrOk);

    view.Chosen = InHome("sa.cal");
    RetrieveCalibration1Click();
    EXPECT_EQ(Files.LastCalName, "");
    view.Chosen = InHome("gone.cal");
    RetrieveCalibration1Click();  // silently nothing
    view.Chosen = InHome("good.cal");
    RetrieveCalibration1Click();
    EXPECT_EQ(Files.LastCalName, InHome("good.cal"));
    EXPECT_EQ(Files.LastCalComment, "good one");
    EXPECT_EQ(Sweep.NumPoints, 3);
    EXPECT_EQ(view.Unzoomed, 3);
}

TEST_F(CalFileCommands, SaveAsMasterRefusesReservedNamesAndOtherFolders) {
    const fs::path other = fs::path(InHome("elsewhere"));
    fs::create_directories(other);
    TTestDialogs dialogs;
    dialogs.AnswerSave(InHome("QUIB.CAL"))
        .AnswerMessage("Reserved filename! Select a different name!", mrOk, "Error")
        .AnswerSave((other / "Wide.cal").string())
        .AnswerMessage("Illegal Directory!\r\nMust be " + ProgramFolder(), mrOk, "Error")
        .AnswerSave(InHome("Wide.cal"));

    ASSERT_TRUE(SaveCalibrationAsMaster());
    EXPECT_EQ(Calibration.MasterCalFileName, "Wide.cal");
    EXPECT_EQ(Calibration.MasterCalFileNames[2], "Wide.cal");
    EXPECT_EQ(Calibration.MasterCalFreqs, (TFloatArray{1e6, 2e6, 3e6}));
    EXPECT_EQ(Calibration.MasterCalStoredStatus[0], 0x17u);
    EXPECT_FALSE(fs::exists(InHome("QUIB.CAL")));
    EXPECT_FALSE(fs::exists(other / "Wide.cal"));
    TCalFile f;
    EXPECT_TRUE(LoadCalFile(InHome("Wide.cal"), f).Complete);
}

TEST_F(CalFileCommands, SaveAsMasterNeedsAMeasuredStandard) {
    Calibration.MeasuredStandards = {0x10000, 0, 0, 0};  // an LLC standard alone is no master
    TTestDialogs dialogs;
    dialogs.AnswerMessage("No valid calibration to convert to a mastercal!\r\nAborting!", mrOk);
    EXPECT_FALSE(SaveCalibrationAsMaster());

    Calibration.MeasuredStandards = {0x08, 0, 0, 0};  // an isolation measurement is enough
    dialogs.AnswerSave("");
    EXPECT_FALSE(SaveCalibrationAsMaster());  // cancelled
    EXPECT_EQ(Calibration.MasterCalFileName, "");
}

TEST_F(CalFileCommands, MasterFromAnotherFolderIsCopiedInAndActivatedOnTheCurrentGrid) {
    // The master: five points from 1 to 5 MHz, the real component of its thru reading 0.75.
    const fs::path other = fs::path(InHome("elsewhere"));
    fs::create_directories(other);
    Calibrate(5, 1e6, 5e6, 0.75);
    Calibration.MeasuredStandards[0] = Calibration.CalStatus[0] = 0x37;
    ASSERT_TRUE(WriteCalFile((other / "Wide.cal").string(), "master"));
    // The current calibration: three points from 1.5 to 4.5 MHz, thru 0.5, no thru match.
    Calibrate(3, 1.5e6, 4.5e6, 0.5);
    TTestDialogs dialogs;
    dialogs.AnswerOpen((other / "Sa.Cal").string())
        .AnswerMessage("Reserved filename! Select a different name!", mrOk, "Error")
        .AnswerOpen((other / "Wide.cal").string())
        .AnswerMessage("File not in QUIB program directory!\rCopy it to " + ProgramFolder() + "    ?", mrOk, "Warning");

    Mastercalibration1Click();
    EXPECT_EQ(Calibration.MasterCalFileName, "");
    EXPECT_FALSE(fs::exists(InHome("QUIB.cal")));

    Mastercalibration1Click();
    EXPECT_EQ(ReadFileBytes(InHome("Wide.cal")), ReadFileBytes((other / "Wide.cal").string()));
    EXPECT_EQ(Calibration.MasterCalFileName, "Wide.cal");
    EXPECT_EQ(Calibration.MasterCalFileNames[2], "Wide.cal");
    TCalFile modeFile;
    ASSERT_TRUE(LoadCalFile(InHome("QUIB.cal"), modeFile).Complete);
    EXPECT_EQ(modeFile.Comment, "MasterCal FormSetup");
    // The current calibration came back from the mode's file, the master lies on its grid.
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{1.5e6, 3e6, 4.5e6}));
    EXPECT_EQ(Calibration.MeasThru[0].at(1).Re, 0.5);
    EXPECT_TRUE(Calibration.MasterCalActive);
    EXPECT_EQ(Calibration.MasterCalFreqs, (TFloatArray{1e6, 2e6, 3e6, 4e6, 5e6}));
    EXPECT_EQ(Calibration.CalStatus[1], 0x37u);
    EXPECT_NEAR(Calibration.MeasThru[1].at(0).Re, 0.75, 1e-12);
    EXPECT_NEAR(Calibration.MeasThru[1].at(2).Im, 4.5, 1e-12);  // halfway between 4 and 5 MHz
    EXPECT_EQ(GetCalLabel().Text, "Cal");
}

TEST_F(CalFileCommands, MasterCopyAsksBeforeReplacingAFileOfThatName) {
    const fs::path other = fs::path(InHome("elsewhere"));
    fs::create_directories(other);
    ASSERT_TRUE(WriteCalFile((other / "Wide.cal").string(), "master"));
    WriteFileBytes(InHome("Wide.cal"), "another master");
    TTestDialogs dialogs;
    dialogs.AnswerOpen((other / "Wide.cal").string())
        .AnswerMessage("Copy it to", mrOk, "Warning")
        .AnswerMessage("File " + InHome("Wide.cal") + " already exists!\rOverwrite it?", mrCancel, "Warning");
    Mastercalibration1Click();
    EXPECT_EQ(ReadFileBytes(InHome("Wide.cal")), "another master");
    EXPECT_EQ(Calibration.MasterCalFileName, "");
    EXPECT_FALSE(Calibration.MasterCalActive);
}

TEST_F(CalFileCommands, MasterNameWithAFolderPartIsNotRead) {
    fs::create_directories(InHome("sub"));
    ASSERT_TRUE(WriteCalFile(InHome("sub/M.cal"), "master"));
    Calibration.MasterCalFreqs = {1e6, 2e6};
    Calibration.MasterCalFileName = "sub/M.cal";
    LoadMasterCalibration();
    EXPECT_TRUE(Calibration.MasterCalFreqs.empty());
    Calibration.MasterCalFileName = "../" + fs::path(ProgramFolder()).parent_path().filename().string() + "/sub/M.cal";
    LoadMasterCalibration();
    EXPECT_TRUE(Calibration.MasterCalFreqs.empty());
}

TEST_F(CalFileCommands, ReloadWithoutModeFileLeavesTheMasterCurrentToo) {
    ASSERT_TRUE(WriteCalFile(InHome("Wide.cal"), "master"));
    Calibration.MasterCalFileName = "Wide.cal";
    Calibrate(4, 10e6, 40e6, 0.125);
    Calibration.MeasuredStandards[0] = Calibration.CalStatus[0] = 0;
    ReloadCalibrationState();
    EXPECT_TRUE(Calibration.MasterCalActive);
    EXPECT_EQ(Sweep.NumPoints, 3);
    EXPECT_EQ(Calibration.CalStatus[0], 0x17u);
    EXPECT_EQ(Calibration.CalStatus[1], 0x17u);
}

// Reading the mode's calibration empties the readings of both directions; at start, with
// auto-retrieve on and no remote control, the memory spaces are loaded again afterwards, so the
// last run's measurement is what the program starts with. The direction is as it was.
TEST_F(CalFileCommands, AtStartTheMemorySpacesComeBackOverTheModesCalibration) {
    ASSERT_TRUE(WriteCalFile(InHome("QUIB.cal"), "mode"));
    const TComplex s21{0.25, -0.5}, raw{0.125, 0.75};
    Sweep.DataSpaces[0] = s21;
    Calibration.UndeembeddedS[0][0] = s21;
    Sweep.MeasS[0][0] = raw;
    ASSERT_TRUE(SaveMemorySpaces(InHome("MemorySpaces.dat")));
    struct Case {
        const char* name;
        bool starting, retrieve, remote;
        int32_t direction;
        bool kept;
    } cases[] = {
        {"start with auto-retrieve", true, true, false, 0, true},
        {"start with auto-retrieve, reverse", true, true, false, 2, true},
        {"start without auto-retrieve", true, false, false, 0, false},
        {"remote-controlled start", true, true, true, 0, false},
        {"change of mode", false, true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sweep.DataSpaces[0] = Sweep.MeasS[0][0] = {9, 9};
        Sweep.MeasDirection = Sweep.MeasSlot = c.direction;
        App.StartingUp = c.starting;
        Files.AutoretrieveMemorySpaces = c.retrieve;
        Scripting.RemoteMode = c.remote;
        ReloadCalibrationState();
        const TComplex expectedS21 = c.kept ? s21 : TComplex{0, 0};
        const TComplex expectedRaw = c.kept ? raw : TComplex{0, 0};
        EXPECT_EQ(Sweep.DataSpaces[0].Re, expectedS21.Re);
        EXPECT_EQ(Sweep.DataSpaces[0].Im, expectedS21.Im);
        EXPECT_EQ(Sweep.MeasS[0][0].Re, expectedRaw.Re);
        EXPECT_EQ(Sweep.MeasS[0][0].Im, expectedRaw.Im);
        EXPECT_EQ(Calibration.CalStatus[0], 0x17u);  // the calibration of the file
        EXPECT_EQ(Sweep.MeasDirection, c.direction);
    }
}

// At start the test set is switched over and back with a pause between, for it to settle; an
// analyzer without a test set has nothing that moved, and its start does not wait.
TEST_F(CalFileCommands, AtStartOnlyATestSetIsGivenItsPause) {
    constexpr int64_t Ms = 1000000;
    for (const bool testSet : {true, false}) {
        SCOPED_TRACE(testSet ? "test set" : "no test set");
        test::TFakePerfCounter clock(0, Ms / 10);  // every reading moves a tenth of a millisecond on
        Core.PerfFrequency = 1000000000;
        App.TestSetAvailable = testSet;
        App.StartingUp = true;
        Sweep.MeasDirection = Sweep.MeasSlot = 0;
        ReloadCalibrationState();
        if (testSet)
            EXPECT_GE(clock.Now(), 100 * Ms);
        else
            EXPECT_LT(clock.Now(), 10 * Ms);
        EXPECT_EQ(Sweep.MeasDirection, 0);
    }
}

// The mode's time slider (the spectrum analyzer's in its mode) sets the sweep timing again.
TEST_F(CalFileCommands, ReloadAppliesTheTimeSliderOfTheMode) {
    App.ControlMode = 2;
    struct Case {
        int32_t mode, networkPosition, spectrumPosition;
    } cases[] = {{0, 400, 0}, {3, 0, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        App.OperationMode = c.mode;
        Sweep.NetworkSliderPos = c.networkPosition;
        Sweep.SASliderPos = c.spectrumPosition;
        Sweep.TimePerPointMs = 0;
        ReloadCalibrationState();
        EXPECT_NEAR(Sweep.TimePerPointMs, 100, 1);  // position 400: 100 ms per point
        EXPECT_TRUE(Sweep.USBReloadNeeded);
    }
}

TEST_F(CalFileCommands, DeleteKeepsTheMasterAsBackupAndSwitchesItOff) {
    ASSERT_TRUE(WriteCalFile(InHome("Wide.cal"), "master"));
    WriteFileBytes(InHome("Wide.bak"), "older backup");
    Calibration.MasterCalFileName = "Wide.cal";
    LoadMasterCalibration();
    ActivateMasterCal();
    ASSERT_TRUE(Calibration.MasterCalActive);

    EXPECT_TRUE(DeleteMasterCalibrationAndOff());
    EXPECT_FALSE(fs::exists(InHome("Wide.cal")));
    TCalFile backup;
    EXPECT_TRUE(LoadCalFile(InHome("Wide.bak"), backup).Complete);
    EXPECT_FALSE(Calibration.MasterCalActive);
    EXPECT_TRUE(Calibration.MasterCalFreqs.empty());
    EXPECT_EQ(Calibration.CalStatus[1], 0u);
    EXPECT_EQ(GetCalLabel().Text, "Cal");

    // Without the file nothing is renamed; the master is off all the same.
    Calibration.MasterCalActive = true;
    EXPECT_TRUE(DeleteMasterCalibrationAndOff());
    EXPECT_FALSE(Calibration.MasterCalActive);
}

TEST(CalModeFileName, ByInstrumentAndMode) {
    struct Case {
        int32_t type, mode;
        const char* name;
    } cases[] = {{3, 0, "QUIB.cal"}, {3, 1, "QUEB.cal"}, {0, 2, "QUIV.cal"}, {2, 3, "SA.cal"}, {1, 4, "QU2B.cal"},
                 {3, 5, ""},         {-1, 3, "QF6T.cal"}, {-7, 0, "MyVNA.cal"}, {1000, 0, ""}};
    Instrument.DLLDevicePath = "/opt/vna/MyVNA.so";
    for (const Case& c : cases) {
        App.InstrumentType = c.type;
        App.OperationMode = c.mode;
        EXPECT_EQ(CalModeFileName(), c.name) << c.type << " " << c.mode;
    }
}

}  // namespace
}  // namespace quib
