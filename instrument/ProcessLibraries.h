// instrument/ProcessLibraries.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The switch and the counter libraries (plugins/SwitchDLL.h, plugins/CounterDLL.h), and the
// post-processing library's binding shape (instrument/PostProcessLibrary.h): three kinds with the
// exports _Init, _Close and _Process. Binding one calls its _Init once; unbinding calls its
// _Close once and frees it, and a second unbinding does nothing. Each binding takes the library
// at FileName, which must name it with its folder: 0 bound, -1 no such library, -2 an export
// missing (freed again), LibraryRefused a file another user could have written
// (core/LibraryFiles.h). A library of the same kind bound before is unbound first. GUI thread.

// The switch library's file in the program folder.
inline constexpr const char* SwitchLibraryName = "SwitchDLL.so";

int32_t LoadSwitchDLL(const std::string& fileName);
void UnloadSwitchDLL();
bool SwitchDLLLoaded();
// Tells the switch library the direction: 0 forward, 1 reverse. Nothing without a library.
void SwitchDLLProcess(int32_t direction);

int32_t LoadCounterDLL(const std::string& fileName);
void UnloadCounterDLL();
bool CounterDLLLoaded();
// The counter library's text after a sweep: at most 255 characters, whatever the library wrote
// into its buffer. Empty without a library.
std::string GetCounterDLLText();

// The status text of a counter or post-processing binding result, as the user sees it.
std::string ProcessLibraryResultText(int32_t result);

}  // namespace quib
