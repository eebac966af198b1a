// files/LibraryStateFiles.cpp
#include "files/LibraryStateFiles.h"

#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "files/InstrumentStates.h"
#include "state/InstrumentState.h"

#include <algorithm>
#include <filesystem>

namespace quib {

namespace {

constexpr const char* CalTag = ".bck_dll_cal";
constexpr const char* IniTag = ".bck_dll_ini";

// The part of Text between Prefix and Suffix; empty when Text does not begin with Prefix (case
// included) or end with Suffix.
std::string ExtractBetween(const std::string& text, const std::string& prefix, const std::string& suffix) {
    if (text.size() <= prefix.size() + suffix.size() || text.compare(0, prefix.size(), prefix) != 0 ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    return text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
}

// The library names of the copies Prefix*Suffix in Folder: the part between, in name order.
std::vector<std::string> CopiedLibraries(const std::string& folder, const std::string& prefix, const std::string& suffix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The name must begin with the state's own base exactly, case included.
        const std::string library = ExtractBetween(it->path().filename().string(), prefix, suffix);
        if (!library.empty() && IsBareFileName(library)) names.push_back(library);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool BackupDLLDeviceFiles(const std::string& stateFile, std::string* failures) {
    const std::string stem = StateBaseName(stateFile);
    const std::string folder = ProgramFolder();
    bool ok = true;
    for (const T_VD_Devices& device : Instrument.DLLDevices) {
        const std::string base = GetFileBaseName(device.FileName);
        for (const auto& [extension, tag] : {std::pair{".cal", CalTag}, std::pair{".ini", IniTag}}) {
            const std::string source = folder + base + extension;
            if (!CheckFileExists(source)) continue;
            if (!CopyFileWritable(source, stem + base + tag, false)) {
                ok = false;
                if (failures) *failures += stem + base + tag + "\r\n";
            }
        }
    }
    return ok;
}

int RestoreDLLDeviceFiles(const std::string& stateFile, bool withIni) {
    const std::string base = StateBaseName(stateFile);
    const std::string folder = ExtractFilePath(base);
    const std::string prefix = ExtractFileName(base);
    int copied = 0;
    for (const auto& [tag, extension] : {std::pair{CalTag, ".cal"}, std::pair{IniTag, ".ini"}}) {
        if (std::string(tag) == IniTag && !withIni) continue;
        for (const std::string& library : CopiedLibraries(folder, prefix, tag))
            if (CopyFileWritable(folder + prefix + library + tag, ProgramFolder() + library + extension, false)) ++copied;
    }
    return copied;
}

}  // namespace quib
