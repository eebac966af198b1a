// tools/CrystalBatch.h
#pragma once
#include "tools/Crystal.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The crystal analyzer's batch list: one row per fitted crystal, fifteen columns, kept in a
// ";"-separated file with the locale's decimal separator.

inline constexpr int32_t BatchColumns = 15;
using TBatchRow = std::array<std::string, BatchColumns>;

// Row 0 of the list.
const TBatchRow& BatchHeader();
// The number of a new row: "1" for the first data row, else the number above plus 1 ("1" when
// the cell above holds no integer).
std::string NextBatchNumber(int32_t row, const std::string& numberAbove);
// A result row of the fit: F, Q, L, C, R, C0, the merit, F1..F6 and the seconds since the
// batch started.
TBatchRow BatchResultRow(const TCrystalAnalyzer& fit, double merit, const std::string& number, double seconds);

// Every row (the header included) as "cell;" fifteen times, CR LF after each line.
std::string FormatBatchList(const std::vector<TBatchRow>& rows);
// The data rows of a file: the first line is the header and skipped; a line of fifteen ";"
// alone (an empty row) is skipped too.
std::vector<TBatchRow> ParseBatchList(const std::string& bytes);

// The model of a row in SI units (F from column 1, X = Q times R, R, C0); False when a cell
// holds no number.
struct TBatchModel {
    double F = 0, X = 0, R = 0, C0 = 0;
};
bool BatchRowModel(const TBatchRow& row, TBatchModel& model);

// The crystal sweep of the analyzer's "single sweep": S11 (Source 0) or S21 in the current
// direction, with the switch, the clock multipliers and the mask it needs, reported to the tool
// when done.
void StartCrystalSweep(int32_t source);

}  // namespace quib
