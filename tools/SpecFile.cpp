// tools/SpecFile.cpp
#include "tools/SpecFile.h"

#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"

#include <vector>

namespace quib {

namespace {

// A specification file is a few dozen lines: what lies beyond these bounds is no file of ours
// and is passed over rather than held.
constexpr size_t MaxLineBytes = 64 * 1024;
constexpr size_t MaxLines = 100000;

bool NeedsQuotes(const std::string& cell) { return cell.find_first_of(" \t") != std::string::npos; }

std::string CellText(const std::string& cell, bool filledAfter, bool first) {
    // An empty cell would vanish between the blanks, and a line opening with "#" would be read as
    // a key line: both are quoted, so the line reads back as it was written.
    if (NeedsQuotes(cell) || (cell.empty() && filledAfter) || (first && !cell.empty() && cell[0] == '#'))
        return "\"" + cell + "\"";
    return cell;
}

// The key readers of the settings files on lines held in memory: the search runs forward from
// the line after the previous hit to the end and then once more from the start; a key counts at
// the start of a line, where every key of the file stands, so a text value that happens to hold
// another key is never taken for it.
class TKeyLines {
public:
    explicit TKeyLines(const std::vector<std::string>& lines) : Lines(lines) {}
    bool String(const std::string& key, std::string& value) {
        const size_t n = Lines.size();
        for (size_t pass = 0; pass < 2; ++pass) {
            for (size_t i = pass == 0 ? Position : 0; i < n; ++i)
                if (Lines[i].compare(0, key.size(), key) == 0) {
                    value = Lines[i].substr(key.size());
                    Position = i + 1;
                    return true;
                }
        }
        Position = 0;
        return false;
    }
    bool Float(const std::string& key, double& value) {
        std::string text;
        double v = 0;
        if (!String(key, text) || !TryStrToFloat(text, v)) return false;
        value = v;
        return true;
    }
    bool Integer(const std::string& key, int32_t& value) {
        std::string text;
        int32_t v = 0;
        if (!String(key, text) || !TryStrToInt(text, v)) return false;
        value = v;
        return true;
    }

private:
    const std::vector<std::string>& Lines;
    size_t Position = 0;
};

std::string Key(const char* name, int32_t n) { return std::string(name) + IntToStr(n) + "="; }
std::string Key(const char* name, int32_t n, int32_t k) { return std::string(name) + IntToStr(n) + IntToStr(k) + "="; }

void ReadLines(const std::vector<std::string>& lines, TSpecDocument& doc) {
    TKeyLines keys(lines);
    keys.String("#Title=", doc.Title);
    keys.String("#Identifier=", doc.Identifier);
    std::string comments;
    if (keys.String("#Comments=", comments)) doc.Comments = DecodeLineBreaks(comments, '^', '>');

    for (auto& row : doc.Cells)
        for (std::string& cell : row) cell.clear();
    bool keyLines = false;
    size_t filled = 0;
    for (const std::string& line : lines) {
        if (filled >= doc.Cells.size()) break;
        if (!line.empty() && line[0] == '#') {
            keyLines = true;
            continue;
        }
        std::string rest = line;
        for (std::string& cell : doc.Cells[filled]) TakeToken(rest, cell);
        ++filled;
    }
    if (!keyLines) return;

    for (int32_t n = 0; n < OptimizerDataSetCount; ++n) {
        TOptimizerDataSet& set = doc.DataSets[size_t(n)];
        keys.String(Key("#OptCmt", n), set.Description);
        keys.String(Key("#OptEx", n), set.Expression);
        int32_t target = 0;
        if (keys.Integer(Key("#OptSrc", n), target) && target >= 0 && target < OptimizerTargetCount) set.Target = target;
        for (int32_t k = 1; k <= OptimizerVariableCount; ++k) {
            double v = 0;
            if (keys.Float(Key("#OptEV", n, k), v)) set.Values[size_t(k - 1)] = Format("%20.13e", {v});
        }
        for (int32_t k = 1; k <= OptimizerVariableCount; ++k) {
            double v = 0;
            if (keys.Float(Key("#OptD", n, k), v)) set.Deltas[size_t(k - 1)] = Format("%7.1e", {v});
        }
        for (int32_t k = 1; k <= OptimizerVariableCount; ++k) {
            int32_t on = 0;
            if (keys.Integer(Key("#OptC", n, k), on)) set.Optimize[size_t(k - 1)] = on == 1;
        }
    }
}

}  // namespace

std::string SpecFileText(const TSpecDocument& doc) {
    std::string text;
    auto line = [&text](const std::string& s) { text += s + LineEnd; };
    line("#Title=" + doc.Title);
    line("#Identifier=" + doc.Identifier);
    line("#Comments=" + EncodeLineBreaks(doc.Comments, '^', '>'));
    for (const auto& row : doc.Cells) {
        if (row[0].empty()) break;
        std::string s;
        for (size_t c = 0; c < row.size(); ++c) {
            bool filledAfter = false;
            for (size_t d = c + 1; d < row.size(); ++d) filledAfter = filledAfter || !row[d].empty();
            s += CellText(row[c], filledAfter, c == 0);
            if (c + 1 < row.size()) s += ' ';
        }
        line(s);
    }
    if (!HasOptimLine(doc.Cells)) return text;
    for (int32_t n = 0; n < OptimizerDataSetCount; ++n) {
        const TOptimizerDataSet& set = doc.DataSets[size_t(n)];
        line(Key("#OptCmt", n) + set.Description);
        line(Key("#OptEx", n) + set.Expression);
        line(Key("#OptSrc", n) + IntToStr(set.Target));
        for (int32_t k = 1; k <= OptimizerVariableCount; ++k) line(Key("#OptEV", n, k) + set.Values[size_t(k - 1)]);
        for (int32_t k = 1; k <= OptimizerVariableCount; ++k) line(Key("#OptD", n, k) + set.Deltas[size_t(k - 1)]);
        for (int32_t k = 1; k <= OptimizerVariableCount; ++k)
            line(Key("#OptC", n, k) + (set.Optimize[size_t(k - 1)] ? "1" : "0"));
    }
    return text;
}

void ReadSpecText(const std::string& text, TSpecDocument& doc) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size() && lines.size() < MaxLines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, std::min(end - start, MaxLineBytes));
        if (end - start <= MaxLineBytes && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    ReadLines(lines, doc);
}

bool ReadSpecFile(const std::string& fileName, TSpecDocument& doc) {
    TTextFile f;
    if (!OpenTextFile(f, fileName)) return false;
    std::vector<std::string> lines;
    std::string line;
    while (!f.Eof() && lines.size() < MaxLines) {
        f.ReadLineBounded(line, MaxLineBytes);
        lines.push_back(line);
    }
    ReadLines(lines, doc);
    return true;
}

}  // namespace quib
