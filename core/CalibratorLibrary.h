// core/CalibratorLibrary.h
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The electronic calibrator's driver library (plugins/CalibratorDLL.h), bound at run time. It
// has 14 exports with C calls: every one but "_ResetTemp" is required, even those the program
// never calls, so a library of another kind with a few of the same names is not taken for it.
// Only one library is bound at a time, from the GUI thread; the calls below do nothing (and
// answer false, 0 or -1) while none is bound.

// The library's file name in the program folder.
inline constexpr const char* ZentrimLibraryName = "Zentrim.so";

// The calibrator's memory, and its highest address as the library's image calls take it.
inline constexpr int32_t ZentrimImageSize = 512;
inline constexpr int32_t ZentrimImageHigh = ZentrimImageSize - 1;
using TZentrimImage = std::array<uint8_t, ZentrimImageSize>;

// Loads and binds the library at the absolute path fileName and calls its "_Init": 0 bound,
// -1 the library cannot be loaded (or the name is not absolute), -2 a required export is
// missing (the library is unloaded again), LibraryRefused a file another user could have
// written (core/LibraryFiles.h). A bound library is unloaded first.
int32_t LoadZentrimDLL(const std::string& fileName);
// Calls "_Close" and unloads the library when one is bound; nothing otherwise.
void UnloadZentrimDLL();
// All exports are bound and "_Init" was called.
bool ZentrimLoaded();

void ZentrimInit();
void ZentrimClose();
// A calibrator is attached (the low byte of "_Mounted"); False without a bound library.
bool ZentrimMounted();
// Switches the calibrator to State: 0 SHORT, 1 OPEN, 2 LOAD, 3 THRU. True when it switched.
bool ZentrimSetSOLT(int32_t state);
// The four raw switch lines, passed in this order; -1 without a library.
int32_t ZentrimSetSOLTRaw(int32_t a, int32_t b, int32_t c, uint8_t d);
// Degrees Celsius: Which 0 the present, 1 the reference temperature. False, Celsius
// untouched, without a library or when the library gives no finite number.
bool ZentrimGetTemp(int32_t which, double& celsius);
// The firmware version, major in the high byte, minor in the low byte; 0 without a library.
int32_t ZentrimGetFWVersion();
// The whole image into Buffer (zero-filled first, so a library that reads less leaves zeros);
// the library's result, -1 without a library.
int32_t ZentrimReadEEPROM(TZentrimImage& buffer);
// The library gets a copy of Data, which it may change; its result, -1 without a library.
int32_t ZentrimWriteEEPROM(const TZentrimImage& data);

}  // namespace quib
