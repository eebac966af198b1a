// display/diagrams/GridOptions.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The rules of the grid options window: its division counts and the Smith chart's circle table.

// A division count typed into the grid options: digits only, 1..100. False leaves Value.
bool TryDivisionCount(const std::string& text, int32_t& value);

// The circle table's columns: 1 resistance circles, 2 reactance arcs, 3 constant-VSWR circles,
// 4 constant-Q arcs. Column 3 is kept as VSWR and shown in the unit of "CircType=": 0 |S|,
// 1 VSWR, 2 return loss in dB, four significant digits.
double CircleCellValue(double vswr, int32_t circType);
// The column header of column 3: "|S|", "VSWR 1:x", "RL/dB".
const char* CircleColumnHeader(int32_t circType);
// The values of one column from its cells, row by row, up to the first empty cell (blanks and
// tabs do not count): columns 1 and 2 at least 1e-6, column 3 converted to VSWR and rounded to
// four significant digits, column 4 as typed. A cell that is no number takes the value converted
// last (LastValue, carried from column to column) and sets NotANumber; before any value was
// converted such a cell is left out.
std::vector<double> CommitCircleColumn(const std::vector<std::string>& cells, int32_t column, int32_t circType,
                                       double& lastValue, bool& notANumber, bool& haveLast);

// The mouse wheel over a number edit of the picture page: 0.1 per notch up or down, rounded to
// five decimals; the zoom edits (StopAtZero) do not go below 0.
double PictureWheelValue(double value, bool up, bool stopAtZero);
// What "Load DLL" reports for LoadSVGDLL's result (PluginOutsideFolders: the file lies outside
// the plug-in folders and was not loaded).
constexpr int32_t PluginOutsideFolders = -10;
std::string PluginLoadText(int32_t result, const std::string& name);
// The extension a typed picture name gets: the first mask of an open-dialog filter without its
// "*." ("svg" of "pictures (*.svg)|*.svg"); empty when the filter has no such mask.
std::string DefaultExtOfFilter(const std::string& filter);

}  // namespace quib
