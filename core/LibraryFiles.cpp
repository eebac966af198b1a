// core/LibraryFiles.cpp
#include "core/LibraryFiles.h"

#include "core/DebugLog.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace quib {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What is wrong with the owner and rights of Path (a file or folder, links followed); What names
// it in the text.
std::string OwnerRefusal(const std::string& path, const std::string& what) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};  // nothing there: the loader reports that
    if (info.st_uid != ::geteuid() && info.st_uid != 0) return what + " belongs to another user";
    if (info.st_mode & (S_IWGRP | S_IWOTH)) return what + " is writable by other users";
    return {};
}

std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

std::string LibraryFileRefusal(const std::string& path) {
    if (path.find('/') == std::string::npos) return {};
    const std::string real = RealPath(path);
    if (real.empty()) return {};  // a missing file is the loader's to report
    std::string why = OwnerRefusal(real, real);
    if (why.empty()) why = OwnerRefusal(FolderOf(real), "its folder " + FolderOf(real));
    // A link: whoever may change the folder it lies in may point it elsewhere.
    if (why.empty() && FolderOf(path) != FolderOf(real))
        why = OwnerRefusal(FolderOf(path), "the folder " + FolderOf(path));
    return why;
}

void* OpenLibraryFile(const std::string& path, int flags, bool& refused) {
    const std::string why = LibraryFileRefusal(path);
    refused = !why.empty();
    if (refused) {
        const std::string text = "Library " + path + " not loaded: " + why;
        std::fprintf(stderr, "quib: %s\n", text.c_str());
        WriteDebugLog(text);
        return nullptr;
    }
    return ::dlopen(path.c_str(), flags);
}

}  // namespace quib
