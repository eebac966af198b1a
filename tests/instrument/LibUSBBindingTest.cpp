#include "instrument/LibUSBBinding.h"

#include "core/LibraryFiles.h"
#include "core/ProgramFolder.h"
#include "instrument/CaptureStart.h"
#include "instrument/CaptureThread.h"
#include "instrument/PostProcessLibrary.h"
#include "instrument/USBDevices.h"
#include "instrument/UUSB.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "tests/instrument/USBTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace quib;
using quib::test::TBoundLibUSB;

namespace {

// Whether the library file at path is loaded in this process.
bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

}  // namespace

TEST(LoadLibUSB, ResultsByWhatTheLibraryExports) {
    struct Case {
        const char* name;
        const char* path;
        bool wineBefore;
        int32_t result;
        bool wineAfter;
        bool shutdownBound;
    } cases[] = {
        // Without usb_hellolinux the flag keeps its value.
        {"complete", QUIB_TEST_LIBUSB_FAKE, false, 0, false, true},
        {"complete, flag set earlier", QUIB_TEST_LIBUSB_FAKE, true, 0, true, true},
        {"hellolinux True", QUIB_TEST_LIBUSB_HELLO_TRUE, true, 0, false, true},
        // A forwarding library that refuses: fails like a missing function, flag set.
        {"hellolinux False", QUIB_TEST_LIBUSB_HELLO_FALSE, false, -2, true, false},
        // Required although never called.
        {"no usb_release_interface", QUIB_TEST_LIBUSB_NO_RELEASE, false, -2, false, false},
        {"no usb_get_version", QUIB_TEST_LIBUSB_NO_VERSION, false, -2, false, false},
        // Optional.
        {"no usb_shutdown", QUIB_TEST_LIBUSB_NO_SHUTDOWN, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instrument.Reset();
        Instrument.LinuxWineDetected = c.wineBefore;
        {
            TBoundLibUSB bound(c.path);
            EXPECT_EQ(bound.Result, c.result);
            EXPECT_EQ(Instrument.LibUSBLoaded, c.result == 0);
            EXPECT_EQ(Instrument.LinuxWineDetected, c.wineAfter);
            EXPECT_EQ(LibUSB().usb_shutdown != nullptr, c.shutdownBound);
            EXPECT_EQ(LibUSB().usb_control_msg != nullptr, c.result == 0);
            // A failed binding frees the library again; a successful one keeps it.
            EXPECT_EQ(IsLoaded(ProgramFolder() + LibUSBFileName), c.result == 0);
            if (c.result == 0) {
                ASSERT_NE(bound.Version, nullptr);
                EXPECT_EQ(bound.Version->Library[0], 1);
            } else {
                EXPECT_EQ(bound.Version, nullptr);
            }
        }
        EXPECT_FALSE(Instrument.LibUSBLoaded);
        EXPECT_FALSE(IsLoaded(ProgramFolder() + LibUSBFileName));
    }
}

TEST(LoadLibUSB, EmulatorInTheProgramFolderHandsOutItsVersionRecord) {
    TBoundLibUSB bound(QUIB_TEST_EMULATOR);
    ASSERT_EQ(bound.Result, 0);
    ASSERT_NE(bound.Version, nullptr);
    // The emulated analyzer's library presents itself as a current libusb-0.1 replacement.
    EXPECT_EQ(bound.Version->Library[0], 1);
    EXPECT_EQ(bound.Version->Library[1], 2);
    EXPECT_EQ(bound.Version->Library[2], 6);
}

TEST(LoadLibUSB, WithoutALibraryInTheProgramFolderTheSystemLibraryIsBound) {
    EXPECT_EQ(LibUSBPath(), SystemLibUSBName);
    const TUSBVersion* version = nullptr;
    const int32_t result = LoadLibUSB(version);
    // The system's libusb-0.1 has no version record of its own; it binds without one.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(version, nullptr);
    EXPECT_TRUE(Instrument.LibUSBLoaded);
    EXPECT_EQ(LibUSB().usb_shutdown, nullptr);
    UnloadLibUSB();
}

TEST(LoadLibUSB, UnloadableFileGivesMinusOneAndChangesNothing) {
    // A file of its own, never through a link another test left behind.
    std::remove((ProgramFolder() + LibUSBFileName).c_str());
    std::ofstream(ProgramFolder() + LibUSBFileName) << "not a library";
    Instrument.LinuxWineDetected = true;
    const TUSBVersion* version = nullptr;
    EXPECT_EQ(LoadLibUSB(version), -1);
    EXPECT_EQ(version, nullptr);
    EXPECT_FALSE(Instrument.LibUSBLoaded);
    EXPECT_TRUE(Instrument.LinuxWineDetected);
    std::remove((ProgramFolder() + LibUSBFileName).c_str());
}

// The program folder's libraries run as the user: one that another user could have written there
// is refused before it is loaded, by the USB binding and the post-processing binding alike.
TEST(LoadLibUSB, ALibraryOthersCouldWriteIsNotLoaded) {
    namespace fs = std::filesystem;
    const std::string usb = ProgramFolder() + LibUSBFileName, post = ProgramFolder() + "post.so";
    for (const std::string& path : {usb, post}) {
        fs::remove(path);
        fs::copy_file(QUIB_TEST_LIBUSB_FAKE, path);
        fs::permissions(path, fs::perms::group_write, fs::perm_options::add);
    }
    const TUSBVersion* version = nullptr;
    EXPECT_EQ(LoadLibUSB(version), LibraryRefused);
    EXPECT_FALSE(Instrument.LibUSBLoaded);
    EXPECT_EQ(LoadPostProcessDLL(post), LibraryRefused);
    EXPECT_FALSE(PostProcessDLLLoaded());
    for (const std::string& path : {usb, post}) {
        EXPECT_FALSE(IsLoaded(path)) << path;
        // Writable by its owner alone, the same file binds (the post-processing exports are
        // missing from it: that is the next check).
        fs::permissions(path, fs::perms::group_write, fs::perm_options::remove);
    }
    EXPECT_EQ(LoadLibUSB(version), 0);
    EXPECT_EQ(LoadPostProcessDLL(post), -2);
    UnloadLibUSB();
    for (const std::string& path : {usb, post}) fs::remove(path);
}

TEST(UnloadLibUSB, WithoutALoadedLibraryOnlyClearsTheFlag) {
    Instrument.LibUSBLoaded = true;
    UnloadLibUSB();
    EXPECT_FALSE(Instrument.LibUSBLoaded);
}

TEST(UnloadLibUSB, ForgetsTheDeviceOfTheLibrary) {
    quib::test::TFakeUSBDevice device;
    device.Open();
    ASSERT_TRUE(Instrument.USBDeviceOpen);
    UnloadLibUSB();
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    EXPECT_EQ(Instrument.USBHandle, nullptr);
    // Requests after the unload send nothing and fail quietly.
    EXPECT_FALSE(StopUSBSweep());
    EXPECT_EQ(GetUSBFlashChecksum(), -1);
}

// The emulated analyzer's library really goes with the unload: its file is no longer mapped, and
// the next binding, of whatever library the program folder then holds, meets that library.
TEST(UnloadLibUSB, TheEmulatorGoesWithItsAnalyzersAndComesBackAsAfterARestart) {
    quib::test::TEmulatedAnalyzers analyzers{1};
    Instrument.USBProduct = "QX7MRL-QUIB 3";
    {
        TBoundLibUSB bound(QUIB_TEST_EMULATOR);
        ASSERT_EQ(bound.Result, 0);
        ASSERT_TRUE(Find_USB_Devices());
        ASSERT_TRUE(OpenUSBDevice());
        WriteUSBIdentifier("AB12");
        ASSERT_TRUE(Find_USB_Devices());
        ASSERT_EQ(Instrument.USBSerial, "AB12");
    }
    EXPECT_FALSE(IsLoaded(QUIB_TEST_EMULATOR));
    {
        // A new library, with a new analyzer on its bus.
        TBoundLibUSB bound(QUIB_TEST_EMULATOR);
        ASSERT_EQ(bound.Result, 0);
        ASSERT_TRUE(Find_USB_Devices());
        EXPECT_EQ(Instrument.USBSerial, "0001");
    }
    // Without a library in the program folder the system's is bound, not the one seen last.
    const TUSBVersion* version = nullptr;
    ASSERT_EQ(LoadLibUSB(version), 0);
    EXPECT_EQ(version, nullptr);
    UnloadLibUSB();
}

// A recording from one of the library's codecs reads and closes its stream through the library:
// it ends before the library goes, whoever started it.
TEST(UnloadLibUSB, RecordingsFromItsCodecsEndFirst) {
    setenv("PULSE_SERVER", "unix:/nonexistent/quib-test-socket", 1);  // only the library's codecs
    App.NominalSampleRate = 48000;
    App.CaptureBufferSamples = 800;
    App.AudioBuffers = 3;
    {
        TBoundLibUSB bound(QUIB_TEST_LIBUSB_WITH_CODEC);
        ASSERT_EQ(bound.Result, 0);
        StartCaptureThread(CaptureThreadMain, 0, 16, 0, WM_USER + 4, nullptr, 0, "Main");
        int64_t mainPos = 0, auxPos = 0;
        ASSERT_TRUE(WaitCaptureStart(CaptureThreadMain.get(), nullptr, mainPos, auxPos));
        UnloadLibUSB();
        EXPECT_EQ(CaptureThreadMain, nullptr);
        EXPECT_FALSE(Instrument.CaptureMainRunning);
        EXPECT_FALSE(IsLoaded(QUIB_TEST_LIBUSB_WITH_CODEC));
    }
    unsetenv("PULSE_SERVER");
}
