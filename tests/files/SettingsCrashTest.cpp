// The settings files when the program dies while it saves them: a second program saves two
// versions of the settings in turn and is killed at random moments.
#include "core/ProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <random>
#include <signal.h>
#include <string>
#include <vector>

#ifndef QUIB_SETTINGS_SAVE_LOOP
#error "QUIB_SETTINGS_SAVE_LOOP must name the saving program"
#endif

namespace quib {
namespace {

using test::ReadFileBytes;

// Runs the saving program with Args on the program folder Home; False when it did not succeed.
bool RunSaver(QProcess& process, const std::string& home, const QStringList& args) {
    QDir().mkpath(QString::fromStdString(home));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIB_HOME", QString::fromStdString(home));
    process.setProcessEnvironment(env);
    process.start(QUIB_SETTINGS_SAVE_LOOP, args);
    return process.waitForStarted(10000);
}

TEST(SettingsCrash, AKilledSaveLeavesTheOldOrTheNewCompleteFiles) {
    const std::string a = ProgramFolder() + "a/", b = ProgramFolder() + "b/", loop = ProgramFolder() + "loop/";
    for (const auto& [home, version] : {std::pair{a, "a"}, std::pair{b, "b"}}) {
        QProcess once;
        ASSERT_TRUE(RunSaver(once, home, {"once", version}));
        ASSERT_TRUE(once.waitForFinished(30000) && once.exitCode() == 0) << once.readAllStandardError().toStdString();
    }
    const QStringList names = QDir(QString::fromStdString(a)).entryList(QDir::Files);
    // The settings files and the clock-multiplier tables, each different in the two versions.
    ASSERT_EQ(names.size(), 8) << names.join(' ').toStdString();
    for (const QString& name : names)
        EXPECT_NE(ReadFileBytes(a + name.toStdString()), ReadFileBytes(b + name.toStdString())) << name.toStdString();

    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> delayMs(0, 40);
    for (int round = 0; round < 40; ++round) {
        QProcess saver;
        ASSERT_TRUE(RunSaver(saver, loop, {"loop"}));
        // Both versions are on disk by now; from here on every moment may be the last.
        ASSERT_TRUE(saver.waitForReadyRead(30000)) << saver.readAllStandardError().toStdString();
        QThread::msleep(static_cast<unsigned long>(delayMs(random)));
        ::kill(static_cast<pid_t>(saver.processId()), SIGKILL);
        ASSERT_TRUE(saver.waitForFinished(10000));
        for (const QString& name : names) {
            const std::string file = ReadFileBytes(loop + name.toStdString());
            EXPECT_TRUE(file == ReadFileBytes(a + name.toStdString()) || file == ReadFileBytes(b + name.toStdString()))
                << name.toStdString() << " in round " << round << ": " << file.size() << " bytes";
        }
    }
}

}  // namespace
}  // namespace quib
