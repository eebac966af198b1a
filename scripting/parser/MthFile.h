// scripting/parser/MthFile.h
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace quib {

// What the expression editor edits for one custom trace: its formula and caption, the aliases of
// the first 24 aliasable names (scripting/parser/CustomParser.h; entries 8..17 are those of
// Sub1..Sub10) and the ten sub-expressions. A ".mth" formula file holds exactly these.
inline constexpr int EditorAliasCount = 24;
struct TExpressionSet {
    std::string Formula;
    std::string Caption;
    std::array<std::string, EditorAliasCount> Aliases;
    std::array<std::string, 10> SubExpressions;
};
// The alias entry of Sub k (1..10).
inline constexpr int SubAliasEntry(int k) { return 7 + k; }

// The file, one item a line, CR LF: the formula; the caption; for each of the 24 names
// name + ":=" + alias; for k = 1..10 "Sub" + k + "=" + the formula of Sub k.
std::string MthFileText(const TExpressionSet& set);
// Writes that text (through a temporary file); False with Error when it could not be written.
bool WriteMthFile(const std::string& fileName, const TExpressionSet& set, std::string* error = nullptr);
// Reads a formula file over Set: line 1 is the formula, line 2 the caption ("Cus" + TraceNumber
// when it is empty or missing); each alias and sub-expression is the rest of the next line that
// contains its key (searching on from the line before and once more from the start), and a
// missing key leaves its field as it was. False, Set untouched, when the file cannot be opened.
bool ReadMthFile(const std::string& fileName, int32_t traceNumber, TExpressionSet& set);

}  // namespace quib
