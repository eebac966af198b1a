// files/UBinDiskWriteThread.h
#pragma once
#include "files/WriteJobs.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quib {

// The program's binary data files, ".v1b" (one data space) and ".v2b" (S21, S11, S12, S22),
// little-endian throughout:
//   0  "VNA", the format version 2, Kind (below 200: data space Kind - 1; 200: two-port), the
//      sweep type, the point count N (16 bits), the temperature (single, -1e30 for none), 0 (32 bits)
//   16 the time stamp (double, days since 30 December 1899)
//   24 the N frequencies (doubles, Hz) of a listed sweep, otherwise start and stop (doubles, Hz)
//   then the values as single pairs (real, imaginary): N of them, or 4N for a two-port file.
struct TBinaryDataFile {
    uint8_t Kind = 1;
    uint8_t SweepType = 1;
    float Temperature = -1e30f;
    double Time = 0;
    std::vector<double> Frequencies;  // listed sweeps: one per point
    double FStart = 0;                // other sweeps
    double FStop = 0;
    std::vector<std::pair<float, float>> Values;
};
std::string BinaryDataFileBytes(const TBinaryDataFile& file);

// The temperature a binary file records: the instrument's reading when it has a sensor (-300
// when the reading fails), otherwise -1e30.
double LoggedTemperature();

// One background write of a binary data file: the header values and copies of the values
// (rounded to singles) and, for a listed sweep, of the frequencies are taken on creation.
class TBinDiskWriteThread {
public:
    // Queues the job; NoFolder when the file's folder is missing; OutOfRange, with nothing
    // counted, for a Kind outside 1..255, more than 65535 points, or data spaces that do not
    // hold the blocks. Time is the time stamp in days since 30 December 1899 (DateTimeToDays).
    static TWriteJobStart Create(const std::string& fileName, int32_t kind, double time, double temperature,
                                 TThreadPriority priority);
};

}  // namespace quib
