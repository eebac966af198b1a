// tools/SpecFile.h
#pragma once
#include "tools/SpecLines.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The specification file (".spec"): the tester's table, its log comments and, when the table
// runs the model-fitting tool, the four optimizer data sets. Lines end in CR LF; text is
// Windows-1252.

inline constexpr int32_t OptimizerDataSetCount = 4;
inline constexpr int32_t OptimizerVariableCount = 10;
// The "fitted to" list of a data set: ZERO, the S-parameters, Mem1..Mem4, Cust1..Cust6 and the
// magnitudes of all but ZERO.
inline constexpr int32_t OptimizerTargetCount = 29;

// One optimizer data set as its page shows it: texts as typed.
struct TOptimizerDataSet {
    std::string Description = "Enter description here";
    std::string Expression = "1";
    int32_t Target = 0;  // index of the "fitted to" list
    std::array<std::string, OptimizerVariableCount> Values{"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"};
    std::array<std::string, OptimizerVariableCount> Deltas{"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"};
    std::array<bool, OptimizerVariableCount> Optimize{};
};

using TSpecCells = std::array<std::array<std::string, SpecCellCount>, SpecLineCount>;

// What a specification file holds.
struct TSpecDocument {
    std::string Title;
    std::string Identifier;
    std::string Comments;  // lines separated by CR LF
    TSpecCells Cells;      // the table: lines A..n, cells source .. max
    std::array<TOptimizerDataSet, OptimizerDataSetCount> DataSets;
};

// The file's text: the three key lines, one line per table line from A on while its source cell
// is not empty, and the data sets when the table has an OPTIM line. A cell is written as it
// stands, except that one holding a blank or a tab, or an empty one before a filled one of its
// line, is written in double quotes: read back, it stays one cell in its place.
std::string SpecFileText(const TSpecDocument& doc);

// Reads the file into Doc: the keys found set their fields (a key not found, or a number that
// does not convert, leaves its field as it was); the table is emptied and filled from the
// file's table lines (the first 40; their words lower-cased unless quoted); the data sets are
// read only when the file has key lines. False, with Doc unchanged, when the file cannot be
// opened.
bool ReadSpecFile(const std::string& fileName, TSpecDocument& doc);
// The same on a file's bytes (what the reader does once the file is open).
void ReadSpecText(const std::string& text, TSpecDocument& doc);

}  // namespace quib
