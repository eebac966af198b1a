// tests/core/OSInfoTest.cpp
#include "core/OSInfo.h"

#include "state/AppState.h"
#include "state/CoreState.h"
#include "core/DebugLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace quib {
namespace {

class OSInfo : public ::testing::Test {
protected:
    void SetUp() override {
        Core.Reset();
        App.Reset();
    }
    void TearDown() override {
        StopDebugLog();
        Core.Reset();
        App.Reset();
    }
    QTemporaryDir Dir;
    std::string LogPath = Dir.filePath("Debug.txt").toStdString();

    void StartLog(int level) {
        QFile f(QString::fromStdString(LogPath));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("DebugLevel=" + QByteArray::number(level) + "\r\n");
        f.close();
        ASSERT_TRUE(StartDebugLog(LogPath));
    }
    QList<QByteArray> LogLines() const {
        QFile f(QString::fromStdString(LogPath));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QList<QByteArray> lines = f.readAll().split('\n');
        for (QByteArray& line : lines) line = line.chopped(line.endsWith('\r') ? 1 : 0);
        return lines;
    }
};

TEST_F(OSInfo, VersionTestsFollowCodeAndMixerOption) {
    struct Case {
        uint8_t code;
        uint8_t mixerOn;
        bool vistaOrLater, preVista, mixerInactive, mixerBypassed;
    } cases[] = {
        {0, 1, false, true, false, false},   // Windows 95
        {5, 1, false, true, false, false},   // XP
        {6, 1, false, false, false, false},  // Server 2003: neither before nor after Vista
        {7, 1, true, false, true, true},     // Vista
        {8, 1, true, false, true, true},
        {9, 1, true, false, true, true},
        {10, 1, true, false, false, true},   // a current system: usable mixer, yet bypassed
        {10, 0, true, false, true, true},    // ... unless the option is off
        {11, 1, true, false, true, true},    // not recognised
        {5, 0, false, true, true, true},
    };
    for (const Case& c : cases) {
        Core.OSCode = c.code;
        App.MixerOn = c.mixerOn;
        EXPECT_EQ(IsVistaOrLater(), c.vistaOrLater) << int(c.code);
        EXPECT_EQ(IsPreVista(), c.preVista) << int(c.code);
        EXPECT_EQ(IsMixerInactive(), c.mixerInactive) << int(c.code) << " " << int(c.mixerOn);
        EXPECT_EQ(IsMixerBypassed(), c.mixerBypassed) << int(c.code) << " " << int(c.mixerOn);
    }
}

TEST_F(OSInfo, LinuxIsACurrentSystemWithAUsableMixer) {
    Core.IsWin9xFlag = true;
    Core.OSCode = LogSystemInformation();
    EXPECT_EQ(Core.OSCode, 10);
    EXPECT_FALSE(Core.IsWin9xFlag);
    App.MixerOn = 1;
    EXPECT_FALSE(IsMixerInactive());  // the mixer path runs through the audio layer
    App.MixerOn = 0;
    EXPECT_TRUE(IsMixerInactive());
}

TEST_F(OSInfo, DebugLogGetsTheRealSystem) {
    StartLog(0);
    EXPECT_EQ(LogSystemInformation(), 10);
    const QList<QByteArray> lines = LogLines();
    const qsizetype title = lines.indexOf("System Information:");
    ASSERT_GE(title, 0);
    EXPECT_EQ(lines[title + 1], QByteArray(19, '-'));
    EXPECT_EQ(lines[title + 2], "IsWin9x                : False");  // "%-22s : %s", no time stamp
    EXPECT_EQ(lines[title + 7], "IsWOW64                : False");
    EXPECT_TRUE(lines[title + 8].startsWith("Product                : "));
    EXPECT_GT(lines[title + 8].size(), 25) << "the product line names the system";
    EXPECT_EQ(lines[title + 13], "ProductType            : ptNA");

    struct utsname u{};
    ASSERT_EQ(::uname(&u), 0);
    const qsizetype kernel = lines.indexOf("Kernel (uname):");
    ASSERT_GT(kernel, title);
    EXPECT_TRUE(lines[kernel - 1].isEmpty());
    EXPECT_EQ(lines[kernel + 1], QByteArray(15, '-'));
    EXPECT_TRUE(lines.contains("Release                : " + QByteArray(u.release)));
    EXPECT_TRUE(lines.contains("Machine                : " + QByteArray(u.machine)));
    EXPECT_GT(lines.indexOf("Qt Runtime:"), kernel);
}

TEST_F(OSInfo, NothingLoggedBelowLevelZeroOrWithoutLog) {
    StartLog(-1);
    EXPECT_EQ(LogSystemInformation(), 10);
    EXPECT_FALSE(LogLines().contains("System Information:"));
    StopDebugLog();
    EXPECT_EQ(LogSystemInformation(), 10);  // no log at all: still the code
}

TEST_F(OSInfo, CodePageIsWindows1252) {
    Core.IsCodePage1252 = false;
    Core.AnsiCodePage = 0;
    EXPECT_EQ(GetCodePageInfo(), 1252u);
    EXPECT_EQ(Core.AnsiCodePage, 1252u);
    EXPECT_TRUE(Core.IsCodePage1252);
}

}  // namespace
}  // namespace quib
