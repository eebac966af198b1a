// Any bytes as "PSweep.dat" in a program folder of the target's own: a file the reader takes
// gives bounded tables that the writer writes and the reader takes again; a refused one changes
// nothing.
#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdio>
#include <string>

using namespace quib;
using fuzz::Check;

namespace {
std::string Folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder = fuzz::MakeFuzzFolder("psweep", true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen((ProgramFolder() + "PSweep.dat").c_str(), "wb");
    Check(f != nullptr);
    if (size > 0) Check(std::fwrite(data, 1, size, f) == size);
    Check(std::fclose(f) == 0);
    TPSweepSettings s;
    s.LastResult = 7;
    if (!LoadPSweepSettings(s)) {
        Check(s.LastResult == 7 && s.Levels.empty());
        return 0;
    }
    Check(s.Levels.size() <= 100000);
    for (const TLevelAy& m : s.Mems) Check(m.size() <= 100000);
    Check(SavePSweepSettings(s));
    TPSweepSettings again;
    Check(LoadPSweepSettings(again));
    Check(again.Levels.size() == s.Levels.size() && again.LastResult == s.LastResult);
    return 0;
}
