// The bindings of the plug-in libraries against the emulator's test libraries: the results for a
// library that is missing, lacks an export or hands over an unusable record; the switch, counter
// and post-processing calls as the libraries receive them; the post-processing threads.
#include "core/ProgramFolder.h"
#include "instrument/AnalyzerDLLInterface.h"
#include "instrument/PostProcessLibrary.h"
#include "instrument/ProcessLibraries.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

namespace fs = std::filesystem;

// Where a test library keeps its settings and its call log: beside itself, or for an instrument
// library in "dll_devices" in the program folder above.
std::string SettingsBase(const std::string& library) {
    const fs::path path(library);
    const fs::path folder = path.parent_path().filename() == "dll_devices" ? path.parent_path().parent_path() : path.parent_path();
    return (folder / path.stem()).string();
}
// A copy of a test library in the program folder under Name, with its settings.
std::string Place(const char* build, const std::string& name, const std::string& settings = {}) {
    const std::string file = ProgramFolder() + name;
    fs::create_directories(fs::path(file).parent_path());
    fs::copy_file(build, file, fs::copy_options::overwrite_existing);
    WriteFileBytes(SettingsBase(file) + ".ini", settings);
    fs::remove(SettingsBase(file) + ".log");
    return file;
}
std::string CallLog(const std::string& library) {
    const std::string log = SettingsBase(library) + ".log";
    return fs::exists(log) ? ReadFileBytes(log) : std::string();
}

TEST(PluginBinding, ResultsForMissingLibrariesExportsAndRecords) {
    const std::string text = ProgramFolder() + "text.so";
    WriteFileBytes(text, "not a library");
    fs::create_directories(ProgramFolder() + "folder.so");
    struct TCase {
        const char* What;
        std::function<int32_t()> Load;
        int32_t Result;
    } const cases[] = {
        {"switch: no such file", [] { return LoadSwitchDLL(ProgramFolder() + "none.so"); }, -1},
        {"switch: a relative name", [] { return LoadSwitchDLL("SwitchDLL.so"); }, -1},
        {"switch: a text file", [text] { return LoadSwitchDLL(text); }, -1},
        {"switch: a folder", [] { return LoadSwitchDLL(ProgramFolder() + "folder.so"); }, -1},
        {"switch: without _Process", [] { return LoadSwitchDLL(Place(QUIB_EMU_SWITCH_NO_PROCESS, "s1.so")); }, -2},
        {"counter: a usable one", [] { return LoadCounterDLL(Place(QUIB_EMU_COUNTER, "c1.so")); }, 0},
        {"post-processing: no such file", [] { return LoadPostProcessDLL(ProgramFolder() + "none.so"); }, -1},
        {"post-processing: without _Process", [] { return LoadPostProcessDLL(Place(QUIB_EMU_SWITCH_NO_PROCESS, "p1.so")); }, -2},
        {"instrument: no such file", [] { int32_t id = 0; return LoadAnalyzerDLL(ProgramFolder() + "none.so", true, id); }, -1},
        {"instrument: a text file", [text] { int32_t id = 0; return LoadAnalyzerDLL(text, true, id); }, -1},
        {"instrument: without _Sweep",
         [] { int32_t id = 0; return LoadAnalyzerDLL(Place(QUIB_EMU_INSTRUMENT_NO_SWEEP, "dll_devices/i1.so"), true, id); }, -2},
        {"instrument: without the information export",
         [] { int32_t id = 0; return LoadAnalyzerDLL(Place(QUIB_EMU_INSTRUMENT_NO_INFO, "dll_devices/i2.so"), true, id); }, -3},
        {"instrument: a record shorter than the program's",
         [] { int32_t id = 0; return LoadAnalyzerDLL(Place(QUIB_EMU_INSTRUMENT_SHORT_RECORD, "dll_devices/i3.so"), false, id); }, -3},
        {"instrument: a usable one", [] { int32_t id = 0; return LoadAnalyzerDLL(Place(QUIB_EMU_INSTRUMENT, "dll_devices/i4.so"), true, id); }, 0},
    };
    for (const TCase& c : cases) EXPECT_EQ(c.Load(), c.Result) << c.What;
    UnloadAnalyzerDLL(true);
    UnloadCounterDLL();
    // The record is checked before the library is started.
    EXPECT_EQ(CallLog(ProgramFolder() + "dll_devices/i3.so"), "");
}

TEST(PluginBinding, ARecordTheProgramCannotUseIsRefusedWithItsReason) {
    const std::string library = Place(QUIB_EMU_INSTRUMENT, "dll_devices/bad.so", "SweepControl=2\r\nPoints=0\r\n");
    int32_t id = 0;
    EXPECT_EQ(LoadAnalyzerDLL(library, true, id), -3);
    EXPECT_NE(AnalyzerDLLError().find("0 points"), std::string::npos) << AnalyzerDLLError();
    WriteFileBytes(ProgramFolder() + "bad.ini", "SweepControl=2\r\nPoints=201\r\nID=15728642\r\n");
    EXPECT_EQ(LoadAnalyzerDLL(library, true, id), 0);
    EXPECT_EQ(id, DLLIDDataClient);
    UnloadAnalyzerDLL(true);
    // Information only: neither _Init nor _Close.
    EXPECT_EQ(CallLog(library), "");
}

TEST(ProcessLibraries, SwitchAndCounterCalls) {
    const std::string switchLibrary = Place(QUIB_EMU_SWITCH, "SwitchDLL.so");
    ASSERT_EQ(LoadSwitchDLL(switchLibrary), 0);
    SwitchDLLProcess(0);
    SwitchDLLProcess(1);
    UnloadSwitchDLL();
    UnloadSwitchDLL();
    SwitchDLLProcess(1);  // nothing bound: nothing called
    EXPECT_EQ(CallLog(switchLibrary), "Init\nProcess 0\nProcess 1\nClose\n");

    const std::string counter = Place(QUIB_EMU_COUNTER, "counter.so");
    ASSERT_EQ(LoadCounterDLL(counter), 0);
    EXPECT_EQ(GetCounterDLLText(), "Counter 1");
    EXPECT_EQ(GetCounterDLLText(), "Counter 2");
    // A library that fills the whole buffer is cut at its last byte.
    WriteFileBytes(ProgramFolder() + "counter.ini", "Fill=1\n");
    EXPECT_EQ(GetCounterDLLText(), std::string(255, 'x'));
    UnloadCounterDLL();
    EXPECT_EQ(GetCounterDLLText(), "");
    EXPECT_EQ(CallLog(counter), "Init\nClose\n");
}

class PostProcessing : public ::testing::Test {
protected:
    void SetUp() override {
        Library = Place(QUIB_EMU_POST_PROCESS, "post.so", "Hold=1\n");
        ASSERT_EQ(LoadPostProcessDLL(Library), 0);
        Sweep.NumPoints = 201;
        Sweep.FStart = 1e6;
        Sweep.FStop = 2e8;
        Sweep.SweepType = 1;
        Sweep.Frequencies.resize(201);
        for (size_t k = 0; k < 201; ++k) Sweep.Frequencies[k] = 1e6 + double(k) * 1e6;
        // Block b holds b + 1 + 0i everywhere: a block's checksum tells which one was handed.
        Sweep.DataSpaces.assign(4 * 201, TComplex{});
        for (size_t k = 0; k < Sweep.DataSpaces.size(); ++k) Sweep.DataSpaces[k].Re = double(k / 201 + 1);
    }
    void TearDown() override {
        fs::remove(ProgramFolder() + "post.hold");
        UnloadPostProcessDLL();
    }
    std::string Library;
};

TEST_F(PostProcessing, EachModeHandsItsBlocksAndFrequencies) {
    struct TCase {
        int32_t Mode, SweepType;
        const char* Expected;
    } const cases[] = {
        {2, 1, "Process type=1 points=201 mode=2 f0=1e+06 f1=2e+08 sum=402 time=set temperature=-1e+30"},
        {5, 1, "Process type=1 points=201 mode=5 f0=1e+06 f1=2e+08 sum=2010 time=set temperature=-1e+30"},
        {1, 3, "Process type=3 points=201 mode=1 f0=1e+06 f1=2.01e+08 sum=201 time=set temperature=25.5"},
    };
    for (const TCase& c : cases) {
        fs::remove(ProgramFolder() + "post.log");
        Instrument.PostProcessingMode = c.Mode;
        Sweep.SweepType = c.SweepType;
        ASSERT_TRUE(StartPostProcessUser(TPostProcessUser::Create(46000.5, c.SweepType == 3 ? 25.5 : -1e30)));
        ASSERT_TRUE(WaitForPostProcessThreads(30000));
        EXPECT_EQ(CallLog(Library), std::string(c.Expected) + "\n") << c.Mode;
    }
    // A job whose arrays do not hold what its mode promises never reaches the library.
    TPostProcessUser job = TPostProcessUser::Create(1, -1e30);
    job.Data.pop_back();
    EXPECT_FALSE(StartPostProcessUser(job));
}

TEST_F(PostProcessing, LaterSweepsRunBesideEarlierOnesOnTheirOwnCopies) {
    WriteFileBytes(ProgramFolder() + "post.hold", "");
    Instrument.PostProcessingMode = 2;
    ASSERT_TRUE(StartPostProcessUser(TPostProcessUser::Create(1, -1e30)));
    // The next sweep changes the data spaces while the first job still waits.
    for (TComplex& v : Sweep.DataSpaces) v.Re = 0;
    ASSERT_TRUE(StartPostProcessUser(TPostProcessUser::Create(1, -1e30)));
    EXPECT_EQ(PostProcessThreadCount(), 2);
    fs::remove(ProgramFolder() + "post.hold");
    ASSERT_TRUE(WaitForPostProcessThreads(30000));
    EXPECT_EQ(PostProcessThreadCount(), 0);
    const std::string log = CallLog(Library);
    EXPECT_NE(log.find("sum=402 "), std::string::npos) << log;
    EXPECT_NE(log.find("sum=0 "), std::string::npos) << log;
    UnloadPostProcessDLL();
    EXPECT_FALSE(StartPostProcessUser(TPostProcessUser::Create(1, -1e30)));
    EXPECT_EQ(CallLog(Library).substr(0, 5), "Init\n");
}

}  // namespace

namespace {

// What a library hands to its grid callback is taken only when it is whole and consistent.
TEST(LibraryGrid, OnlyConsistentGridsAreTaken) {
    const TDLLFSegment two[] = {{1e6, 2e6, 3, 0}, {5e6, 9e6, 2, 0}};
    const auto grid = [&two](int32_t type, int32_t count, int32_t segments) {
        TDLLFGrid g{};
        g.StructSize = sizeof g;
        g.GridType = type;
        g.Count = count;
        g.Start = 1e6;
        g.Stop = 9e6;
        g.Segments = segments > 0 ? two : nullptr;
        g.SegmentCount = segments;
        return g;
    };
    struct TCase {
        const char* What;
        TDLLFGrid Grid;
        bool Taken;
    } cases[] = {
        {"linear", grid(1, 101, 0), true},
        {"listed in two segments", grid(3, 5, 2), true},
        {"no such grid type", grid(4, 101, 0), false},
        {"no points", grid(1, 0, 0), false},
        {"more points than a sweep holds", grid(2, MaxLibraryPoints + 1, 0), false},
        {"segments that do not add up", grid(3, 6, 2), false},
        {"a list without segments", grid(3, 5, 0), false},
        {"segments announced, none given", grid(3, 5, 2), false},
        {"a record of another size", grid(1, 101, 0), false},
        {"a frequency that is no number", grid(1, 101, 0), false},
    };
    cases[7].Grid.Segments = nullptr;
    cases[8].Grid.StructSize = sizeof(TDLLFGrid) - 8;
    cases[9].Grid.Stop = std::nan("");
    for (const TCase& c : cases) {
        TLibraryGrid out;
        out.Count = -7;
        EXPECT_EQ(CopyLibraryGrid(&c.Grid, out), c.Taken) << c.What;
        if (!c.Taken) EXPECT_EQ(out.Count, -7) << c.What << ": nothing is taken over";
    }
    TLibraryGrid out;
    EXPECT_FALSE(CopyLibraryGrid(nullptr, out));
    const TDLLFGrid listed = grid(3, 5, 2);
    ASSERT_TRUE(CopyLibraryGrid(&listed, out));
    ASSERT_EQ(out.Segments.size(), 2u);
    EXPECT_EQ(out.Segments[1].Count, 2);
}

}  // namespace
