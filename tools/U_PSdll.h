// tools/U_PSdll.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>

namespace quib {

// The power sweep's analysis library (plugins/PSDll.h): bound by its absolute path, _Init after
// binding, _Close before releasing. One library at a time.

// 0 bound; -1 no such library (or no absolute path); -2 an export missing (the library is
// released again); LibraryRefused (core/LibraryFiles.h) a file another user could have written.
int32_t LoadPSDll(const std::string& fileName);
// Calls _Close and releases the library; nothing when none is bound.
void UnloadPSDll();
bool PSDllLoaded();
// _Process(Channel, &re, &im) with both preset to 0; {0, 0} when nothing is bound.
TComplex ProcessPSDll(int32_t channel);

}  // namespace quib
