// instrument/ProcessLibraries.cpp
#include "instrument/ProcessLibraries.h"

#include "core/LibraryFiles.h"
#include "instrument/PluginBinding.h"
#include "plugins/CounterDLL.h"
#include "plugins/SwitchDLL.h"

#include <array>

namespace quib {

namespace {

// One bound library of the _Init, _Close, _Process shape.
template <class TProcess>
struct TProcessBinding {
    void* Handle = nullptr;
    std::string FileName;
    void (*Close)() = nullptr;
    TProcess Process = nullptr;

    int32_t Load(const std::string& fileName) {
        Unload();
        void* handle = nullptr;
        if (const int32_t result = OpenPluginLibrary(fileName, handle); result != 0) return result;
        auto init = PluginExport<void (*)()>(handle, "_Init");
        auto close = PluginExport<void (*)()>(handle, "_Close");
        auto process = PluginExport<TProcess>(handle, "_Process");
        if (!init || !close || !process) {
            ClosePluginLibrary(handle);
            return -2;
        }
        Handle = handle;
        FileName = fileName;
        Close = close;
        Process = process;
        LogPluginCall(FileName, "_Init");
        init();
        return 0;
    }

    void Unload() {
        if (!Handle) return;
        // Cleared first: a library whose _Close comes back here finds nothing to close again.
        void* handle = Handle;
        auto close = Close;
        Handle = nullptr;
        Close = nullptr;
        Process = nullptr;
        LogPluginCall(FileName, "_Close");
        close();
        ClosePluginLibrary(handle);
    }
};

TProcessBinding<TSwitchProcess> Switch;
TProcessBinding<TCounterProcess> Counter;

}  // namespace

int32_t LoadSwitchDLL(const std::string& fileName) { return Switch.Load(fileName); }
void UnloadSwitchDLL() { Switch.Unload(); }
bool SwitchDLLLoaded() { return Switch.Handle != nullptr; }

void SwitchDLLProcess(int32_t direction) {
    if (!Switch.Process) return;
    LogPluginCall(Switch.FileName, "_Process");
    Switch.Process(direction);
}

int32_t LoadCounterDLL(const std::string& fileName) { return Counter.Load(fileName); }
void UnloadCounterDLL() { Counter.Unload(); }
bool CounterDLLLoaded() { return Counter.Handle != nullptr; }

std::string GetCounterDLLText() {
    if (!Counter.Process) return {};
    std::array<char, CounterTextSize> buffer{};
    LogPluginCall(Counter.FileName, "_Process");
    Counter.Process(buffer.data());
    buffer.back() = '\0';
    return buffer.data();
}

std::string ProcessLibraryResultText(int32_t result) {
    switch (result) {
        case 0: return {};
        case -2: return "Error: missing function in dll";
        case LibraryRefused: return "Error: dll could have been written by another user, not loaded";
        default: return "Error: no such dll";
    }
}

}  // namespace quib
