#include "files/AllSettings.h"

#include "core/ProgramFolder.h"
#include "files/CommonIni.h"
#include "files/InstrumentIni.h"
#include "files/PathsIni.h"
#include "files/QF6TIni.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/files/SettingsFixtures.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TestDialogs.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quib {
namespace {

using namespace quib::test;

std::string InFolder(const char* name) { return ReadFileBytes(ProgramFolder() + name); }

TEST(AllSettings, FirstStartAsksAboutOverclockingOnce) {
    for (int answer : {mrOk, mrCancel}) {
        SCOPED_TRACE(answer);
        test::ResetProgramState();
        TTestDialogs dialogs;
        dialogs.AnswerMessage("If you want to use your QUIB beyond 300 MHz", answer, "IMPORTANT NOTICE!")
            .AnswerMessage("Hints for using the QUIB software", mrOk);
        LoadAllSettings();
        EXPECT_TRUE(App.FirstStart);
        EXPECT_EQ(Sweep.DDSAutoMult, answer == mrOk);
        EXPECT_EQ(Core.DDS1Mult, answer == mrOk ? 1 : 9);
        EXPECT_EQ(Core.DDS2Mult, answer == mrOk ? 1 : 10);
        EXPECT_EQ(App.DefaultPremultRequest, answer == mrOk);
    }
}

TEST(AllSettings, NoFirstStartQuestionsForADataClientOrWithAnInstrumentFile) {
    {
        TTestDialogs none;
        App.DataClientMode = true;
        LoadAllSettings();
        EXPECT_FALSE(App.FirstStart);
    }
    test::ResetProgramState();
    WriteFileBytes(ProgramFolder() + InstrumentIniName, "QUIB=3\r\n");
    TTestDialogs none;
    LoadAllSettings();
    EXPECT_FALSE(App.FirstStart);
    EXPECT_FALSE(Files.InstrumentIniComplete);
}

TEST(AllSettings, SavedSettingsComeBackAtTheNextStart) {
    Sweep.FStart = 2.5e6;
    Traces.TraceColor[3] = 0x123456;
    Instrument.SoundDevice = "Codec B";
    App.OperationMode = 3;
    Files.DefaultStates[2] = "/states/b.zis";
    // The last row is the closing copy at 1e99, which the file leaves out.
    Core.StoredMultipliers[0] = {{0, 5, 6, 3, 1}, {0.5, 7, 8, 3, 1}, {1e99, 7, 8, 3, 1}};
    std::string failures = "unchanged";
    ASSERT_TRUE(SaveAllSettings(&failures));
    EXPECT_EQ(failures, "");
    const std::string common = InFolder(CommonIniName), instrument = InFolder(InstrumentIniName),
                      states = InFolder(IStatesIniName);
    // Only the built-in models' first DDS of type AD9951 keeps multiplier tables.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(ProgramFolder() + "QUIB.mul")));

    test::ResetProgramState();
    {
        TTestDialogs none;
        ReadIStatesIni();
        LoadAllSettings();
    }
    EXPECT_EQ(Sweep.FStart, 2.5e6);
    EXPECT_EQ(Traces.TraceColor[3], 0x123456u);
    EXPECT_EQ(Instrument.SoundDevice, "Codec B");
    EXPECT_EQ(Files.DefaultStates[2], "/states/b.zis");
    EXPECT_TRUE(Files.InstrumentIniComplete);
    EXPECT_EQ(Core.StoredMultipliers[0].size(), 3u);  // with the closing row at 1e99
    // The spectrum analyzer's master calibration.
    EXPECT_EQ(Calibration.MasterCalFileName, "SA_Mastercal.cal");
    EXPECT_EQ(FormatCommonIni(), common);
    EXPECT_EQ(FormatInstrumentIni(), instrument);
    EXPECT_EQ(FormatIStatesIni(), states);
}

TEST(AllSettings, SecondFamilyKeepsTheBuiltInModelsHardwareSettings) {
    Instrument.SoundDevice = "built-in codec";
    ASSERT_TRUE(SaveAllSettings());
    App.InstrumentType = -1;
    Instrument.SoundDevice = "changed while the second family ran";
    Instrument.QF6TClock = 200;
    ASSERT_TRUE(SaveAllSettings());
    EXPECT_EQ(LineOf(InFolder(InstrumentIniName), "QUIB="), "QUIB=-1");
    EXPECT_EQ(LineOf(InFolder(InstrumentIniName), "SoundDevice="), "SoundDevice=built-in codec");
    EXPECT_EQ(LineOf(InFolder(QF6TIniName), "Clock="), "Clock=2.00000000000000E+002");
    EXPECT_EQ(App.InstrumentType, -1);

    // At the next start the family's own file is read after the others.
    test::ResetProgramState();
    TTestDialogs none;
    LoadAllSettings();
    EXPECT_TRUE(App.SecondFamilyOption);
    EXPECT_EQ(App.InstrumentType, -1);
    EXPECT_EQ(Instrument.QF6TClock, 200);
    EXPECT_EQ(Calibration.MasterCalFileName, "QF6T_Mastercal.cal");
}

TEST(AllSettings, AFileThatCannotBeWrittenIsReportedAndTheOthersAreWritten) {
    // A folder where the file should be: no user can write it. A test before may have left the
    // file there (the program folder is shared by the tests of one process).
    const std::string blocked = ProgramFolder() + CommonIniName;
    std::filesystem::remove(blocked);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(blocked)));
    std::string failures;
    EXPECT_FALSE(SaveAllSettings(&failures));
    EXPECT_EQ(failures.rfind("QUCommon.ini: ", 0), 0u) << failures;
    EXPECT_EQ(failures.find("QUIB.ini"), std::string::npos) << failures;
    EXPECT_EQ(InFolder(InstrumentIniName), FormatInstrumentIni());
    std::filesystem::remove(blocked);
}

}  // namespace
}  // namespace quib
