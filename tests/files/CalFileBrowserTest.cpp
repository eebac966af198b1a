// The calibration file browser's engine: the head of each file decoded without its readings,
// the columns it shows, their sort order and what a typed name does.
#include "files/CalFileBrowser.h"

#include "files/CalFile.h"
#include "tests/files/CalFileSample.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>

#include <filesystem>

#include <gtest/gtest.h>

using namespace quib;

namespace {

class CalBrowserFolder : public ::testing::Test {
protected:
    std::string Folder() const { return Dir.path().toStdString() + "/"; }
    void Write(const std::string& name, const std::string& bytes) const { test::WriteFileBytes(Folder() + name, bytes); }
    QTemporaryDir Dir;
};

TEST_F(CalBrowserFolder, HeadOfEveryVersionIsDecoded) {
    struct Case { const char* fixture; int32_t version; const char* comment; } cases[] = {
        {"version0.cal", 0, "-"}, {"version1.cal", 1, "-"}, {"version3.cal", 3, "-"},
        {"version4.cal", 4, nullptr}, {"version9.cal", 9, nullptr}, {"golden-v10.cal", 10, nullptr},
    };
    for (const Case& c : cases) {
        Write("x.cal", test::CalFixture(c.fixture));
        TCalInfo info;
        ReadCalInfo(Folder() + "x.cal", info);
        ASSERT_TRUE(info.Complete) << c.fixture;
        EXPECT_EQ(info.Version, c.version) << c.fixture;
        if (c.comment) EXPECT_EQ(info.Comment, c.comment) << c.fixture;
        // Each reads the same head as the whole reader.
        TCalFile whole;
        ASSERT_TRUE(ParseCalFile(test::CalFixture(c.fixture), whole).Complete) << c.fixture;
        EXPECT_EQ(info.NPoints, whole.NumPoints) << c.fixture;
        EXPECT_EQ(info.FwdDataStatus, int32_t(whole.Directions[0].Measured)) << c.fixture;
        EXPECT_EQ(info.PortExtMode, whole.PortExtMode) << c.fixture;
    }
}

TEST_F(CalBrowserFolder, OnlyCompleteHeadsAreListed) {
    const std::string golden = test::CalFixture("golden-v10.cal");
    Write("good.cal", golden);
    // The readings are not read: a file broken after its forward status line is still listed.
    Write("late-damage.cal", golden.substr(0, golden.size() / 2) + "garbage\r\n");
    Write("early-damage.cal", golden.substr(0, 40));
    Write("notes.txt", "just some text\r\n");
    Write("other.bak", golden);
    std::vector<std::string> names;
    for (const TCalFileRow& r : ListCalFiles(Folder(), "*.*", false, 3, 0, 2)) names.push_back(r.FileName);
    EXPECT_EQ(names, (std::vector<std::string>{"good.cal", "late-damage.cal", "other.bak"}));
    EXPECT_EQ(ListCalFiles(Folder(), "*.cal", false, 3, 0, 2).size(), 2u);
    // The mode filter compares the raw type and the mode.
    EXPECT_EQ(ListCalFiles(Folder(), "*.cal", true, 3, 0, 2).size(), 2u);
    EXPECT_TRUE(ListCalFiles(Folder(), "*.cal", true, 3, 1, 2).empty());
    EXPECT_TRUE(ListCalFiles(Folder(), "*.cal", true, 2, 0, 2).empty());
}

TEST_F(CalBrowserFolder, RowTexts) {
    TCalFile f = test::SampleCalFile();
    f.Comment = "bench";
    f.PortExtOn = true;
    f.PortExtMode = 0;
    f.PortExtDelay1 = 12.345e-12;
    f.PortExtDelay2 = 0;
    Write("sample.cal", FormatCalFile(f));
    const std::vector<TCalFileRow> rows = ListCalFiles(Folder(), "*.cal", false, 0, 0, 2);
    ASSERT_EQ(rows.size(), 1u);
    const auto& t = rows[0].Texts;
    EXPECT_EQ(t[0], "sample");
    EXPECT_EQ(t[1], "cal");
    EXPECT_NE(t[2], "-");
    EXPECT_EQ(t[3], "QUIB (QUIB 3)");
    EXPECT_EQ(t[4], "   1.000 MHz");
    EXPECT_EQ(t[5], "   3.000 MHz");
    EXPECT_EQ(t[6], "3");
    EXPECT_EQ(t[8], "12.3ps / 0ys");
    EXPECT_EQ(t[9], "10");
    EXPECT_EQ(t[10], "bench");
}

TEST(CalBrowserColumns, ModeStandardsAndPortExtensions) {
    TCalInfo info;
    struct ModeCase { int32_t type, mode; const char* dll; const char* text; } modes[] = {
        {-5, 0, "myvna", "myvna.dll"}, {-1, 2, "", "QF6T-VNA"}, {0, 3, "", "SA (QUIB 1)"},
        {1, 1, "", "ext. bridge (QUIB 2.0)"}, {2, 4, "", "int. + ext. bridge (QUIB 2)"}, {5, 0, "", "QUIB ()"},
    };
    for (const ModeCase& c : modes) {
        info.InstType = c.type;
        info.Mode = c.mode;
        info.DLLName = c.dll;
        EXPECT_EQ(CalModeText(info), c.text) << c.type;
    }
    EXPECT_EQ(CalStandardsText(0), "       ");
    EXPECT_EQ(CalStandardsText(7), "SOL    ");
    EXPECT_EQ(CalStandardsText(8 | 32), "    TMI");
    EXPECT_EQ(CalStandardsText(16 | 0x10000), "   CT  ");
    info = TCalInfo{};
    EXPECT_EQ(CalPortExtensionText(info), "-");
    info.PortExtOn = true;
    EXPECT_EQ(CalPortExtensionText(info), "0ys / 0ys");
    info.PortExtMode = 1;
    EXPECT_EQ(CalPortExtensionText(info), "deemb. TL");
    info.PortExtEmbed = true;
    info.PortExtMode = 3;
    EXPECT_EQ(CalPortExtensionText(info), "emb. S-pars");
    info.PortExtMode = 9;
    EXPECT_EQ(CalPortExtensionText(info), "");
}

TEST(CalBrowserColumns, SortOrderByColumnKind) {
    const auto row = [](const char* name, const char* start, const char* points) {
        TCalFileRow r;
        r.Texts[0] = name;
        r.Texts[4] = start;
        r.Texts[6] = points;
        return r;
    };
    const TCalFileRow a = row("alpha", "   1.000 GHz", "201"), b = row("Beta", " 900.000 MHz", "99"),
                      c = row("gamma", "   2.000 MHz", "x");
    EXPECT_LT(CompareCalRows(a, b, 0), 0);  // without regard to case
    EXPECT_GT(CompareCalRows(a, b, 4), 0);  // 1 GHz above 900 MHz
    EXPECT_GT(CompareCalRows(a, b, 6), 0);  // 201 above 99, not as texts
    EXPECT_LT(CompareCalRows(c, b, 6), 0);  // no integer counts 0
    EXPECT_EQ(CompareCalRows(a, a, 4), 0);
}

TEST_F(CalBrowserFolder, TypedNames) {
    Write("abc.cal", "x");
    std::filesystem::create_directory(Folder() + "sub");
    struct Case { std::string text; TCalNameChoice::TKind kind; std::string name; std::string folder; } cases[] = {
        {"abc", TCalNameChoice::Complete, "abc.cal", Folder()},
        {"abc.", TCalNameChoice::Complete, "abc.cal", Folder()},
        {"abc.cal", TCalNameChoice::Open, Folder() + "abc.cal", Folder()},
        {"*.bak", TCalNameChoice::NewMask, "*.bak", Folder()},
        {"longer-than-eight.xyz", TCalNameChoice::NewMask, "longer-t", Folder()},
        {Folder() + "sub/", TCalNameChoice::Nothing, "", Folder() + "sub/"},
        {"", TCalNameChoice::Nothing, "", Folder()},
    };
    for (const Case& c : cases) {
        const TCalNameChoice choice = ChooseCalName(c.text, Folder(), "*.cal");
        EXPECT_EQ(choice.Kind, c.kind) << c.text;
        EXPECT_EQ(choice.Name, c.name) << c.text;
        EXPECT_EQ(choice.Folder, c.folder) << c.text;
    }
}

}  // namespace
