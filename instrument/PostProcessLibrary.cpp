// instrument/PostProcessLibrary.cpp
#include "instrument/PostProcessLibrary.h"

#include "core/LibraryFiles.h"

#include <dlfcn.h>

namespace quib {

namespace {

using TInitFn = void (*)();
using TCloseFn = void (*)();

void* Handle = nullptr;
TCloseFn CloseFn = nullptr;

}  // namespace

int32_t LoadPostProcessDLL(const std::string& fileName) {
    UnloadPostProcessDLL();
    if (fileName.empty() || fileName[0] != '/') return -1;
    bool refused = false;
    void* handle = OpenLibraryFile(fileName, RTLD_NOW | RTLD_LOCAL, refused);
    if (refused) return LibraryRefused;
    if (!handle) return -1;
    auto init = reinterpret_cast<TInitFn>(dlsym(handle, "_Init"));
    auto close = reinterpret_cast<TCloseFn>(dlsym(handle, "_Close"));
    if (!init || !close || !dlsym(handle, "_Process")) {
        dlclose(handle);
        return -2;
    }
    Handle = handle;
    CloseFn = close;
    init();
    return 0;
}

void UnloadPostProcessDLL() {
    if (!Handle) return;
    if (CloseFn) CloseFn();
    dlclose(Handle);
    Handle = nullptr;
    CloseFn = nullptr;
}

bool PostProcessDLLLoaded() { return Handle != nullptr; }

}  // namespace quib
