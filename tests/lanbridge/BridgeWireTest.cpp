#include "lanbridge/server/BridgeWire.h"
#include "lanbridge/server/ServerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quib;
using namespace std::string_literals;

namespace {

// Feeds the arrivals one by one and collects the messages each of them completes.
std::vector<std::vector<std::string>> Split(TMessageBuffer& buffer, const std::vector<std::string>& arrivals) {
    std::vector<std::vector<std::string>> result;
    for (const std::string& data : arrivals) {
        buffer.Append(data);
        result.emplace_back();
        std::string message;
        while (buffer.Next(message)) result.back().push_back(message);
    }
    return result;
}

using TArrivals = std::vector<std::vector<std::string>>;

}  // namespace

TEST(MessageBuffer, ServerSideHandsOutEveryCompleteMessageAndSkipsEmptyOnes) {
    struct Case {
        std::vector<std::string> arrivals;
        TArrivals expected;
    } cases[] = {
        {{"1 a\0002 b\0"s}, {{"1 a", "2 b"}}},                       // two requests in one segment
        {{"1 hel"s, "lolinux\0"s}, {{}, {"1 hellolinux"}}},           // answered when its NUL comes
        {{"1 a\0\0\0002 b\0"s}, {{"1 a", "2 b"}}},                     // empty messages do not stop
        {{"1 a\0\0002 b\0\0"s}, {{"1 a", "2 b"}}},                     // CR LF turned into two NULs
        {{"\0\0\0"s, "3 c\0"s}, {{}, {"3 c"}}},
        {{"x\0y"s, "\0"s, ""s}, {{"x"}, {"y"}, {}}},
        {{"no end"s}, {{}}},
    };
    for (const auto& c : cases) {
        TMessageBuffer buffer(TMessageBuffer::TEmptyMessages::Skip);
        EXPECT_EQ(Split(buffer, c.arrivals), c.expected) << c.arrivals[0];
    }
}

TEST(MessageBuffer, ClientSideDeliversEmptyMessagesToo) {
    TMessageBuffer buffer(TMessageBuffer::TEmptyMessages::Deliver);
    EXPECT_EQ(Split(buffer, {"a\0\0b\0c"s, "\0"s}), (TArrivals{{"a", "", "b"}, {"c"}}));
}

TEST(MessageBuffer, DiscardsAnOverlongMessageAndCarriesOn) {
    TMessageBuffer buffer(TMessageBuffer::TEmptyMessages::Skip, 8);
    EXPECT_EQ(Split(buffer, {"ok\0"s + "0123456789"}), (TArrivals{{"ok"}}));
    EXPECT_EQ(buffer.Discarded(), 1);
    EXPECT_EQ(buffer.Pending(), 0u);
    // The rest of the overlong message is dropped up to its NUL; what follows is read again.
    EXPECT_EQ(Split(buffer, {"more of it", "tail\0next\0"s}), (TArrivals{{}, {"next"}}));
    EXPECT_EQ(buffer.Discarded(), 1);
    // A complete message longer than the limit is no problem: the limit is for waiting bytes.
    EXPECT_EQ(Split(buffer, {"0123\0004567\0"s}), (TArrivals{{"0123", "4567"}}));
}

TEST(ParseCommandLine, AcceptsOnlyItsFourForms) {
    struct Case {
        std::vector<std::string> args;
        bool help, debug;
        int port;
        std::string bad;  // the argument reported as not understood
    } cases[] = {
        {{}, false, false, 56789, ""},
        {{"-h"}, true, false, 56789, ""},
        {{"-d"}, false, true, 56789, ""},
        {{"-p", "4000"}, false, false, 4000, ""},
        {{"-p", "4000", "-d"}, false, true, 4000, ""},
        {{"-p", "abc", "-d"}, false, true, 56789, ""},  // the port stays, the debug flag is taken
        {{"-p", "70000"}, false, false, 56789, ""},
        {{"-p"}, false, false, 56789, ""},
        // Anything else would start a server nobody asked for.
        {{"--help"}, false, false, 56789, "--help"},
        {{"-D"}, false, false, 56789, "-D"},  // case-sensitive
        {{"4000"}, false, false, 56789, "4000"},
        {{"-x", "-h"}, false, false, 56789, "-x"},
        {{"-d", "-p", "4000"}, false, true, 56789, "-p"},
        {{"-h", "-d"}, true, false, 56789, "-d"},
        {{"-p", "4000", "-x"}, false, false, 4000, "-x"},
        {{"-p", "4000", "-d", "-d"}, false, true, 4000, "-d"},
    };
    for (const auto& c : cases) {
        TServerOptions o = ParseCommandLine(c.args);
        std::string label = c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " ..." : "");
        EXPECT_EQ(o.BadArgument, c.bad) << label;
        EXPECT_EQ(o.Valid(), c.bad.empty()) << label;
        if (!c.bad.empty()) continue;
        EXPECT_EQ(o.Help, c.help) << label;
        EXPECT_EQ(o.Debug, c.debug) << label;
        EXPECT_EQ(o.Port, c.port) << label;
    }
}
