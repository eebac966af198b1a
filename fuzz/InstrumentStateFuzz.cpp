// Any bytes as a ".zis" state archive dropped on the program: it is unpacked into a private
// folder (plain entry names only, within the size cap), the libraries and programs it names are
// listed, and its copies are restored into the program folder, the memory spaces loaded. Nothing
// may be written outside the private folder and the program folder.
#include "core/ProgramFolder.h"
#include "fuzz/FuzzFolder.h"
#include "files/InstrumentStates.h"
#include "files/MemorySpaces.h"
#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "tests/support/ProgramState.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace quib;
namespace fs = std::filesystem;

namespace {

std::string Root;  // holds the program folder, the private folders and the archive
std::string Home;

using fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Root = fuzz::MakeFuzzFolder("state", false);
    Home = Root + "home/";
    fs::create_directories(Home);
    fs::create_directories(Root + "private");
    setenv("QUIB_HOME", Home.c_str(), 1);
    setenv("TMPDIR", (Root + "private").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    test::ResetProgramState();
    Sweep.NumPoints = 20;
    AllocatePointArrays();
    const std::string zis = Root + "dropped.zis";
    std::FILE* f = std::fopen(zis.c_str(), "wb");
    Check(f != nullptr);
    if (size > 0) Check(std::fwrite(data, 1, size, f) == size);
    Check(std::fclose(f) == 0);
    {
        TUnpackedState unpacked;
        if (unpacked.Unpack(zis)) {
            ForeignProgramsInState(unpacked.MainFile(), true);
            const bool memorySpaces = RestoreStateSettings(unpacked.MainFile(), true);
            RestoreStateFilesAfterSettings(unpacked.MainFile());
            if (memorySpaces) LoadMemorySpaces(Home + MemorySpacesFileName);
        }
    }
    // Only the archive, the program folder and the (emptied) private folder are there.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(Root)) {
        const std::string name = e.path().filename();
        Check(name == "dropped.zis" || name == "home" || name == "private");
        ++entries;
    }
    Check(entries == 3);
    Check(fs::is_empty(Root + "private"));
    for (const auto& e : fs::directory_iterator(Home)) fs::remove_all(e.path());
    return 0;
}
