// The program itself: build/bin/quib started offscreen on a program folder of its own, as the
// demo starts it, and ended as a desktop ends a program.
#include "core/ProgramFolder.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

using namespace quib;
using namespace quib::test;

namespace {

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// quib on Home, its debug log at level 1, offscreen and without the session's sound server.
class TRunningQuib {
public:
    TRunningQuib(const std::string& home, bool continuous) : Home(home) {
        WriteFileBytes(Home + "Debug.txt", "DebugLevel=1\r\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUIB_HOME", QString::fromStdString(Home));
        env.insert("PULSE_SERVER", "unix:/nonexistent/quib-program-test");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quib-program-test-bus");
        if (continuous) env.insert("QUIB_DEMO_CONTINUOUS", "1");
        Process.setProcessEnvironment(env);
        Process.start(QUIB_TEST_PROGRAM, {});
    }
    ~TRunningQuib() {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }
    std::string Log() const { return ReadFileBytes(Home + "Debug.txt"); }
    // Waits (the program running meanwhile) until the log holds Count lines with What.
    bool WaitForLog(const std::string& what, int count, int timeoutMs = 30000) {
        QDeadlineTimer limit(timeoutMs);
        while (Occurrences(Log(), what) < count) {
            if (limit.hasExpired() || Process.state() == QProcess::NotRunning) return false;
            QThread::msleep(20);
        }
        return true;
    }
    // Ends the program as the desktop does at logout; True when it ended by itself with 0.
    bool Terminate() {
        ::kill(static_cast<pid_t>(Process.processId()), SIGTERM);
        return Process.waitForFinished(15000) && Process.exitStatus() == QProcess::NormalExit &&
               Process.exitCode() == 0;
    }

    std::string Home;
    QProcess Process;
};

TEST(QuibProgram, SweepsTheEmulatedAnalyzerContinuouslyAndEndsOnTermination) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"Speed", "fast"}});
    TRunningQuib quib(home.Folder, true);
    ASSERT_TRUE(quib.Process.waitForStarted(10000));
    ASSERT_TRUE(quib.WaitForLog("Sweep done", 3)) << quib.Log() << quib.Process.readAllStandardError().toStdString();
    ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    // On its way out the program switched the analyzer's supply off ("ON if software started").
    const std::string log = quib.Log();
    EXPECT_NE(log.find("Switching USB power", log.rfind("Sweep started")), std::string::npos) << log;
}

TEST(QuibProgram, StartsWithoutAnyAnalyzerAndEndsOnTermination) {
    // A program folder without the emulator: the system's USB library, no analyzer on any bus.
    const std::string home = ProgramFolder() + "bare/";
    QDir().mkpath(QString::fromStdString(home));
    TRunningQuib quib(home, true);
    ASSERT_TRUE(quib.Process.waitForStarted(10000));
    ASSERT_TRUE(quib.WaitForLog("USB Device not found", 1)) << quib.Log()
                                                            << quib.Process.readAllStandardError().toStdString();
    ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    EXPECT_EQ(quib.Log().find("Capture started"), std::string::npos);
}

}  // namespace
