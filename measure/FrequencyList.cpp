// measure/FrequencyList.cpp
#include "measure/FrequencyList.h"

#include "calibration/CalibrationView.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "measure/FrequencyGrid.h"
#include "measure/PlotSpaces.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <cmath>

namespace quib {

namespace {

// Points closer than this count as the same frequency.
constexpr double SameFrequencyHz = 0.1;

bool IsFieldSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }
bool EndsField(char c) { return IsFieldSeparator(c) || c == '\r' || c == '\n'; }

// The four fields of one line of a list file.
TListRow ReadListLine(std::string_view line) {
    TListRow row;
    size_t pos = 0;
    for (std::string& field : row) {
        while (pos < line.size() && IsFieldSeparator(line[pos])) ++pos;
        const size_t start = pos;
        while (pos < line.size() && !EndsField(line[pos])) ++pos;
        field.assign(line.substr(start, pos - start));
    }
    return row;
}

void ClearCells(TListRows& rows) {
    for (TListRow& row : rows) row = {};
}

// Puts line number Index (from 0) into the table, growing it as far as MaxListRows.
void PutLine(TListRows& rows, size_t index, std::string_view line, bool& lastHadFourth) {
    const TListRow row = ReadListLine(line);
    lastHadFourth = !row[3].empty();
    if (index >= MaxListRows) return;
    if (index >= rows.size()) rows.resize(index + 1);
    rows[index] = row;
}

// The unit factor of a unit cell: empty is Hz; 0 for an unknown unit.
double UnitFactorOf(const std::string& unit) {
    const std::string u = LowerCaseAscii(unit);
    if (u.empty() || u == "hz") return 1;
    if (u == "khz") return 1e3;
    if (u == "mhz") return 1e6;
    if (u == "ghz") return 1e9;
    return 0;
}

std::string UnitName(double unitFactor) {
    switch (SafeRound(std::log10(unitFactor))) {
        case 0: return "Hz";
        case 3: return "kHz";
        case 6: return "MHz";
        case 9: return "GHz";
        default: return "";
    }
}

}  // namespace

bool ReadFListText(std::string_view text, TListRows& rows) {
    ClearCells(rows);
    bool lastHadFourth = false;
    size_t index = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        PutLine(rows, index++, text.substr(0, end), lastHadFourth);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lastHadFourth;
}

bool LoadFListFile(const std::string& fileName, TListRows& rows) {
    TTextFile file;
    if (!OpenTextFile(file, fileName)) return false;
    ClearCells(rows);
    bool lastHadFourth = false;
    for (size_t index = 0; !file.Eof(); ++index) PutLine(rows, index, file.ReadLine(), lastHadFourth);
    return lastHadFourth && !file.Failed();
}

std::string FListText(const TListRows& rows) {
    std::string text;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0 && rows[r][0].empty()) break;
        const TListRow& row = rows[r];
        text += row[0] + "," + row[1] + "," + row[2] + "," + row[3] + LineEnd;
    }
    // Row 1 is written even when the table has no row at all.
    if (rows.empty()) text = std::string(",,,") + LineEnd;
    return text;
}

bool SaveFListFile(const std::string& fileName, const TListRows& rows) {
    return WriteFileAtomically(fileName, FListText(rows));
}

bool ParseListRow(const TListRow& row, TAFListSegment& segment) {
    if (row[0].empty() || row[0] == " ") return false;
    double start = 0, stop = 0;
    int32_t points = 0;
    if (!TryStrToFloat(row[0], start) || !TryStrToFloat(row[1], stop) || !TryStrToInt(row[3], points)) return false;
    if (points < 1) return false;
    const double factor = UnitFactorOf(row[2]);
    if (factor == 0) return false;
    segment.Start = start * factor;
    segment.Stop = stop * factor;
    segment.Points = points;
    segment.UnitFactor = factor;
    return true;
}

void AppendSegmentPoints(const TAFListSegment& s, TFloatArray& points) {
    if (s.Points == 1) {
        points.push_back(s.Start);
        return;
    }
    for (int32_t i = 0; i < s.Points; ++i) points.push_back(s.Start + (s.Stop - s.Start) * i / (s.Points - 1));
}

TListBuild BuildFrequencyList(const TListRows& rows) {
    TListBuild build;
    const size_t limit = static_cast<size_t>(GetMaxDataPoints());
    size_t r = 0;  // index of the row that ended the list
    for (; r < rows.size(); ++r) {
        TAFListSegment segment;
        if (!ParseListRow(rows[r], segment)) break;
        // The points of a list size every array of the sweep: no list beyond the instrument's.
        if (static_cast<size_t>(segment.Points) > limit - build.Points.size()) break;
        build.Segments.push_back(segment);
        AppendSegmentPoints(segment, build.Points);
        build.SegmentEnds.push_back(static_cast<int32_t>(build.Points.size()) - 1);
    }
    if (build.Segments.empty()) {
        build.Result = 1;
        build.Status = "Empty list not allowed, fill at least one line!";
        build.SegmentEnds.clear();
        return build;
    }
    build.SegmentEnds.pop_back();
    if (r < rows.size() && !rows[r][0].empty()) {
        build.Result = static_cast<int32_t>(r) + 1;
        build.Status = "Input error in Line " + IntToStr(build.Result) + "!";
        build.Points.clear();
    }
    return build;
}

TListRows SegmentRows(const TAFList& segments) {
    TListRows rows;
    for (const TAFListSegment& s : segments) {
        const double f = s.UnitFactor != 0 ? s.UnitFactor : 1;
        rows.push_back({FloatToStr(s.Start / f), FloatToStr(s.Stop / f), UnitName(f), IntToStr(s.Points)});
    }
    return rows;
}

TListRows DummyListRows() {
    const double fStart = Sweep.FStart, fStop = Sweep.FStop;
    const std::string points = IntToStr(Sweep.NumPoints);
    const auto digits5 = [](double x) { return FloatToStr(RoundToSignificant(5, x)); };
    return {{digits5(fStart / 1e3), digits5((fStart + fStop) / 2000), "kHz", points},
            {digits5((fStart + fStop) / 2e6), digits5(fStop / 1e6), "MHz", points}};
}

bool FrequencyListsDiffer(const TFloatArray& a, const TFloatArray& b) {
    if (a.size() != b.size()) return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= SameFrequencyHz)) return true;
    return false;
}

bool ApplyListFrequencies(const TFloatArray& points, const TFloatArray& opened) {
    Sweep.ListFreqs = points;
    if (!FrequencyListsDiffer(points, opened)) return false;
    InvalidateCalibration();
    FillFrequencyGrid();
    for (int32_t row = 0; row < PlotSpacesWithDataSpace; ++row)
        if (!Sweep.PlotSpaces[static_cast<size_t>(row)].empty()) ResamplePlotSpace(row);
    Display.RedrawRequested = true;
    return true;
}

}  // namespace quib
