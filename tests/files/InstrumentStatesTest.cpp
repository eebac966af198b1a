// Instrument states on disk: which program-folder files a state copies and restores, the ".zis"
// archive, hostile archives, and the libraries and programs a state from elsewhere names.
#include "files/InstrumentStates.h"
#include "files/LibraryStateFiles.h"

#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "state/CalibrationState.h"
#include "state/InstrumentState.h"
#include "state/ToolsState.h"
#include "tests/support/RawZip.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace quib {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The status of a link itself is asked for, not that of its target. A link pointing to nothing
// therefore still counts as present, where a plain exists() would follow it and say no.
bool Exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

// The program folder's files a state holds, each with a content of its own.
const std::map<std::string, std::string> ProgramFiles{
    {"QUCommon.ini", "IniFiletype=1\r\nIStateComment=mine\r\n"},
    {"QUIB.ini", "InstrumentType=3\r\n"},
    {"QF6T.ini", "f6\r\n"},
    {"QUIB.mul", "mul\r\n"},
    {"QUIB.cal", "cal\r\n"},
    {"MyMaster.cal", "master\r\n"},
    {"MemorySpaces.dat", "MEMSPC01"},
    {"s.bmp", "BMs"},
    {"CalKit.jpg", "kit"},
    {"CalKit_Open.jpg", "open"},
    {"QUIB.spec", "spec"},
};

// With a suffix, each file differs from its copy in a state and still shows which file it was. An
// empty suffix puts the original contents back.
void WriteProgramFiles(const std::string& suffix) {
    for (const auto& [name, content] : ProgramFiles) WriteFileBytes(ProgramFolder() + name, content + suffix);
}

// Gives each test a program folder filled with the files of ProgramFiles and an empty folder for
// states inside it. The global settings objects are not reset here, apart from one master
// calibration name.
class InstrumentStates : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder is the test process's own; each test starts from an empty one.
        for (const auto& e : fs::directory_iterator(ProgramFolder())) fs::remove_all(e.path());
        // The name has to match the entry in ProgramFiles, since the master calibration is looked
        // up under the name in the settings and not under a fixed one.
        Calibration.MasterCalFileNames[2] = "MyMaster.cal";
        WriteProgramFiles("");
        // The slash at the end matters: the tests append file names directly.
        States = ProgramFolder() + "states/";
        QDir().mkpath(QString::fromStdString(States));
    }
    std::string States;
};

TEST(StateNames, BaseAndMainCopy) {
    const struct {
        const char* file;
        const char* base;
    } cases[] = {
        {"/m/filter.zis", "/m/filter."},
        {"/m/filter.bck_qucom", "/m/filter."},
        {"/m/filter", "/m/filter."},
        {"/m.d/filter", "/m.d/filter."},
        {"C:\\m\\a.b.zis", "C:\\m\\a.b."},
    };
    for (const auto& c : cases) {
        // The last ending is cut and its dot kept, so "/m/filter.zis" and "/m/filter.bck_qucom"
        // lead to the same state. A dot in a folder name is no ending: "/m.d/filter" keeps all of
        // its name and gets a dot added.
        EXPECT_EQ(StateBaseName(c.file), c.base) << c.file;
        EXPECT_EQ(StateMainFile(c.file), std::string(c.base) + "bck_qucom") << c.file;
    }
    // The ending decides, in capitals or not; ".zis" in the middle of a name does not make an
    // archive.
    EXPECT_TRUE(IsStateArchive("/m/A.ZIS"));
    EXPECT_FALSE(IsStateArchive("/m/a.zis.bck_qucom"));
}

TEST_F(InstrumentStates, SavingCopiesTheProgramFilesThatExist) {
    // The picture lies in a subfolder, and its copy carries the picture's own file name between
    // the state's base name and the ending.
    Tools.OptImage = ProgramFolder() + "pictures/model.jpg";
    QDir().mkpath(QString::fromStdString(ProgramFolder() + "pictures"));
    WriteFileBytes(Tools.OptImage, "model");
    ASSERT_TRUE(WriteStateCopies(States + "a.bck_qucom", false));
    const std::map<std::string, std::string> expected{
        {"a.bck_qucom", "QUCommon.ini"}, {"a.bck_quib", "QUIB.ini"},   {"a.bck_qf6t", "QF6T.ini"},
        {"a.bck_mul", "QUIB.mul"},       {"a.bck_vcal", "QUIB.cal"},   {"a.bck_vmcal", "MyMaster.cal"},
        {"a.bck_s", "s.bmp"},            {"a.bck_CalKit_jpg", "CalKit.jpg"}, {"a.bck_CalKit_Open_jpg", "CalKit_Open.jpg"},
        {"a.bck_spec", "QUIB.spec"},
    };
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(States)) names.push_back(e.path().filename());
    // The one copy more than expected is the optimizer picture, which is checked separately
    // because it is not among ProgramFiles.
    EXPECT_EQ(names.size(), expected.size() + 1) << "the memory spaces were not asked for";
    for (const auto& [copy, source] : expected) EXPECT_EQ(ReadFileBytes(States + copy), ProgramFiles.at(source)) << copy;
    EXPECT_EQ(ReadFileBytes(States + "a.model.jpg.bck_optjpg"), "model");
    EXPECT_FALSE(Exists(States + "a.bck_mdat"));

    ASSERT_TRUE(WriteStateCopies(States + "a.zis", true));  // the same base
    EXPECT_EQ(ReadFileBytes(States + "a.bck_mdat"), "MEMSPC01");
}

TEST_F(InstrumentStates, SavingReportsACopyThatCannotBeWritten) {
    // The folder has something in it, so it can neither be overwritten by a file nor removed as an
    // empty folder. Unlike a read-only mode, this stops the copy for root as well.
    fs::create_directories(States + "b.bck_quib/blocker");  // a folder where a copy must go
    std::string failures;
    EXPECT_FALSE(WriteStateCopies(States + "b.bck_qucom", true, &failures));
    // The message must name the copy that failed, so that the user can tell which one is missing.
    EXPECT_NE(failures.find("b.bck_quib"), std::string::npos);
}

// Restoring takes two calls because some names are known only after the restored settings have
// been read. The first call brings the settings and the files with fixed names they need, the
// second the rest.
TEST_F(InstrumentStates, RestoringPutsTheFilesBackInTwoSteps) {
    ASSERT_TRUE(WriteStateCopies(States + "a.bck_qucom", true));
    WriteProgramFiles("changed");
    // Written after the state was saved, so the state has no copy of it.
    WriteFileBytes(ProgramFolder() + "CalKit_Load.jpg", "not in the state");

    struct Case {
        bool full;
        // These are the files that must be back after the first step alone, and those that must
        // still have the changed contents then.
        std::vector<std::string> restoredFirst, keptFirst;
    } cases[] = {
        {false, {"QUCommon.ini", "QUIB.mul", "QUIB.cal", "MemorySpaces.dat"}, {"QUIB.ini", "QF6T.ini", "MyMaster.cal", "s.bmp"}},
        {true, {"QUCommon.ini", "QUIB.ini", "QF6T.ini", "MemorySpaces.dat"}, {"MyMaster.cal", "CalKit.jpg", "QUIB.spec"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full ? "full" : "without hardware settings");
        // The round before has restored some files, so all of them are changed again; otherwise
        // the second round could pass on the first one's results.
        WriteProgramFiles("changed");
        EXPECT_TRUE(RestoreStateSettings(States + "a.bck_qucom", c.full));
        for (const std::string& name : c.restoredFirst) EXPECT_EQ(ReadFileBytes(ProgramFolder() + name), ProgramFiles.at(name)) << name;
        for (const std::string& name : c.keptFirst)
            EXPECT_EQ(ReadFileBytes(ProgramFolder() + name), ProgramFiles.at(name) + "changed") << name;
    }

    // The master calibration comes back under the name the restored settings give.
    Calibration.MasterCalFileNames[2] = "Restored.cal";
    // The copy was saved from MyMaster.cal, but its name in the state does not depend on that, so
    // it can come back as Restored.cal.
    RestoreStateFilesAfterSettings(States + "a.bck_qucom");
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "Restored.cal"), "master\r\n");
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "s.bmp"), "BMs");
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "CalKit.jpg"), "kit");
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "QUIB.spec"), "spec");
    EXPECT_FALSE(Exists(ProgramFolder() + "CalKit_Load.jpg")) << "kit pictures go even when the state has none";
}

// The instrument libraries' own calibration and settings go with the state; the settings only
// come back with the hardware settings, and a copy whose name would leave the program folder or
// belongs to another state stays where it is.
TEST_F(InstrumentStates, TheLibrariesOwnFilesGoWithTheState) {
    T_VD_Devices alpha, bravo;
    // A library's own files carry its name without folder and ending: alpha.so has alpha.cal and
    // alpha.ini directly in the program folder.
    alpha.FileName = ProgramFolder() + "dll_devices/alpha.so";
    bravo.FileName = ProgramFolder() + "dll_devices/bravo.so";
    Instrument.DLLDevices = {alpha, bravo};
    WriteFileBytes(ProgramFolder() + "alpha.cal", "alpha cal");
    WriteFileBytes(ProgramFolder() + "alpha.ini", "alpha ini");
    WriteFileBytes(ProgramFolder() + "bravo.ini", "bravo ini");  // bravo has no calibration yet
    ASSERT_TRUE(WriteStateCopies(States + "a.zis", false));
    EXPECT_EQ(ReadFileBytes(States + "a.alpha.bck_dll_cal"), "alpha cal");
    EXPECT_EQ(ReadFileBytes(States + "a.alpha.bck_dll_ini"), "alpha ini");
    EXPECT_EQ(ReadFileBytes(States + "a.bravo.bck_dll_ini"), "bravo ini");
    EXPECT_FALSE(Exists(States + "a.bravo.bck_dll_cal"));

    // One name differs from the base "a." in case alone, the other merely begins with the same
    // letter. If either were taken, alpha.cal would hold the other state's text after restoring.
    WriteFileBytes(States + "A.alpha.bck_dll_cal", "another state's");
    WriteFileBytes(States + "ab.alpha.bck_dll_cal", "another state's");
    struct Case {
        bool withIni;
        int copied;
        const char* alphaIni;
    } const cases[] = {{false, 1, "changed"}, {true, 3, "alpha ini"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withIni ? "with the settings" : "calibration only");
        for (const char* name : {"alpha.cal", "alpha.ini", "bravo.ini"}) WriteFileBytes(ProgramFolder() + name, "changed");
        // The result counts the files copied: alpha.cal alone, or alpha.cal, alpha.ini and
        // bravo.ini with the settings.
        EXPECT_EQ(RestoreDLLDeviceFiles(States + "a.zis", c.withIni), c.copied);
        EXPECT_EQ(ReadFileBytes(ProgramFolder() + "alpha.cal"), "alpha cal");
        EXPECT_EQ(ReadFileBytes(ProgramFolder() + "alpha.ini"), c.alphaIni);
    }
    EXPECT_FALSE(Exists(ProgramFolder() + "bravo.cal"));
    // The list is global and SetUp does not clear it, so later tests would otherwise still see
    // these libraries.
    Instrument.DLLDevices.clear();
}

TEST_F(InstrumentStates, AStateWithoutMemorySpacesLeavesTheProgramFile) {
    ASSERT_TRUE(WriteStateCopies(States + "a.bck_qucom", false));
    WriteFileBytes(ProgramFolder() + "MemorySpaces.dat", "kept");
    // The return value tells whether the state brought memory spaces. Here it brought none, so the
    // caller learns that the file in the program folder is not the state's.
    EXPECT_FALSE(RestoreStateSettings(States + "a.bck_qucom", true));
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "MemorySpaces.dat"), "kept");
}

TEST_F(InstrumentStates, NamesFromTheStateCannotReachOutsideTheProgramFolder) {
    ASSERT_TRUE(WriteStateCopies(States + "a.bck_qucom", true));
    const std::string outside = ProgramFolder() + "outside/";
    QDir().mkpath(QString::fromStdString(outside));
    // Settings of a state from elsewhere: a master calibration and the optimizer picture in
    // another folder.
    Calibration.MasterCalFileNames[2] = "../outside/master.cal";
    Tools.OptImage = outside + "picture.jpg";
    // The copy is found by the picture's plain file name, whatever folder the settings give for
    // it.
    WriteFileBytes(States + "a.picture.jpg.bck_optjpg", "picture");
    RestoreStateFilesAfterSettings(States + "a.bck_qucom");
    EXPECT_FALSE(Exists(outside + "master.cal"));
    EXPECT_FALSE(Exists(outside + "picture.jpg"));
    // The master calibration's copy goes under the default name instead.
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "QUIB_Mastercal.cal"), "master\r\n");
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "picture.jpg"), "picture");
    // The setting must follow the file to its new place, or it would still point to the other
    // folder.
    EXPECT_EQ(Tools.OptImage, ProgramFolder() + "picture.jpg");
}

TEST_F(InstrumentStates, ArchiveRoundTrip) {
    const std::string zis = States + "bench.zis";
    ASSERT_TRUE(WriteStateArchive(zis, true));
    // Held by pointer so that the object can be destroyed in the middle of the test and its folder
    // looked for afterwards.
    auto unpacked = std::make_unique<TUnpackedState>();
    ASSERT_TRUE(unpacked->Unpack(zis));
    // The copies inside are named after the archive, so bench.zis unpacks to files beginning with
    // "bench.".
    EXPECT_EQ(unpacked->MainFile(), unpacked->Folder() + "bench.bck_qucom");
    EXPECT_EQ(ReadFileBytes(unpacked->MainFile()), ProgramFiles.at("QUCommon.ini"));
    EXPECT_EQ(ReadFileBytes(unpacked->Folder() + "bench.bck_mdat"), "MEMSPC01");
    // The copies were made in a private folder: nothing is left beside the archive.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(States)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"bench.zis"});

    WriteProgramFiles("changed");
    // Both steps are needed, in this order, to bring back every file. No settings are read in
    // between, so the master calibration returns under the name it had.
    RestoreStateSettings(unpacked->MainFile(), true);
    RestoreStateFilesAfterSettings(unpacked->MainFile());
    for (const auto& [name, content] : ProgramFiles) EXPECT_EQ(ReadFileBytes(ProgramFolder() + name), content) << name;

    // The path is copied first, because the object that knows it is gone after the reset.
    const std::string folder = unpacked->Folder();
    unpacked.reset();
    EXPECT_FALSE(Exists(folder)) << "the unpacked state goes with the load";
}

using test::TRawEntry;
using test::WriteRawZip;

// An archive whose one entry claims to unpack to 2 GB: the sizes of its headers are rewritten.
void WriteBomb(const std::string& path) {
    WriteRawZip(path, {{"h.bck_qucom", std::string(4096, '\0')}});
    std::string bytes = ReadFileBytes(path);
    const uint32_t huge = 0x7FFFFFFF;
    // In a zip file, each entry's local header begins with this mark and has the unpacked size 22
    // bytes further on.
    for (size_t at = bytes.find("PK\3\4"); at != std::string::npos; at = bytes.find("PK\3\4", at + 1))
        bytes.replace(at + 22, 4, reinterpret_cast<const char*>(&huge), 4);
    // The central directory repeats the size, 24 bytes after its own mark. Both places are changed
    // so that they agree and the huge size itself is what has to be refused.
    for (size_t at = bytes.find("PK\1\2"); at != std::string::npos; at = bytes.find("PK\1\2", at + 1))
        bytes.replace(at + 24, 4, reinterpret_cast<const char*>(&huge), 4);
    WriteFileBytes(path, bytes);
}

TEST_F(InstrumentStates, HostileArchivesAreRefusedWithNothingWrittenOutside) {
    // The private folders are made below a folder of the test's own, so that what an archive
    // might write beside them can be seen.
    const std::string tmpRoot = ProgramFolder() + "tmproot/";
    // The extra level "sub" keeps escapes within view. From a private folder sub/x,
    // "../h.bck_quib" would land in sub, and "a/../../../h.bck_quib" one level higher, still
    // inside tmproot.
    QDir().mkpath(QString::fromStdString(tmpRoot + "sub"));
    // The variable counts for the whole process, so its old value is kept and put back below.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(tmpRoot + "sub"));
    // Each archive begins with a proper main file, so a refusal must be due to the entry after it.
    const std::string good = "IniFiletype=1\r\n";
    const struct {
        const char* name;
        std::vector<TRawEntry> entries;
    } cases[] = {
        {"parent folder", {{"h.bck_qucom", good}, {"../h.bck_quib", "x"}}},
        {"deeper parent", {{"h.bck_qucom", good}, {"a/../../../h.bck_quib", "x"}}},
        {"absolute name", {{"h.bck_qucom", good}, {tmpRoot + "abs.bck_quib", "x"}}},
        {"folder", {{"h.bck_qucom", good}, {"sub/h.bck_quib", "x"}}},
        {"link", {{"h.bck_qucom", good}, {"h.bck_quib", tmpRoot + "target", true}}},
        {"backslash path", {{"h.bck_qucom", good}, {"..\\h.bck_quib", "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string zis = States + "h.zis";
        WriteRawZip(zis, c.entries);
        // Made anew in each round, so that its private folder is removed before the next archive
        // and before the listing below.
        TUnpackedState unpacked;
        EXPECT_FALSE(unpacked.Unpack(zis));
    }
    WriteBomb(States + "h.zis");
    {
        // The braces end this object's life, and with it its folder, before the test looks at what
        // is left.
        TUnpackedState unpacked;
        EXPECT_FALSE(unpacked.Unpack(States + "h.zis"));
    }
    qputenv("TMPDIR", oldTmp);
    // Only the (now removed) private folders were ever made there.
    std::vector<std::string> left;
    // The search goes through all levels, so a file dropped inside "sub" is found as well as one
    // beside it.
    for (const auto& e : fs::recursive_directory_iterator(tmpRoot)) left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>{tmpRoot + "sub"});
    EXPECT_FALSE(Exists(ProgramFolder() + "h.bck_quib"));
    // A refused archive must leave the program's own files as they were too.
    for (const auto& [name, content] : ProgramFiles) EXPECT_EQ(ReadFileBytes(ProgramFolder() + name), content) << name;
}

TEST_F(InstrumentStates, LibrariesAndProgramsOfAStateFromElsewhere) {
    // These are the names in use now, which the state's names are compared with. The state gives
    // the same PostDLL, so that line is not reported, while its Tool2Path differs and is.
    Instrument.PostDLL = "/usr/lib/quib/post.so";
    Tools.ToolTable[2].Path = "/usr/bin/tool";
    Instrument.FreqDLL = "";
    WriteFileBytes(States + "x.bck_qucom",
                   "IniFiletype=1\r\nPostDLL=/usr/lib/quib/post.so\r\nTool2Path=/home/other/evil.sh\r\n"
                   "Tool3Argument=-rf\r\nSpecDLL=\r\nNotPS_dll=/x.so\r\n");
    WriteFileBytes(States + "x.bck_quib", "FreqDLL=/tmp/freq.so\r\n");
    // Without the hardware settings, x.bck_quib is left out and its FreqDLL is not reported. The
    // empty SpecDLL names nothing, and NotPS_dll is not among the keys looked for.
    EXPECT_EQ(ForeignProgramsInState(States + "x.bck_qucom", false),
              (std::vector<std::string>{"Tool2Path=/home/other/evil.sh", "Tool3Argument=-rf"}));
    // The ".zis" name leads to the same base "x.", so the same copies are examined, now with the
    // hardware settings. No frequency library is in use, so any name given for one is reported.
    EXPECT_EQ(ForeignProgramsInState(States + "x.zis", true),
              (std::vector<std::string>{"Tool2Path=/home/other/evil.sh", "Tool3Argument=-rf", "FreqDLL=/tmp/freq.so"}));
    // A state of this installation names what is in use.
    ASSERT_TRUE(WriteStateCopies(States + "own.bck_qucom", true));
    EXPECT_TRUE(ForeignProgramsInState(States + "own.bck_qucom", true).empty());
}

}  // namespace
}  // namespace quib
