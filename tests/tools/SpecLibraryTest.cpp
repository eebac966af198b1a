// The specification library bound, asked and released: the emulator's test library and its
// variants, and files that must not be bound.
#include "tools/SpecLibrary.h"

#include "core/LibraryFiles.h"
#include "core/ProgramFolder.h"
#include "state/ToolsState.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

using namespace quib;

namespace {

// The calls a test library received; the test holds the library open so that its log outlives
// the program's release.
class TCallLog {
public:
    explicit TCallLog(const char* path) : Handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~TCallLog() {
        if (Handle) dlclose(Handle);
    }
    std::string Text() const {
        auto log = reinterpret_cast<const char* (*)()>(dlsym(Handle, "EmuCallLog"));
        return log ? log() : "<no log>";
    }

private:
    void* Handle;
};

struct TBound {
    TBound() = default;
    ~TBound() { UnloadSpecLibrary(); }
};

TEST(SpecLibrary, BindsAsksAndReleasesTheLibrary) {
    TCallLog log(QUIB_EMU_SPEC);
    TBound bound;
    ASSERT_EQ(LoadSpecLibrary(QUIB_EMU_SPEC), 0);
    EXPECT_TRUE(Tools.SpecLibraryLoaded);
    EXPECT_EQ(Tools.CustomEvalNames[0], "gain");
    EXPECT_EQ(Tools.CustomEvalNames[9], "cust9");

    const double freqs[3] = {1e6, 2e6, 3e6};
    const TComplex data[3] = {{1, 0}, {0.1, 0}, {0, 0.01}};
    struct Case { int32_t n; double p1, lo, hi; bool pass; std::string text; } cases[] = {
        {0, 2, -21, -19, true, "   -20.000"},
        {0, 3, -21, -19, false, "   -40.000"},
        {1, 0, 0, 0, true, "two"},                     // a result byte of 2 passes
        {2, 0, 0, 0, false, std::string(255, 'x')},    // 255 characters, whole
        {3, 0, 0, 0, true, "3 points, 0.125 ms"},
        {7, 0, 0, 0, false, "n.a."},                   // the preset text stays
    };
    for (const auto& c : cases) {
        bool pass = !c.pass;
        std::string text;
        CallSpecProcess(c.n, freqs, data, 3, 0.125, c.p1, 0, c.lo, c.hi, pass, text);
        EXPECT_EQ(pass, c.pass) << c.n;
        EXPECT_EQ(text, c.text) << c.n;
    }
    UnloadSpecLibrary();
    EXPECT_FALSE(Tools.SpecLibraryLoaded);
    EXPECT_EQ(Tools.CustomEvalNames[0], "cust0");
    EXPECT_EQ(log.Text(),
              "_Init\n_Aliases cust0\n_Process 0 n.a. 3\n_Process 0 n.a. 3\n_Process 1 n.a. 3\n"
              "_Process 2 n.a. 3\n_Process 3 n.a. 3\n_Process 7 n.a. 3\n_Close\n");
    // Released: nothing more reaches it.
    bool pass = true;
    std::string text;
    CallSpecProcess(0, freqs, data, 3, 0, 2, 0, 0, 0, pass, text);
    EXPECT_FALSE(pass);
    EXPECT_EQ(text, "n.a.");
}

TEST(SpecLibrary, OptionalAndRequiredExports) {
    {
        TCallLog log(QUIB_EMU_SPEC_NO_ALIASES);
        TBound bound;
        EXPECT_EQ(LoadSpecLibrary(QUIB_EMU_SPEC_NO_ALIASES), 0);
        EXPECT_EQ(Tools.CustomEvalNames[0], "cust0");
    }
    TCallLog log(QUIB_EMU_SPEC_NO_PROCESS);
    EXPECT_EQ(LoadSpecLibrary(QUIB_EMU_SPEC_NO_PROCESS), -2);
    EXPECT_FALSE(Tools.SpecLibraryLoaded);
    EXPECT_EQ(log.Text(), "");  // released without _Init
}

TEST(SpecLibrary, FilesThatAreNotBound) {
    const std::string home = ProgramFolder();
    // Anyone may write this copy: never loaded.
    const std::string open = home + "open.so";
    std::filesystem::copy_file(QUIB_EMU_SPEC, open);
    std::filesystem::permissions(open, std::filesystem::perms::all);
    std::filesystem::create_directory(home + "folder.so");
    std::filesystem::copy_file(QUIB_EMU_SPEC, home + "relative.so");
    struct Case { std::string file; int32_t result; } cases[] = {
        {home + "missing.so", -1},
        {std::string(QUIB_TOOLS_FIXTURES) + "/golden.spec", -1},  // not a library
        {home + "folder.so", -1},
        {"relative.so", -1},   // a name without its folder is never searched for
        {open, LibraryRefused},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadSpecLibrary(c.file), c.result) << c.file;
        EXPECT_FALSE(Tools.SpecLibraryLoaded);
    }
    EXPECT_EQ(SpecLibraryResultText(LibraryRefused, "x.so"), "x.so could have been written by another user, not loaded.");
    EXPECT_EQ(SpecLibraryResultText(-1, "x.so"), "x.so not found.");
    EXPECT_EQ(SpecLibraryResultText(-2, "x.so"), "x.so missing functions.");
    EXPECT_EQ(SpecLibraryResultText(0, "x.so"), "x.so loaded successfully.");
}

}  // namespace
