// files/AsciiImport.cpp
#include "files/AsciiImport.h"

#include "calibration/UDeembed.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "files/DataFileView.h"
#include "measure/DataSpaces.h"
#include "measure/PlotSpaces.h"
#include "scripting/parser/ComplexParser.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace quib {

namespace {

constexpr double UnitFactors[4] = {1, 1e3, 1e6, 1e9};

double UnitFactor(int32_t unit) {
    return UnitFactors[std::clamp(unit, 0, 3)];
}

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// The next token of Line from At on (see SplitRows); False when the line has none left.
bool NextToken(const std::string& line, size_t& at, std::string& token) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == ';'; };
    while (at < line.size() && blank(line[at])) ++at;
    if (at >= line.size()) return false;
    token.clear();
    if (line[at] == '"') {
        const size_t close = line.find('"', at + 1);
        const size_t end = close == std::string::npos ? line.size() : close;
        for (size_t i = at + 1; i < end; ++i)
            if (!IsBlankOrTab(line[i])) token += line[i];
        at = close == std::string::npos ? line.size() : close + 1;
        return true;
    }
    while (at < line.size() && !blank(line[at])) token += line[at++];
    return true;
}

bool ParseInteger(const std::string& text, int32_t& value) {
    std::string trimmed = text;
    while (!trimmed.empty() && IsBlankOrTab(trimmed.back())) trimmed.pop_back();
    return TryStrToInt(trimmed, value);
}

bool ParseReal(const std::string& text, double& value) {
    return TryStrToFloat(text, value) && std::isfinite(value);
}

std::vector<std::string> SplitLines(std::string_view text, bool keepEmpty) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string line(text.substr(start, end - start));
        const bool blank = std::all_of(line.begin(), line.end(), IsBlankOrTab);
        if (last) {
            if (!line.empty() && (keepEmpty || !blank)) lines.push_back(std::move(line));
            break;
        }
        if (keepEmpty || !blank) lines.push_back(std::move(line));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

TImportOutcome Failure(std::string status, TImportField focus = TImportField::None, bool beep = false) {
    TImportOutcome o;
    o.Status = std::move(status);
    o.Focus = focus;
    o.Beep = beep;
    return o;
}

TImportOutcome ErrorBox(std::string text, TImportField focus) {
    TImportOutcome o;
    o.ErrorBox = std::move(text);
    o.Focus = focus;
    return o;
}

}  // namespace

std::vector<std::string> FileImportLines(std::string_view text) {
    return SplitLines(text, false);
}

std::vector<std::string> ClipboardImportLines(std::string_view text) {
    return SplitLines(text, true);
}

std::string ImportLineDisplayText(const std::string& line) {
    std::string shown = line;
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    return shown;
}

void ReplaceDecimalCommas(std::vector<std::string>& lines) {
    for (std::string& line : lines) std::replace(line.begin(), line.end(), ',', '.');
}

void CorrectNonNumericals(std::vector<std::string>& lines) {
    static const std::string kept = "-.1234567890eE";
    for (std::string& line : lines)
        for (char& c : line) {
            if (c == '\x96' || c == '\x97') c = '-';
            if (kept.find(c) == std::string::npos) c = ' ';
        }
}

std::string RemoveSingleBlanks(const std::string& line) {
    std::string s = line;
    const size_t length = s.size();
    size_t i = 0;
    // One pass over the length the line had: a removal moves the rest one place to the left,
    // and the scan goes on at the next position.
    for (size_t pass = 0; pass < length && i < s.size(); ++pass) {
        const bool before = i == 0 || s[i - 1] != ' ';
        const bool after = i + 1 < s.size() && s[i + 1] != ' ';
        if (s[i] == ' ' && before && after) s.erase(i, 1);
        ++i;
    }
    return s;
}

void RemoveSingleBlanks(std::vector<std::string>& lines) {
    for (std::string& line : lines) line = RemoveSingleBlanks(line);
}

bool FirstTokenValue(const std::string& line, double& value) {
    size_t at = 0;
    std::string token;
    return NextToken(line, at, token) && TryStrToFloat(token, value);
}

void SortRisingFrequency(std::vector<std::string>& lines) {
    const size_t count = lines.size();
    if (count < 2) return;
    // The values once, not at every comparison: a pass compares every neighbour pair.
    std::vector<std::pair<bool, double>> keys(count);
    for (size_t i = 0; i < count; ++i) keys[i].first = FirstTokenValue(lines[i], keys[i].second);
    for (size_t p = 0; p < count; ++p) {
        bool swapped = false;
        const size_t last = std::min(count - p - 1, count - 2);
        for (size_t i = 0; i <= last && i + 1 < count; ++i) {
            if (!keys[i].first || !keys[i + 1].first || !(keys[i + 1].second < keys[i].second)) continue;
            std::swap(keys[i], keys[i + 1]);
            std::swap(lines[i], lines[i + 1]);
            swapped = true;
        }
        if (!swapped) break;  // sorted: further passes would change nothing
        if (last == 0) break;
    }
}

int32_t ImportColumnsNeeded(bool freqFromColumn, int32_t freqColumn, int32_t dataColumn, int32_t format) {
    const int64_t data = format >= 0 && format <= 2 ? int64_t(dataColumn) + 1 : dataColumn;
    const int64_t freq = freqFromColumn ? freqColumn : 0;
    return int32_t(std::clamp<int64_t>(std::max(data, freq), 0, INT32_MAX));
}

std::vector<TDataAy> SplitRows(const std::vector<std::string>& lines, int32_t columns) {
    std::vector<TDataAy> rows;
    if (columns < 1) return rows;
    std::string token;
    for (const std::string& line : lines) {
        // A line cannot hold more tokens than half its length, rounded up: no room is made for
        // columns it cannot have.
        if (size_t(columns) > (line.size() + 1) / 2) continue;
        TDataAy row;
        row.Values.assign(size_t(columns), 0.0);
        size_t at = 0;
        for (int32_t k = 0; k < columns && row.Valid; ++k) {
            if (!NextToken(line, at, token)) {
                row.Valid = false;
                if (k == 0) row.Values.clear();  // no token at all
                break;
            }
            double value = 0;
            if (TryStrToFloat(token, value))
                row.Values[size_t(k)] = value;
            else
                row.Valid = false;
        }
        if (row.Valid) rows.push_back(std::move(row));
    }
    return rows;
}

int32_t DetectImportGrid(const TFloatArray& f) {
    const size_t n = f.size();
    if (n < 3) return 1;
    // Every step is compared with the one before: a sum of signed differences would only
    // compare the last step with the first.
    double stepDeviation = 0, ratioDeviation = 0;
    bool ratios = true;
    for (size_t k = 2; k < n; ++k) {
        stepDeviation = std::max(stepDeviation, std::abs((f[k] - f[k - 1]) - (f[k - 1] - f[k - 2])));
        if (f[k - 1] == 0 || f[k - 2] == 0) {
            ratios = false;
            continue;
        }
        const double d = std::abs(f[k] / f[k - 1] - f[k - 1] / f[k - 2]);
        if (std::isfinite(d)) ratioDeviation = std::max(ratioDeviation, d);
    }
    // Frequencies read from text in MHz or GHz differ from the exact grid in their last bits.
    const double scale = std::max(std::abs(f.front()), std::abs(f.back()));
    if (stepDeviation < std::max(1e-6, scale * 1e-12)) return 1;
    if (ratios && ratioDeviation < 1e-6) return 2;
    return 3;
}

bool ConvertImportValue(const TDataAy& row, int32_t d, int32_t format, TComplex& value) {
    const int32_t needed = format >= 0 && format <= 2 ? d + 1 : d;
    if (d < 1 || needed > int32_t(row.Values.size())) return false;
    const double a = row.Values[size_t(d - 1)];
    const double b = needed > d ? row.Values[size_t(d)] : 0;
    switch (format) {
        case 0:
            value = {a, b};
            break;
        case 1:
        case 2: {
            const double magnitude = format == 1 ? a : std::pow(10.0, a / 20);
            const double p = b * std::numbers::pi / 180;
            value = {magnitude * std::cos(p), magnitude * std::sin(p)};
            break;
        }
        case 3:
            value = {a, 0};
            break;
        case 4:
            value = {std::pow(10.0, a / 20), 0};
            break;
        default:
            return false;
    }
    return std::isfinite(value.Re) && std::isfinite(value.Im);
}

int32_t ImportDestinationOfName(const std::string& name) {
    static const char* const names[12] = {"s21",  "s11",  "s12",   "s22",   "mem1",  "mem2",
                                          "mem3", "mem4", "plot1", "plot2", "plot3", "plot4"};
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (int32_t d = 0; d < 12; ++d)
        if (lower == names[d]) return d;
    return -1;
}

void PrepareImportParser(TComplexParser& parser) {
    parser.ClearVariables();
    parser.AddVariable("c");
    parser.AddVariable("f");
    parser.AddVariable("w");
    parser.SetNumberOfFunctions(1);
}

TImportOutcome ImportLines(const std::vector<std::string>& lines, const TImportRequest& r,
                           TComplexParser& parser) {
    const char* const conversionError = "Conversion Error! Not enough columns or delete odd lines.";
    int32_t freqColumn = 0, dataColumn = 0;
    if (!r.FreqFromFrame && !ParseInteger(r.FreqColumn, freqColumn))
        return ErrorBox("'" + r.FreqColumn + "' is not a valid integer value", TImportField::FreqColumn);
    if (!ParseInteger(r.DataColumn, dataColumn))
        return ErrorBox("'" + r.DataColumn + "' is not a valid integer value", TImportField::DataColumn);
    if (r.Destination < 0 || r.Destination > 11 || r.Format < 0 || r.Format > 4)
        return Failure(conversionError);

    const int32_t columns = ImportColumnsNeeded(!r.FreqFromFrame, freqColumn, dataColumn, r.Format);
    const std::vector<TDataAy> rows = lines.empty() ? std::vector<TDataAy>{} : SplitRows(lines, columns);
    if (rows.empty()) return Failure(conversionError);
    const size_t n = rows.size();
    const bool toPlot = r.Destination >= 8;
    // Every destination holds one point per line: a data space no more than the sweep can have.
    const int64_t limit = GetMaxDataPoints();
    if (int64_t(n) > limit) {
        TImportOutcome o;
        o.ErrorBox = "Max. allowed number of Datapoints = " + IntToStr(limit);
        o.Status =
            "Error: " + IntToStr(int64_t(n)) + " lines, at most " + IntToStr(limit) + " can be imported!";
        return o;
    }

    // Frequencies.
    TFloatArray freqs(n);
    int32_t grid = 1;
    if (!r.FreqFromFrame) {
        if (freqColumn < 1 || freqColumn > columns)
            return Failure("Error: Frequency column not available!", TImportField::FreqColumn, true);
        const double factor = UnitFactor(r.FreqColumnUnit);
        for (size_t i = 0; i < n; ++i) freqs[i] = rows[i].Values[size_t(freqColumn - 1)] * factor;
        if (!std::all_of(freqs.begin(), freqs.end(), [](double f) { return std::isfinite(f); }))
            return Failure("ERROR: invalid numeric value or overflow!");
        grid = DetectImportGrid(freqs);
    } else {
        double start = 0, stop = 0;
        if (!ParseReal(r.FrameStart, start))
            return Failure("Error: Illegal numeric input!", TImportField::FrameStart);
        if (!ParseReal(r.FrameStop, stop))
            return Failure("Error: Illegal numeric input!", TImportField::FrameStop);
        start *= UnitFactor(r.FrameUnit);
        stop *= UnitFactor(r.FrameUnit);
        // The spacing of a frame divides by the number of steps.
        if (n < 2) return Failure("Error: A frequency frame needs at least two lines!");
        grid = r.FrameGrid == 1 ? 2 : 1;
        const double a = std::log10(std::max(1.0, start)), b = std::log10(std::max(1.0, stop));
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / double(n - 1);
            freqs[i] = grid == 1 ? start + (stop - start) * t : std::pow(10.0, a + t * (b - a));
        }
        if (!std::all_of(freqs.begin(), freqs.end(), [](double f) { return std::isfinite(f); }))
            return Failure("Error: Illegal numeric input!", TImportField::FrameStart);
    }

    // Values, through the expression.
    TComplexArray values(n);
    TComplexArray args(3);
    for (size_t i = 0; i < n; ++i) {
        TComplex c;
        if (!ConvertImportValue(rows[i], dataColumn, r.Format, c))
            return Failure("ERROR: invalid numeric value or overflow!");
        args[0] = c;
        args[1] = {freqs[i], 0};
        args[2] = {2 * std::numbers::pi * freqs[i], 0};
        try {
            parser.Evaluate(0, args, values[i]);
        } catch (const EParserError&) {
            return Failure("ERROR: invalid numeric value or overflow!");
        }
        if (!std::isfinite(values[i].Re) || !std::isfinite(values[i].Im))
            return Failure("ERROR: invalid numeric value or overflow!");
    }

    // Storing.
    if (toPlot) {
        const int32_t k = r.Destination - 8;
        TMemArray points(n);
        for (size_t i = 0; i < n; ++i) points[i] = TMemPoint{freqs[i], values[i]};
        Sweep.DataSpaceUpdating = true;
        Sweep.PlotSpaces[size_t(k)] = std::move(points);
        Sweep.PlotSweepType[size_t(k)] = grid;
        Sweep.DataSpaceUpdating = false;
        ResamplePlotSpace(k);
        Display.RedrawRequested = true;
    } else {
        const int32_t d = r.Destination;
        SelectSweepType(r.FrameGrid == 1 ? 2 : 1);
        SetNumPoints(int32_t(n));
        if (Sweep.NumPoints != int32_t(n) || Sweep.DataSpaces.size() != size_t(DataSpaceCount) * n)
            return Failure("Error: the sweep does not take " + IntToStr(int64_t(n)) + " points!");
        SetStartStopHz(freqs.front(), freqs.back());
        if (d < 4) {
            if (TDataFileView* view = DataFileView())
                view->SwitchPortExtensionsOff();
            else
                Calibration.PortExtOn = false;
        }
        std::copy(values.begin(), values.end(), DataSpaceBlock(d));
        Sweep.Frequencies.assign(freqs.begin(), freqs.end());
        if (d < 4) {
            Calibration.UndeembeddedS[size_t(d)] = values;
            UpdateDeembedding();
        }
        Display.RedrawRequested = true;
    }
    TImportOutcome o;
    o.Imported = true;
    o.Rows = int32_t(n);
    o.Status = "Conversion successful. " + IntToStr(int64_t(n)) + " lines converted";
    return o;
}

}  // namespace quib
