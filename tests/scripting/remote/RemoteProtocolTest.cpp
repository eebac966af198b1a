#include "scripting/remote/RemoteProtocol.h"

#include "measure/DataSpaces.h"
#include "state/CoreState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quib;

namespace {

std::string Bytes(const char* s, size_t n) { return std::string(s, n); }
std::string WithNul(const std::string& s) { return s + '\0'; }

// A sweep of Points from Start to Stop with the value of data space k (0..3) at index i set to
// (i + k / 10, -(i + 1)).
void SetSweep(int32_t type, int32_t points, double start, double stop) {
    Sweep.SweepType = type;
    Sweep.NumPoints = points;
    Sweep.FStart = start;
    Sweep.FStop = stop;
    AllocatePointArrays();
    for (int32_t i = 0; i < points; ++i) {
        Sweep.Frequencies[size_t(i)] = points > 1 ? start + (stop - start) * i / (points - 1) : start;
        for (int32_t space = 0; space < 4; ++space)
            Sweep.DataSpaces[size_t(space * points + i)] = {i + space / 10.0, -double(i + 1)};
    }
}

}  // namespace

TEST(TakeCommandLines, SplitsMergesAndStopsAtAnEmptyLine) {
    struct Case {
        std::vector<std::string> packets;  // received one after the other
        std::vector<std::string> lines;    // all lines taken
        std::string left;                  // what waits in the buffer afterwards
        char terminator;
    } cases[] = {
        {{"*idn?\n"}, {"*idn?"}, "", '\n'},
        {{Bytes("*idn?\0", 6)}, {"*idn?"}, "", '\0'},
        // two commands in one packet, both in order
        {{"stop\nsweep s21\n"}, {"stop", "sweep s21"}, "", '\n'},
        // one command in three packets
        {{"swe", "ep s", "21\n"}, {"sweep s21"}, "", '\n'},
        // an empty line ends the round: the sweep waits for the next packet
        {{"stop\n\nsweep s21\n"}, {"stop"}, "sweep s21\n", '\n'},
        {{"stop\n\nsweep s21\n", "x"}, {"stop", "sweep s21"}, "x", '\n'},
        // CR stays part of the line; the last terminator seen counts
        {{Bytes("a\r\nb\0", 5)}, {"a\r", "b"}, "", '\0'},
        {{"no end yet"}, {}, "no end yet", '#'},
    };
    for (const Case& c : cases) {
        TCommandBuffer buffer;
        char terminator = '#';
        std::vector<std::string> lines;
        for (const std::string& p : c.packets)
            for (std::string& line : TakeCommandLines(buffer, p, terminator).Lines) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.packets.front();
        EXPECT_EQ(buffer.Pending, c.left) << c.packets.front();
        EXPECT_EQ(terminator, c.terminator) << c.packets.front();
    }
    TCommandBuffer buffer;
    char terminator = 0;
    EXPECT_EQ(TakeCommandLines(buffer, Bytes("ab\0c\n", 5), terminator).LogText, "ab|c|");
}

// A line above the limit goes whole, wherever the packets split it: its tail must never run as
// a command of its own.
TEST(TakeCommandLines, OverlongLinesAreDroppedUpToTheirEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> packets;
        std::vector<std::string> lines;
        int32_t dropped;
    } cases[] = {
        {"tail in the next packet", {"aaaaaaaaaa", "writes1p x s11\nok\n"}, {"ok"}, 1},
        {"tail over several packets", {"aaaaaaaaaa", "aaaaaaaaaa", "bogus", Bytes("\0ok\0", 4)}, {"ok"}, 1},
        {"whole in one packet", {"123456789\nok\n"}, {"ok"}, 1},
        {"exactly at the limit", {"12345678\n"}, {"12345678"}, 0},
        {"open line held behind an empty one", {"x\n\n123456789", "tail\nok\n"}, {"x", "ok"}, 1},
        {"end right at the cut", {"123456789", "\nok\n"}, {"ok"}, 1},
    };
    for (const Case& c : cases) {
        TCommandBuffer buffer;
        buffer.MaxLine = 8;
        char terminator = 0;
        std::vector<std::string> lines;
        int32_t dropped = 0;
        for (const std::string& p : c.packets) {
            TCommandLines taken = TakeCommandLines(buffer, p, terminator);
            for (std::string& line : taken.Lines) lines.push_back(line);
            dropped += taken.Dropped;
            EXPECT_LE(buffer.Pending.size(), buffer.MaxLine) << c.name;
        }
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(dropped, c.dropped) << c.name;
    }
    // The default limit holds for a client that never ends its line.
    TCommandBuffer buffer;
    char terminator = 0;
    TakeCommandLines(buffer, std::string(MaxCommandBuffer + 1, 'x'), terminator);
    EXPECT_TRUE(buffer.Pending.empty());
}

// A web page can make a local browser send any port an HTTP request with a body of the page's
// choosing: the first line of a connection decides, and then nothing of it runs.
TEST(TakeCommandLines, AConnectionThatSpeaksHttpRunsNothing) {
    const std::string post =
        "POST / HTTP/1.1\r\nHost: 127.0.0.1:55555\r\nContent-Type: text/plain\r\nContent-Length: 27\r\n\r\n"
        "writes1p /any/path.s1p s11\n";
    struct Case {
        const char* name;
        std::vector<std::string> packets;
        bool http;
        std::vector<std::string> lines;
    } cases[] = {
        {"POST with a command as its body", {post}, true, {}},
        {"request line alone, body later", {"POST /x HTTP/1.1\r\n", "exitquib\n"}, true, {}},
        {"request line split over packets", {"PO", "ST / HTTP/1.1\r\nexitquib\n"}, true, {}},
        {"method in lower case", {"get / http/1.0\nexitquib\n"}, true, {}},
        {"method of its own", {"BREW /pot HTTP/1.1\r\n"}, true, {}},
        {"header line first", {"Host: localhost\r\nexitquib\n"}, true, {}},
        {"after an empty round", {"\n", "GET / HTTP/1.1\r\nexitquib\n"}, true, {}},
        // Commands, also ones with a colon or the word in a file name, are no HTTP.
        {"command", {"*idn?\n"}, false, {"*idn?"}},
        {"drive letter", {"writes1p c:\\data\\x.s1p s11\n"}, false, {"writes1p c:\\data\\x.s1p s11"}},
        {"folder named like the version", {"loadcal /HTTP/1.cal\n"}, false, {"loadcal /HTTP/1.cal"}},
        {"bare method word", {"get\n"}, false, {"get"}},
        // Only the first line decides: a client that has spoken the protocol is no browser.
        {"later line", {"*idn?\nPOST / HTTP/1.1\n"}, false, {"*idn?", "POST / HTTP/1.1"}},
    };
    for (const Case& c : cases) {
        TCommandBuffer buffer;
        char terminator = 0;
        bool http = false;
        std::vector<std::string> lines;
        for (const std::string& p : c.packets) {
            TCommandLines taken = TakeCommandLines(buffer, p, terminator);
            http = http || taken.Http;
            for (std::string& line : taken.Lines) lines.push_back(line);
            if (taken.Http) break;  // the server closes the connection here
        }
        EXPECT_EQ(http, c.http) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(RemoteWords, NextWordRestOfLineAndSpaces) {
    std::string s = "  Range\t1E6 My%20Cal.cal";
    std::string w;
    NextWord(s, w);
    EXPECT_EQ(w, "range");
    NextWord(s, w);
    EXPECT_EQ(w, "1e6");
    EXPECT_EQ(RestOfLine(s), "My%20Cal.cal");
    EXPECT_EQ(DecodeSpaces(RestOfLine(s)), "My Cal.cal");
    NextWord(s, w);
    NextWord(s, w);
    EXPECT_EQ(w, "");
    EXPECT_TRUE(IsBlank(" \t"));
    EXPECT_FALSE(IsBlank(" x"));
    std::string p = "file 10";
    PadString(p, '\0', 12);
    EXPECT_EQ(p, Bytes("file 10\0\0\0\0\0", 12));
    EXPECT_EQ(WinSockErrorText(10054), "Verbindung wurde getrennt!");
    EXPECT_EQ(WinSockErrorText(1), "Ein Unbekannter Fehler ist aufgetreten. [1]");
}

TEST(RemoteLog, DisconnectionNamesAddressThenHost) {
    EXPECT_EQ(DisconnectionLogLine("192.168.1.20", "bench-pc", 5025), "192.168.1.20  bench-pc disconnected from port 5025");
    EXPECT_EQ(DisconnectionLogLine("127.0.0.1", "", 5026), "127.0.0.1   disconnected from port 5026");
}

TEST(DataStream, SweepStartIsByteExact) {
    SetSweep(1, 3, 1e6, 3e6);
    EXPECT_EQ(SweepStartMessage(2), Bytes("sweep_start      3  1.000000E+006  3.000000E+006 33 \0", 53));
    // A listed sweep names its segments: 1..2 MHz with 3 points, then 5..6 MHz with 2.
    SetSweep(3, 5, 1e6, 6e6);
    Sweep.Frequencies = {1e6, 1.5e6, 2e6, 5e6, 6e6};
    Sweep.ListSegmentEnds = {2};
    EXPECT_EQ(SweepStartMessage(1), WithNul("sweep_start      5  1.000000E+006  6.000000E+006 19  2 "
                                            " 1.000000E+006  2.000000E+006      3 "
                                            " 5.000000E+006  6.000000E+006      2 "));
}

TEST(DataStream, DataPointAndEnds) {
    SetSweep(1, 3, 1e6, 3e6);
    std::string out;
    AppendDataPointMessage(out, 1);
    // S11 (space 1), S21 (0), S12 (2), S22 (3): (1.1, -1), (1, -1), (1.2, -1), (1.3, -1)
    // S11 (space 1), S21 (0), S12 (2), S22 (3) in that order, each value in 14 columns and a blank
    EXPECT_EQ(out, WithNul("data      1  2.000000E+006 "
                           " 1.100000E+000 -2.000000E+000  1.000000E+000 -2.000000E+000 "
                           " 1.200000E+000 -2.000000E+000  1.300000E+000 -2.000000E+000 "));
    EXPECT_EQ(SweepCompleteMessage(12), Bytes("sweep_complete 12\0", 18));
    EXPECT_EQ(SweepStoppedMessage, Bytes("sweep_stopped\0", 14));
}

TEST(RemoteListFile, HeaderUnitsAndColumns) {
    SetSweep(1, 2, 10.5e6, 20e6);
    Core.fUnit = 2;
    const std::string two = RemoteListFile(-1);
    EXPECT_EQ(two.substr(0, two.find("\r\n", 20) + 2), "! ListType=Lin\r\n# MHZ S RI R 50\r\n");
    // The frequency left-aligned in 12 columns, then the values; no blank after the last.
    EXPECT_EQ(two.substr(33), "10.5000000    0.1000000  -1.0000000   0.0000000  -1.0000000   0.2000000  -1.0000000"
                              "   0.3000000  -1.0000000\r\n"
                              "20.0000000    1.1000000  -2.0000000   1.0000000  -2.0000000   1.2000000  -2.0000000"
                              "   1.3000000  -2.0000000\r\n");
    Core.fUnit = 1;
    SetSweep(2, 1, 1e6, 1e6);
    EXPECT_EQ(RemoteListFile(0), "! ListType=Log\r\n# KHZ S RI R 50\r\n1000.0000000   0.0000000  -1.0000000 \r\n");
}

TEST(ScriptFileLines, DropsEmptyLinesAndLineEnds) {
    EXPECT_EQ(ScriptFileLines("a\r\n\r\n\nb x\nc"), (std::vector<std::string>{"a", "b x", "c"}));
    EXPECT_TRUE(ScriptFileLines("\n\r\n").empty());
}

TEST(WireMessages, RoundTripAndRefusals) {
    std::string buffer = WireMessageText({1026, 6, 100}) + "1026 x 1\n" + "1 2\n" + "1 2 3 4\n" +
                         "1 2 4294967296\n" + std::string(100, '9') + "\n" + "1026 255 12345\n" + "10";
    const std::vector<TWireMessage> m = TakeWireMessages(buffer);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].Msg, 1026u);
    EXPECT_EQ(m[0].WParam, 6u);
    EXPECT_EQ(m[0].LParam, 100u);
    EXPECT_EQ(m[1].LParam, 12345u);
    EXPECT_EQ(buffer, "10");
}
