// tools/SpecLibrary.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>

namespace quib {

// The user's specification library (plugins/SpecDLL.h): up to ten evaluations of his own,
// cust0 .. cust9, which may also be renamed. One library is bound at a time; Tools.SpecLibraryLoaded
// and Tools.CustomEvalNames follow it. GUI thread.

// Binds the library at FileName, which must name it with its folder: 0 bound (_Init called and
// the names taken through _Aliases), -1 it cannot be loaded, -2 _Init, _Close or _Process is
// missing (released again), LibraryRefused a file another user could have written. A library
// bound before is released first.
int32_t LoadSpecLibrary(const std::string& fileName);
// Calls _Close and releases the library; the names go back to cust0 .. cust9.
void UnloadSpecLibrary();
// The names back to cust0 .. cust9, then renamed by the library's _Aliases when it has one.
void LoadCustomEvalNames();
// One evaluation N (0..9) of the NumPoints values at Data and their Frequencies (Hz) by the bound
// library: its verdict (non-zero passes) and text (at most 255 characters). Without a library
// bound, Pass is false and Text "n.a.".
void CallSpecProcess(int32_t n, const double* frequencies, const TComplex* data, int32_t numPoints,
                     double timePerPointMs, double param1, double param2, double lowerLimit, double upperLimit,
                     bool& pass, std::string& text);

// The status text of a bind result for the library's file name.
std::string SpecLibraryResultText(int32_t result, const std::string& fileName);

}  // namespace quib
