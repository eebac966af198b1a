// instrument/PluginBinding.h
#pragma once
#include <cstdint>
#include <string>

#include <dlfcn.h>

namespace quib {

// What every binding of an outside library (plugins/*.h) shares: the library is opened by its
// absolute path only (a bare name would let the loader search its library path), through
// OpenLibraryFile (core/LibraryFiles.h), and its exports are looked up by name.

// Opens the library at FileName: 0 with Handle set, -1 when it cannot be loaded (or the name is
// not absolute), LibraryRefused for a file another user could have written. The loader's own
// reason goes to the debug log.
int32_t OpenPluginLibrary(const std::string& fileName, void*& handle);
// Frees the library and clears Handle; nothing when Handle is null.
void ClosePluginLibrary(void*& handle);

template <class T>
T PluginExport(void* handle, const char* name) {
    return handle ? reinterpret_cast<T>(dlsym(handle, name)) : nullptr;
}

// The library lies inside one of the program's plug-in folders (core/ProgramFolder.h, their
// sub-folders included), links resolved. A library a settings file or a state names elsewhere is
// loaded only after the user agreed.
bool LibraryInPluginFolders(const std::string& fileName);

// At debug level above 20 the debug log names every call into a library before it is made, so
// that the last line of the log names the library that ended the program.
void LogPluginCall(const std::string& library, const char* exportName);

}  // namespace quib
