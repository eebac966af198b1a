// Any bytes as a calibration kit file, read from a private program folder: a file the reader
// refuses leaves the kit as it was; whatever it makes of a file it takes, the kit it leaves is
// written and read back to the very same text (the writer's files read exactly, whatever their
// free texts hold).
#include "calibration/CalKitFile.h"
#include "fuzz/FuzzFolder.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ProgramState.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace quib;

namespace {

std::string Folder;

void WriteBytes(const std::string& name, const char* data, size_t size) {
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

// A one-point sweep: the recalculation a model change runs stays small.
void Reset() {
    test::ResetProgramState();
    Sweep.NumPoints = 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Pictures and the kit go to a folder of our own, never the user's program folder.
    Folder = fuzz::MakeFuzzFolder("kit", true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reset();
    const std::string in = Folder + "in.ckf";
    WriteBytes(in, reinterpret_cast<const char*>(data), size);
    const std::string before = CalKitFileText(Calibration.CalStdComment);
    const std::string nameBefore = Calibration.CalStdName;
    if (!LoadCalKitFile(in)) {
        // A regular file always opens: only a file that is no kit is refused, and it changes nothing.
        if (CalKitFileText(Calibration.CalStdComment) != before || Calibration.CalStdName != nameBefore) std::abort();
        return 0;
    }
    const std::string comment = Calibration.CalStdComment;
    const std::string text = CalKitFileText(comment);

    const std::string out = Folder + "out.ckf";
    if (!WriteCalKitFile(out, comment)) std::abort();
    Reset();
    if (!LoadCalKitFile(out)) std::abort();
    if (CalKitFileText(Calibration.CalStdComment) != text) std::abort();
    return 0;
}
