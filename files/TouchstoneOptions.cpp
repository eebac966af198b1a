// files/TouchstoneOptions.cpp
#include "files/TouchstoneOptions.h"

#include "core/DecimalSeparator.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "files/DataFileView.h"
#include "platform/Dialogs.h"

#include <cmath>

namespace quib {

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// A reference resistance or reactance with either decimal separator.
bool ConvertOhms(const std::string& token, double& value) {
    return !token.empty() && TryStrToFloat(NormalizeDecimalPoint(token), value) && std::isfinite(value);
}

// The next port line "# port <port> <R> <X>", passing over comment, blank and section lines.
bool ReadPortLine(const TNextLine& nextLine, int32_t port, double& r, double& x) {
    std::string line;
    for (;;) {
        if (!nextLine(line)) return false;
        size_t pos = 0;
        const std::string first = NextOptionToken(line, pos);
        if (first.empty() || first[0] == '[') continue;
        int32_t number = 0;
        if (first != "#" || NextOptionToken(line, pos) != "port" || !TryStrToInt(NextOptionToken(line, pos), number) ||
            number != port)
            return false;
        return ConvertOhms(NextOptionToken(line, pos), r) && ConvertOhms(NextOptionToken(line, pos), x) && r > 0;
    }
}

}  // namespace

bool IsOptionLine(const std::string& line, size_t& pos) {
    size_t i = 0;
    while (i < line.size() && IsBlankOrTab(line[i])) ++i;
    const bool option = i < line.size() && line[i] == '#';
    pos = option ? i + 1 : i;
    return option;
}

std::string NextOptionToken(const std::string& line, size_t& pos) {
    while (pos < line.size() && IsBlankOrTab(line[pos])) ++pos;
    const size_t start = pos;
    while (pos < line.size() && !IsBlankOrTab(line[pos])) ++pos;
    if (start < line.size() && line[start] == '!') {
        pos = line.size();
        return {};
    }
    return LowerCaseAscii(line.substr(start, pos - start));
}

bool ParseOptionLine(int32_t kind, const std::string& line, size_t pos, const TNextLine& nextLine,
                     TTouchstoneOptions& options) {
    if (kind < 1 || kind > 3) return false;
    options = TTouchstoneOptions{};
    std::string token = NextOptionToken(line, pos);
    if (token.empty()) return true;
    static const char* const units[] = {"hz", "khz", "mhz", "ghz"};
    for (int32_t u = 0; u < 4; ++u)
        if (token == units[u]) {
            options.UnitIndex = u;
            token = NextOptionToken(line, pos);
            break;
        }
    if (token.empty()) return true;
    if (token == "s")
        token = NextOptionToken(line, pos);
    else if (token == "y" || token == "z" || token == "g" || token == "h")
        return false;
    if (token.empty()) return true;
    static const char* const formats[] = {"db", "ma", "ri"};
    for (int32_t f = 0; f < 3; ++f)
        if (token == formats[f]) {
            options.Format = f;
            token = NextOptionToken(line, pos);
            break;
        }
    if (token.empty()) return true;
    if (token != "r") return false;
    double r = 0;
    // A reference of zero or below has no conversion to 50 ohms.
    if (!ConvertOhms(NextOptionToken(line, pos), r) || r <= 0) return false;
    options.R1 = options.R2 = r;
    options.X1 = options.X2 = 0;
    const bool accepted = kind != 3 || r == 50;
    token = NextOptionToken(line, pos);
    if (token.empty()) return accepted;

    int32_t ports = 0;
    if (token != "n" || !TryStrToInt(NextOptionToken(line, pos), ports) || ports != kind) return false;
    // One port line per port of the file; the per-port values replace the common reference.
    double rPort[3] = {0, 0, 0}, xPort[3] = {0, 0, 0};
    for (int32_t p = 1; p <= kind; ++p)
        if (!ReadPortLine(nextLine, p, rPort[p - 1], xPort[p - 1])) return false;
    options.R1 = rPort[0];
    options.X1 = xPort[0];
    if (kind >= 2) {
        options.R2 = rPort[1];
        options.X2 = xPort[1];
    } else {
        options.R2 = rPort[0];
        options.X2 = xPort[0];
    }
    for (int32_t p = 0; p < kind; ++p) {
        if (xPort[p] != 0) return false;
        if (kind == 3 && rPort[p] != 50) return false;
    }
    return true;
}

// ---- Grid ---------------------------------------------------------------------------------------

bool GridStepBreaks(double f, double prev, double expected) {
    const double d = std::fabs(f - expected);
    if (!std::isfinite(d)) return true;
    return d > 2e-7 && d > 1e-4 * std::fabs(f - prev);
}

void TGridStatistics::Add(double f) {
    if (N == 0) {
        SumLin = 0;
        SumLog = 0;
        ZeroFreq = false;
    }
    ++N;
    if (N > 2) {
        SumLin += (f - Prev) - (Prev - Prev2);
        if (GridStepBreaks(f, Prev, Prev + (Prev - Prev2))) LinearStepsAgree = false;
        if (Prev == 0 || Prev2 == 0) {
            ZeroFreq = true;
        } else {
            const double change = f / Prev - Prev / Prev2;
            if (!std::isfinite(change)) {
                ZeroFreq = true;
            } else {
                SumLog += change;
                if (GridStepBreaks(f, Prev, Prev * (Prev / Prev2))) LogStepsAgree = false;
            }
        }
    }
    if (N == 1) {
        Current = 0;
        Prev = f;
    }
    if (SegPoints == 1) {
        if (Segments.size() <= Current) Segments.resize(Current + 1);
        Segments[Current] = TGridSegment{Prev, Prev, 0};
    }
    if (SegPoints > 1 && GridStepBreaks(f, Prev, Prev + (Prev - Prev2))) {
        Segments[Current].Stop = Prev;
        Segments[Current].Count = SegPoints;
        ++Current;
        SegPoints = 0;
    }
    ++SegPoints;
    Prev2 = Prev;
    Prev = f;
}

TGridDecision DecideFileGrid(const TGridStatistics& grid, bool listTypeFound, int32_t listType, int32_t unitIndex,
                             double lastFreq) {
    TGridDecision d;
    if (listTypeFound) {
        if (listType != 3) return d;
        d.Kind = TGridKind::Listed;
        const double scale = std::pow(10.0, 3 * unitIndex);
        std::vector<TGridSegment> segments = grid.Segments;
        // The segment being filled is closed at the last frequency; a last segment of a single
        // point (or a file of one row) has not been opened yet.
        if (segments.size() <= grid.Current) segments.resize(grid.Current + 1, TGridSegment{lastFreq, lastFreq, 0});
        segments[grid.Current].Stop = lastFreq;
        segments[grid.Current].Count = grid.SegPoints;
        segments.resize(grid.Current + 1);
        for (const TGridSegment& s : segments)
            if (s.Count > 0) d.Segments.push_back(TAFListSegment{s.Start * scale, s.Stop * scale, s.Count, scale});
        return d;
    }
    const double n = std::max(grid.N, 1);
    const double meanLin = std::fabs(grid.SumLin / n);
    const double meanLog = std::fabs(grid.SumLog / n);
    // The means alone would take any grid whose first and last steps agree as regular; every
    // step must agree as well, or the points would land on wrong frequencies.
    if ((meanLin == 0 || meanLin < 1e-6) && grid.LinearStepsAgree) {
        d.Kind = TGridKind::Linear;
    } else if (meanLog < 1e-6 && grid.LogStepsAgree) {
        d.Kind = TGridKind::Logarithmic;
        d.ZeroFreqWarning = grid.ZeroFreq;
    } else {
        d.Kind = TGridKind::NonStandard;
    }
    return d;
}

void ApplyFileGrid(const TGridDecision& decision) {
    Sweep.ClearDataOnSweepTypeChange = false;
    switch (decision.Kind) {
        case TGridKind::Listed:
            Sweep.ListSegments = decision.Segments;
            SelectSweepType(3);
            break;
        case TGridKind::Linear:
            SelectSweepType(1);
            break;
        case TGridKind::Logarithmic:
            if (decision.ZeroFreqWarning)
                ShowMessage(
                    "Error: Zero frequency in logarithmic grid detected!\r"
                    "Frequency grid will be invalid.\r"
                    "Manually remove zero frequency point from file before reading.");
            SelectSweepType(2);
            break;
        case TGridKind::KeepHeader:
        case TGridKind::NonStandard:
            break;
    }
    Sweep.ClearDataOnSweepTypeChange = true;
}

}  // namespace quib
