#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quib;

namespace {

using TParams = std::vector<std::string>;

TEST(QuibCommandLine, EveryFormAndItsEdges) {
    struct Case {
        const char* what;
        TParams params;
        bool remote, tcp;
        int32_t port;
        bool silent, debug, callback;
        std::string callbackAddress;
        uint16_t callbackMessage;
        bool continuous, loadFile;
        std::string script;
    } cases[] = {
        {"nothing", {}, false, false, 55555, false, false, false, "", 0, false, true, ""},
        {"a data file", {"filter.s2p"}, false, false, 55555, false, false, false, "", 0, false, true, ""},
        {"a script, extension in capitals", {"test.SCR"}, true, false, 55555, false, false, false, "", 0, false,
         false, "test.SCR"},
        {"-remote with silent and a callback",
         {"-remote", "-silent", "-callback", "1234", "1025"},
         true, false, 55555, true, false, true, "1234", 1025, false, false, ""},
        {"-tcpip with a port", {"-tcpip", "4000"}, true, true, 4000, false, false, false, "", 0, false, false, ""},
        {"-TCPIP in capitals with a port", {"-TCPIP", "4000"}, true, true, 4000, false, false, false, "", 0, false,
         false, ""},
        {"-tcpip without a number keeps the default", {"-tcpip", "abc"}, true, true, 55555, false, false, false, "",
         0, false, false, ""},
        {"-tcpip with a port no three servers fit", {"-tcpip", "65534"}, true, true, 55555, false, false, false, "",
         0, false, false, ""},
        {"-tcpip then options", {"-tcpip", "-debug", "-silent"}, true, true, 55555, true, true, false, "", 0, false,
         false, ""},
        {"-silent first has no effect", {"-silent"}, false, false, 55555, false, false, false, "", 0, false, true,
         ""},
        {"-silent without remote mode", {"x.s1p", "-silent", "-debug"}, false, false, 55555, false, false, false, "",
         0, false, true, ""},
        {"-csweep alone", {"-csweep"}, false, false, 55555, false, false, false, "", 0, true, false, ""},
        {"-csweep after a data file", {"a.s1p", "-CSweep"}, false, false, 55555, false, false, false, "", 0, true,
         false, ""},
        {"callback to a socket file", {"-remote", "-callback", "/run/user/1000/client.sock", "0"}, true, false,
         55555, false, false, true, "/run/user/1000/client.sock", 0, false, false, ""},
        {"callback message out of range", {"-remote", "-callback", "client", "65536"}, true, false, 55555, false,
         false, false, "client", 0, false, false, ""},
        {"callback message negative", {"-remote", "-callback", "client", "-1"}, true, false, 55555, false, false,
         false, "client", 0, false, false, ""},
        {"callback message missing", {"-remote", "-callback", "client"}, true, false, 55555, false, false, false,
         "client", 0, false, false, ""},
        {"callback address is the next option", {"-remote", "-callback", "-silent", "5"}, true, false, 55555, true,
         false, false, "", 5, false, false, ""},
        {"callback address with a folder that is not absolute", {"-remote", "-callback", "a/b", "5"}, true, false,
         55555, false, false, false, "", 5, false, false, ""},
    };
    for (const Case& c : cases) {
        const TCommandLineOptions o = ParseCommandLine(c.params);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(o.RemoteMode, c.remote);
        EXPECT_EQ(o.RemoteMode, IsRemoteStart(c.params));
        EXPECT_EQ(o.TCPRemoteActive, c.tcp);
        EXPECT_EQ(o.TCPBasePort, c.port);
        EXPECT_EQ(o.SilentMode, c.silent);
        EXPECT_EQ(o.RemoteDebug, c.debug);
        EXPECT_EQ(o.CallbackEnabled, c.callback);
        EXPECT_EQ(o.CallbackWindow, c.callbackAddress);
        EXPECT_EQ(o.CallbackMessage, c.callbackMessage);
        EXPECT_EQ(o.ContinuousAtStart, c.continuous);
        EXPECT_EQ(o.LoadCommandLineFile, c.loadFile);
        EXPECT_EQ(o.ScriptFileName, c.script);
        EXPECT_EQ(o.ScriptRunning, !c.script.empty());
    }
}

TEST(QuibCommandLine, LoadStateOption) {
    struct Case {
        const char* what;
        TParams params;
        bool found;
        std::string file;
        bool full;
    } cases[] = {
        {"state", {"-loadstate", "a.zis"}, true, "a.zis", false},
        {"full state", {"-loadstate", "a.zis", "-full"}, true, "a.zis", true},
        {"in capitals, file case kept", {"-LOADSTATE", "My.ZIS", "-FULL"}, true, "My.ZIS", true},
        {"only parameter", {"-loadstate"}, false, "", false},
        {"last parameter", {"x.s2p", "-loadstate"}, false, "", false},
        {"the last occurrence wins", {"-loadstate", "a.zis", "-full", "-loadstate", "b.zis"}, true, "b.zis", false},
        {"a trailing occurrence does not count", {"-loadstate", "a.zis", "-loadstate"}, true, "a.zis", false},
        {"after remote options", {"-tcpip", "4000", "-loadstate", "s.zis", "-full", "-csweep"}, true, "s.zis", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = "untouched";
        bool full = false;
        EXPECT_EQ(FindLoadStateOption(c.params, file, full), c.found);
        const TCommandLineOptions o = ParseCommandLine(c.params);
        ASSERT_EQ(o.LoadState.has_value(), c.found);
        if (!c.found) {
            EXPECT_EQ(file, "untouched");
            continue;
        }
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(full, c.full);
        EXPECT_EQ(o.LoadState->FileName, c.file);
        EXPECT_EQ(o.LoadState->Full, c.full);
        EXPECT_FALSE(o.LoadCommandLineFile);
    }
}

TEST(CommandLineDataFile, KindAndTargetFromTheParameters) {
    struct Case {
        TParams params;
        int32_t kind, target;
    } cases[] = {
        {{"/data/s2p/filter.txt"}, 2, 0},  // "s2p" anywhere in the path counts
        {{"dut.S1P", "3"}, 1, 3},
        {{"dut.s1p", "x"}, 1, 0},
        {{"dut.s1p"}, 1, 0},
        {{"old.PLI", "5"}, 2, 0},
        {{"three.s3p", "2"}, 3, 0},
        {{"notes.txt"}, 0, 0},
        {{"-loadstate"}, 0, 0},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto file = CommandLineDataFile(c.params);
        ASSERT_EQ(file.has_value(), c.kind != 0) << (c.params.empty() ? "" : c.params[0]);
        if (!file) continue;
        EXPECT_EQ(file->Kind, c.kind);
        EXPECT_EQ(file->Target, c.target);
        EXPECT_EQ(file->FileName, c.params[0]);
    }
}

}  // namespace
