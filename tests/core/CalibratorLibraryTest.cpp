/*
 * Binds emulated calibrator libraries and checks loading, unloading, the calls passed through and
 * the log lines. TEmulatedCalibrator gives the library's path, switches whether a calibrator is
 * attached and counts the calls that arrived; the tests mostly compare such counts before and
 * after a step. The bound library and the files in the program folder outlive a single test, so
 * the fixture clears them. Loaded and mounted are separate states here: a library can be bound
 * with no calibrator attached.
 */
#include "core/CalibratorLibrary.h"

#include "core/DebugLog.h"
#include "core/InstrumentLevels.h"
#include "core/LibraryFiles.h"
#include "core/ProgramFolder.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "tests/support/EmulatedCalibrator.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quib;
using namespace quib::test;

namespace {

class CalibratorLibrary : public ::testing::Test {
protected:
    // A flag left in Instrument by another test could decide whether the library is loaded at all.
    void SetUp() override { Instrument.Reset(); }
    // The binding, the log and the emulator's file do not belong to the fixture object and would
    // carry over into the next test. Removing a file that does not exist is no error.
    void TearDown() override {
        UnloadZentrimDLL();
        std::filesystem::remove(ProgramFolder() + "Debug.txt");
        std::filesystem::remove(ProgramFolder() + "emulator.ini");
    }
};

TEST_F(CalibratorLibrary, BindingResults) {
    TEmulatedCalibrator calibrator(false);
    EXPECT_EQ(LoadZentrimDLL("Zentrim.so"), -1);  // no folder: never searched for
    EXPECT_EQ(LoadZentrimDLL(ProgramFolder() + "missing/Zentrim.so"), -1);
    EXPECT_EQ(LoadZentrimDLL(QUIB_EMULATED_ZENTRIM_NO_WRITE_BYTE), -2);  // a required export is missing
    // This load leaves a library bound. The refused load below must release it too, since nothing
    // may be loaded afterwards.
    EXPECT_EQ(LoadZentrimDLL(QUIB_EMULATED_ZENTRIM_NO_RESET_TEMP), 0);    // the optional one may be
    // A library another user could have written is not run.
    const std::string writable = ProgramFolder() + "writable-Zentrim.so";
    std::filesystem::copy_file(QUIB_EMULATED_ZENTRIM, writable, std::filesystem::copy_options::overwrite_existing);
    // The permission is added to a copy, so the emulated library the other tests load keeps its
    // own. The contents are the same, which leaves the permission as the reason for the refusal.
    std::filesystem::permissions(writable, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
    EXPECT_EQ(LoadZentrimDLL(writable), LibraryRefused);
    std::filesystem::remove(writable);
    EXPECT_FALSE(ZentrimLoaded());
    EXPECT_FALSE(ZentrimMounted());

    // Taken as a starting value, since the successful load above may already have been counted.
    const int inits = calibrator.Count("_Init");
    ASSERT_EQ(LoadZentrimDLL(calibrator.Path), 0);
    EXPECT_TRUE(ZentrimLoaded());
    EXPECT_EQ(calibrator.Count("_Init"), inits + 1);
    EXPECT_FALSE(ZentrimMounted());
    calibrator.SetMounted(true);
    EXPECT_TRUE(ZentrimMounted());

    const int closes = calibrator.Count("_Close");
    ASSERT_EQ(LoadZentrimDLL(calibrator.Path), 0);  // a bound library is closed before it is loaded again
    EXPECT_EQ(calibrator.Count("_Close"), closes + 1);
    UnloadZentrimDLL();
    EXPECT_EQ(calibrator.Count("_Close"), closes + 2);
    EXPECT_FALSE(ZentrimLoaded());
    EXPECT_FALSE(ZentrimMounted());
    UnloadZentrimDLL();  // nothing bound: nothing closed
    EXPECT_EQ(calibrator.Count("_Close"), closes + 2);
}

// Unbound, every call answers that nothing is there, and the library is never reached.
TEST_F(CalibratorLibrary, CallsWithoutALibrary) {
    // 99 and the 7s below mark what was there before: a failed temperature read must leave its
    // output alone, while a failed image read must clear it.
    double t = 99;
    TZentrimImage image;
    image.fill(7);
    EXPECT_FALSE(ZentrimSetSOLT(1));
    EXPECT_EQ(ZentrimSetSOLTRaw(0, 0, 1, 1), -1);
    EXPECT_FALSE(ZentrimGetTemp(0, t));
    EXPECT_EQ(t, 99);
    EXPECT_EQ(ZentrimGetFWVersion(), 0);
    EXPECT_EQ(ZentrimReadEEPROM(image), -1);
    EXPECT_EQ(image[10], 0);  // cleared, not left with what was there
    EXPECT_EQ(ZentrimWriteEEPROM(image), -1);
}

TEST_F(CalibratorLibrary, TheCallsReachTheCalibrator) {
    TEmulatedCalibrator calibrator(true);
    ASSERT_EQ(LoadZentrimDLL(calibrator.Path), 0);
    double t = 0;
    ASSERT_TRUE(ZentrimGetTemp(0, t));
    EXPECT_DOUBLE_EQ(t, 23.46);
    ASSERT_TRUE(ZentrimGetTemp(1, t));
    EXPECT_DOUBLE_EQ(t, 25.04);
    EXPECT_EQ(ZentrimGetFWVersion(), 0x0301);

    // Switching a standard connects it to the emulated analyzer.
    EXPECT_TRUE(ZentrimSetSOLT(0));
    // The emulated library records the connected standard in this file, so the text proves that
    // the call got through: 0 gives the short, 3 the thru.
    EXPECT_NE(ReadFileBytes(ProgramFolder() + "emulator.ini").find("DUT=short"), std::string::npos);
    EXPECT_TRUE(ZentrimSetSOLT(3));
    EXPECT_NE(ReadFileBytes(ProgramFolder() + "emulator.ini").find("DUT=thru"), std::string::npos);
    EXPECT_FALSE(ZentrimSetSOLT(4));

    // The image travels whole both ways; the library writes a copy, never the program's buffer.
    TZentrimImage image{};
    // The product is cut to eight bits, for example 37 * 7 = 259 gives 3. As 7 is odd, the pattern
    // repeats only after 256 bytes, so a shifted or shortened copy shows up.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(ZentrimWriteEEPROM(image), 0);
    EXPECT_EQ(calibrator.Count("_WriteEEPROM 511"), 1);
    TZentrimImage back;
    EXPECT_EQ(ZentrimReadEEPROM(back), 0);
    EXPECT_EQ(back, image);
}

TEST_F(CalibratorLibrary, LoadKeepsTheLibraryOnlyWithACalibratorAttached) {
    TEmulatedCalibrator calibrator(false);
    const int closes = calibrator.Count("_Close");
    // The library has to be loaded to ask whether a calibrator is attached. The answer is no, so
    // it is closed again, which is the one extra _Close counted below.
    EXPECT_FALSE(LoadCalibratorDLL());
    EXPECT_FALSE(ZentrimLoaded());
    EXPECT_EQ(calibrator.Count("_Close"), closes + 1);

    calibrator.SetMounted(true);
    EXPECT_TRUE(LoadCalibratorDLL());
    EXPECT_TRUE(ZentrimLoaded());

    Instrument.LinuxWineDetected = true;  // under the LAN bridge the library stays unloaded
    UnloadZentrimDLL();
    // Counted after the unload and with a calibrator still attached, so an unchanged count shows
    // that the flag alone kept the library from being started.
    const int inits = calibrator.Count("_Init");
    EXPECT_FALSE(LoadCalibratorDLL());
    EXPECT_FALSE(MountCalibrator());
    EXPECT_EQ(calibrator.Count("_Init"), inits);
    EXPECT_FALSE(ZentrimLoaded());
}

TEST_F(CalibratorLibrary, MountUsesTheLoadedLibraryOrLoadsIt) {
    TEmulatedCalibrator calibrator(true);
    const int inits = calibrator.Count("_Init");
    EXPECT_TRUE(MountCalibrator());  // loads
    EXPECT_EQ(calibrator.Count("_Init"), inits + 1);
    EXPECT_TRUE(MountCalibrator());  // asks the loaded library
    EXPECT_EQ(calibrator.Count("_Init"), inits + 1);
    // The answer must change with the library still bound, so the attached state is asked for at
    // each call and not remembered from loading.
    calibrator.SetMounted(false);
    EXPECT_FALSE(MountCalibrator());
    EXPECT_TRUE(ZentrimLoaded());    // asking does not unload

    // Without this unload MountCalibrator would ask the bound library and not notice that the file
    // is gone.
    UnloadZentrimDLL();
    std::filesystem::remove(calibrator.Path);
    EXPECT_FALSE(MountCalibrator());  // no library in the program folder
}

// Writes a log file that holds just the level, runs one MountCalibrator with logging on and
// returns the file's text. The temporary stream closes at the end of its statement, so the level
// is on disk before StartDebugLog gets the name. Logging stops before the file is read back.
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
    TEmulatedCalibrator calibrator(true);
    for (int32_t level : {-50, 0, 5}) {
        // A bound library is asked and not loaded again, so without this the later rounds would
        // have no load to log.
        UnloadZentrimDLL();
        const std::string log = LogWithLevel(level);
        EXPECT_NE(log.find("Loading Zentrim dll: result=true"), std::string::npos) << level << "\n" << log;
        EXPECT_NE(log.find("Mounting Zentrim: result=true"), std::string::npos) << level;
    }
    calibrator.SetMounted(false);
    UnloadZentrimDLL();
    const std::string log = LogWithLevel(-50);
    EXPECT_NE(log.find("Loading Zentrim dll: result=false"), std::string::npos) << log;
    EXPECT_NE(log.find("Mounting Zentrim: result=false"), std::string::npos);
    // The neighbours of -50 stay silent, so -50 is matched exactly and does not act as a
    // threshold. The failed mount leaves nothing bound, so each round does try to load again.
    for (int32_t level : {-1, -49, -51}) EXPECT_EQ(LogWithLevel(level).find("Zentrim"), std::string::npos) << level;
}

}  // namespace
