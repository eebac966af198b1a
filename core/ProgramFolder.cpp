// core/ProgramFolder.cpp
#include "core/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace quib {

static std::string EnvText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

static std::string HomeFolder() {
    std::string home = EnvText("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

static std::string ResolveFolder() {
    std::string folder = EnvText("QUIB_HOME");
    if (folder.empty()) {
        std::string data = EnvText("XDG_DATA_HOME");
        // The base-directory rules ignore a relative value.
        if (data.empty() || data[0] != '/') data = HomeFolder() + "/.local/share";
        folder = data + "/quib";
    }
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string ProgramFolder() {
    // Read-only defaults from the installation are not seeded here yet: no Part ships any.
    static std::mutex lock;
    static std::string created;
    std::string folder = ResolveFolder();
    std::lock_guard guard(lock);
    if (folder != created) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!ec) created = folder;
    }
    return folder;
}

}  // namespace quib
