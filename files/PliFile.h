// files/PliFile.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quib {

// Two-port admittance files of the PLI kind: three blocks (Y11, Y21 also taken as Y12, Y22) on
// the same frequency points, every number big-endian. A block is a 315-byte head (4 bytes, a
// 16-byte tag area beginning with "PLI" in the first block, 55 characters of text, 20 32-bit
// integers of which the first is the point count, 20 doubles of which the first two are the
// start and stop frequency in MHz), then the points as real and imaginary doubles in siemens,
// then 4 bytes.

// -1 when the file cannot be opened, is shorter than the first block's integers, or does not
// carry the tag; otherwise 0 when the 46th character of the first block's text is "S", else 1.
// The block text goes to Files.FileReadStatus.
int32_t CheckPLIFile(const std::string& fileName);

// Reads the three blocks and converts every point to S-parameters at 50 ohms, in the order of
// the two-port buffer: Forward S21 then S11, Reverse S12 then S22 (N values each). Answers N,
// with the start and stop frequency in MHz, or -1 for a file that does not hold three complete
// blocks of the same count of 1 .. min(65000, GetMaxDataPoints()) points at finite frequencies
// (then nothing is written). The text of every block read goes to Files.FileReadStatus.
int32_t ReadPLIFile(const std::string& fileName, double& startFreq, double& stopFreq, TComplexArray& forward,
                    TComplexArray& reverse);

// The same on the bytes of a file, with the point limit given.
int32_t ParsePLIFile(std::string_view bytes, int32_t limit, double& startFreq, double& stopFreq,
                     TComplexArray& forward, TComplexArray& reverse, std::string& lastText);

}  // namespace quib
