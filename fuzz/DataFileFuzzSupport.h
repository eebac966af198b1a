// fuzz/DataFileFuzzSupport.h: what the data-file fuzz targets share.
#pragma once
#include "measure/DataSpaces.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ProgramState.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace quib::fuzz {

// Answers every prompt at once: OK or Cancel as the input chose, so that the question of a
// non-standard grid is taken both ways.
class TAnswerAll : public TPromptResponder {
public:
    int Answer = mrOk;
    TPromptReply Respond(const TPrompt&) override {
        TPromptReply reply;
        reply.Answer = Answer;
        return reply;
    }
};

// A private folder of this process for the file the reader opens, in memory where there is
// such a file system; removed when the process ends.
struct TFuzzFolder {
    std::string Path;
    TFuzzFolder() {
        char name[] = "/dev/shm/quib-fuzz-XXXXXX";
        if (access("/dev/shm", W_OK) != 0) std::memcpy(name, "/tmp/quib-fuzz-XXXXXX", sizeof "/tmp/quib-fuzz-XXXXXX");
        const char* made = mkdtemp(name);
        if (!made) std::abort();
        Path = std::string(made) + "/";
    }
    ~TFuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

inline const std::string& FuzzFolder() {
    static const TFuzzFolder folder;
    return folder.Path;
}

inline std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = FuzzFolder() + name;
    // A new file each time: replacing one by truncation makes the file system write it out at
    // every close, which would cost more than the reading.
    unlink(path.c_str());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

// A fresh program with a small sweep whose arrays hold recognisable values.
inline void StartProgram() {
    test::ResetProgramState();
    Sweep.NumPoints = 5;
    AllocatePointArrays();
}

// The same values bit for bit (not-a-number values included).
template <typename A>
bool SameValues(const A& a, const TComplexArray& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TComplex)) == 0);
}

// Whatever a load did, every per-point array must still fit the point count.
inline void CheckArrays() {
    const size_t n = size_t(Sweep.NumPoints);
    if (Sweep.DataSpaces.size() != size_t(DataSpaceCount) * n || Sweep.Frequencies.size() != n) std::abort();
    for (const auto& slot : Calibration.UndeembeddedS)
        if (slot.size() != n) std::abort();
    if (Sweep.S2PForward.size() != 2 * n || Sweep.S2PReverse.size() != 2 * n) std::abort();
}

}  // namespace quib::fuzz
