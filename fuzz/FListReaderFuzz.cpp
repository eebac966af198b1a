// Any bytes as a frequency list file. Whatever the reader makes of them keeps the table within
// its bound and fields free of separators; the list built from it stays within the point limit
// with one end per segment but the last; and a table whose rows are complete is written and read
// back unchanged.
#include "measure/FrequencyList.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quib;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The rows a list text holds: row 1, then every row while its start cell is not empty.
size_t WrittenRows(const TListRows& rows) {
    size_t n = rows.empty() ? 0 : 1;
    while (n < rows.size() && !rows[n][0].empty()) ++n;
    return n;
}

bool Complete(const TListRows& rows, size_t n) {
    for (size_t r = 0; r < n; ++r)
        for (const std::string& cell : rows[r])
            if (cell.empty()) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TListRows rows(20);
    ReadFListText(std::string_view(reinterpret_cast<const char*>(data), size), rows);
    Check(rows.size() >= 20 && rows.size() <= MaxListRows);
    for (const TListRow& row : rows)
        for (const std::string& cell : row) Check(cell.find_first_of(", \t\r\n") == std::string::npos);

    const TListBuild build = BuildFrequencyList(rows);
    Check(build.Points.size() <= 65000);
    if (build.Result == 0) {
        Check(!build.Segments.empty());
        Check(build.SegmentEnds.size() == build.Segments.size() - 1);
        for (size_t k = 0; k < build.SegmentEnds.size(); ++k)
            Check(build.SegmentEnds[k] >= 0 && static_cast<size_t>(build.SegmentEnds[k]) < build.Points.size());
    } else {
        Check(build.Points.empty());
    }

    const size_t written = WrittenRows(rows);
    if (Complete(rows, written)) {
        TListRows back(rows.size());
        Check(ReadFListText(FListText(rows), back));
        for (size_t r = 0; r < written; ++r) Check(back[r] == rows[r]);
    }
    return 0;
}
