// files/DataExport.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The user's export commands of measured data: Touchstone one-, two- and three-port files and
// the binary files. Each follows the program's save pattern (comment window for Touchstone
// files, save dialog on the remembered folder, overwrite question, write) and reports a failed
// write in an error box.

// The comment step of every Touchstone save: the comment window edits SParComment; False when
// it was cancelled or aborted (nothing changed). Otherwise SParComment keeps the new text and
// Expanded gets it with one "!!" line per typed line (ExpandCommentLines).
bool RunCommentStep(std::string& expanded);

// One-port export of the data-space block that starts at Offset (block * NumPoints) in format
// 0 real-imaginary, 1 magnitude and 2 dB with continuous phase.
void ExportTraceToS1P(int32_t offset, int32_t format);
// One-port export of plot space Row (0..9) with its own points.
void ExportPlotToS1P(int32_t row, int32_t format);
// Two-port file of the two-port buffer; offers to fill the buffer from the display when it
// holds no valid measurement. Nothing while a sweep runs.
void SaveS2PFile(int32_t format);
// Three-port file of data spaces 14..22, renormalised to 50 ohms first when asked. Nothing
// while a sweep runs.
void SaveS3PFile(int32_t format);
// The end of the two-port sequence "to &File": the save dialog on the remembered two-port mask
// (which then remembers the chosen folder and extension), the overwrite question, and the
// two-port buffer written as a real-imaginary Touchstone file without comment. A write that fails
// is reported in an error box.
enum class TSequenceSave { Written, NotChosen, OverwriteRefused, Failed };
TSequenceSave SaveSequenceTwoPortFile();
// Binary one-port file of data space Kind - 1 and binary two-port file, written by a background
// job at normal priority.
void SaveV1BFile(int32_t kind);
void SaveV2BFile();

}  // namespace quib
