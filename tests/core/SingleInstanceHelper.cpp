// tests/core/SingleInstanceHelper.cpp
// A second copy of the program for the single-instance tests:
//   single_instance_helper <program path> <max instances> [unlimited] [hold]
// It joins the group of <program path> and prints one line: "first <count>", "counted <count>"
// or "refused <handle>". With "hold" it stays (serving the group when it is the first) until a
// line or the end of its standard input.
#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    bool unlimited = false, hold = false;
    for (int i = 3; i < argc; ++i) {
        unlimited |= std::string(argv[i]) == "unlimited";
        hold |= std::string(argv[i]) == "hold";
    }

    quib::TMyInstanceControl control;
    control.ProgramPath = argv[1];
    control.MaxInstances = std::stoi(argv[2]);
    uint32_t refusedBy = 0;
    control.OnMaxInstancesReached = [&](quib::TMyInstanceControl&, uint32_t handle) { refusedBy = handle; };
    control.OnMaxInstancesReachedException = [&](quib::TMyInstanceControl&, bool& exception) { exception = unlimited; };
    int raised = 0;
    control.OnRaiseRequest = [&] {
        ++raised;
        std::printf("raise\n");
        std::fflush(stdout);
    };
    control.Loaded();

    if (control.Terminating()) {
        std::printf("refused %u\n", refusedBy);
        return 0;
    }
    std::printf("%s %d\n", control.IsFirstInstance() ? "first" : "counted", control.InstanceCount());
    std::fflush(stdout);
    if (!hold) return 0;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        (void)!::read(STDIN_FILENO, buffer, sizeof buffer);
        app.quit();
    });
    return app.exec();
}
