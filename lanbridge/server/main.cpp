// lanbridge/server/main.cpp
// lanserver: lends the analyzer on this machine's USB bus to TCP clients. Without "-d" it is a
// plain server that needs no display; "-d" shows the debug window.
#include "core/NumberFormat.h"
#include "lanbridge/server/FormDebug.h"
#include "lanbridge/server/LanServer.h"
#include "lanbridge/server/ServerOptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    quib::TServerOptions options = quib::ParseCommandLine(args);
    if (!options.Valid()) {
        std::fprintf(stderr, "lanserver: unknown argument \"%s\"\n%s", options.BadArgument.c_str(),
                     quib::ServerUsage().c_str());
        return 2;
    }
    if (options.Help) {
        std::printf("%s", quib::ServerUsage().c_str());
        return 0;
    }
    if (options.Debug) {
        QApplication app(argc, argv);
        QApplication::setStyle("Fusion");
        quib::TFormDebug form(options.Port, true);
        form.show();
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    quib::TLanServer server(options.Port);
    if (!server.Start()) {
        // Nobody would see the log: a server that cannot listen says so and ends.
        const std::string text = "Could not start server on port " + quib::IntToStr(options.Port);
        std::fprintf(stderr, "%s\n", text.c_str());
        return 1;
    }
    // The answer to "quit" is sent first; the program ends half a second later.
    QObject::connect(&server, &quib::TLanServer::QuitRequested, &app,
                     [&app] { QTimer::singleShot(500, &app, &QCoreApplication::quit); });
    return app.exec();
}
