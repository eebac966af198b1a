// lanbridge/server/ServerOptions.cpp
#include "lanbridge/server/ServerOptions.h"

#include "core/NumberFormat.h"

namespace quib {

TServerOptions ParseCommandLine(const std::vector<std::string>& args) {
    TServerOptions options;
    size_t used = 0;  // arguments the form takes
    if (args.empty()) return options;
    if (args[0] == "-h") {
        options.Help = true;
        used = 1;
    } else if (args[0] == "-d") {
        options.Debug = true;
        used = 1;
    } else if (args[0] == "-p") {
        int port = 0;
        if (args.size() > 1 && TryStrToInt(args[1], port) && port >= 1 && port <= 65535) options.Port = port;
        options.Debug = args.size() > 2 && args[2] == "-d";
        used = options.Debug ? 3 : 2;
    }
    if (used == 0) options.BadArgument = args[0];
    else if (args.size() > used) options.BadArgument = args[used];
    return options;
}

std::string ServerUsage() {
    return ServerHelpText + "\n"
           "Usage: lanserver [-h | -d | -p <port> [-d]]\n"
           "  -h             print this help and end\n"
           "  -d             show the debug window (needs a desktop session)\n"
           "  -p <port>      listen on <port> instead of " + IntToStr(DefaultBridgePort) + "\n"
           "  -p <port> -d   listen on <port> and show the debug window\n"
           "Without an option it listens on port " + IntToStr(DefaultBridgePort) + " on all network interfaces.\n";
}

}  // namespace quib
