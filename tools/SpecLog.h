// tools/SpecLog.h
#pragma once
#include "state/ToolsState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The texts the specification tester makes of a measurement: the legend and the result line
// (also shown on the main window), the measurement log (a file per series of measurements) and
// the semicolon-separated export of the results list. Lines of files end in CR LF.

// "P " + "#" right-aligned in 5 + ": ", then each line's letter right-aligned to the width of
// its result and a blank: each letter stands above the last character of its result.
std::string BuildSpecLegend(const std::vector<std::string>& results);
// "* " (passed) or two blanks, the measurement number in 5 columns, ": ", each result and a
// blank.
std::string BuildSpecDataLine(bool passed, int32_t number, const std::vector<std::string>& results);

// The log file's name for a first measurement: "SpecLog_", the title and "_" when there is a
// title, the date text, "_" and the time "hh:nn:ss zzz", every character outside 0-9, A-Z,
// a-z and "{" made "_", then ".txt".
std::string SpecLogFileName(const std::string& title, const std::string& dateText, int32_t hour, int32_t minute,
                            int32_t second, int32_t msec);

// What the log's head tells about a series.
struct TSpecLogHead {
    std::string ProgramVersion;
    std::string DateText;  // the system's date text of the first measurement
    int32_t Hour = 0, Minute = 0, Second = 0, Millisecond = 0;  // and its time
    std::string Title;
    std::string Identifier;
    std::string Comments;  // written as it is, CR LF between its lines
    // The descriptions of the four optimizer data sets, for the OPTIM lines.
    std::vector<std::string> DataSetDescriptions;
};

// The line of the log's table part for compiled line Index of Tools.SpecLines (its
// letter, source, command and the four numbers).
std::string SpecLogLineText(int32_t index, const std::vector<std::string>& dataSetDescriptions);
// The head of a new log, up to and including the dashes under the legend.
std::string SpecLogHeadText(const TSpecLogHead& head, const std::vector<std::string>& results);
// One measurement's row of the log: its result line and the line end.
std::string SpecLogRowText(bool passed, int32_t number, const std::vector<std::string>& results);

// The folder of the "SpecLogPath=" setting with its separator (a backslash read as one); the program
// folder when the setting is empty.
std::string SpecLogFolder(const std::string& specLogPath);

// What writing a measurement to the log did: the status text to show (empty: none) and, when
// the file could not be written, why.
struct TSpecLogWrite {
    std::string Status;
    std::string Error;
};
// Measurement Number to the log in the folder of SpecLogPath: the first of a series (Number 1)
// creates the file named for the head's time (FileName becomes its name) with the head, later
// ones append their row to FileName. Nothing is written into a folder or to a file that is not
// there.
TSpecLogWrite WriteSpecLog(const std::string& specLogPath, std::string& fileName, const TSpecLogHead& head,
                           bool passed, int32_t number, const std::vector<std::string>& results);

// The tester's status while its sweep runs: "Sweep progress = " and the whole percent of the
// points done.
std::string SpecSweepProgressText(int32_t point, int32_t numPoints);

// One row of the results list as the export writes it.
struct TSpecResultRow {
    std::string ComponentName;  // the dropped file the row was evaluated from; empty when measured
    std::string Number;
    std::vector<std::string> Results;
};
// The export: per row its component name, ";", its number, and ";" before each result with its
// first "." made the locale's decimal separator.
std::string SpecResultsCsv(const std::vector<TSpecResultRow>& rows);

}  // namespace quib
