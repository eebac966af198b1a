// tools/SpecLines.cpp
#include "tools/SpecLines.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"

#include <algorithm>

namespace quib {

namespace {

// In code order: the log's labels are these words too.
constexpr std::array<const char*, scOptim + 1> MeasurementWords{
    "inmin", "inmax", "aripp", "drmax", "damax", "gdmax", "fcent", "ppmce", "bandw", "fcabs",
    "ppmab", "banda", "value", "azmin", "azmax", "time",  "dtime", "freq",  "dfreq", "phmin",
    "zpmin", "phmax", "zpmax", "rzmin", "rzmax", "rzavg", "izmin", "izmax", "izavg", "lsmin",
    "lsmax", "lsavg", "cpmin", "cpmax", "cpavg", "temp",  "valph", "delay", "optim"};

// Searched in both directions: SpecSourceOfWord goes from Word to Block, SpecSourceLabel from
// Block to Label. Labels are padded to five characters so the log's columns line up.
struct TSourceWord {
    const char* Word;
    int32_t Block;
    const char* Label;
};

// The size must match the entries: a larger one would leave null words at the end, which the
// string comparison cannot take.
constexpr std::array<TSourceWord, 26> SourceWords{{
    {"s21", 0, "S21  "},     {"s11", 1, "S11  "},     {"s12", 2, "S12  "},     {"s22", 3, "S22  "},
    {"mem1", 4, "Mem1 "},    {"mem2", 5, "Mem2 "},    {"mem3", 6, "Mem3 "},    {"mem4", 7, "Mem4 "},
    {"cust1", 33, "Cust1"},  {"cust2", 34, "Cust2"},  {"cust3", 35, "Cust3"},  {"cust4", 36, "Cust4"},
    {"cust5", 37, "Cust5"},  {"cust6", 38, "Cust6"},  {"gate1", 45, "Gate1"},  {"gate2", 46, "Gate2"},
    {"gate3", 47, "Gate3"},  {"gate4", 48, "Gate4"},  {"gate5", 49, "Gate5"},  {"gate6", 50, "Gate6"},
    {"mem5", 82, "Mem5 "},   {"mem6", 83, "Mem6 "},   {"mem7", 84, "Mem7 "},   {"mem8", 85, "Mem8 "},
    {"mem9", 86, "Mem9 "},   {"mem10", 87, "Mem10"},
}};

// Longer text is cut as well as shorter text filled: "x3=resistance" becomes "x3=resista".
std::string PadTo10(std::string s) {
    s.resize(10, ' ');
    return s;
}

}  // namespace

std::string SpecCommandWord(int32_t command) {
    if (command >= 0 && command <= scOptim) return MeasurementWords[size_t(command)];
    // Built by appending: GCC 12 warns falsely about a literal put before a temporary string.
    std::string word;
    // The two ranges do not overlap, so at most one of these lines appends. Code 39 gives "x1", 48
    // gives "x10" and 49 gives "cust0"; a code outside both leaves the word empty.
    if (IsFittedVariableCommand(command)) word.append("x").append(IntToStr(command - scX1 + 1));
    if (IsCustomCommand(command)) word.append("cust").append(IntToStr(command - scCust0));
    return word;
    return {};
}

int32_t SpecCommandOfWord(const std::string& word) {
    // Comparing with the words SpecCommandWord builds keeps both directions in step. No code in
    // this range has an empty word, so an empty cell gives -1.
    for (int32_t c = 0; c < SpecCommandCount; ++c)
        if (SpecCommandWord(c) == word) return c;
    return -1;
}

int32_t SpecSourceOfWord(const std::string& word) {
    for (const TSourceWord& s : SourceWords)
        if (word == s.Word) return s.Block;
    return -1;
}

std::string SpecLineLetter(int32_t row) {
    if (row >= 1 && row <= 26) return std::string(1, char('A' + row - 1));
    // Row 27 gives "a" and row 40 gives "n".
    if (row >= 27 && row <= SpecLineCount) return std::string(1, char('a' + row - 27));
    return {};
}

std::string SpecSourceLabel(int32_t source) {
    for (const TSourceWord& s : SourceWords)
        if (s.Block == source) return s.Label;
    return "Error";
}

std::string SpecCommandLabel(int32_t command) {
    if (IsFittedVariableCommand(command)) {
        const int32_t n = command - scX1 + 1;
        // The variable's number counts from 1 and the name array from 0. The padding also cuts a
        // long name so the column keeps its width.
        return PadTo10(SpecCommandWord(command) + "=" + Tools.OptVarNames[size_t(n - 1)]);
    }
    if (IsCustomCommand(command)) return PadTo10(Tools.CustomEvalNames[size_t(command - scCust0)]);
    return PadTo10(SpecCommandWord(command));
}

std::string SpecColumnCommand(const std::string& commandCell) {
    const std::string word = LowerCaseAscii(commandCell);
    // The length test comes first so that word[4] exists. "Cust3" gives CustomEvalNames[3], while
    // a bare "cust" is returned as the word itself.
    if (word.size() > 4 && word.rfind("cust", 0) == 0 && word[4] >= '0' && word[4] <= '9')
        return Tools.CustomEvalNames[size_t(word[4] - '0')];
    return word;
}

int32_t ParseSpecCells(const std::array<std::string, SpecCellCount>& cells, TSpecLine& line) {
    // The cells are compiled into a local line and copied out only when all six are good, so a bad
    // cell leaves the caller's line unchanged.
    TSpecLine parsed;
    parsed.Source = SpecSourceOfWord(LowerCaseAscii(cells[0]));
    if (parsed.Source < 0) return 1;
    const int32_t command = SpecCommandOfWord(LowerCaseAscii(cells[1]));
    if (command < 0) return 2;
    parsed.Command = uint8_t(command);
    // The order must follow cells 2..5, since the loop pairs them by position. A bad max cell is k
    // = 3 and is reported as column 6.
    double* numbers[4] = {&parsed.Param1, &parsed.Param2, &parsed.LowerLimit, &parsed.UpperLimit};
    for (size_t k = 0; k < 4; ++k)
        if (!TryStrToFloat(cells[k + 2], *numbers[k])) return int32_t(k) + 3;
    line = parsed;
    return -1;
}

bool HasOptimLine(const std::array<std::array<std::string, SpecCellCount>, SpecLineCount>& cells) {
    for (const auto& row : cells) {
        std::string command = row[1];
        // The cast keeps characters above 127 from counting as negative and being skipped like
        // blanks. In a blank cell first equals the length, and substr then gives an empty string.
        const size_t first = std::find_if(command.begin(), command.end(),
                                          [](char c) { return static_cast<unsigned char>(c) > ' '; }) -
                             command.begin();
        // Searching with rfind from position 0 tests the start of the cell only. "OPTIM " with a
        // trailing blank counts here, though ParseSpecCells wants the exact word.
        if (LowerCaseAscii(command.substr(first)).rfind("optim", 0) == 0) return true;
    }
    return false;
}

// The limits make the result a valid index into the four data sets: 7 gives 3 and -2 gives 0.
int32_t OptimizerDataSetOf(double param2) { return std::clamp(SafeRound(param2), 0, 3); }

}  // namespace quib
