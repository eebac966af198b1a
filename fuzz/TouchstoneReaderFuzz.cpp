// Any bytes as a Touchstone file of one, two or three ports loaded by the data-file reader: the
// first byte chooses the kind, the target of a one-port file and the answer to the
// non-standard-grid question. A file that is refused leaves the data as it was; one that loads
// leaves every array at the new point count.
#include "files/DataFileReader.h"
#include "fuzz/DataFileFuzzSupport.h"

#include <cstdint>
#include <cstdlib>

using namespace quib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::StartProgram();
    const uint8_t choice = data[0];
    const int32_t kind = 1 + choice % 3;
    static constexpr int32_t targets[] = {1, 0, 5, 83, -23, -32, 97, 14};
    const int32_t target = targets[(choice >> 2) & 7];
    fuzz::TAnswerAll answers;
    answers.Answer = (choice & 0x20) ? mrCancel : mrOk;
    TPromptResponder* previous = SetPromptResponder(&answers);

    static const char* const names[] = {"f.s1p", "f.s2p", "f.s3p"};
    std::string name = fuzz::WriteFuzzFile(names[kind - 1], data + 1, size - 1);
    const TComplexArray before = Sweep.DataSpaces.Copy();
    const int32_t pointsBefore = Sweep.NumPoints;
    const bool loaded = LoadDataFile(kind, target, name);
    fuzz::CheckArrays();
    // Only a two-port file that went to the plot spaces changes the data and answers False.
    if (!loaded && kind != 2 && (Sweep.NumPoints != pointsBefore || !fuzz::SameValues(Sweep.DataSpaces, before)))
        std::abort();

    // The parse alone, with a small limit, agrees with itself on the counts.
    TTouchstoneData parsed;
    if (ReadTouchstoneFile(name, kind, 7, parsed) == TTouchstoneResult::Read) {
        const size_t stored = parsed.Frequencies.size();
        if (stored > 7 || (parsed.Rows <= 7 && int64_t(stored) != parsed.Rows)) std::abort();
        for (const auto& column : parsed.Values)
            if (column.size() != stored) std::abort();
        // A file taken describes a sweep: no negative frequency, none lower than the one before.
        for (size_t i = 0; i < stored; ++i)
            if (parsed.Frequencies[i] < 0 || (i > 0 && parsed.Frequencies[i] < parsed.Frequencies[i - 1])) std::abort();
    }
    SetPromptResponder(previous);
    return 0;
}
