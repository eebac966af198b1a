// Start-up on the emulated analyzer: quib started on a program folder of its own with a script
// that ends it ("exitquib"), so that the figure holds the start, the shown window and the end,
// against its floor measured in the same run: a bare Qt window with a menu bar, shown and ended.
// Both run as processes of their own, offscreen; the rounds interleave and the smallest time of
// each counts. The wall time and the processor time (user + system) are printed: a wait that
// spins shows in the second.
//   startup_time [quib program] [rounds]   (default: the quib beside this program, 7 rounds)
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

int BareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}

struct TTimes {
    double Wall = 1e300;
    double Cpu = 1e300;
};

// Runs the command line in a child process with the environment set; its wall and processor time.
TTimes Run(const std::vector<std::string>& command, const std::string& home) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QUIB_HOME", home.c_str(), 1);
        setenv("PULSE_SERVER", "unix:/nonexistent/quib-startup-time", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quib-startup-time-bus", 1);
        setenv("QUIB_UNANSWERED_PROMPTS", "abort", 1);
        std::vector<char*> args;
        for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (!freopen("/dev/null", "w", stderr)) _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    TTimes t;
    t.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.Cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with %d\n", command[0].c_str(), status);
        std::exit(1);
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--bare") return BareWindow(argc - 1, argv);
    const std::string self = argv[0];
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    const std::string quib = argc > 1 ? argv[1] : folder + "quib";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    char homeTemplate[] = "/tmp/quib-startup-XXXXXX";
    if (!mkdtemp(homeTemplate)) return 2;
    const std::string home = std::string(homeTemplate) + "/";
    // The program folder as the tests and the demo prepare it.
    const std::string prepare = "QUIB_BUILD='" QUIB_BENCH_BUILD_DIR "' bash '" QUIB_BENCH_SOURCE_DIR
                                "/scripts/emulator-home.sh' '" + home + "' >/dev/null";
    if (std::system(prepare.c_str()) != 0) return 2;
    std::ofstream(home + "end.scr", std::ios::binary) << "exitquib\r\n";
    TTimes bare, program;
    for (int round = 0; round < rounds; ++round) {
        const TTimes b = Run({self, "--bare"}, home);
        const TTimes p = Run({quib, home + "end.scr"}, home);
        bare = {std::min(bare.Wall, b.Wall), std::min(bare.Cpu, b.Cpu)};
        program = {std::min(program.Wall, p.Wall), std::min(program.Cpu, p.Cpu)};
    }
    std::system(("rm -rf '" + home + "'").c_str());
    std::printf("start, shown window and end: %.3f s (processor %.3f s); bare window with a menu bar: %.3f s "
                "(processor %.3f s): %.2fx (goal: under 5x)\n",
                program.Wall, program.Cpu, bare.Wall, bare.Cpu, program.Wall / bare.Wall);
    // The emulated analyzer has a test set and the folder's energy setting is "ON if software
    // started": its supply settles 100 ms after being switched on and after being switched off,
    // each followed by a test-set request, and the start switches the test set over and back
    // with 100 ms between. Those pauses belong to the analyzer; the rest is the program's own.
    const double pauses = 0.3;
    std::printf("of it the analyzer's settling pauses: %.3f s (supply on, test set at start, supply off); "
                "the program's own time: %.3f s, %.2fx the bare window\n",
                pauses, program.Wall - pauses, (program.Wall - pauses) / bare.Wall);
    return 0;
}
