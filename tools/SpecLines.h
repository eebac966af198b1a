// tools/SpecLines.h
#pragma once
#include "state/ToolsState.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The words of the specification tester's table: the data sources a line reads, the 59
// commands, and the labels and letters the window, the log and the results show for them.

inline constexpr int32_t SpecLineCount = 40;   // table lines A..Z, a..n
inline constexpr int32_t SpecCellCount = 6;    // source, command, param1, param2, min, max
inline constexpr int32_t SpecCommandCount = 59;

// The command codes; x1..x10 follow optim, cust0..cust9 follow x10.
enum TSpecCommand : uint8_t {
    scInMin, scInMax, scARipp, scDRMax, scDAMax, scGDMax, scFCent, scPPMCe, scBandW, scFCAbs,
    scPPMAb, scBandA, scValue, scAZMin, scAZMax, scTime, scDTime, scFreq, scDFreq, scPhMin,
    scZPMin, scPhMax, scZPMax, scRZMin, scRZMax, scRZAvg, scIZMin, scIZMax, scIZAvg, scLsMin,
    scLsMax, scLsAvg, scCpMin, scCpMax, scCpAvg, scTemp, scValPh, scDelay, scOptim,
    scX1, scX10 = scX1 + 9, scCust0, scCust9 = scCust0 + 9
};
static_assert(scCust9 == SpecCommandCount - 1);

inline bool IsFittedVariableCommand(int32_t command) { return command >= scX1 && command <= scX10; }
inline bool IsCustomCommand(int32_t command) { return command >= scCust0 && command <= scCust9; }

// The command word of a code ("inmin" .. "optim", "x1".."x10", "cust0".."cust9"); empty for a
// code outside 0..58.
std::string SpecCommandWord(int32_t command);
// The code of a lower-case word, -1 when it is none.
int32_t SpecCommandOfWord(const std::string& word);
// The data-space block of a lower-case source word ("s21" 0, "s11" 1, "s12" 2, "s22" 3,
// "mem1".."mem4" 4..7, "cust1".."cust6" 33..38, "gate1".."gate6" 45..50, "mem5".."mem10"
// 82..87), -1 when it is none.
int32_t SpecSourceOfWord(const std::string& word);

// The letter of table line Row (1..40): "A".."Z", then "a".."n"; empty outside.
std::string SpecLineLetter(int32_t row);
// The source as the log shows it, five characters ("S21  ", "Mem10", "Error" for any other block).
std::string SpecSourceLabel(int32_t source);
// The command as the log shows it, ten characters: the word, "x" n "=" and the variable's name
// for a fitted variable, a custom evaluation's current name.
std::string SpecCommandLabel(int32_t command);
// The caption of a result column for a command cell as typed: the lower-cased cell, or for
// "cust" followed by a digit N the current name of custom evaluation N.
std::string SpecColumnCommand(const std::string& commandCell);

// One table line's six cells compiled: -1 when it is good (Line filled), else the column of the
// first bad cell: 1 the source, 2 the command, 3..6 a number that does not convert. Words must
// match exactly; the numbers need "." as the decimal separator.
int32_t ParseSpecCells(const std::array<std::string, SpecCellCount>& cells, TSpecLine& line);

// A table whose command cells hold an OPTIM line (lower-cased, without leading blanks and
// control characters, the cell starts with "optim"): its file carries the optimizer data sets.
bool HasOptimLine(const std::array<std::array<std::string, SpecCellCount>, SpecLineCount>& cells);

// The optimizer data set an OPTIM line runs: Param2 rounded, limited to 0..3.
int32_t OptimizerDataSetOf(double param2);

}  // namespace quib
