#include "files/PathsIni.h"

#include "core/ProgramFolder.h"
#include "state/FilesState.h"
#include "tests/files/SettingsFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace quib {
namespace {

using namespace quib::test;

TEST(IStatesIni, GoldenFileAndKeysReadBack) {
    ExpectGolden(FormatIStatesIni(), "golden-IStates.ini");
    Files.DefaultStates[4] = "/data/states/filter.bck_qucom";
    Files.DefaultStates[9] = "/data/states/amp.zis";
    ASSERT_TRUE(WriteIStatesIni());
    Files.DefaultStates = {};
    ASSERT_TRUE(ReadIStatesIni());
    EXPECT_EQ(Files.DefaultStates[4], "/data/states/filter.bck_qucom");
    EXPECT_EQ(Files.DefaultStates[9], "/data/states/amp.zis");
}

TEST(IStatesIni, MissingLineKeepsItsState) {
    Files.DefaultStates[4] = "mine";
    ASSERT_TRUE(ReadIStatesIni(SettingsFileOf(WithLine(FormatIStatesIni(), "IState4=", ""))));
    EXPECT_EQ(Files.DefaultStates[4], "mine");
    EXPECT_FALSE(ReadIStatesIni(ProgramFolder() + "none.ini"));
}

TEST(PathsIni, GoldenFileAndKeysReadBack) {
    ExpectGolden(FormatPathsIni(), "golden-Paths.ini");
    Files.S2PDir = "/home/me/data/*.s2p";
    Files.ModelDir = "C:\\models\\*.mod";
    ASSERT_TRUE(WritePathsIni());
    Files.S2PDir.clear();
    Files.ModelDir.clear();
    ASSERT_TRUE(ReadPathsIni());
    EXPECT_EQ(Files.S2PDir, "/home/me/data/*.s2p");
    EXPECT_EQ(Files.ModelDir, "C:\\models\\*.mod");
}

TEST(PathsIni, DialogsStartInTheProgramFolderWithoutTheFile) {
    Files.StateDir = "/elsewhere/*.zis";
    EXPECT_FALSE(ReadPathsIni(ProgramFolder() + "none.ini"));
    EXPECT_EQ(Files.StateDir, ProgramFolder() + "*.zis");
    EXPECT_EQ(Files.BMPDir, ProgramFolder() + "*.png");
    EXPECT_EQ(Files.DLLDir, ProgramFolder() + "*.dll");
    // A key the file lacks keeps that default too.
    ASSERT_TRUE(ReadPathsIni(SettingsFileOf("S1PDir=/x/*.s1p\r\n")));
    EXPECT_EQ(Files.S1PDir, "/x/*.s1p");
    EXPECT_EQ(Files.S2PDir, ProgramFolder() + "*.s2p");
}

}  // namespace
}  // namespace quib
