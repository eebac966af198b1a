// A 1,000,000-point two-port Touchstone file loaded in the instrument-library position (the only
// one that takes more than 65,000 points): the time of the first load (the one that sizes every
// per-point array for the file) and the process's peak memory, each against its floor measured in
// the same run: the same file read into the reader's own arrays and nothing else. Every
// measurement runs in a process of its own, so that each peak is that measurement's alone; the
// rounds interleave and the smallest figure of each counts.
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "files/DataFileReader.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/SweepState.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace quib;

namespace {

constexpr int Points = 1000000;
constexpr int Rounds = 3;

void WriteFile(const std::string& name) {
    std::ofstream out(name, std::ios::binary);
    out << "! ListType=Lin\r\n!!benchmark file\r\n# MHZ S RI R 50\r\n";
    std::string line;
    for (int i = 0; i < Points; ++i) {
        line = FormatFixedLeft(" ", 1 + 0.001 * i);
        for (int k = 0; k < 8; ++k) {
            const double v = 0.5 * std::sin(0.0001 * i + k);
            line += Format("%11.7f", {v});
            if (k < 7) line += ' ';
        }
        line += "\r\n";
        out << line;
    }
}

struct TFigure {
    double Ms = 0;
    double PeakMB = 0;
};

// Runs work in a child process; its time and the child's peak resident memory.
template <typename Work>
TFigure InChild(Work work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) std::exit(2);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = work();
        TFigure f;
        f.Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        f.PeakMB = usage.ru_maxrss / 1024.0;
        if (!ok) f.Ms = -1;
        if (write(pipeEnds[1], &f, sizeof f) != sizeof f) _exit(3);
        _exit(0);
    }
    close(pipeEnds[1]);
    TFigure f;
    const bool read_ = read(pipeEnds[0], &f, sizeof f) == sizeof f;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!read_ || f.Ms < 0) {
        std::fprintf(stderr, "measurement failed\n");
        std::exit(1);
    }
    return f;
}

bool Load(const std::string& name) {
    App.InstrumentType = -2;  // an instrument library
    App.StartingUp = true;
    Sweep.NumPoints = 1001;
    AllocatePointArrays();
    std::string fileName = name;
    return ReadDataFile(2, 0, fileName) && Sweep.NumPoints == Points;
}

}  // namespace

// With a file name: only loads that file, in this process (for a profiler).
int main(int argc, char** argv) {
    if (argc == 2) return Load(argv[1]) ? 0 : 1;
    char folder[] = "/tmp/quib-million-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    const std::string name = std::string(folder) + "/million.s2p";
    InChild([&] {
        WriteFile(name);
        return true;
    });
    TFigure floor{1e300, 1e300}, load{1e300, 1e300};
    for (int round = 0; round < Rounds; ++round) {
        const TFigure f = InChild([&] {
            TTouchstoneData data;
            return ReadTouchstoneFile(name, 2, MaxPointCount, data) == TTouchstoneResult::Read && data.Rows == Points;
        });
        const TFigure l = InChild([&] { return Load(name); });
        floor = {std::min(floor.Ms, f.Ms), std::min(floor.PeakMB, f.PeakMB)};
        load = {std::min(load.Ms, l.Ms), std::min(load.PeakMB, l.PeakMB)};
    }
    if (!std::getenv("QUIB_KEEP_FILE")) {
        std::remove(name.c_str());
        rmdir(folder);
    } else {
        std::printf("file kept: %s\n", name.c_str());
    }
    std::printf("first load of %d points: %.0f ms, floor (the file read alone) %.0f ms: %.2fx (goal: under 600 ms)\n",
                Points, load.Ms, floor.Ms, load.Ms / floor.Ms);
    std::printf("peak memory: %.0f MB, floor %.0f MB: %.2fx (goal: under 800 MB)\n", load.PeakMB, floor.PeakMB,
                load.PeakMB / floor.PeakMB);
    return 0;
}
