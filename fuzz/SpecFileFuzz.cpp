// Any bytes as a specification file. Whatever the reader makes of them keeps the data sets'
// "fitted to" index within its list; every line the table holds compiles or names its bad column;
// and the file written from what was read reads back with the same texts and table (words
// compared without case, which the reader folds), wherever the cells allow it.
#include "core/StringUtils.h"
#include "tools/SpecFile.h"
#include "tools/SpecLines.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace quib;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Cells a file can carry back unchanged: no quote, no NUL, no line-end character.
bool Portable(const TSpecDocument& doc, size_t rows) {
    for (size_t r = 0; r < rows; ++r)
        for (const std::string& cell : doc.Cells[r])
            if (cell.find_first_of(std::string("\"\r\n\0", 4)) != std::string::npos) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TSpecDocument doc;
    ReadSpecText(std::string(reinterpret_cast<const char*>(data), size), doc);
    for (const TOptimizerDataSet& set : doc.DataSets) Check(set.Target >= 0 && set.Target < OptimizerTargetCount);

    size_t rows = 0;
    while (rows < doc.Cells.size() && !doc.Cells[rows][0].empty()) {
        TSpecLine line;
        const int32_t result = ParseSpecCells(doc.Cells[rows], line);
        Check(result == -1 || (result >= 1 && result <= 6));
        if (result == -1) Check(line.Command < SpecCommandCount);
        ++rows;
    }

    const std::string text = SpecFileText(doc);
    if (!Portable(doc, rows) || text.size() > 60000) return 0;
    TSpecDocument back;
    ReadSpecText(text, back);
    Check(back.Title == doc.Title);
    Check(back.Identifier == doc.Identifier);
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < doc.Cells[r].size(); ++c)
            Check(LowerCaseAscii(back.Cells[r][c]) == LowerCaseAscii(doc.Cells[r][c]));
    return 0;
}
