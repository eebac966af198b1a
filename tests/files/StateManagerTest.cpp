// The state manager's engine: which states a folder holds and their comments (archives read in
// memory), which files belong to a state, and renaming, packing and unpacking that touch those
// files only.
#include "files/StateManager.h"

#include "core/Archives.h"
#include "tests/support/RawZip.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace quib;
namespace fs = std::filesystem;

namespace {

class StateFolder : public ::testing::Test {
protected:
    void SetUp() override {
        F = Dir.path().toStdString() + "/";
        Write("bench.bck_qucom", "x=1\r\nIStateComment=on the bench\r\ny=2\r\n");
        Write("bench.bck_quib", "QUIB.ini copy");
        Write("bench.model.jpg.bck_optjpg", "picture");
        Write("bench.mylib.bck_dll_cal", "library calibration");
        Write("bench.s2p", "a measurement, no part of the state");
        Write("bench.a.bck_qucom", "IStateComment=another state\r\n");
        Write("plain.bck_qucom", "no comment here\r\n");
        ASSERT_NO_FATAL_FAILURE(test::WriteRawZip(F + "filter.zis", {{"filter.bck_qucom", "IStateComment=Disp.State: zipped\r\n"},
                                                                     {"filter.bck_quib", "ini"}}));
        ASSERT_NO_FATAL_FAILURE(test::WriteRawZip(F + "renamed.zis", {{"original.bck_qucom", "IStateComment=x\r\n"}}));
    }
    void Write(const std::string& name, const std::string& bytes) { test::WriteFileBytes(F + name, bytes); }
    bool Exists(const std::string& name) const { return fs::exists(F + name); }
    std::vector<std::string> Listed(int32_t kind, const std::string& filter = "*") const {
        std::vector<std::string> names;
        for (const TStateRow& r : ListStates(F, filter, kind)) names.push_back(r.FileName);
        return names;
    }
    QTemporaryDir Dir;
    std::string F;
};

TEST_F(StateFolder, ListsStatesWithComments) {
    // An archive whose main copy carries another name is no state.
    EXPECT_EQ(Listed(0), (std::vector<std::string>{"bench.a.bck_qucom", "bench.bck_qucom", "plain.bck_qucom", "filter.zis"}));
    EXPECT_EQ(Listed(1), std::vector<std::string>{"filter.zis"});
    EXPECT_EQ(Listed(2, "b*"), (std::vector<std::string>{"bench.a.bck_qucom", "bench.bck_qucom"}));
    const std::vector<TStateRow> rows = ListStates(F, "*", 0);
    EXPECT_EQ(rows[1].Texts[0], "bench");
    EXPECT_EQ(rows[1].Texts[1], "bck_qucom");
    EXPECT_EQ(rows[1].Texts[3], "on the bench");
    EXPECT_NE(rows[1].Texts[2], "-");
    EXPECT_EQ(rows[2].Texts[3], "-");
    EXPECT_EQ(rows[3].Texts[3], "Disp.State: zipped");  // the mark of a display state shows here
    // Listing unpacks nothing.
    EXPECT_FALSE(Exists("filter.bck_qucom"));
}

TEST_F(StateFolder, FilesOfAState) {
    EXPECT_EQ(StateOwnFiles(F, "bench", false),
              (std::vector<std::string>{"bench.bck_qucom", "bench.bck_quib", "bench.model.jpg.bck_optjpg", "bench.mylib.bck_dll_cal"}));
    EXPECT_EQ(StateOwnFiles(F, "filter", true), std::vector<std::string>{"filter.zis"});
    EXPECT_FALSE(IsStateOwnFile("bench", "bench.s2p"));
    EXPECT_FALSE(IsStateOwnFile("bench", "bench.a.bck_qucom"));
    EXPECT_FALSE(IsStateOwnFile("bench", "benchmark.bck_qucom"));
}

TEST_F(StateFolder, RenameTakesEveryCopyAndRefusesATakenName) {
    std::string error;
    EXPECT_FALSE(RenameStateFiles(F, "bench", "plain", error));
    EXPECT_EQ(error, "State plain already exists.");
    EXPECT_TRUE(Exists("bench.bck_qucom"));
    error.clear();
    EXPECT_FALSE(RenameStateFiles(F, "bench", "../elsewhere", error));
    ASSERT_TRUE(RenameStateFiles(F, "bench", "lab", error)) << error;
    EXPECT_TRUE(Exists("lab.bck_qucom") && Exists("lab.bck_quib") && Exists("lab.mylib.bck_dll_cal") &&
                Exists("lab.model.jpg.bck_optjpg"));
    EXPECT_FALSE(Exists("bench.bck_qucom"));
    EXPECT_TRUE(Exists("bench.s2p") && Exists("bench.a.bck_qucom"));
}

TEST_F(StateFolder, RenameAnArchive) {
    std::string error;
    ASSERT_TRUE(RenameStateArchive(F, "filter", "sieve", error)) << error;
    EXPECT_FALSE(Exists("filter.zis"));
    EXPECT_FALSE(Exists("sieve.bck_qucom"));  // nothing unpacked beside it
    std::string main;
    EXPECT_TRUE(ReadZipEntry(F + "sieve.zis", "sieve.bck_qucom", 1000, main));
    EXPECT_EQ(main, "IStateComment=Disp.State: zipped\r\n");
    EXPECT_TRUE(ReadZipEntry(F + "sieve.zis", "sieve.bck_quib", 1000, main));
}

TEST_F(StateFolder, ZipAndUnzipKeepTheStateWhole) {
    std::string error;
    ASSERT_TRUE(ZipState(F, "bench", error)) << error;
    std::string bytes;
    EXPECT_TRUE(ReadZipEntry(F + "bench.zis", "bench.mylib.bck_dll_cal", 1000, bytes));
    EXPECT_FALSE(ReadZipEntry(F + "bench.zis", "bench.s2p", 1000, bytes));
    for (const std::string& f : StateOwnFiles(F, "bench", false)) fs::remove(F + f);
    ASSERT_TRUE(UnzipStateArchive(F + "bench.zis", error)) << error;
    EXPECT_EQ(test::ReadFileBytes(F + "bench.bck_quib"), "QUIB.ini copy");
    EXPECT_EQ(test::ReadFileBytes(F + "bench.mylib.bck_dll_cal"), "library calibration");
}

TEST_F(StateFolder, HostileArchivesAreNotUnpacked) {
    ASSERT_NO_FATAL_FAILURE(test::WriteRawZip(F + "evil.zis", {{"evil.bck_qucom", "IStateComment=x\r\n"},
                                                                 {"../evil.bck_quib", "escape"}}));
    ASSERT_NO_FATAL_FAILURE(test::WriteRawZip(F + "foreign.zis", {{"foreign.bck_qucom", "IStateComment=x\r\n"},
                                                                    {"bench.bck_quib", "overwrites another state"}}));
    std::string error;
    EXPECT_FALSE(UnzipStateArchive(F + "evil.zis", error));
    EXPECT_FALSE(fs::exists(fs::path(F).parent_path().parent_path() / "evil.bck_quib"));
    EXPECT_FALSE(Exists("evil.bck_qucom"));
    ASSERT_TRUE(UnzipStateArchive(F + "foreign.zis", error)) << error;
    EXPECT_TRUE(Exists("foreign.bck_qucom"));
    EXPECT_EQ(test::ReadFileBytes(F + "bench.bck_quib"), "QUIB.ini copy");  // not another state's file
}

TEST_F(StateFolder, TypedNames) {
    struct Case { std::string text; TStateChoice::TKind kind; std::string nameFilter, extFilter; } cases[] = {
        {"*.zis", TStateChoice::Filter, "*", ".zis"},
        {"bench.bck_qucom", TStateChoice::OpenUnpacked, "bench", ".bck_qucom"},
        {"filter.zis", TStateChoice::OpenArchive, "filter", ".zis"},
        {"b*", TStateChoice::Filter, "b*", ".*"},
        {"", TStateChoice::Filter, "*", ".*"},
        {"bench.s2p", TStateChoice::Filter, "bench", ".s2p"},
    };
    for (const Case& c : cases) {
        const TStateChoice choice = ChooseStateName(c.text, F);
        EXPECT_EQ(choice.Kind, c.kind) << c.text;
        EXPECT_EQ(choice.NameFilter, c.nameFilter) << c.text;
        EXPECT_EQ(choice.ExtFilter, c.extFilter) << c.text;
    }
    EXPECT_EQ(ChooseStateName(F + "filter.zis", "/").File, F + "filter.zis");
}

}  // namespace
