#include "core/CalibratorLibrary.h"

#include "state/CoreState.h"
#include "core/DebugLog.h"
#include "core/InstrumentLevels.h"
#include "core/LibraryFiles.h"
#include "core/ProgramFolder.h"
#include "state/InstrumentState.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quib;

namespace {

// The stand-in library in the program folder, opened by the test as well so that its counters
// outlive the binding's unloading.
class CalibratorLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        Instrument.Reset();
        Path = ProgramFolder() + ZentrimLibraryName;
        // A new file, never one that a mapped copy still uses.
        std::filesystem::remove(Path);
        std::filesystem::copy_file(QUIB_TEST_ZENTRIM, Path);
        Own = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(Own, nullptr) << dlerror();
        SetMounted = reinterpret_cast<void (*)(int32_t)>(dlsym(Own, "FakeZentrimSetMounted"));
        InitCalls = reinterpret_cast<int32_t (*)()>(dlsym(Own, "FakeZentrimInitCalls"));
        CloseCalls = reinterpret_cast<int32_t (*)()>(dlsym(Own, "FakeZentrimCloseCalls"));
        ASSERT_TRUE(SetMounted && InitCalls && CloseCalls);
        SetMounted(0);
    }
    void TearDown() override {
        UnloadZentrimDLL();
        if (Own) dlclose(Own);
        std::filesystem::remove(Path);
        std::filesystem::remove(ProgramFolder() + "Debug.txt");
    }
    std::string Path;
    void* Own = nullptr;
    void (*SetMounted)(int32_t) = nullptr;
    int32_t (*InitCalls)() = nullptr;
    int32_t (*CloseCalls)() = nullptr;
};

TEST_F(CalibratorLibrary, BindingResults) {
    EXPECT_EQ(LoadZentrimDLL("Zentrim.so"), -1);  // no folder: never searched for
    EXPECT_EQ(LoadZentrimDLL(ProgramFolder() + "missing/Zentrim.so"), -1);
    EXPECT_EQ(LoadZentrimDLL(QUIB_TEST_ZENTRIM_INCOMPLETE), -2);
    // A library another user could have written is not run.
    const std::string writable = ProgramFolder() + "writable-Zentrim.so";
    std::filesystem::copy_file(QUIB_TEST_ZENTRIM, writable, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(writable, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
    EXPECT_EQ(LoadZentrimDLL(writable), LibraryRefused);
    std::filesystem::remove(writable);
    EXPECT_FALSE(ZentrimLoaded());
    EXPECT_FALSE(ZentrimMounted());

    const int32_t inits = InitCalls();
    ASSERT_EQ(LoadZentrimDLL(Path), 0);
    EXPECT_TRUE(ZentrimLoaded());
    EXPECT_EQ(InitCalls(), inits + 1);
    SetMounted(0x100);  // only the low byte counts
    EXPECT_FALSE(ZentrimMounted());
    SetMounted(1);
    EXPECT_TRUE(ZentrimMounted());

    const int32_t closes = CloseCalls();
    ASSERT_EQ(LoadZentrimDLL(Path), 0);  // a bound library is closed before it is loaded again
    EXPECT_EQ(CloseCalls(), closes + 1);
    UnloadZentrimDLL();
    EXPECT_EQ(CloseCalls(), closes + 2);
    EXPECT_FALSE(ZentrimLoaded());
    EXPECT_FALSE(ZentrimMounted());
    UnloadZentrimDLL();  // nothing bound: nothing closed
    EXPECT_EQ(CloseCalls(), closes + 2);
}

TEST_F(CalibratorLibrary, LoadKeepsTheLibraryOnlyWithACalibratorAttached) {
    const int32_t closes = CloseCalls();
    EXPECT_FALSE(LoadCalibratorDLL());
    EXPECT_FALSE(ZentrimLoaded());
    EXPECT_EQ(CloseCalls(), closes + 1);

    SetMounted(1);
    EXPECT_TRUE(LoadCalibratorDLL());
    EXPECT_TRUE(ZentrimLoaded());

    Instrument.LinuxWineDetected = true;  // under the LAN bridge the library stays unloaded
    UnloadZentrimDLL();
    const int32_t inits = InitCalls();
    EXPECT_FALSE(LoadCalibratorDLL());
    EXPECT_FALSE(MountCalibrator());
    EXPECT_EQ(InitCalls(), inits);
    EXPECT_FALSE(ZentrimLoaded());
}

TEST_F(CalibratorLibrary, MountUsesTheLoadedLibraryOrLoadsIt) {
    SetMounted(1);
    const int32_t inits = InitCalls();
    EXPECT_TRUE(MountCalibrator());  // loads
    EXPECT_EQ(InitCalls(), inits + 1);
    EXPECT_TRUE(MountCalibrator());  // asks the loaded library
    EXPECT_EQ(InitCalls(), inits + 1);
    SetMounted(0);
    EXPECT_FALSE(MountCalibrator());
    EXPECT_TRUE(ZentrimLoaded());    // asking does not unload

    UnloadZentrimDLL();
    std::filesystem::remove(Path);
    EXPECT_FALSE(MountCalibrator());  // no library in the program folder
}

std::string LogWithLevel(int32_t level) {
    const std::string name = ProgramFolder() + "Debug.txt";
    std::ofstream(name) << "DebugLevel=" << level << "\r\n";
    EXPECT_TRUE(StartDebugLog(name));
    MountCalibrator();
    StopDebugLog();
    std::ifstream file(name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(CalibratorLibrary, MountIsLoggedAtTheGeneralLevelsAndAtMinusFifty) {
    SetMounted(1);
    for (int32_t level : {-50, 0, 5}) {
        UnloadZentrimDLL();
        const std::string log = LogWithLevel(level);
        EXPECT_NE(log.find("Loading Zentrim dll: result=true"), std::string::npos) << level << "\n" << log;
        EXPECT_NE(log.find("Mounting Zentrim: result=true"), std::string::npos) << level;
    }
    SetMounted(0);
    UnloadZentrimDLL();
    const std::string log = LogWithLevel(-50);
    EXPECT_NE(log.find("Loading Zentrim dll: result=false"), std::string::npos) << log;
    EXPECT_NE(log.find("Mounting Zentrim: result=false"), std::string::npos);
    for (int32_t level : {-1, -49, -51}) EXPECT_EQ(LogWithLevel(level).find("Zentrim"), std::string::npos) << level;
}

}  // namespace
