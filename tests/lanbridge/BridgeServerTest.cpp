// lanserver's requests and answers, against the emulated instrument in process.
#include "lanbridge/server/BridgeServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace quib;
using namespace std::string_literals;

namespace {

// The product string of the emulated analyzer as the answer bytes of "getstrsmp".
std::string Bytes(const std::string& text) {
    std::string s;
    for (unsigned char c : text) s.append(" ").append(std::to_string(c));
    return s;
}

class BridgeServer : public ::testing::Test {
protected:
    void SetUp() override { setenv("QUIB_EMULATOR_DEVICES", "1", 1); }

    // Runs requests one after the other on a fresh server and checks each answer.
    void Session(const std::vector<std::pair<std::string, std::string>>& steps) {
        TBridgeServer server;
        for (const auto& [request, answer] : steps) EXPECT_EQ(server.ProcessCommand(request), answer) << request;
    }
};

}  // namespace

TEST_F(BridgeServer, AnswersWithoutAnInstrument) {
    setenv("QUIB_EMULATOR_DEVICES", "0", 1);
    Session({
        {"1 hellolinux", "1 imhere"},
        {"Q1 INIT", "q1 0 0 0 0 "},  // the id lower-cased, the answer ends with a blank
        {"3 open", "3 error, device not open"},
        {"4 getstrsmp 1 256", "4 error, device not open"},
        {"5 ctrlmsg 192 255 0 0 5000 0", "5 error, device not open"},
        {"6 close", "6 0"},
        {"7 quit", "quit"},
    });
}

TEST_F(BridgeServer, WalksThroughASessionWithTheInstrument) {
    Session({
        {"3 open", "3 error, device not open"},  // "open" needs a successful "init" first
        {"2 init", "2 1 1 2 2 "},                 // found, iManufacturer 1, iProduct 2, devnum 2
        {"4 getstrsmp 2 256", "4 error, device not open"},
        {"3 open", "3"},
        {"4 getstrsmp 1 256", "4 20" + Bytes("quib-usb.example.net")},
        {"5 getstrsmp 2 256", "5 13" + Bytes("QX7MRL-QUIB 3")},
        {"5 getstrsmp 2 5", "5 4" + Bytes("QX7M")},
        {"5 getstrsmp 9 256", "5 -32"},
        {"8 ctrlmsg 192 255 0 0 5000 2 0 0", "8 2 22 5"},           // firmware version 5.22
        {"8 ctrlmsg 192 240 4660 43981 5000 4 9 9 9 9", "8 4 52 18 205 171"},  // echo
        {"9 ctrlmsg 192 255 0 0 5000 1 7", "9 1 22"},               // the device fills what it sends
        {"9 ctrlmsg 192 99 0 0 5000 1 7", "9 -32"},                 // stalled: no bytes follow
        {"9 strerr", "9 error sending control message: Broken pipe"},
        {"6 close", "6 0"},
        {"6 close", "6 0"},
        {"7 ctrlmsg 192 255 0 0 5000 0", "7 error, device not open"},
    });
}

TEST_F(BridgeServer, CarriesTransfersToTheDevice) {
    // The clock 12345678 Hz as a little-endian double; byte values keep their low 8 bits.
    Session({
        {"1 init", "1 1 1 2 2 "},
        {"2 open", "2"},
        {"3 ctrlmsg 64 69 0 0 5000 8 0 0 0 -64 41 -116 103 65", "3 8 0 0 0 192 41 140 103 65"},
        {"4 ctrlmsg 192 70 0 0 5000 8 0 0 0 0 0 0 0 256", "4 8 0 0 0 192 41 140 103 65"},
        {"5 ctrlmsg 64 78 27 100 5000 0", "5 0"},  // size 0: the return value alone
        {"6 ctrlmsg 192 79 0 0 5000 4 0 0 0 0", "6 4 27 0 100 0"},
    });
}

TEST_F(BridgeServer, RefusesSizesBeyondTheTransferBuffer) {
    std::string bytes257;
    for (int i = 0; i < 257; ++i) bytes257 += " 1";
    Session({
        {"1 init", "1 1 1 2 2 "},
        {"2 open", "2"},
        {"3 ctrlmsg 192 255 0 0 5000 257" + bytes257, "3 error, size out of range"},
        {"4 ctrlmsg 192 255 0 0 5000 -1", "4 error, size out of range"},
        {"5 getstrsmp 2 257", "5 error, length out of range"},
        {"6 getstrsmp 2 -1", "6 error, length out of range"},
        {"7 getstrsmp 2 256", "7 13" + Bytes("QX7MRL-QUIB 3")},  // 256 itself is fine
    });
}

TEST_F(BridgeServer, TakesWordsLikeTheSharedSplitter) {
    Session({
        {"\"My Id\" hellolinux", "My Id imhere"},  // a quoted id keeps case and blanks
        {"  a1\t\tHELLOLINUX  ", "a1 imhere"},
        {"5 \"hellolinux\"", "5 imhere"},
        {"6 frobnicate 1 2", "6"},  // unknown command: the id alone
        {"6", "6"},
        {"quit", "quit"},           // a lone "quit" is its own id and so ends the server
        {"quit hellolinux", "quit imhere"},
    });
}

TEST_F(BridgeServer, InitAndOpenNeverLeaveAHandleBehind) {
    TBridgeServer server;
    EXPECT_EQ(server.ProcessCommand("1 init"), "1 1 1 2 2 ");
    EXPECT_EQ(server.ProcessCommand("2 open"), "2");
    EXPECT_EQ(server.ProcessCommand("3 open"), "3");  // replaces the handle
    EXPECT_TRUE(server.DeviceOpen());
    EXPECT_EQ(server.ProcessCommand("4 init"), "4 1 1 2 2 ");  // starts again from no device
    EXPECT_FALSE(server.DeviceOpen());
    EXPECT_EQ(server.ProcessCommand("5 getstrsmp 2 256"), "5 error, device not open");

    // The instrument unplugged: "init" finds nothing, and "open" has nothing to open.
    setenv("QUIB_EMULATOR_DEVICES", "0", 1);
    EXPECT_EQ(server.ProcessCommand("6 init"), "6 0 0 0 0 ");
    EXPECT_FALSE(server.DeviceFound());
    EXPECT_EQ(server.ProcessCommand("7 open"), "7 error, device not open");
}

TEST_F(BridgeServer, UnpluggedWhileOpenAnswersTheLibraryError) {
    TBridgeServer server;
    server.ProcessCommand("1 init");
    server.ProcessCommand("2 open");
    setenv("QUIB_EMULATOR_DEVICES", "0", 1);
    TBridgeServer other;  // another program's scan notices the unplugging
    EXPECT_EQ(other.ProcessCommand("3 init"), "3 0 0 0 0 ");
    EXPECT_EQ(server.ProcessCommand("4 ctrlmsg 192 255 0 0 5000 0"), "4 -19");
    EXPECT_EQ(server.ProcessCommand("5 getstrsmp 2 256"), "5 -19");
}

TEST_F(BridgeServer, ReceiveAnswersEveryCompleteRequestInOrder) {
    std::vector<std::string> log;
    TBridgeServer server([&log](const std::string& line) { log.push_back(line); });
    TMessageBuffer buffer(TMessageBuffer::TEmptyMessages::Skip);

    EXPECT_EQ(server.Receive(buffer, "0 init\0000 open\0"s).Answers, (std::vector<std::string>{"0 1 1 2 2 ", "0"}));
    log.clear();

    // Empty messages and requests with bad numbers are skipped; the ones behind them are
    // answered in the same arrival.
    auto arrival = server.Receive(buffer, "1 hellolinux\0\0\0"s
                                          "2 ctrlmsg 192 x\0"s
                                          "3 ctrlmsg 192 255 0 0 5000 2 1\0"s  // one byte value missing
                                          "4 hellolinux\0\0005 hello"s);
    EXPECT_EQ(arrival.Answers, (std::vector<std::string>{"1 imhere", "4 imhere"}));
    EXPECT_FALSE(arrival.Quit);
    arrival = server.Receive(buffer, "linux\0"s);
    EXPECT_EQ(arrival.Answers, std::vector<std::string>{"5 imhere"});

    EXPECT_EQ(log[0], "Received: 1 hellolinux");
    EXPECT_EQ(log[1], "Answer: 1 imhere");
    EXPECT_EQ(log[2], "Received: 2 ctrlmsg 192 x");
    EXPECT_EQ(log[3], "Request skipped: bad request \"x\"");
    EXPECT_EQ(log[5], "Request skipped: missing byte value");
}

TEST_F(BridgeServer, BadNumbersNeedAnOpenDeviceToBeNoticed) {
    // Without an open device the answer is the "not open" error, whatever the numbers say.
    TBridgeServer server;
    TMessageBuffer buffer(TMessageBuffer::TEmptyMessages::Skip);
    auto arrival = server.Receive(buffer, "1 ctrlmsg x\0002 getstrsmp\0"s);
    EXPECT_EQ(arrival.Answers,
              (std::vector<std::string>{"1 error, device not open", "2 error, device not open"}));
}

TEST_F(BridgeServer, QuitAnswersWithTheRequestItself) {
    struct Case { std::string data; std::vector<std::string> answers; bool quit; } cases[] = {
        {"7 quit\0"s, {"7 quit"}, true},
        {"QUIT\0"s, {"QUIT"}, true},            // lower-cased to "quit", echoed as sent
        {"  7   Quit \0"s, {"  7   Quit "}, true},
        {"7 quit\0008 hellolinux\0"s, {"7 quit", "8 imhere"}, true},  // later requests still answered
        {"quit hellolinux\0"s, {"quit imhere"}, false},
        {"\"quit\"\0"s, {"\"quit\""}, true},
    };
    for (const auto& c : cases) {
        TBridgeServer server;
        TMessageBuffer buffer(TMessageBuffer::TEmptyMessages::Skip);
        auto arrival = server.Receive(buffer, c.data);
        EXPECT_EQ(arrival.Answers, c.answers) << c.data;
        EXPECT_EQ(arrival.Quit, c.quit) << c.data;
    }
}

TEST_F(BridgeServer, OverlongRequestIsDiscardedAndLogged) {
    std::vector<std::string> log;
    TBridgeServer server([&log](const std::string& line) { log.push_back(line); });
    TMessageBuffer buffer(TMessageBuffer::TEmptyMessages::Skip, 64);
    auto arrival = server.Receive(buffer, std::string(100, 'x'));
    EXPECT_TRUE(arrival.Answers.empty());
    arrival = server.Receive(buffer, "yy\0001 hellolinux\0"s);
    EXPECT_EQ(arrival.Answers, std::vector<std::string>{"1 imhere"});
    EXPECT_EQ(log.front(), "Request too long, discarded");
}
