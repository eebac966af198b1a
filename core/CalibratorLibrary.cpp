// core/CalibratorLibrary.cpp
#include "core/CalibratorLibrary.h"

#include "core/LibraryFiles.h"

#include <dlfcn.h>

namespace quib {

namespace {

using TInitFn = int32_t (*)();
using TCloseFn = void (*)();
using TMountedFn = int32_t (*)();

void* Handle = nullptr;
bool Loaded = false;
TInitFn InitFn = nullptr;
TCloseFn CloseFn = nullptr;
TMountedFn MountedFn = nullptr;

template <class T>
T Bind(const char* name) {
    return reinterpret_cast<T>(dlsym(Handle, name));
}

}  // namespace

int32_t LoadZentrimDLL(const std::string& fileName) {
    UnloadZentrimDLL();
    // Only a name with its folder: a bare name would make the loader search the library path.
    if (fileName.empty() || fileName[0] != '/') return -1;
    bool refused = false;
    Handle = OpenLibraryFile(fileName, RTLD_NOW | RTLD_LOCAL, refused);
    if (refused) return LibraryRefused;
    if (!Handle) return -1;
    InitFn = Bind<TInitFn>("_Init");
    CloseFn = Bind<TCloseFn>("_Close");
    MountedFn = Bind<TMountedFn>("_Mounted");
    if (!InitFn || !CloseFn || !MountedFn) {
        dlclose(Handle);
        Handle = nullptr;
        InitFn = nullptr;
        CloseFn = nullptr;
        MountedFn = nullptr;
        return -2;
    }
    InitFn();
    Loaded = true;
    return 0;
}

void UnloadZentrimDLL() {
    Loaded = false;
    if (!Handle) return;
    if (CloseFn) CloseFn();
    dlclose(Handle);
    Handle = nullptr;
    InitFn = nullptr;
    CloseFn = nullptr;
    MountedFn = nullptr;
}

bool ZentrimLoaded() { return Loaded; }

bool ZentrimMounted() { return Loaded && MountedFn && (MountedFn() & 0xFF) != 0; }

}  // namespace quib
