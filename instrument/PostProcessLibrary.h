// instrument/PostProcessLibrary.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The user's post-processing library: a shared object with the C exports _Init, _Close and
// _Process, handed every logged sweep. Binding it calls _Init; unbinding calls _Close.

// Binds the library at FileName, which must name it with its folder (a bare name would let the
// loader search the library path): 0 bound, -1 no such library, -2 an export missing,
// LibraryRefused a file another user could have written (core/LibraryFiles.h). A library bound
// before is unbound first.
int32_t LoadPostProcessDLL(const std::string& fileName);
// Calls _Close and frees the library; nothing when none is bound.
void UnloadPostProcessDLL();
bool PostProcessDLLLoaded();

}  // namespace quib
