// Any bytes as a binary data file (".v1b", ".v2b") or as a CSV file of the three foreign kinds,
// loaded by the data-file reader; the first byte chooses the kind and the target. Whatever the
// file, every array keeps the point count, and a refused file changes nothing.
#include "files/BinaryReaders.h"
#include "files/DataFileReader.h"
#include "fuzz/DataFileFuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::StartProgram();
    const uint8_t choice = data[0];
    fuzz::TAnswerAll answers;
    TPromptResponder* previous = SetPromptResponder(&answers);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    TBinaryDataFile file;
    if (ParseBinaryDataFile(bytes, file)) {
        const size_t values = file.TwoPort() ? 4 * size_t(file.Points) : size_t(file.Points);
        if (file.Values.size() != values) std::abort();
    }

    static const char* const names[] = {"f.v1b", "f.v2b", "f.csv", "f.csv"};
    std::string name = fuzz::WriteFuzzFile(names[choice & 3], data + 1, size - 1);
    const int32_t target = (choice & 4) ? 1 : 85;
    const TComplexArray before = Sweep.DataSpaces.Copy();
    const bool loaded = (choice & 3) == 1 ? LoadDataFile(2, 0, name) : LoadDataFile(1, target, name);
    fuzz::CheckArrays();
    if (!loaded && !fuzz::SameValues(Sweep.DataSpaces, before)) std::abort();
    SetPromptResponder(previous);
    return 0;
}
