// lanbridge/server/ServerOptions.cpp
#include "lanbridge/server/ServerOptions.h"

#include "core/NumberFormat.h"

#include "lanbridge/server/BridgeWire.h"

namespace quib {

TServerOptions ParseCommandLine(const std::vector<std::string>& args) {
    TServerOptions options;
    if (args.empty()) return options;
    if (args[0] == "-h") {
        options.Help = true;
    } else if (args[0] == "-d") {
        options.Debug = true;
    } else if (args[0] == "-p") {
        int port = 0;
        if (args.size() > 1 && TryStrToInt(args[1], port) && port >= 1 && port <= 65535) options.Port = port;
        options.Debug = args.size() > 2 && args[2] == "-d";
    }
    return options;
}

}  // namespace quib
