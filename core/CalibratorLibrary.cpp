// core/CalibratorLibrary.cpp
#include "core/CalibratorLibrary.h"

#include "core/DebugLog.h"
#include "core/LibraryFiles.h"
#include "plugins/CalibratorDLL.h"

#include <dlfcn.h>

#include <cmath>
#include <limits>

namespace quib {

namespace {

// Binds the calibrator's driver library at run time and forwards calls to it through a table of
// function pointers. LoadZentrimDLL drops any earlier library, opens the new file, fills Fn by
// export name and sets Loaded only once the set is complete and "_Init" has been called. The
// device calls test Loaded first, then run inside Guarded, which turns an exception into that
// call's failure value. Handle, Fn and Loaded describe one binding and must change together; no
// lock protects them.
struct TZentrimBinding {
    TZentrimInit Init = nullptr;
    TZentrimClose Close = nullptr;
    TZentrimMounted Mounted = nullptr;
    TZentrimSetSOLT SetSOLT = nullptr;
    TZentrimSetSOLTRaw SetSOLTRaw = nullptr;
    TZentrimGetTemp GetTemp = nullptr;
    TZentrimResetTemp ResetTemp = nullptr;  // optional
    TZentrimGetFWVersion GetFWVersion = nullptr;
    TZentrimReadEEPROMByte ReadEEPROMByte = nullptr;
    TZentrimReadEEPROMDouble ReadEEPROMDouble = nullptr;
    TZentrimWriteEEPROMByte WriteEEPROMByte = nullptr;
    TZentrimWriteEEPROMDouble WriteEEPROMDouble = nullptr;
    TZentrimReadEEPROM ReadEEPROM = nullptr;
    TZentrimWriteEEPROM WriteEEPROM = nullptr;

    // ResetTemp is left out because it is optional: its pointer can be null even while Loaded is
    // true, so test it before any call.
    bool Complete() const {
        return Init && Close && Mounted && SetSOLT && SetSOLTRaw && GetTemp && GetFWVersion && ReadEEPROMByte &&
               ReadEEPROMDouble && WriteEEPROMByte && WriteEEPROMDouble && ReadEEPROM && WriteEEPROM;
    }
};

void* Handle = nullptr;
bool Loaded = false;
TZentrimBinding Fn;

template <class T>
void Bind(T& target, const char* name) {
    // A missing export gives null, which Complete() detects later. The cast takes its type from
    // the field, so nothing here checks that the export really has that signature.
    target = reinterpret_cast<T>(dlsym(Handle, name));
}

// A call into the library; an exception that leaks out of it counts as the call's failure.
template <class R, class Call>
R Guarded(const char* name, R failure, Call call) {
    // R comes from the failure value alone, and the call's own result is converted to it.
    try {
        return call();
    } catch (...) {
        WriteDebugLog(std::string("Zentrim library: exception in ") + name);
        return failure;
    }
}

}  // namespace

int32_t LoadZentrimDLL(const std::string& fileName) {
    // Done before any check, so a load that fails for whatever reason leaves no library bound.
    UnloadZentrimDLL();
    // Only a name with its folder: a bare name would make the loader search the library path.
    if (fileName.empty() || fileName[0] != '/') return PluginMissingLibrary;
    bool refused = false;
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // library's symbols from resolving those of libraries loaded afterwards.
    Handle = OpenLibraryFile(fileName, RTLD_NOW | RTLD_LOCAL, refused);
    if (refused) return LibraryRefused;
    if (!Handle) return PluginMissingLibrary;
    Bind(Fn.Init, "_Init");
    Bind(Fn.Close, "_Close");
    Bind(Fn.Mounted, "_Mounted");
    Bind(Fn.SetSOLT, "_SetSOLT");
    Bind(Fn.SetSOLTRaw, "_SetSOLT_raw");
    Bind(Fn.GetTemp, "_GetTemp");
    Bind(Fn.ResetTemp, "_ResetTemp");
    Bind(Fn.GetFWVersion, "_GetFWVersion");
    Bind(Fn.ReadEEPROMByte, "_ReadEEPROM_Byte");
    Bind(Fn.ReadEEPROMDouble, "_ReadEEPROM_Double");
    Bind(Fn.WriteEEPROMByte, "_WriteEEPROM_Byte");
    Bind(Fn.WriteEEPROMDouble, "_WriteEEPROM_Double");
    Bind(Fn.ReadEEPROM, "_ReadEEPROM");
    Bind(Fn.WriteEEPROM, "_WriteEEPROM");
    if (!Fn.Complete()) {
        // "_Init" has not run yet, so the library is closed without "_Close". Clearing Fn matters
        // because its pointers would lead into unmapped code.
        dlclose(Handle);
        Handle = nullptr;
        Fn = {};
        return PluginMissingFunction;
    }
    // Works before Loaded is set because ZentrimInit tests its pointer, not the flag.
    ZentrimInit();
    Loaded = true;
    return PluginBound;
}

void UnloadZentrimDLL() {
    Loaded = false;
    if (!Handle) return;
    // Must come before dlclose and the clearing of Fn, since it still calls into the library.
    ZentrimClose();
    dlclose(Handle);
    Handle = nullptr;
    Fn = {};
}

bool ZentrimLoaded() { return Loaded; }

void ZentrimInit() {
    if (Fn.Init) Guarded("_Init", 0, [] { return Fn.Init(); });
}

void ZentrimClose() {
    // The lambda returns a dummy 0 because Guarded needs a value to hand back.
    if (Fn.Close) Guarded("_Close", 0, [] {
            Fn.Close();
            return 0;
        });
}

bool ZentrimMounted() {
    // Only the low byte counts: a result of 0x100 reads as false, 0x101 as true.
    return Loaded && Guarded("_Mounted", false, [] { return (Fn.Mounted() & 0xFF) != 0; });
}

bool ZentrimSetSOLT(int32_t state) {
    return Loaded && Guarded("_SetSOLT", false, [state] { return (Fn.SetSOLT(state) & 0xFF) != 0; });
}

int32_t ZentrimSetSOLTRaw(int32_t a, int32_t b, int32_t c, uint8_t d) {
    if (!Loaded) return -1;
    return Guarded("_SetSOLT_raw", -1, [=] { return Fn.SetSOLTRaw(a, b, c, d); });
}

bool ZentrimGetTemp(int32_t which, double& celsius) {
    if (!Loaded) return false;
    // The failure value fixes the result type: NAN alone is a float and would round the reading.
    const double t = Guarded("_GetTemp", std::numeric_limits<double>::quiet_NaN(), [which] { return Fn.GetTemp(which); });
    // Also catches the NaN that Guarded returns after an exception.
    if (!std::isfinite(t)) return false;
    celsius = t;
    return true;
}

int32_t ZentrimGetFWVersion() {
    if (!Loaded) return 0;
    return Guarded("_GetFWVersion", 0, [] { return Fn.GetFWVersion(); });
}

int32_t ZentrimReadEEPROM(TZentrimImage& buffer) {
    buffer.fill(0);
    if (!Loaded) return -1;
    return Guarded("_ReadEEPROM", -1, [&buffer] { return Fn.ReadEEPROM(buffer.data(), ZentrimImageHigh); });
}

int32_t ZentrimWriteEEPROM(const TZentrimImage& data) {
    if (!Loaded) return -1;
    TZentrimImage copy = data;
    return Guarded("_WriteEEPROM", -1, [&copy] { return Fn.WriteEEPROM(copy.data(), ZentrimImageHigh); });
}

}  // namespace quib
