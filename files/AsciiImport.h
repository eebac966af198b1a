// files/AsciiImport.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

class TComplexParser;

// The data import tool's engine: text lines from a file, the clipboard or an instrument are
// cleaned up, split into numeric columns and turned into complex values per frequency, through
// a user expression in c (the value), f (Hz) and w (2 pi f), into one of the data spaces S21 ..
// Mem4 or one of the plot spaces Plot1 .. Plot4. Texts are Windows-1252.

// The lines of a loaded file: CR LF, LF or CR ends a line; a line that is only blanks and tabs
// is left out.
std::vector<std::string> FileImportLines(std::string_view text);
// The lines of a pasted text, empty lines kept.
std::vector<std::string> ClipboardImportLines(std::string_view text);
// A line as the list box shows it: every tab a blank.
std::string ImportLineDisplayText(const std::string& line);

// The clean-ups. Decimal separator: every "," becomes ".". Non-numericals: the en and em dash
// (0x96, 0x97) become "-", then every character but "-.1234567890eE" a blank. Single blanks:
// a blank between two non-blanks (or at the start before a non-blank) is removed, runs of two or
// more stay.
void ReplaceDecimalCommas(std::vector<std::string>& lines);
void CorrectNonNumericals(std::vector<std::string>& lines);
std::string RemoveSingleBlanks(const std::string& line);
void RemoveSingleBlanks(std::vector<std::string>& lines);
// Sorts the lines by the value of their first token (a bubble sort; two lines whose first
// tokens are not both numbers keep their order).
void SortRisingFrequency(std::vector<std::string>& lines);

// One split line: its values, one per column used.
struct TDataAy {
    std::vector<double> Values;
    bool Valid = true;
};
// The columns a split needs: the frequency column when the frequencies come from a column, the
// data column + 1 for the formats with two columns (0..2), the data column for the others.
int32_t ImportColumnsNeeded(bool freqFromColumn, int32_t freqColumn, int32_t dataColumn, int32_t format);
// The first Columns tokens of every line (";" counts as a blank; a quoted token is taken without
// its quotes); a line whose needed token is missing or no number is dropped, a line without any
// token gives no row. The rows that remain; empty when none does.
std::vector<TDataAy> SplitRows(const std::vector<std::string>& lines, int32_t columns);
// The first token of a line as a number.
bool FirstTokenValue(const std::string& line, double& value);

// The frequency grid of a column of frequencies: 1 linear when every step equals the one before,
// 2 logarithmic when every ratio equals the one before, else 3 (a list of frequencies).
int32_t DetectImportGrid(const TFloatArray& frequencies);

// The value of a row in format Format (0 Real/Imag, 1 Mag/Phase in degrees, 2 dB/Phase, 3 Mag,
// 4 dB) from data column DataColumn (from 1). False for a column outside the row, an unknown
// format or a value that is not finite.
bool ConvertImportValue(const TDataAy& row, int32_t dataColumn, int32_t format, TComplex& value);

// What the window's controls hold at an import. The number fields are their texts.
struct TImportRequest {
    bool FreqFromFrame = false;     // RFrame, else RData
    std::string FreqColumn = "1";   // EFCol
    int32_t FreqColumnUnit = 0;     // CFUD: 0 Hz .. 3 GHz
    std::string FrameStart = "1";   // EF1, in the frame unit
    std::string FrameStop = "100";  // EF2
    int32_t FrameUnit = 2;          // CFU
    int32_t FrameGrid = 0;          // ComboMode: 0 linear, 1 logarithmic
    int32_t Destination = 8;        // CDest: 0 S21, 1 S11, 2 S12, 3 S22, 4..7 Mem1..4, 8..11 Plot1..4
    int32_t Format = 4;             // CFormat
    std::string DataColumn = "2";   // EDCol
};

// The control an import's failure points at.
enum class TImportField { None, Expression, FreqColumn, DataColumn, FrameStart, FrameStop };

struct TImportOutcome {
    bool Imported = false;
    std::string Status;  // the status bar's text afterwards
    TImportField Focus = TImportField::None;
    bool Beep = false;
    // A failure shown in a message box (a column field that holds no integer, too many lines).
    std::string ErrorBox;
    int32_t Rows = 0;
};

// The destination names "s21", "s11", "s12", "s22", "mem1" .. "mem4", "plot1" .. "plot4" (any
// case) to their index; -1 for any other name.
int32_t ImportDestinationOfName(const std::string& name);

// The import: the expression (compiled into slot 0 of Parser, whose variables are c, f and w)
// already compiled, the lines split, frequencies and values made, the expression applied, and
// the result stored, the sweep following for the data spaces. A failure changes nothing.
TImportOutcome ImportLines(const std::vector<std::string>& lines, const TImportRequest& request,
                           TComplexParser& parser);

// The parser of the import with its variables c, f and w.
void PrepareImportParser(TComplexParser& parser);

}  // namespace quib
