#include "calibration/KitFileInfo.h"

#include "core/ProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {

class KitFileInfo : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = ProgramFolder() + "kitinfo/";
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }
    std::string Folder;
};

TEST_F(KitFileInfo, ModelAndCommentWithTheirDefaults) {
    struct Case {
        std::string text;
        int32_t model;
        std::string comment;
    } cases[] = {
        {"CalStdComment=my kit\r\nCalStandardModel=0\r\n", 1, "my kit"},  // the file's 0 is the simple model
        {"CalStandardModel=1\r\n", 0, "-"},                                // and its 1 the ideal
        {"CalStandardModel=2\r\nCalStdComment=late\r\n", 2, "late"},
        {"CalStdType=X\r\n", -1, "-"},
        // A comment that holds another key's text is not read as that key.
        {"CalStdComment=has CalStandardModel=2 inside\r\n", -1, "has CalStandardModel=2 inside"},
    };
    for (const Case& c : cases) {
        WriteFileBytes(Folder + "k.ckf", c.text);
        TCalStdInfo info;
        ASSERT_TRUE(ReadKitInfo(Folder + "k.ckf", info));
        EXPECT_TRUE(info.Valid);
        EXPECT_EQ(info.Model, c.model) << c.text;
        EXPECT_EQ(info.Comment, c.comment) << c.text;
    }
    TCalStdInfo info;
    EXPECT_FALSE(ReadKitInfo(Folder + "missing.ckf", info));
    EXPECT_FALSE(info.Valid);
}

TEST_F(KitFileInfo, ListAndSort) {
    WriteFileBytes(Folder + "b.ckf", "CalStandardModel=2\r\nCalStdComment=Zeta\r\n");
    WriteFileBytes(Folder + "A.ckf", "CalStdComment=alpha\r\n");
    WriteFileBytes(Folder + "other.txt", "x");
    fs::create_directories(Folder + "dir.ckf");
    // a.ckf is the older one.
    fs::last_write_time(Folder + "A.ckf", fs::file_time_type::clock::now() - std::chrono::hours(48));
    std::vector<TKitFileEntry> list = ListKitFiles(Folder, "*.ckf");
    ASSERT_EQ(list.size(), 2u) << "folders and other files are not listed";
    EXPECT_EQ(list[0].Name, "A");
    EXPECT_EQ(list[0].Extension, "ckf");
    EXPECT_EQ(list[0].Model, "");
    EXPECT_EQ(list[1].Model, "arbitrary");
    EXPECT_NE(list[0].DateText, "-");
    EXPECT_LT(CompareKitEntries(list[0], list[1], 2), 0) << "dates compare as dates";
    EXPECT_LT(CompareKitEntries(list[0], list[1], 0), 0) << "names without regard to case";
    EXPECT_LT(CompareKitEntries(list[0], list[1], 4), 0) << "alpha before Zeta";
    EXPECT_LT(CompareKitEntries(list[0], list[1], 3), 0) << "'' before arbitrary";
    EXPECT_EQ(CompareKitEntries(list[0], list[0], 1), 0);
}

TEST_F(KitFileInfo, TypedNames) {
    WriteFileBytes(Folder + "kit.ckf", "CalStdType=X\r\n");
    fs::create_directories(Folder + "sub");
    struct Case {
        std::string typed;
        std::string folder, name;
        bool open;
        std::string mask;
    } cases[] = {
        {"kit", Folder, "kit.ckf", true, ""},
        {"kit.txt", Folder, "kit.ckf", true, ""},  // the kit's extension replaces another
        {"*", Folder, "*.ckf", false, "*.ckf"},
        {"a*", Folder, "a*.ckf", false, "a*.ckf"},
        {"abcdefghij*", Folder, "abcdefghij*.ckf", false, "abcdefgh"},
        {Folder + "sub/x", Folder + "sub/", "x.ckf", false, "x.ckf"},
        {"/no/such/folder/kit", Folder, "kit.ckf", true, ""},  // an unknown folder stays the old one
        {Folder + "sub/", Folder + "sub/", "", false, ""},
    };
    for (const Case& c : cases) {
        const TTypedKitName t = InterpretTypedKitName(c.typed, Folder);
        EXPECT_EQ(t.Folder, c.folder) << c.typed;
        EXPECT_EQ(t.Name, c.name) << c.typed;
        EXPECT_EQ(t.Open, c.open) << c.typed;
        EXPECT_EQ(t.Mask, c.mask) << c.typed;
    }
}

}  // namespace
