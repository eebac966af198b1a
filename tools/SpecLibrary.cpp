// tools/SpecLibrary.cpp
#include "tools/SpecLibrary.h"

#include "core/LibraryFiles.h"
#include "core/NumberFormat.h"
#include "plugins/SpecDLL.h"
#include "state/ToolsState.h"

#include <dlfcn.h>

#include <array>
#include <cstddef>
#include <cstring>

namespace quib {

// CallSpecProcess hands its data pointer over by a cast, without copying. That works only while
// both types have one size and the imaginary part follows directly after one double.
static_assert(sizeof(TComplex) == sizeof(TPluginComplex) && offsetof(TPluginComplex, Im) == sizeof(double),
              "the library reads the program's complex values as they lie in memory");

namespace {

// Aliases may be null in a bound library; the other members are then set, because LoadSpecLibrary
// turns down a library that lacks one of them.
struct TSpecLibrary {
    void* Handle = nullptr;
    TSpecInit Init = nullptr;
    TSpecClose Close = nullptr;
    TSpecAliases Aliases = nullptr;
    TSpecProcess Process = nullptr;
};

// All members are null while nothing is bound, and the functions below test them for that.
TSpecLibrary Library;

// dlsym answers null for a name the library does not export, so the caller has to check the
// pointer before using it.
template <class T>
T Export(void* handle, const char* name) {
    return reinterpret_cast<T>(dlsym(handle, name));
}

}  // namespace

int32_t LoadSpecLibrary(const std::string& fileName) {
    // The old library goes before the new name is even looked at, so after any failure below
    // nothing is bound.
    UnloadSpecLibrary();
    // A bare name would let the loader search its library path.
    if (fileName.empty() || fileName[0] != '/') return -1;
    bool refused = false;
    // RTLD_NOW makes a library with unresolved functions fail here and not at a later call;
    // RTLD_LOCAL keeps its symbols from being used by libraries loaded after it.
    void* handle = OpenLibraryFile(fileName, RTLD_NOW | RTLD_LOCAL, refused);
    if (refused) return LibraryRefused;
    if (!handle) return -1;
    TSpecLibrary lib;
    lib.Handle = handle;
    lib.Init = Export<TSpecInit>(handle, "_Init");
    lib.Close = Export<TSpecClose>(handle, "_Close");
    lib.Process = Export<TSpecProcess>(handle, "_Process");
    lib.Aliases = Export<TSpecAliases>(handle, "_Aliases");
    // The check runs on the local copy: _Init has not been called yet, so the library is released
    // without _Close.
    if (!lib.Init || !lib.Close || !lib.Process) {
        dlclose(handle);
        return -2;
    }
    // Library must be set before LoadCustomEvalNames, which reads Aliases from it, and _Init runs
    // before the library is asked for its names.
    Library = lib;
    Library.Init();
    LoadCustomEvalNames();
    Tools.SpecLibraryLoaded = true;
    return 0;
}

void UnloadSpecLibrary() {
    Tools.SpecLibraryLoaded = false;
    if (Library.Handle) {
        // The copy keeps the pointers while Library is already cleared, so a call arriving during
        // _Close finds nothing bound. dlclose comes last because _Close is code inside the
        // library.
        const TSpecLibrary lib = Library;
        Library = {};
        lib.Close();
        dlclose(lib.Handle);
    }
    LoadCustomEvalNames();
}

void LoadCustomEvalNames() {
    for (size_t k = 0; k < Tools.CustomEvalNames.size(); ++k) Tools.CustomEvalNames[k] = "cust" + IntToStr(int64_t(k));
    if (!Library.Aliases) return;
    // The buffers start zeroed and at most SpecTextSize - 1 characters are copied in, so each name
    // is terminated when the library gets it.
    std::array<std::array<char, SpecTextSize>, SpecCustomCount> buffers{};
    std::array<char*, SpecCustomCount> names{};
    for (size_t k = 0; k < names.size(); ++k) {
        std::strncpy(buffers[k].data(), Tools.CustomEvalNames[k].c_str(), SpecTextSize - 1);
        names[k] = buffers[k].data();
    }
    Library.Aliases(names.data());
    for (size_t k = 0; k < names.size(); ++k) {
        // The library may have filled a buffer to its end; the forced zero bounds the string read
        // on the next line.
        buffers[k][SpecTextSize - 1] = '\0';
        Tools.CustomEvalNames[k] = buffers[k].data();
    }
}

void CallSpecProcess(int32_t n, const double* frequencies, const TComplex* data, int32_t numPoints,
                     double timePerPointMs, double param1, double param2, double lowerLimit, double upperLimit,
                     bool& pass, std::string& text) {
    std::array<char, SpecTextSize> buffer{};
    // This text stands when no library is bound, and also when a bound one leaves the buffer
    // alone.
    std::strcpy(buffer.data(), "n.a.");
    pass = false;
    if (Library.Process) {
        pass = Library.Process(n, buffer.data(), frequencies, reinterpret_cast<const TPluginComplex*>(data), numPoints,
                               timePerPointMs, param1, param2, lowerLimit, upperLimit) != 0;
    }
    buffer[SpecTextSize - 1] = '\0';
    text = buffer.data();
}

std::string SpecLibraryResultText(int32_t result, const std::string& fileName) {
    switch (result) {
    case 0: return fileName + " loaded successfully.";
    case -2: return fileName + " missing functions.";
    case LibraryRefused: return fileName + " could have been written by another user, not loaded.";
    default: return fileName + " not found.";
    }
}

}  // namespace quib
