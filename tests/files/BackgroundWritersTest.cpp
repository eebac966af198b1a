// The background writer jobs and the binary data files they write.
#include "files/SweepLogWriter.h"
#include "files/TouchstoneWriter.h"
#include "files/UBinDiskWriteThread.h"
#include "files/UDiskWriteThread.h"
#include "files/WriteJobs.h"
#include "measure/SweepProcessing.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/ToolsState.h"
#include "tests/files/FilesFixtures.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using namespace quib;
using namespace quib::test;

namespace {

class BackgroundWriters : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    std::string File(const std::string& name) { return Dir.path().toStdString() + "/" + name; }
    void TearDown() override { WaitForPendingWrites(); }
};

template <class T>
T At(const std::string& bytes, size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

std::vector<double> LinearGrid(int32_t n) {
    std::vector<double> f(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) f[size_t(i)] = 1e6 + 1e5 * i;
    return f;
}

TEST_F(BackgroundWriters, OnePortBinaryFileOfALinearSweep) {
    MakeSweep(201, LinearGrid(201));
    Sweep.FStart = 1e6;
    Sweep.FStop = 21e6;
    ASSERT_EQ(TBinDiskWriteThread::Create(File("s11.v1b"), 2, 1.75, -1e30, tpNormal),
              TWriteJobStart::Started);
    WaitForPendingWrites();
    const std::string bytes = ReadFileBytes(File("s11.v1b"));
    ASSERT_EQ(bytes.size(), 1648u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("VNA\x02\x02\x01\xC9\x00", 8));
    EXPECT_EQ(bytes.substr(8, 8), std::string("\xCA\xF2\x49\xF1\0\0\0\0", 8));  // no temperature, reserved
    EXPECT_EQ(At<double>(bytes, 16), 1.75);
    EXPECT_EQ(At<double>(bytes, 24), 1e6);
    EXPECT_EQ(At<double>(bytes, 32), 21e6);
    // Data space 1 (S11), rounded to singles, in point order.
    for (int i : {0, 1, 200}) {
        EXPECT_EQ(At<float>(bytes, 40 + 8 * size_t(i)), float(SweepValue(1, i).Re)) << i;
        EXPECT_EQ(At<float>(bytes, 44 + 8 * size_t(i)), float(SweepValue(1, i).Im)) << i;
    }
}

TEST_F(BackgroundWriters, TwoPortBinaryFileOfAListedSweep) {
    MakeSweep(100, LinearGrid(100));
    Sweep.SweepType = 3;
    ASSERT_EQ(TBinDiskWriteThread::Create(File("two.v2b"), 200, 45000.5, 23.5, tpIdle),
              TWriteJobStart::Started);
    WaitForPendingWrites();
    const std::string bytes = ReadFileBytes(File("two.v2b"));
    ASSERT_EQ(bytes.size(), 4024u);
    EXPECT_EQ(uint8_t(bytes[4]), 200);
    EXPECT_EQ(uint8_t(bytes[5]), 3);
    EXPECT_EQ(At<uint16_t>(bytes, 6), 100);
    EXPECT_EQ(At<float>(bytes, 8), 23.5f);
    EXPECT_EQ(At<double>(bytes, 24), 1e6);  // the list frequencies
    EXPECT_EQ(At<double>(bytes, 24 + 8 * 99), 10.9e6);
    // S21, S11, S12, S22, 100 points each.
    const size_t values = 24 + 8 * 100;
    for (int block = 0; block < 4; ++block)
        EXPECT_EQ(At<float>(bytes, values + 8 * size_t(100 * block + 7)), float(SweepValue(block, 7).Re))
            << block;
}

TEST_F(BackgroundWriters, RefusedJobsWriteAndCountNothing) {
    MakeSweep(10, LinearGrid(10));
    const double now = 45000.5;
    EXPECT_EQ(TBinDiskWriteThread::Create(File("k.v1b"), 256, now, -1e30, tpNormal),
              TWriteJobStart::OutOfRange);
    EXPECT_EQ(TBinDiskWriteThread::Create(File("k.v1b"), 0, now, -1e30, tpNormal),
              TWriteJobStart::OutOfRange);
    EXPECT_EQ(TBinDiskWriteThread::Create(File("none/k.v1b"), 2, now, -1e30, tpNormal),
              TWriteJobStart::NoFolder);
    EXPECT_EQ(TDiskWriteThread::Create(File("none/k.s1p"), 2, tpNormal), TWriteJobStart::NoFolder);
    EXPECT_EQ(TDiskWriteThread::Create(File("k.s1p"), 6, tpNormal), TWriteJobStart::OutOfRange);
    MakeSweep(65536, std::vector<double>(65536, 1e6));
    EXPECT_EQ(TBinDiskWriteThread::Create(File("big.v1b"), 2, now, -1e30, tpNormal),
              TWriteJobStart::OutOfRange);
    EXPECT_EQ(PendingWriteCount(), 0);
    WaitForPendingWrites();
    EXPECT_TRUE(FolderEntries(Dir.path().toStdString()).empty());
}

// The two-port job writes what the foreground writer writes for the same data, even when the
// sweep changed after the job was created.
TEST_F(BackgroundWriters, TextJobsMatchTheForegroundWriter) {
    MakeSweep(201, LinearGrid(201));
    Core.fUnit = 1;
    Sweep.SweepType = 2;
    ASSERT_TRUE(WriteS2PToFolder(File("tool"), "fore.s2p"));
    ASSERT_EQ(TDiskWriteThread::Create(File("back.s2p"), 5, tpIdle), TWriteJobStart::Started);
    ASSERT_EQ(TDiskWriteThread::Create(File("back.s1p"), 2, tpNormal), TWriteJobStart::Started);
    MakeSweep(11, LinearGrid(11));  // the next sweep, before the jobs have run
    Core.fUnit = 2;
    WaitForPendingWrites();
    EXPECT_EQ(PendingWriteCount(), 0);
    const std::string fore = ReadFileBytes(File("fore.s2p"));
    EXPECT_EQ(std::count(fore.begin(), fore.end(), '\n'), 2 + 201);
    EXPECT_EQ(ReadFileBytes(File("back.s2p")), fore);
    const std::string one = ReadFileBytes(File("back.s1p"));
    const std::string start =
        "! ListType=Log\r\n# KHZ S RI R 50\r\n"
        "1000.0000000   1.0000000  -0.2000000 \r\n"
        "1100.0000000   1.0100000  -0.2010000 \r\n";
    EXPECT_EQ(one.substr(0, start.size()), start);
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 2 + 201);
}

TEST_F(BackgroundWriters, OnePortLayoutKeepsTheFrequencyRightAligned) {
    std::string text;
    const double freq[] = {1.5, 1234.5};
    const TComplex values[] = {{0.25, -0.5}, {-1, 1}};
    AppendBackgroundOnePortLines(text, freq, values, 2);
    EXPECT_EQ(text,
              "  1.5000000   0.2500000  -0.5000000 \r\n"
              "1234.5000000  -1.0000000   1.0000000 \r\n");
}

// A job that cannot write reports it to the main window and leaves the file it would have
// replaced.
TEST_F(BackgroundWriters, FailedJobIsReportedAndLeavesTheOldFile) {
    MakeSweep(5, LinearGrid(5));
    const std::string folder = File("locked");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    WriteFileBytes(folder + "/log.s1p", "old log");
    QObject window;
    std::vector<std::string> reports;
    auto* messages = new TMessageWindow(&window, [&reports](TMessage& m) {
        if (m.Msg == WM_WRITE_FAILED) reports.push_back(*m.BlockValue<std::string>());
    });
    App.MainWindowHandle = messages->Handle();
    {
        TReadOnlyFolder locked(folder);
        if (!locked.Usable()) GTEST_SKIP() << "this file system lets every write through";
        ASSERT_EQ(TDiskWriteThread::Create(folder + "/log.s1p", 1, tpIdle), TWriteJobStart::Started);
        WaitForPendingWrites();
    }
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("Could not write " + folder + "/log.s1p: ", 0), 0u) << reports[0];
    EXPECT_EQ(ReadFileBytes(folder + "/log.s1p"), "old log");
    EXPECT_EQ(PendingWriteCount(), 0);
}

TEST_F(BackgroundWriters, ManyJobsAreAllJoined) {
    MakeSweep(50, LinearGrid(50));
    for (int k = 0; k < 40; ++k) {
        std::string name = "j";
        name += std::to_string(k);
        ASSERT_EQ(TDiskWriteThread::Create(File(name + ".s1p"), 1 + k % 5, k % 2 ? tpIdle : tpNormal),
                  TWriteJobStart::Started);
    }
    WaitForPendingWrites();
    EXPECT_EQ(PendingWriteCount(), 0);
    EXPECT_EQ(FolderEntries(Dir.path().toStdString()).size(), 40u);
    EXPECT_EQ(ReadFileBytes(File("j4.s1p")), ReadFileBytes(File("j9.s1p")));  // both mode 5
}

}  // namespace

namespace {

// The data logging after a complete sweep goes through the background writers: the logged
// two-port file equals the foreground writer's, and an external tool gets its "default.s2p".
TEST_F(BackgroundWriters, DataLoggingWritesThroughTheJobs) {
    MakeSweep(21, LinearGrid(21));
    InstallBackgroundLogWriter();
    App.DataLogging = 5;
    App.DataLoggingMode = 0;
    App.DataLoggingPath = Dir.path().toStdString();
    QDir().mkdir(QString::fromStdString(File("tool")));
    Tools.ToolTable[2] = {true, "viewer", File("tool/viewer"), "", true};
    LogSweepData();
    WaitForPendingWrites();
    SetSweepLogWriter(nullptr);
    const QStringList logged = QDir(Dir.path()).entryList({"LogData_*.s2p"}, QDir::Files);
    ASSERT_EQ(logged.size(), 1);
    ASSERT_TRUE(WriteS2PToFolder(File("x"), "fore.s2p"));
    EXPECT_EQ(ReadFileBytes(File(logged[0].toStdString())), ReadFileBytes(File("fore.s2p")));
    EXPECT_EQ(ReadFileBytes(File("tool/default.s2p")), ReadFileBytes(File("fore.s2p")));
}

}  // namespace
