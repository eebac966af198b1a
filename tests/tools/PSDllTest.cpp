// The power sweep's analysis library, bound from the emulator's test plug-ins.
#include "tools/U_PSdll.h"

#include "core/LibraryFiles.h"
#include "core/ProgramFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

using namespace quib;
namespace fs = std::filesystem;

namespace {


std::string CallLog(const std::string& library) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return "(not loaded)";
    auto log = reinterpret_cast<const char* (*)()>(dlsym(handle, "EmuCallLog"));
    std::string text = log ? log() : "";
    dlclose(handle);
    return text;
}

TEST(PSDll, BindCallAndRelease) {
    const std::string library = QUIB_EMU_PSWEEP;
    ASSERT_EQ(LoadPSDll(library), 0);
    EXPECT_TRUE(PSDllLoaded());
    const TComplex z = ProcessPSDll(3);
    EXPECT_EQ(z.Re, 3);
    EXPECT_EQ(z.Im, -3);
    ProcessPSDll(0);
    EXPECT_EQ(CallLog(library), "_Init\n_Process 3\n_Process 0\n");

    // Binding again releases the first library after its _Close.
    void* keep = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);  // keeps its log readable
    ASSERT_EQ(LoadPSDll(library), 0);
    EXPECT_EQ(CallLog(library), "_Init\n");
    UnloadPSDll();
    EXPECT_FALSE(PSDllLoaded());
    EXPECT_EQ(CallLog(library), "_Init\n_Close\n");
    dlclose(keep);
    // Unbound: no call, the value 0.
    const TComplex none = ProcessPSDll(3);
    EXPECT_EQ(none.Re, 0);
    EXPECT_EQ(none.Im, 0);
    UnloadPSDll();
}

TEST(PSDll, RefusedLibrariesLeaveItUnbound) {
    const std::string copy = ProgramFolder() + "shared-ps.so";
    fs::copy_file(QUIB_EMU_PSWEEP, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_write);
    struct Case { std::string file; int32_t result; } cases[] = {
        {QUIB_EMU_PSWEEP_NO_PROCESS, -2},
        {fs::path(QUIB_EMU_PSWEEP).parent_path().string() + "/missing.so", -1},
        {"EmuPowerSweep.so", -1},  // no folder: the system's search path is never asked
        {copy, LibraryRefused},     // another user of the group could have written it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadPSDll(c.file), c.result) << c.file;
        EXPECT_FALSE(PSDllLoaded()) << c.file;
    }
}

}  // namespace
