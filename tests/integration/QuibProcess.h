// tests/integration/QuibProcess.h
#pragma once
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quib::test {

// The real program on a program folder of its own: offscreen, with neither the session's sound
// server nor its bus, so that it sees only the emulator and leaves the desktop alone. A program
// still running at the end of the test is killed.
class TQuibProcess {
public:
    explicit TQuibProcess(std::string home) : Home(std::move(home)) {}
    TQuibProcess(const TQuibProcess&) = delete;
    TQuibProcess& operator=(const TQuibProcess&) = delete;
    ~TQuibProcess() {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }
    void Start(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUIB_HOME", QString::fromStdString(Home));
        env.insert("PULSE_SERVER", "unix:/nonexistent/quib-program-test");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quib-program-test-bus");
        // A box nobody can answer ends the program, so that a test sees the box it did not expect.
        if (!BoxesAnswered) env.insert("QUIB_UNANSWERED_PROMPTS", "abort");
        Process.setProcessEnvironment(env);
        Process.start(QUIB_TEST_PROGRAM, args);
    }

    std::string Home;
    QProcess Process;
    // The test expects boxes: the program logs them and takes their default answers.
    bool BoxesAnswered = false;
};

// The emulator's own tool, as a user runs it beside quib: another standard or device connected,
// the analyzer's plug pulled or put back.
inline void RunEmulatorTool(const std::string& home, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIB_HOME", QString::fromStdString(home));
    tool.setProcessEnvironment(env);
    tool.start(QUIB_TEST_BUILD_DIR "/bin/quib-emulator", arguments);
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

}  // namespace quib::test
