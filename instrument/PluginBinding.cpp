// instrument/PluginBinding.cpp
#include "instrument/PluginBinding.h"

#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/LibraryFiles.h"
#include "core/ProgramFolder.h"
#include "state/CoreState.h"

#include <filesystem>

namespace quib {

int32_t OpenPluginLibrary(const std::string& fileName, void*& handle) {
    handle = nullptr;
    if (fileName.empty() || fileName[0] != '/') return -1;
    bool refused = false;
    handle = OpenLibraryFile(fileName, RTLD_NOW | RTLD_LOCAL, refused);
    if (refused) return LibraryRefused;
    if (!handle) {
        const char* why = dlerror();
        if (Core.DebugLevel >= 0) WriteDebugLog("Library " + fileName + " not loaded: " + (why ? why : "?"));
        return -1;
    }
    return 0;
}

void ClosePluginLibrary(void*& handle) {
    if (!handle) return;
    dlclose(handle);
    handle = nullptr;
}

bool LibraryInPluginFolders(const std::string& fileName) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(fileName, ec);
    if (ec) return false;
    const std::string file = real.string();
    for (const std::string& folder : PluginFolders()) {
        std::string base = std::filesystem::canonical(folder, ec).string();
        if (ec || base.empty()) continue;
        if (base.back() != '/') base += '/';
        if (file.compare(0, base.size(), base) == 0) return true;
    }
    return false;
}

void LogPluginCall(const std::string& library, const char* exportName) {
    if (Core.DebugLevel > 20) WriteDebugLog("calling " + ExtractFileName(library) + ":" + exportName);
}

}  // namespace quib
