// Shared main of every test program: a Qt application object on the offscreen platform, a
// private program folder per test and a runtime folder per process, so tests never touch the
// user's files and neither parallel test processes nor the tests of one process share state.
#include "platform/Dialogs.h"
#include "tests/support/ProgramState.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

// Fontconfig keeps its font caches for the life of the process; the leak checker of the
// sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Before each test: the program state at its defaults and an empty program folder of the test's
// own (removed after it), so that a test meets what a fresh start of the program meets, whichever
// tests ran before it in the same process and in whatever order.
class TStateReset : public ::testing::EmptyTestEventListener {
public:
    explicit TStateReset(QString root) : Root(std::move(root)) {}

private:
    void OnTestStart(const ::testing::TestInfo&) override {
        Folder = Root + QStringLiteral("/test-%1").arg(++Count);
        QDir().mkpath(Folder);
        qputenv("QUIB_HOME", Folder.toLocal8Bit());
        quib::test::ResetProgramState();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        QDir(Folder).removeRecursively();
        qputenv("QUIB_HOME", Root.toLocal8Bit());
    }

    QString Root;
    QString Folder;
    int Count = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    // Listing the tests (ctest discovery) must not create folders or an application.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--gtest_list_tests")) listing = true;

    std::unique_ptr<QTemporaryDir> home, runtime;
    if (!listing) {
        // The desktop's session bus stays out of reach: a test never holds off the user's screen
        // saver. Tests of the bus start a private one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quib-test-session-bus");
        home = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quib-home-XXXXXX");
        qputenv("QUIB_HOME", home->path().toLocal8Bit());
        // Always a folder of this process's own, also when the test run sets one for all: the
        // programs these tests start guard against a second copy and listen on sockets there, and
        // test processes run side by side.
        runtime = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quib-run-XXXXXX");
        QFile::setPermissions(runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
        // Every test sees the same screen, whatever machine it runs on: one virtual screen of
        // 1600 x 1000 pixels at 96 dpi, where windows are placed and sized.
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
            const QString config = runtime->path() + "/screen.json";
            QFile file(config);
            if (file.open(QIODevice::WriteOnly) &&
                file.write(R"({"screens": [{"name": "quib-test", "x": 0, "y": 0, "width": 1600, "height": 1000, )"
                           R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") > 0) {
                file.close();
                qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
            }
        }
    }

    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    ::testing::UnitTest::GetInstance()->listeners().Append(new TStateReset(home->path()));
    QApplication app(argc, argv);
    // The program answers a box nobody can see by default; a test ends on it, since there such a
    // box is a fault (a test expecting one scripts it with TTestDialogs).
    quib::SetUnansweredPrompts(quib::TUnansweredPrompts::Abort);
    return RUN_ALL_TESTS();
}
