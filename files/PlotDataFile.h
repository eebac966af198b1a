// files/PlotDataFile.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// Files of what the traces show: the plotted value of every point in the trace's display
// format. ".dat" of one trace (two columns of the 23-character real text), ".dat" of all shown
// traces with a header, and ".csv" of all shown traces for spreadsheets in the user's locale.

// Display formats 1 and 23..26 (Smith, renormalised Smith, polar, the two radar formats): the
// all-traces files write their complex values as two columns, the one-trace file refuses them.
bool IsComplexDisplayType(int32_t displayType);
// Every format but 27, the LCR readout, which no file takes.
bool IsNotLCRDisplayType(int32_t displayType);
// Every "." of S (the program's decimal separator) becomes the user's decimal character.
void ReplaceDecimalSeparators(std::string& s);

// The one-trace file of trace Trace (1..6): x is the time since the sweep start in a zero-span
// sweep, the time axis for a time-domain source, the plot space's own frequencies for a plot
// space source of a linear or logarithmic sweep, otherwise the frequency. False, with nothing
// written, when the trace has no values to write; Error says why a write failed.
bool WriteTraceDataFile(const std::string& fileName, int32_t trace, std::string* error = nullptr);
// The all-traces file of the shown traces that are not in the LCR format, ".csv" when Csv.
// False when no trace is shown or the file could not be written.
bool WriteAllTracesFile(const std::string& fileName, bool csv, std::string* error = nullptr);

// The commands of a trace's format-label popup. "Save THIS Trace Display Data to Data File":
// refuses a hidden trace, a complex or LCR format and missing values ("No plot data to save!"),
// then the save dialog on the remembered ".dat" folder and the overwrite question.
void SaveTraceDisplayData(int32_t trace);
// "Save ALL Trace Display data" to a ".dat" or ".csv" file ("no displayed data to save" when no
// trace is shown).
void SaveAllTracesDisplayData(bool csv);
// "Move THIS Trace Display Data to" a memory: data space Block gets the plotted values as real
// parts with zero imaginary parts. A plot space source of a linear or logarithmic sweep is not
// supported ("Not implemented!"). True when the block was written.
bool MoveTraceDisplayToMemory(int32_t trace, int32_t block);

}  // namespace quib
