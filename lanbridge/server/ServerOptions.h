// lanbridge/server/ServerOptions.h
#pragma once
#include <string>
#include <vector>

namespace quib {

constexpr int DefaultBridgePort = 56789;
inline const std::string ServerHelpText = "QX7MRL LibUSB to serial translator for QUIB.";

struct TServerOptions {
    bool Help = false;   // "-h": print the help line and end
    bool Debug = false;  // show the debug window and keep serving after "quit"
    int Port = DefaultBridgePort;
};

// The command line without the program name. Only the first argument decides: "-h", "-d", or
// "-p" <port> ["-d"]; a port that does not convert (or lies outside 1..65535) keeps the default.
TServerOptions ParseCommandLine(const std::vector<std::string>& args);

}  // namespace quib
