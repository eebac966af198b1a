// core/CalibratorLibrary.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The electronic calibrator's driver library, bound at run time. It is a shared library with
// C exports; this binding needs "_Init" (called once after loading), "_Close" (called before
// unloading) and "_Mounted" (non-zero low byte: a calibrator is attached). Only one library is
// bound at a time, from the GUI thread.

// The library's file name in the program folder.
inline constexpr const char* ZentrimLibraryName = "Zentrim.so";

// Loads and binds the library at the absolute path fileName and calls its "_Init": 0 bound,
// -1 the library cannot be loaded (or the name is not absolute), -2 a required export is
// missing (the library is unloaded again), LibraryRefused a file another user could have
// written (core/LibraryFiles.h). A bound library is unloaded first.
int32_t LoadZentrimDLL(const std::string& fileName);
// Calls "_Close" and unloads the library when one is bound; nothing otherwise.
void UnloadZentrimDLL();
// All exports are bound and "_Init" was called.
bool ZentrimLoaded();
// A calibrator is attached (the library's "_Mounted"); False without a bound library.
bool ZentrimMounted();

}  // namespace quib
