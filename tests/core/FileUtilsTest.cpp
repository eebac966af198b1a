#include "core/FileUtils.h"

#include "state/CoreState.h"
#include "core/ProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {


class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Core.Reset();
        Base = Dir.path().toStdString() + "/";
    }
    void TearDown() override { Core.Reset(); }

    QTemporaryDir Dir;
    std::string Base;
};

}  // namespace

TEST(FileNames, ReplaceFileExtLooksAtTheNameOnly) {
    struct Case { std::string name, ext, expected; } cases[] = {
        {"data", ".s2p", "data.s2p"},
        {"data.s1p", "dat", "data.dat"},
        {"a.b.c", "x", "a.b.x"},
        {"/home/u/.local/share/quib/tmp/kit", "zip", "/home/u/.local/share/quib/tmp/kit.zip"},
        {"C:\\Pro.gram\\state", ".zis", "C:\\Pro.gram\\state.zis"},
        {"name.", "ini", "name.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceFileExt(c.name, c.ext), c.expected) << c.name;
}

TEST(FileNames, PartsMasksAndDrives) {
    EXPECT_EQ(MakeFileMask("/data/run/one.s2p"), "/data/run/*.s2p");
    EXPECT_EQ(MakeFileMask("noext"), "*");
    EXPECT_EQ(GetFileBaseName("/opt/lib.d/MyAnalyzer.so"), "MyAnalyzer");
    EXPECT_EQ(GetFileBaseName("C:\\x\\Kit.v1.ckf"), "Kit.v1");
    EXPECT_EQ(GetFileBaseName("/a.b/noext"), "noext");
    EXPECT_EQ(GetDriveLetter("D:\\cal"), 'D');
    EXPECT_EQ(GetDriveLetter("/home/u"), '\0');
    EXPECT_EQ(GetDriveLetter(""), '\0');
}

// A stored path of the Windows-era files separates its folders with backslashes.
TEST(FileNames, NameFromPathAfterEitherSeparator) {
    struct Case { const char* path; const char* name; const char* lower; } cases[] = {
        {"C:\\Kits\\Open Std.S1P", "Open Std.S1P", "open std.s1p"},
        {"/home/u/cal/Load.s1p", "Load.s1p", "load.s1p"},
        {"Thru.S2P", "Thru.S2P", "thru.s2p"},
        {"C:\\Kits\\", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractNameFromPath(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractLowerNameFromPath(c.path), c.lower) << c.path;
    }
}

TEST(FileNames, MasksMatchWithoutRegardToCase) {
    struct Case { std::string name, mask; bool match; } cases[] = {
        {"A.CKF", "*.ckf", true},        {"a.ckf.bak", "*.ckf", false},
        {"state.bck_qucom", "*.bck_*", true}, {"noext", "*.*", true},
        {"noext", "noext.*", true},      {"kit1.zip", "kit?.zip", true},
        {"kit10.zip", "kit?.zip", false}, {"QUIB3E.mul", "quib3e.MUL", true},
        {"abc", "a*b*c", true},          {"abx", "a*b*c", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST_F(FileUtilsTest, ListsFilesButNotFolders) {
    WriteFileBytes(Base + "b.ckf", "");
    WriteFileBytes(Base + "A.CKF", "");
    WriteFileBytes(Base + "c.txt", "");
    fs::create_directory(Base + "d.ckf");
    std::vector<std::string> list{"kept"};
    ListFiles(Base, "*.ckf", list);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "A.CKF", "b.ckf"}));

    std::vector<std::string> withPath;
    ListFilesWithPath(Base + "*.ckf", true, withPath);
    EXPECT_EQ(withPath, (std::vector<std::string>{Base + "A.CKF", Base + "b.ckf", Base + "d.ckf"}));
}

TEST_F(FileUtilsTest, SizesAndTimes) {
    WriteFileBytes(Base + "empty", "");
    WriteFileBytes(Base + "five", "12345");
    EXPECT_EQ(GetFileSize64(Base + "missing"), -1);
    EXPECT_EQ(GetFileSize64(Base + "empty"), 0);
    EXPECT_EQ(GetFileSize64(Base + "five"), 5);

    QDateTime created, written, accessed;
    EXPECT_TRUE(GetFileTimes(Base + "five", created, written, accessed));
    EXPECT_TRUE(created.isValid() && written.isValid() && accessed.isValid());
    EXPECT_LE(std::abs(written.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_FALSE(GetFileTimes(Base + "missing", created, written, accessed));
    EXPECT_FALSE(written.isValid());
}

TEST_F(FileUtilsTest, CopyFileWritableMakesTheCopyWritable) {
    WriteFileBytes(Base + "src", "state");
    chmod((Base + "src").c_str(), 0444);
    EXPECT_TRUE(CopyFileWritable(Base + "src", Base + "dst", false));
    EXPECT_EQ(ReadFileBytes(Base + "dst"), "state");
    struct stat st {};
    ASSERT_EQ(stat((Base + "dst").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);

    chmod((Base + "src").c_str(), 0644);
    WriteFileBytes(Base + "src", "newer");
    EXPECT_FALSE(CopyFileWritable(Base + "src", Base + "dst", true));  // exists: not replaced
    EXPECT_EQ(ReadFileBytes(Base + "dst"), "state");
    EXPECT_TRUE(CopyFileWritable(Base + "src", Base + "dst", false));
    EXPECT_EQ(ReadFileBytes(Base + "dst"), "newer");

    EXPECT_FALSE(CopyFileIfExists(Base + "missing", Base + "dst2", false));
    EXPECT_FALSE(fs::exists(Base + "dst2"));
    for (const auto& e : fs::directory_iterator(Base))  // no temporary file left behind
        EXPECT_TRUE(e.path().filename() == "src" || e.path().filename() == "dst") << e.path();
}

TEST_F(FileUtilsTest, MoveFilesReplacesOrRenamesOnCollision) {
    WriteFileBytes(Base + "new.pdf", "v2");
    WriteFileBytes(Base + "help.pdf", "v1");
    EXPECT_TRUE(MoveFiles(Base + "new.pdf", Base + "help.pdf", true));
    EXPECT_EQ(ReadFileBytes(Base + "help.pdf"), "v1");
    EXPECT_EQ(ReadFileBytes(Base + "help (2).pdf"), "v2");
    WriteFileBytes(Base + "new.pdf", "v3");
    EXPECT_TRUE(MoveFiles(Base + "new.pdf", Base + "help.pdf", false));
    EXPECT_EQ(ReadFileBytes(Base + "help.pdf"), "v3");
    EXPECT_FALSE(fs::exists(Base + "new.pdf"));
    EXPECT_FALSE(MoveFiles(Base + "new.pdf", Base + "x.pdf", false));
}

TEST_F(FileUtilsTest, MatchingMovesAndDeletesStayInTheirFolder) {
    fs::create_directories(Base + "auto/sub");
    fs::create_directories(Base + "debug");
    fs::create_directories(Base + "outside");
    WriteFileBytes(Base + "auto/a.wav", "a");
    WriteFileBytes(Base + "auto/b.wav", "b");
    WriteFileBytes(Base + "auto/sub/c.wav", "c");
    WriteFileBytes(Base + "debug/b.wav", "taken");
    MoveMatchingFiles(Base + "auto/*.*", Base + "debug");
    EXPECT_EQ(ReadFileBytes(Base + "debug/a.wav"), "a");
    EXPECT_EQ(ReadFileBytes(Base + "debug/b.wav"), "taken");  // no overwrite
    EXPECT_TRUE(fs::exists(Base + "auto/b.wav"));
    EXPECT_TRUE(fs::exists(Base + "auto/sub/c.wav"));   // not below the folder

    WriteFileBytes(Base + "outside/target.dat", "precious");
    fs::create_symlink(Base + "outside/target.dat", Base + "debug/link.dat");
    WriteFileBytes(Base + "debug/keep.dat", "");
    WriteFileBytes(Base + "debug/x.dat", "");
    DeleteMatchingFiles(Base + "debug/*.dat", "keep.dat");
    EXPECT_TRUE(fs::exists(Base + "debug/keep.dat"));
    EXPECT_FALSE(fs::exists(Base + "debug/x.dat"));
    EXPECT_FALSE(fs::is_symlink(Base + "debug/link.dat"));           // the link goes,
    EXPECT_EQ(ReadFileBytes(Base + "outside/target.dat"), "precious");     // its target stays
    DeleteMatchingFiles(Base + "nowhere/*.*", "");                   // missing folder: nothing
}

TEST_F(FileUtilsTest, PrepareTmpFolderEmptiesOnlyItsOwnFiles) {
    std::string tmp;
    PrepareTmpFolder(tmp);
    EXPECT_EQ(tmp, ProgramFolder() + "tmp/");
    ASSERT_TRUE(fs::is_directory(tmp));
    fs::create_directories(tmp + "auto");
    WriteFileBytes(tmp + "auto/kept.wav", "");
    WriteFileBytes(tmp + "kit.zip", "");
    WriteFileBytes(tmp + "ro.ckf", "");
    chmod((tmp + "ro.ckf").c_str(), 0444);
    WriteFileBytes(Base + "elsewhere", "precious");
    fs::create_symlink(Base + "elsewhere", tmp + "link");
    PrepareTmpFolder(tmp);
    std::vector<std::string> left;
    ListFilesWithPath(tmp + "*", true, left);
    EXPECT_EQ(left, std::vector<std::string>{tmp + "auto"});
    EXPECT_TRUE(fs::exists(tmp + "auto/kept.wav"));
    EXPECT_EQ(ReadFileBytes(Base + "elsewhere"), "precious");
}

TEST_F(FileUtilsTest, ResetToDefaultsDeletesOnlyItsKindsOfFiles) {
    const std::string folder = ProgramFolder();
    const std::vector<std::string> all = {"QUCommon.ini", "MemorySpaces.dat", "QUIB.ini", "QUIB.mul",
                                          "QUIB3E.mul", "FList.csv", "a.MOD", "b.spec", "pic.jpg",
                                          "quib.cal", "keep.s1p", "Debug.txt"};
    auto present = [&] {
        std::vector<std::string> names;
        for (const std::string& n : all)
            if (fs::exists(folder + n)) names.push_back(n);
        return names;
    };
    for (const std::string& n : all) WriteFileBytes(folder + n, "");
    ResetToDefaults(0);
    ResetToDefaults(7);
    EXPECT_EQ(present().size(), all.size());
    ResetToDefaults(1);
    EXPECT_FALSE(fs::exists(folder + "QUCommon.ini"));
    EXPECT_FALSE(fs::exists(folder + "MemorySpaces.dat"));
    ResetToDefaults(3);
    EXPECT_FALSE(fs::exists(folder + "QUIB3E.mul"));
    EXPECT_TRUE(fs::exists(folder + "QUIB.ini"));
    ResetToDefaults(255);
    EXPECT_EQ(present(), (std::vector<std::string>{"keep.s1p", "Debug.txt"}));
}

TEST_F(FileUtilsTest, HasSecondFamilyFiles) {
    EXPECT_EQ(HasSecondFamilyFiles(), 0);
    WriteFileBytes(ProgramFolder() + "vnadll.so", "");
    EXPECT_EQ(HasSecondFamilyFiles(), 1);
    fs::remove(ProgramFolder() + "vnadll.so");
    WriteFileBytes(ProgramFolder() + "QF6T.ini", "");
    EXPECT_EQ(HasSecondFamilyFiles(), 1);
    fs::remove(ProgramFolder() + "QF6T.ini");
}

TEST_F(FileUtilsTest, VersionTextOfTheRunningProgram) {
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("2.7.1");
    EXPECT_EQ(GetFileVersionText("", "%d.%d.%d.%d"), "2.7.1.0");
    EXPECT_EQ(GetFileVersionText(QCoreApplication::applicationFilePath().toStdString(), "%d-%d"), "2-7");
    WriteFileBytes(Base + "other.so", "");
    EXPECT_EQ(GetFileVersionText(Base + "other.so", "%d.%d.%d.%d"), "");
    QCoreApplication::setApplicationVersion("");
    EXPECT_EQ(GetFileVersionText("", "%d.%d.%d.%d"), "");
    QCoreApplication::setApplicationVersion(saved);
}

TEST_F(FileUtilsTest, BandFileGivesBandsInHertz) {
    WriteFileBytes(Base + "bands.bds", "144 146 MHz s\r\n430 440 MHz\r\n10 20\r\n1.2 1.3 GHz Sat\r\n");
    EXPECT_TRUE(LoadBandFile(Base + "bands.bds"));
    ASSERT_EQ(Core.BandList.size(), 4u);
    EXPECT_DOUBLE_EQ(Core.BandList[0].StartHz, 144e6);
    EXPECT_DOUBLE_EQ(Core.BandList[0].StopHz, 146e6);
    EXPECT_TRUE(Core.BandList[0].Flag);
    EXPECT_FALSE(Core.BandList[1].Flag);
    EXPECT_DOUBLE_EQ(Core.BandList[2].StopHz, 20);
    EXPECT_DOUBLE_EQ(Core.BandList[3].StartHz, 1.2e9);
    EXPECT_TRUE(Core.BandList[3].Flag);

    WriteFileBytes(Base + "trailing.bds", "144 146 MHz s\n430 440 MHz\n\n");
    EXPECT_FALSE(LoadBandFile(Base + "trailing.bds"));  // the empty line ends the reading
    EXPECT_EQ(Core.BandList.size(), 2u);
    WriteFileBytes(Base + "bad.bds", "x 146\n430 440\n");
    EXPECT_FALSE(LoadBandFile(Base + "bad.bds"));
    EXPECT_TRUE(Core.BandList.empty());
    EXPECT_FALSE(LoadBandFile(Base + "missing.bds"));
}

TEST_F(FileUtilsTest, PSweepSettingsRoundTripInTheirTextLayout) {
    TPSweepSettings s;
    s.LastResult = 1;
    s.Levels = {{16383, 0, 0, 1.5, -0.25}, {0, 99, 200, 0, 0}};
    s.Mems[2] = {{8192, 6, 6.0206, 0.5, 0.125}};
    s.MemOffset = {0, 0, 0.1f, 0};
    s.MemRefLevel = {-17, -17, -10, -17};
    ASSERT_TRUE(SavePSweepSettings(s));
    const std::string text = ReadFileBytes(ProgramFolder() + "PSweep.dat");
    EXPECT_EQ(text.substr(0, text.find("\r\n", 5) + 2),
              "1 2\r\n0  0.00000000000000E+0000 -1.70000000000000E+0001\r\n");
    EXPECT_NE(text.find("\r\n16383  0.00000000000000E+0000  0.00000000000000E+0000  1.50000000000000E+0000 "
                        "-2.50000000000000E-0001\r\n"),
              std::string::npos);

    TPSweepSettings back;
    ASSERT_TRUE(LoadPSweepSettings(back));
    EXPECT_EQ(back.LastResult, 1);
    ASSERT_EQ(back.Levels.size(), 2u);
    EXPECT_EQ(back.Levels[1].Code, 0);
    EXPECT_DOUBLE_EQ(back.Levels[1].Actual, 200);
    EXPECT_DOUBLE_EQ(back.Levels[0].Im, -0.25);
    ASSERT_EQ(back.Mems[2].size(), 1u);
    EXPECT_DOUBLE_EQ(back.Mems[2][0].Actual, 6.0206);
    EXPECT_TRUE(back.Mems[0].empty());
    EXPECT_FLOAT_EQ(back.MemOffset[2], 0.1f);
    EXPECT_FLOAT_EQ(back.MemRefLevel[2], -10);
}

TEST_F(FileUtilsTest, BrokenPSweepFileLeavesTheSettings) {
    TPSweepSettings s;
    s.LastResult = 4;
    s.Levels = {{1, 2, 3, 4, 5}};
    for (const std::string& content : {std::string("1 2\r\n0 0 0\r\n"),     // ends early
                                       std::string("1 -2\r\n"),             // negative count
                                       std::string("1 999999999\r\n"),     // absurd count
                                       // a memory's reference level beyond a single's range
                                       std::string("1 0\r\n0 0 -1.7E+201\r\n0 0 -17\r\n0 0 -17\r\n0 0 -17\r\n")}) {
        WriteFileBytes(ProgramFolder() + "PSweep.dat", content);
        TPSweepSettings t = s;
        EXPECT_FALSE(LoadPSweepSettings(t)) << content;
        EXPECT_EQ(t.LastResult, 4);
        EXPECT_EQ(t.Levels.size(), 1u);
    }
    fs::remove(ProgramFolder() + "PSweep.dat");
    EXPECT_FALSE(LoadPSweepSettings(s));
}

TEST_F(FileUtilsTest, WriteFileAtomicallyLeavesNothingBehindOnFailure) {
    const std::string name = Base + "kit.ckf";
    WriteFileBytes(name, "old content\r\n");
    ASSERT_TRUE(WriteFileAtomically(name, std::string("new\r\n\0bytes", 12)));
    EXPECT_EQ(ReadFileBytes(name), std::string("new\r\n\0bytes", 12));
    // A folder that does not exist, and a target that is a folder: nothing is written, the old
    // file stays, no temporary file is left behind.
    EXPECT_FALSE(WriteFileAtomically(Base + "missing/kit.ckf", "x"));
    fs::create_directory(Base + "folder");
    EXPECT_FALSE(WriteFileAtomically(Base + "folder", "x"));
    EXPECT_TRUE(fs::is_directory(Base + "folder"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Base)) ++entries;
    EXPECT_EQ(entries, 2u);  // kit.ckf and folder
}

TEST_F(FileUtilsTest, WriteFileAtomicallyReplacesWholeFiles) {
    const std::string name = Base + "data.txt";
    ASSERT_TRUE(WriteFileAtomically(name, "first version, longer"));
    EXPECT_EQ(ReadFileBytes(name), "first version, longer");
    chmod(name.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(name, std::string("second\0version", 14)));
    EXPECT_EQ(ReadFileBytes(name), std::string("second\0version", 14));
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // a replaced file keeps its mode
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Base)) ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file stays behind
}

TEST_F(FileUtilsTest, WriteFileAtomicallyReportsWhyItFailed) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(Base + "missing/data.txt", "x", &error));
    EXPECT_FALSE(error.empty());
    fs::create_directory(Base + "folder");
    error.clear();
    EXPECT_FALSE(WriteFileAtomically(Base + "folder", "x", &error));  // a folder is no file
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(Base + "folder"));
    EXPECT_FALSE(WriteFileAtomically("", "x"));
}

namespace {

// What was synced, in order: the path behind the descriptor and what the target file held at
// that moment.
struct TSyncRecord {
    std::string Path, TargetContent;
};
std::vector<TSyncRecord> Syncs;
std::string SyncTarget;

int RecordSync(int fd) {
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    Syncs.push_back({path.string(), ReadFileBytes(SyncTarget)});
    return ::fsync(fd);
}

}  // namespace

// The new bytes are synced under the temporary name while the old file still stands, then the
// folder once the rename has put the new file in place: a crash at any moment leaves one of the
// two whole. Both writers, the plain one and the copy, do so.
TEST_F(FileUtilsTest, WritersSyncTheFileBeforeTheRenameAndTheFolderAfterIt) {
    SyncTarget = Base + "QUIB.ini";
    const std::string source = Base + "source.ini";
    WriteFileBytes(source, "copied");
    const std::string folder = fs::canonical(Base).string();
    const struct {
        const char* what;
        std::function<bool()> write;
        const char* written;
    } cases[] = {
        {"atomic write", [&] { return WriteFileAtomically(SyncTarget, "new"); }, "new"},
        {"copy", [&] { return CopyFileWritable(source, SyncTarget, false); }, "copied"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(SyncTarget, "old");
        Syncs.clear();
        SetFileSyncFunction(RecordSync);
        const bool ok = c.write();
        SetFileSyncFunction(nullptr);
        ASSERT_TRUE(ok) << c.what;
        ASSERT_EQ(Syncs.size(), 2u) << c.what;
        const std::string tempPrefix = folder + "/QUIB.ini" + std::string(TemporaryFileMark);
        EXPECT_EQ(Syncs[0].Path.rfind(tempPrefix, 0), 0u) << c.what << ": " << Syncs[0].Path;
        EXPECT_EQ(Syncs[0].Path.size(), tempPrefix.size() + 6) << c.what;
        EXPECT_EQ(Syncs[0].TargetContent, "old") << c.what;
        EXPECT_EQ(Syncs[1].Path, folder) << c.what;
        EXPECT_EQ(Syncs[1].TargetContent, c.written) << c.what;
    }
}

// Only the writers' own leftovers from before the start go: what merely looks like one stays.
TEST_F(FileUtilsTest, StaleTemporaryFilesOfTheWritersAreRemoved) {
    const auto before = std::chrono::system_clock::now();
    const auto age = [](const std::string& path, int seconds) {
        const fs::file_time_type now = fs::last_write_time(path);
        fs::last_write_time(path, now + std::chrono::seconds(seconds));
    };
    const std::vector<std::string> stale = {"QUIB.ini.quibtmp-a8F3kZ", "My Cal.cal.quibtmp-000000"};
    const std::vector<std::string> kept = {
        "QUIB.ini.a8F3kZ",            // the form of other programs' temporary files
        "notes.quibtmp-a8F3k",        // five characters
        "notes.quibtmp-a8F3kZZ",      // seven
        "notes.quibtmp-a8F_kZ",       // not a letter or digit
        ".quibtmp-a8F3kZ",            // no target name
        "notes.quibtmp-a8F3kZ.txt",   // the mark inside a user's name
    };
    for (const std::string& name : stale) {
        WriteFileBytes(Base + name, "partial");
        age(Base + name, -3600);
    }
    for (const std::string& name : kept) {
        WriteFileBytes(Base + name, "user");
        age(Base + name, -3600);
    }
    // Of the writers' form, but a folder, a link (to a user's file), a file below the folder
    // and a file written after the start: they stay too.
    fs::create_directory(Base + "dir.quibtmp-a8F3kZ");
    fs::create_symlink(Base + "notes.quibtmp-a8F3k", Base + "link.quibtmp-a8F3kZ");
    fs::create_directory(Base + "sub");
    WriteFileBytes(Base + "sub/x.quibtmp-a8F3kZ", "partial");
    age(Base + "sub/x.quibtmp-a8F3kZ", -3600);
    WriteFileBytes(Base + "fresh.quibtmp-a8F3kZ", "being written");
    age(Base + "fresh.quibtmp-a8F3kZ", 3600);

    EXPECT_EQ(RemoveStaleTemporaryFiles(Base, before), 2);
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(fs::symlink_status(Base + name))) << name;
    for (const std::string& name : kept) EXPECT_EQ(ReadFileBytes(Base + name), "user") << name;
    for (const char* name : {"dir.quibtmp-a8F3kZ", "link.quibtmp-a8F3kZ", "sub/x.quibtmp-a8F3kZ", "fresh.quibtmp-a8F3kZ"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(Base + name))) << name;
}

TEST(DateTimeToDays, DaysSinceTheLastDayOf1899) {
    struct Case { QDateTime time; double days; } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0},
        {QDateTime(QDate(1899, 12, 31), QTime(18, 0)), 1.75},
        {QDateTime(QDate(2000, 1, 1), QTime(6, 0)), 36526.25},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(DateTimeToDays(c.time), c.days);
}

TEST_F(FileUtilsTest, WriteFileAtomicallyGivesANewFileTheProcessRights) {
    const mode_t previous = umask(027);
    const std::string name = Base + "new.txt";
    const bool written = WriteFileAtomically(name, "x");
    umask(previous);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
