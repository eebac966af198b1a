// files/UDiskWriteThread.h
#pragma once
#include "files/WriteJobs.h"

#include <cstdint>
#include <string>

namespace quib {

// One background write of a real-imaginary Touchstone file. Mode 1..4 writes data space
// Mode - 1 (S21, S11, S12, S22) in the one-port layout (frequency right-aligned in the file's
// unit, real and imaginary part, each followed by a blank); mode 5 writes data spaces 0..3 as a
// two-port file, line for line as WriteS2PToFolder. The list type, the unit (in capitals) and
// every value are copied on creation, so later sweeps do not change the file.
class TDiskWriteThread {
public:
    // Queues the job; NoFolder when the file's folder is missing, OutOfRange for a mode outside
    // 1..5 or data spaces that do not hold the blocks.
    static TWriteJobStart Create(const std::string& fileName, int32_t mode, TThreadPriority priority);
};

}  // namespace quib
