// Any bytes as a PLI two-port file: parsed directly with a small point limit, and loaded as a
// two-port file by the data-file reader. A file that loads leaves every array at its point
// count; one that does not changes nothing.
#include "files/DataFileReader.h"
#include "files/PliFile.h"
#include "fuzz/DataFileFuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartProgram();
    fuzz::TAnswerAll answers;
    TPromptResponder* previous = SetPromptResponder(&answers);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    double start = 0, stop = 0;
    TComplexArray forward, reverse;
    std::string text;
    const int32_t n = ParsePLIFile(bytes, 50, start, stop, forward, reverse, text);
    if (n > 50 || (n > 0 && (forward.size() != 2 * size_t(n) || reverse.size() != 2 * size_t(n)))) std::abort();
    if (n < 0 && !forward.empty()) std::abort();

    std::string name = fuzz::WriteFuzzFile("f.pli", data, size);
    const TComplexArray before = Sweep.DataSpaces.Copy();
    const bool loaded = LoadDataFile(2, 0, name);
    fuzz::CheckArrays();
    if (!loaded && !fuzz::SameValues(Sweep.DataSpaces, before)) std::abort();
    SetPromptResponder(previous);
    return 0;
}
