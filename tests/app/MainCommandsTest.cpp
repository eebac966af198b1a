// The main window's smaller commands apart from the window: the "Enforce Sweep" mask and the
// external tools.
#include "app/MainCommands.h"

#include "core/ProgramFolder.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "state/SweepState.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quib;

namespace {

TEST(EnforceSweep, ItemsAddBitsAndTheirChecksFollowTheMask) {
    struct TCase {
        std::vector<int32_t> Clicks;
        int32_t Mask;
    };
    const std::vector<TCase> cases{
        {{1}, 2},              // S21
        {{1, 2}, 3},           // S21 then S11
        {{1, 1}, 2},           // twice keeps the bit
        {{1, 2, 3, 4}, 15},    // all four added
        {{3, 0}, 0},           // "none" clears
        {{5}, 15},             // "all"
        {{5, 4}, 15},          // adding never removes
        {{2, 9}, 1},           // an unknown item changes nothing
    };
    for (const TCase& c : cases) {
        int32_t mask = 0;
        for (int32_t item : c.Clicks) mask = EnforceSweepMaskAfter(item, mask);
        EXPECT_EQ(mask, c.Mask) << ::testing::PrintToString(c.Clicks);
    }
    // Checks: "none" at 0, "all" only at 15, each parameter with its bit.
    EXPECT_TRUE(EnforceItemChecked(0, 0));
    EXPECT_FALSE(EnforceItemChecked(5, 0));
    EXPECT_FALSE(EnforceItemChecked(5, 7));
    EXPECT_TRUE(EnforceItemChecked(5, 15));
    const std::vector<std::pair<int32_t, int32_t>> bits{{1, 2}, {2, 1}, {3, 8}, {4, 4}};
    for (const auto& [item, bit] : bits) {
        EXPECT_TRUE(EnforceItemChecked(item, bit)) << item;
        EXPECT_FALSE(EnforceItemChecked(item, 15 & ~bit)) << item;
        EXPECT_FALSE(EnforceItemChecked(0, bit));
    }
}

// A tool that writes the arguments it got, one a line, into "args.txt" of its folder.
std::string MakeArgumentWriter(const std::string& folder) {
    QDir().mkpath(QString::fromStdString(folder));
    const std::string path = folder + "writer.sh";
    test::WriteFileBytes(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.tmp\"\n"
                               "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool WaitForFile(const std::string& path) {
    QDeadlineTimer limit(10000);
    while (!QFile::exists(QString::fromStdString(path))) {
        if (limit.hasExpired()) return false;
        QThread::msleep(10);
    }
    return true;
}

TEST(ExternalTool, ArgumentsGoAsAListAndNeverThroughAShell) {
    const std::string folder = ProgramFolder() + "tool/";
    TToolsState::TExternalTool tool;
    tool.Path = MakeArgumentWriter(folder);
    tool.Argument = "\"two words\" plain;touch $HOME/x `id` >out";
    std::string error;
    ASSERT_TRUE(RunExternalTool(tool, error)) << error;
    ASSERT_TRUE(WaitForFile(folder + "args.txt"));
    EXPECT_EQ(test::ReadFileBytes(folder + "args.txt"), "two words\nplain;touch\n$HOME/x\n`id`\n>out\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "out")));
}

TEST(ExternalTool, MissingProgramOrFolderIsReported) {
    TToolsState::TExternalTool tool;
    tool.Path = ProgramFolder() + "no-such-tool";
    std::string error;
    EXPECT_FALSE(RunExternalTool(tool, error));
    EXPECT_EQ(error, "Error: Application " + tool.Path + " does not exist!");

    tool.AutoSave = true;
    tool.Path = ProgramFolder() + "gone/tool";
    EXPECT_FALSE(RunExternalTool(tool, error));
    EXPECT_EQ(error, "Error: Folder " + ProgramFolder() + "gone/ does not exist!");
}

TEST(ExternalTool, AutoSaveWritesTheTwoPortFileFirst) {
    const std::string folder = ProgramFolder() + "auto/";
    TToolsState::TExternalTool tool;
    tool.Path = MakeArgumentWriter(folder);
    tool.AutoSave = true;
    Sweep.NumPoints = 5;
    Sweep.FStart = 1e6;
    Sweep.FStop = 5e6;
    AllocatePointArrays();
    FillFrequencyGrid();
    std::string error;
    ASSERT_TRUE(RunExternalTool(tool, error)) << error;
    const QStringList lines = QString::fromStdString(test::ReadFileBytes(folder + "default.s2p"))
                                  .split(QStringLiteral("\n"), Qt::SkipEmptyParts)
                                  .filter(QRegularExpression(QStringLiteral("^[^!]")));
    EXPECT_EQ(lines.size(), 6) << "the option line and five points:\n" << lines.join("\n").toStdString();
    ASSERT_TRUE(WaitForFile(folder + "args.txt"));
}

}  // namespace
