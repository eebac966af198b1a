// measure/FrequencyList.h
#pragma once
#include "state/FloatTypes.h"
#include "state/SweepState.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// The frequency list of a listed sweep: the list editor's table of segments, its text files
// ("FList.csv" in the program folder and any list the user saves) and the point list built from
// it. The window (measure/gui/FFList) shows the table.

// One row of the table: start, stop, unit and point count as typed. The table's rows 1, 2, ...
// are the vector's entries 0, 1, ...
using TListRow = std::array<std::string, 4>;
using TListRows = std::vector<TListRow>;

// A list file never makes the table longer than this many rows; further lines are left out.
constexpr size_t MaxListRows = 65000;

// Reads list text into the table: every cell is cleared first, then each line fills the next
// row with up to four fields. Before a field any run of commas, blanks and tabs is skipped; a
// field ends at a comma, blank, tab, CR or LF; a line without a further field leaves it empty.
// The table grows to hold every line (up to MaxListRows). True when the last line had a fourth
// field.
bool ReadFListText(std::string_view text, TListRows& rows);
// The same from a file; a file that cannot be read leaves the table as it was and gives False.
bool LoadFListFile(const std::string& fileName, TListRows& rows);

// The table as list text: the four cells of a row joined by commas, CR LF after each row; row 1
// always, then each further row while its start cell is not empty.
std::string FListText(const TListRows& rows);
// Writes that text to the file (complete or not at all); False when it could not be written.
bool SaveFListFile(const std::string& fileName, const TListRows& rows);

// One row as a segment: False when the start cell is empty or a single blank, start or stop is
// not a number, the point count is not an integer or below 1, or the unit (without regard to
// case) is not empty and none of Hz, kHz, MHz, GHz (empty means Hz).
bool ParseListRow(const TListRow& row, TAFListSegment& segment);

// The points of a segment: Points values from Start to Stop (Start alone for one point).
void AppendSegmentPoints(const TAFListSegment& segment, TFloatArray& points);

// The list built from the table: the segments of the rows from row 1 on as long as each parses,
// their points, and for every segment but the last the index of its last point. Result 0 when
// good; 1 and "Empty list not allowed, fill at least one line!" without a segment; the row
// number r and "Input error in Line r!" (and no points) when the row that ended the list is not
// empty. A segment that would take the list beyond the instrument's point limit ends it as an
// input error too.
struct TListBuild {
    int32_t Result = 0;
    std::string Status;
    TAFList Segments;
    TFloatArray Points;
    std::vector<int32_t> SegmentEnds;
};
TListBuild BuildFrequencyList(const TListRows& rows);

// The table rows of segments: start and stop in the segment's unit, the unit's name, the points.
TListRows SegmentRows(const TAFList& segments);

// The two-segment example list around the sweep range: its lower half in kHz, its upper half
// in MHz, each with NumPoints points, the frequencies to 5 significant digits.
TListRows DummyListRows();

// Two point lists differ: a different length, or a point more than 0.1 Hz away.
bool FrequencyListsDiffer(const TFloatArray& a, const TFloatArray& b);

// Takes a built list as the listed sweep's points. When they differ from Opened (the grid when
// the editor opened), the current calibration is invalidated, the grid rebuilt and the plot
// spaces resampled. True in that case.
bool ApplyListFrequencies(const TFloatArray& points, const TFloatArray& opened);

}  // namespace quib
