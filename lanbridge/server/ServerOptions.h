// lanbridge/server/ServerOptions.h
#pragma once
#include <string>
#include <vector>

namespace quib {

constexpr int DefaultBridgePort = 56789;
inline const std::string ServerHelpText = "QX7MRL LibUSB to serial translator for QUIB.";

struct TServerOptions {
    bool Help = false;   // "-h": print the help and end
    bool Debug = false;  // show the debug window and keep serving after "quit"
    int Port = DefaultBridgePort;
    // The first argument that fits none of the forms; the program then prints the help and
    // ends with an error instead of serving on a port nobody asked for.
    std::string BadArgument;
    bool Valid() const { return BadArgument.empty(); }
};

// The command line without the program name: nothing, "-h", "-d", or "-p" <port> ["-d"]. A port
// that does not convert (or lies outside 1..65535) keeps the default.
TServerOptions ParseCommandLine(const std::vector<std::string>& args);

// The help line and the options, one per line, each line ending in a line feed.
std::string ServerUsage();

}  // namespace quib
