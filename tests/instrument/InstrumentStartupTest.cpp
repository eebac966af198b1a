#include "instrument/InstrumentStartup.h"

#include "core/DebugLog.h"
#include "core/LibraryFiles.h"
#include "core/StringUtils.h"
#include "instrument/SoundDevices.h"
#include "platform/AudioCapture.h"
#include "scripting/parser/CustomParser.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/ScriptingState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quib;
using quib::test::InstallLibUSB;

namespace {

std::string LibraryFile() { return ProgramFolder() + LibUSBFileName; }

bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What lies in the program folder as the USB library for one case: nothing, a file that is no
// library, a link to a library, a copy of a library that other users may write.
enum class TLibrary { None, NotALibrary, Path, WritableCopy };

class StartupLibUSB : public ::testing::Test {
protected:
    void TearDown() override {
        UnloadLibUSB();
        std::remove(LibraryFile().c_str());
    }
    void Provide(TLibrary kind, const char* path = "") {
        std::remove(LibraryFile().c_str());
        if (kind == TLibrary::NotALibrary) std::ofstream(LibraryFile()) << "not a library";
        if (kind == TLibrary::Path) InstallLibUSB(path);
        if (kind == TLibrary::WritableCopy) {
            std::filesystem::copy_file(path, LibraryFile());
            std::filesystem::permissions(LibraryFile(), std::filesystem::perms::group_write, std::filesystem::perm_options::add);
        }
    }
};

TEST_F(StartupLibUSB, StatusTextAndLogLineForEachBindingResult) {
    struct Case {
        const char* name;
        TLibrary library;
        const char* path;
        bool dataClient;
        int32_t result;
        std::string status;
        const char* logLine;
    } cases[] = {
        {"stand-in library", TLibrary::Path, QUIB_TEST_LIBUSB_FAKE, false, 0,
         "Load LibUSB result = 0  Version: 1.2.6.0  1  2", "Load LibUSB result = 0  Version: 1.2.6.0  1  2"},
        // The system's libusb-0.1 has no version record.
        {"system library", TLibrary::None, "", false, 0, "Load LibUSB result = 0", "Load LibUSB result = 0"},
        {"not a library", TLibrary::NotALibrary, "", false, -1, "No LibUSB driver installed",
         "Load LibUSB failed. Result = -1"},
        {"function missing", TLibrary::Path, QUIB_TEST_LIBUSB_NO_RELEASE, false, -2, "No LibUSB driver installed",
         "Load LibUSB failed. Result = -2"},
        {"bridge client refuses", TLibrary::Path, QUIB_TEST_LIBUSB_HELLO_FALSE, false, -2,
         "No LibUSB driver installed", "Load LibUSB failed. Result = -2"},
        // A library another user could have put there runs nothing, and the status says why.
        {"writable by others", TLibrary::WritableCopy, QUIB_TEST_LIBUSB_FAKE, false, LibraryRefused,
         "No LibUSB driver installed: " + std::filesystem::canonical(ProgramFolder()).string() + "/" + LibUSBFileName +
             " is writable by other users",
         "Load LibUSB failed. Result = -3"},
        // A data client leaves the library alone, although one is there.
        {"data client", TLibrary::Path, QUIB_TEST_LIBUSB_FAKE, true, -1, "No LibUSB driver installed",
         "Load LibUSB failed. Result = -1"},
    };
    const std::string logPath = ProgramFolder() + "Debug.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App.DataClientMode = c.dataClient;
        Provide(c.library, c.path);
        std::ofstream(logPath, std::ios::binary) << "DebugLevel=2\r\n";
        ASSERT_TRUE(StartDebugLog(logPath));

        EXPECT_EQ(InitLibUSB(), c.result);
        EXPECT_EQ(Instrument.LibUSBStatusText, c.status);
        EXPECT_EQ(Instrument.LibUSBLoaded, c.result == 0);
        if (c.library != TLibrary::None) {
            EXPECT_EQ(IsLoaded(LibraryFile()), c.result == 0);
        }
        StopDebugLog();
        EXPECT_NE(ReadText(logPath).find(std::string(c.logLine) + " at "), std::string::npos) << ReadText(logPath);
        UnloadLibUSB();
    }
}

TEST_F(StartupLibUSB, NothingLoggedBelowLevelTwo) {
    const std::string logPath = ProgramFolder() + "Debug.txt";
    std::ofstream(logPath, std::ios::binary) << "DebugLevel=1\r\n";
    ASSERT_TRUE(StartDebugLog(logPath));
    Provide(TLibrary::NotALibrary);
    InitLibUSB();
    StopDebugLog();
    EXPECT_EQ(ReadText(logPath).find("LibUSB"), std::string::npos);
}

TEST_F(StartupLibUSB, OldLibraryWithTheLockEnabledGetsTheNotice) {
    Provide(TLibrary::Path, QUIB_TEST_LIBUSB_OLD_VERSION);
    {
        TTestDialogs dialogs;  // the lock is disabled by default: no notice
        EXPECT_EQ(InitLibUSB(), 0);
        EXPECT_EQ(Instrument.LibUSBStatusText, "Load LibUSB result = 0  Version: 0.1.12.2  0  1");
    }
    UnloadLibUSB();

    Instrument.USB_LockDisabled = false;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("LibUSB-driver version 0.1.12.2 running.", mrOk, "IMPORTANT NOTICE!");
    EXPECT_EQ(InitLibUSB(), 0);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Text,
              "LibUSB-driver version 0.1.12.2 running.\r"
              "This driver version is incompatible with the USB_Lock feature.\r"
              "Upgrade your driver or disable the USB_Lock feature.");
    UnloadLibUSB();

    // A current library with the lock enabled needs no notice.
    Provide(TLibrary::Path, QUIB_TEST_LIBUSB_FAKE);
    TTestDialogs none;
    EXPECT_EQ(InitLibUSB(), 0);
}

TEST_F(StartupLibUSB, EmulatedCodecListedWhileItsLibraryIsBound) {
    // No sound server: only the emulated codecs can be listed.
    setenv("PULSE_SERVER", "unix:/nonexistent/quib-test-socket", 1);
    Provide(TLibrary::Path, QUIB_TEST_LIBUSB_WITH_CODEC);
    ASSERT_EQ(InitLibUSB(), 0);
    auto devices = ListCaptureDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].Name, "USB Audio CODEC ");
    // The default device setting finds it.
    Instrument.MainDeviceID = 5;
    FindSoundDevices();
    EXPECT_EQ(Instrument.MainDeviceID, 0);
    EXPECT_EQ(Instrument.SoundDevice, "USB Audio CODEC ");

    UnloadLibUSB();
    EXPECT_TRUE(ListCaptureDevices().empty());

    // A USB library without the audio interface brings no codec.
    Provide(TLibrary::Path, QUIB_TEST_LIBUSB_FAKE);
    ASSERT_EQ(InitLibUSB(), 0);
    EXPECT_TRUE(ListCaptureDevices().empty());
    unsetenv("PULSE_SERVER");
}

class StartupParser : public ::testing::Test {
protected:
    void TearDown() override { CustomParser.reset(); }
};

TEST_F(StartupParser, VariablesInTheirFixedOrder) {
    InitCustomParser();
    ASSERT_TRUE(CustomParser);
    EXPECT_EQ(CustomParser->GetNumberOfFunctions(), 16);
    ASSERT_EQ(Scripting.CustomArgs.size(), 162u);
    // Every name was accepted at its position, none clashing with another or a constant.
    for (size_t k = 0; k < CustomVariableTable.size(); ++k)
        EXPECT_EQ(CustomParser->FindVariable(UpperCaseAscii(std::string(CustomVariableTable[k]))), int(k))
            << CustomVariableTable[k];
    static_assert(CustomVariableIndex("t") == 56);
    static_assert(CustomVariableIndex("gated6") == 161);
    static_assert(CustomVariableIndex("sub7") == 116);
    for (int k = 1; k <= 10; ++k) {
        std::string name = "X";
        name += std::to_string(k);
        EXPECT_EQ(CustomParser->FindVariable(name), 81 + k);
    }
    EXPECT_EQ(CustomParser->FindVariable("GATED"), 11);  // the second name of Gated1
}

TEST_F(StartupParser, AliasesAndCompiledSlots) {
    Scripting.CustomAliases[0] = "thru";   // S21
    Scripting.CustomAliases[1] = "S22";    // refused: the name of another variable
    Scripting.CustomAliases[8] = "len";    // sub1
    Scripting.CustomAliases[23] = "ref";   // Mem10
    Scripting.CustomAliases[33] = "spl9";  // spline9
    Scripting.CustomExpressions[0] = "thru*len + ref";
    Scripting.CustomExpressions[1] = "S11 +";     // does not compile
    Scripting.CustomExpressions[6] = "\r\n2\t";   // control characters are dropped
    InitCustomParser();
    TComplexParser& p = *CustomParser;
    EXPECT_EQ(p.FindVariable("THRU"), CustomVariableIndex("S21"));
    EXPECT_EQ(p.FindVariable("S22"), CustomVariableIndex("S22"));
    EXPECT_EQ(p.FindVariable("LEN"), CustomVariableIndex("sub1"));
    EXPECT_EQ(p.FindVariable("REF"), CustomVariableIndex("mem10"));
    EXPECT_EQ(p.FindVariable("SPL9"), CustomVariableIndex("spline9"));
    EXPECT_TRUE(p.IsCompiled(CustomTraceSlot(1)));
    EXPECT_FALSE(p.IsCompiled(CustomTraceSlot(2)));
    for (int k = 3; k <= 6; ++k) EXPECT_TRUE(p.IsCompiled(CustomTraceSlot(k))) << k;  // "1" by default
    for (int k = 1; k <= 10; ++k) EXPECT_TRUE(p.IsCompiled(CustomSubSlot(k))) << k;

    // A later call keeps the parser and its arguments, and takes the new aliases and formulas.
    TComplexParser* before = CustomParser.get();
    Scripting.CustomArgs[3] = {4, 5};
    Scripting.CustomAliases[0].clear();
    Scripting.CustomExpressions[1] = "S11 + 1";
    InitCustomParser();
    EXPECT_EQ(CustomParser.get(), before);
    EXPECT_EQ(Scripting.CustomArgs[3].Re, 4);
    EXPECT_EQ(p.FindVariable("THRU"), -1);
    EXPECT_FALSE(p.IsCompiled(CustomTraceSlot(1)));  // its formula names the alias that went
    EXPECT_TRUE(p.IsCompiled(CustomTraceSlot(2)));
}

}  // namespace
