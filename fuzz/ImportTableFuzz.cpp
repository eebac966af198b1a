// Any bytes as a table for the data import tool: the file's lines, cleaned up, split and
// imported with settings taken from the first bytes. A split row always has the columns asked
// for; an import either stores one point per row or changes nothing.
#include "files/AsciiImport.h"
#include "fuzz/FuzzFolder.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "scripting/parser/ComplexParser.h"
#include "state/AppState.h"
#include "state/SweepState.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace quib;
using quib::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static bool once = [] {
        App.StartingUp = true;
        return true;
    }();
    (void)once;
    Sweep.SweepType = 1;
    Sweep.NumPoints = 5;
    Sweep.FStart = 1e6;
    Sweep.FStop = 5e6;
    AllocatePointArrays();
    FillFrequencyGrid();
    for (TMemArray& p : Sweep.PlotSpaces) p.clear();

    TImportRequest r;
    r.FreqFromFrame = data[0] & 1;
    r.FreqColumn = std::to_string(int(data[0] >> 1) % 6);
    r.Format = data[1] % 5;
    r.DataColumn = std::to_string(int(data[1] >> 3) % 6);
    r.Destination = data[2] % 12;
    r.FrameGrid = data[3] & 1;
    r.FreqColumnUnit = (data[3] >> 1) & 3;
    const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);

    std::vector<std::string> lines = FileImportLines(text);
    if (data[3] & 0x10) CorrectNonNumericals(lines);
    if (data[3] & 0x20) RemoveSingleBlanks(lines);
    if (data[3] & 0x40) ReplaceDecimalCommas(lines);
    if (data[3] & 0x80) SortRisingFrequency(lines);
    for (int32_t columns : {1, 3, 7}) {
        for (const TDataAy& row : SplitRows(lines, columns))
            Check(row.Valid && row.Values.size() == size_t(columns));
    }

    TComplexParser parser;
    PrepareImportParser(parser);
    parser.Expression = "c*2+f/1e9";
    Check(parser.Compile(0));
    const int32_t pointsBefore = Sweep.NumPoints;
    const TImportOutcome o = ImportLines(lines, r, parser);
    if (!o.Imported) {
        Check(!o.Status.empty() || !o.ErrorBox.empty());
        Check(Sweep.NumPoints == pointsBefore);
        for (const TMemArray& p : Sweep.PlotSpaces) Check(p.empty());
        return 0;
    }
    Check(o.Rows >= 1);
    if (r.Destination >= 8)
        Check(Sweep.PlotSpaces[size_t(r.Destination - 8)].size() == size_t(o.Rows));
    else
        Check(Sweep.NumPoints == o.Rows && Sweep.Frequencies.size() == size_t(o.Rows));
    return 0;
}
