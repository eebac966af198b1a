// The program itself: build/bin/quib started offscreen on a program folder of its own, as the
// demo starts it, and ended as a desktop ends a program.
#include "core/FileUtils.h"
#include "core/TextFiles.h"
#include "core/ProgramFolder.h"
#include "files/InstrumentStates.h"
#include "tests/integration/QuibProcess.h"
#include "tests/integration/RemoteClient.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <filesystem>

#include <string>

using namespace quib;
using namespace quib::test;

namespace {

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// quib on Home with the command line Args, its debug log at Level, offscreen and without the
// session's sound server.
class TRunningQuib : public TQuibProcess {
public:
    TRunningQuib(const std::string& home, const QStringList& args, int level = 1) : TQuibProcess(home) {
        WriteFileBytes(Home + "Debug.txt", "DebugLevel=" + std::to_string(level) + "\r\n");
        Start(args);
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
};

TEST(QuibProgram, SweepsTheEmulatedAnalyzerContinuouslyAndEndsOnTermination) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"Speed", "fast"}});
    TRunningQuib quib(home.Folder, {"-csweep"});
    ASSERT_TRUE(quib.Process.waitForStarted(10000));
    ASSERT_TRUE(quib.WaitForLog("Sweep done", 3)) << quib.Log() << quib.Process.readAllStandardError().toStdString();
    ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    // On its way out the program switched the analyzer's supply off ("ON if software started").
    const std::string log = quib.Log();
    EXPECT_NE(log.find("Switching USB power", log.rfind("Sweep started")), std::string::npos) << log;
}

// The forms of the command line that start the program without a person: each reaches the
// message loop with the analyzer found and ends cleanly when the desktop ends it.
TEST(QuibProgram, CommandLineFormsStartAndEndCleanly) {
    struct TCase {
        const char* Name;
        QStringList Args;
        const char* Logged;  // what the start logged for the command line; "" nothing asked
    };
    const std::vector<TCase> cases{
        {"no parameters", {}, ""},
        {"silent remote control", {"-remote", "-silent"}, ""},
        {"TCP servers on a port", {"-tcpip", QString::number(FreeBasePort())}, ""},
        {"instrument state", {"-loadstate", "bench.zis", "-full"}, "Instrument state bench.zis"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProgramHome home;
        ASSERT_TRUE(home.Prepared);
        home.WriteEmulatorIni({{"Speed", "fast"}});
        TRunningQuib quib(home.Folder, c.Args, 5);
        ASSERT_TRUE(quib.Process.waitForStarted(10000));
        ASSERT_TRUE(quib.WaitForLog("Application RUN", 1))
            << quib.Log() << quib.Process.readAllStandardError().toStdString();
        ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
        const std::string log = quib.Log();
        EXPECT_NE(log.find("Data initialized"), std::string::npos) << log;
        if (*c.Logged) {
            EXPECT_NE(log.find(c.Logged), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("Sweep started"), std::string::npos) << "nothing asked for a sweep";
        // The end saved the settings, whatever the start was.
        EXPECT_TRUE(CheckFileExists(home.Folder + "QUCommon.ini"));
    }
}

// A run killed while it saved left the writer's temporary file beside the settings file: the
// next start removes it, and leaves the user's files that only look like one.
TEST(QuibProgram, TheStartRemovesTheTemporaryFilesOfAnInterruptedSave) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"Speed", "fast"}});
    const std::string stale = home.Folder + "QUCommon.ini" + std::string(TemporaryFileMark) + "Zk31pQ";
    WriteFileBytes(stale, "IniFiletype=1\r\nhalf a fi");
    const std::vector<std::string> users = {home.Folder + "QUCommon.ini.Zk31pQ", home.Folder + "notes.quibtmp-Zk31p",
                                            home.Folder + "notes.quibtmp-Zk31pQ.txt"};
    for (const std::string& user : users) WriteFileBytes(user, "mine");
    QThread::msleep(20);  // the files are older than the program

    TRunningQuib quib(home.Folder, {}, 0);
    ASSERT_TRUE(quib.WaitForLog("All Forms created", 1)) << quib.Log() << quib.Process.readAllStandardError().toStdString();
    EXPECT_FALSE(CheckFileExists(stale));
    EXPECT_NE(quib.Log().find("Removed 1 temporary files of an interrupted save"), std::string::npos) << quib.Log();
    for (const std::string& user : users) EXPECT_EQ(ReadFileBytes(user), "mine") << user;
    ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    for (const std::string& user : users) DeleteFileForced(user);
}

TEST(QuibProgram, StartsWithoutAnyAnalyzerAndEndsOnTermination) {
    // A program folder without the emulator: the system's USB library, no analyzer on any bus.
    // Its instrument settings say that this is not the first start, which would ask questions.
    const std::string home = ProgramFolder() + "bare/";
    QDir().mkpath(QString::fromStdString(home));
    WriteFileBytes(home + "QUIB.ini", "QUIB=3\r\nUSB_EnergyMode=2\r\nUSB_MinTimermult=30\r\n");
    TRunningQuib quib(home, {"-csweep"});
    ASSERT_TRUE(quib.Process.waitForStarted(10000));
    ASSERT_TRUE(quib.WaitForLog("USB Device not found", 1)) << quib.Log()
                                                            << quib.Process.readAllStandardError().toStdString();
    ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    EXPECT_EQ(quib.Log().find("Capture started"), std::string::npos);
}

// The USB library in the program folder runs as the user: a copy that other users may write is
// not loaded, and the start says so instead of driving the analyzer with someone else's code.
TEST(QuibProgram, AUSBLibraryOthersCouldWriteIsNotLoaded) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"Speed", "fast"}});
    const std::string library = home.Folder + "libusb0.so";
    const std::string emulator = QFileInfo(QString::fromStdString(library)).symLinkTarget().toStdString();
    ASSERT_FALSE(emulator.empty());
    std::filesystem::remove(library);
    std::filesystem::copy_file(emulator, library);
    std::filesystem::permissions(library, std::filesystem::perms::group_write, std::filesystem::perm_options::add);
    TRunningQuib quib(home.Folder, {}, 5);
    ASSERT_TRUE(quib.Process.waitForStarted(10000));
    ASSERT_TRUE(quib.WaitForLog("Application RUN", 1)) << quib.Log() << quib.Process.readAllStandardError().toStdString();
    ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    const std::string log = quib.Log(), error = quib.Process.readAllStandardError().toStdString();
    EXPECT_NE(log.find("Load LibUSB failed. Result = -3"), std::string::npos) << log;
    EXPECT_NE(error.find("libusb0.so not loaded: "), std::string::npos) << error;
    EXPECT_NE(error.find("is writable by other users"), std::string::npos) << error;
    EXPECT_EQ(log.find("USB Device opened"), std::string::npos) << log;
    std::filesystem::remove(library);
}

// The line of Key in a settings file's text, without its line end; "" when there is none.
std::string SettingsLine(const std::string& text, const std::string& key) {
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(key, 0) == 0) return line;
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return "";
}

// Replaces the line of Key in the settings file Path by Line.
void ChangeSetting(const std::string& path, const std::string& key, const std::string& line) {
    std::string text = ReadFileBytes(path);
    const std::string old = SettingsLine(text, key);
    ASSERT_NE(old, "") << key;
    text.replace(text.find(old), old.size(), line);
    WriteFileBytes(path, text);
}

// A data file named on the command line goes through the reader of the load commands: one far
// larger than any data file (here a sparse file of NUL bytes) is refused unread with its reason,
// instead of being read as one endless line, and a file that fits is loaded.
TEST(QuibProgram, ADataFileOnTheCommandLineIsReadBoundedLikeEveryLoad) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"Speed", "fast"}});
    const std::string huge = home.Folder + "huge.s1p";
    {
        QFile file(QString::fromStdString(huge));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(int64_t(3) << 30));
    }
    {
        TRunningQuib quib(home.Folder, {QString::fromStdString(huge)}, 5);
        ASSERT_TRUE(quib.WaitForLog("Error: " + huge + " is larger than 127 MB!", 1))
            << quib.Log() << quib.Process.readAllStandardError().toStdString();
        ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
        EXPECT_EQ(quib.Log().find("Data format not supported"), std::string::npos);
    }
    DeleteFileForced(huge);

    // A file that fits: its grid becomes the sweep, which the settings keep at the end.
    const std::string small = home.Folder + "small.s1p";
    WriteFileBytes(small, "# MHz S RI R 50\r\n3 0.1 0.2\r\n4 0.1 0.2\r\n5 0.1 0.2\r\n");
    TRunningQuib quib(home.Folder, {QString::fromStdString(small)}, 6);
    // The file is read when the window first becomes active; the end waits for that.
    ASSERT_TRUE(quib.WaitForLog("Opening File " + small, 1)) << quib.Log();
    ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    EXPECT_EQ(SettingsLine(ReadFileBytes(home.Folder + "QUCommon.ini"), "FStop="), "FStop=5000000.00");
}

TEST(QuibProgram, SettingsSurviveARestart) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"Speed", "fast"}});
    const std::string common = home.Folder + "QUCommon.ini", instrument = home.Folder + "QUIB.ini";
    {
        TRunningQuib quib(home.Folder, {"-csweep"});
        ASSERT_TRUE(quib.WaitForLog("Sweep done", 2)) << quib.Log() << quib.Process.readAllStandardError().toStdString();
        ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    }
    // The first run wrote every settings file whole, the instrument file with what the
    // analyzer reported about itself.
    EXPECT_EQ(ReadFileBytes(common).rfind("IniFiletype=1\r\n", 0), 0u);
    EXPECT_EQ(SettingsLine(ReadFileBytes(instrument), "QUIB_ID="), "QUIB_ID=QX7MRL-QUIB 3");
    EXPECT_EQ(SettingsLine(ReadFileBytes(instrument), "Firmware="), "Firmware=5 22");
    EXPECT_NE(SettingsLine(ReadFileBytes(home.Folder + "Paths.ini"), "StateDir="), "");

    // The end kept the calibration of the mode; at the next start it would bring back its own
    // sweep range over the one of the settings file.
    ASSERT_TRUE(CheckFileExists(home.Folder + "QUIB.cal"));
    DeleteFileForced(home.Folder + "QUIB.cal");

    // Settings changed between two runs, as a user or a copied file would.
    ChangeSetting(common, "FStart=", "FStart=2000000.00");
    ChangeSetting(common, "FStop=", "FStop=20000000.00");
    ChangeSetting(common, "GraphColor2=", "GraphColor2=65280");
    ChangeSetting(instrument, "SigGenFreq=", "SigGenFreq= 7.00000000000000E+0006");
    ChangeSetting(home.Folder + "IStates.ini", "IState3=", "IState3=/states/bench.zis");
    ChangeSetting(home.Folder + "Paths.ini", "S2PDir=", "S2PDir=/data/*.s2p");
    {
        TRunningQuib quib(home.Folder, {"-csweep"});
        ASSERT_TRUE(quib.WaitForLog("Sweep done", 2)) << quib.Log() << quib.Process.readAllStandardError().toStdString();
        ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    }
    // The second run read them and kept them: had it not, its own values would stand there.
    EXPECT_EQ(SettingsLine(ReadFileBytes(common), "FStart="), "FStart=2000000.00");
    EXPECT_EQ(SettingsLine(ReadFileBytes(common), "FStop="), "FStop=20000000.00");
    EXPECT_EQ(SettingsLine(ReadFileBytes(common), "GraphColor2="), "GraphColor2=65280");
    EXPECT_EQ(SettingsLine(ReadFileBytes(instrument), "SigGenFreq="), "SigGenFreq= 7.00000000000000E+0006");
    EXPECT_EQ(SettingsLine(ReadFileBytes(home.Folder + "IStates.ini"), "IState3="), "IState3=/states/bench.zis");
    EXPECT_EQ(SettingsLine(ReadFileBytes(home.Folder + "Paths.ini"), "S2PDir="), "S2PDir=/data/*.s2p");
}


// Point 0 of data space Block in a memory-space file's bytes (its point count stands at byte 12).
double MemorySpaceValue(const std::string& bytes, int block) {
    int32_t n = 0;
    double re = 0;
    if (bytes.size() < 16) return -1;
    std::memcpy(&n, bytes.data() + 12, 4);
    const size_t at = 16 + 16 * size_t(block) * size_t(n);
    if (bytes.size() < at + 8) return -1;
    std::memcpy(&re, bytes.data() + at, 8);
    return re;
}

void SetMemorySpaceValue(const std::string& path, int block, double re) {
    std::string bytes = ReadFileBytes(path);
    int32_t n = 0;
    std::memcpy(&n, bytes.data() + 12, 4);
    bytes.replace(16 + 16 * size_t(block) * size_t(n), 8, reinterpret_cast<const char*>(&re), 8);
    WriteFileBytes(path, bytes);
}

TEST(QuibProgram, MemorySpacesComeBackAfterARestartWhenAutoRetrieveIsOn) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"Speed", "fast"}});
    const std::string common = home.Folder + "QUCommon.ini", spaces = home.Folder + "MemorySpaces.dat";
    const auto run = [&home] {
        TRunningQuib quib(home.Folder, {"-csweep"});
        ASSERT_TRUE(quib.WaitForLog("Sweep done", 2)) << quib.Log() << quib.Process.readAllStandardError().toStdString();
        ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    };
    // Auto-save is on from the start: the first run's data is in the file when it ends, the
    // sweep's transmission among it.
    run();
    ASSERT_EQ(ReadFileBytes(spaces).substr(0, 8), "MEMSPC01");
    EXPECT_NE(MemorySpaceValue(ReadFileBytes(spaces), 0), 0.0);

    // A memory trace stored in the file (Mem1) is there through the next run when the file is
    // read at start, and gone when it is not.
    const struct {
        const char* memAuto;
        double expected;
    } cases[] = {{"MemAuto=3", 123.5}, {"MemAuto=1", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memAuto);
        SetMemorySpaceValue(spaces, 4, 123.5);
        ChangeSetting(common, "MemAuto=", c.memAuto);
        run();
        EXPECT_EQ(MemorySpaceValue(ReadFileBytes(spaces), 4), c.expected);
    }
}

// The parts of a memory-space file that hold a measurement: the four S-parameter data spaces,
// the corrected and the raw readings of the four slots.
std::string MeasurementBytes(const std::string& bytes) {
    int32_t n = 0;
    if (bytes.size() < 16) return "";
    std::memcpy(&n, bytes.data() + 12, 4);
    const size_t block = 16 * size_t(n);
    const size_t corrected = 16 + 99 * block + 4 * block;  // after the two two-port halves
    const size_t meas = corrected + 4 * block + 8;
    if (bytes.size() < meas + 4 * block) return "";
    return bytes.substr(16, 4 * block) + bytes.substr(corrected, 4 * block) + bytes.substr(meas, 4 * block);
}

// With auto-retrieve on, a run that measures nothing ends with the measurement the run before
// it ended with: reading the mode's calibration at start does not wipe what the memory spaces
// brought back.
TEST(QuibProgram, TheLastMeasurementSurvivesARestartWithoutASweep) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"Speed", "fast"}});
    const std::string spaces = home.Folder + "MemorySpaces.dat";
    {
        TRunningQuib quib(home.Folder, {"-csweep"});
        ASSERT_TRUE(quib.WaitForLog("Sweep done", 2)) << quib.Log() << quib.Process.readAllStandardError().toStdString();
        ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    }
    ASSERT_TRUE(CheckFileExists(home.Folder + "QUIB.cal"));
    ChangeSetting(home.Folder + "QUCommon.ini", "MemAuto=", "MemAuto=3");
    const std::string measured = MeasurementBytes(ReadFileBytes(spaces));
    const double s21 = MemorySpaceValue(ReadFileBytes(spaces), 0);
    ASSERT_NE(measured, "");
    ASSERT_NE(s21, 0.0);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        TRunningQuib quib(home.Folder, {}, 5);
        ASSERT_TRUE(quib.WaitForLog("Application RUN", 1)) << quib.Log();
        ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
        EXPECT_EQ(quib.Log().find("Sweep started"), std::string::npos);
        EXPECT_EQ(MemorySpaceValue(ReadFileBytes(spaces), 0), s21);
        EXPECT_TRUE(MeasurementBytes(ReadFileBytes(spaces)) == measured);
    }
}

TEST(QuibProgram, AStateGivenOnTheCommandLineIsTheConfigurationAfterARestart) {
    TProgramHome home;
    ASSERT_TRUE(home.Prepared);
    home.WriteEmulatorIni({{"Speed", "fast"}});
    const std::string common = home.Folder + "QUCommon.ini", spaces = home.Folder + "MemorySpaces.dat";
    const auto run = [&home](const QStringList& args) {
        TRunningQuib quib(home.Folder, args);
        ASSERT_TRUE(quib.WaitForLog("Sweep done", 2)) << quib.Log() << quib.Process.readAllStandardError().toStdString();
        ASSERT_TRUE(quib.Terminate()) << quib.Process.readAllStandardError().toStdString();
    };
    run({"-csweep"});
    // The state: the files the run left, with a trace colour and a memory trace of their own.
    ChangeSetting(common, "GraphColor2=", "GraphColor2=65280");
    SetMemorySpaceValue(spaces, 4, 42.0);
    QDir().mkpath(QString::fromStdString(home.Folder + "states"));
    const std::string zis = home.Folder + "states/bench.zis";
    ASSERT_TRUE(WriteStateArchive(zis, true));
    // The configuration moves on before the restart.
    ChangeSetting(common, "GraphColor2=", "GraphColor2=255");
    SetMemorySpaceValue(spaces, 4, 7.0);

    run({"-loadstate", QString::fromStdString(zis), "-full", "-csweep"});
    EXPECT_EQ(SettingsLine(ReadFileBytes(common), "GraphColor2="), "GraphColor2=65280");
    EXPECT_EQ(MemorySpaceValue(ReadFileBytes(spaces), 4), 42.0);
}

}  // namespace
