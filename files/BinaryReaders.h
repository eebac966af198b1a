// files/BinaryReaders.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quib {

// Readers of the data files that are not Touchstone: the program's binary ".v1b" / ".v2b"
// files and three kinds of comma- or semicolon-separated files of other programs. Both read and
// check the whole file before anything changes; the caller reports their failure.

// A binary data file as read.
struct TBinaryDataFile {
    uint8_t Version = 0;      // below 2: start and stop are 4-byte floats
    uint8_t Kind = 0;         // 200 and above: two-port data
    uint8_t ListType = 0;     // 1 linear, 2 logarithmic, 3 listed
    int32_t Points = 0;
    float Temperature = 0;    // degrees Celsius; -300 or less: none
    double Time = 0;          // days since 30 December 1899
    TFloatArray Frequencies;  // Hz: the list of a listed file, else start and stop
    // One value per point, or four (S21, S11, S12, S22 of every point, block after block).
    TComplexArray Values;

    bool TwoPort() const { return Kind >= 200; }
};

// Parses the bytes of a binary data file; False when it is not one, or is cut short.
bool ParseBinaryDataFile(std::string_view bytes, TBinaryDataFile& file);

// Reads a ".v1b" or ".v2b" file: one-port data into data space Target, two-port data into the
// four S-parameters and the two-port buffer whatever the target. The file's sweep type, point
// count and range become the sweep's; a logged temperature is appended to the status text.
// False when the file is not one, is cut short, or its point count is not taken.
bool ReadBinaryDataFile(int32_t target, const std::string& fileName);

// Reads a ".csv" file whose first line begins with "Exeter", with "\"frequency\"" (";"-separated)
// or with "\"myVNA" (","-separated) into data space Target: rows of frequency (Hz), real and
// imaginary part. False for any other file, a field that is not a number or too many points.
bool ReadCsvDataFile(int32_t target, const std::string& fileName);

}  // namespace quib
