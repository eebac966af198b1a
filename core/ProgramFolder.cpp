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

std::vector<std::string> PluginFolders() {
    std::vector<std::string> folders{ProgramFolder()};
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::string lib = (program.parent_path().parent_path() / "lib").string();
        if (lib.back() != '/') lib += '/';
        folders.push_back(lib);
    }
    return folders;
}

// The folder of a path with symbolic links and ".." resolved, ending with "/"; empty when it does
// not exist.
static std::string RealFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::string real = std::filesystem::canonical(folder, ec).string();
    if (ec || real.empty()) return {};
    if (real.back() != '/') real += '/';
    return real;
}

std::string FindPlugin(const std::string& name) {
    if (name.empty()) return {};
    const std::filesystem::path path(name);
    std::error_code ec;
    if (!path.has_parent_path()) {
        for (const std::string& folder : PluginFolders())
            if (std::filesystem::is_regular_file(folder + name, ec)) return folder + name;
        return {};
    }
    if (!path.is_absolute() || !std::filesystem::is_regular_file(path, ec)) return {};
    const std::string folder = RealFolder(path.parent_path());
    for (const std::string& plugins : PluginFolders())
        if (!folder.empty() && RealFolder(plugins) == folder) return name;
    return {};
}

}  // namespace quib
