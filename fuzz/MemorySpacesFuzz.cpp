// Any bytes as a memory-space file of a 20-point sweep: the first byte chooses the binary reader
// ('b' and every other value) or the text reader ('t'). A file the reader takes leaves every
// per-point array sized for the sweep it then has; a refused one changes nothing.
#include "core/ProgramFolder.h"
#include "fuzz/FuzzFolder.h"
#include "files/MemorySpaces.h"
#include "measure/DataSpaces.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ProgramState.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace quib;

namespace {

constexpr int32_t Points = 20;
std::string Folder;

using fuzz::Check;

bool SizedForTheSweep() {
    const size_t n = size_t(Sweep.NumPoints);
    bool ok = Sweep.DataSpaces.size() == size_t(DataSpaceCount) * n && Sweep.S2PForward.size() == 2 * n &&
              Sweep.S2PReverse.size() == 2 * n;
    for (size_t s = 0; s < 4; ++s) ok = ok && Sweep.MeasS[s].size() == n && Calibration.UndeembeddedS[s].size() == n;
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder = fuzz::MakeFuzzFolder("memory-spaces", true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    test::ResetProgramState();
    Sweep.NumPoints = Points;
    AllocatePointArrays();
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const TComplexArray before = Sweep.DataSpaces.Copy();
    bool taken = false;
    if (data[0] == 't') {
        const std::string file = Folder + "input.txt";
        std::FILE* f = std::fopen(file.c_str(), "wb");
        Check(f != nullptr);
        if (!body.empty()) Check(std::fwrite(body.data(), 1, body.size(), f) == body.size());
        Check(std::fclose(f) == 0);
        taken = ReadMemorySpacesText(file);
    } else {
        taken = ReadMemorySpacesBinaryBytes(body);
    }
    if (taken) {
        Check(SizedForTheSweep());
        // What was taken can be written, and the writer's file is read again.
        const std::string bytes = FormatMemorySpacesBinary();
        if (!bytes.empty()) Check(ReadMemorySpacesBinaryBytes(bytes));
    } else {
        Check(Sweep.DataSpaces.size() == before.size() &&
              std::memcmp(Sweep.DataSpaces.data(), before.data(), before.size() * sizeof(TComplex)) == 0);
    }
    return 0;
}
