// app/CommandLine.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quib {

// The program's command line (the parameters after the program's name). Options are compared in
// lower case; file names keep their case.
//
//   file.scr [-silent] [-debug] [-callback <address> <msg>] [-csweep]   run a script (any case)
//   -remote  [same options]                                              the window-message interface
//   -tcpip [port] [same options]                                         the TCP servers (base port)
//   -csweep                                                              anywhere: sweep continuously
//   -loadstate <file> [-full]                                            anywhere: load an instrument state
//   <data file> [target]                                                 any other first parameter
//
// The callback's <address> is the local socket the acknowledgements of the window-message
// interface go to: an absolute path of a socket file, or a bare name (letters, digits, ".", "_",
// "-") of a socket in the user's runtime folder. <msg> is the 16-bit message number the client
// expects with them.

constexpr int32_t DefaultTCPBasePort = 55555;

struct TLoadStateOption {
    std::string FileName;
    bool Full = false;
};

// What the command line asks for.
struct TCommandLineOptions {
    bool RemoteMode = false;       // a script, "-remote" or "-tcpip" as the first parameter
    bool TCPRemoteActive = false;
    int32_t TCPBasePort = DefaultTCPBasePort;
    bool ScriptRunning = false;
    std::string ScriptFileName;
    bool SilentMode = false;
    bool RemoteDebug = false;
    bool CallbackEnabled = false;
    std::string CallbackWindow;    // the callback's socket address
    uint16_t CallbackMessage = 0;
    bool ContinuousAtStart = false;
    // The first parameter is a data file to load when the main window is first activated.
    bool LoadCommandLineFile = true;
    std::optional<TLoadStateOption> LoadState;
};

// The first parameter names a remote-control start: a script file (extension ".scr" in any case),
// "-remote" or "-tcpip".
bool IsRemoteStart(const std::vector<std::string>& params);

// "-loadstate" followed by a file: the last such occurrence, with Full when the parameter after
// the file is "-full". False (outputs untouched) when there is none; "-loadstate" as the last
// parameter does not count.
bool FindLoadStateOption(const std::vector<std::string>& params, std::string& fileName, bool& full);
// "-csweep" anywhere.
bool FindContinuousOption(const std::vector<std::string>& params);

// A callback address the window-message interface can connect to: see above.
bool IsCallbackAddress(const std::string& text);

// The whole command line evaluated, as the start-up applies it. A port or callback argument that
// is not valid leaves the default port, respectively the callback off; nothing on the command
// line stops the start.
TCommandLineOptions ParseCommandLine(const std::vector<std::string>& params);

// The data file named as first parameter, loaded at the first activation of the main window: kind
// 1 (one-port) when the lower-cased parameter contains "s1p", into the target the second
// parameter names (0 when missing or not a number); kind 2 (two-port) for "s2p" or "pli", kind 3
// for "s3p", both into target 0. Nothing for any other parameter.
struct TCommandLineDataFile {
    std::string FileName;
    int32_t Kind = 0;
    int32_t Target = 0;
};
std::optional<TCommandLineDataFile> CommandLineDataFile(const std::vector<std::string>& params);

}  // namespace quib
