// tools/U_PSdll.cpp
#include "tools/U_PSdll.h"

#include "core/LibraryFiles.h"
#include "plugins/PSDll.h"

#include <dlfcn.h>

namespace quib {

namespace {

// Binds one shared library at a time and forwards calls through function pointers looked up in it.
// The handle and both pointers are set together once the three lookups have succeeded, and cleared
// together on unloading. Loading unloads the previous library first, so a failed load leaves
// nothing bound.
void* Handle = nullptr;
TPSClose CloseFn = nullptr;
TPSProcess ProcessFn = nullptr;

}  // namespace

int32_t LoadPSDll(const std::string& fileName) {
    UnloadPSDll();
    // A bare name would let the loader search the system's library path.
    if (fileName.empty() || fileName[0] != '/') return -1;
    bool refused = false;
    void* handle = OpenLibraryFile(fileName, RTLD_NOW | RTLD_LOCAL, refused);
    if (refused) return LibraryRefused;
    if (!handle) return -1;
    auto init = reinterpret_cast<TPSInit>(dlsym(handle, "_Init"));
    auto close = reinterpret_cast<TPSClose>(dlsym(handle, "_Close"));
    auto process = reinterpret_cast<TPSProcess>(dlsym(handle, "_Process"));
    if (!init || !close || !process) {
        dlclose(handle);
        return -2;
    }
    Handle = handle;
    CloseFn = close;
    ProcessFn = process;
    init();
    return 0;
}

void UnloadPSDll() {
    if (!Handle) return;
    // This must run before dlclose, while the library's code is still mapped; afterwards the
    // pointer would lead nowhere.
    if (CloseFn) CloseFn();
    dlclose(Handle);
    Handle = nullptr;
    CloseFn = nullptr;
    ProcessFn = nullptr;
}

bool PSDllLoaded() { return Handle != nullptr; }

TComplex ProcessPSDll(int32_t channel) {
    TComplex value{0, 0};
    if (ProcessFn) ProcessFn(channel, &value.Re, &value.Im);
    return value;
}

}  // namespace quib
