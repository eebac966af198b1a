// The GPIB tool's script lines and settings file: what a line does, how answers are cut and read,
// and GPIB.ini read back, also when damaged.
#include "files/GPIBScript.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

TEST(GPIBScript, LinesAreCutAtComments) {
    struct Case { const char* line; const char* prepared; } cases[] = {
        {"CURV? // read curve", "CURV?"},
        {"   ++ADDR 16   ", "++ADDR 16"},
        {"MEAS /* a // b */ x", "MEAS"},
        {"// only a comment", ""},
        {"\t++AUTO 1", "\t++AUTO 1"},  // only blanks are removed in front
    };
    for (const Case& c : cases) EXPECT_EQ(PrepareGPIBLine(c.line), c.prepared) << c.line;
}

TEST(GPIBScript, CommandsOfTheLanguage) {
    using K = TGPIBCommandKind;
    // The last two fields belong together: valid is true just where a usable number was read, and
    // ms is 0 otherwise. The timeout is given in seconds and the delay in milliseconds, so ">>T 5"
    // gives 5000 while ">>D 20" stays 20. A timeout of 0.0001 s would be 0.1 ms and comes out as
    // 1, not 0.
    struct Case { const char* line; K kind; const char* text; const char* command; const char* prefix; int ms; bool valid; } cases[] = {
        {"", K::Empty, "", "", "", 0, false},
        {"++ADDR 5", K::Adapter, "++ADDR 5", "", "", 0, false},
        {">>CLS", K::ClearImport, "", "", "", 0, false},
        {">>cld", K::ClearDebug, "", "", "", 0, false},
        {">>Cnn", K::Correct, "", "", "", 0, false},
        {">>I Plot1", K::Import, "Plot1", "", "", 0, false},
        {">>W *IDN? AB", K::Wait, "", "*IDN?", "AB", 0, false},
        {">>W *IDN? AB CD", K::Wait, "", "*IDN?", "AB CD", 0, false},
        {">>W *IDN?", K::Wait, "", "*IDN?", "", 0, false},
        {">>WN FREQ?", K::WaitNumber, "", "FREQ?", "", 0, false},
        {">>START", K::Start, "", "", "", 0, false},
        {">>STOP", K::Stop, "", "", "", 0, false},
        {">>T 5", K::Timeout, "", "", "", 5000, true},
        {">>T 0.0001", K::Timeout, "", "", "", 1, true},
        {">>T x", K::Timeout, "", "", "", 0, false},
        {">>D 20", K::Delay, "", "", "", 20, true},
        {">>D 1e12", K::Delay, "", "", "", 0, false},  // days of waiting: a typing error
        {">>FOO", K::SyntaxError, "", "", "", 0, false},
    };
    for (const Case& c : cases) {
        const TGPIBCommand cmd = ParseGPIBLine(c.line);
        // All fields are compared for every row, so a command that fills a field belonging to
        // another kind fails as well.
        EXPECT_EQ(cmd.Kind, c.kind) << c.line;
        EXPECT_EQ(cmd.Text, c.text) << c.line;
        EXPECT_EQ(cmd.Command, c.command) << c.line;
        EXPECT_EQ(cmd.Prefix, c.prefix) << c.line;
        EXPECT_EQ(cmd.Milliseconds, c.ms) << c.line;
        EXPECT_EQ(cmd.NumberValid, c.valid) << c.line;
    }
}

TEST(GPIBScript, AnswersAsNumbers) {
    // Blanks and the carriage return around a number do not matter. Text without a number, and an
    // empty answer, give -1.
    EXPECT_EQ(GPIBAnswerNumber("1.5E6\r"), 1.5e6);
    EXPECT_EQ(GPIBAnswerNumber(" 42 "), 42);
    EXPECT_EQ(GPIBAnswerNumber("no number"), -1);
    EXPECT_EQ(GPIBAnswerNumber(""), -1);
}

TEST(GPIBScript, PacketsEndAtLineFeeds) {
    std::string pending;
    // The line feed ends the packet and is dropped, but the carriage return before it stays. The
    // "2" behind it waits in pending for the next call.
    EXPECT_EQ(TakeGPIBPackets(pending, "AB,1\r\n2"), std::vector<std::string>{"AB,1\r"});
    EXPECT_EQ(pending, "2");
    // The waiting "2" is put before the new text: "23\n\n" gives "23" and then an empty packet for
    // the second line feed.
    EXPECT_EQ(TakeGPIBPackets(pending, "3\n\n"), (std::vector<std::string>{"23", ""}));
    // An instrument that never ends its line cannot grow the buffer without end.
    std::string endless;
    const std::vector<std::string> cut = TakeGPIBPackets(endless, std::string(MaxGPIBPendingBytes + 10, 'x'));
    // The test must stop here if nothing was cut, because cut[0] is read next.
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size(), MaxGPIBPendingBytes);
    EXPECT_EQ(endless.size(), 10u);
}

TEST(GPIBSettingsFile, WrittenAndReadBack) {
    TGPIBSettings s;
    s.Port = "/dev/ttyUSB1";
    s.PortCombos = {0, 11, 3, 0, 2};
    s.Left = 10;
    s.Top = 20;
    s.Height = 300;
    s.Width = 400;
    s.Page = 3;
    s.FilterShow = 5;
    s.FilterType = 255;
    // The middle list is empty on purpose: it must keep its place, or the third list would come
    // back as the second.
    s.Lists = {{{"++ADDR 9", ">>W *IDN? X"}, {}, {"one"}}};
    s.Debug = false;
    const std::string text = GPIBSettingsText(s);
    // The port is 12 characters long, and the carriage return and line feed make 14.
    EXPECT_EQ(text.substr(0, 14), "/dev/ttyUSB1\r\n");
    TGPIBSettings back;
    ASSERT_TRUE(ParseGPIBSettings(text, back));
    EXPECT_EQ(back.Port, s.Port);
    EXPECT_EQ(back.PortCombos, s.PortCombos);
    EXPECT_EQ(back.Width, 400);
    EXPECT_EQ(back.Page, 3);
    EXPECT_EQ(back.FilterShow, 5);
    EXPECT_EQ(back.Lists, s.Lists);
    EXPECT_FALSE(back.Debug);
}

TEST(GPIBSettingsFile, DamagedFilesKeepWhatWasReadBefore) {
    // The lines are the port, five port settings, left, top, height, width, page, the two filters
    // and then the lists. "wide" stands where the height belongs, so the width is still 0, while
    // the later rows already have width 4. A fresh object has two lines in its first list, as the
    // empty file shows.
    struct Case { const char* what; std::string text; bool ok; int32_t width; uint8_t show; size_t list0; } cases[] = {
        {"word for a number", "COM3\n0\n11\n3\n0\n0\n1\n2\nwide\n", false, 0, 255, 2},
        {"filter above 255", "COM3\n0\n11\n3\n0\n0\n1\n2\n3\n4\n0\n300\n", false, 4, 255, 2},
        {"filter 0 is all", "COM3\n0\n11\n3\n0\n0\n1\n2\n3\n4\n0\n0\n", true, 4, 255, 2},
        {"huge list count", "COM3\n0\n11\n3\n0\n0\n1\n2\n3\n4\n0\n1\n1\n999999999\n", false, 4, 1, 2},
        {"list cut short", "COM3\n0\n11\n3\n0\n0\n1\n2\n3\n4\n0\n1\n1\n3\na\nb", true, 4, 1, 2},
        {"empty file", "", true, 0, 255, 2},
    };
    for (const Case& c : cases) {
        TGPIBSettings s;
        std::string error;
        EXPECT_EQ(ParseGPIBSettings(c.text, s, &error), c.ok) << c.what;
        // The error text must be filled exactly when the parser returns false.
        EXPECT_EQ(error.empty(), c.ok) << c.what;
        EXPECT_EQ(s.Width, c.width) << c.what;
        EXPECT_EQ(s.FilterShow, c.show) << c.what;
        EXPECT_EQ(s.Lists[0].size(), c.list0) << c.what;
    }
}

}  // namespace
