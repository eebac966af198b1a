#include "core/LibraryFiles.h"

#include "core/ProgramFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace quib;
namespace fs = std::filesystem;

namespace {

bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

}  // namespace

// A library runs as the user: a file, or a folder it lies in, that another user may write or
// owns could have been swapped for his code.
TEST(LibraryFileRefusal, OwnerAndRightsOfTheFileAndItsFolders) {
    const std::string base = fs::canonical(ProgramFolder()).string() + "/libraries/";
    fs::remove_all(base);
    const fs::perms owner = fs::perms::owner_all;
    struct Case {
        const char* name;
        fs::perms folderRights;   // of the folder the library lies in
        fs::perms fileRights;
        bool link;                // the library is reached through a link in a private folder
        bool otherOwner;          // the file belongs to another user (needs root to arrange)
        std::string refusal;      // what the refusal says after the path, "" none
    } cases[] = {
        {"own file", owner, owner, false, false, ""},
        {"readable and runnable by all", owner | fs::perms::group_read | fs::perms::others_read, fs::perms(0755), false,
         false, ""},
        {"group may write", owner, owner | fs::perms::group_write, false, false, " is writable by other users"},
        {"anyone may write", owner, owner | fs::perms::others_write, false, false, " is writable by other users"},
        {"folder anyone may write", owner | fs::perms::others_all, owner, false, false, " is writable by other users"},
        {"link to a file others may write", owner, owner | fs::perms::group_write, true, false,
         " is writable by other users"},
        {"link into a shared folder", owner | fs::perms::group_all, owner, true, false, " is writable by other users"},
        {"another user's file", owner, owner, false, true, " belongs to another user"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && geteuid() != 0) continue;  // only root can give a file away
        const std::string folder = base + std::to_string(++n);
        fs::create_directories(folder);
        const std::string file = folder + "/lib.so";
        fs::copy_file(QUIB_EMULATED_ZENTRIM, file);
        fs::permissions(file, c.fileRights);
        if (c.otherOwner) ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        fs::permissions(folder, c.folderRights);
        std::string path = file;
        if (c.link) {
            const std::string linkFolder = base + std::to_string(n) + "-link";
            fs::create_directories(linkFolder);
            fs::permissions(linkFolder, owner);
            path = linkFolder + "/lib.so";
            fs::create_symlink(file, path);
        }
        const std::string why = LibraryFileRefusal(path);
        if (c.refusal.empty()) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
        bool refused = false;
        void* handle = OpenLibraryFile(path, RTLD_NOW | RTLD_LOCAL, refused);
        EXPECT_EQ(refused, !c.refusal.empty());
        EXPECT_EQ(handle != nullptr, c.refusal.empty());
        if (handle) dlclose(handle);
        else EXPECT_FALSE(IsLoaded(path));
    }
    // What the loader itself cannot take is not a refusal; the system's search is not checked.
    bool refused = true;
    EXPECT_EQ(OpenLibraryFile(base + "missing.so", RTLD_NOW, refused), nullptr);
    EXPECT_FALSE(refused);
    EXPECT_EQ(LibraryFileRefusal("libc.so.6"), "");
    fs::remove_all(base);
}
