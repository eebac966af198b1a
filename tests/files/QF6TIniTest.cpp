#include "files/QF6TIni.h"

#include "core/ProgramFolder.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "tests/files/SettingsFixtures.h"
#include "tests/support/ProgramState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quib {
namespace {

using namespace quib::test;

TEST(QF6TIni, InitialStateGivesTheGoldenFile) {
    const std::string text = FormatQF6TIni();
    ExpectGolden(text, "golden-QF6T.ini");
    EXPECT_EQ(text.rfind("Interface=0\r\nLPTAdress=378\r\nClock=1.56250000000000E+002\r\n", 0), 0u);
}

TEST(QF6TIni, EveryKeyIsReadBackInItsForm) {
    const std::string other = WithOtherValues(FormatQF6TIni(), {"LPTAdress="});
    ASSERT_TRUE(ReadQF6TIni(SettingsFileOf(other)));
    EXPECT_TRUE(Files.InstrumentIniComplete);
    EXPECT_EQ(FormatQF6TIni(), other);
}

TEST(QF6TIni, ReadingRules) {
    const std::string full = FormatQF6TIni();
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> file;
        bool complete;
        bool hardwareValid;
        std::function<void()> check;
    } cases[] = {
        {"the attenuator is no required key", [](const std::string& t) { return WithLine(t, "Atten=", ""); }, true, true, [] {}},
        {"the master calibration is", [](const std::string& t) { return WithLine(t, "MasterCalFile=", ""); }, false, true, [] {}},
        {"a port address in hexadecimal",
         [](const std::string& t) { return WithLine(t, "LPTAdress=", "LPTAdress=3BC"); }, true, true,
         [] { EXPECT_EQ(Instrument.QF6TLPTAdress, 0x3BC); }},
        {"an ADC rate beyond a byte is missing",
         [](const std::string& t) { return WithLine(t, "ADC_Rate=", "ADC_Rate=256"); }, false, false,
         [] { EXPECT_EQ(Instrument.QF6TADCRate, 1); }},
        {"automatic switching without a test box stays off",
         [](const std::string& t) { return WithLine(t, "qf6t_TestBoxAuto=", "qf6t_TestBoxAuto=1"); }, true, true,
         [] { EXPECT_FALSE(Instrument.QF6TTestBoxAuto); }},
        {"automatic switching with a test box",
         [](const std::string& t) { return WithLine(WithLine(t, "qf6t_TestBoxAuto=", "qf6t_TestBoxAuto=1"), "S-Par-Testbox=", "S-Par-Testbox=1"); },
         true, true, [] { EXPECT_TRUE(Instrument.QF6TTestBoxAuto); }},
        {"a master calibration with a folder is refused",
         [](const std::string& t) { return WithLine(t, "MasterCalFile=", "MasterCalFile=/etc/x.cal"); }, false, true,
         [] { EXPECT_EQ(Calibration.MasterCalFileNames[1], "QF6T_Mastercal.cal"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ResetProgramState();
        ASSERT_TRUE(ReadQF6TIni(SettingsFileOf(c.file(full))));
        EXPECT_EQ(Files.InstrumentIniComplete, c.complete);
        EXPECT_EQ(App.InstrumentSettingsValid, c.hardwareValid);
        c.check();
    }
}

TEST(QF6TIni, MissingFileIsIncomplete) {
    Files.InstrumentIniComplete = true;
    EXPECT_FALSE(ReadQF6TIni(ProgramFolder() + "none.ini"));
    EXPECT_FALSE(Files.InstrumentIniComplete);
    EXPECT_FALSE(App.InstrumentSettingsValid);
}

}  // namespace
}  // namespace quib
