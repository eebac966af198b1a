#include "core/TextFiles.h"

#include "state/CoreState.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <cctype>
#include <sstream>
#include <thread>

using namespace quib;

namespace {

class TextFilesTest : public ::testing::Test {
protected:
    void SetUp() override { Core.Reset(); }
    void TearDown() override { Core.Reset(); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = Dir.path().toStdString() + "/" + name;
        test::WriteFileBytes(path, bytes);
        return path;
    }

    QTemporaryDir Dir;
};

// Skips `lines` lines so the file stands where a caller that read them would stand.
void SkipLines(TTextFile& f, int lines) {
    for (int i = 0; i < lines; ++i) f.ReadLine();
}

}  // namespace

TEST_F(TextFilesTest, LinesReadAlikeFromCrLfAndLfFiles) {
    for (const std::string& eol : {std::string("\r\n"), std::string("\n")}) {
        TTextFile f;
        ASSERT_TRUE(f.Open(Write("t.txt", "A=1" + eol + eol + "\xE4\xF6=\xDF" + eol + "last")));
        EXPECT_EQ(f.ReadLine(), "A=1");
        EXPECT_EQ(f.ReadLine(), "");
        EXPECT_EQ(f.ReadLine(), "\xE4\xF6=\xDF");  // Windows-1252 bytes pass through
        EXPECT_FALSE(f.Eof());
        EXPECT_EQ(f.ReadLine(), "last");           // a last line without line end
        EXPECT_TRUE(f.Eof());
        EXPECT_EQ(f.ReadLine(), "");               // reading at the end gives empty text
    }
}

// A bounded read keeps the head of a long line, passes over its rest and says so; a line that
// fits reads as ReadLine reads it, its CR LF or CR line end included.
TEST_F(TextFilesTest, BoundedLinesKeepTheirHeadAndSkipTheRest) {
    const std::string longLine(3 * 64 * 1024 + 5, '\0');  // longer than the file's read buffer
    TTextFile f;
    ASSERT_TRUE(f.Open(Write("long.txt", "abcd\r\n" + longLine + "\nabcde\r\nxy" + std::string(1, '\r'))));
    std::string line = "old";
    EXPECT_TRUE(f.ReadLineBounded(line, 4));
    EXPECT_EQ(line, "abcd") << "the CR of the line end does not count";
    EXPECT_FALSE(f.ReadLineBounded(line, 10));
    EXPECT_EQ(line, std::string(10, '\0'));
    EXPECT_FALSE(f.ReadLineBounded(line, 4));
    EXPECT_EQ(line, "abcd") << "the next line starts after the long one";
    EXPECT_TRUE(f.ReadLineBounded(line, 4));
    EXPECT_EQ(line, "xy");
    EXPECT_TRUE(f.Eof());
}

TEST_F(TextFilesTest, KeySearchFollowsThePositionAndWrapsOnce) {
    const std::string path = Write("abc.ini", "A=1\r\nB=2\r\nC=3\r\n");
    TTextFile f;
    ASSERT_TRUE(f.Open(path));
    SkipLines(f, 2);
    std::string value = "default";
    EXPECT_TRUE(ReadKeyString(f, "A=", value));  // wraps once to the start
    EXPECT_EQ(value, "1");
    EXPECT_EQ(f.Position(), 5);                  // after the matched line

    value = "default";
    EXPECT_FALSE(ReadKeyString(f, "D=", value));
    EXPECT_EQ(value, "default");
    EXPECT_EQ(f.Position(), 0);                  // rewound after two passes

    SkipLines(f, 3);                             // at the end: the next search starts over
    EXPECT_TRUE(ReadKeyString(f, "B=", value));
    EXPECT_EQ(value, "2");
}

TEST_F(TextFilesTest, KeyInsideAnEarlierLineAnswersFirst) {
    TTextFile f;
    ASSERT_TRUE(f.Open(Write("mult.ini", "DDS1Mult=5\nMult=7\nXNote=Points=3\n")));
    int32_t v = 0;
    EXPECT_TRUE(ReadKeyInteger(f, "Mult=", v));
    EXPECT_EQ(v, 5);  // contained in "DDS1Mult=", which comes first
    EXPECT_TRUE(ReadKeyInteger(f, "Mult=", v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(ReadKeyInteger(f, "Points=", v));  // text before the key is ignored
    EXPECT_EQ(v, 3);
    std::string s = "kept";
    EXPECT_FALSE(ReadKeyString(f, "", s));  // an empty key is found nowhere
    EXPECT_EQ(s, "kept");
}

TEST_F(TextFilesTest, LineStartKeysSkipTheirTextInsideOtherLines) {
    TTextFile f;
    ASSERT_TRUE(f.Open(Write("kit.ckf", "Comment=see Mult=9\nDDS1Mult=5\nMult=7\n")));
    int32_t v = 0;
    EXPECT_TRUE(ReadKeyInteger(f, "Mult=", v, TKeyMatch::LineStart));
    EXPECT_EQ(v, 7);
    // Wrapping to the start, too, passes the comment by.
    EXPECT_TRUE(ReadKeyInteger(f, "Mult=", v, TKeyMatch::LineStart));
    EXPECT_EQ(v, 7);
    double x = 1;
    EXPECT_FALSE(ReadKeyFloat(f, "ult=", x, TKeyMatch::LineStart));
    EXPECT_EQ(x, 1);
}

TEST_F(TextFilesTest, ValueIsTheRestOfTheLineUntrimmed) {
    TTextFile f;
    ASSERT_TRUE(f.Open(Write("v.ini", "Name= a b \r\nKey=x=y\r\n")));
    std::string s;
    EXPECT_TRUE(ReadKeyString(f, "Name=", s));
    EXPECT_EQ(s, " a b ");
    EXPECT_TRUE(ReadKeyString(f, "=", s));  // the first occurrence of the key counts
    EXPECT_EQ(s, "x=y");
}

TEST_F(TextFilesTest, IntegerReadConvertsWholeTextOrTakesItsLeadingDigits) {
    struct Case { std::string line; bool ok; int32_t expected; } cases[] = {
        {"Points=12", true, 12},
        {"Points= 12", true, 12},       // leading blanks are skipped
        {"Points=$1F", true, 31},
        {"Points=0x10", true, 16},
        {"Points=-12", true, -12},
        // A text that does not convert whole fails, yet its leading digits are taken, without
        // the sign; no digits at all give 0.
        {"Points=12 ", false, 12},      // not even a trailing blank may follow
        {"Points=12ab", false, 12},
        {"Points=-12 ", false, 12},
        {"Points=$1G", false, 1},
        {"Points=abc", false, 0},
        {"Points=", false, 0},
        {"Points=-", false, 0},
        // Beyond the 32-bit range: the digits before the one that leaves it.
        {"Points=2147483648", false, 214748364},
        {"Other=5", false, 99},         // missing key: the value stays
    };
    for (const auto& c : cases) {
        TTextFile f;
        ASSERT_TRUE(f.Open(Write("i.ini", c.line + "\r\n")));
        int32_t v = 99;
        EXPECT_EQ(ReadKeyInteger(f, "Points=", v), c.ok) << c.line;
        EXPECT_EQ(v, c.expected) << c.line;
        // The one-pass reader converts the same way.
        TTextFile g;
        ASSERT_TRUE(g.Open(Write("i.ini", c.line + "\r\n")));
        int32_t w = 99;
        EXPECT_EQ(ReadKeyIntegerPass(g, "Points=", w), c.ok) << c.line;
        EXPECT_EQ(w, c.expected) << c.line;
    }
}

TEST_F(TextFilesTest, FloatReadUsesThePointOnly) {
    struct Case { std::string line; bool ok; double expected; } cases[] = {
        {"F=1.5E+06", true, 1.5e6},
        {"F= -2.5e-3 ", true, -2.5e-3},
        {"F=1,5", false, 7},
        {"F=", false, 7},
    };
    for (const auto& c : cases) {
        TTextFile f;
        ASSERT_TRUE(f.Open(Write("f.ini", c.line + "\n")));
        double v = 7;
        EXPECT_EQ(ReadKeyFloat(f, "F=", v), c.ok) << c.line;
        EXPECT_DOUBLE_EQ(v, c.expected) << c.line;
    }
}

TEST_F(TextFilesTest, OnePassVariantStopsAtTheEnd) {
    TTextFile f;
    ASSERT_TRUE(f.Open(Write("p.ini", "A=1\nB=2\n")));
    SkipLines(f, 1);
    std::string s;
    EXPECT_FALSE(ReadKeyStringPass(f, "A=", s));  // behind the position: one pass misses it
    EXPECT_EQ(f.Position(), 0);
    EXPECT_TRUE(ReadKeyStringPass(f, "A=", s));
    EXPECT_EQ(s, "1");
}

TEST_F(TextFilesTest, CheckFileExistsNeedsAReadableFile) {
    EXPECT_FALSE(CheckFileExists(""));
    EXPECT_FALSE(CheckFileExists(Dir.path().toStdString()));  // a folder is no file
    EXPECT_FALSE(CheckFileExists(Dir.path().toStdString() + "/missing"));
    EXPECT_TRUE(CheckFileExists(Write("e.txt", "")));

    TTextFile f;
    EXPECT_FALSE(OpenTextFile(f, Dir.path().toStdString() + "/missing"));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(OpenTextFile(f, Write("g.txt", "x\n")));
    EXPECT_EQ(f.ReadLine(), "x");

    // A pipe without a writer neither blocks the check nor opens as a text file.
    const std::string fifo = Dir.path().toStdString() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CheckFileExists(fifo);
    EXPECT_FALSE(OpenTextFile(f, fifo));
}

TEST_F(TextFilesTest, AppendLineToFileCreatesAndAppendsWithCrLf) {
    const std::string path = Dir.path().toStdString() + "/log.txt";
    AppendLineToFile(path, "one");
    AppendLineToFile(path, "two");
    EXPECT_EQ(test::ReadFileBytes(path), "one\r\ntwo\r\n");
    AppendLineToFile(Dir.path().toStdString() + "/no/such/folder/x", "lost");  // swallowed
}

TEST_F(TextFilesTest, StatisticsLinesCarryTimeAndTextAndDoNotInterleave) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i) AppendStatisticsLine("writer " + std::to_string(t));
        });
    for (auto& w : writers) w.join();

    // "<date> hh:nn:ss.zzz  writer N" with CR LF
    auto wellFormed = [](const std::string& line) {
        const size_t end = line.size();
        if (end < 25 || line[end - 1] != '\r') return false;
        const std::string time = line.substr(end - 23, 14), tail = line.substr(end - 9);
        const std::string shape = "dd:dd:dd.ddd  ";
        for (size_t i = 0; i < shape.size(); ++i)
            if (shape[i] == 'd' ? !std::isdigit((unsigned char)time[i]) : time[i] != shape[i]) return false;
        return line[end - 24] == ' ' && tail.substr(0, 7) == "writer " && tail[7] >= '0' && tail[7] <= '3';
    };
    std::istringstream lines(test::ReadFileBytes(ProgramFolder() + "statistics"));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_TRUE(wellFormed(line)) << line;
    EXPECT_EQ(count, 200);
}

TEST_F(TextFilesTest, FloatRowsSkipCommentsAndSpanLines) {
    TTextFile f;
    ASSERT_TRUE(f.Open(Write("rows.s2p", "! comment\r\n[Data]\r\n\r\n1.0 2.0\r\n3.0\r\n"
                                          "4,5 \"5.5\" 6 99 99\r\n7 8 9\r\n! trailing comment\r\n")));
    TFloatRow v{};
    ASSERT_TRUE(ReadFloatRow(f, v, 2));
    EXPECT_EQ((std::vector<double>{v[0], v[1], v[2]}), (std::vector<double>{1, 2, 3}));
    ASSERT_TRUE(ReadFloatRow(f, v, 2));  // decimal comma and a quoted token; the rest is ignored
    EXPECT_EQ((std::vector<double>{v[0], v[1], v[2]}), (std::vector<double>{4.5, 5.5, 6}));
    ASSERT_TRUE(ReadFloatRow(f, v, 2));  // starts on the next line
    EXPECT_EQ((std::vector<double>{v[0], v[1], v[2]}), (std::vector<double>{7, 8, 9}));
    EXPECT_FALSE(ReadFloatRow(f, v, 2));  // only a comment is left
}

// A "!" anywhere starts a comment to the end of its line, and lines with nothing but blanks and
// a comment are passed over inside a row as well: rows of three-port files span three lines,
// and other programs put their notes between and after them.
TEST_F(TextFilesTest, FloatRowsGoOnOverCommentsInsideThem) {
    struct Case {
        std::string what, content;
    } cases[] = {
        {"a comment line inside the row", "1 2\n! c\n3\n"},
        {"an indented comment line and a blank line inside the row", "1 2\n   ! c\n\n\t\n3\n"},
        {"comments after the numbers of each line", "1 2 ! c1\n3 ! c2\n"},
        {"a comment right after a number", "1!c\n2 3\n"},
        {"an indented comment line before the row", "\t! c\n  ! d\n1 2 3\n"},
    };
    for (const Case& c : cases) {
        TTextFile f;
        ASSERT_TRUE(f.Open(Write("c.dat", c.content + "4 5 6\n")));
        TFloatRow v{};
        ASSERT_TRUE(ReadFloatRow(f, v, 2)) << c.what;
        EXPECT_EQ((std::vector<double>{v[0], v[1], v[2]}), (std::vector<double>{1, 2, 3})) << c.what;
        ASSERT_TRUE(ReadFloatRow(f, v, 2)) << c.what << ": the next row";
        EXPECT_EQ(v[0], 4) << c.what;
    }
}

TEST_F(TextFilesTest, FloatRowFailures) {
    struct Case { std::string content; int n; } cases[] = {
        {"1 2\n", 2},           // the file ends inside the row
        {"1 2\n! c\n", 2},      // with only a comment after its start
        {"1 x 3\n", 2},         // not a number
        {"1 2\n[End]\n3\n", 2}, // a section line inside the row
        {std::string(40, '1').replace(1, 38, " 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 ") + "\n", 19},  // 20 values
        {"", 0},
        {"1 2 3" + std::string(MaxDataLineBytes, ' ') + "\n", 2},  // a line longer than any row's
        {"1 2\n" + std::string(MaxDataLineBytes + 1, ' ') + "3\n", 2},
    };
    for (const auto& c : cases) {
        TTextFile f;
        ASSERT_TRUE(f.Open(Write("bad.dat", c.content)));
        TFloatRow v{};
        EXPECT_FALSE(ReadFloatRow(f, v, c.n)) << c.content;
    }
    TTextFile f;
    ASSERT_TRUE(f.Open(Write("max.dat", "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18\n")));
    TFloatRow v{};
    EXPECT_TRUE(ReadFloatRow(f, v, 18));  // 19 values is the most
    EXPECT_EQ(v[18], 18);
}

TEST_F(TextFilesTest, TheVersionInfoCheckBeeps) {
    const int64_t before = ErrorBeepCount();
    CheckFileExists(Dir.path().toStdString() + "/tmp/VersionInfo.txt");
    EXPECT_EQ(ErrorBeepCount(), before + 1);
    CheckFileExists(Dir.path().toStdString() + "/tmp/other.txt");
    EXPECT_EQ(ErrorBeepCount(), before + 1);
}
