// measure/MultiplierTable.h
#pragma once
#include "state/CoreState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quib {

// The rules behind the clock-multiplier table window: the table as the window's grid shows it,
// its ".mul" list files, the checks of a typed table and its taking over into the instrument,
// and the built-in tables restored. The window (measure/gui/FormMult) shows the grid.

// One grid row, columns 0..6: row number, start frequency, Frequency (a multiple of the base
// clock), LO multiplier, RF multiplier, premultiplier and highest DDS clock. Grid row r is the
// vector's entry r - 1.
using TMultRow = std::array<std::string, 7>;
using TMultRows = std::vector<TMultRow>;

// The grid shows premultipliers (seven columns) for model 3 with the automatic premultiplier.
bool MultiplierPremultColumns();

// The clock the table's Frequency column is a multiple of: DDS1Clock, times the premultiplier
// for model 3 with a fixed premultiplier.
double MultiplierBaseClock();
// "Auto Clock Multiplier Settings: Base-Clock = " and the clock in MHz to 0.1 MHz (model 3 with a
// fixed premultiplier: the premultiplier, " \xB7 " and DDS1Clock).
std::string MultiplierCaption();

// Start of a row in MHz to the kHz: "36 MHz" for Frequency 3 at a 12 MHz base clock.
std::string StartFrequencyText(double frequency);
// The highest DDS clock of a row, max(LO, RF) * premultiplier * DDS2Clock, in MHz; none when a
// cell of the row cannot be read.
std::optional<std::string> MaxClockText(const TMultRow& row);

// The rows of a table without its closing entry, every other row empty; Rows keeps its length.
void FillMultiplierRows(const TMultipliersAy& table, TMultRows& rows);

// Reads a list file into the rows, as many as the grid has, stopping at an empty line after the
// first: columns 2..4 from the blank-separated tokens (Frequency re-formatted), and with
// premultipliers column 5 and the highest clock. Columns 1..4 of the rows not read are cleared.
// Error is the message to show when a token is not a number or a line lacks the premultiplier
// the table needs (reading stops there, the rows read stay). False when the file cannot be
// opened.
bool ReadMultiplierList(const std::string& fileName, TMultRows& rows, std::string& error);

// The grid as list text: Frequency, LO and RF each followed by a blank, then the premultiplier
// when the grid shows them; row 1 always, then each row while its Frequency cell is not empty.
std::string MultiplierListText(const TMultRows& rows);
bool SaveMultiplierList(const std::string& fileName, const TMultRows& rows);

// The check of a typed table: every row from row 1 while the next one's Frequency cell is neither
// empty nor a single blank. A cell that is not a number, a multiplier other than 1 or 4..20, a
// Frequency not above the previous row's, or a premultiplier that is not selectable is an
// error at its row (1..) and column. The rows read go into Table.
struct TMultCheck {
    bool Good = true;
    int32_t Row = 0;
    int32_t Col = 0;
};
TMultCheck CheckMultiplierRows(const TMultRows& rows, TMultipliersAy& table);

// Takes a checked table as the active one: closed by a copy of its last row at 1e99, opened at
// Frequency 0; premultipliers are taken only when the grid shows them (other rows keep theirs).
// The table is stored for the current model and the four table files are written; False when a
// file could not be written.
bool ApplyMultiplierTable(TMultipliersAy table);

// Restores the built-in table of the current model and premultiplier into its stored table and
// file; FileName is that file. False when the file could not be written.
bool RestoreDefaultMultiplierTable(std::string& fileName);

// After the table changed: the grid is rebuilt and an open USB instrument gets the sweep again;
// the sweep is marked for loading and a redraw requested.
void ReloadSweepAfterMultiplierChange();

}  // namespace quib
